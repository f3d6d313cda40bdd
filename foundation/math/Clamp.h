#pragma once

// `v` held to [lo, hi]. Not a number stays not a number (neither comparison holds).
constexpr float Clamp(float v, float lo, float hi)
{
    return v < lo ? lo : v > hi ? hi : v;
}
