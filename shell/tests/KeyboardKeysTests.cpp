#include <gtest/gtest.h>

#include <SDL.h>

#include <cctype>
#include <map>
#include <string>
#include <vector>

#include "shell/Classes/iPhone/KeyboardKeys.h"
#include "player/InputManager.h"

namespace
{
// The engine's name (its key list, StringToKey) of each desktop key that has one, by SDL's key
// code: the characters from '!' to 'z' but '%' by themselves (the letters in lower case), the
// Latin-1 characters as "world 0" to "world 95", and these.
std::map<SDL_Keycode, std::string> EngineNames()
{
    std::map<SDL_Keycode, std::string> names = {
        {SDLK_BACKSPACE, "backspace"}, {SDLK_TAB, "tab"}, {SDLK_CLEAR, "clear"}, {SDLK_RETURN, "return"},
        {SDLK_RETURN2, "return"}, {SDLK_PAUSE, "pause"}, {SDLK_ESCAPE, "escape"}, {SDLK_SPACE, "space"},
        {SDLK_DELETE, "delete"}, {SDLK_KP_PERIOD, "[.]"}, {SDLK_KP_DIVIDE, "[/]"}, {SDLK_KP_MULTIPLY, "[*]"},
        {SDLK_KP_MINUS, "[-]"}, {SDLK_KP_PLUS, "[+]"}, {SDLK_KP_ENTER, "enter"}, {SDLK_KP_EQUALS, "equals"},
        {SDLK_UP, "up"}, {SDLK_DOWN, "down"}, {SDLK_RIGHT, "right"}, {SDLK_LEFT, "left"}, {SDLK_INSERT, "insert"},
        {SDLK_HOME, "home"}, {SDLK_END, "end"}, {SDLK_PAGEUP, "page up"}, {SDLK_PAGEDOWN, "page down"},
        {SDLK_NUMLOCKCLEAR, "numlock"}, {SDLK_CAPSLOCK, "caps lock"}, {SDLK_SCROLLLOCK, "scroll lock"},
        {SDLK_RSHIFT, "right shift"}, {SDLK_LSHIFT, "left shift"}, {SDLK_RCTRL, "right ctrl"},
        {SDLK_LCTRL, "left ctrl"}, {SDLK_RALT, "right alt"}, {SDLK_LALT, "left alt"}, {SDLK_LGUI, "left super"},
        {SDLK_RGUI, "right super"}, {SDLK_MODE, "alt gr"}, {SDLK_HELP, "help"}, {SDLK_PRINTSCREEN, "print screen"},
        {SDLK_SYSREQ, "sys req"}, {SDLK_APPLICATION, "menu"}, {SDLK_MENU, "menu"}, {SDLK_POWER, "power"},
        {SDLK_UNDO, "undo"}};
    const SDL_Keycode keypad[10] = {SDLK_KP_0, SDLK_KP_1, SDLK_KP_2, SDLK_KP_3, SDLK_KP_4,
                                    SDLK_KP_5, SDLK_KP_6, SDLK_KP_7, SDLK_KP_8, SDLK_KP_9};
    for (int digit = 0; digit < 10; ++digit)
        names[keypad[digit]] = "[" + std::to_string(digit) + "]";
    const SDL_Keycode functions[15] = {SDLK_F1, SDLK_F2,  SDLK_F3,  SDLK_F4,  SDLK_F5,  SDLK_F6,  SDLK_F7, SDLK_F8,
                                       SDLK_F9, SDLK_F10, SDLK_F11, SDLK_F12, SDLK_F13, SDLK_F14, SDLK_F15};
    for (int f = 0; f < 15; ++f)
        names[functions[f]] = "f" + std::to_string(f + 1);
    for (SDL_Keycode c = '!'; c <= 'z'; ++c)
        if (c != '%')
            names[c] = std::string(1, (char)std::tolower((int)c));
    for (SDL_Keycode c = 160; c <= 255; ++c)
        names[c] = "world " + std::to_string(c - 160);
    return names;
}
}  // namespace

TEST(KeyboardKeys, EveryDesktopKeyMapsToTheEngineKeyOfItsName)
{
    // Every key code SDL sends: the characters (up to Latin-1's end), then every key it codes by
    // its scan code. A key the engine's list names maps to that key's code, every other to 0.
    const std::map<SDL_Keycode, std::string> names = EngineNames();
    std::vector<SDL_Keycode> keycodes;
    for (SDL_Keycode keycode = 1; keycode <= 255; ++keycode)
        keycodes.push_back(keycode);
    for (int scancode = 0; scancode < SDL_NUM_SCANCODES; ++scancode)
        keycodes.push_back(SDL_SCANCODE_TO_KEYCODE(scancode));
    for (SDL_Keycode keycode : keycodes)
    {
        const auto it = names.find(keycode);
        const int expected = it == names.end() ? 0 : StringToKey(EngineString(it->second.c_str()));
        if (it != names.end())
        {
            EXPECT_NE(expected, 0) << it->second;
        }
        EXPECT_EQ(EngineKeyForHostKeyCode(keycode), expected) << keycode << " " << SDL_GetKeyName(keycode);
    }
    EXPECT_EQ(EngineKeyForHostKeyCode(0), 0);
    EXPECT_EQ(EngineKeyForHostKeyCode(-1), 0);
}

TEST(KeyboardKeys, KeysOnceWithoutACodeHaveTheirs)
{
    // A script's KeyCode.PageUp, CapsLock and the keypad were never pressed from a desktop keyboard.
    for (const auto& c : {std::make_pair(SDLK_PAGEUP, kKeyPageUp), std::make_pair(SDLK_PAGEDOWN, kKeyPageDown),
                          std::make_pair(SDLK_CAPSLOCK, kKeyCapsLock), std::make_pair(SDLK_KP_0, kKeyKeypad0),
                          std::make_pair(SDLK_KP_5, kKeyKeypad5), std::make_pair(SDLK_KP_PLUS, kKeyKeypadPlus)})
        EXPECT_EQ(EngineKeyForHostKeyCode(c.first), c.second) << SDL_GetKeyName(c.first);
    // Keys the engine's list has no code for stay without one.
    for (SDL_Keycode keycode : {(SDL_Keycode)SDLK_F16, (SDL_Keycode)SDLK_PERCENT, (SDL_Keycode)SDLK_AUDIONEXT, (SDL_Keycode)'{'})
        EXPECT_EQ(EngineKeyForHostKeyCode(keycode), 0) << SDL_GetKeyName(keycode);
}

TEST(KeyboardKeys, ControllerButtonsHaveTheCodesOfTheirNames)
{
    for (int joystick = -1; joystick <= kJoystickCount; ++joystick)
        for (int button = -1; button <= 21; ++button)
        {
            const std::string own = "joystick " + std::to_string(joystick) + " button " + std::to_string(button);
            EXPECT_EQ(JoystickButtonKey(joystick, button), StringToKey(own.c_str())) << own;
        }
    for (int button = -1; button <= 21; ++button)
    {
        const std::string any = "joystick button " + std::to_string(button);
        EXPECT_EQ(AnyJoystickButtonKey(button), StringToKey(any.c_str())) << any;
    }
}
