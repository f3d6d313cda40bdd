"""The shipped player links no test tooling.

Reads the link statements of the build's build.ninja: the shipped player (home/Quarn.app/Quarn)
must not link the shell's test tooling (quarn_shell_testing: the digests, the frame output, the
job schedulers of --job-workers, the frame-step list), and its variant with the tooling
(tooling/Quarn.app/Quarn) must, so the check reads the statements it means to.

    python3 check_shipped_player.py BUILD_DIR
"""

import os
import sys

TOOLING = "libquarn_shell_testing.a"


def link_statement(ninja_text, output):
    """The build statement of `output` with its indented variable lines, or None."""
    lines = ninja_text.splitlines()
    for i, line in enumerate(lines):
        if line.startswith("build " + output + ":"):
            statement = [line]
            for more in lines[i + 1:]:
                if not more.startswith("  "):
                    break
                statement.append(more)
            return "\n".join(statement)
    return None


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    with open(os.path.join(sys.argv[1], "build.ninja"), encoding="utf-8") as f:
        ninja = f.read()
    problems = []
    shipped = link_statement(ninja, "home/Quarn.app/Quarn")
    tools = link_statement(ninja, "tooling/Quarn.app/Quarn")
    if shipped is None or tools is None:
        problems.append("build.ninja has no link statement of home/Quarn.app/Quarn and tooling/Quarn.app/Quarn")
    else:
        if TOOLING in shipped:
            problems.append("the shipped player home/Quarn.app/Quarn links the test tooling (" + TOOLING + ")")
        if TOOLING not in tools:
            problems.append("the player with the tooling tooling/Quarn.app/Quarn does not link " + TOOLING)
    for problem in problems:
        print(problem)
    if problems:
        sys.exit(1)
    print("the shipped player links no test tooling")


if __name__ == "__main__":
    import entry_point
    entry_point.run("check_shipped_player", main)
