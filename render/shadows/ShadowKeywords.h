#pragma once

#include <cstdint>


// The shadow keywords of the global keyword set and the device checks every render-loop run makes.
bool IsShadowRenderingSupported();
bool AreSoftShadowsEnabled();
// "SHADOWS_OFF" on, the six other shadow keywords off.
void SetNoShadowsKeywords();
// lightType 0 spot, 1 directional, 2 point; shadowType 0 none, 1 hard, 2 soft; screen: the
// receivers read a screen-space shadow texture.
void SetShadowsKeywords(int lightType, int shadowType, bool screen, bool softShadowsEnabled);
class Matrix4x4f;
struct Vector4f;

// The built-in values of a cascaded directional shadow: the world-to-shadow matrices 1 to 3
// (_World2Shadow1..3; matrix 0 is the caller's _World2Shadow), _LightSplitsNear (distances 0..3),
// _LightSplitsFar (1..4), quarn_ShadowSplitSpheres0..3 (centre, squared radius) and
// quarn_ShadowSplitSqRadii.
void SetShadowCascadeShaderParams(const Matrix4x4f matrices[4], const float splitDistances[5],
                                  const Vector4f splitSpheres[4]);
// Stores the device's state flag in `saved` and sets `value`; the caller restores `saved`.
void SetDeviceStateFlagScoped(uint8_t& saved, bool value);
