#!/usr/bin/env python3
"""Fails when an #include crosses Kestrel's layering the wrong way.

The engine (platform/) sits below all game code, its libraries in their own order. On it stands
common/, what the game folders share, the faces among it; on common stand side by side the features
(world, ai, player, weapons, each above those before it), the mission hub and the menu (frontend),
which meet only through those faces or by calls by name. The autoplay operator (demo) stands on all
of these, and game, which registers every type, on top.
Usage: check_layers.py [SRC_DIR]   (default: the src/ folder of this checkout)
"""
import os
import re
import sys

# Each game folder with the game folders it may include besides itself and the engine.
FEATURES = ["world", "ai", "player", "weapons"]
GAME_BELOW = {
    "common": [],
    "world": ["common"],
    "ai": ["world", "common"],
    "player": ["ai", "world", "common"],
    "weapons": ["player", "ai", "world", "common"],
    "mission": ["common"],
    "frontend": ["common"],
    "demo": ["common", *FEATURES, "mission", "frontend"],
    "game": ["common", *FEATURES, "mission", "frontend", "demo"],
}
# Engine libraries, lowest first (a library may include those before it).
ENGINE_LAYERS = ["math", "core", "diag", "physics", "nav", "anim", "audio", "input", "console", "render", "ui",
                 "fx", "net", "store", "ads"]

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def folder(path):
    """The layered folder of a src-relative path ("platform/core", "mission"), or None outside them."""
    parts = path.split("/")
    if parts[0] == "platform" and len(parts) > 2:
        return "platform/" + parts[1] if parts[1] in ENGINE_LAYERS else None
    if parts[0] in GAME_BELOW and len(parts) > 1:
        return parts[0]
    return None


def may_include(own, target):
    """Whether a file of folder `own` may include one of folder `target` (both from `folder`)."""
    if own == target:
        return True
    own_engine, target_engine = own.startswith("platform/"), target.startswith("platform/")
    if target_engine:
        # Game code stands on the whole engine; within it, only earlier libraries.
        return not own_engine or ENGINE_LAYERS.index(target[9:]) < ENGINE_LAYERS.index(own[9:])
    return not own_engine and target in GAME_BELOW[own]


def main():
    src = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "src")
    src = os.path.normpath(src)
    faults = []
    for dirpath, _, names in os.walk(src):
        for name in sorted(names):
            if not name.endswith((".h", ".cpp")):
                continue
            full = os.path.join(dirpath, name)
            rel = os.path.relpath(full, src).replace(os.sep, "/")
            own = folder(rel)
            if own is None:
                continue
            with open(full, encoding="utf-8") as f:
                for number, line in enumerate(f, 1):
                    m = INCLUDE.match(line)
                    if not m:
                        continue
                    target = folder(m.group(1))
                    if target is not None and not may_include(own, target):
                        faults.append(f"{rel}:{number}: {own} may not include {m.group(1)} ({target} is not below it)")
    for fault in faults:
        print(fault)
    if faults:
        print(f"{len(faults)} include(s) cross the layering the wrong way; see the header of tests/check_layers.py")
        return 1
    print("layering: every include points down")
    return 0


if __name__ == "__main__":
    sys.exit(main())
