#!/usr/bin/env python3
"""The tree's boundary rules, checked over every C++ source and header.

  check_layout.py SOURCE_DIR RULE

RULE is one of:
  may-call   an include of another folder that the including folder's README does not allow.
             A file's README is the nearest README.md above it (up to the top level) that has a
             "May call:" paragraph; its backticked paths (`core/`, `platform/host/`,
             `foundation/DynamicArray.h`) are what the folder may include besides itself. A
             folder with no such README above it is not checked by this rule. Tests (files in a
             tests/ folder) may also include the shared test support in foundation/tests/.
  mono       an include of <mono/...> outside scripting/.
  detail     an include of a detail/ folder from outside the folder that holds it (its tests
             are inside it).
  class-ids  a class-ID constant (k<Name>ClassID = <number>) defined outside the class list.

Prints one line per violation (file:line: text) and exits 1 when there is any, 0 otherwise.
"""
import os
import re
import sys

SOURCE_SUFFIXES = (".cpp", ".h", ".hpp", ".inl", ".c")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
CLASS_ID_DEFINITION = re.compile(r"\bk[A-Z][A-Za-z0-9]*ClassID\s*=\s*[0-9]")
CLASS_LIST_FILES = {"core/EngineClassList.h"}
MAY_CALL = re.compile(r"May call:(.*?)(?:Called by:|\n\s*\n|$)", re.S)
BACKTICKED = re.compile(r"`([^`]+)`")


def is_build_folder(path):
    return os.path.exists(os.path.join(path, "CMakeCache.txt"))


def source_files(root):
    for folder, subfolders, files in os.walk(root):
        subfolders[:] = sorted(
            d for d in subfolders if not d.startswith(".") and not is_build_folder(os.path.join(folder, d))
        )
        for name in sorted(files):
            if name.endswith(SOURCE_SUFFIXES):
                yield os.path.relpath(os.path.join(folder, name), root).replace(os.sep, "/")


def includes(root, relative):
    with open(os.path.join(root, relative), encoding="utf-8", errors="replace") as f:
        for number, line in enumerate(f, 1):
            match = INCLUDE.match(line)
            if match:
                yield number, match.group(1), match.group(2), line.rstrip("\n")


class Readmes:
    """The "May call" rule of each folder: (the README's folder, allowed paths) or None."""

    def __init__(self, root):
        self.root = root
        self.top_level = {d for d in os.listdir(root) if os.path.isdir(os.path.join(root, d))}
        self.cache = {}

    def allowed(self, folder):
        if folder in self.cache:
            return self.cache[folder]
        rule = None
        readme = os.path.join(self.root, folder, "README.md")
        if folder and os.path.isfile(readme):
            with open(readme, encoding="utf-8") as f:
                paragraph = MAY_CALL.search(f.read())
            if paragraph:
                paths = []
                for token in BACKTICKED.findall(paragraph.group(1)):
                    token = token.strip()
                    if token.split("/")[0] in self.top_level and "/" in token:
                        paths.append(token)
                rule = (folder, paths)
        if rule is None and "/" in folder:
            rule = self.allowed(folder.rsplit("/", 1)[0])
        self.cache[folder] = rule
        return rule


def within(path, prefix):
    """True when `path` is `prefix` (a file) or lies below it (a folder, with or without "/")."""
    prefix = prefix.rstrip("/")
    return path == prefix or path.startswith(prefix + "/")


def check_may_call(root, files):
    readmes = Readmes(root)
    problems = []
    for relative in files:
        rule = readmes.allowed(os.path.dirname(relative))
        if rule is None:
            continue
        own, allowed = rule
        for number, kind, target, text in includes(root, relative):
            if kind != '"' or "/" not in target or target.split("/")[0] not in readmes.top_level:
                continue
            if within(target, own) or any(within(target, path) for path in allowed):
                continue
            if "/tests/" in "/" + relative and within(target, "foundation/tests"):
                continue
            problems.append(f"{relative}:{number}: {text.strip()}  ({own}/README.md may call: {', '.join(allowed) or 'nothing of the engine'})")
    return problems


def check_mono(root, files):
    problems = []
    for relative in files:
        if within(relative, "scripting"):
            continue
        for number, kind, target, text in includes(root, relative):
            if target.startswith("mono/"):
                problems.append(f"{relative}:{number}: {text.strip()}  (only scripting/ includes the runtime's headers)")
    return problems


def check_detail(root, files):
    problems = []
    for relative in files:
        for number, kind, target, text in includes(root, relative):
            if kind != '"' or "/detail/" not in "/" + target:
                continue
            owner = ("/" + target).split("/detail/")[0].lstrip("/")
            if not within(relative, owner):
                problems.append(f"{relative}:{number}: {text.strip()}  (detail/ of {owner}/ is for {owner}/ and its tests)")
    return problems


def check_class_ids(root, files):
    problems = []
    for relative in files:
        if relative in CLASS_LIST_FILES:
            continue
        with open(os.path.join(root, relative), encoding="utf-8", errors="replace") as f:
            for number, line in enumerate(f, 1):
                if CLASS_ID_DEFINITION.search(line.split("//")[0]):
                    problems.append(f"{relative}:{number}: {line.strip()}  (class IDs come from core/ClassIDs.h)")
    return problems


RULES = {"may-call": check_may_call, "mono": check_mono, "detail": check_detail, "class-ids": check_class_ids}


def main(argv):
    if len(argv) != 3 or argv[2] not in RULES:
        sys.stderr.write(__doc__)
        return 2
    root = os.path.abspath(argv[1])
    files = list(source_files(root))
    problems = RULES[argv[2]](root, files)
    for problem in problems:
        print(problem)
    print(f"layout {argv[2]}: {len(files)} files, {len(problems)} problem(s)")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
