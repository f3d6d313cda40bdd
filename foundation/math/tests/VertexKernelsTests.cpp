/*
 * Holds the vectorised vertex and matrix kernels to their scalar counterparts: both run on the
 * same input and the outputs must match bit for bit, with guard bytes catching writes past the
 * end. Samples of the scalar results are in turn compared with plain matrix arithmetic, which
 * guards against both forms agreeing on a wrong answer. A fixture builds large seeded random
 * inputs anew for each of its tests; small hand-written cases at the end pin down the layouts with
 * readable numbers.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "foundation/math/Matrix4x4.h"
#include "foundation/math/VertexKernels.h"
#include "foundation/math/tests/MathTestUtility.h"

namespace
{
constexpr int kVertexCount = 100000;
constexpr int kBoneCount = 40;
constexpr int kGuardBytes = 64;
constexpr unsigned char kGuard = 0xCD;

// The arguments are the bone palette, the first input vertex, the end of the input, the per-vertex
// influences and the output. Influences are untyped because their record differs with the bone
// count.
typedef void (*SkinFunc)(const Matrix4x4f*, const void*, const void*, const void*, void*);

// Bytes per vertex: three floats for the position, three more for the normal, and four for the
// tangent with its sign, giving 12, 24 or 40.
int SkinVertexSize(int channels)
{
    return channels == kKernelPosition ? 12 : channels == kKernelPositionNormal ? 24 : 40;
}

// Output storage followed by guard bytes, so that a write beyond the last vertex shows.
struct GuardedBuffer
{
    std::vector<unsigned char> bytes;
    size_t size;
    // size counts the bytes a kernel may write; the vector itself is kGuardBytes longer and starts
    // out filled with the guard value.
    explicit GuardedBuffer(size_t n) : bytes(n + kGuardBytes, kGuard), size(n) {}
    unsigned char* data() { return bytes.data(); }
    bool GuardIntact() const
    {
        for (size_t i = size; i < bytes.size(); ++i)
            if (bytes[i] != kGuard)
                return false;
        return true;
    }
};

// The inputs are members so that one set serves the vector and the scalar kernels. GoogleTest
// constructs a new fixture and calls SetUp for each test, so a test cannot see changes made by
// another.
class VertexKernels : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The fixed seed repeats the same sequence in each run; adding or moving a draw changes
        // the data that follows it.
        TestRandom random(99);
        palette.resize(kBoneCount);
        for (Matrix4x4f& m : palette)
            m.SetTRS(random.Vector(-20, 20), random.Rotation(), random.Vector(0.2f, 3.0f));

        // Skinning input: 40-byte vertices (position, normal, tangent); the 12- and 24-byte
        // streams are the same values packed tighter.
        skinInput.resize(kVertexCount * 10);
        for (int v = 0; v < kVertexCount; ++v)
        {
            float* f = &skinInput[v * 10];
            Vector3f p = random.Vector(-50, 50), n = Normalize(random.Vector(-1, 1)), t = Normalize(random.Vector(-1, 1));
            std::memcpy(f, &p, 12);
            std::memcpy(f + 3, &n, 12);
            std::memcpy(f + 6, &t, 12);
            // The fourth tangent component is a sign of ±1, which the kernels must carry over
            // unchanged.
            f[9] = (random.Next() & 1) ? 1.0f : -1.0f;
        }

        oneBone.resize(kVertexCount);
        twoBones.resize(kVertexCount);
        fourBones.resize(kVertexCount);
        for (int v = 0; v < kVertexCount; ++v)
        {
            oneBone[v] = random.Index(kBoneCount);
            float w0 = random.Range(0, 1);
            // The two weights add up to 1 by construction, so the blend of affine matrices stays
            // affine; the four-bone weights below are divided by their sum for the same result.
            twoBones[v] = BoneInfluence2{ { w0, 1.0f - w0 }, { random.Index(kBoneCount), random.Index(kBoneCount) } };
            float w[4] = { random.Range(0, 1), random.Range(0, 1), random.Range(0, 1), random.Range(0, 1) };
            float sum = w[0] + w[1] + w[2] + w[3];
            BoneInfluence& b = fourBones[v];
            for (int k = 0; k < 4; ++k)
            {
                b.weight[k] = w[k] / sum;
                b.boneIndex[k] = random.Index(kBoneCount);
            }
        }

        // Transform-kernel input: 60-byte vertices: position, normal, colour (4), uv (8), uv2 (8),
        // tangent (16).
        meshInput.resize(kVertexCount * kMeshStride);
        for (int v = 0; v < kVertexCount; ++v)
        {
            // Fifteen floats fill the 60 bytes: position at 0, normal at 12, colour at 24, uv at
            // 28, uv2 at 36 and tangent at 44, with the tangent's sign in f[14] at byte 56.
            unsigned char* base = &meshInput[v * kMeshStride];
            float f[15];
            for (int k = 0; k < 15; ++k)
                f[k] = random.Range(-100, 100);
            f[14] = (v & 1) ? 1.0f : -1.0f;
            std::memcpy(base, f, sizeof(f));
            uint32_t colour = random.Next();
            // Replaces float 6 by raw random bits. They need not form an ordinary float, so a
            // kernel has to copy them as bytes, without arithmetic.
            std::memcpy(base + 24, &colour, 4);
        }
        matrix.SetTRS(Vector3f(3, -4, 5), random.Rotation(), Vector3f(1.5f, 0.5f, 2.0f));
    }

    // Returns the influence array that fits the bone count; a count other than 1 or 2 gets the
    // four-bone records.
    const void* Influences(int bones) const
    {
        return bones == 1 ? (const void*)oneBone.data() : bones == 2 ? (const void*)twoBones.data() : (const void*)fourBones.data();
    }

    // The skinning stream of the channel set: the 40-byte vertices repacked.
    std::vector<float> SkinStream(int channels) const
    {
        // 3, 6 or 10 floats. Each shorter vertex is a prefix of the 40-byte one, so one copy from
        // its start does the repacking.
        const int floats = SkinVertexSize(channels) / 4;
        std::vector<float> stream(kVertexCount * floats);
        for (int v = 0; v < kVertexCount; ++v)
            std::memcpy(&stream[v * floats], &skinInput[v * 10], floats * 4);
        return stream;
    }

    static constexpr int kMeshStride = 60;
    std::vector<Matrix4x4f> palette;
    std::vector<float> skinInput;
    std::vector<int32_t> oneBone;
    std::vector<BoneInfluence2> twoBones;
    std::vector<BoneInfluence> fourBones;
    std::vector<unsigned char> meshInput;
    Matrix4x4f matrix;
};
}  // namespace

TEST_F(VertexKernels, EverySkinKernelEqualsItsScalarFormBitForBit)
{
    // Pairs each kernel with the scalar form for the same bone count and channel set: 0 is
    // position, 1 adds the normal, 2 adds the tangent.
    struct Kernel
    {
        int bones, channels;
        SkinFunc vector, portable;
    } kernels[] = {
        { 1, 0, SkinKernel<1, 0>, scalar::SkinKernel<1, 0> }, { 1, 1, SkinKernel<1, 1>, scalar::SkinKernel<1, 1> },
        { 1, 2, SkinKernel<1, 2>, scalar::SkinKernel<1, 2> }, { 2, 0, SkinKernel<2, 0>, scalar::SkinKernel<2, 0> },
        { 2, 1, SkinKernel<2, 1>, scalar::SkinKernel<2, 1> }, { 2, 2, SkinKernel<2, 2>, scalar::SkinKernel<2, 2> },
        { 4, 0, SkinKernel<4, 0>, scalar::SkinKernel<4, 0> }, { 4, 1, SkinKernel<4, 1>, scalar::SkinKernel<4, 1> },
        { 4, 2, SkinKernel<4, 2>, scalar::SkinKernel<4, 2> },
        // The four-lane forms, which the ones above use on a processor without the 512-bit unit.
        { 4, 0, sse2::SkinKernel<4, 0>, scalar::SkinKernel<4, 0> },
        { 4, 1, sse2::SkinKernel<4, 1>, scalar::SkinKernel<4, 1> },
        { 4, 2, sse2::SkinKernel<4, 2>, scalar::SkinKernel<4, 2> },
    };
    for (const Kernel& k : kernels)
    {
        SCOPED_TRACE(::testing::Message() << k.bones << " bones, channel set " << k.channels);
        const std::vector<float> in = SkinStream(k.channels);
        const size_t bytes = in.size() * sizeof(float);
        GuardedBuffer vectorOut(bytes), scalarOut(bytes);
        k.vector(palette.data(), in.data(), in.data() + in.size(), Influences(k.bones), vectorOut.data());
        k.portable(palette.data(), in.data(), in.data() + in.size(), Influences(k.bones), scalarOut.data());
        EXPECT_TRUE(vectorOut.GuardIntact());
        EXPECT_TRUE(scalarOut.GuardIntact());
        // A byte comparison is stricter than comparing floats: it also tells -0 from +0. A change
        // to the order of operations in one form therefore has to be made in the other as well.
        EXPECT_EQ(std::memcmp(vectorOut.data(), scalarOut.data(), bytes), 0);

        // Spot-check the scalar form against the blended matrix applied directly.
        const int floats = SkinVertexSize(k.channels) / 4;
        for (int v : { 0, 4321, kVertexCount - 1 })
        {
            // The reference blends the bone matrices element by element and transforms with the
            // result; with one bone the palette matrix is used as it is.
            Matrix4x4f blended;
            if (k.bones == 1)
                blended = palette[oneBone[v]];
            else
                for (int e = 0; e < 16; ++e)
                    blended[e] = k.bones == 2 ? twoBones[v].weight[0] * palette[twoBones[v].boneIndex[0]][e] +
                                                    twoBones[v].weight[1] * palette[twoBones[v].boneIndex[1]][e]
                                              : ((fourBones[v].weight[0] * palette[fourBones[v].boneIndex[0]][e] +
                                                  fourBones[v].weight[1] * palette[fourBones[v].boneIndex[1]][e]) +
                                                 fourBones[v].weight[2] * palette[fourBones[v].boneIndex[2]][e]) +
                                                    fourBones[v].weight[3] * palette[fourBones[v].boneIndex[3]][e];
            const float* src = &in[v * floats];
            const float* dst = (const float*)scalarOut.data() + v * floats;
            // Positions reach values in the hundreds while normals stay within a few units, hence
            // the coarser tolerance here.
            EXPECT_TRUE(VectorNear(Vector3f(dst), blended.MultiplyPoint3(Vector3f(src)), 1e-3f));
            if (k.channels >= 1)
            {
                // Normals are transformed by the blend itself, without translation, and are not
                // normalised again.
                EXPECT_TRUE(VectorNear(Vector3f(dst + 3), blended.MultiplyVector3(Vector3f(src + 3)), 1e-4f));
            }
            if (k.channels == 2)
            {
                EXPECT_TRUE(VectorNear(Vector3f(dst + 6), blended.MultiplyVector3(Vector3f(src + 6)), 1e-4f));
                EXPECT_EQ(dst[9], src[9]);
            }
        }
    }
}

TEST_F(VertexKernels, EveryTransformKernelEqualsItsScalarFormBitForBit)
{
    const unsigned char* in = meshInput.data();
    const unsigned char* end = in + meshInput.size();
    for (int index = 0; index < 18; ++index)
    {
        // The table is ordered by channel set first and copied size second, in steps of 4 bytes
        // from 0 to 20. Index 14 gives set 2 and 8 bytes.
        const int channels = index / 6, copyBytes = (index % 6) * 4;
        SCOPED_TRACE(::testing::Message() << "channel set " << channels << ", " << copyBytes << " copied bytes");
        const int outSize = (channels == 0 ? 12 : channels == 1 ? 24 : 40) + copyBytes;
        const size_t bytes = (size_t)outSize * kVertexCount;
        GuardedBuffer vectorOut(bytes), scalarOut(bytes);
        // in + 24 is where the copied bytes start and in + 44 where the tangent starts; both
        // advance by the same stride as the position.
        TransformVertexKernelTable[index](in, end, in + 24, matrix, vectorOut.data(), kMeshStride, in + 44);
        scalar::TransformVertexKernelTable[index](in, end, in + 24, matrix, scalarOut.data(), kMeshStride, in + 44);
        EXPECT_TRUE(vectorOut.GuardIntact());
        EXPECT_TRUE(scalarOut.GuardIntact());
        EXPECT_EQ(std::memcmp(vectorOut.data(), scalarOut.data(), bytes), 0);

        for (int v : { 0, 777, kVertexCount - 1 })
        {
            const unsigned char* src = in + v * kMeshStride;
            const unsigned char* dst = scalarOut.data() + v * outSize;
            EXPECT_EQ(Vector3f((const float*)dst), matrix.MultiplyPoint3(Vector3f((const float*)src)));
            // offset walks through the output layout: position, normal if present, copied bytes,
            // tangent. For set 2 with 20 copied bytes the tangent lands at 24 + 20 = 44.
            int offset = 12;
            if (channels >= 1)
            {
                EXPECT_EQ(Vector3f((const float*)(dst + 12)), matrix.MultiplyVector3(Vector3f((const float*)(src + 12))));
                offset = 24;
            }
            EXPECT_EQ(std::memcmp(dst + offset, src + 24, copyBytes), 0);
            if (channels == 2)
            {
                const float* t = (const float*)(src + 44);
                const float* outT = (const float*)(dst + offset + copyBytes);
                EXPECT_EQ(Vector3f(outT), matrix.MultiplyVector3(Vector3f(t)));
                EXPECT_EQ(outT[3], t[3]);
            }
        }
    }
    // The table's entries are the named kernels.
    EXPECT_EQ(TransformVertexKernelTable[6 * 2 + 2], (TransformVertexKernelFunc)(TransformVertexKernel<2, 8>));
    EXPECT_EQ(scalar::TransformVertexKernelTable[6 + 5], (TransformVertexKernelFunc)(scalar::TransformVertexKernel<1, 20>));
}

TEST_F(VertexKernels, SpriteTransformEqualsItsScalarFormBitForBit)
{
    // 20-byte sprite vertices (position, uv) taken from the mesh data.
    std::vector<unsigned char> sprites(kVertexCount * 20);
    // The first 20 bytes of a mesh vertex are its position and two floats of its normal, which
    // serve as uv here.
    for (int v = 0; v < kVertexCount; ++v)
        std::memcpy(&sprites[v * 20], &meshInput[v * kMeshStride], 20);
    // Output vertices grow from 20 to 24 bytes, since the constant colour is inserted: 12 + 4 + 8.
    const size_t bytes = (size_t)kVertexCount * 24;
    GuardedBuffer vectorOut(bytes), scalarOut(bytes);
    const uint32_t colour = 0x80FF40C0u;
    TransformSpriteVertices(sprites.data(), sprites.data() + sprites.size(), sprites.data() + 12, matrix, vectorOut.data(), 20,
                            colour);
    scalar::TransformSpriteVertices(sprites.data(), sprites.data() + sprites.size(), sprites.data() + 12, matrix,
                                    scalarOut.data(), 20, colour);
    EXPECT_TRUE(vectorOut.GuardIntact());
    EXPECT_TRUE(scalarOut.GuardIntact());
    EXPECT_EQ(std::memcmp(vectorOut.data(), scalarOut.data(), bytes), 0);
}

TEST_F(VertexKernels, MatrixKernelsEqualTheirScalarFormsAndAllowAliasing)
{
    TestRandom random(5);
    std::vector<Matrix4x4f> a(64), b(64), base(1);
    for (Matrix4x4f& m : a)
        for (int e = 0; e < 16; ++e)
            m[e] = random.Range(-10, 10);
    for (Matrix4x4f& m : b)
        for (int e = 0; e < 16; ++e)
            m[e] = random.Range(-10, 10);
    base[0] = palette[3];

    auto bitsEqual = [](const Matrix4x4f& x, const Matrix4x4f& y) { return std::memcmp(&x, &y, sizeof(x)) == 0; };

    for (int i = 0; i < 64; ++i)
    {
        Matrix4x4f v, s;
        MultiplyMatrices4x4(&a[i], &b[i], &v);
        scalar::MultiplyMatrices4x4(&a[i], &b[i], &s);
        EXPECT_TRUE(bitsEqual(v, s));
        // Reference product, element by element.
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                EXPECT_EQ(s.Get(r, c), ((a[i].Get(r, 0) * b[i].Get(0, c) + a[i].Get(r, 1) * b[i].Get(1, c)) +
                                        a[i].Get(r, 2) * b[i].Get(2, c)) +
                                           a[i].Get(r, 3) * b[i].Get(3, c));

        for (auto multiply : { MultiplyMatrices4x4, scalar::MultiplyMatrices4x4 })
        {
            // The output overlaps first the left and then the right operand. A kernel that stored
            // part of the result before reading the inputs it still needs would spoil the product.
            // lhs is restored in between because the first call overwrote it.
            Matrix4x4f lhs = a[i], rhs = b[i];
            multiply(&lhs, &rhs, &lhs);
            EXPECT_TRUE(bitsEqual(lhs, s));
            lhs = a[i];
            multiply(&lhs, &rhs, &rhs);
            EXPECT_TRUE(bitsEqual(rhs, s));
        }

        Matrix4x4f tv = a[i], ts;
        // In place for the vector form, from a separate source for the scalar form, so one
        // comparison covers aliasing too.
        TransposeMatrix4x4(&tv, &tv);
        scalar::TransposeMatrix4x4(&a[i], &ts);
        EXPECT_TRUE(bitsEqual(tv, ts));
        EXPECT_EQ(ts.Get(1, 3), a[i].Get(3, 1));
        Matrix4x4f copy;
        CopyMatrix4x4(&a[i], &copy);
        EXPECT_TRUE(bitsEqual(copy, a[i]));
    }

    // The array products come in the dispatched form (the 16-lane one where the processor has it)
    // and the four-lane form; both must give the scalar bits.
    typedef void (*ArrayProduct)(const Matrix4x4f*, const Matrix4x4f*, Matrix4x4f*, int);
    typedef void (*ArrayProductWithBase)(const Matrix4x4f*, const Matrix4x4f*, const Matrix4x4f*, Matrix4x4f*, int);
    const ArrayProduct arrayProducts[] = { MultiplyMatrixArray4x4, sse2::MultiplyMatrixArray4x4 };
    const ArrayProductWithBase withBaseProducts[] = { MultiplyMatrixArrayWithBase, sse2::MultiplyMatrixArrayWithBase };

    std::vector<Matrix4x4f> vOut(64), sOut(64);
    scalar::MultiplyMatrixArray4x4(a.data(), b.data(), sOut.data(), 64);
    for (ArrayProduct multiply : arrayProducts)
    {
        std::fill(vOut.begin(), vOut.end(), Matrix4x4f());
        multiply(a.data(), b.data(), vOut.data(), 64);
        EXPECT_EQ(std::memcmp(vOut.data(), sOut.data(), 64 * sizeof(Matrix4x4f)), 0);
    }

    scalar::MultiplyMatrixArrayWithBase(base.data(), a.data(), b.data(), sOut.data(), 64);
    for (int i = 0; i < 64; ++i)
    {
        Matrix4x4f t, expected;
        scalar::MultiplyMatrices4x4(&a[i], &b[i], &t);
        // The grouping is base · (a · b). Float products are not associative in their last bits,
        // so (base · a) · b would not match bit for bit in general.
        scalar::MultiplyMatrices4x4(&base[0], &t, &expected);
        EXPECT_TRUE(bitsEqual(sOut[i], expected));
    }
    // The bone palette is computed in place: out is the same array as a.
    std::vector<Matrix4x4f> inPlace;
    for (ArrayProductWithBase multiply : withBaseProducts)
    {
        std::fill(vOut.begin(), vOut.end(), Matrix4x4f());
        multiply(base.data(), a.data(), b.data(), vOut.data(), 64);
        EXPECT_EQ(std::memcmp(vOut.data(), sOut.data(), 64 * sizeof(Matrix4x4f)), 0);
        // Reloaded on each pass, since the call below overwrites its own input.
        inPlace = a;
        multiply(base.data(), inPlace.data(), b.data(), inPlace.data(), 64);
        EXPECT_EQ(std::memcmp(inPlace.data(), sOut.data(), 64 * sizeof(Matrix4x4f)), 0);
    }
    inPlace = a;
    scalar::MultiplyMatrixArrayWithBase(base.data(), inPlace.data(), b.data(), inPlace.data(), 64);
    EXPECT_EQ(std::memcmp(inPlace.data(), sOut.data(), 64 * sizeof(Matrix4x4f)), 0);
}

TEST(VertexKernelCases, OneBoneIdentityCopiesEveryChannel)
{
    Matrix4x4f palette[2];
    palette[0].SetTranslate(Vector3f(9, 9, 9));
    palette[1].SetIdentity();
    // Two 40-byte vertices of ten floats: position, normal, tangent and sign. Both use bone 1, so
    // the translation in palette[0] must not show up.
    const float in[20] = { 1, 2, 3, 0, 1, 0, 1, 0, 0, -1, -4, 5, 6, 0, 0, 1, 0, 1, 0, 1 };
    const int32_t bones[2] = { 1, 1 };
    for (SkinFunc skin : { SkinKernel<1, 2>, scalar::SkinKernel<1, 2> })
    {
        float out[20];
        skin(palette, in, in + 20, bones, out);
        EXPECT_EQ(std::memcmp(in, out, sizeof(in)), 0);
    }
}

TEST(VertexKernelCases, TwoBoneHalfWeightsMovePositionsHalfway)
{
    Matrix4x4f palette[2];
    palette[0].SetTranslate(Vector3f(2, 0, 0));
    palette[1].SetIdentity();
    const float in[10] = { 1, 2, 3, 0, 0, 1, 1, 0, 0, -1 };
    // Half of a shift by 2 plus half of none moves x from 1 to 1 + 0.5 · 2 = 2; the normal and
    // tangent directions are unaffected by the shift.
    const BoneInfluence2 influence = { { 0.5f, 0.5f }, { 0, 1 } };
    for (SkinFunc skin : { SkinKernel<2, 2>, scalar::SkinKernel<2, 2> })
    {
        float out[10];
        skin(palette, in, in + 10, &influence, out);
        EXPECT_EQ(Vector3f(out), Vector3f(2, 2, 3));
        EXPECT_EQ(Vector3f(out + 3), Vector3f(0, 0, 1));
        EXPECT_EQ(Vector3f(out + 6), Vector3f(1, 0, 0));
        EXPECT_EQ(out[9], -1.0f);
    }
}

TEST(VertexKernelCases, TransformCopiesColourAndUvAfterPosition)
{
    // No normals, 12 copied bytes (colour and uv): 24-byte output vertices.
    struct Vertex
    {
        float position[3];
        uint32_t colour;
        float uv[2];
    } in[2] = { { { 1, 2, 3 }, 0xFF00FF00u, { 0.25f, 0.75f } }, { { -1, 0, 4 }, 0x11223344u, { 1, 0 } } };
    Matrix4x4f m;
    m.SetTranslate(Vector3f(10, 20, 30));
    // Entry 3 is channel set 0 with 3 · 4 = 12 copied bytes.
    for (TransformVertexKernelFunc k : { TransformVertexKernelTable[3], scalar::TransformVertexKernelTable[3] })
    {
        // Two vertices of 12 + 12 bytes make 48, followed by 8 guard bytes.
        unsigned char out[48 + 8];
        std::memset(out, kGuard, sizeof(out));
        // Channel set 0 has no tangent, so the tangent pointer may be null.
        k(in, in + 2, &in[0].colour, m, out, sizeof(Vertex), nullptr);
        for (int v = 0; v < 2; ++v)
        {
            EXPECT_EQ(Vector3f((const float*)(out + v * 24)), m.MultiplyPoint3(Vector3f(in[v].position)));
            EXPECT_EQ(std::memcmp(out + v * 24 + 12, &in[v].colour, 12), 0);
        }
        for (int i = 48; i < 56; ++i)
            EXPECT_EQ(out[i], kGuard);
    }
}

TEST(VertexKernelCases, SpriteVerticesCarryTheColourBetweenPositionAndUv)
{
    const float in[10] = { 1, 2, 3, 0.5f, 0.25f, -4, 5, 6, 1, 0 };
    const uint32_t green = 0xFF00FF00u;  // bytes r 0, g 255, b 0, a 255
    Matrix4x4f m;
    m.SetIdentity();
    for (auto sprite : { TransformSpriteVertices, scalar::TransformSpriteVertices })
    {
        unsigned char out[48];
        // The input is five floats per vertex, 20 bytes; in + 3 points at the first uv.
        sprite(in, in + 10, in + 3, m, out, 20, green);
        for (int v = 0; v < 2; ++v)
        {
            EXPECT_EQ(std::memcmp(out + v * 24, in + v * 5, 12), 0);
            const unsigned char expectedColour[4] = { 0, 255, 0, 255 };
            EXPECT_EQ(std::memcmp(out + v * 24 + 12, expectedColour, 4), 0);
            EXPECT_EQ(std::memcmp(out + v * 24 + 16, in + v * 5 + 3, 8), 0);
        }
    }
}
