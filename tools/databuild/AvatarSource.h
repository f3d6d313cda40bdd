#pragma once

#include <string>

#include <yaml-cpp/yaml.h>

class Avatar;

// The skeleton keys of an Avatar entry, built into the avatar constant as given (no automatic rig
// set-up). Transforms are named by their '/'-joined path below the avatar root ("" is the root,
// listed first); a transform's parent is the one its path extends, listed before it. A node's ID
// is its path's hash and its default pose its local transform. Human bones name their transform
// and give that node's axes; the human skeleton is the whole skeleton.
//
//   - class: Avatar
//     id: Body
//     fields: {m_Name: Body}
//     skeleton:
//       - {path: ""}
//       - {path: Hips, position: [0, 1, 0], rotation: [0, 0, 0, 1], scale: [1, 1, 1]}
//     human:                                  # optional: without it the avatar is generic
//       - {bone: Hips, transform: Hips,
//          axes: {preQ: [0, 0, 0, 1], postQ: [0, 0, 0, 1], sign: [1, 1, 1], min: [-1, -1, -1],
//                 max: [1, 1, 1], type: 0, length: 0.1}}   # every axes key optional
//     humanScale: 1                           # the human's m_Scale; twist, stretch as the defaults
//     rootMotionBone: Hips                    # optional
//
// m_TOS gets every path, the index arrays map the human skeleton onto the avatar's, and the
// stored size is measured.
bool IsAvatarSourceKey(const std::string& key);
bool ApplyAvatarSource(Avatar& avatar, const YAML::Node& entry, int& errorLine, std::string& error);
