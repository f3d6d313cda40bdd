#include "platform/ios/Classes/iPhone/KeyboardKeys.h"

#include <SDL_keycode.h>

#include "player/InputManager.h"

namespace
{
// The engine's codes of the keys the table names (player/InputManager.cpp names them).
enum EngineKey
{
    kBackspace = 8,
    kTab = 9,
    kClear = 12,
    kReturn = 13,
    kPause = 19,
    kEscape = 27,
    kSpace = 32,
    kDelete = 127,
    kKeypadEnter = 271,
    kUp = 273,
    kDown = 274,
    kRight = 275,
    kLeft = 276,
    kInsert = 277,
    kHome = 278,
    kEnd = 279,
    kF1 = 282,
    kNumlock = 300,
    kRightShift = 303,
    kLeftShift = 304,
    kRightCtrl = 305,
    kLeftCtrl = 306,
    kRightAlt = 307,
    kLeftAlt = 308,
    kHelp = 315,
    kMenu = 319,
    kPower = 320,
    kUndo = 322,
};

constexpr int kButtonsPerJoystick = 20;
}  // namespace

int EngineKeyForHostKeyCode(int keycode)
{
    // Printable keys are their characters; the engine codes the characters from '!' to 'z' but
    // '%', and has no upper case.
    if (keycode >= 33 && keycode <= 126)
    {
        const int c = keycode >= 'A' && keycode <= 'Z' ? keycode - 'A' + 'a' : keycode;
        return c <= 'z' && c != '%' ? c : 0;
    }
    if (keycode >= SDLK_F1 && keycode <= SDLK_F12)
        return kF1 + (keycode - SDLK_F1);
    if (keycode >= SDLK_F13 && keycode <= SDLK_F15)
        return kF1 + 12 + (keycode - SDLK_F13);
    switch (keycode)
    {
    case SDLK_BACKSPACE: return kBackspace;
    case SDLK_TAB: return kTab;
    case SDLK_RETURN:
    case SDLK_RETURN2:
        return kReturn;
    case SDLK_ESCAPE: return kEscape;
    case SDLK_SPACE: return kSpace;
    case SDLK_DELETE: return kDelete;
    case SDLK_PAUSE: return kPause;
    case SDLK_CLEAR: return kClear;
    case SDLK_KP_ENTER: return kKeypadEnter;
    case SDLK_UP: return kUp;
    case SDLK_DOWN: return kDown;
    case SDLK_RIGHT: return kRight;
    case SDLK_LEFT: return kLeft;
    case SDLK_INSERT: return kInsert;
    case SDLK_HOME: return kHome;
    case SDLK_END: return kEnd;
    case SDLK_NUMLOCKCLEAR: return kNumlock;
    case SDLK_RSHIFT: return kRightShift;
    case SDLK_LSHIFT: return kLeftShift;
    case SDLK_RCTRL: return kRightCtrl;
    case SDLK_LCTRL: return kLeftCtrl;
    case SDLK_RALT: return kRightAlt;
    case SDLK_LALT: return kLeftAlt;
    case SDLK_HELP: return kHelp;
    case SDLK_MENU: return kMenu;
    case SDLK_POWER: return kPower;
    case SDLK_UNDO: return kUndo;
    default: return 0;
    }
}

int JoystickButtonKey(int joystick, int button)
{
    if (joystick < 1 || joystick >= kJoystickCount || button < 0 || button >= kButtonsPerJoystick)
        return 0;
    return kJoystickButton0 + kButtonsPerJoystick * joystick + button;
}

int AnyJoystickButtonKey(int button)
{
    return button >= 0 && button < kButtonsPerJoystick ? kJoystickButton0 + button : 0;
}
