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
//     muscle:                         # the animator's compiled clip (generic or humanoid)
//       streamed: [{keys: [[0, 0], [1, 2]]}]          # smooth keys, stored as cubic frames
//       dense: {sampleRate: 30, beginTime: 0, frames: [[0], [3], [6]]}   # one value per curve
//       constant: [7]
//       bindings: [{path: Arm, attribute: m_LocalPosition, classID: 4}, ...]   # one per value
//                                     #   (a position or scale takes 3 curves, a rotation 4),
//                                     #   over the curves streamed, dense, constant in that order
//                                     # a binding {muscle: "Left Arm Down-Up"} is a muscle curve
//                                     #   (any name of the 134 motion, root, goal, muscle and
//                                     #   finger curves; one curve); a root, goal, muscle or
//                                     #   finger curve makes the clip humanoid, motion curves
//                                     #   ("MotionT.x" .. "MotionQ.w") alone leave it generic
//                                     # a binding with `reference: true` is an object-reference
//                                     #   curve (e.g. {attribute: "m_Materials.Array.data[0]",
//                                     #   classID: 23, reference: true}): its values index the
//                                     #   clip's object list, given as a field:
//                                     #   fields: {m_ClipBindingConstant: {pptrCurveMapping: [Red, Green]}}
//       startTime: 0                  # optional, like stopTime: else the timed curves' span
//       loopTime: true
//       level: 0                      # optional root-motion settings: orientationOffsetY, level,
//                                     #   cycleOffset, loopBlend, loopBlendOrientation,
//                                     #   loopBlendPositionY, loopBlendPositionXZ, mirror,
//                                     #   keepOriginalOrientation, keepOriginalPositionY (true
//                                     #   unless given), keepOriginalPositionXZ, heightFromFeet
// The muscle clip's values at its start and stop (m_ValueArrayDelta) are sampled from its curves,
// and so are the motion at both ends, the root and feet at the start and the delta pose from the
// stop back to the start;
// and it is stored at its in-memory size + 15, so that a read lays it out in one block.
bool IsClipSourceKey(const std::string& key);
bool ApplyClipSource(AnimationClip& clip, const YAML::Node& entry, int& errorLine, std::string& error);
