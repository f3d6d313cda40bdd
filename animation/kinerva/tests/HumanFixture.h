#pragma once

#include <string>
#include <vector>

#include "animation/kinerva/Human.h"

// A generated T-pose human for the runtime tests: a root node and the 24 human bones (hips at
// height 1, legs down -y, arms out along -x (left) and +x (right), the spine up +y), every bone
// with axes (types 0 to 3 in turn, limits of +-1 rad, feet of length kFootLength), the default
// pose the bones' local offsets with identity rotations. The variant without neck and chest
// hangs the head and shoulders under the spine. Records live in the fixture's arena.
namespace kinerva_test
{
struct HumanFixture
{
    static constexpr float kFootLength = 0.15f;

    explicit HumanFixture(bool withNeckAndChest = true);

    kinerva::memory::ChainedAllocator arena{1u << 16};
    kinerva::Skeleton* skeleton = nullptr;
    kinerva::SkeletonPose* defaultPose = nullptr;
    kinerva::Human* human = nullptr;
    std::vector<std::string> paths;  // per node, '/'-joined below the root ("" for the root)

    int32_t Node(int bone) const { return human->m_HumanBoneIndex[bone]; }
    kinerva::SkeletonPose* NewPose() { return kinerva::CreateSkeletonPose(*skeleton, arena); }
    // A constant whose avatar skeleton is a copy of the human skeleton (same IDs), its default
    // pose, no root motion, and the index arrays filled; in the fixture's arena.
    kinerva::AvatarConstant* NewAvatarConstant();
};
}  // namespace kinerva_test
