#!/usr/bin/env python3
"""The managed KeyCode enum against the engine's key codes.

  key_codes_match.py SOURCE_DIR

Every member of QuarnEngine.KeyCode (managed/engine/Input/KeyCode.cs) has the value of the
engine's code of the same name (kKey<Name> in player/KeyCodes.h); the joystick buttons the header
gives by their first code (kKeyJoystickButton0) are 330 + 20 * joystick + button. Every code the
header names is in the enum too, but the first "world" key (the enum has none of them). Prints each
difference and exits 1 when there is any.
"""
import os
import re
import sys

MEMBER = re.compile(r"^\s*([A-Za-z][A-Za-z0-9]*)\s*=\s*([0-9]+)\s*,", re.M)
ENGINE_CODE = re.compile(r"^\s*kKey([A-Za-z0-9]+)\s*=\s*([0-9]+)\s*,", re.M)
JOYSTICK_BUTTON = re.compile(r"^Joystick([0-9]*)Button([0-9]+)$")
LEFT_OUT = {"World0"}


def main(root):
    with open(os.path.join(root, "managed/engine/Input/KeyCode.cs"), encoding="utf-8") as f:
        managed = {name: int(value) for name, value in MEMBER.findall(f.read())}
    with open(os.path.join(root, "player/KeyCodes.h"), encoding="utf-8") as f:
        engine = {name: int(value) for name, value in ENGINE_CODE.findall(f.read())}
    problems = []
    if not managed or "JoystickButton0" not in engine:
        problems.append("no key codes read")
    for name, value in sorted(managed.items(), key=lambda item: item[1]):
        joystick = JOYSTICK_BUTTON.match(name)
        if name in engine:
            expected = engine[name]
        elif joystick and "JoystickButton0" in engine:
            expected = engine["JoystickButton0"] + 20 * int(joystick.group(1) or 0) + int(joystick.group(2))
        else:
            problems.append(f"KeyCode.{name} = {value}: no kKey{name} in player/KeyCodes.h")
            continue
        if value != expected:
            problems.append(f"KeyCode.{name} = {value}, but the engine's code is {expected}")
    for name, value in sorted(engine.items(), key=lambda item: item[1]):
        if name not in managed and name not in LEFT_OUT:
            problems.append(f"kKey{name} = {value}: no KeyCode.{name} in managed/engine/Input/KeyCode.cs")
    for problem in problems:
        print(problem)
    print(f"key codes: {len(managed)} managed, {len(engine)} named in the engine's header, {len(problems)} difference(s)")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
