#include <gtest/gtest.h>

#include "gfx/device/BuiltinShaderParams.h"
#include "gfx/device/GfxDeviceStats.h"

namespace
{
class BuiltinParams : public ::testing::Test
{
protected:
    void SetUp() override { InitBuiltinParamNames(); }
    void TearDown() override { CleanupBuiltinParamNames(); }
};

TEST_F(BuiltinParams, LookupsAnswerIndicesIncludingAliases)
{
    struct Case
    {
        bool (*lookup)(const char*, int*);
        const char* name;
        int index;
    };
    const Case cases[] = {
        {IsBuiltinVector, "glstate_light2_position", 10},
        {IsBuiltinVector, "_Time", 63},
        {IsBuiltinVector, "quarn_LightColor0", 0},
        {IsBuiltinVector, "glstate_light3_spotDirection", 19},
        {IsBuiltinVector, "glstate_light1_attenuation", 25},
        {IsBuiltinVector, "_glesFogParams", 117},
        {IsBuiltinVector, "_glesFrontMaterial.emission", 110},
        {IsBuiltinMatrix, "quarn_World2Shadow", 5},
        {IsBuiltinMatrix, "_World2Shadow", 5},
        {IsBuiltinMatrix, "quarn_World2Shadow3", 8},
        {IsBuiltinMatrix, "_LightMatrix0", 14},
        {IsBuiltinInstanceMatrix, "glstate_matrix_mvp", 0},
        {IsBuiltinInstanceMatrix, "_glesNormalMatrix", 14},
        {IsBuiltinInstanceVector, "quarn_Scale", 0},
        {IsBuiltinTexture, "white", 0},
        {IsBuiltinTexture, "quarn_RandomRotation16", 13},
    };
    for (const Case& c : cases)
    {
        int index = -99;
        EXPECT_TRUE(c.lookup(c.name, &index)) << c.name;
        EXPECT_EQ(c.index, index) << c.name;
    }
    int untouched = -99;
    EXPECT_FALSE(IsBuiltinTexture("White", &untouched)) << "case matters";
    EXPECT_FALSE(IsBuiltinVector("glstate_matrix_mvp", &untouched)) << "families are separate";
    EXPECT_FALSE(IsBuiltinMatrix(nullptr, &untouched));
    EXPECT_EQ(-99, untouched);
    EXPECT_TRUE(IsBuiltinVector("_Time"));
}

TEST_F(BuiltinParams, NamesByIndexRoundTrip)
{
    for (int i = 0; i < kShaderVecCount; ++i)
    {
        int index = -1;
        ASSERT_TRUE(IsBuiltinVector(GetBuiltinVectorName(i), &index)) << i;
        EXPECT_EQ(i, index);
    }
    EXPECT_STREQ("_DitherMaskLOD_TexelSize", GetBuiltinVectorName(99));
    EXPECT_STREQ("quarn_MatrixVP", GetBuiltinMatrixName(2));
    EXPECT_STREQ("glstate_matrix_texture7", GetBuiltinInstanceMatrixName(13));
    EXPECT_STREQ("bump", GetBuiltinTextureName(7));
    EXPECT_EQ(nullptr, GetBuiltinVectorName(kShaderVecCount));
    EXPECT_EQ(nullptr, GetBuiltinTextureName(-1));
}

TEST(BuiltinParamsTables, LookupsBeforeInitAndAfterCleanupAnswerFalse)
{
    EXPECT_FALSE(IsBuiltinVector("_Time"));
    InitBuiltinParamNames();
    InitBuiltinParamNames();
    EXPECT_TRUE(IsBuiltinVector("_Time"));
    CleanupBuiltinParamNames();
    EXPECT_FALSE(IsBuiltinVector("_Time"));
}

TEST_F(BuiltinParams, RegisterWritesOnlyBuiltinSlots)
{
    BuiltinShaderParamIndices slots;
    EXPECT_TRUE(RegisterBuiltinInstanceMatrix(slots, "glstate_matrix_mvp", 7, 4, 4));
    EXPECT_EQ(7, slots.mat[kShaderInstanceMatMVP].gpuIndex);
    EXPECT_EQ(4, slots.mat[kShaderInstanceMatMVP].cols);
    EXPECT_FALSE(RegisterBuiltinInstanceMatrix(slots, "_MyMatrix", 3, 4, 4));
    EXPECT_TRUE(RegisterBuiltinInstanceVector(slots, "quarn_Scale", 2, 3));
    EXPECT_EQ(3, slots.vec[kShaderInstanceVecScale].dim);
    EXPECT_FALSE(RegisterBuiltinInstanceVector(slots, "_Color", 1, 4));
    EXPECT_EQ(-1, slots.mat[kShaderInstanceMatMV].gpuIndex);
}

TEST(BuiltinParamValuesBlock, StartsZeroWithUnitLightPositions)
{
    BuiltinShaderParamValues values;
    for (int i = 0; i < kShaderVecCount; ++i)
    {
        const bool lightPosition = i >= kShaderVecLightPosition0 && i < kShaderVecLightPosition0 + 8;
        EXPECT_TRUE(values.GetVectorParam(i) == Vector4f(lightPosition ? 1.0f : 0.0f, 0, 0, 0)) << i;
    }
    for (int i = 0; i < kShaderMatCount; ++i)
        for (int e = 0; e < 16; ++e)
            EXPECT_EQ(0.0f, values.GetMatrixParam(i)[e]);
}

TEST(ShaderChannels, ParseIgnoresCase)
{
    EXPECT_EQ(4, ParseShaderChannel("texcoord1"));
    EXPECT_EQ(0, ParseShaderChannel("Vertex"));
    EXPECT_EQ(5, ParseShaderChannel("TANGENT"));
    EXPECT_EQ(-1, ParseShaderChannel("texcoord2"));
    EXPECT_EQ(-1, ParseShaderChannel(""));
    EXPECT_STREQ("COLOR", GetShaderChannelName(2));
}

TEST(ShaderChannels, DirectWiringFollowsTheFixedLayout)
{
    ChannelAssigns channels;
    EXPECT_TRUE(channels.IsDirectlyWired());
    EXPECT_EQ(-1, channels.GetSourceForTarget(1));
    channels.Bind(kShaderChannelVertex, kVertexCompVertex);
    channels.Bind(kShaderChannelTexCoord0, kVertexCompTexCoord0);
    EXPECT_TRUE(channels.IsDirectlyWired());
    EXPECT_EQ((1u << 1) | (1u << 5), channels.GetTargetMap());
    EXPECT_EQ((1u << 0) | (1u << 3), channels.GetSourceMap());
    channels.Bind(kShaderChannelNormal, 4);
    EXPECT_FALSE(channels.IsDirectlyWired());
    channels.Unbind(4);
    EXPECT_TRUE(channels.IsDirectlyWired());
    EXPECT_EQ(-1, channels.GetSourceForTarget(4));
    EXPECT_EQ(kShaderChannelTexCoord0, channels.GetSourceForTarget(5));
}

// ----- Frame statistics

TEST(FrameStats, ScreenBytesFromTheScreenParameters)
{
    GfxDeviceStats stats;
    EXPECT_EQ(49152, stats.screenBytes);
    EXPECT_EQ(64, stats.screenWidth);
    stats.SetScreenParams(1024, 768, 4, 4, 4, 0);
    EXPECT_EQ(9437184, stats.screenBytes);
    stats.SetScreenParams(1024, 768, 4, 4, 4, 4);
    EXPECT_EQ(28311552, stats.screenBytes);
    stats.SetScreenParams(1024, 768, 4, 4, 2, 0);
    stats.SetScreenParams(640, 480, -1, -1, -1, -1);
    EXPECT_EQ(2, stats.depthBufferBytes) << "negative values keep the previous ones";
    EXPECT_EQ(0, stats.samples);
    EXPECT_EQ(640 * 480 * (4 + 1 * (4 + 2)), stats.screenBytes);
}

TEST(FrameStats, ResetCountersLeavesScreenAndClock)
{
    GfxDeviceStats stats;
    stats.AddDrawCall(3, 9);
    stats.AddBatch(2, 4, 8, 100);
    stats.renderTargetChanges = 5;
    stats.clearTime = 7;
    stats.frameTime = 1.5;
    stats.ResetCounters();
    EXPECT_EQ(0u, stats.clearTime);
    EXPECT_EQ(0, stats.drawCalls);
    EXPECT_EQ(0, stats.triangleCount2);
    EXPECT_EQ(0, stats.batches);
    EXPECT_EQ(0u, stats.batchingTime);
    EXPECT_EQ(0, stats.renderTargetChanges);
    EXPECT_EQ(49152, stats.screenBytes);
    EXPECT_DOUBLE_EQ(1.5, stats.frameTime);
}
}
