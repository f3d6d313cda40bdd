#pragma once

#include "foundation/math/AnimationCurve.h"

class AnimationClip;

// Operations on the clip's curves: copying time ranges, keys inside a segment, loop frames, key
// tangents (plain and looping), script key edits, quaternion continuity, and merging a float
// curve into one component of a Vector3f or quaternion curve. The templates are instantiated for
// float, Vector3f and Quaternionf keys.

// The key nearest t: the first key with time >= t or the one before it, whichever is strictly
// closer (a tie picks the earlier); the last index when every key is earlier.
template <class T>
int FindNearestKey(const AnimationCurveTpl<T>& curve, float t);

// A key at time t inside the segment k0..k1 (Hermite value and slope; outside it by more than
// 0.00001 of the segment, the nearer key's value with zero slopes; stepped segments hold k0).
template <class T>
KeyframeTpl<T> KeyAtTime(const KeyframeTpl<T>& k0, const KeyframeTpl<T>& k1, float t);

// Copies [a, b] of src into out (times shifted by -a). False (out untouched) with fewer than two
// keys or a clamped range shorter than 0.001.
template <class T>
bool CopyCurveRange(const AnimationCurveTpl<T>& src, AnimationCurveTpl<T>& out, float a, float b);

// A key at `time` with key 0's value and out slope, then looping tangents for both ends.
template <class T>
void AddLoopFrame(AnimationCurveTpl<T>& curve, float time);

template <class T>
void RecalculateSplineSlope(AnimationCurveTpl<T>& curve, int index, float bias);
template <class T>
void RecalculateSplineSlopeLoop(AnimationCurveTpl<T>& curve, int index, float bias);

// Writes float curve src into component c of target (Vector3f: 0..2, quaternion: 0..3).
template <class T>
void SetCurveComponent(const AnimationCurve& src, int c, AnimationCurveTpl<T>& target);

void EnsureQuaternionContinuity(AnimationCurveQuat& curve);
void EnsureLastKeyContinuity(AnimationCurveQuat& curve);

void SmoothTangents(AnimationCurve& curve, int index, float weight);
// The key (t, v) with smooth tangents for it and its neighbours; -1 when a key has that time.
int AddKeySmoothTangents(AnimationCurve& curve, float t, float v);
// Moves key `index` to `key`: a time within 0.00001 of a remaining key (or equal to the first or
// last remaining key's time) keeps the key's old time. Returns the new index.
int MoveKey(AnimationCurve& curve, int index, const Keyframe& key);

// Appends [min(a, b), max(a, b)] of the source's rotation, position, scale and float curves to
// the destination's lists (clamped ends; optionally closed with a loop frame).
void CopyClipRange(AnimationClip& source, AnimationClip& destination, float a, float b, bool addLoopFrame);
