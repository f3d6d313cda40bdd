#!/usr/bin/env python3
"""The tree's boundary rules, checked over every C++ source and header and every file that includes one.

  check_layout.py SOURCE_DIR RULE [FILE]

The layers are layers.txt at the top of SOURCE_DIR: one unit (a folder) a line, lowest first, "#"
starts a comment. A path belongs to the longest unit it lies in (platform/app/HostView.h to
platform/app, platform/host/HostTime.h to platform/host). Lines "test-support-link LIBRARY..."
and "test-support-include FOLDER..." name the shared test support: the libraries every test
executable may link and the folders any test (a file in a tests/ folder) may include, whatever
their units' ranks.

Every rule reads the C++ sources and headers, and every other file of the tree with an include
line whatever its suffix (an .ipp, a grammar). It reads an include as the compiler finds it
(resolve()): a quoted one beside the including file, then from the top of SOURCE_DIR, one in angle
brackets from the top, with "." and ".." taken out; an include in either kind of brackets that
names a file of the tree counts alike. A
quoted include that names no file of the tree counts as written from the top; an angle-bracket one
that names none is an outside header. An include through a macro counts as the include of the path
the same file defines the macro as ("#define FONT_H <text/Font.h>"); through any other macro it
names no file the rules can see, and the layers rule refuses it.

RULE is one of:
  layers     an include of a unit that ranks higher than the including file's unit (tests may
             also include the shared test support); an include through a macro whose path the
             file does not define; a source file outside every unit; a unit whose folder or
             README.md is missing.
  cmake-order  FILE (written by cmake/QuarnLayout.cmake at configure time) lists the source
             folders CMake added, in the order it added them, those that declare targets; each
             must belong to a unit, and their units must follow the layers (a folder added
             before one of a lower unit is refused).
  links      FILE (written by cmake/QuarnLayout.cmake) lists each engine library: its name, its
             folder, the libraries it links with their folders, its sources ("quarn_text text :
             quarn_core=core ... : text/Font.cpp ..."). A linked library must rank below the
             library's unit, each source must lie in the library's unit or one below it (a
             source the build generates in its build folder aside), and one of the library's
             own files (its folder's sources and headers outside tests/ and fuzz/ and outside
             nested units, and its sources) must include a file of the linked library's unit: a
             link with no include behind it is refused. The tools' libraries (tools/) are spared
             only that last test: they link the engine libraries whole for the classes those
             register from static initialisers, which nothing names. An empty list is refused.
  window-links  FILE is a build folder (Ninja). Its layout/test-executables.txt (test-links) lists
             the test executables with their folders; the link
             line in build.ninja of each one whose unit ranks below the app shell (shell)
             must not name the window system's library (SDL2) nor the app library that opens it
             on its first call (libquarn_host_app.a). The window system's own stand-in
             (platform/app) is exempt: it is built on SDL2.
  test-links  FILE (written by cmake/QuarnLayout.cmake) lists each test executable (in the fuzz
             build every executable, the fuzz targets among them): its name,
             its folder, the engine libraries it links with their folders ("text_tests text
             quarn_text=text quarn_core=core ..."). A linked library must rank no higher than the
             executable's unit, the shared test support's libraries aside.
  dependencies  FILE (written by cmake/QuarnLayout.cmake) lists each target with build-order
             edges of its own (add_dependencies): its name, its folder and the targets it waits
             for with their folders ("render_tests render : bundle_data=shell"). A target
             waited for must rank no higher than the waiting target's unit, as a link must (the
             shared test support's libraries aside).
  corpus     a seed corpus folder (<folder>/fuzz/corpus/<Target>/) of more than 64 files: a corpus
             holds its seeds and the inputs its tests need, what a fuzz run finds stays in the
             build folder.
  generated  a tracked file (git ls-files) that a build or a run makes: Python bytecode
             (__pycache__/, *.pyc), object files, archives and libraries, a build folder's own
             files, the inputs a fuzz run leaves (crash-<hash>, leak-, timeout-, oom-).
  called-by  a unit's README whose "Called by:" paragraph (up to a blank line or "Tests:") does not name, with a backticked path
             in it (`render/`, `render/camera/Camera.h`), every unit whose code (outside tests/
             and fuzz/) includes the unit, or names a unit that does not; the test hosts and
             benchmarks (units marked "tests" in layers.txt) may be named and need not be.
  may-call   an include of another folder that the including folder's README does not allow.
             A file's README is the nearest README.md above it (up to the top level) that has a
             "May call:" paragraph; its backticked paths (`core/`, `platform/host/`,
             `foundation/DynamicArray.h`) are what the folder may include besides itself, except
             those in a sentence that starts with "Not" (`Not `scripting/`, ...`), which it must
             not include. An allowed folder does not reach into a unit of its own below it
             (`platform/host/` does not allow platform/app/, which is named where it is
             allowed). A folder with no such README above it is not checked by this rule. Tests
             (files in a tests/ folder) may also include the shared test support. The other way,
             a README's allowed path that none of the files it governs (its folder's and those of
             folders below it without a "May call:" of their own, tests included) includes is
             refused as stale.
  mono       an include of <mono/...> outside scripting/ and the runtime's own probes and hosts
             (RUNTIME_FOLDERS: the toolchain's probe, the managed test host, the managed
             readers' fuzz host).
  detail     an include of a detail/ folder from outside the folder that holds it (its tests
             are inside it; the managed test host and the managed readers' fuzz host, tests of
             scripting/, read scripting/detail/).
  class-ids  a class-ID constant (k<Name>ClassID = <number>) defined outside the class list.
  header-cycles  a header that includes itself again through the headers it includes (a.h
             includes b.h, which includes a.h, directly or further down). One line a cycle found
             (at least one wherever headers form a cycle), at the include that leaves the cycle's
             first header by path.

Prints one line per violation (file:line: text) and exits 1 when there is any, 0 otherwise.
"""
import os
import posixpath
import re
import subprocess
import sys

SOURCE_SUFFIXES = (".cpp", ".h", ".hpp", ".inl", ".c")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
# An include through a macro, and a macro given a path the compiler could include.
MACRO_INCLUDE = re.compile(r"^\s*#\s*include\s+([A-Za-z_][A-Za-z0-9_]*)\s*(?://.*|/\*.*)?$")
PATH_DEFINITION = re.compile(r'^\s*#\s*define\s+([A-Za-z_][A-Za-z0-9_]*)\s+([<"])([^>"]+)[>"]\s*(?://.*|/\*.*)?$')
DIRECTIVE = re.compile(rb"^[ \t]*#[ \t]*include\b", re.M)
CLASS_ID_DEFINITION = re.compile(r"\bk[A-Z][A-Za-z0-9]*ClassID\s*=\s*[0-9]")
CLASS_LIST_FILES = {"core/EngineClassList.h"}
CALLED_BY = re.compile(r"Called by:(.*?)(?:\n\s*\n|Tests:|$)", re.S)
MAY_CALL = re.compile(r"May call:(.*?)(?:Called by:|\n\s*\n|$)", re.S)
BACKTICKED = re.compile(r"`([^`]+)`")
SENTENCE_END = re.compile(r"(?<=\.)\s+")
LAYERS_FILE = "layers.txt"


def is_build_folder(path):
    return os.path.exists(os.path.join(path, "CMakeCache.txt"))


def holds_include(path):
    """True when the file at `path` has an include line, whatever its suffix (a grammar, an .ipp)."""
    try:
        with open(path, "rb") as f:
            return DIRECTIVE.search(f.read()) is not None
    except OSError:
        return False


def source_files(root):
    """The C++ sources and headers of the tree, and every other file of it that includes one."""
    for folder, subfolders, files in os.walk(root):
        subfolders[:] = sorted(
            d for d in subfolders if not d.startswith(".") and not is_build_folder(os.path.join(folder, d))
        )
        for name in sorted(files):
            path = os.path.join(folder, name)
            if name.endswith(SOURCE_SUFFIXES) or (not os.path.islink(path) and holds_include(path)):
                yield os.path.relpath(path, root).replace(os.sep, "/")


def is_test(relative):
    return "/tests/" in "/" + relative


def tree_path(path):
    """`path` with "." and ".." taken out, or None when it leaves the tree (or is absolute)."""
    if not path or path.startswith("/"):
        return None
    normal = posixpath.normpath(path)
    if normal == ".." or normal.startswith("../"):
        return None
    return normal


def resolve(root, relative, kind, target):
    """The file of the tree an include of `relative` names, as the compiler finds it: a quoted one
    beside the including file, then from the top of the tree (the one include folder the engine's
    targets share), one in angle brackets from the top only. A quoted include that names no file of the tree (a header
    the build writes, a file not there yet) is taken as written from the top, so that the path it
    names still counts (one that starts with "./" or "../" from beside the file); an angle-bracket
    one that names none is an outside header (None)."""
    target = target.strip().replace("\\", "/")
    beside = tree_path(posixpath.join(posixpath.dirname(relative), target))
    top = tree_path(target)
    for candidate in (beside, top) if kind == '"' else (top,):
        if candidate is not None and os.path.isfile(os.path.join(root, candidate)):
            return candidate
    if kind != '"':
        return None
    return beside if target.startswith(("./", "../")) else top


def includes(root, relative):
    """(line number, bracket, include text as written, the line, the tree file it resolves to or None)
    for every include of `relative`. An include through a macro the same file defines as a path
    counts as that path's include; one through any other macro comes with the bracket "" and no
    file: nothing tells which file it names."""
    with open(os.path.join(root, relative), encoding="utf-8", errors="replace") as f:
        lines = f.read().splitlines()
    paths = {}
    for line in lines:
        definition = PATH_DEFINITION.match(line)
        if definition:
            paths.setdefault(definition.group(1), (definition.group(2), definition.group(3)))
    for number, line in enumerate(lines, 1):
        match = INCLUDE.match(line)
        if match:
            kind, target = match.group(1), match.group(2)
            yield number, kind, target, line, resolve(root, relative, kind, target)
            continue
        match = MACRO_INCLUDE.match(line)
        if match:
            if match.group(1) in paths:
                kind, target = paths[match.group(1)]
                yield number, kind, target, line, resolve(root, relative, kind, target)
            else:
                yield number, "", match.group(1), line, None


class Layers:
    """layers.txt: the units, lowest first."""

    def __init__(self, root):
        self.units = []
        self.test_units = set()
        # The shared test support: folders any test may include, libraries any test executable links.
        self.test_support_folders = []
        self.test_support_libraries = []
        with open(os.path.join(root, LAYERS_FILE), encoding="utf-8") as f:
            for line in f:
                fields = line.split("#", 1)[0].split()
                if fields[:1] == ["test-support-include"]:
                    self.test_support_folders += [field.rstrip("/") for field in fields[1:]]
                elif fields[:1] == ["test-support-link"]:
                    self.test_support_libraries += fields[1:]
                elif fields:
                    self.units.append(fields[0].rstrip("/"))
                    if fields[1:] == ["tests"]:
                        self.test_units.add(self.units[-1])
        self.rank = {unit: index for index, unit in enumerate(self.units)}

    def test_support(self, relative, target):
        """True when `relative` is a test and `target` lies in the shared test support."""
        return is_test(relative) and any(within(target, folder) for folder in self.test_support_folders)

    def unit_of(self, path):
        """The longest unit `path` lies in, or None."""
        parts = path.split("/")
        for length in range(len(parts), 0, -1):
            candidate = "/".join(parts[:length])
            if candidate in self.rank:
                return candidate
        return None


class Readmes:
    """The "May call" rule of each folder: (the README's folder, allowed paths, prohibited paths) or None."""

    def __init__(self, root, layers=None):
        self.root = root
        self.layers = layers or Layers(root)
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
                paths, prohibited = [], []
                for sentence in SENTENCE_END.split(paragraph.group(1).strip()):
                    into = prohibited if re.match(r"Not\b", sentence.strip()) else paths
                    for token in BACKTICKED.findall(sentence):
                        token = token.strip()
                        if token.split("/")[0] in self.top_level and "/" in token:
                            into.append(token)
                rule = (folder, paths, prohibited)
        if rule is None and "/" in folder:
            rule = self.allowed(folder.rsplit("/", 1)[0])
        self.cache[folder] = rule
        return rule


def within(path, prefix):
    """True when `path` is `prefix` (a file) or lies below it (a folder, with or without "/")."""
    prefix = prefix.rstrip("/")
    return path == prefix or path.startswith(prefix + "/")


def admits(layers, path, target, named):
    """True when the allowance `path` covers `target`: it lies within it and not in a unit of its
    own below it, unless one of the `named` paths lies in that unit."""
    if not within(target, path):
        return False
    unit = layers.unit_of(target)
    base = path.rstrip("/")
    if unit is None or unit == base or not within(unit, base):
        return True
    return any(within(other, unit) for other in named)


def check_may_call(root, files):
    readmes = Readmes(root)
    problems = []
    # Each README's folder: its rule and what the files it governs include.
    governed = {}
    for relative in files:
        rule = readmes.allowed(os.path.dirname(relative))
        if rule is None:
            continue
        own, allowed, prohibited = rule
        targets = governed.setdefault(own, (allowed, set()))[1]
        unit = readmes.layers.unit_of(relative)
        for number, kind, written, text, target in includes(root, relative):
            if target is None or "/" not in target or target.split("/")[0] not in readmes.top_level:
                continue
            targets.add(target)
            if admits(readmes.layers, own, target, []) or (unit and readmes.layers.unit_of(target) == unit):
                continue
            refused = [path for path in prohibited if within(target, path)]
            if refused:
                problems.append(f"{relative}:{number}: {text.strip()}  ({own}/README.md: not {refused[0]})")
                continue
            if any(admits(readmes.layers, path, target, allowed) for path in allowed):
                continue
            if readmes.layers.test_support(relative, target):
                continue
            problems.append(f"{relative}:{number}: {text.strip()}  ({own}/README.md may call: {', '.join(allowed) or 'nothing of the engine'})")
    # The other way: a permission no governed file uses (reaching into a nested unit named on its
    # own does not use the folder around it).
    for own, (allowed, targets) in sorted(governed.items()):
        for path in allowed:
            if not any(admits(readmes.layers, path, target, []) for target in targets):
                problems.append(f"{own}/README.md: \"May call\" names {path}, which nothing it governs includes")
    return problems


def callers_of_units(root, layers, files):
    callers = {unit: set() for unit in layers.units}
    for relative in files:
        if is_test(relative) or "/fuzz/" in "/" + relative:
            continue
        unit = layers.unit_of(relative)
        if unit is None or unit in layers.test_units:
            continue
        for number, kind, written, text, target in includes(root, relative):
            other = layers.unit_of(target) if target is not None else None
            if other is not None and other != unit:
                callers[other].add(unit)
    return callers


def check_called_by(root, files):
    layers = Layers(root)
    callers = callers_of_units(root, layers, files)
    with_code = {layers.unit_of(relative) for relative in files}
    problems = []
    for unit in layers.units:
        if unit not in with_code:
            continue
        readme = os.path.join(unit, "README.md")
        try:
            with open(os.path.join(root, readme), encoding="utf-8") as f:
                paragraph = CALLED_BY.search(f.read())
        except OSError:
            continue
        named = set()
        if paragraph:
            for token in BACKTICKED.findall(paragraph.group(1)):
                if "/" in token:
                    other = layers.unit_of(token.strip().rstrip("/"))
                    if other is not None and other != unit:
                        named.add(other)
        elif callers[unit]:
            problems.append(f"{readme}: no \"Called by:\" paragraph; called by {', '.join(f'{c}/' for c in sorted(callers[unit]))}")
            continue
        for missing in sorted(callers[unit] - named):
            problems.append(f"{readme}: \"Called by\" does not name {missing}/, which includes {unit}/")
        for stray in sorted(named - callers[unit] - layers.test_units):
            problems.append(f"{readme}: \"Called by\" names {stray}/, which does not include {unit}/")
    return problems


def check_layers(root, files):
    layers = Layers(root)
    problems = []
    for unit in layers.units:
        if not os.path.isfile(os.path.join(root, unit, "README.md")):
            problems.append(f"{LAYERS_FILE}: {unit}: no {unit}/README.md")
    for relative in files:
        unit = layers.unit_of(relative)
        if unit is None:
            problems.append(f"{relative}: in no unit of {LAYERS_FILE}")
            continue
        for number, kind, written, text, target in includes(root, relative):
            if not kind:
                problems.append(f"{relative}:{number}: {text.strip()}  (an include through a macro this file does not "
                                f"define as a path: write the path, so that the layers can be checked)")
                continue
            if target is None:
                continue
            other = layers.unit_of(target)
            if other is None or layers.rank[other] <= layers.rank[unit]:
                continue
            if layers.test_support(relative, target):
                continue
            problems.append(f"{relative}:{number}: {text.strip()}  ({other} ranks above {unit} in {LAYERS_FILE})")
    return problems


def library_files(root, layers, folder, extra, all_files):
    unit = layers.unit_of(folder)
    own = [relative for relative in all_files
           if within(relative, folder) and layers.unit_of(relative) == unit
           and not is_test(relative) and "/fuzz/" not in "/" + relative]
    return own + [relative for relative in extra if os.path.isfile(os.path.join(root, relative))]


def in_build_folder(root, relative):
    """True when `relative` lies in a build folder of the tree (a source the build generates)."""
    parts = relative.split("/")
    return any(is_build_folder(os.path.join(root, *parts[:length])) for length in range(1, len(parts)))


def check_links(root, links_file):
    layers = Layers(root)
    all_files = list(source_files(root))
    problems = []
    with open(links_file, encoding="utf-8") as f:
        lines = [line.split() for line in f if line.strip()]
    if not lines:
        problems.append(f"{links_file}: no libraries listed")
    for fields in lines:
        name, folder = fields[0], fields[1]
        separators = [index for index, field in enumerate(fields) if field == ":"]
        links = fields[separators[0] + 1:separators[1]]
        extra = fields[separators[1] + 1:]
        unit = layers.unit_of(folder)
        if unit is None:
            problems.append(f"{name} ({folder}): in no unit of {LAYERS_FILE}")
            continue
        for source in extra:
            other = layers.unit_of(source)
            if other is None:
                if not source.startswith("../") and not in_build_folder(root, source):
                    problems.append(f"{name} compiles {source}, in no unit of {LAYERS_FILE}")
            elif layers.rank[other] > layers.rank[unit]:
                problems.append(f"{name} compiles {source}: {other} ranks above {unit} in {LAYERS_FILE}")
        # The tools link the engine libraries whole for the classes those register from static
        # initialisers, which nothing names: their links need no include behind them.
        whole = within(unit, "tools")
        included = set()
        for relative in [] if whole else library_files(root, layers, folder, extra, all_files):
            for number, kind, written, text, target in includes(root, relative):
                if target is not None:
                    included.add(layers.unit_of(target))
        for link in links:
            other_name, other_folder = link.split("=", 1)
            other = layers.unit_of(other_folder)
            if other is None:
                problems.append(f"{name} links {other_name} ({other_folder}), in no unit of {LAYERS_FILE}")
            elif layers.rank[other] > layers.rank[unit]:
                problems.append(f"{name} links {other_name}: {other} ranks above {unit} in {LAYERS_FILE}")
            elif other != unit and not whole and other not in included:
                problems.append(f"{name} links {other_name}, but no file of {folder}/ includes {other}/")
    return problems


APP_SHELL = "shell"
WINDOW_SYSTEM_UNIT = "platform/app"
WINDOW_SYSTEM_LIBRARY = re.compile(r"(?:libSDL2[^/\s]*\.(?:so|a)|-lSDL2)\b")
# The app library opens SDL2 on its first call rather than linking it (detail/HostSDLLibrary.cpp).
WINDOW_SYSTEM_OPENER = re.compile(r"(?:^|[/\s])libquarn_host_app\.a\b")


def ninja_link_libraries(build_dir):
    """{executable output path: its LINK_LIBRARIES} from build.ninja."""
    links = {}
    output = None
    with open(os.path.join(build_dir, "build.ninja"), encoding="utf-8", errors="replace") as f:
        for line in f:
            if line.startswith("build "):
                output = None
                head = line[len("build "):].split(":", 1)
                if len(head) == 2 and "_EXECUTABLE_LINKER__" in head[1]:
                    output = head[0].split()[0]
            elif output and line.startswith("  LINK_LIBRARIES = "):
                links[output] = line[len("  LINK_LIBRARIES = "):]
    return links


def check_window_links(root, build_dir):
    layers = Layers(root)
    problems = []
    links = ninja_link_libraries(build_dir)
    by_name = {os.path.basename(output): text for output, text in links.items()}
    with open(os.path.join(build_dir, "layout", "test-executables.txt"), encoding="utf-8") as f:
        executables = [line.split() for line in f if line.strip()]
    if not executables:
        problems.append(f"{build_dir}: no test executables listed")
    for name, folder, *links in executables:
        unit = layers.unit_of(folder)
        if unit is None:
            problems.append(f"{name} ({folder}): in no unit of {LAYERS_FILE}")
            continue
        if layers.rank[unit] >= layers.rank[APP_SHELL] or unit == WINDOW_SYSTEM_UNIT:
            continue
        if name not in by_name:
            problems.append(f"{name}: no link line in {build_dir}/build.ninja")
        elif WINDOW_SYSTEM_LIBRARY.search(by_name[name]):
            problems.append(f"{name} ({unit}, below {APP_SHELL}) links SDL2")
        elif WINDOW_SYSTEM_OPENER.search(by_name[name]):
            problems.append(f"{name} ({unit}, below {APP_SHELL}) links libquarn_host_app.a, which opens SDL2")
    return problems


def check_test_links(root, executables_file):
    layers = Layers(root)
    problems = []
    with open(executables_file, encoding="utf-8") as f:
        executables = [line.split() for line in f if line.strip()]
    if not executables:
        problems.append(f"{executables_file}: no test executables listed")
    for name, folder, *links in executables:
        unit = layers.unit_of(folder)
        if unit is None:
            problems.append(f"{name} ({folder}): in no unit of {LAYERS_FILE}")
            continue
        for link in links:
            other_name, other_folder = link.split("=", 1)
            if other_name in layers.test_support_libraries:
                continue
            other = layers.unit_of(other_folder)
            if other is None:
                problems.append(f"{name} links {other_name} ({other_folder}), in no unit of {LAYERS_FILE}")
            elif layers.rank[other] > layers.rank[unit]:
                problems.append(f"{name} links {other_name}: {other} ranks above {unit} in {LAYERS_FILE}")
    return problems


def check_dependencies(root, dependencies_file):
    layers = Layers(root)
    problems = []
    with open(dependencies_file, encoding="utf-8") as f:
        lines = [line.split() for line in f if line.strip()]
    for fields in lines:
        name, folder, waits = fields[0], fields[1], fields[3:]
        unit = layers.unit_of(folder)
        if unit is None:
            problems.append(f"{name} ({folder}): in no unit of {LAYERS_FILE}")
            continue
        for wait in waits:
            other_name, other_folder = wait.split("=", 1)
            if other_name in layers.test_support_libraries:
                continue
            other = layers.unit_of(other_folder)
            if other is None:
                problems.append(f"{name} waits for {other_name} ({other_folder}), in no unit of {LAYERS_FILE}")
            elif layers.rank[other] > layers.rank[unit]:
                problems.append(f"{name} waits for {other_name} (add_dependencies): {other} ranks above {unit} in {LAYERS_FILE}")
    return problems


MAX_CORPUS_FILES = 64


def check_corpus(root, files):
    """Each seed corpus folder (<folder>/fuzz/corpus/<Target>/) holds at most MAX_CORPUS_FILES files."""
    problems = []
    for folder, subfolders, names in os.walk(root):
        subfolders[:] = sorted(
            d for d in subfolders if not d.startswith(".") and not is_build_folder(os.path.join(folder, d))
        )
        relative = os.path.relpath(folder, root).replace(os.sep, "/")
        parent = posixpath.dirname(relative)
        if parent != "fuzz/corpus" and not parent.endswith("/fuzz/corpus"):
            continue
        count = sum(1 for _, _, inside in os.walk(folder) for _ in inside)
        if count > MAX_CORPUS_FILES:
            problems.append(f"{relative}: {count} files in a seed corpus (at most {MAX_CORPUS_FILES}: its seeds and the "
                            f"inputs its tests need; merge found inputs with -merge=1, keep the rest in the build folder)")
    return problems


# What a build or a run makes, never tracked: bytecode, object files and archives, a build folder's
# own files, the inputs a fuzz run leaves (crash-<hash>; a crash kept as a test is named for what it is).
GENERATED = [
    (re.compile(r"(^|/)__pycache__/|\.py[co]$"), "Python bytecode"),
    (re.compile(r"\.(o|obj|a|so|dylib|dll|exe|gcda|gcno)$|\.so\.[0-9.]+$"), "build output"),
    (re.compile(r"(^|/)(CMakeCache\.txt|CMakeFiles/|build\.ninja$|\.ninja_(log|deps)$|compile_commands\.json$|cmake_install\.cmake$|CTestTestfile\.cmake$)"),
     "build output"),
    (re.compile(r"^build(-[^/]*)?/"), "build output"),
    (re.compile(r"(^|/)(crash|leak|timeout|oom|slow-unit)-[0-9a-f]{40}$"), "a fuzz run's input"),
]


def tracked_files(root):
    result = subprocess.run(["git", "-C", root, "ls-files", "-z"], capture_output=True)
    if result.returncode != 0:
        return None, result.stderr.decode("utf-8", "replace").strip()
    return [name for name in result.stdout.decode("utf-8", "replace").split("\0") if name], None


def check_generated(root, files):
    tracked, error = tracked_files(root)
    if tracked is None:
        return [f"{root}: git ls-files failed: {error}"]
    problems = []
    for name in tracked:
        for pattern, what in GENERATED:
            if pattern.search(name):
                problems.append(f"{name}: tracked, but it is {what} (made by a build or a run; .gitignore it)")
                break
    return problems


def check_cmake_order(root, order_file):
    layers = Layers(root)
    problems = []
    highest = None
    with open(order_file, encoding="utf-8") as f:
        folders = [line.strip() for line in f if line.strip()]
    for folder in folders:
        unit = layers.unit_of(folder)
        if unit is None:
            problems.append(f"{folder}: CMake adds a folder in no unit of {LAYERS_FILE}")
            continue
        if highest is not None and layers.rank[unit] < layers.rank[highest[1]]:
            problems.append(f"{folder}: CMake adds it after {highest[0]}, but {unit} ranks below {highest[1]} in {LAYERS_FILE}")
            continue
        highest = (folder, unit)
    return problems


# The folders that may include the runtime's headers: the scripting host, and the managed
# toolchain's probe, the managed test host and the managed readers' fuzz host, which start a
# runtime of their own.
RUNTIME_FOLDERS = ("scripting", "tools/aotprobe", "managed/testhost", "managed/fuzz")
# detail/ folders whose owner's test host lives elsewhere: {owner: the folders that may include it}.
DETAIL_READERS = {"scripting": ("managed/testhost", "managed/fuzz")}


def check_mono(root, files):
    problems = []
    for relative in files:
        if any(within(relative, folder) for folder in RUNTIME_FOLDERS):
            continue
        for number, kind, written, text, target in includes(root, relative):
            if written.strip().startswith("mono/"):
                problems.append(f"{relative}:{number}: {text.strip()}  (only scripting/ includes the runtime's headers)")
    return problems


def check_detail(root, files):
    problems = []
    for relative in files:
        for number, kind, written, text, target in includes(root, relative):
            if target is None or "/detail/" not in "/" + target:
                continue
            owner = ("/" + target).split("/detail/")[0].lstrip("/")
            if not within(relative, owner) and not any(within(relative, reader) for reader in DETAIL_READERS.get(owner, ())):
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


HEADER_SUFFIXES = (".h", ".hpp", ".inl")


def header_includes(root, files):
    """{header: [(line number, include text, included header)]}: the quoted includes of every header
    that name another header of the tree."""
    headers = {relative for relative in files if relative.endswith(HEADER_SUFFIXES)}
    graph = {}
    for relative in sorted(headers):
        edges = []
        for number, kind, written, text, target in includes(root, relative):
            if target in headers:
                edges.append((number, text.strip(), target))
        graph[relative] = edges
    return graph


def check_header_cycles(root, files):
    graph = header_includes(root, files)
    problems = []
    seen = set()
    state = {}  # 1 on the walk's path, 2 done
    for start in sorted(graph):
        if state.get(start):
            continue
        # The walk's path: (header, the index of its next include to follow).
        path = [(start, 0)]
        state[start] = 1
        while path:
            header, index = path[-1]
            edges = graph[header]
            if index == len(edges):
                state[header] = 2
                path.pop()
                continue
            path[-1] = (header, index + 1)
            target = edges[index][2]
            if state.get(target) == 1:
                on_path = [name for name, _ in path]
                cycle = on_path[on_path.index(target):]
                first = cycle.index(min(cycle))
                cycle = cycle[first:] + cycle[:first]
                if tuple(cycle) not in seen:
                    seen.add(tuple(cycle))
                    following = cycle[1] if len(cycle) > 1 else cycle[0]
                    number, text = next((n, t) for n, t, h in graph[cycle[0]] if h == following)
                    chain = " -> ".join(cycle + [cycle[0]])
                    problems.append(f"{cycle[0]}:{number}: {text}  (header cycle: {chain})")
            elif not state.get(target):
                state[target] = 1
                path.append((target, 0))
    return problems


RULES = {"layers": check_layers, "called-by": check_called_by, "may-call": check_may_call, "mono": check_mono, "detail": check_detail,
         "class-ids": check_class_ids, "header-cycles": check_header_cycles, "corpus": check_corpus,
         "generated": check_generated}
FILE_RULES = {"cmake-order": check_cmake_order, "links": check_links, "window-links": check_window_links,
              "test-links": check_test_links, "dependencies": check_dependencies}


def main(argv):
    if not ((len(argv) == 3 and argv[2] in RULES) or (len(argv) == 4 and argv[2] in FILE_RULES)):
        sys.stderr.write(__doc__)
        return 2
    root = os.path.abspath(argv[1])
    if argv[2] in FILE_RULES:
        problems = FILE_RULES[argv[2]](root, argv[3])
        what = argv[3]
    else:
        files = list(source_files(root))
        problems = RULES[argv[2]](root, files)
        what = f"{len(files)} files"
    for problem in problems:
        print(problem)
    print(f"layout {argv[2]}: {what}, {len(problems)} problem(s)")
    return 1 if problems else 0


if __name__ == "__main__":
    import entry_point
    entry_point.run("check_layout", main, sys.argv)
