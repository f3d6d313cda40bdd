#!/usr/bin/env python3
"""The headless demo's terminal: the player's output, as it comes, for a person to read.

  python3 scripts/console_fold.py LOG < player-output

Writes the whole output, as the player printed it, to LOG, and to standard output the same lines
with each logged message folded to one line: a message reads "<message>", " ", "(Filename: <file>
Line: <n>)" and an empty line, and becomes "<message> (Filename: <file> Line: <n>)". The board's
test lines (LOG, FINAL, TIME, PANEL, printed with -game-log for the demo's result) stay in LOG only.
"""
import io
import sys

TOOLING = ("LOG ", "FINAL ", "TIME ", "PANEL ")


def folded(lines):
    """Yields the terminal's lines for an iterable of the player's lines (without newlines)."""
    held = []            # lines not yet shown: a candidate message and its " " separator
    after_suffix = False  # the empty line that ends a message comes next
    for line in lines:
        if after_suffix:
            after_suffix = False
            if line == "":
                continue
        if line.startswith("(Filename: ") and len(held) == 2 and held[1].strip() == "":
            message = held[0]
            held = []
            after_suffix = True
            if not message.startswith(TOOLING):
                yield message + " " + line
            continue
        if line.strip() == "" and len(held) == 1:
            held.append(line)
            continue
        yield from held
        held = [line]
    yield from held


def main():
    with open(sys.argv[1], "w", encoding="utf-8", errors="replace") as log:
        def read():
            for raw in io.TextIOWrapper(sys.stdin.buffer, encoding="utf-8", errors="replace"):
                log.write(raw)
                log.flush()
                yield raw.rstrip("\n")
        shown = True
        for line in folded(read()):
            if not shown:
                continue
            try:
                sys.stdout.write(line + "\n")
                sys.stdout.flush()
            except BrokenPipeError:
                # The terminal is gone: the log still gets the rest.
                shown = False
    return 0


if __name__ == "__main__":
    sys.exit(main())
