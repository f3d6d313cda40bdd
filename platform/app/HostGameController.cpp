/*
 * Keeps the process's one set of game controllers and their current button and axis values. Load
 * fills the set once, either with scripted controllers or with those SDL reports, and it stays
 * fixed until Reset. Scripted controllers change through SetButton, SetAxis and PressPause, while
 * SDL ones are polled by UpdateFromPlatform, which must be called regularly for their values to
 * move. Both kinds end up in the same gamepad structure, so readers need not tell them apart.
 */
#include "platform/app/HostGameController.h"

#include <SDL.h>

#include <memory>

#include "platform/app/HostProcess.h"
#include "platform/app/HostScriptedInput.h"

namespace
{
// `owned` keeps the objects alive and `controllers` lists the same ones in the same order for
// callers. The objects sit behind unique_ptr, so their addresses hold while the vectors grow.
// `sdlPauseHeld` is indexed like `controllers`; its four places match the limit in
// OpenSDLControllers.
struct FrameworkState
{
    bool loaded = false;
    bool scriptedCountSet = false;
    int scriptedCount = 0;
    std::vector<std::unique_ptr<HostGameController>> owned;
    std::vector<HostGameController*> controllers;
    bool sdlStarted = false;
    bool sdlPauseHeld[4] = {};
};

FrameworkState& Framework()
{
    static FrameworkState state;
    return state;
}

// Names match exactly, case included; null for any other name, which SetButton takes as nothing to
// do.
HostControllerButton* ButtonNamed(HostExtendedGamepad& pad, const std::string& name)
{
    if (name == "A")
        return &pad.buttonA;
    if (name == "B")
        return &pad.buttonB;
    if (name == "X")
        return &pad.buttonX;
    if (name == "Y")
        return &pad.buttonY;
    if (name == "up")
        return &pad.dpad.up;
    if (name == "down")
        return &pad.dpad.down;
    if (name == "left")
        return &pad.dpad.left;
    if (name == "right")
        return &pad.dpad.right;
    if (name == "leftShoulder")
        return &pad.leftShoulder;
    if (name == "rightShoulder")
        return &pad.rightShoulder;
    if (name == "leftTrigger")
        return &pad.leftTrigger;
    if (name == "rightTrigger")
        return &pad.rightTrigger;
    return nullptr;
}

void SetPressed(HostControllerButton& button, bool pressed)
{
    button.pressed = pressed;
    button.value = pressed ? 1.0f : 0.0f;
}

// The direction pad's axes follow its buttons.
void UpdateDirectionAxes(HostDirectionPad& dpad)
{
    // Opposite directions held together cancel: right and left give 1 - 1 = 0, right alone gives
    // 1.
    dpad.xAxis.value = (dpad.right.pressed ? 1.0f : 0.0f) - (dpad.left.pressed ? 1.0f : 0.0f);
    dpad.yAxis.value = (dpad.up.pressed ? 1.0f : 0.0f) - (dpad.down.pressed ? 1.0f : 0.0f);
}

bool OpenSDLControllers(FrameworkState& state)
{
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
        return false;
    // Set even if no controller is found below, so that Reset gives the subsystem back.
    state.sdlStarted = true;
    bool any = false;
    for (int i = 0; i < SDL_NumJoysticks() && state.controllers.size() < 4; ++i)
    {
        // Plain joysticks are passed over, so a controller's place in the list can differ from its
        // SDL index: with a plain joystick at 0 and a gamepad at 1, the gamepad comes first.
        if (!SDL_IsGameController(i))
            continue;
        SDL_GameController* sdl = SDL_GameControllerOpen(i);
        if (sdl == nullptr)
            continue;
        state.owned.push_back(std::make_unique<HostGameController>());
        state.owned.back()->platformController = sdl;
        state.controllers.push_back(state.owned.back().get());
        any = true;
    }
    return any;
}
}

void HostGameController::SetButton(const std::string& name, bool pressed)
{
    if (HostControllerButton* button = ButtonNamed(m_Extended, name))
    {
        SetPressed(*button, pressed);
        // Needed after a direction button and harmless after the others, as the axes are worked
        // out afresh from the buttons.
        UpdateDirectionAxes(m_Extended.dpad);
    }
}

// The value is stored as given, without clamping. The direction pad's axes have no name here
// because they follow its buttons.
void HostGameController::SetAxis(const std::string& name, float value)
{
    if (name == "leftX")
        m_Extended.leftThumbstick.xAxis.value = value;
    else if (name == "leftY")
        m_Extended.leftThumbstick.yAxis.value = value;
    else if (name == "rightX")
        m_Extended.rightThumbstick.xAxis.value = value;
    else if (name == "rightY")
        m_Extended.rightThumbstick.yAxis.value = value;
}

void HostGameController::PressPause()
{
    if (controllerPausedHandler)
        controllerPausedHandler(this);
}

bool HostGameControllerFramework::Load(const std::string& path)
{
    // A repeated load changes nothing, so controllers already handed out stay valid.
    FrameworkState& state = Framework();
    if (state.loaded)
        return true;
    if (path != kPath)
        return false;
    // The framework is loaded at program start, before the application reads its input file.
    const HostProcessOptions& options = HostProcessInfo::Options();
    // A count set by SetScriptedControllerCount wins over the input file, even when it is 0. A
    // file that cannot be read leaves the count at 0.
    if (!state.scriptedCountSet && !options.inputFile.empty())
    {
        std::vector<HostScriptedTouchEvent> events;
        std::string error;
        if (HostScriptedInput::Load(options.inputFile, events, error))
            state.scriptedCount = HostScriptedInput::HighestPad(events);
    }
    // Scripted controllers take precedence: when there are any, SDL is not asked, even in a
    // window.
    if (state.scriptedCount > 0)
    {
        for (int i = 0; i < state.scriptedCount; ++i)
        {
            state.owned.push_back(std::make_unique<HostGameController>());
            state.controllers.push_back(state.owned.back().get());
        }
        state.loaded = true;
    }
    else if (!options.headless && !state.scriptedCountSet)
        state.loaded = OpenSDLControllers(state);
    return state.loaded;
}

bool HostGameControllerFramework::IsLoaded()
{
    return Framework().loaded;
}

const std::vector<HostGameController*>& HostGameControllerFramework::Controllers()
{
    return Framework().controllers;
}

void HostGameControllerFramework::UpdateFromPlatform()
{
    FrameworkState& state = Framework();
    // Scripted controllers are left alone, since SDL is not started for them.
    if (!state.sdlStarted)
        return;
    SDL_GameControllerUpdate();
    auto axis = [](SDL_GameController* c, SDL_GameControllerAxis a, bool up) {
        // SDL's range is lopsided, -32768 to 32767: the lowest value divides to slightly below -1
        // and is clamped to -1.
        const float v = (float)SDL_GameControllerGetAxis(c, a) / 32767.0f;
        const float clamped = v < -1.0f ? -1.0f : v > 1.0f ? 1.0f : v;
        return up ? -clamped : clamped;  // SDL's y grows downwards
    };
    for (size_t i = 0; i < state.controllers.size(); ++i)
    {
        HostGameController* controller = state.controllers[i];
        auto* sdl = static_cast<SDL_GameController*>(controller->platformController);
        if (sdl == nullptr)
            continue;
        HostExtendedGamepad& pad = *controller->ExtendedGamepad();
        pad.leftThumbstick.xAxis.value = axis(sdl, SDL_CONTROLLER_AXIS_LEFTX, false);
        pad.leftThumbstick.yAxis.value = axis(sdl, SDL_CONTROLLER_AXIS_LEFTY, true);
        pad.rightThumbstick.xAxis.value = axis(sdl, SDL_CONTROLLER_AXIS_RIGHTX, false);
        pad.rightThumbstick.yAxis.value = axis(sdl, SDL_CONTROLLER_AXIS_RIGHTY, true);
        auto button = [&](HostControllerButton& b, SDL_GameControllerButton which) {
            SetPressed(b, SDL_GameControllerGetButton(sdl, which) != 0);
        };
        button(pad.buttonA, SDL_CONTROLLER_BUTTON_A);
        button(pad.buttonB, SDL_CONTROLLER_BUTTON_B);
        button(pad.buttonX, SDL_CONTROLLER_BUTTON_X);
        button(pad.buttonY, SDL_CONTROLLER_BUTTON_Y);
        button(pad.dpad.up, SDL_CONTROLLER_BUTTON_DPAD_UP);
        button(pad.dpad.down, SDL_CONTROLLER_BUTTON_DPAD_DOWN);
        button(pad.dpad.left, SDL_CONTROLLER_BUTTON_DPAD_LEFT);
        button(pad.dpad.right, SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
        button(pad.leftShoulder, SDL_CONTROLLER_BUTTON_LEFTSHOULDER);
        button(pad.rightShoulder, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER);
        // A trigger rests at 0 and ends at 32767, so it counts as pressed just past halfway: 16384
        // is still released, 16385 is pressed. The value becomes 0 or 1, not the trigger's travel.
        SetPressed(pad.leftTrigger, SDL_GameControllerGetAxis(sdl, SDL_CONTROLLER_AXIS_TRIGGERLEFT) > 16384);
        SetPressed(pad.rightTrigger, SDL_GameControllerGetAxis(sdl, SDL_CONTROLLER_AXIS_TRIGGERRIGHT) > 16384);
        UpdateDirectionAxes(pad.dpad);
        // The start button is the pause button: one handler call per press.
        const bool pause = SDL_GameControllerGetButton(sdl, SDL_CONTROLLER_BUTTON_START) != 0;
        // Polls that read up, down, down, up call the handler once, at the second. It runs after
        // the other inputs are stored, so it sees this poll's values.
        if (pause && !state.sdlPauseHeld[i])
            controller->PressPause();
        state.sdlPauseHeld[i] = pause;
    }
}

void HostGameControllerFramework::SetScriptedControllerCount(int count)
{
    // Kept within 0 to 4: -1 becomes 0 and 7 becomes 4. A framework already loaded keeps its
    // controllers; Reset comes first, and it also forgets this count.
    Framework().scriptedCount = count < 0 ? 0 : count > 4 ? 4 : count;
    Framework().scriptedCountSet = true;
}

HostGameController* HostGameControllerFramework::ScriptedController(int number)
{
    FrameworkState& state = Framework();
    // Numbers start at 1. Null before Load, when the list is still empty, and in runs whose
    // controllers come from SDL.
    if (state.scriptedCount == 0 || number < 1 || number > (int)state.controllers.size())
        return nullptr;
    return state.controllers[(size_t)number - 1];
}

void HostGameControllerFramework::Reset()
{
    FrameworkState& state = Framework();
    // The SDL handles are closed while the subsystem still runs. Only then does the fresh state
    // destroy the controller objects, which ends any pointer obtained from Controllers or
    // ScriptedController.
    for (auto& controller : state.owned)
        if (controller->platformController != nullptr)
            SDL_GameControllerClose(static_cast<SDL_GameController*>(controller->platformController));
    if (state.sdlStarted)
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    state = FrameworkState();
}
