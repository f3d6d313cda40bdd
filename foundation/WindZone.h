#pragma once

#include "foundation/WindZoneList.h"
#include "foundation/math/Vector3.h"

// A wind zone as the readers of the wind-zone list see it: where it is and which way it blows (the
// z axis of its local-to-world matrix, scale included), its mode, radius and strengths. Whatever
// owns a zone keeps these values current and links GetNode() into GetWindZoneList() while the zone
// is active. No engine component owns one, so outside tests the list stays empty. Main thread.
class WindZone
{
public:
    enum Mode
    {
        kDirectional = 0,
        kSpherical = 1,
    };

    Vector3f position = Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f axis = Vector3f(0.0f, 0.0f, 1.0f);
    int mode = kDirectional;
    float radius = 0.0f;
    float windMain = 0.0f;
    float windTurbulence = 0.0f;
    float windPulseMagnitude = 0.0f;
    float windPulseFrequency = 0.0f;

    WindZone() : m_Node(this) {}
    WindZone(const WindZone&) = delete;
    WindZone& operator=(const WindZone&) = delete;

    WindZoneListNode& GetNode() { return m_Node; }

private:
    WindZoneListNode m_Node;  // leaves the list when the zone is destroyed
};
