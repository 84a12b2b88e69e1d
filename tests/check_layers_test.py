#!/usr/bin/env python3
"""The layering check itself: each row is one include in a throwaway tree, and whether it may stand.
A rule lost from check_layers.py would otherwise let the includes it forbids back in unnoticed."""
import contextlib
import io
import os
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_layers  # noqa: E402

ROWS = [
    # (file, include, allowed)
    ("mission/Manager.cpp", "common/MissionOperator.h", True),
    ("mission/Manager.cpp", "platform/core/World.h", True),
    ("mission/Manager.cpp", "player/Player.h", False),
    ("mission/Manager.cpp", "ai/EnemyAI.h", False),
    ("mission/Manager.cpp", "weapons/GunScript.h", False),
    ("frontend/ManagerMenu.cpp", "mission/Manager.h", False),
    ("frontend/ManagerMenu.cpp", "common/ProfileKeys.h", True),
    ("player/Player.cpp", "mission/Manager.h", False),
    ("player/Player.cpp", "ai/EnemyAI.h", True),
    ("ai/EnemyAI.cpp", "player/Player.h", False),
    ("common/HeldGun.h", "weapons/GunScript.h", False),
    ("demo/autoplay/AutoplaySight.cpp", "mission/Manager.h", True),
    ("demo/autoplay/AutoplaySight.cpp", "player/Player.h", True),
    ("demo/autoplay/AutoplaySight.cpp", "game/GameTypes.h", False),
    ("game/GameTypes.cpp", "demo/autoplay/AutoplayOperator.h", True),
    ("platform/core/World.cpp", "common/MissionHub.h", False),
    ("platform/ui/ConsoleView.cpp", "platform/console/Console.h", True),
    ("platform/console/Console.cpp", "platform/ui/ConsoleView.h", False),
    ("platform/console/Console.cpp", "platform/net/NetworkView.h", False),
    ("platform/physics/PhysicsWorld.cpp", "platform/core/Log.h", True),
    ("platform/ads/AdvertCard.cpp", "platform/ui/UiText.h", True),
    ("platform/ui/Button.cpp", "platform/ads/AdsService.h", False),
    ("platform/ads/AdsService.cpp", "common/WallClock.h", False),
    ("platform/core/Log.cpp", "platform/physics/PhysicsWorld.h", False),
]


def check(path, include):
    """The check's exit code on a tree holding only `path`, which includes `include`."""
    with tempfile.TemporaryDirectory() as src:
        full = os.path.join(src, path)
        os.makedirs(os.path.dirname(full))
        with open(full, "w", encoding="utf-8") as f:
            f.write(f'#include "{include}"\n')
        sys.argv = ["check_layers.py", src]
        with contextlib.redirect_stdout(io.StringIO()):
            return check_layers.main()


def main():
    wrong = [f"{path} -> {include}: {'refused' if allowed else 'let through'}"
             for path, include, allowed in ROWS if (check(path, include) == 0) != allowed]
    for line in wrong:
        print(line)
    print(f"{len(ROWS) - len(wrong)} of {len(ROWS)} includes judged as they should be")
    return 1 if wrong else 0


if __name__ == "__main__":
    sys.exit(main())
