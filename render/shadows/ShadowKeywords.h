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
// Stores the device's state flag in `saved` and sets `value`; the caller restores `saved`.
void SetDeviceStateFlagScoped(uint8_t& saved, bool value);
