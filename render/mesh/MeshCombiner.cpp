/*
 * Builds one mesh out of many. CombineMeshes checks the input list, then CombineVertices gathers
 * the inputs' vertex data into local arrays and rewrites the target, and CombineIndices adds the
 * triangles with shifted indices. The two passes share no record of where an input's vertices
 * landed: both walk the list in the same order and must leave out the same inputs, or triangles
 * would point at another input's vertices. Vertices go in before indices, because writing them
 * clears the target.
 */
#include "render/mesh/MeshCombiner.h"

#include <cmath>
#include <cstring>

#include "foundation/Log.h"
#include "foundation/StringUtils.h"
#include "render/mesh/Mesh.h"

namespace
{
// Decides which inputs contribute vertices. AppendInstanceTriangles has to agree: there a bad
// sub-mesh index does not move the offset, and a mesh without vertices moves it by zero.
bool IsValid(const CombineInstance& instance)
{
    return instance.mesh != nullptr && instance.mesh->GetVertexCount() > 0 && instance.subMeshIndex >= 0 &&
           instance.subMeshIndex < instance.mesh->GetSubMeshCount();
}

bool HasChannel(const Mesh& mesh, int channel)
{
    return (mesh.GetAvailableChannels() & (1u << channel)) != 0;
}

// A float channel of the mesh, element by element at its stream's stride.
template <typename T>
void ReadChannel(const Mesh& mesh, int channel, T* out)
{
    StridedPointer p = mesh.GetVertexData().GetChannel(channel);
    // A channel without an address leaves out as the caller filled it.
    for (int i = 0; p.address && i < mesh.GetVertexCount(); ++i)
        std::memcpy(&out[i], p.address + (size_t)i * p.stride, sizeof(T));
}

// The matrix that carries normals: the 3×3 part over the scale when it is uniform (no need to
// normalize), else the inverse transpose (normalized afterwards).
struct NormalMatrix
{
    Matrix4x4f matrix;
    bool uniform = true;
};

NormalMatrix NormalMatrixOf(const Matrix4x4f& m)
{
    NormalMatrix out;
    const float sx = Magnitude(m.GetAxisX()), sy = Magnitude(m.GetAxisY()), sz = Magnitude(m.GetAxisZ());
    const float tolerance = 1e-5f;
    // The tolerance is absolute, and the sx test keeps a zero scale away from the division. Only
    // axis lengths are compared, so a mirroring scale such as (-2, 2, 2) is uniform too; divided
    // by 2 it becomes (-1, 1, 1), which keeps unit normals at unit length.
    if (std::fabs(sx - sy) <= tolerance && std::fabs(sx - sz) <= tolerance && sx > 0.0f)
    {
        out.matrix = m;
        for (int i = 0; i < 16; ++i)
            out.matrix[i] = m[i] / sx;
        return out;
    }
    out.uniform = false;
    // To stay perpendicular under uneven scale, a normal must shrink along the axis where the
    // surface stretches: scale (2, 1, 1) gives factors (0.5, 1, 1). If the matrix cannot be
    // inverted, identity is used and normals keep their source direction.
    if (!InvertMatrix3DAffine(m, out.matrix))
        out.matrix.SetIdentity();
    out.matrix.Transpose();
    return out;
}

Vector3f CarryNormal(const NormalMatrix& n, const Vector3f& v)
{
    Vector3f r = n.matrix.MultiplyVector3(v);
    if (!n.uniform)
    {
        // A zero-length result stays zero, since dividing by its length would give NaN.
        const float length = Magnitude(r);
        if (length > 0.0f)
            r = r / length;
    }
    return r;
}

// The sign tells whether the transform mirrors: scale (-1, 1, 1) gives -1, while (-1, -1, 1) gives
// +1, because two mirrored axes amount to a rotation.
float Determinant3x3(const Matrix4x4f& m)
{
    return m.Get(0, 0) * (m.Get(1, 1) * m.Get(2, 2) - m.Get(1, 2) * m.Get(2, 1)) -
           m.Get(0, 1) * (m.Get(1, 0) * m.Get(2, 2) - m.Get(1, 2) * m.Get(2, 0)) +
           m.Get(0, 2) * (m.Get(1, 0) * m.Get(2, 1) - m.Get(1, 1) * m.Get(2, 0));
}

// The triangles of the instance's sub-mesh shifted to where its vertices start; reversed (every
// winding flipped) under a mirroring transform. Advances offset by the mesh's vertices.
void AppendInstanceTriangles(const CombineInstance& instance, int& offset, std::vector<UInt32>& out)
{
    if (instance.subMeshIndex < 0 || instance.subMeshIndex >= instance.mesh->GetSubMeshCount())
        return;
    // Taken before offset moves on: after an input of 100 vertices, the next one's index 7 becomes
    // 107. The whole mesh is counted, whichever sub-mesh is chosen, because CombineVertices copies
    // all its vertices.
    const UInt32 base = (UInt32)offset;
    offset += instance.mesh->GetVertexCount();
    std::vector<UInt32> triangles;
    instance.mesh->GetSubMeshTriangles(triangles, instance.subMeshIndex);
    // Walking the list backwards flips each triangle and also their order: 0 1 2, 3 4 5 becomes 5
    // 4 3, 2 1 0.
    if (Determinant3x3(instance.transform) >= 0.0f)
        for (UInt32 index : triangles)
            out.push_back(base + index);
    else
        for (size_t k = triangles.size(); k-- > 0;)
            out.push_back(base + triangles[k]);
}

void CombineVertices(const std::vector<CombineInstance>& instances, Mesh& target, bool useMatrices)
{
    int total = 0;
    size_t totalPoses = 0;
    bool normals = false, colors = false, uv = false, uv2 = false, tangents = false, skin = false;
    // The first pass finds the union of channels, because an array that is written must cover all
    // the combined vertices; an input that lacks a channel gets default values for it in the
    // second pass.
    for (const CombineInstance& in : instances)
    {
        if (!IsValid(in))
            continue;
        const Mesh& m = *in.mesh;
        total += m.GetVertexCount();
        totalPoses += m.GetBindposes().size();
        normals |= HasChannel(m, kVertexChannelNormal);
        colors |= HasChannel(m, kVertexChannelColor);
        uv |= HasChannel(m, kVertexChannelUV);
        tangents |= HasChannel(m, kVertexChannelTangent);
        const Vector4f& t = in.lightmapTilingOffset;
        // A tiling or offset other than (1, 1, 0, 0) calls for a second uv set even if no input
        // has one.
        uv2 |= HasChannel(m, kVertexChannelUV2) || !(t.x == 1 && t.y == 1 && t.z == 0 && t.w == 0);
        skin |= !m.GetBindposes().empty() && !m.GetSkin().empty();
    }

    std::vector<Vector3f> positions, normalData;
    std::vector<Vector4f> tangentData;
    std::vector<Vector2f> uvData, uv2Data;
    std::vector<PackedColorRGBA> colorData;
    std::vector<BoneInfluence> skinData;
    std::vector<Matrix4x4f> poses;
    std::vector<UInt32> hashes;
    positions.reserve(total);
    poses.reserve(totalPoses);
    for (const CombineInstance& in : instances)
    {
        if (!IsValid(in))
            continue;
        Mesh& m = *in.mesh;
        const int count = m.GetVertexCount();
        std::vector<Vector3f> p(count);
        m.GetVertices(p.data());
        for (Vector3f& v : p)
            positions.push_back(useMatrices ? in.transform.MultiplyPoint3(v) : v);
        const NormalMatrix normalMatrix = NormalMatrixOf(in.transform);
        if (normals)
        {
            std::vector<Vector3f> n(count, Vector3f(0, 1, 0));
            if (HasChannel(m, kVertexChannelNormal))
            {
                ReadChannel(m, kVertexChannelNormal, n.data());
                if (useMatrices)
                    for (Vector3f& v : n)
                        v = CarryNormal(normalMatrix, v);
            }
            normalData.insert(normalData.end(), n.begin(), n.end());
        }
        if (tangents)
        {
            std::vector<Vector4f> t(count, Vector4f(1, 0, 0, 1));
            if (HasChannel(m, kVertexChannelTangent))
            {
                ReadChannel(m, kVertexChannelTangent, t.data());
                if (useMatrices)
                    for (Vector4f& v : t)
                    {
                        const Vector3f r = CarryNormal(normalMatrix, Vector3f(v.x, v.y, v.z));
                        v = Vector4f(r.x, r.y, r.z, v.w);
                    }
            }
            tangentData.insert(tangentData.end(), t.begin(), t.end());
        }
        if (uv)
        {
            std::vector<Vector2f> t(count, Vector2f(0, 0));
            if (HasChannel(m, kVertexChannelUV))
                m.GetUV(0, t.data());
            uvData.insert(uvData.end(), t.begin(), t.end());
        }
        if (uv2)
        {
            std::vector<Vector2f> t(count, Vector2f(0, 0));
            // Without a second set the first one serves as the base, and (0, 0) without either.
            // With tiling and offset (0.5, 0.5, 0.25, 0), uv (1, 1) becomes (0.75, 0.5).
            if (HasChannel(m, kVertexChannelUV2))
                m.GetUV(1, t.data());
            else if (HasChannel(m, kVertexChannelUV))
                m.GetUV(0, t.data());
            const Vector4f& o = in.lightmapTilingOffset;
            for (Vector2f& v : t)
                v = Vector2f(v.x * o.x + o.z, v.y * o.y + o.w);
            uv2Data.insert(uv2Data.end(), t.begin(), t.end());
        }
        if (colors)
        {
            PackedColorRGBA white;
            white.r = white.g = white.b = white.a = 255;
            std::vector<PackedColorRGBA> c(count, white);
            if (HasChannel(m, kVertexChannelColor))
                m.GetColors32(c.data());
            colorData.insert(colorData.end(), c.begin(), c.end());
        }
        if (skin)
        {
            // Bind poses are concatenated, so bone indices move by the number already there: after
            // an input with 20 poses, bone 3 becomes 23. The shift must be read before this
            // input's own poses are added. An input without skin gets zeroed influences; otherwise
            // one influence per vertex is expected.
            const int shift = (int)poses.size();
            const std::vector<BoneInfluence>& influences = m.GetSkin();
            for (int i = 0; i < count; ++i)
            {
                BoneInfluence b = {};
                if (!influences.empty())
                {
                    b = influences[i];
                    for (int k = 0; k < 4; ++k)
                        b.boneIndex[k] += shift;
                }
                skinData.push_back(b);
            }
            const std::vector<Matrix4x4f>& own = m.GetBindposes();
            poses.insert(poses.end(), own.begin(), own.end());
            const std::vector<UInt32>& ownHashes = m.GetBoneNameHashes();
            // Hashes run parallel to the poses. An input whose hash count does not match is padded
            // with zeros, so that later inputs' hashes stay on their own poses.
            if (ownHashes.size() == own.size())
                hashes.insert(hashes.end(), ownHashes.begin(), ownHashes.end());
            else
                hashes.resize(hashes.size() + own.size(), 0);
        }
    }

    target.Clear(true);
    target.SetVertices(positions.data(), positions.size());
    if (normals)
        target.SetNormals(normalData.data(), normalData.size());
    if (tangents)
        target.SetTangents(tangentData.data(), tangentData.size());
    if (uv)
        target.SetUV(0, uvData.data(), uvData.size());
    if (uv2)
        target.SetUV(1, uv2Data.data(), uv2Data.size());
    if (colors)
        target.SetColors32(colorData.data(), colorData.size());
    if (skin)
    {
        target.SetBoneWeights(skinData.data(), skinData.size());
        target.SetBindposes(poses.data(), poses.size());
        target.GetBoneNameHashes() = hashes;
        // A valid input is needed to set skin, so front() exists here, though its mesh may be
        // null. The root bone comes from this first input alone.
        target.SetRootBoneNameHash(instances.front().mesh ? instances.front().mesh->GetRootBoneNameHash() : 0);
    }
}

void CombineIndices(const std::vector<CombineInstance>& instances, Mesh& target, bool merge)
{
    std::vector<UInt32> indices;
    int offset = 0;
    if (merge)
    {
        target.SetSubMeshCount(1);
        for (const CombineInstance& in : instances)
            if (in.mesh != nullptr)
                AppendInstanceTriangles(in, offset, indices);
        target.SetIndices(indices.data(), indices.size(), 0, kPrimitiveTriangles);
        return;
    }
    target.SetSubMeshCount((int)instances.size());
    for (size_t j = 0; j < instances.size(); ++j)
    {
        // A missing input still uses up its slot, so sub-mesh j keeps matching instances[j].
        if (instances[j].mesh == nullptr)
            continue;
        indices.clear();
        AppendInstanceTriangles(instances[j], offset, indices);
        target.SetIndices(indices.data(), indices.size(), (int)j, kPrimitiveTriangles);
    }
}
}

void CombineMeshes(const std::vector<CombineInstance>& instances, Mesh& target, bool mergeSubMeshes,
                   bool useMatrices)
{
    if (!target.GetIsReadable())
    {
        ErrorString(FormatString("Cannot combine into mesh that does not allow access: %s", target.GetName()).c_str());
        return;
    }
    // The checks that refuse the job run before the target is touched. A null mesh or bad sub-mesh
    // index only warns, and both later passes leave that input out.
    for (size_t i = 0; i < instances.size(); ++i)
    {
        const Mesh* mesh = instances[i].mesh;
        if (mesh == nullptr)
        {
            WarningString(FormatString("Combine mesh instance %zu is null.", i).c_str());
            continue;
        }
        if (instances[i].subMeshIndex < 0 || instances[i].subMeshIndex >= mesh->GetSubMeshCount())
            WarningString(FormatString("Submesh index %d is invalid for mesh %s.", instances[i].subMeshIndex,
                                       mesh->GetName())
                              .c_str());
        if (!mesh->GetIsReadable())
        {
            ErrorString(FormatString("Cannot combine mesh that does not allow access: %s", mesh->GetName()).c_str());
            return;
        }
        // CombineIndices reads the inputs' triangles after the target has been cleared and given
        // new vertices, so the target cannot serve as an input.
        if (mesh == &target)
        {
            ErrorString(FormatString("Cannot combine into a mesh that is also in the CombineInstances input: %s",
                                     mesh->GetName())
                            .c_str());
            return;
        }
    }
    CombineVertices(instances, target, useMatrices);
    CombineIndices(instances, target, mergeSubMeshes);
    target.RecalculateBounds();
    target.RefreshVertexLayout();
}
