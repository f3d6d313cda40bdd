/*
 * Packs a mesh into quantised bit streams and rebuilds it from them. CompressMesh keeps only x, y
 * and sign bits for normals and tangents, and stores skin weights as runs of varying length.
 * DecompressMesh checks the item counts against one another, then restores indices, skin and
 * vertex channels in that order. Which channels exist is read from the item counts alone, so both
 * functions must agree on how many items a vertex takes.
 */
#include <cmath>
#include <cstring>
#include <vector>

#include "foundation/Log.h"
#include "render/mesh/Mesh.h"

namespace
{
// Bits per value, indexed by compression level 1 to 3; slot 0 is used for a level outside that
// range.
const int kPositionBits[4] = {0, 20, 16, 10};
const int kUVBits[4] = {0, 16, 10, 8};
const int kNormalBits[4] = {0, 8, 8, 6};

// A unit vector's z from x and y; x and y are renormalised when they leave no room for z.
void RebuildZ(float& x, float& y, float& z, bool positive)
{
    // Rounded x and y can exceed unit length: (0.8, 0.7) leaves 1 - 0.64 - 0.49 = -0.13, so they
    // are scaled to about (0.753, 0.659) and z becomes 0. With room left, (0.6, 0) gives z = 0.8.
    const float zz = 1.0f - x * x - y * y;
    if (zz >= 0.0f)
        z = std::sqrt(zz);
    else
    {
        const float length = std::sqrt(x * x + y * y);
        if (length > 0.0f)
        {
            x /= length;
            y /= length;
        }
        z = 0.0f;
    }
    if (!positive)
        z = -z;
}
}  // namespace

void CompressMesh(CompressedMesh& out, Mesh& mesh, int level)
{
    out = CompressedMesh();
    const int lv = level >= 1 && level <= 3 ? level : 0;
    const VertexData& vd = mesh.m_VertexData;
    const int V = vd.vertexCount;
    const UInt32 channels = vd.currentChannels;

    StridedPointer p = vd.GetChannel(kVertexChannelPosition);
    if (p.address)
        out.m_Vertices.PackFloats(reinterpret_cast<const float*>(p.address), 3, p.stride, V, kPositionBits[lv], false);
    // The index buffer is an array of bytes holding 16-bit indices, hence the division by 2.
    out.m_Triangles.PackInts(reinterpret_cast<const uint16_t*>(mesh.m_IndexBuffer.data()), (int)(mesh.m_IndexBuffer.size() / 2));

    const bool hasUV = (channels & (1u << kVertexChannelUV)) != 0;
    const bool hasUV2 = (channels & (1u << kVertexChannelUV2)) != 0;
    if (hasUV && hasUV2)
    {
        // Both sets share one stream, all of the first and then all of the second, so 4 * V items
        // mean two sets and 2 * V mean one.
        std::vector<Vector2f> both((size_t)V * 2);
        mesh.GetUV(0, both.data());
        mesh.GetUV(1, both.data() + V);
        out.m_UV.PackFloats(&both[0].x, 2, 8, 2 * V, kUVBits[lv], true);
    }
    else if (hasUV)
    {
        StridedPointer uv = vd.GetChannel(kVertexChannelUV);
        out.m_UV.PackFloats(reinterpret_cast<const float*>(uv.address), 2, uv.stride, V, kUVBits[lv], true);
    }
    else if (hasUV2)
        ErrorString("Mesh compression doesn't work on Meshes wich only have a UV1 channel but no UV0 channel. UVs will be dropped.");

    StridedPointer n = vd.GetChannel(kVertexChannelNormal);
    if (n.address)
    {
        // z is dropped and later rebuilt from x and y, which relies on unit-length normals; the
        // sign bit picks the side.
        std::vector<float> xy((size_t)V * 2);
        std::vector<uint32_t> signs((size_t)V);
        for (int i = 0; i < V; ++i)
        {
            const float* v = reinterpret_cast<const float*>(n.address + (size_t)i * n.stride);
            xy[2 * i] = v[0];
            xy[2 * i + 1] = v[1];
            signs[i] = v[2] > 0.0f ? 1 : 0;
        }
        out.m_Normals.PackFloats(xy.data(), 2, 8, V, kNormalBits[lv], false);
        out.m_NormalSigns.PackInts(signs.data(), V);
    }
    StridedPointer t = vd.GetChannel(kVertexChannelTangent);
    if (t.address)
    {
        std::vector<float> xy((size_t)V * 2);
        // Two bits per tangent: the side of z, and the sign of w, which comes back as exactly 1 or
        // -1.
        std::vector<uint32_t> signs((size_t)V * 2);
        for (int i = 0; i < V; ++i)
        {
            const float* v = reinterpret_cast<const float*>(t.address + (size_t)i * t.stride);
            xy[2 * i] = v[0];
            xy[2 * i + 1] = v[1];
            signs[2 * i] = v[2] > 0.0f ? 1 : 0;
            signs[2 * i + 1] = v[3] > 0.0f ? 1 : 0;
        }
        out.m_Tangents.PackFloats(xy.data(), 2, 8, V, kNormalBits[lv], false);
        out.m_TangentSigns.PackInts(signs.data(), 2 * V);
    }
    StridedPointer c = vd.GetChannel(kVertexChannelColor);
    if (c.address)
    {
        std::vector<uint32_t> colours((size_t)V);
        for (int i = 0; i < V; ++i)
        {
            const uint8_t* b = c.address + (size_t)i * c.stride;
            // The first byte goes into the low bits, so on a little-endian machine the four-byte
            // copy in DecompressMesh restores the byte order.
            colours[i] = (uint32_t)b[0] | ((uint32_t)b[1] << 8) | ((uint32_t)b[2] << 16) | ((uint32_t)b[3] << 24);
        }
        out.m_Colors.PackInts(colours.data(), V);
    }
    if (!mesh.m_Skin.empty())
    {
        std::vector<uint32_t> weights, bones;
        for (const BoneInfluence& b : mesh.m_Skin)
        {
            int m = 0;
            for (int j = 3; j >= 1; --j)
                if (b.weight[j] != 0.0f)
                {
                    m = j;
                    break;
                }
            // Weights become 31sts, rounded down, and a vertex's run ends once they add up to 31,
            // so no influence count is stored. At most three weights are written; a fourth is
            // whatever is missing from 31.
            int sum = 0;
            int j = 0;
            for (;;)
            {
                const int w = (int)(b.weight[j] * 31.0f);
                weights.push_back((uint32_t)w);
                bones.push_back((uint32_t)b.boneIndex[j]);
                sum += w;
                if (j + 1 <= m && j + 1 <= 2 && sum < 31)
                    ++j;
                else
                    break;
            }
            // Closes the run so that the reader finds its end. Weights (0.5, 0.5) give 15 + 15 =
            // 30, and the last is raised to 16. Weights (0.4, 0.3, 0.2, 0.1) give 12, 9 and 6, and
            // only the fourth bone is added, its weight implied as 4/31. A vertex without weights
            // gets 31 on its first bone.
            if (m < 3 && sum < 31)
                weights.back() += (uint32_t)(31 - sum);
            else if (m == 3 && sum < 31)
                bones.push_back((uint32_t)b.boneIndex[3]);
        }
        out.m_Weights.PackInts(weights.data(), (int)weights.size());
        out.m_BoneIndices.PackInts(bones.data(), (int)bones.size());
    }
}

bool DecompressMesh(const CompressedMesh& cm, Mesh& mesh)
{
    const uint32_t V = cm.m_Vertices.m_NumItems / 3;
    if (cm.m_Vertices.m_NumItems % 3 != 0 || V > 65535)
        return false;
    // These streams must be absent or hold exactly the items V vertices need, because the arrays
    // they are unpacked into are sized by V. The limit on V also keeps its multiples from
    // overflowing.
    if ((cm.m_UV.m_NumItems != 0 && cm.m_UV.m_NumItems != 2 * V && cm.m_UV.m_NumItems != 4 * V) ||
        (cm.m_Normals.m_NumItems != 0 && (cm.m_Normals.m_NumItems != 2 * V || cm.m_NormalSigns.m_NumItems != V)) ||
        (cm.m_Tangents.m_NumItems != 0 && (cm.m_Tangents.m_NumItems != 2 * V || cm.m_TangentSigns.m_NumItems != 2 * V)) ||
        (cm.m_Colors.m_NumItems != 0 && cm.m_Colors.m_NumItems != V) || cm.m_BindPoses.m_NumItems % 16 != 0)
        return false;

    // Items of bit size 0 take no bytes, so the data cannot bound their count: no mesh needs more
    // than four per vertex of the largest vertex count.
    const PackedBitVector* all[11] = {&cm.m_Vertices,    &cm.m_UV,           &cm.m_BindPoses,   &cm.m_Normals,
                                      &cm.m_Tangents,    &cm.m_Weights,      &cm.m_NormalSigns, &cm.m_TangentSigns,
                                      &cm.m_BoneIndices, &cm.m_Triangles,    &cm.m_Colors};
    for (const PackedBitVector* v : all)
        if (v->m_BitSize == 0 && v->m_NumItems > 4u * 65536u)
            return false;
    // Run lengths vary by vertex, so only an upper bound can be tested here; the skin loop checks
    // the rest.
    if (cm.m_Weights.m_NumItems > 4 * V || cm.m_BoneIndices.m_NumItems > 4 * V)
        return false;
    std::vector<uint16_t> indices(cm.m_Triangles.m_NumItems);
    cm.m_Triangles.UnpackInts(indices.data());
    // The mesh changes from here on, so a later false return leaves it with the new indices.
    mesh.m_IndexBuffer.resize(indices.size() * 2);
    if (!indices.empty())
        std::memcpy(mesh.m_IndexBuffer.data(), indices.data(), indices.size() * 2);

    UInt32 mask = 0;
    if (cm.m_Vertices.m_NumItems)
        mask |= 1u << kVertexChannelPosition;
    if (cm.m_Normals.m_NumItems)
        mask |= 1u << kVertexChannelNormal;
    if (cm.m_Colors.m_NumItems)
        mask |= 1u << kVertexChannelColor;
    if (cm.m_UV.m_NumItems)
        mask |= 1u << kVertexChannelUV;
    // With no vertices 4 * V is 0 too, and an empty stream must not count as a second uv set.
    if (cm.m_UV.m_NumItems == 4 * V && V != 0)
        mask |= 1u << kVertexChannelUV2;
    if (cm.m_Tangents.m_NumItems)
        mask |= 1u << kVertexChannelTangent;

    // The skin first: the stream layout depends on it.
    std::vector<BoneInfluence> skin;
    if (cm.m_Weights.m_NumItems)
    {
        std::vector<uint32_t> weights(cm.m_Weights.m_NumItems), bones(cm.m_BoneIndices.m_NumItems);
        cm.m_Weights.UnpackInts(weights.data());
        cm.m_BoneIndices.UnpackInts(bones.data());
        skin.resize(V);
        size_t boneCursor = 0;
        uint32_t v = 0;
        int c = 0, sum = 0;
        // Decodes the runs, with c counting the weights read for vertex v. A third weight ends the
        // run either way, so c is at most 2 when it indexes the arrays. Reading 12, 9, 6 stops at
        // c = 3 with sum 27 and implies 4/31 for the fourth; 15, 16 stops at c = 2 and clears the
        // other two.
        for (size_t i = 0; i < weights.size() && v < V; ++i)
        {
            if (boneCursor >= bones.size())
                return false;
            BoneInfluence& b = skin[v];
            b.weight[c] = (float)(weights[i] / 31.0);
            b.boneIndex[c] = (SInt32)bones[boneCursor++];
            sum += (int)weights[i];
            ++c;
            if (sum < 31 && c == 3)
            {
                if (boneCursor >= bones.size())
                    return false;
                b.weight[3] = (float)((31 - sum) / 31.0);
                b.boneIndex[3] = (SInt32)bones[boneCursor++];
            }
            else if (sum >= 31)
                for (int k = c; k < 4; ++k)
                {
                    b.weight[k] = 0.0f;
                    b.boneIndex[k] = 0;
                }
            else
                continue;
            ++v;
            c = 0;
            sum = 0;
        }
        // Too few weights for the vertices is a failure; extra ones after the last vertex are
        // ignored.
        if (v != V)
            return false;
    }
    // Swapped in even when empty, so that an earlier skin does not stay behind.
    mesh.m_Skin.swap(skin);

    mesh.m_VertexData.Deallocate();
    mesh.m_VertexData = VertexData();
    // Full precision: the after-load step re-lays out for the device.
    mesh.m_VertexData.Resize((int)V, mask, mesh.SelectStreamLayout(), GetFullPrecisionFormats());
    // The unpacking below writes floats straight into the streams, so it relies on the
    // full-precision formats just chosen. A channel without an address is skipped.
    const VertexData& vd = mesh.m_VertexData;
    if (StridedPointer p = vd.GetChannel(kVertexChannelPosition); p.address)
        cm.m_Vertices.UnpackFloats(reinterpret_cast<float*>(p.address), 3, p.stride, 0, -1);
    if (StridedPointer uv = vd.GetChannel(kVertexChannelUV); uv.address)
        cm.m_UV.UnpackFloats(reinterpret_cast<float*>(uv.address), 2, uv.stride, 0, (int)V);
    // The second set starts after the first one's 2 * V items: with 100 vertices, at item 200.
    if (StridedPointer uv2 = vd.GetChannel(kVertexChannelUV2); uv2.address)
        cm.m_UV.UnpackFloats(reinterpret_cast<float*>(uv2.address), 2, uv2.stride, (int)(2 * V), (int)V);
    if (cm.m_BindPoses.m_NumItems)
    {
        // Each matrix is 16 floats, or 64 bytes. Without packed poses the mesh keeps the ones it
        // has.
        mesh.m_BindPose.resize(cm.m_BindPoses.m_NumItems / 16);
        cm.m_BindPoses.UnpackFloats(reinterpret_cast<float*>(mesh.m_BindPose.data()), 16, 64, 0, -1);
    }
    if (StridedPointer n = vd.GetChannel(kVertexChannelNormal); n.address)
    {
        std::vector<float> xy(2 * V);
        std::vector<uint32_t> signs(V);
        cm.m_Normals.UnpackFloats(xy.data(), 2, 8, 0, -1);
        cm.m_NormalSigns.UnpackInts(signs.data());
        for (uint32_t i = 0; i < V; ++i)
        {
            float* out = reinterpret_cast<float*>(n.address + (size_t)i * n.stride);
            out[0] = xy[2 * i];
            out[1] = xy[2 * i + 1];
            // x and y are passed by reference into the vertex itself, so a renormalised pair is
            // stored too.
            RebuildZ(out[0], out[1], out[2], signs[i] != 0);
        }
    }
    if (StridedPointer t = vd.GetChannel(kVertexChannelTangent); t.address)
    {
        std::vector<float> xy(2 * V);
        std::vector<uint32_t> signs(2 * V);
        cm.m_Tangents.UnpackFloats(xy.data(), 2, 8, 0, -1);
        cm.m_TangentSigns.UnpackInts(signs.data());
        for (uint32_t i = 0; i < V; ++i)
        {
            float* out = reinterpret_cast<float*>(t.address + (size_t)i * t.stride);
            out[0] = xy[2 * i];
            out[1] = xy[2 * i + 1];
            RebuildZ(out[0], out[1], out[2], signs[2 * i] != 0);
            out[3] = signs[2 * i + 1] != 0 ? 1.0f : -1.0f;
        }
    }
    if (StridedPointer c = vd.GetChannel(kVertexChannelColor); c.address)
    {
        std::vector<uint32_t> colours(V);
        cm.m_Colors.UnpackInts(colours.data());
        for (uint32_t i = 0; i < V; ++i)
            std::memcpy(c.address + (size_t)i * c.stride, &colours[i], 4);
    }
    return true;
}
