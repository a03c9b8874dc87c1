#!/usr/bin/env python3
"""The folder map in docs/architecture.md names every source folder, and
names no folder that is not there, so a newcomer's map matches the tree."""

import os
import re
import sys

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))


def mapped_folders(text):
    section = text.split("## Folder map", 1)[1].split("\n## ", 1)[0]
    return {m.group(1) for m in re.finditer(r"^\| `(src(?:/[a-z_]+)*)` \|", section, re.M)}


def tree_folders():
    found = set()
    for path, dirs, files in os.walk(os.path.join(ROOT, "src")):
        if any(f.endswith((".cpp", ".h")) for f in files):
            found.add(os.path.relpath(path, ROOT).replace(os.sep, "/"))
    return found


def main():
    with open(os.path.join(ROOT, "docs", "architecture.md"), encoding="utf-8") as f:
        mapped = mapped_folders(f.read())
    tree = tree_folders()
    missing = sorted(tree - mapped)
    stale = sorted(mapped - tree)
    for folder in missing:
        print(f"docs/architecture.md does not name {folder}")
    for folder in stale:
        print(f"docs/architecture.md names {folder}, which holds no source")
    return 1 if missing or stale else 0


if __name__ == "__main__":
    sys.exit(main())
