#pragma once

#include <vector>

// The motion readings the shell keeps for the engine: the accelerometer samples of the current
// frame interval as acceleration events, and the gyroscope and device-motion record (vectors and
// the attitude quaternion). The controller's motion forwarders write them; the sensors that would
// feed them are never started in this system, so they keep their start values unless something
// reports a reading. Nothing in the engine reads them yet.

struct AccelerationEvent
{
    float x = 0.0f, y = 0.0f, z = 0.0f;  // in g, already in the rendering orientation
    float deltaTime = 0.0f;              // seconds since the previous sample; 0 for the first one
};

struct GyroscopeState
{
    float rawRotationRate[3] = {0.0f, 0.0f, 0.0f};
    float gravity[3] = {0.0f, 0.0f, 0.0f};
    float rotationRate[3] = {0.0f, 0.0f, 0.0f};
    float userAcceleration[3] = {0.0f, 0.0f, 0.0f};
    float attitude[4] = {0.0f, 0.0f, 0.0f, 1.0f};  // x, y, z, w
};

// Under the acceleration lock (any thread: the accelerometer's handler runs on its own queue). The
// first sample of a new frame interval (the touch table's frame counter moved on) empties the list
// first; deltaTime is the time since the last sample when there was one (time stamp above 0).
void AddAccelerationEvent(float x, float y, float z, double timeStamp);
// Under the lock: empties the list and zeroes the last acceleration.
void ClearAccelerationEvents();
// A copy of this interval's events, in arrival order.
std::vector<AccelerationEvent> GetAccelerationEvents();

// Store into the gyroscope record (main thread).
void SetRawRotationRate(float x, float y, float z);
void SetGravity(float x, float y, float z);
void SetRotationRate(float x, float y, float z);
void SetUserAcceleration(float x, float y, float z);
void SetAttitude(float x, float y, float z, float w);
const GyroscopeState& GetGyroscopeState();
// Back to the start values: no events, no time stamp, zero vectors and attitude (0, 0, 0, 1).
void ResetMotionState();
