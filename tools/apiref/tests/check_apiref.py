#!/usr/bin/env python3
"""The API reference generator over a fixture assembly (CTest tools.apiref.FixturePages).

  check_apiref.py MCS MONO GENERATOR ENGINE_DLL WORK_DIR CMAKE STEPS_SCRIPT

Compiles tests/ApiFixture.cs with its /// comments (mcs -doc), runs the generator on it twice and
checks: both runs give the same bytes; every summary lands beside its member, whatever shape the
member's documentation ID has; a component shows the scene fields of its engine class, a script
how it is named in a scene; the index lists every type; no finalizer nor the constructor a class of
static members or a component gets from the compiler is listed; the one another class gets from it
has a summary the generator writes (what its fields hold, the base class's constructor that sets it up,
an engine object's unbound handle), and a constructor the class declares has none without a comment;
only the internal class and its member are reported as not listed. Then the build's steps (ApiReference.cmake) on those pages: the check
passes on a copy, fails on a changed, a missing and a left-over page naming each and the command
that regenerates them, and passes again once update made the copy anew.
"""
import filecmp
import os
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))

# (page, text the page must hold)
EXPECTED = [
    ("Fixture/Box.md", "# Box<T>\n\n`class Fixture.Box<T>` · [index](../README.md)\n\nA box of one value. It has a second sentence.\n"),
    ("Fixture/Box.md", "| `Box(T value)` | Box summary of the constructor. |"),
    ("Fixture/Box.md", "| `T Value` | Box summary of Value. |"),
    ("Fixture/Box.md", "| `Box<U> Map<U>(Func<T, U> f)` | Box summary of Map. |"),
    ("Fixture/Shapes.md", "| `static void Swap(ref int a, ref int b)` | Summary of Swap. |"),
    ("Fixture/Shapes.md", "| `static bool TryRead(string text, out float value)` | Summary of TryRead. |"),
    ("Fixture/Shapes.md", "| `static int Sum(params int[] values)` | Summary of Sum. |"),
    ("Fixture/Shapes.md", "| `static float Grid(float[,] cells, List<Vector3> points)` | Summary of Grid. |"),
    ("Fixture/Shapes.md", "| `static T Get<T>(string key, T fallback = default)` | Summary of Get. |"),
    ("Fixture/Shapes.md", "| `int this[int index] { get; }` | Summary of the indexer. |"),
    ("Fixture/Shapes.md", "| `static Shapes operator +(Shapes a, Shapes b)` | Summary of plus. |"),
    ("Fixture/Shapes.md", "| `static implicit operator int(Shapes s)` | Summary of the conversion. |"),
    ("Fixture/Shapes.md", "## Shapes.Inner\n\n`class Fixture.Shapes.Inner`\n\nSummary of Inner.\n"),
    ("Fixture/Shapes.md", "| `int Depth { get; set; }` | Summary of Inner.Depth. |"),
    ("Fixture/Mode.md", "| `Off` | 0 | Summary of Off. |\n| `On` | 2 | Summary of On. |"),
    ("Fixture/FixturePad.md", "## Scene fields\n"),
    ("Fixture/FixturePad.md", "| `m_Width` | float |\n| `m_Size` | Vector2f {x, y} |"),
    ("Fixture/FixturePad.md", "| `float width { get; }` | Summary of width. |"),
    ("Fixture/FixtureScript.md", "`- script: FixtureScript`"),
    ("Fixture/FixtureScript.md", "| `float speed` | Summary of speed. |"),
    ("Fixture/Undocumented.md", "| `void Nothing()` |  |"),
    ("ApiFixture/Loose.md", "`class Loose` · [index](../README.md)\n\nSummary of Loose, a class outside every namespace.\n"),
    ("ApiFixture/Loose.md", "| `int Count` | Summary of Loose.Count. |"),
    ("ApiFixture/Loose.md", "| `void Add(Loose other)` | Summary of Loose.Add. |"),
    ("README.md", "## `ApiFixture`\n"),
    ("README.md", "| [FixturePad](Fixture/FixturePad.md) | Summary of FixturePad: a component. |"),
    ("README.md", "| [Box<T>](Fixture/Box.md) | A box of one value. |"),
    ("components.md", "## FixturePad\n\nScripts reach it as [FixturePad](Fixture/FixturePad.md).\n"),
    ("components.md", "## NoScriptClass\n\n| field | value |\n|---|---|\n| `m_Only` | int |"),
    ("Fixture/Statics.md", "| `static int Answer()` | Summary of Statics.Answer. |"),
    # The constructor the compiler gives a class that declares none is described by the generator;
    # one the class declares keeps the comment it has, none here.
    ("Fixture/Plain.md", "| `Plain()` | Makes a new Plain with every field at its initial value. |"),
    ("Fixture/Marker.md", "| `Marker()` | Makes a new Marker. |"),
    ("Fixture/Undocumented.md", "| `Undocumented()` | Makes a new Undocumented. |"),
    ("Fixture/Explicit.md", "| `Explicit()` |  |"),
    ("Fixture/MadeByBase.md", "| `MadeByBase()` | Makes a new MadeByBase, set up by the constructor of Explicit. |"),
    ("Fixture/Sized.md", "| `Sized(int count)` |  |"),
    ("Fixture/Asset.md", "| `Asset()` | Makes a new Asset handle bound to no engine object: it counts as null. |"),
]

# (page, text the page must not hold): constructors no script can use and finalizers.
ABSENT = [
    ("Fixture/Statics.md", "Statics()"),
    ("Fixture/Undocumented.md", "Finalize"),
    ("Fixture/FixturePad.md", "FixturePad()"),
]


def run_step(cmake, steps, mode, built, committed):
    return subprocess.run([cmake, "-DMODE=" + mode, "-DBUILT=" + built, "-DCOMMITTED=" + committed,
                           "-DBUILD_DIR=the-build", "-P", steps], capture_output=True, text=True)


def check_steps(cmake, steps, built, committed):
    failures = []
    shutil.rmtree(committed, ignore_errors=True)
    shutil.copytree(built, committed)
    if run_step(cmake, steps, "check", built, committed).returncode != 0:
        failures.append("check: fails on an exact copy")
    with open(os.path.join(committed, "Fixture", "Box.md"), "a") as f:
        f.write("edited by hand\n")
    os.remove(os.path.join(committed, "Fixture", "Mode.md"))
    with open(os.path.join(committed, "Fixture", "Gone.md"), "w") as f:
        f.write("# Gone\n")
    result = run_step(cmake, steps, "check", built, committed)
    told = result.stdout + result.stderr
    if result.returncode == 0:
        failures.append("check: passes on a stale copy")
    for line in ("docs/api/Fixture/Box.md: differs", "docs/api/Fixture/Mode.md: missing",
                 "docs/api/Fixture/Gone.md: not made by the build any more",
                 "cmake --build the-build --target update-api-reference"):
        if line not in told:
            failures.append("check: does not say %r:\n%s" % (line, told))
    if run_step(cmake, steps, "update", built, committed).returncode != 0 or \
            run_step(cmake, steps, "check", built, committed).returncode != 0:
        failures.append("check: fails after update")
    return failures


def main(argv):
    mcs, mono, generator, engine, work, cmake, steps = argv[1:8]
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    dll = os.path.join(work, "ApiFixture.dll")
    subprocess.run([mcs, "-target:library", "-warnaserror+", "-nowarn:1591", "-doc:" + os.path.join(work, "ApiFixture.xml"),
                    "-r:" + engine, "-r:System.Core", "-out:" + dll, os.path.join(HERE, "ApiFixture.cs")], check=True)
    fields = os.path.join(work, "fields.txt")
    with open(fields, "w") as f:
        f.write("FixturePad\n\tm_Width\tfloat\n\tm_Size\tVector2f {x, y}\nNoScriptClass\n\tm_Only\tint\n")
    # The generator loads the engine assembly the fixture references from beside it.
    shutil.copy(engine, work)
    logs = []
    for run in ("first", "second"):
        result = subprocess.run([mono, generator, os.path.join(work, run), fields, dll], capture_output=True, text=True)
        if result.returncode != 0:
            print(result.stdout + result.stderr)
            return 1
        logs.append(result.stdout)
    failures = []
    compare = filecmp.dircmp(os.path.join(work, "first"), os.path.join(work, "second"))
    def differing(c):
        found = c.left_only + c.right_only + c.diff_files
        for sub in c.subdirs.values():
            found += differing(sub)
        return found
    if differing(compare):
        failures.append("two runs differ: %s" % differing(compare))
    for page, text in EXPECTED:
        path = os.path.join(work, "first", page)
        content = open(path, encoding="utf-8").read() if os.path.exists(path) else None
        if content is None:
            failures.append("%s: missing" % page)
        elif text not in content:
            failures.append("%s: no %r" % (page, text))
    for page, text in ABSENT:
        path = os.path.join(work, "first", page)
        if os.path.exists(path) and text in open(path, encoding="utf-8").read():
            failures.append("%s: lists %r" % (page, text))
    not_listed = [line for line in logs[0].splitlines() if "not listed" in line]
    if not_listed != ["apiref: not listed: F:Fixture.Shapes.Hidden.Secret", "apiref: not listed: T:Fixture.Shapes.Hidden"]:
        failures.append("summaries reported as not listed: %s" % not_listed)
    failures += check_steps(cmake, steps, os.path.join(work, "first"), os.path.join(work, "committed"))
    for failure in failures:
        print("FAIL " + failure)
    print("%d checks, %d failed" % (len(EXPECTED) + len(ABSENT) + 6, len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
