"""The steps a started player installed into its frame, against the committed list.

Runs the player headless for one frame with --frame-steps and compares its "frame step <slot>
<owner>" lines with FrameSteps.txt (one "<slot> <owner>" a line, in the frame's order; "#" starts a
comment). A step forgotten, in the wrong slot or of another owner fails by its slot's name. Once
the two agree, the comparison is tried once more for each step with that step's install left out
of what the player listed, and must fail naming the step's slot each time.

    python3 frame_steps.py PLAYER HOME LIST
"""

import sys

from quarn_checks.player import run_player


def read_list(path):
    steps = []
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.split("#", 1)[0].strip()
            if not line:
                continue
            fields = line.split()
            if len(fields) != 2:
                sys.exit(f"{path}:{number}: want '<slot> <owner>', got '{line}'")
            steps.append((fields[0], fields[1]))
    return steps


def installed_steps(player, home):
    run = run_player([player, "--headless", "--frames", "1", "--frame-steps", "--home", home],
                     capture_output=True, text=True, timeout=100)
    if run.returncode != 0:
        sys.exit(f"the player failed: {run.status}:\n{run.stdout}\n{run.stderr}")
    steps = []
    for line in run.stdout.splitlines():
        if line.startswith("frame step "):
            fields = line.split()
            steps.append((fields[2], fields[3]))
    if not steps:
        sys.exit("the player listed no frame step:\n" + run.stdout)
    return steps


def differences(expected, installed):
    """One line per slot whose step differs, by name, then the order where the sets agree."""
    want = dict(expected)
    have = dict(installed)
    problems = []
    for slot, owner in expected:
        if slot not in have:
            problems.append(f"{slot}: the list wants a step of {owner}; none is installed")
        elif have[slot] != owner:
            problems.append(f"{slot}: the list wants a step of {owner}; {have[slot]} installed one")
    for slot, owner in installed:
        if slot not in want:
            problems.append(f"{slot}: {owner} installed a step the list does not have")
    if not problems and [s for s, _ in expected] != [s for s, _ in installed]:
        problems.append("the slots are listed in another order than the frame's: "
                        + " ".join(s for s, _ in installed))
    return problems


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    player, home, list_path = sys.argv[1:]
    problems = differences(read_list(list_path), installed_steps(player, home))
    for problem in problems:
        print(problem)
    if problems:
        sys.exit(1)
    installed = read_list(list_path)
    for index, (slot, owner) in enumerate(installed):
        without = installed[:index] + installed[index + 1:]
        if not any(p.startswith(slot + ":") for p in differences(installed, without)):
            sys.exit(f"{slot}: with the step of {owner} left out, the comparison still passed")
    print("every frame step is installed in its slot by its owner; each one left out is named")


if __name__ == "__main__":
    main()
