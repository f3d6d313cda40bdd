#pragma once

#include <string>

#include <yaml-cpp/yaml.h>

class AnimatorController;

// The state-machine keys of an AnimatorController entry, compiled into the controller constant
// (its clips come from fields.m_AnimationClips, and motions name them by those ids):
//
//   - class: AnimatorController
//     id: Moves
//     fields: {m_Name: Moves, m_AnimationClips: [Idle, Walk]}
//     parameters:                                   # type: float, int, bool or trigger
//       - {name: Go, type: trigger}
//       - {name: Speed, type: float, default: 0.5}
//     layers:
//       - name: Base                                # weight (later layers), additive: true
//         defaultState: Rest                        # optional: the first state
//         states:
//           - name: Rest
//             speed: 1                              # optional, like loop, mirror, cycleOffset
//             motion: Idle                          # a clip id or a blend tree
//             transitions:                          # exitTime adds an exit-time condition
//               - {to: Move, duration: 0.25, offset: 0, exitTime: 0.75, atomic: false,
//                  conditions: [{mode: If, parameter: Go}]}
//           - name: Move
//             motion: {blend: 1D, parameter: Speed,
//                      children: [{motion: Idle, threshold: 0}, {motion: Walk, threshold: 1}]}
//         anyState: [{to: Rest, conditions: [{mode: Equals, parameter: Mode, threshold: 3}]}]
//
// 2D trees are {blend: SimpleDirectional | FreeformDirectional | FreeformCartesian, parameters:
// [X, Y], children: [{motion: ..., position: [x, y]}]}; a child may itself be a tree. Condition
// modes: If, IfNot, Greater, Less, Equals, NotEqual (threshold for the comparisons). State IDs
// are the name's hash and the path "<layer>.<state>"'s; every name goes into m_TOS.
bool IsControllerSourceKey(const std::string& key);
bool ApplyControllerSource(AnimatorController& controller, const YAML::Node& entry, int& errorLine,
                           std::string& error);
