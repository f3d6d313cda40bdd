#pragma once

// The audio components' custom curves (rolloff, pan level, spread, low-pass level) as the source
// reads them each frame; their stored form is core/serialize/CurveTransfer.h's, hidden from the
// editor.
#include <utility>

#include "foundation/math/AnimationCurve.h"

// A curve's value at t clamped into the keys' time range; one key gives its value.
inline float EvaluateAudioCurve(AnimationCurve& curve, float t)
{
    const int count = curve.GetKeyCount();
    if (count == 0)
        return 0.0f;
    if (count == 1)
        return curve.GetKey(0).value;
    const std::pair<float, float> range = curve.GetRange();
    if (t < range.first)
        t = range.first;
    if (t > range.second)
        t = range.second;
    return curve.Evaluate(t);
}
