"""The player as the check scripts run it.

  headless_env(build_dir=None)  this process's environment without a display (DISPLAY and
                                WAYLAND_DISPLAY removed), so the player runs headless; with
                                QUARN_BUILD_DIR=build_dir when given, the build ./play runs from
  fresh_home(bundle, run, screen="320x480@2", keep=False)
                                a home of its own in <run>/home: Documents, Library/Caches and
                                Library/Preferences, a hard-linked copy of the bundle (a copy where
                                links cannot be made) and a Device.cfg of one "screen = <screen>"
                                line; <run> is emptied first. Returns the copied player's path.
                                With keep, a home already in <run> is used as it is.
"""
import os
import shutil
import subprocess


def headless_env(build_dir=None):
    env = dict(os.environ)
    env.pop("DISPLAY", None)
    env.pop("WAYLAND_DISPLAY", None)
    if build_dir is not None:
        env["QUARN_BUILD_DIR"] = build_dir
    return env


def fresh_home(bundle, run, screen="320x480@2", keep=False):
    home = os.path.join(run, "home")
    copy = os.path.join(home, "Quarn.app")
    if keep and os.path.isdir(home):
        return os.path.join(copy, "Quarn")
    shutil.rmtree(run, ignore_errors=True)
    for sub in ("Documents", "Library/Caches", "Library/Preferences"):
        os.makedirs(os.path.join(home, sub))
    if subprocess.run(["cp", "-al", bundle, copy], capture_output=True).returncode != 0:
        shutil.rmtree(copy, ignore_errors=True)
        shutil.copytree(bundle, copy, symlinks=True)
    with open(os.path.join(home, "Device.cfg"), "w") as f:
        f.write("screen = %s\n" % screen)
    return os.path.join(copy, "Quarn")
