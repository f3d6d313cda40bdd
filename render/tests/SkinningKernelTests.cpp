#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "foundation/math/VertexKernels.h"
#include "render/mesh/Mesh.h"
#include "render/mesh/SkinMeshInfo.h"

namespace
{
Matrix4x4f Translation(float x, float y, float z)
{
    Matrix4x4f m;
    m.SetTranslate(Vector3f(x, y, z));
    return m;
}

Matrix4x4f RotationZ90()
{
    Matrix4x4f m;
    m.SetIdentity();
    m.m_Data[0] = 0;
    m.m_Data[1] = 1;
    m.m_Data[4] = -1;
    m.m_Data[5] = 0;
    return m;
}

// Packed vertices (position, normal, tangent) and the record that skins them.
struct Packed
{
    std::vector<float> in, out;
    SkinMeshInfo info;

    Packed(int vertices, int channels)
    {
        const int floats = channels == 0 ? 3 : channels == 1 ? 6 : 10;
        in.assign((size_t)vertices * floats, 0.0f);
        out.assign(in.size(), -7.0f);
        info.input = in.data();
        info.output = out.data();
        info.inStride = info.outStride = floats * 4;
        info.vertexCount = vertices;
        info.hasNormals = channels >= 1;
        info.hasTangents = channels == 2;
        info.normalOffset = 12;
        info.tangentOffset = 24;
    }
    float* In(int v) { return in.data() + (size_t)v * info.inStride / 4; }
    float* Out(int v) { return out.data() + (size_t)v * info.outStride / 4; }
};
}  // namespace

// Every bones-per-vertex form over every channel set: the vector path and the portable kernels
// agree, positions move as points, normals and tangents as directions (no renormalising), the
// tangent's w passes through.
TEST(SkinningKernels, VectorAndPortableKernelsAgreeOnEveryForm)
{
    alignas(64) Matrix4x4f palette[2] = {Translation(0, 0, 2), RotationZ90()};
    const int32_t one[2] = {1, 0};
    const BoneInfluence2 two[2] = {{{0.25f, 0.75f}, {0, 1}}, {{1.0f, 0.0f}, {1, 0}}};
    const BoneInfluence four[2] = {{{0.5f, 0.5f, 0, 0}, {0, 1, 0, 0}}, {{0, 0, 0, 1}, {0, 0, 0, 1}}};
    const void* forms[3] = {one, two, four};
    const int bones[3] = {1, 2, 4};
    for (int f = 0; f < 3; ++f)
        for (int channels = 0; channels < 3; ++channels)
        {
            Packed a(2, channels), b(2, channels);
            for (Packed* p : {&a, &b})
            {
                p->info.cachedPose = palette;
                p->info.boneCount = 2;
                p->info.influences = forms[f];
                p->info.bonesPerVertex = bones[f];
                for (int v = 0; v < 2; ++v)
                {
                    const float values[10] = {1.0f + v, 2, 3, 1, 0, 0, 0, 1, 0, -1};
                    std::memcpy(p->In(v), values, (size_t)p->info.inStride);
                }
            }
            ASSERT_TRUE(SkinMeshVectorized(a.info));
            SkinMeshGeneric(b.info);
            for (size_t i = 0; i < a.out.size(); ++i)
                EXPECT_NEAR(a.out[i], b.out[i], 1e-5f) << "form " << bones[f] << " channels " << channels << " at " << i;
            if (channels == 2)
            {
                EXPECT_EQ(-1.0f, b.Out(0)[9]);
            }
        }
    // One bone: vertex 0 by the rotation, vertex 1 by the translation.
    Packed p(2, 1);
    p.info.cachedPose = palette;
    p.info.boneCount = 2;
    p.info.influences = one;
    p.info.bonesPerVertex = 1;
    const float v0[6] = {1, 0, 0, 1, 0, 0};
    std::memcpy(p.In(0), v0, sizeof v0);
    std::memcpy(p.In(1), v0, sizeof v0);
    SkinMeshGeneric(p.info);
    const float want0[6] = {0, 1, 0, 0, 1, 0}, want1[6] = {1, 0, 2, 1, 0, 0};
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_NEAR(want0[i], p.Out(0)[i], 1e-6f) << i;
        EXPECT_NEAR(want1[i], p.Out(1)[i], 1e-6f) << i;
    }
}

// Two bones at (0.25, 0.75) of two translations move by the weighted translation and leave the
// normal; a 50/50 blend of opposite turns shortens the normal (no renormalising); with tangents
// but no normals the vector path declines and the portable one writes positions only.
TEST(SkinningKernels, BlendedMatricesAndChannelRules)
{
    alignas(64) Matrix4x4f palette[2] = {Translation(4, 0, 0), Translation(0, 8, 0)};
    const BoneInfluence2 w[1] = {{{0.25f, 0.75f}, {0, 1}}};
    Packed p(1, 1);
    p.info.cachedPose = palette;
    p.info.boneCount = 2;
    p.info.influences = w;
    p.info.bonesPerVertex = 2;
    const float v[6] = {1, 1, 1, 0, 0, 1};
    std::memcpy(p.In(0), v, sizeof v);
    SkinMeshGeneric(p.info);
    const float want[6] = {2, 7, 1, 0, 0, 1};
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(want[i], p.Out(0)[i], 1e-6f) << i;

    Matrix4x4f plus = RotationZ90(), minus = RotationZ90();
    for (int i : {1, 4})
        minus.m_Data[i] = -minus.m_Data[i];
    alignas(64) Matrix4x4f turns[2] = {plus, minus};
    const BoneInfluence2 half[1] = {{{0.5f, 0.5f}, {0, 1}}};
    Packed q(1, 1);
    q.info.cachedPose = turns;
    q.info.boneCount = 2;
    q.info.influences = half;
    q.info.bonesPerVertex = 2;
    const float n[6] = {0, 0, 0, 1, 0, 0};
    std::memcpy(q.In(0), n, sizeof n);
    SkinMeshGeneric(q.info);
    EXPECT_NEAR(0.0f, q.Out(0)[3] * q.Out(0)[3] + q.Out(0)[4] * q.Out(0)[4], 1e-6f);

    Packed t(1, 2);
    t.info.hasNormals = false;
    t.info.cachedPose = palette;
    t.info.boneCount = 2;
    t.info.influences = w;
    t.info.bonesPerVertex = 2;
    EXPECT_FALSE(SkinMeshVectorized(t.info));
    SkinMeshGeneric(t.info);
    EXPECT_NEAR(1.0f, t.Out(0)[0], 1e-6f);
    for (int i = 3; i < 10; ++i)
        EXPECT_EQ(-7.0f, t.Out(0)[i]) << i;
}

// One channel's frames by weight: a single frame of full weight 100, two frames at 50 and 100,
// and two frames of the same full weight (which would divide by zero: the upper frame takes it).
TEST(SkinningKernels, BlendShapeFramesFollowTheWeight)
{
    struct Case
    {
        std::vector<float> fullWeights;
        float weight;
        float z;  // vertex 0's z after blending (frame k moves it by k + 1)
    };
    const Case cases[] = {
        {{100}, 50, 0.5f},    {{100}, 150, 1.0f},   {{100}, 0.00005f, 0.0f}, {{50, 100}, 25, 0.5f},
        {{50, 100}, 75, 1.5f}, {{50, 100}, 100, 2.0f}, {{50, 100}, 120, 2.0f}, {{50, 50}, 50, 2.0f},
    };
    for (const Case& c : cases)
    {
        BlendShapeData data;
        for (size_t k = 0; k < c.fullWeights.size(); ++k)
        {
            BlendShapeVertex v;
            v.vertex = Vector3f(0, 0, (float)(k + 1));
            v.index = 0;
            data.vertices.push_back(v);
            MeshBlendShape s;
            s.firstVertex = (UInt32)k;
            s.vertexCount = 1;
            data.shapes.push_back(s);
            data.fullWeights.push_back(c.fullWeights[k]);
        }
        MeshBlendShapeChannel channel;
        channel.frameIndex = 0;
        channel.frameCount = (SInt32)c.fullWeights.size();
        data.channels.push_back(channel);
        Packed p(2, 0);
        float weight = c.weight;
        p.info.blendshapes = &data;
        p.info.blendshapeCount = 1;
        p.info.blendshapeWeights = &weight;
        DeformSkinnedMesh(p.info);
        EXPECT_NEAR(c.z, p.Out(0)[2], 1e-5f) << c.fullWeights.size() << " frames, weight " << c.weight;
        EXPECT_EQ(0.0f, p.Out(1)[2]);
    }
}

// A shape without normals moves only positions, even when the vertices carry normals; with
// normals, the normal offset is added unnormalised.
TEST(SkinningKernels, ShapesWithoutNormalsMoveOnlyPositions)
{
    for (bool shapeNormals : {false, true})
    {
        BlendShapeData data;
        BlendShapeVertex v;
        v.vertex = Vector3f(1, 0, 0);
        v.normal = Vector3f(0, 1, 0);
        data.vertices.push_back(v);
        MeshBlendShape s;
        s.vertexCount = 1;
        s.hasNormals = shapeNormals;
        data.shapes.push_back(s);
        data.fullWeights.push_back(100);
        MeshBlendShapeChannel channel;
        channel.frameCount = 1;
        data.channels.push_back(channel);
        Packed p(1, 1);
        p.In(0)[5] = 1;
        float weight = 100;
        p.info.blendshapes = &data;
        p.info.blendshapeCount = 1;
        p.info.blendshapeWeights = &weight;
        DeformSkinnedMesh(p.info);
        EXPECT_EQ(1.0f, p.Out(0)[0]);
        EXPECT_EQ(shapeNormals ? 1.0f : 0.0f, p.Out(0)[4]);
        EXPECT_EQ(1.0f, p.Out(0)[5]);
    }
}

// Two triangles sharing an edge: the shared vertices get the normalised area-weighted sum, an
// unreferenced vertex keeps a zero normal.
TEST(SkinningKernels, SmoothNormalsWeighByArea)
{
    const Vector3f positions[5] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 2),
                                   Vector3f(9, 9, 9)};
    const int32_t triangles[6] = {0, 1, 2, 0, 3, 1};
    Vector3f normals[5];
    CalculateSmoothNormals(positions, sizeof(Vector3f), triangles, 5, 2, normals, sizeof(Vector3f));
    // Face normals (0, 0, 1) (area 0.5) and (0, 2, 0) (area 1) share vertices 0 and 1.
    const float l = std::sqrt(1.0f + 4.0f);
    EXPECT_NEAR(1.0f / l, normals[0].z, 1e-6f);
    EXPECT_NEAR(2.0f / l, normals[0].y, 1e-6f);
    EXPECT_NEAR(1.0f, normals[2].z, 1e-6f);
    EXPECT_NEAR(1.0f, normals[3].y, 1e-6f);
    EXPECT_EQ(0.0f, normals[4].x + normals[4].y + normals[4].z);
}
