#include "shell/Classes/iPhone/KeyboardKeys.h"

#include <SDL_keycode.h>

#include "player/KeyCodes.h"

int EngineKeyForHostKeyCode(int keycode)
{
    // Printable keys are their characters; the engine codes the characters from '!' to 'z' but
    // '%', and has no upper case. SDL sends the keys of international layouts as their characters'
    // code points: those of Latin-1 above the space (160 to 255) are the engine's "world" keys.
    if (keycode >= kKeyExclaim && keycode <= 126)
    {
        const int c = keycode >= 'A' && keycode <= 'Z' ? keycode - 'A' + 'a' : keycode;
        return c <= kKeyZ && c != '%' ? c : 0;
    }
    if (keycode >= kKeyWorld0 && keycode < kKeyWorld0 + kWorldKeyCount)
        return keycode;
    if (keycode >= SDLK_F1 && keycode <= SDLK_F12)
        return kKeyF1 + (keycode - SDLK_F1);
    if (keycode >= SDLK_F13 && keycode <= SDLK_F15)
        return kKeyF13 + (keycode - SDLK_F13);
    // SDL numbers the keypad's digits 1 to 9, then 0.
    if (keycode >= SDLK_KP_1 && keycode <= SDLK_KP_9)
        return kKeyKeypad1 + (keycode - SDLK_KP_1);
    switch (keycode)
    {
    case SDLK_BACKSPACE: return kKeyBackspace;
    case SDLK_TAB: return kKeyTab;
    case SDLK_RETURN:
    case SDLK_RETURN2:
        return kKeyReturn;
    case SDLK_ESCAPE: return kKeyEscape;
    case SDLK_SPACE: return kKeySpace;
    case SDLK_DELETE: return kKeyDelete;
    case SDLK_PAUSE: return kKeyPause;
    case SDLK_CLEAR: return kKeyClear;
    case SDLK_KP_0: return kKeyKeypad0;
    case SDLK_KP_PERIOD: return kKeyKeypadPeriod;
    case SDLK_KP_DIVIDE: return kKeyKeypadDivide;
    case SDLK_KP_MULTIPLY: return kKeyKeypadMultiply;
    case SDLK_KP_MINUS: return kKeyKeypadMinus;
    case SDLK_KP_PLUS: return kKeyKeypadPlus;
    case SDLK_KP_ENTER: return kKeyKeypadEnter;
    case SDLK_KP_EQUALS: return kKeyKeypadEquals;
    case SDLK_UP: return kKeyUpArrow;
    case SDLK_DOWN: return kKeyDownArrow;
    case SDLK_RIGHT: return kKeyRightArrow;
    case SDLK_LEFT: return kKeyLeftArrow;
    case SDLK_INSERT: return kKeyInsert;
    case SDLK_HOME: return kKeyHome;
    case SDLK_END: return kKeyEnd;
    case SDLK_PAGEUP: return kKeyPageUp;
    case SDLK_PAGEDOWN: return kKeyPageDown;
    case SDLK_NUMLOCKCLEAR: return kKeyNumlock;
    case SDLK_CAPSLOCK: return kKeyCapsLock;
    case SDLK_SCROLLLOCK: return kKeyScrollLock;
    case SDLK_RSHIFT: return kKeyRightShift;
    case SDLK_LSHIFT: return kKeyLeftShift;
    case SDLK_RCTRL: return kKeyRightControl;
    case SDLK_LCTRL: return kKeyLeftControl;
    case SDLK_RALT: return kKeyRightAlt;
    case SDLK_LALT: return kKeyLeftAlt;
    // The desktop's logo keys are its super keys (the engine's cmd keys are a Mac's).
    case SDLK_LGUI: return kKeyLeftSuper;
    case SDLK_RGUI: return kKeyRightSuper;
    case SDLK_MODE: return kKeyAltGr;
    case SDLK_HELP: return kKeyHelp;
    case SDLK_PRINTSCREEN: return kKeyPrint;
    case SDLK_SYSREQ: return kKeySysReq;
    // The context-menu key.
    case SDLK_APPLICATION:
    case SDLK_MENU:
        return kKeyMenu;
    case SDLK_POWER: return kKeyPower;
    case SDLK_UNDO: return kKeyUndo;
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
