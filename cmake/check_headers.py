#!/usr/bin/env python3
"""Checks that every program header under src/ compiles on its own, and
so does every program source file a change touches.

    check_headers.py BUILD_DIR SOURCE_DIR JOBS

Batches of files and the build's precompiled headers hide a header that uses
what it does not include: something before it in the batch, or the
precompiled header, brought it in. Here each header is the only file of a
translation unit, parsed (no code is made) with the include paths and
definitions of its area's library, taken from the build's
compile_commands.json (those of its own .cc file where that file has flags
of its own). Test support headers (testing/) are left out: they are test
code, and parsing GoogleTest for each would double the check's time.

A source file that uses what only another file of its batch includes
compiles in the build too. Each of the program's .cc files that differs
from the commit the change starts from (changed_sources), or sits beside
a header that does, is parsed alone the same way, with the flags of the
batch the build compiles it in: checking every one would cost about as
much as a third of the build, where a change touches a few.

Parsing the standard library again for every header would make the check
cost a third of a build. A header's translation unit includes the standard
and library headers that its own includes bring, in any case, and the core
library's headers among its includes; those of them that many headers
share are precompiled once, and each header is parsed
after the largest such set that its includes contain. That set holds
nothing the header does not include itself, so a missing include still
fails (only a name used above the line that includes it would pass). The
headers are parsed through libclang, the compiler's own library (its C
interface), by one worker process per job, each parsing many: a compiler
process per header would spend half the check's time starting.
"""
import ctypes
import json
import multiprocessing
import os
import re
import shlex
import shutil
import subprocess
import sys
from concurrent.futures import ThreadPoolExecutor

# Options that name what one compile reads or writes (the precompiled header,
# the output, the dependency file) or only shape its code.
DROPPED_WITH_VALUE = {"-o", "-MT", "-MF", "-MQ"}
DROPPED = {"-c", "-MD", "-MMD", "-Winvalid-pch", "-fpch-instantiate-templates", "-fPIC", "-fpic", "-fPIE",
           "-fpie", "-fno-pie", "-fno-pic", "-ffunction-sections", "-fdata-sections", "-fno-omit-frame-pointer"}
DROPPED_PREFIXES = ("-O", "-g", "-fsanitize", "-fno-sanitize")
PCH_OPTIONS = {"-include-pch", "-include"}

# The precompiled sets: made of the headers, among those the library headers
# include, that at least this many program headers reach; no more sets than
# this. The weight of a header is about what parsing it costs, against one
# of the light standard headers.
SHARED_BY = 20
SETS = 16
WEIGHT = {"nlohmann/json.hpp": 5, "nlohmann/json_fwd.hpp": 2, "filesystem": 2, "chrono": 2, "memory": 2,
          "functional": 2}

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.M)


def parse_arguments(arguments, source):
    kept = []
    i = 0
    while i < len(arguments):
        arg = arguments[i]
        if arg in DROPPED_WITH_VALUE:
            i += 2
        elif arg == "-Xclang" and i + 1 < len(arguments) and arguments[i + 1] in PCH_OPTIONS:
            i += 4  # -Xclang -include-pch -Xclang FILE
        elif arg in DROPPED or arg == source or arg.startswith(DROPPED_PREFIXES):
            i += 1
        else:
            kept.append(arg)
            i += 1
    return kept


UNITY_MEMBER = re.compile(r'^#include "([^"]+)"', re.M)


def library_commands(build, source_dir):
    """The areas' library compiles, without input, output and precompiled
    header: by area (its batches), and by source for files compiled alone;
    then the compile of every program source file, in whatever target and
    batch the build compiles it (a batch's file names its members)."""
    with open(os.path.join(build, "compile_commands.json")) as f:
        entries = json.load(f)
    by_area = {}
    by_source = {}
    of_source = {}
    library = re.compile(r"(^|/)src/(\w+)/CMakeFiles/wick_\2\.dir/")
    own_sources = os.path.join(source_dir, "src", "")
    for entry in entries:
        arguments = shlex.split(entry["command"])
        output = arguments[arguments.index("-o") + 1] if "-o" in arguments else ""
        command = (entry["directory"], parse_arguments(arguments, entry["file"]))
        members = [entry["file"]]
        if not entry["file"].startswith(own_sources):
            with open(os.path.join(entry["directory"], entry["file"]), encoding="utf-8") as f:
                members = UNITY_MEMBER.findall(f.read())
        for member in members:
            if member.startswith(own_sources):
                of_source.setdefault(os.path.relpath(member, source_dir), command)
        match = library.search(output)
        if not match:
            continue
        if entry["file"].startswith(own_sources):
            by_source[os.path.relpath(entry["file"], source_dir)] = command
        else:
            by_area.setdefault(match.group(2), command)
    return by_area, by_source, of_source


def program_files(source_dir):
    """The program's headers, and its own .cc files (not tests, benchmarks
    or test support)."""
    headers = []
    sources = []
    for top, dirs, files in os.walk(os.path.join(source_dir, "src")):
        dirs[:] = sorted(d for d in dirs if d not in ("testing", "testdata"))
        for f in sorted(files):
            path = os.path.relpath(os.path.join(top, f), source_dir)
            if f.endswith(".h"):
                headers.append(path)
            elif f.endswith(".cc") and not f.endswith(("_test.cc", "_bench.cc")):
                sources.append(path)
    return headers, sources


def git(source_dir, *arguments):
    """What a git command prints, or None when it fails."""
    run = subprocess.run(["git", "-C", source_dir, *arguments], capture_output=True, text=True)
    return run.stdout if run.returncode == 0 else None


# How far before HEAD a clone without a branch to compare with takes the
# change to reach.
CHANGE_HOURS = 4


def changed_sources(source_dir, sources):
    """The sources a change touches, and the commit it is taken to start
    from: those that differ from that commit (WICK_CHANGED_SINCE, else
    where HEAD leaves the branch it was made from, else the newest commit
    CHANGE_HOURS older than HEAD, else HEAD's parent, else, in a clone
    without history, HEAD itself), committed or not, and those
    beside a header that does. None outside a git tree: checking every one
    would cost a third of a build."""
    base = os.environ.get("WICK_CHANGED_SINCE")
    if not base:
        head = git(source_dir, "rev-parse", "HEAD")
        for ref in ("@{upstream}", "origin/HEAD", "origin/main", "main"):
            fork = git(source_dir, "merge-base", "HEAD", ref)
            if fork and fork != head:
                base = fork.strip()
                break
        else:
            # A clone of what is to land (CI's) is on no branch it left: the
            # change is taken to be the commits of the hours before HEAD,
            # a session's work, so that a file an earlier commit of it
            # touched is checked too, not only the last commit's.
            base = "HEAD~1" if git(source_dir, "rev-parse", "--verify", "-q", "HEAD~1") else "HEAD"
            date = git(source_dir, "log", "-1", "--format=%ct", "HEAD")
            older = date and git(source_dir, "rev-list", "-1", f"--before={int(date) - CHANGE_HOURS * 3600}", "HEAD")
            if older and older.strip():
                base = older.strip()
    changed = git(source_dir, "diff", "-z", "--name-only", base, "--")
    new = git(source_dir, "ls-files", "-z", "--others", "--exclude-standard", "--", "src")
    if changed is None or new is None:
        return [], "no git tree"
    touched = set(changed.split("\0")) | set(new.split("\0"))
    return [source for source in sources if source in touched or source[:-3] + ".h" in touched], base[:12]


# The project's headers that may stand in a precompiled set: the core
# library's, which every area includes with the same flags as the set is
# made with (those of the core library).
SHARED_PROJECT = "core/"


def outside_includes(source_dir, headers):
    """For each header, the <...> headers it and the project headers it
    includes name, at any depth, and the core library's headers among those
    it includes, at any depth ("core/....h", in quotes)."""
    direct = {}
    for header in headers:
        with open(os.path.join(source_dir, header), encoding="utf-8") as f:
            direct[header] = INCLUDE.findall(f.read())
    reached = {}

    def reach(header):
        if header not in reached:
            reached[header] = set()
            found = set()
            for kind, name in direct.get(header, []):
                if kind == "<":
                    found.add(name)
                else:
                    if name.startswith(SHARED_PROJECT) and name.endswith(".h"):
                        found.add(f'"{name}"')
                    found |= reach("src/" + name)
            reached[header] = found
        return reached[header]

    return {header: frozenset(reach(header)) for header in headers}


def precompiled_sets(reached):
    """The sets of shared headers to precompile: chosen one by one, each the
    one that saves most parsing over the sets chosen before it."""
    counts = {}
    for names in reached.values():
        for name in names:
            counts[name] = counts.get(name, 0) + 1
    shared = {name for name, count in counts.items() if count >= SHARED_BY}
    keys = [names & shared for names in reached.values()]

    def weight(names):
        return sum(WEIGHT.get(name, 1) for name in names)

    saved = [0] * len(keys)
    sets = []
    for _ in range(SETS):
        gain, best = max(((sum(max(0, weight(candidate) - saved[i]) for i, key in enumerate(keys) if candidate <= key),
                           sorted(candidate)) for candidate in set(keys) if candidate and candidate not in sets),
                         default=(0, None))
        if not gain:
            break
        chosen = frozenset(best)
        sets.append(chosen)
        saved = [max(s, weight(chosen)) if chosen <= key else s for s, key in zip(saved, keys)]
    return sorted(sets, key=lambda s: (-weight(s), sorted(s)))


def make_sets(sets, scratch, directory, arguments, jobs):
    """Precompiles the sets into scratch/setN.h.pch, with the compile
    arguments given: None, or what failed. (Made on top of one another, as
    chained precompiled headers, they would cost less, but clang 14 crashes
    loading such a chain made with -fpch-instantiate-templates; without
    that option each header's parse costs twice as much.)"""

    def make(index):
        path = os.path.join(scratch, f"set{index}.h")
        with open(path, "w") as f:
            f.write("".join(f"#include {name}\n" if name.startswith('"') else f"#include <{name}>\n"
                            for name in sorted(sets[index])))
        run = subprocess.run(arguments + ["-fpch-instantiate-templates", "-x", "c++-header", path, "-o",
                                          path + ".pch"], cwd=directory, capture_output=True, text=True)
        return index, run.returncode, run.stderr

    with ThreadPoolExecutor(max_workers=jobs) as pool:
        for index, status, errors in pool.map(make, range(len(sets))):
            if status != 0:
                return f"precompiling {sorted(sets[index])} failed:\n{errors}"
    return None


class CXString(ctypes.Structure):
    _fields_ = [("data", ctypes.c_void_p), ("flags", ctypes.c_uint)]


CXDiagnostic_Error = 3
CXDiagnostic_DisplaySourceLocation = 0x1
CXDiagnostic_DisplayColumn = 0x2
libclang = None
clang_index = None


def load_libclang(compiler):
    """In each worker: the libclang beside the compiler the build uses."""
    global libclang, clang_index
    llvm = os.path.dirname(os.path.dirname(os.path.realpath(compiler)))
    libclang = ctypes.CDLL(os.path.join(llvm, "lib", "libclang.so.1"))
    libclang.clang_createIndex.restype = ctypes.c_void_p
    libclang.clang_parseTranslationUnit2.argtypes = [
        ctypes.c_void_p, ctypes.c_char_p, ctypes.POINTER(ctypes.c_char_p), ctypes.c_int, ctypes.c_void_p,
        ctypes.c_uint, ctypes.c_uint, ctypes.POINTER(ctypes.c_void_p)]
    libclang.clang_getNumDiagnostics.argtypes = [ctypes.c_void_p]
    libclang.clang_getDiagnostic.argtypes = [ctypes.c_void_p, ctypes.c_uint]
    libclang.clang_getDiagnostic.restype = ctypes.c_void_p
    libclang.clang_getDiagnosticSeverity.argtypes = [ctypes.c_void_p]
    libclang.clang_formatDiagnostic.argtypes = [ctypes.c_void_p, ctypes.c_uint]
    libclang.clang_formatDiagnostic.restype = CXString
    libclang.clang_getCString.argtypes = [CXString]
    libclang.clang_getCString.restype = ctypes.c_char_p
    libclang.clang_disposeString.argtypes = [CXString]
    libclang.clang_disposeDiagnostic.argtypes = [ctypes.c_void_p]
    libclang.clang_disposeTranslationUnit.argtypes = [ctypes.c_void_p]
    clang_index = libclang.clang_createIndex(0, 0)


def parse(task):
    """The errors of one header parsed alone: (header, [message...])."""
    header, path, directory, arguments = task
    os.chdir(directory)
    argv = (ctypes.c_char_p * len(arguments))(*[a.encode() for a in arguments])
    unit = ctypes.c_void_p()
    status = libclang.clang_parseTranslationUnit2(clang_index, path.encode(), argv, len(arguments), None, 0, 0,
                                                   ctypes.byref(unit))
    if status != 0:
        return header, [f"libclang could not parse it (error {status})"]
    errors = []
    for i in range(libclang.clang_getNumDiagnostics(unit)):
        diagnostic = libclang.clang_getDiagnostic(unit, i)
        if libclang.clang_getDiagnosticSeverity(diagnostic) >= CXDiagnostic_Error:
            text = libclang.clang_formatDiagnostic(
                diagnostic, CXDiagnostic_DisplaySourceLocation | CXDiagnostic_DisplayColumn)
            errors.append(libclang.clang_getCString(text).decode(errors="replace"))
            libclang.clang_disposeString(text)
        libclang.clang_disposeDiagnostic(diagnostic)
    libclang.clang_disposeTranslationUnit(unit)
    return header, errors


def main():
    build, source_dir, jobs = sys.argv[1], os.path.abspath(sys.argv[2]), int(sys.argv[3])
    by_area, by_source, of_source = library_commands(build, source_dir)
    headers, sources = program_files(source_dir)
    # A source this configuration does not build has no compile to take.
    changed, since = changed_sources(source_dir, sources)
    sources = [source for source in changed if source in of_source]
    files = headers + sources
    reached = outside_includes(source_dir, files)
    sets = precompiled_sets(reached)
    scratch = os.path.join(os.path.abspath(build), "header_check")
    shutil.rmtree(scratch, ignore_errors=True)
    os.makedirs(scratch)

    checks = []
    for header in files:
        area = header.split("/")[1]
        if header.endswith(".cc"):
            command = of_source[header]
        else:
            command = by_source.get(header[:-2] + ".cc") or by_area.get(area)
        if command is None:
            print(f"check_headers: no compile of area {area} for {header}", file=sys.stderr)
            return 1
        chosen = next((i for i, s in enumerate(sets) if s <= reached[header]), None)
        checks.append((header, command, chosen))

    # The sets are made with the flags of the core library's batches; the
    # other areas add include paths and definitions only.
    pch_directory, pch_arguments = by_area["core"]

    tasks = []
    for header, (directory, arguments), chosen in checks:
        pch = ["-include-pch", os.path.join(scratch, f"set{chosen}.h.pch")] if chosen is not None else []
        # libclang takes the arguments without the compiler's name.
        tasks.append((header, os.path.join(source_dir, header), directory,
                      arguments[1:] + pch + ["-Wno-pragma-once-outside-header", "-x", "c++"]))

    failure = make_sets(sets, scratch, pch_directory, pch_arguments, jobs)
    if failure:
        print(f"check_headers: {failure}", file=sys.stderr)
        return 1
    failed = 0
    with multiprocessing.Pool(jobs, initializer=load_libclang, initargs=(pch_arguments[0],)) as pool:
        for header, errors in pool.imap(parse, tasks, chunksize=4):
            if errors:
                failed += 1
                print(f"{header} does not compile on its own:\n" + "\n".join(errors), file=sys.stderr)
    shutil.rmtree(scratch, ignore_errors=True)
    print(f"check_headers: {len(headers)} headers and {len(sources)} source files changed since {since} "
          f"({len(sets)} shared sets precompiled), {failed} not compiling on their own", file=sys.stderr)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
