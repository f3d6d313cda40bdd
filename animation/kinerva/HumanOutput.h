#pragma once

#include <cstdint>

#include "animation/kinerva/AvatarRuntime.h"
#include "animation/kinerva/ControllerConstant.h"

// The humanoid output passes after the avatar evaluation: the pose to the body skeleton in world
// space with the feet held on the ground (IK pass one), the goals and look-at the scripts asked
// for (the closing pass, whose requests hold for one evaluation), the body written into the avatar
// skeleton's pose, and the animated values into a skeleton pose for output without transforms.

namespace kinerva
{
// The base pose (or the full pose) to the body skeleton through the avatar transform, with the
// other layers' goals as the reference when there are several layers; then foot IK when a playing
// state asks for it.
void EvaluateHumanIK(const AvatarConstant& avatar, const AvatarInput& input, AvatarOutput& output, AvatarMemory& memory,
                     AvatarWorkspace& workspace, const ControllerConstant* controller);
// One foot's goal at full weight, held where the previous evaluation left it when stabilized (it
// follows the pose no faster than the foot's and the body's speed allow), then moved out by the
// feet spacing.
void FootIK(bool left, const AvatarConstant& avatar, const AvatarInput& input, AvatarMemory& memory,
            AvatarWorkspace& workspace, AvatarOutput& output);
// Goals and look-at on the body skeleton when any is weighted, the feet kept for the next
// evaluation's stabilization, then every IK weight cleared.
void EvaluateHumanOutput(const AvatarConstant& avatar, const AvatarInput& input, AvatarOutput& output,
                         AvatarMemory& memory, AvatarWorkspace& workspace, const ControllerConstant* controller);
// The body skeleton (with its limb twist) into the output skeleton pose under the avatar transform.
void EvaluateSkeletonOutput(const AvatarConstant& avatar, const AvatarInput& input, AvatarOutput& output,
                            AvatarMemory& memory, AvatarWorkspace& workspace);
// Every node from `first` on (unless skip[node] is not -1) from its bound values, else the default pose.
void WriteValuesToSkeletonPose(const Skeleton& skeleton, const SkeletonPose& defaults, const ValueArray& values,
                               const int32_t* bindings, SkeletonPose& pose, const int32_t* skip, uint32_t first);
}  // namespace kinerva
