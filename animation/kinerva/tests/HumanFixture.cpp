/*
 * Builds a human in T-pose from a table of global bone positions: a skeleton with IDs and axes,
 * its default pose and the bone index table, all in one arena. The constructor makes one node per
 * bone after a root node, optionally without neck and chest. NewAvatarConstant then wraps that
 * human in an avatar constant, with its own copy of the skeleton and node maps in both directions.
 */
#include "animation/kinerva/tests/HumanFixture.h"

#include "animation/BlobTransfer.h"
#include "animation/NameHash.h"

using namespace kinerva;

namespace kinerva_test
{
namespace
{
struct BoneSpec
{
    int bone;
    int parentBone;  // -2 for the root node
    float x, y, z;   // global position in the T-pose
};

// Lies outside the bone indices, so it can't be taken for a bone.
constexpr int kRootParent = -2;
// A parent must come before its children: the constructor looks up the parent's node index and
// global position while it goes through the table once.
const BoneSpec kSpecs[] = {
    {kHips, kRootParent, 0, 1, 0},
    {kLeftUpperLeg, kHips, -0.1f, 1, 0},       {kLeftLowerLeg, kLeftUpperLeg, -0.1f, 0.55f, 0},
    {kLeftFoot, kLeftLowerLeg, -0.1f, 0.1f, 0}, {kLeftToes, kLeftFoot, -0.1f, 0.05f, 0.12f},
    {kRightUpperLeg, kHips, 0.1f, 1, 0},       {kRightLowerLeg, kRightUpperLeg, 0.1f, 0.55f, 0},
    {kRightFoot, kRightLowerLeg, 0.1f, 0.1f, 0}, {kRightToes, kRightFoot, 0.1f, 0.05f, 0.12f},
    {kSpine, kHips, 0, 1.1f, 0},               {kChest, kSpine, 0, 1.25f, 0},
    {kNeck, kChest, 0, 1.5f, 0},               {kHead, kNeck, 0, 1.6f, 0},
    {kLeftEye, kHead, -0.03f, 1.66f, 0.08f},   {kRightEye, kHead, 0.03f, 1.66f, 0.08f},
    {kJaw, kHead, 0, 1.6f, 0.05f},
    {kLeftShoulder, kChest, -0.05f, 1.45f, 0}, {kLeftUpperArm, kLeftShoulder, -0.15f, 1.45f, 0},
    {kLeftLowerArm, kLeftUpperArm, -0.45f, 1.45f, 0}, {kLeftHand, kLeftLowerArm, -0.7f, 1.45f, 0},
    {kRightShoulder, kChest, 0.05f, 1.45f, 0}, {kRightUpperArm, kRightShoulder, 0.15f, 1.45f, 0},
    {kRightLowerArm, kRightUpperArm, 0.45f, 1.45f, 0}, {kRightHand, kRightLowerArm, 0.7f, 1.45f, 0},
};

// Returns null for a bone that isn't in the table. Every parent named in the table has a row of
// its own, so walking up the parents always finds one.
const BoneSpec* SpecOf(int bone)
{
    for (const BoneSpec& spec : kSpecs)
        if (spec.bone == bone)
            return &spec;
    return nullptr;
}
}  // namespace

HumanFixture::HumanFixture(bool withNeckAndChest)
{
    // Reserved before the first record is made, as the records refer to each other by offsets and
    // must lie close together.
    arena.Reserve(1u << 16);
    std::vector<const BoneSpec*> present;
    for (const BoneSpec& spec : kSpecs)
        if (withNeckAndChest || (spec.bone != kNeck && spec.bone != kChest))
            present.push_back(&spec);
    // One more than the bones, for the root node: 24 bones give 25 nodes, and 23 without neck and
    // chest.
    const uint32_t count = (uint32_t)present.size() + 1;

    skeleton = blob_detail::NewRecord<Skeleton>(arena, 4);
    kinerva::Node* nodes = blob_detail::NewArray<kinerva::Node>(arena, count, 4);
    uint32_t* ids = blob_detail::NewArray<uint32_t>(arena, count, 4);
    // The root node has no axes, so there is one entry fewer than there are nodes.
    Axes* axes = blob_detail::NewArray<Axes>(arena, count - 1, 16);
    skeleton->m_NodeCount = count;
    skeleton->m_Node.Set(nodes);
    skeleton->m_ID.Set(ids);
    skeleton->m_AxesArray.m_Count = count - 1;
    skeleton->m_AxesArray.m_Data.Set(axes);
    // Sized from the skeleton, so the node count has to be set first.
    defaultPose = CreateSkeletonPose(*skeleton, arena);
    human = blob_detail::NewRecord<Human>(arena, 16);
    human->m_Skeleton.Set(skeleton);
    human->m_SkeletonPose.Set(defaultPose);

    // Node 0 is the root, with an empty path and its position at the origin.
    paths.assign(1, "");
    ids[0] = HashName("");
    std::vector<float4> globals(1, float4(0, 0, 0, 0));
    for (uint32_t i = 1; i < count; ++i)
    {
        const BoneSpec& spec = *present[i - 1];
        // The nearest present ancestor bone is the parent.
        int parentBone = spec.parentBone;
        // Goes up past bones that were left out. Without neck and chest, the head's parent goes
        // from neck to chest to spine.
        while (parentBone != kRootParent && (!withNeckAndChest && (parentBone == kNeck || parentBone == kChest)))
            parentBone = SpecOf(parentBone)->parentBone;
        const int32_t parent = parentBone == kRootParent ? 0 : human->m_HumanBoneIndex[parentBone];
        nodes[i].m_ParentId = parent;
        nodes[i].m_AxesId = (int32_t)i - 1;
        human->m_HumanBoneIndex[spec.bone] = (int32_t)i;
        // A bone directly under the root has its bare name as path, without a leading slash; the
        // others append theirs to the parent's path. The ID is the hash of the whole path.
        paths.push_back((parent == 0 ? std::string() : paths[parent] + "/") + HumanBoneNameAt(spec.bone));
        ids[i] = HashName(paths.back().c_str());
        // No node is rotated or scaled in this pose, so a local translation is the difference of
        // two global positions. The left lower leg gets y = 0.55 - 1 = -0.45. Without neck and
        // chest the head gets 1.6 - 1.1 = 0.5 from the spine.
        globals.push_back(float4(spec.x, spec.y, spec.z, 0));
        (*defaultPose)[(int32_t)i].t = globals[i] - globals[parent];

        Axes& a = axes[i - 1];
        // Spreads the types 0 to 3 over the bones.
        a.m_Type = (uint32_t)(spec.bone % 4);
        a.m_Limit.m_Min = float4(-1, -1, -1, 0);
        a.m_Limit.m_Max = float4(1, 1, 1, 0);
        a.m_Length = spec.bone == kLeftFoot || spec.bone == kRightFoot ? kFootLength : 0.1f;
    }
}

// Everything comes from the fixture's arena, so the result lives as long as the fixture. The
// default pose and the human are shared with it, not copied, so changing them affects every
// constant made here.
AvatarConstant* HumanFixture::NewAvatarConstant()
{
    AvatarConstant* c = blob_detail::NewRecord<AvatarConstant>(arena, 16);
    Skeleton* copy = blob_detail::NewRecord<Skeleton>(arena, 4);
    const uint32_t count = skeleton->m_NodeCount;
    kinerva::Node* nodes = blob_detail::NewArray<kinerva::Node>(arena, count, 4);
    uint32_t* ids = blob_detail::NewArray<uint32_t>(arena, count, 4);
    int32_t* map = blob_detail::NewArray<int32_t>(arena, count, 4);
    int32_t* reverse = blob_detail::NewArray<int32_t>(arena, count, 4);
    for (uint32_t i = 0; i < count; ++i)
    {
        nodes[i] = skeleton->NodeAt((int32_t)i);
        // The copy has no axes array, so an index taken over from the human's skeleton would point
        // at nothing.
        nodes[i].m_AxesId = -1;
        ids[i] = skeleton->m_ID.Get()[i];
    }
    copy->m_NodeCount = count;
    copy->m_Node.Set(nodes);
    copy->m_ID.Set(ids);
    // Needs the copy's IDs and node count to be set already, since nodes are matched by ID. The
    // second map is the inverse of this one, so it must follow.
    BuildNodeIndexMap(map, *skeleton, copy);
    InvertNodeIndexMap(reverse, map, count, *copy);
    c->m_AvatarSkeleton.Set(copy);
    c->m_AvatarSkeletonPose.Set(defaultPose);
    c->m_DefaultPose.Set(defaultPose);
    c->m_SkeletonNameIDArray.m_Data.Set(ids);
    c->m_SkeletonNameIDArray.m_Count = count;
    c->m_Human.Set(human);
    c->m_HumanSkeletonIndexArray.m_Data.Set(map);
    c->m_HumanSkeletonIndexArray.m_Count = count;
    c->m_HumanSkeletonReverseIndexArray.m_Data.Set(reverse);
    c->m_HumanSkeletonReverseIndexArray.m_Count = count;
    return c;
}
}  // namespace kinerva_test
