#include "shell/Classes/iPhone/MotionSensors.h"

#include <cmath>

#include "foundation/Mutex.h"
#include "platform/app/HostGameController.h"
#include "platform/app/HostMotion.h"
#include "shell/Classes/ProgramStart.h"
#include "shell/Classes/QuarnAppController.h"
#include "shell/Classes/iPhone/KeyboardKeys.h"
#include "player/TouchInput.h"

namespace
{
// Constructed at program load, destroyed at exit.
Mutex g_AccelerationLock;
std::vector<AccelerationEvent> g_Events;
float g_LastAcceleration[3] = {0.0f, 0.0f, 0.0f};
double g_LastTimeStamp = -1.0;
uint32_t g_EventsFrame = 0;
GyroscopeState g_Gyroscope;

void Store(float* out, float x, float y, float z)
{
    out[0] = x;
    out[1] = y;
    out[2] = z;
}

class Locked
{
public:
    Locked() { g_AccelerationLock.Lock(); }
    ~Locked() { g_AccelerationLock.Unlock(); }
};
}

void ClearAccelerationEvents()
{
    Locked lock;
    g_Events.clear();
    g_LastAcceleration[0] = g_LastAcceleration[1] = g_LastAcceleration[2] = 0.0f;
}

void AddAccelerationEvent(float x, float y, float z, double timeStamp)
{
    Locked lock;
    // Read without a lock, as the main thread writes it: a sample during the frame step lands in
    // one interval or the next.
    const uint32_t frame = GetTouchInput().GetFrameCounter();
    if (frame != g_EventsFrame)
        ClearAccelerationEvents();  // the lock is recursive
    AccelerationEvent event;
    event.x = x;
    event.y = y;
    event.z = z;
    event.deltaTime = g_LastTimeStamp > 0.0 ? (float)(timeStamp - g_LastTimeStamp) : 0.0f;
    g_Events.push_back(event);
    Store(g_LastAcceleration, x, y, z);
    g_LastTimeStamp = timeStamp;
    g_EventsFrame = frame;
}

std::vector<AccelerationEvent> GetAccelerationEvents()
{
    Locked lock;
    return g_Events;
}

void SetRawRotationRate(float x, float y, float z)
{
    Store(g_Gyroscope.rawRotationRate, x, y, z);
}

void SetGravity(float x, float y, float z)
{
    Store(g_Gyroscope.gravity, x, y, z);
}

void SetRotationRate(float x, float y, float z)
{
    Store(g_Gyroscope.rotationRate, x, y, z);
}

void SetUserAcceleration(float x, float y, float z)
{
    Store(g_Gyroscope.userAcceleration, x, y, z);
}

void SetAttitude(float x, float y, float z, float w)
{
    g_Gyroscope.attitude[0] = x;
    g_Gyroscope.attitude[1] = y;
    g_Gyroscope.attitude[2] = z;
    g_Gyroscope.attitude[3] = w;
}

const GyroscopeState& GetGyroscopeState()
{
    return g_Gyroscope;
}

void ResetMotionState()
{
    Locked lock;
    ClearAccelerationEvents();
    g_LastTimeStamp = -1.0;
    g_EventsFrame = 0;
    g_Gyroscope = GyroscopeState();
}

void RemapToOrientation(int orientation, float& x, float& y)
{
    const float ox = x, oy = y;
    switch (orientation)
    {
    case 2:
        x = -ox;
        y = -oy;
        break;
    case 3:
        x = -oy;
        y = ox;
        break;
    case 4:
        x = oy;
        y = -ox;
        break;
    default:
        break;
    }
}

void RemapAttitude(int orientation, float q[4])
{
    constexpr float kHalfRoot = 0.70710677f;
    float r[4];
    switch (orientation)
    {
    case 3:
        r[0] = 0.0f, r[1] = 0.0f, r[2] = kHalfRoot, r[3] = -kHalfRoot;
        break;
    case 2:
        r[0] = 0.0f, r[1] = 0.0f, r[2] = 1.0f, r[3] = 0.0f;
        break;
    case 4:
        r[0] = 0.0f, r[1] = 0.0f, r[2] = -kHalfRoot, r[3] = -kHalfRoot;
        break;
    default:
        return;
    }
    const float x = q[0], y = q[1], z = q[2], w = q[3];
    q[0] = w * r[0] + x * r[3] + y * r[2] - z * r[1];
    q[1] = w * r[1] - x * r[2] + y * r[3] + z * r[0];
    q[2] = w * r[2] + x * r[1] - y * r[0] + z * r[3];
    q[3] = w * r[3] - x * r[0] - y * r[1] - z * r[2];
}

float RemapHeading(int orientation, float heading)
{
    const float k = orientation == 2 ? -180.0f : orientation == 3 ? -270.0f : orientation == 4 ? -90.0f : 0.0f;
    return std::fmod(heading + 360.0f + k, 360.0f);
}

// ----- The motion manager

namespace
{
HostOperationQueue* g_MotionQueue = nullptr;
HostMotionManager* g_MotionManager = nullptr;
// Nothing sets it: the gyroscope is never started in this system.
float g_GyroUpdateInterval = 0.0f;
}

void StartMotionSensors()
{
    if (g_MotionQueue == nullptr)
        g_MotionQueue = new HostOperationQueue();
    const bool existed = g_MotionManager != nullptr;
    if (!existed)
        g_MotionManager = new HostMotionManager();
    if (GyroscopeInUse)
    {
        if (g_MotionManager->IsGyroAvailable())
        {
            g_MotionManager->StartGyroUpdates();
            g_MotionManager->SetGyroUpdateInterval(g_GyroUpdateInterval);
        }
        if (g_MotionManager->IsDeviceMotionAvailable())
        {
            g_MotionManager->StartDeviceMotionUpdates();
            g_MotionManager->SetDeviceMotionUpdateInterval(g_GyroUpdateInterval);
        }
    }
    if (existed || !g_MotionManager->IsAccelerometerAvailable())
        return;
    const float frequency = GetAccelerometerFrequency();
    if (frequency >= 1.0f)
    {
        g_MotionManager->StartAccelerometerUpdates(g_MotionQueue, &OnAccelerometerData);
        g_MotionManager->SetAccelerometerUpdateInterval(1.0f / frequency);
    }
}

void StopMotionSensors()
{
    if (g_MotionManager != nullptr)
    {
        g_MotionManager->StopGyroUpdates();
        g_MotionManager->StopDeviceMotionUpdates();
        g_MotionManager->StopAccelerometerUpdates();
        delete g_MotionManager;
    }
    delete g_MotionQueue;
    g_MotionManager = nullptr;
    g_MotionQueue = nullptr;
}

bool IsAccelerometerRunning()
{
    return g_MotionManager != nullptr && g_MotionManager->IsAccelerometerActive();
}

void OnAccelerometerData(const HostAccelerometerData* data, const void*)
{
    if (data == nullptr)
        return;
    float x = (float)data->x, y = (float)data->y;
    const float z = (float)data->z;
    RemapToOrientation(GetCurrentOrientation(), x, y);
    ReportAcceleration(x, y, z, data->timestamp);
}

void SampleMotionSensors()
{
    // This host's manager has no gyroscope and no device motion: their readings are absent, so
    // the vectors are zero and the attitude is the identity before the remap.
    float raw[3] = {0.0f, 0.0f, 0.0f}, rate[3] = {0.0f, 0.0f, 0.0f}, user[3] = {0.0f, 0.0f, 0.0f},
          gravity[3] = {0.0f, 0.0f, 0.0f};
    float attitude[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    if (g_MotionManager != nullptr)
    {
        const int o = GetCurrentOrientation();
        RemapToOrientation(o, raw[0], raw[1]);
        RemapToOrientation(o, rate[0], rate[1]);
        RemapToOrientation(o, user[0], user[1]);
        RemapToOrientation(o, gravity[0], gravity[1]);
        RemapAttitude(o, attitude);
    }
    ReportRawRotationRate(raw[0], raw[1], raw[2]);
    ReportRotationRate(rate[0], rate[1], rate[2]);
    ReportUserAcceleration(user[0], user[1], user[2]);
    ReportGravity(gravity[0], gravity[1], gravity[2]);
    ReportAttitude(attitude[0], attitude[1], attitude[2], attitude[3]);
}

// ----- Game controllers

namespace
{
bool g_ControllerFrameworkTried = false;
bool g_ControllerClassPresent = false;
bool g_PauseFlags[4] = {};

void TogglePauseOf(HostGameController* controller)
{
    const std::vector<HostGameController*>& list = HostGameControllerFramework::Controllers();
    for (size_t i = 0; i < list.size() && i < 4; ++i)
        if (list[i] == controller)
            g_PauseFlags[i] = !g_PauseFlags[i];
}
}

void LoadGameControllerFramework()
{
    if (g_ControllerFrameworkTried)
        return;
    g_ControllerFrameworkTried = true;
    g_ControllerClassPresent = HostGameControllerFramework::Load(HostGameControllerFramework::kPath);
}

void SetJoystickButton(int joystick, int button, bool pressed)
{
    ReportKeyState(JoystickButtonKey(joystick, button), pressed);
    ReportKeyState(AnyJoystickButtonKey(button), pressed);
}

void PollGameControllers()
{
    if (!g_ControllerClassPresent)
        return;
    HostGameControllerFramework::UpdateFromPlatform();
    const std::vector<HostGameController*> list = HostGameControllerFramework::Controllers();
    for (size_t i = 0; i < list.size(); ++i)
    {
        HostGameController* c = list[i];
        const int p = (int)i + 1;
        if (!c->controllerPausedHandler)
            c->controllerPausedHandler = &TogglePauseOf;
        const HostExtendedGamepad& pad = *c->ExtendedGamepad();
        SetJoystickAxis(p, 0, pad.leftThumbstick.xAxis.value);
        SetJoystickAxis(p, 1, -pad.leftThumbstick.yAxis.value);
        SetJoystickAxis(p, 2, pad.rightThumbstick.xAxis.value);
        SetJoystickAxis(p, 3, -pad.rightThumbstick.yAxis.value);
        SetJoystickButton(p, 4, pad.dpad.up.pressed);
        SetJoystickButton(p, 5, pad.dpad.right.pressed);
        SetJoystickButton(p, 6, pad.dpad.down.pressed);
        SetJoystickButton(p, 7, pad.dpad.left.pressed);
        SetJoystickButton(p, 8, pad.leftShoulder.pressed);
        SetJoystickButton(p, 9, pad.rightShoulder.pressed);
        SetJoystickButton(p, 10, pad.leftTrigger.pressed);
        SetJoystickButton(p, 11, pad.rightTrigger.pressed);
        SetJoystickButton(p, 12, pad.buttonY.pressed);
        SetJoystickButton(p, 13, pad.buttonB.pressed);
        SetJoystickButton(p, 14, pad.buttonA.pressed);
        SetJoystickButton(p, 15, pad.buttonX.pressed);
        // A pause press shows as button 0 for one poll.
        const bool paused = p <= 4 && g_PauseFlags[i];
        SetJoystickButton(p, 0, paused);
        if (p <= 4)
            g_PauseFlags[i] = false;
    }
}

void ResetGameControllerState()
{
    g_ControllerFrameworkTried = false;
    g_ControllerClassPresent = false;
    for (bool& flag : g_PauseFlags)
        flag = false;
}
