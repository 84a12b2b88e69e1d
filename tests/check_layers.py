#!/usr/bin/env python3
"""Fails when an #include crosses Kestrel's layering the wrong way.

Layers, lowest first. A file may include its own folder and any folder of a lower layer, never one
above it. The engine (platform/) has its own order of libraries, checked as the same rule within it.
Usage: check_layers.py [SRC_DIR]   (default: the src/ folder of this checkout)
"""
import os
import re
import sys

# Game folders, lowest first. `mission` is the hub: features reach it through common/MissionHub.h.
GAME_LAYERS = ["common", "world", "ai", "player", "weapons", "mission", "frontend", "demo", "game"]
# Engine libraries, lowest first (a library may include those before it).
ENGINE_LAYERS = ["math", "core", "diag", "physics", "nav", "anim", "audio", "input", "render", "ui",
                 "fx", "net", "store"]

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def rank(path):
    """(layer rank, folder) of a src-relative path, or None for files outside the layered folders."""
    parts = path.split("/")
    if parts[0] == "platform" and len(parts) > 2:
        if parts[1] in ENGINE_LAYERS:
            return ENGINE_LAYERS.index(parts[1]), "platform/" + parts[1]
        return None
    if parts[0] in GAME_LAYERS and len(parts) > 1:
        return len(ENGINE_LAYERS) + GAME_LAYERS.index(parts[0]), parts[0]
    return None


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
            own = rank(rel)
            if own is None:
                continue
            with open(full, encoding="utf-8") as f:
                for number, line in enumerate(f, 1):
                    m = INCLUDE.match(line)
                    if not m:
                        continue
                    target = rank(m.group(1))
                    if target is None or target[1] == own[1]:
                        continue
                    if target[0] > own[0]:
                        faults.append(f"{rel}:{number}: {own[1]} may not include {m.group(1)} ({target[1]} is above it)")
    for fault in faults:
        print(fault)
    if faults:
        print(f"{len(faults)} include(s) cross the layering the wrong way; see docs/ARCHITECTURE.md, Layers")
        return 1
    print("layering: every include points down")
    return 0


if __name__ == "__main__":
    sys.exit(main())
