#pragma once

#include <functional>

// Stands for the platform's motion manager and the operation queue its accelerometer handler runs
// on. This host has an accelerometer and nothing else: no gyroscope and no device motion. Its
// samples come from the scripted input of --input ("T accel X Y Z", HostScriptedInput.h), each
// delivered to the handler of every running motion manager with the run-loop time as its time
// stamp; windowed runs without a script get no samples.
// Limitations: the handler runs on the main thread during the run-loop turn that delivers the
// sample (the queue is a label only); the update interval is stored but does not pace samples.
// Depends on nothing.

struct HostAccelerometerData
{
    double x = 0.0, y = 0.0, z = 0.0;  // in g, the device's axes
    double timestamp = 0.0;            // seconds
};

class HostOperationQueue
{
};

class HostMotionManager
{
public:
    using AccelerometerHandler = std::function<void(const HostAccelerometerData* data, const void* error)>;

    HostMotionManager();
    ~HostMotionManager();
    HostMotionManager(const HostMotionManager&) = delete;
    HostMotionManager& operator=(const HostMotionManager&) = delete;

    bool IsAccelerometerAvailable() const { return true; }
    bool IsGyroAvailable() const { return false; }
    bool IsDeviceMotionAvailable() const { return false; }

    void StartAccelerometerUpdates(HostOperationQueue* queue, AccelerometerHandler handler);
    void StopAccelerometerUpdates();
    // Nothing to start on this host.
    void StartGyroUpdates() {}
    void StopGyroUpdates() {}
    void StartDeviceMotionUpdates() {}
    void StopDeviceMotionUpdates() {}
    void SetAccelerometerUpdateInterval(float seconds) { m_AccelerometerInterval = seconds; }
    void SetGyroUpdateInterval(float seconds) { m_GyroInterval = seconds; }
    void SetDeviceMotionUpdateInterval(float seconds) { m_DeviceMotionInterval = seconds; }
    float AccelerometerUpdateInterval() const { return m_AccelerometerInterval; }
    bool IsAccelerometerActive() const { return static_cast<bool>(m_Handler); }

    // The readings of the gyroscope and device motion: none on this host.
    const void* GyroData() const { return nullptr; }
    const void* DeviceMotion() const { return nullptr; }

    // One accelerometer sample to every manager with running updates (HostApplication, tests).
    static void DeliverAccelerometerSample(double x, double y, double z, double timestamp);

private:
    AccelerometerHandler m_Handler;
    float m_AccelerometerInterval = 0.0f;
    float m_GyroInterval = 0.0f;
    float m_DeviceMotionInterval = 0.0f;
};
