/*
 * Keeps a process-wide list of the living motion managers and hands each accelerometer sample to
 * those with a handler. Managers enter the list on construction and leave it on destruction; a set
 * handler is what marks one as running.
 */
#include "platform/app/HostMotion.h"

#include <algorithm>
#include <vector>

namespace
{
std::vector<HostMotionManager*>& Managers()
{
    static std::vector<HostMotionManager*> managers;
    return managers;
}
}

HostMotionManager::HostMotionManager()
{
    Managers().push_back(this);
}

HostMotionManager::~HostMotionManager()
{
    std::vector<HostMotionManager*>& managers = Managers();
    managers.erase(std::remove(managers.begin(), managers.end(), this), managers.end());
}

void HostMotionManager::StartAccelerometerUpdates(HostOperationQueue*, AccelerometerHandler handler)
{
    m_Handler = std::move(handler);
}

void HostMotionManager::StopAccelerometerUpdates()
{
    m_Handler = nullptr;
}

void HostMotionManager::DeliverAccelerometerSample(double x, double y, double z, double timestamp)
{
    HostAccelerometerData data;
    data.x = x;
    data.y = y;
    data.z = z;
    data.timestamp = timestamp;
    // A handler may stop its manager: walk a copy.
    const std::vector<HostMotionManager*> managers = Managers();
    for (HostMotionManager* manager : managers)
        if (manager->m_Handler)
        {
            // Called through a copy, because the handler may stop its manager, which clears
            // m_Handler while the function is still executing.
            AccelerometerHandler handler = manager->m_Handler;
            handler(&data, nullptr);
        }
}
