#!/usr/bin/env python3
"""What a change since the main line can affect.

Usage: change_scope.py BUILD_DIR BASE            the units clang-tidy must read
       change_scope.py --any BASE REGEX [BUILD]  "changed" if the change can
                                                 affect the files REGEX matches

BASE is a commit whose checks passed (its merge base with HEAD is taken). A
translation unit's findings and code depend only on its source, the files it
includes, its compile command (and for findings, the checks), so a unit whose
source and included files (as the build's dependency log lists them) and
command are all unchanged since then gives what it gave there.

The first form prints a regular expression matching the sources to check,
"ALL" when the checks or the runner's commands (scripts/tidy.sh, its comments
aside) may have changed (or BASE cannot be found), or nothing
when no unit is affected. With --any it prints "changed" when a file changed
since BASE matches REGEX, or a change to the build gives a unit whose source
matches REGEX another command or generated header (any change to the build
counts without BUILD), or BASE cannot be found; else nothing.

When the build's own files changed, the base is configured in a scratch
directory with the preset BUILD_DIR was configured with (SCOPE_PRESET;
without one every unit counts as changed) and each unit's command is
compared with the one it had there; a file of the build tree that a unit
includes counts as changed unless the base's configuration wrote it the same.
"""
import filecmp
import json
import os
import re
import shlex
import subprocess
import sys
import tempfile

# A change to the checks, or to the runner's commands (not only its
# comments), can change every unit's findings. The selection itself (this
# file) is not among them: tests/tools/change_scope.sh checks it before tidy runs.
CHECKS = ".clang-tidy"
RUNNER = "scripts/tidy.sh"
# A change to these can change units' commands and generated headers
# (templates the configuration fills in included).
BUILD_FILES = re.compile(r"^(CMakeLists\.txt|CMakePresets\.json|cmake/.*|.*/CMakeLists\.txt|.*\.in)$")


def git(*args):
    return subprocess.run(["git", *args], check=True, capture_output=True, text=True).stdout.strip()


def commands_of(text):
    """A shell script's lines without its comments and blank lines."""
    return [line for line in text.splitlines() if line.strip() and not line.lstrip().startswith("#")]


def changes_everything(changed, start, root):
    """Whether the change since START can change every unit's findings."""
    if CHECKS in changed:
        return True
    if RUNNER not in changed:
        return False
    try:
        before = git("show", f"{start}:{RUNNER}")
        with open(os.path.join(root, RUNNER), encoding="utf-8") as f:
            return commands_of(before) != commands_of(f.read())
    except (subprocess.CalledProcessError, OSError):
        return True


def changed_files(base):
    """The merge base with BASE and the files changed from it to the working
    tree, or None."""
    try:
        start = git("merge-base", base, "HEAD")
        return start, set(git("diff", "--name-only", start).splitlines())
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


def commands(build, root):
    """Source path relative to root -> (its compile command, its object file)."""
    units = {}
    with open(os.path.join(build, "compile_commands.json"), encoding="utf-8") as f:
        for entry in json.load(f):
            source = os.path.realpath(os.path.join(entry["directory"], entry["file"]))
            words = shlex.split(entry["command"]) if "command" in entry else entry["arguments"]
            obj = words[words.index("-o") + 1] if "-o" in words else None
            obj = os.path.abspath(os.path.join(entry["directory"], obj)) if obj else None
            units[os.path.relpath(source, root)] = (words, obj)
    return units


def base_configuration(start, preset, scratch):
    """The base's sources and its build tree configured with PRESET, or None."""
    tree = os.path.join(scratch, "tree")
    os.mkdir(tree)
    archive = subprocess.run(["git", "archive", start], check=True, capture_output=True).stdout
    subprocess.run(["tar", "-x", "-C", tree], input=archive, check=True)
    configured = subprocess.run(["cmake", "--preset", preset], cwd=tree, capture_output=True, text=True)
    if configured.returncode != 0:
        return None
    build = subprocess.run([sys.executable, os.path.join(tree, "scripts", "preset-dir.py"), preset], cwd=tree,
                           capture_output=True, text=True)
    if build.returncode != 0:
        return None
    return tree, os.path.join(tree, build.stdout.strip())


def rebuilt_units(build, root, start, preset, now, used):
    """The units whose command (NOW: the working build's commands) differs
    from the base's, and the files of USED inside BUILD (written by the
    configuration or the build) that the base's configuration did not write
    the same; None when the base cannot be configured."""
    with tempfile.TemporaryDirectory() as scratch:
        base = base_configuration(start, preset, scratch)
        if base is None:
            return None
        tree, base_build = base
        build, root = os.path.realpath(build), os.path.realpath(root)
        base_build, tree = os.path.realpath(base_build), os.path.realpath(tree)

        def same_place(words):  # the base's paths as the working tree's
            return [w.replace(base_build, build).replace(tree, root) for w in words]

        before = commands(base_build, tree)
        differ = {source for source, (words, _) in now.items()
                  if source not in before or same_place(before[source][0]) != words}
        written = set()
        for path in used:
            if path.startswith(build + os.sep):
                twin = os.path.join(base_build, os.path.relpath(path, build))
                if not os.path.isfile(twin) or not filecmp.cmp(path, twin, shallow=False):
                    written.add(path)
        return differ, written


def affected(build, start, changed, root):
    """Sources (relative to ROOT) of the units the change since START can
    affect, or None when every unit counts."""
    deps = dependencies(build)
    now = commands(build, root)
    rebuilt, written = set(), set()
    if any(BUILD_FILES.match(path) for path in changed):
        preset = os.environ.get("SCOPE_PRESET")
        used = set().union(*deps.values())
        found = rebuilt_units(build, root, start, preset, now, used) if preset else None
        if found is None:
            return None
        rebuilt, written = found
    changed = {os.path.realpath(os.path.join(root, path)) for path in changed} | written
    chosen = set()
    for source, (_, obj) in now.items():
        used = deps.get(obj) if obj else None
        # A unit the log does not know (never built) counts as changed.
        if used is None or os.path.realpath(os.path.join(root, source)) in changed or used & changed or source in rebuilt:
            chosen.add(source)
    return chosen


def main():
    root = git("rev-parse", "--show-toplevel")
    if sys.argv[1] == "--any":
        pattern = re.compile(sys.argv[3])
        found = changed_files(sys.argv[2])
        if found is None:
            print("changed")
            return
        start, changed = found
        if any(pattern.search(path) for path in changed if not BUILD_FILES.match(path)):
            print("changed")
        elif any(BUILD_FILES.match(path) for path in changed):
            units = affected(sys.argv[4], start, changed, root) if len(sys.argv) > 4 else None
            if units is None or any(pattern.search(source) for source in units):
                print("changed")
        return
    build = sys.argv[1]
    found = changed_files(sys.argv[2])
    units = None
    if found is not None and not changes_everything(found[1], found[0], root):
        units = affected(build, found[0], found[1], root)
    if units is None:
        print("ALL")
        return
    if units:
        paths = sorted(os.path.realpath(os.path.join(root, source)) for source in units)
        print("^(" + "|".join(re.escape(path) for path in paths) + ")$")


if __name__ == "__main__":
    main()
