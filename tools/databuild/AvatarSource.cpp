/*
 * Turns the skeleton and human keys of a YAML entry into one avatar constant and hands it to the
 * Avatar. ApplyAvatarSource first reads the transforms into plain vectors, then lays out nodes,
 * IDs and pose as linked records in an arena, adds the root motion bone and the optional human
 * part, and calls SetAsset last. The Avatar is untouched until that call, so input rejected
 * earlier changes nothing in it. Errors leave through Fail or as YAML exceptions caught at the
 * end, and both ways set a line number and a message.
 */
#include "tools/databuild/AvatarSource.h"

#include <map>
#include <vector>

#include "animation/Avatar.h"
#include "animation/BlobTransfer.h"
#include "animation/NameHash.h"
#include "animation/kinerva/Human.h"

using namespace kinerva;

namespace
{
// yaml-cpp counts lines from 0, so 1 is added; 0 stands for a node that is missing or has no
// position.
int Line(const YAML::Node& node) { return node.IsDefined() && node.Mark().line >= 0 ? node.Mark().line + 1 : 0; }

// Returns false so that a caller can report and leave in one statement.
bool Fail(const YAML::Node& at, const std::string& what, int& errorLine, std::string& error)
{
    errorLine = Line(at);
    error = what;
    return false;
}

// A list of n numbers (more or fewer is an error); `fallback` when the key is absent.
bool ReadFloat4(const YAML::Node& node, size_t n, const float4& fallback, float4& out)
{
    out = fallback;
    if (!node.IsDefined())
        return true;
    if (!node.IsSequence() || node.size() != n)
        return false;
    // Starting from the fallback keeps the components a short list does not give: scale [2, 2, 2],
    // read with n = 3 and fallback (1, 1, 1, 1), becomes (2, 2, 2, 1).
    float v[4] = {fallback.x, fallback.y, fallback.z, fallback.w};
    // An element that is not a number throws here, and ApplyAvatarSource catches it.
    for (size_t i = 0; i < n; ++i)
        v[i] = node[i].as<float>();
    out = float4(v[0], v[1], v[2], v[3]);
    return true;
}

// Linear search for the exact name, -1 when there is none; the result indexes m_HumanBoneIndex.
int BoneIndex(const std::string& name)
{
    for (int b = 0; b < kHumanBoneCount; ++b)
        if (name == HumanBoneNameAt(b))
            return b;
    return -1;
}
}  // namespace

bool IsAvatarSourceKey(const std::string& key)
{
    return key == "skeleton" || key == "human" || key == "humanScale" || key == "rootMotionBone";
}

bool ApplyAvatarSource(Avatar& avatar, const YAML::Node& entry, int& errorLine, std::string& error)
{
    try
    {
        const YAML::Node list = entry["skeleton"];
        if (!list.IsSequence() || list.size() == 0)
            return Fail(list.IsDefined() ? list : entry, "expected a \"skeleton\" list of transforms", errorLine, error);
        // paths, locals and parents run in parallel, one element per transform in listing order.
        // indices maps a path to its place in them, which is also its node index in the finished
        // skeleton.
        std::vector<std::string> paths;
        std::map<std::string, int32_t> indices;
        std::vector<xform> locals;
        std::vector<int32_t> parents;
        for (const YAML::Node& t : list)
        {
            if (!t.IsMap() || !t["path"].IsScalar())
                return Fail(t, "expected a transform with \"path\"", errorLine, error);
            const std::string path = t["path"].Scalar();
            if (indices.count(path))
                return Fail(t, "the transform \"" + path + "\" is listed twice", errorLine, error);
            int32_t parent = -1;
            if (paths.empty())
            {
                if (!path.empty())
                    return Fail(t, "the first transform is the root, path \"\"", errorLine, error);
            }
            else
            {
                // The parent is the path up to the last slash: "Hips/Spine" looks for "Hips",
                // while "Hips" has no slash and looks for the root's path, index 0. As the parent
                // must already be in indices, a parent's index is lower than its child's.
                const size_t slash = path.rfind('/');
                const std::string above = slash == std::string::npos ? std::string() : path.substr(0, slash);
                auto found = indices.find(above);
                if (path.empty() || found == indices.end())
                    return Fail(t, "the parent of \"" + path + "\" is not listed before it", errorLine, error);
                parent = found->second;
            }
            xform x;
            if (!ReadFloat4(t["position"], 3, float4(0, 0, 0, 0), x.t) ||
                !ReadFloat4(t["rotation"], 4, float4(0, 0, 0, 1), x.q) ||
                !ReadFloat4(t["scale"], 3, float4(1, 1, 1, 1), x.s))
                return Fail(t, "expected position [x, y, z], rotation [x, y, z, w] and scale [x, y, z]", errorLine, error);
            // Rotations typed by hand are seldom of exact unit length, so they are normalised
            // before being stored.
            x.q = QuatNormalize(x.q);
            indices[path] = (int32_t)paths.size();
            paths.push_back(path);
            locals.push_back(x);
            parents.push_back(parent);
        }

        const uint32_t count = (uint32_t)paths.size();
        memory::ChainedAllocator arena(1u << 16);
        // The reservation grows with the skeleton: 50 transforms ask for 4096 + 50 * 256 = 16896
        // bytes. The arena is local to this function, so the records in it are complete and handed
        // over before it returns.
        arena.Reserve(4096 + count * 256);
        AvatarConstant* c = blob_detail::NewRecord<AvatarConstant>(arena, 16);
        Skeleton* skeleton = blob_detail::NewRecord<Skeleton>(arena, 4);
        Node* nodes = blob_detail::NewArray<Node>(arena, count, 4);
        uint32_t* ids = blob_detail::NewArray<uint32_t>(arena, count, 4);
        SkeletonPose* pose = nullptr;
        if (c == nullptr || skeleton == nullptr || nodes == nullptr || ids == nullptr)
            return Fail(entry, "out of memory", errorLine, error);
        std::map<uint32_t, std::string> names;
        for (uint32_t i = 0; i < count; ++i)
        {
            nodes[i].m_ParentId = parents[i];
            // The hash covers the full path, so equal last parts under different parents are
            // hashed from different strings. names keeps the way back from hash to path for
            // SetAsset.
            ids[i] = HashName(paths[i].c_str());
            names.emplace(ids[i], paths[i]);
        }
        skeleton->m_NodeCount = count;
        skeleton->m_Node.Set(nodes);
        skeleton->m_ID.Set(ids);
        // The call is given the skeleton, so its count, nodes and IDs are set beforehand.
        pose = CreateSkeletonPose(*skeleton, arena);
        for (uint32_t i = 0; i < count; ++i)
            (*pose)[(int32_t)i] = locals[i];
        c->m_AvatarSkeleton.Set(skeleton);
        // One pose record serves as skeleton pose, default pose and, further down, the human's
        // pose; the ID array is shared with the name ID array in the same way. A change to one
        // shows in the others.
        c->m_AvatarSkeletonPose.Set(pose);
        c->m_DefaultPose.Set(pose);
        c->m_SkeletonNameIDArray.m_Data.Set(ids);
        c->m_SkeletonNameIDArray.m_Count = count;

        if (const YAML::Node root = entry["rootMotionBone"]; root.IsDefined())
        {
            // A value that is not a scalar is treated like an unknown path, so both give the same
            // error.
            auto found = root.IsScalar() ? indices.find(root.Scalar()) : indices.end();
            if (found == indices.end())
                return Fail(root, "the root motion bone names no listed transform", errorLine, error);
            c->m_RootMotionBoneIndex = found->second;
        }

        const YAML::Node bones = entry["human"];
        if (bones.IsDefined())
        {
            if (!bones.IsSequence())
                return Fail(bones, "expected a \"human\" list of bones", errorLine, error);
            Human* human = blob_detail::NewRecord<Human>(arena, 16);
            // One slot per listed bone is enough, as an accepted bone takes a single slot.
            Axes* axes = blob_detail::NewArray<Axes>(arena, (uint32_t)bones.size(), 16);
            int32_t* map = blob_detail::NewArray<int32_t>(arena, count, 4);
            int32_t* reverse = blob_detail::NewArray<int32_t>(arena, count, 4);
            // An empty bone list may yield a null axes array, so null counts as a failure only
            // when bones were listed.
            if (human == nullptr || (axes == nullptr && bones.size() > 0) || map == nullptr || reverse == nullptr)
                return Fail(entry, "out of memory", errorLine, error);
            uint32_t axesCount = 0;
            for (const YAML::Node& b : bones)
            {
                if (!b.IsMap() || !b["bone"].IsScalar() || !b["transform"].IsScalar())
                    return Fail(b, "expected a bone with \"bone\" and \"transform\"", errorLine, error);
                const int bone = BoneIndex(b["bone"].Scalar());
                if (bone < 0)
                    return Fail(b["bone"], "\"" + b["bone"].Scalar() + "\" is no human bone", errorLine, error);
                // -1 marks a free entry, here as in m_AxesId below, so anything else means the
                // bone or the transform is already taken.
                if (human->m_HumanBoneIndex[bone] != -1)
                    return Fail(b, "the bone \"" + b["bone"].Scalar() + "\" is given twice", errorLine, error);
                auto node = indices.find(b["transform"].Scalar());
                if (node == indices.end())
                    return Fail(b["transform"], "the bone's transform is not in the skeleton", errorLine, error);
                if (nodes[node->second].m_AxesId != -1)
                    return Fail(b, "two bones name one transform", errorLine, error);
                human->m_HumanBoneIndex[bone] = node->second;
                const YAML::Node given = b["axes"];
                if (given.IsDefined() && !given.IsMap())
                    return Fail(given, "expected the bone's axes as a map", errorLine, error);
                // Slots fill in the order the bones are listed, and the node keeps its slot number
                // as m_AxesId. The count moves on at the end of the loop body, once the bone's
                // values have been accepted.
                Axes& a = axes[axesCount];
                float4 sign;
                // The fallback is the value already in the record, so an absent key keeps its
                // default. The sign is read into a local and copied over below when it was given.
                if (given.IsDefined() &&
                    (!ReadFloat4(given["preQ"], 4, a.m_PreQ, a.m_PreQ) || !ReadFloat4(given["postQ"], 4, a.m_PostQ, a.m_PostQ) ||
                     !ReadFloat4(given["sign"], 3, a.m_Sgn, sign) ||
                     !ReadFloat4(given["min"], 3, a.m_Limit.m_Min, a.m_Limit.m_Min) ||
                     !ReadFloat4(given["max"], 3, a.m_Limit.m_Max, a.m_Limit.m_Max)))
                    return Fail(given, "expected preQ and postQ [x, y, z, w], sign, min and max [x, y, z]", errorLine, error);
                if (given.IsDefined())
                {
                    if (given["sign"].IsDefined())
                        a.m_Sgn = sign;
                    if (given["type"].IsDefined())
                        a.m_Type = given["type"].as<uint32_t>();
                    if (given["length"].IsDefined())
                        a.m_Length = given["length"].as<float>();
                }
                a.m_PreQ = QuatNormalize(a.m_PreQ);
                a.m_PostQ = QuatNormalize(a.m_PostQ);
                nodes[node->second].m_AxesId = (int32_t)axesCount++;
            }
            skeleton->m_AxesArray.m_Count = axesCount;
            skeleton->m_AxesArray.m_Data.Set(axes);
            if (const YAML::Node scale = entry["humanScale"]; scale.IsDefined())
                human->m_Scale = scale.as<float>();
            human->m_Skeleton.Set(skeleton);
            human->m_SkeletonPose.Set(pose);
            // The human skeleton is the avatar's own, so the same one is passed on both sides and
            // both index arrays have count entries. The forward map comes first because the
            // reverse one is made from it.
            BuildNodeIndexMap(map, *skeleton, skeleton);
            InvertNodeIndexMap(reverse, map, count, *skeleton);
            c->m_Human.Set(human);
            c->m_HumanSkeletonIndexArray.m_Data.Set(map);
            c->m_HumanSkeletonIndexArray.m_Count = count;
            c->m_HumanSkeletonReverseIndexArray.m_Data.Set(reverse);
            c->m_HumanSkeletonReverseIndexArray.m_Count = count;
        }
        avatar.SetAsset(c, names);
        // A null asset after SetAsset is how a refusal is recognised here.
        if (avatar.GetAsset() == nullptr)
            return Fail(entry, "the avatar was refused (see the log)", errorLine, error);
        return true;
    }
    catch (const YAML::Exception& e)
    {
        // An exception that carries no position is reported at the entry's line.
        errorLine = e.mark.line >= 0 ? e.mark.line + 1 : Line(entry);
        error = e.msg;
        return false;
    }
}
