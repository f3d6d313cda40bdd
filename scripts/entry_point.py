"""How every command of scripts/ starts and ends.

    if __name__ == "__main__":
        entry_point.run("play", main, sys.argv[1:])

run calls main with the arguments and exits with the status it returns (None is 0). An OSError
that reaches it (a file that cannot be read, a folder that cannot be made or written, a full disk)
ends the command with one line on standard error, "<name>: <path>: <reason>", and status 1: the
person at the terminal learns which file and why, not the script's call stack.
"""
import sys


def describe(error):
    """The path (or the two paths) an OSError names and its reason, as one line."""
    reason = error.strerror or str(error)
    paths = [str(p) for p in (error.filename, error.filename2) if p is not None]
    text = "%s: %s" % (" -> ".join(paths), reason) if paths else reason
    return " ".join(text.split())


def run(name, main, *args):
    try:
        status = main(*args)
    except OSError as error:
        try:
            sys.stdout.flush()
        except OSError:
            pass
        print("%s: %s" % (name, describe(error)), file=sys.stderr)
        status = 1
    sys.exit(status)
