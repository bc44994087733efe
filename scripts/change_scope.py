#!/usr/bin/env python3
"""What a change since the main line can affect.

Usage: change_scope.py BUILD_DIR BASE      the units clang-tidy must read
       change_scope.py --any BASE REGEX    "changed" if a changed file matches


BASE is a commit whose checks passed (its merge base with HEAD is taken). A translation unit's findings depend
only on its source, the files it includes, its flags and the checks, so one
whose source and included files (as the build's dependency log lists them)
are all unchanged since then gives the findings it gave there. Prints a
regular expression matching the sources to check, "ALL" when the checks, the
flags or the build may have changed (or BASE cannot be found), or nothing
when no unit depends on a changed file. With --any, prints "changed" when a
file changed since BASE matches REGEX (or BASE cannot be found), else nothing.
"""
import json
import os
import re
import subprocess
import sys

# A change to any of these can change every unit's findings.
EVERYTHING = re.compile(r"^(\.clang-tidy|CMakeLists\.txt|CMakePresets\.json|cmake/.*|scripts/(tidy\.sh|change_scope\.py))$")


def git(*args):
    return subprocess.run(["git", *args], check=True, capture_output=True, text=True).stdout.strip()


def changed_files(base):
    """Files changed from the merge base with BASE to the working tree, or None."""
    try:
        start = git("merge-base", base, "HEAD")
        return set(git("diff", "--name-only", start).splitlines())
    except subprocess.CalledProcessError:
        return None


def dependencies(build):
    """Object file -> the files it was compiled from, from ninja's log."""
    out = subprocess.run(["ninja", "-C", build, "-t", "deps"], check=True, capture_output=True, text=True).stdout
    deps, current = {}, None
    for line in out.splitlines():
        if line and not line.startswith(" "):
            current = os.path.abspath(os.path.join(build, line.split(":")[0]))
            deps[current] = set()
        elif line.strip() and current is not None:
            deps[current].add(os.path.realpath(line.strip()))
    return deps


def main():
    if sys.argv[1] == "--any":
        changed = changed_files(sys.argv[2])
        if changed is None or any(re.search(sys.argv[3], path) for path in changed):
            print("changed")
        return
    build, base = sys.argv[1], sys.argv[2]
    root = git("rev-parse", "--show-toplevel")
    changed = changed_files(base)
    if changed is None or any(EVERYTHING.match(path) for path in changed):
        print("ALL")
        return
    changed = {os.path.realpath(os.path.join(root, path)) for path in changed}
    deps = dependencies(build)
    chosen = []
    with open(os.path.join(build, "compile_commands.json"), encoding="utf-8") as f:
        for entry in json.load(f):
            source = os.path.realpath(os.path.join(entry["directory"], entry["file"]))
            words = entry["command"].split()
            obj = words[words.index("-o") + 1] if "-o" in words else None
            used = deps.get(os.path.abspath(os.path.join(entry["directory"], obj))) if obj else None
            # A unit the log does not know (never built) is checked.
            if used is None or source in changed or used & changed:
                chosen.append(source)
    if chosen:
        print("^(" + "|".join(re.escape(path) for path in sorted(set(chosen))) + ")$")


if __name__ == "__main__":
    main()
