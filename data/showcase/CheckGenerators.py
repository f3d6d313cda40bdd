#!/usr/bin/env python3
"""CheckGenerators.py SHOWCASE: runs every scene's generator (SHOWCASE/<scene>/make_scene.py) in a
copy of the showcase folder and compares the mainData.yaml each writes with the one committed
beside it, byte for byte: a change to a generator or to what they share (common/showcase.py)
that is not followed by its scenes' run shows here. Exits 1 when a scene differs or a generator
fails."""
import filecmp
import os
import shutil
import subprocess
import sys
import tempfile


def main(showcase):
    scenes = sorted(name for name in os.listdir(showcase) if os.path.isfile(os.path.join(showcase, name, "make_scene.py")))
    if not scenes:
        print(f"no make_scene.py under {showcase}")
        return 1
    failures = []
    with tempfile.TemporaryDirectory() as scratch:
        copy = os.path.join(scratch, "showcase")
        shutil.copytree(showcase, copy, ignore=shutil.ignore_patterns("__pycache__", "*.pyc"))
        for scene in scenes:
            result = subprocess.run([sys.executable, "-B", os.path.join(copy, scene, "make_scene.py")],
                                    capture_output=True, text=True, cwd=scratch)
            written = os.path.join(copy, scene, "mainData.yaml")
            committed = os.path.join(showcase, scene, "mainData.yaml")
            if result.returncode != 0:
                failures.append(f"{scene}: make_scene.py failed (status {result.returncode}):\n{result.stdout}{result.stderr}")
            elif not filecmp.cmp(written, committed, shallow=False):
                failures.append(f"{scene}: make_scene.py writes another mainData.yaml than the committed one "
                                f"(run it and commit the scene, or mend the generator)")
            else:
                print(f"{scene}: mainData.yaml as its generator writes it")
    for failure in failures:
        print("FAILED: " + failure)
    print(f"showcase generators: {len(scenes)} scenes, {len(failures)} failure(s)")
    return 1 if failures else 0


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.stderr.write(__doc__)
        sys.exit(2)
    sys.exit(main(sys.argv[1]))
