#pragma once

// The desktop keyboard's and the controllers' keys as the engine's key codes
// (player/InputManager.h), by table: no key name is made or looked up per press.

// The engine's key for a key code of the host's keyboard (SDL's key codes, as HostKeyEvent carries
// them): the letters, digits and punctuation as their lower-case characters, Return, Escape, Space,
// Backspace, Tab, Delete, Pause and Clear, the arrows, Insert, Home, End, F1 to F15, the keypad's
// Enter (the engine's "enter"), Numlock, the shift, control and alt keys, Help, Menu, Power and
// Undo. 0 for every other key (the engine's input has no code for it).
int EngineKeyForHostKeyCode(int keycode);

// The engine's keys of a controller's button: the joystick's own ("joystick N button B", joysticks
// 1 to 11) and any joystick's ("joystick button B"); buttons 0 to 19. 0 outside the table.
int JoystickButtonKey(int joystick, int button);
int AnyJoystickButtonKey(int button);
