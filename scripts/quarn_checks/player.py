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
  describe_status(returncode, via_shell=False)
                                how a run ended, in the words every failure message uses: "exit status 3",
                                "ended by signal 11 (SIGSEGV)"; with via_shell, a status of 128+N (what a
                                shell such as ./play's demo path gives for a child the signal ended) is
                                read as that signal: "ended by signal 11 (SIGSEGV) (status 139 from the
                                shell)". None (a run that had to be killed) reads "did not end; killed".
  run_player(args, timeout, via_shell=None, **popen_args)
                                subprocess.run for a player: the same arguments and result, and the result's
                                `status` says how the run ended (describe_status's words). A run that
                                outlives timeout seconds is killed with all it started (it runs in a process
                                group of its own), keeps the output it wrote, has `timed_out` set and the
                                status "did not end within N s; killed" in place of a traceback. via_shell
                                defaults to whether args[0] is ./play, sh or bash.
  stop_player(proc, timeout, sig=SIGTERM)
                                sends sig to a running subprocess.Popen and waits timeout seconds for its end;
                                one that outlives it is killed (with its process group when it leads one).
                                Returns (the output on its pipe, the status in describe_status's words or
                                "did not end within N s of SIGTERM; killed").
  kill_group(proc)              SIGKILL to proc, and to its whole process group when it leads one.
  game_folder_player(source, build, timeout=900)
                                play(folder, *more) running "./play --game folder --headless more..." of the
                                tree `source` on the build `build` (QUARN_BUILD_DIR when it is not the tree's
                                own build/), each command printed first; returns (the run_player result, its
                                output's lines, stdout and stderr together, right-stripped).
"""
import os
import shutil
import signal
import subprocess

SHELLS = ("play", "sh", "bash")


def signal_name(number):
    try:
        return signal.Signals(number).name
    except ValueError:
        return "unknown signal"


def describe_status(returncode, via_shell=False):
    if returncode is None:
        return "did not end; killed"
    if returncode < 0:
        return "ended by signal %d (%s)" % (-returncode, signal_name(-returncode))
    if via_shell and 128 < returncode < 128 + signal.NSIG:
        number = returncode - 128
        return "ended by signal %d (%s) (status %d from the shell)" % (number, signal_name(number), returncode)
    return "exit status %d" % returncode


def run_player(args, timeout, via_shell=None, **popen_args):
    if via_shell is None:
        via_shell = os.path.basename(str(args[0])) in SHELLS
    if popen_args.pop("capture_output", False):
        popen_args["stdout"] = popen_args["stderr"] = subprocess.PIPE
    popen_args.setdefault("start_new_session", True)
    with subprocess.Popen(args, **popen_args) as process:
        timed_out = False
        try:
            stdout, stderr = process.communicate(timeout=timeout)
        except subprocess.TimeoutExpired:
            timed_out = True
            kill_group(process)
            stdout, stderr = process.communicate()
        except BaseException:
            # In a session of its own the player would outlive an interrupted check.
            kill_group(process)
            raise
    done = subprocess.CompletedProcess(args, process.returncode, stdout, stderr)
    done.timed_out = timed_out
    done.status = ("did not end within %g s; killed" % timeout if timed_out
                   else describe_status(process.returncode, via_shell))
    return done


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


def kill_group(process):
    """Kills process and, when it leads a process group of its own, everything in that group."""
    try:
        if os.getpgid(process.pid) == process.pid:
            os.killpg(process.pid, signal.SIGKILL)
            return
    except (ProcessLookupError, PermissionError):
        pass
    process.kill()


def stop_player(proc, timeout, sig=signal.SIGTERM):
    proc.send_signal(sig)
    try:
        out, _ = proc.communicate(timeout=timeout)
    except subprocess.TimeoutExpired:
        kill_group(proc)
        out, _ = proc.communicate()
        return out, "did not end within %g s of %s; killed" % (timeout, signal_name(sig))
    return out, describe_status(proc.returncode)


def game_folder_player(source, build, timeout=900):
    env = headless_env()
    if os.path.realpath(build) != os.path.realpath(os.path.join(source, "build")):
        env["QUARN_BUILD_DIR"] = build
    env.setdefault("MONO_CRASH_NOFILE", "1")

    def play(folder, *more):
        command = [os.path.join(source, "play"), "--game", folder, "--headless"] + list(more)
        print("$ " + " ".join(command), flush=True)
        run = run_player(command, cwd=source, env=env, capture_output=True, text=True, errors="replace",
                         timeout=timeout)
        return run, [l.rstrip() for l in (run.stdout + run.stderr).splitlines()]

    return play
