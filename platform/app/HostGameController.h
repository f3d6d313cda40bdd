#pragma once

#include <functional>
#include <string>
#include <vector>

// Stands for the platform's game-controller framework (loaded at run time by path) and its
// controller objects with their extended gamepad profile: two thumbsticks, a direction pad,
// shoulders, triggers and the four face buttons, plus the pause button's handler.
//
// The framework is present only when the run has controllers to offer: in a window, SDL2's game
// controllers (the first four attached when the framework is loaded); in any run, the scripted
// controllers of --input (HostScriptedInput.h: "T pad N ..." connects controllers 1 to N for the
// whole run; Load reads the input file itself, as it runs at program start). Without either,
// loading the framework fails, as on a system without it.
// Limitations: only the extended profile; no hot plugging (SDL controllers attached later are not
// seen); analog button values are 0 or 1 for scripted controllers. Depends on SDL2 (game
// controller) for windowed runs.

struct HostControllerButton
{
    float value = 0.0f;
    bool pressed = false;
};

struct HostControllerAxis
{
    float value = 0.0f;
};

struct HostDirectionPad
{
    HostControllerAxis xAxis, yAxis;
    HostControllerButton up, down, left, right;
};

struct HostThumbstick
{
    HostControllerAxis xAxis, yAxis;  // y up is positive
};

struct HostExtendedGamepad
{
    HostDirectionPad dpad;
    HostThumbstick leftThumbstick, rightThumbstick;
    HostControllerButton leftShoulder, rightShoulder, leftTrigger, rightTrigger;
    HostControllerButton buttonA, buttonB, buttonX, buttonY;
};

class HostGameController
{
public:
    // The profiles; a controller of this host always has the extended one.
    HostExtendedGamepad* ExtendedGamepad() { return &m_Extended; }
    // Called on a pause press with this controller (null until someone installs one).
    std::function<void(HostGameController*)> controllerPausedHandler;

    // Scripted changes (HostApplication feeds them from --input): `name` is a button or axis name
    // of HostScriptedInput; unknown names change nothing.
    void SetButton(const std::string& name, bool pressed);
    void SetAxis(const std::string& name, float value);
    void PressPause();

    // The SDL controller behind a windowed run's controller; null for scripted ones.
    void* platformController = nullptr;

private:
    HostExtendedGamepad m_Extended;
};

class HostGameControllerFramework
{
public:
    // The framework bundle's path on the device.
    static constexpr const char* kPath = "/System/Library/Frameworks/GameController.framework";

    // Loads the framework at `path`: true when it is present (see above); the controllers exist
    // from then on. Only kPath names it.
    static bool Load(const std::string& path);
    static bool IsLoaded();
    // The connected controllers in order (joystick numbers 1, 2, ...); empty before Load.
    static const std::vector<HostGameController*>& Controllers();
    // Windowed runs: reads the SDL controllers' state into their objects and raises pause presses.
    static void UpdateFromPlatform();

    // Without this call Load counts the controllers of the process's --input file. Tests:
    // `count` scripted controllers make the framework available at the next Load (0: absent,
    // and no SDL controllers either); Reset unloads it and drops every controller.
    static void SetScriptedControllerCount(int count);
    static HostGameController* ScriptedController(int number);
    static void Reset();
};
