#pragma once

#include <string>

#include <yaml-cpp/yaml.h>

class AnimationClip;

// The animation keys of an AnimationClip entry, set through the clip's own operations (curves by
// component through SetCurve with smooth tangents, events through AddEvent), so the stored bytes
// are the engine's:
//
//   - class: AnimationClip
//     name: Wave
//     sampleRate: 30                  # optional, like wrapMode (a script wrap-mode value),
//     wrapMode: 2                     #   compressed (rotations packed when written) and bounds
//     compressed: true
//     bounds: {center: [0, 0, 0], extent: [1, 1, 1]}
//     rotation: [{path: Arm, keys: [[0, 0, 0, 0, 1], [1, 0, 1, 0, 0]]}]   # [time, x, y, z, w]
//     position: [{path: Arm, keys: [[0, 0, 0, 0], [1, 0, 2, 0]]}]          # [time, x, y, z]
//     scale: [...]                                                          # as position
//     float: [{path: "", attribute: m_Enabled, classID: 23, keys: [[0, 1], [1, 0]]}]
//     events: [{time: 0.5, functionName: Step, data: left, floatParameter: 1, intParameter: 2}]
bool IsClipSourceKey(const std::string& key);
bool ApplyClipSource(AnimationClip& clip, const YAML::Node& entry, int& errorLine, std::string& error);
