#include "platform/ios/Classes/iPhone/MotionSensors.h"

#include "foundation/Mutex.h"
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
