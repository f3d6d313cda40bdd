#include <gtest/gtest.h>

#include <SDL.h>

#include <cctype>
#include <string>

#include "platform/ios/Classes/iPhone/KeyboardKeys.h"
#include "player/InputManager.h"

namespace
{
// What a key press used to go through: SDL's name of the key, in lower case, as an input manager
// key name ("keypad enter" being the engine's "enter").
int KeyByName(SDL_Keycode keycode)
{
    std::string name = SDL_GetKeyName(keycode);
    for (char& c : name)
        c = (char)std::tolower((unsigned char)c);
    if (name == "keypad enter")
        name = "enter";
    return name.empty() ? 0 : StringToKey(EngineString(name.c_str()));
}
}  // namespace

TEST(KeyboardKeys, TheTableGivesEveryKeyTheCodeItsNameGives)
{
    // The character keys, then every key SDL codes by its scan code (the scan codes before Caps
    // Lock are the character keys', which SDL sends as characters, as it sends Delete: 127).
    for (SDL_Keycode keycode = 1; keycode < 128; ++keycode)
        EXPECT_EQ(EngineKeyForHostKeyCode(keycode), KeyByName(keycode)) << keycode << " " << SDL_GetKeyName(keycode);
    for (int scancode = SDL_SCANCODE_CAPSLOCK; scancode < SDL_NUM_SCANCODES; ++scancode)
    {
        if (scancode == SDL_SCANCODE_DELETE)
            continue;
        const SDL_Keycode keycode = SDL_SCANCODE_TO_KEYCODE(scancode);
        EXPECT_EQ(EngineKeyForHostKeyCode(keycode), KeyByName(keycode)) << scancode << " " << SDL_GetKeyName(keycode);
    }
    EXPECT_EQ(EngineKeyForHostKeyCode(0), 0);
    EXPECT_EQ(EngineKeyForHostKeyCode(-1), 0);
}

TEST(KeyboardKeys, TheGamesKeysHaveTheirEngineCodes)
{
    struct Case
    {
        SDL_Keycode keycode;
        const char* engineName;
    };
    for (const Case& c : {Case{SDLK_UP, "up"}, Case{SDLK_DOWN, "down"}, Case{SDLK_LEFT, "left"}, Case{SDLK_RIGHT, "right"},
                          Case{SDLK_w, "w"}, Case{SDLK_a, "a"}, Case{SDLK_s, "s"}, Case{SDLK_d, "d"},
                          Case{SDLK_ESCAPE, "escape"}, Case{SDLK_p, "p"}, Case{SDLK_RETURN, "return"},
                          Case{SDLK_KP_ENTER, "enter"}, Case{SDLK_SPACE, "space"}, Case{SDLK_F15, "f15"}})
        EXPECT_EQ(EngineKeyForHostKeyCode(c.keycode), StringToKey(c.engineName)) << c.engineName;
    // Keys whose SDL names the engine does not know stay without a code.
    for (SDL_Keycode keycode : {SDLK_PAGEUP, SDLK_CAPSLOCK, SDLK_LGUI, SDLK_KP_0, SDLK_F16, SDLK_PERCENT})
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
