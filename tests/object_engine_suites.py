#!/usr/bin/env python3
"""The test suites that run a second time on the object database: those whose fixture derives,
directly or through other fixtures, from a fixture that opens the folder on the engine in use
(support/folder_test.h's FolderTest, whose engine is the run's unless a fixture names one). A test
with its own SQLite set-up, or with no store at all, gives the same answer on both runs and runs
once.

  object_engine_suites.py TESTS_DIR OUT_FILE

reads every .h and .cpp under TESTS_DIR (the fixtures of the shared support/ and of the folders)
and writes OUT_FILE, a CMake script that sets OBJECT_ENGINE_SUITES_<program> for each test program
(test_<dir with _>) to the gtest filter of its suites on the engine in use ("" when it has none).

A fixture's name (a class, or an alias made with `using`) is looked up in its own file first, then in the files it includes (quoted includes,
found beside it or under TESTS_DIR), then in any file of the tree; a fixture that passes an engine
of its own to FolderTest (`FolderTest(Engine::objectDb)`) still counts, which only costs a run."""
import os
import re
import sys

ROOT_FIXTURE = "FolderTest"
CLASS = re.compile(r"\b(?:class|struct)\s+(\w+)\s*(?:final\s*)?:\s*([^{;]*)\{")
ALIAS = re.compile(r"\busing\s+(\w+)\s*=\s*([^;]+);")
WORD = re.compile(r"[A-Za-z_]\w*")
KEYWORDS = {"public", "protected", "private", "virtual", "typename", "testing", "test", "neska", "std"}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
SUITE = re.compile(r"\b(TEST_F|TEST_P|TYPED_TEST|TYPED_TEST_P)\s*\(\s*(\w+)\s*,")
COMMENT = re.compile(r"//[^\n]*|/\*.*?\*/", re.S)


def read(path):
    with open(path, encoding="utf-8", errors="replace") as f:
        return COMMENT.sub("", f.read())


def main():
    tests_dir, out_file = sys.argv[1], sys.argv[2]
    files = {}
    for d, _, names in os.walk(tests_dir):
        for n in sorted(names):
            if n.endswith((".h", ".cpp")):
                files[os.path.normpath(os.path.join(d, n))] = None
    classes = {}   # file -> {class: [base names]}
    includes = {}  # file -> [included files of the tree]
    for path in files:
        text = read(path)
        own = {}
        for m in CLASS.finditer(text):
            # Every name of the base clause, template arguments too: a fixture template over
            # FolderTest (`Kit<test::FolderTest>`) opens the folder as its argument does.
            bases = [w for w in WORD.findall(m.group(2)) if w not in KEYWORDS]
            own[m.group(1)] = bases
        for m in ALIAS.finditer(text):
            own.setdefault(m.group(1), [w for w in WORD.findall(m.group(2)) if w not in KEYWORDS])
        classes[path] = own
        found = []
        for inc in INCLUDE.findall(text):
            for cand in (os.path.join(os.path.dirname(path), inc), os.path.join(tests_dir, inc)):
                cand = os.path.normpath(cand)
                if cand in files:
                    found.append(cand)
                    break
        includes[path] = found
        files[path] = text
    anywhere = {}
    for path, own in classes.items():
        for name, bases in own.items():
            anywhere.setdefault(name, []).append((path, bases))

    def reach(path):
        """The file and the tree's files it includes, directly or not, nearest first."""
        order, seen, todo = [], {path}, [path]
        while todo:
            p = todo.pop(0)
            order.append(p)
            for q in includes.get(p, ()):
                if q not in seen:
                    seen.add(q)
                    todo.append(q)
        return order

    def lookup(name, path):
        for p in reach(path):
            if name in classes[p]:
                return p, classes[p][name]
        found = anywhere.get(name)
        return found[0] if found else (None, None)

    memo = {}

    def on_engine(name, path, stack=()):
        if name == ROOT_FIXTURE:
            return True
        where, bases = lookup(name, path)
        if where is None:
            return False
        key = (where, name)
        if key in memo:
            return memo[key]
        if key in stack:
            return False
        result = any(on_engine(b, where, stack + (key,)) for b in bases)
        memo[key] = result
        return result

    programs = {}
    for path, text in files.items():
        if not path.endswith(".cpp"):
            continue
        rel = os.path.relpath(os.path.dirname(path), tests_dir)
        suites = programs.setdefault(rel.replace(os.sep, "_"), set())
        for _, suite in SUITE.findall(text):
            if on_engine(suite, path):
                suites.add(suite)
    lines = ["# Written by object_engine_suites.py at configure time: do not edit."]
    for program in sorted(programs):
        # Plain suites are "Suite.Test", typed ones "Suite/0.Test", parameterized ones "Prefix/Suite.Test/0".
        patterns = [p for s in sorted(programs[program]) for p in (f"{s}.*", f"{s}/*", f"*/{s}.*")]
        lines.append(f'set(OBJECT_ENGINE_SUITES_{program} "{":".join(patterns)}")')
    text = "\n".join(lines) + "\n"
    old = open(out_file, encoding="utf-8").read() if os.path.isfile(out_file) else None
    if old != text:
        with open(out_file, "w", encoding="utf-8") as f:
            f.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
