#pragma once

// The desktop keyboard's and the controllers' keys as the engine's key codes
// (player/KeyCodes.h), by table: no key name is made or looked up per press.

// The engine's key for a key code of the host's keyboard (SDL's key codes, as HostKeyEvent carries
// them): every key the engine's key list names that a desktop keyboard has. The letters, digits and
// punctuation as their lower-case characters, the Latin-1 characters of international layouts as
// the "world" keys, Return, Escape, Space, Backspace, Tab, Delete, Pause and Clear, the whole
// keypad, the arrows, Insert, Home, End, Page Up and Page Down, F1 to F15, the lock keys, the
// shift, control, alt and logo (super) keys, Alt Gr, Help, Print Screen, Sys Req, Menu, Power and
// Undo. 0 for every other key (the engine's list has no code for it: '%', '{' to '~', F16 and
// above, the media keys).
int EngineKeyForHostKeyCode(int keycode);

// The engine's keys of a controller's button: the joystick's own ("joystick N button B", joysticks
// 1 to 11) and any joystick's ("joystick button B"); buttons 0 to 19. 0 outside the table.
int JoystickButtonKey(int joystick, int button);
int AnyJoystickButtonKey(int button);
