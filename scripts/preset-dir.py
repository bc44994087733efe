#!/usr/bin/env python3
"""Prints the build directory of a configure preset in CMakePresets.json,
following "inherits", with ${sourceDir} and ${presetName} filled in.

  preset-dir.py PRESET
"""
import json
import os
import sys


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: preset-dir.py PRESET")
    source_dir = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    with open(os.path.join(source_dir, "CMakePresets.json"), encoding="utf-8") as f:
        presets = {p["name"]: p for p in json.load(f)["configurePresets"]}
    name = sys.argv[1]
    seen = []
    pending = [name]
    while pending:
        preset = presets.get(pending.pop(0))
        if preset is None:
            sys.exit(f"preset-dir.py: no configure preset '{name}'")
        if "binaryDir" in preset:
            directory = preset["binaryDir"].replace("${sourceDir}", source_dir).replace("${presetName}", name)
            print(os.path.relpath(directory, source_dir))
            return
        seen.append(preset["name"])
        inherits = preset.get("inherits", [])
        pending.extend([inherits] if isinstance(inherits, str) else inherits)
    sys.exit(f"preset-dir.py: preset '{name}' names no binaryDir")


main()
