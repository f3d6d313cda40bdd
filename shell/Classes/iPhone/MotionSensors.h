#pragma once

#include <vector>

struct HostAccelerometerData;

// The motion readings the shell keeps for the engine: the accelerometer samples of the current
// frame interval as acceleration events, and the gyroscope and device-motion record (vectors and
// the attitude quaternion), each turned into the content orientation (1 to 4) the engine renders
// in. The controller's motion forwarders write them. The accelerometer runs from engine start-up
// at the player settings' frequency; the gyroscope and device motion only with GyroscopeInUse,
// which program start clears. Nothing in the engine reads them. The game controllers' buttons and
// axes go to the input manager's joystick keys and table.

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

// The planar remap of a device vector into orientation o: 2 (-x, -y), 3 (-y, x), 4 (y, -x), other
// values leave it.
void RemapToOrientation(int orientation, float& x, float& y);
// The attitude q multiplied on the right by the rotation of orientation o (Hamilton product,
// x, y, z, w order); orientations without a rotation leave it.
void RemapAttitude(int orientation, float q[4]);
// A compass heading in degrees remapped into orientation o: fmodf(h + 360 + k, 360), k = -180 for
// 2, -270 for 3, -90 for 4, 0 otherwise.
float RemapHeading(int orientation, float heading);

// Creates the motion manager and its queue when missing (engine start-up). The accelerometer is
// started only when this call made the manager, at the player settings' frequency f (interval
// 1/f; a frequency below 1 leaves it off); the gyroscope and device motion on every call while
// GyroscopeInUse is set (this host has neither).
void StartMotionSensors();
// Stops every update and releases the manager and queue (release of the application controller).
void StopMotionSensors();
// The accelerometer's handler: the sample remapped into the content orientation becomes an
// acceleration event. Null data is ignored.
void OnAccelerometerData(const HostAccelerometerData* data, const void* error);
// The per-tick motion step before the touch step: the gyroscope record from the manager's
// readings (zero vectors and attitude (0, 0, 0, 1) without readings), remapped, stored in order.
void SampleMotionSensors();
// Whether the manager exists and runs the accelerometer (tests).
bool IsAccelerometerRunning();

// Once per process (program start): looks for the game-controller framework; without it
// controllers are never polled and the attempt is not repeated.
void LoadGameControllerFramework();
// Per touch step: every connected controller's axes (rows 1, 2, ... of the joystick table, the
// vertical axes negated) and buttons (d-pad 4-7, shoulders 8-9, triggers 10-11, Y 12, B 13, A 14,
// X 15; button 0 the pause flag, pressed for one poll after a pause press).
void PollGameControllers();
// Sets the keys "joystick <joystick> button <button>" and "joystick button <button>".
void SetJoystickButton(int joystick, int button, bool pressed);
// Test support: forgets the framework (the next load looks again) and the pause flags.
void ResetGameControllerState();
