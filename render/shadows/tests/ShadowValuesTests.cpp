/*
 * Feeds known shadow data to the rendering code and checks what comes out. The first test writes
 * cascade matrices, split distances and spheres, then finds each built-in slot by name and reads
 * its value back from the device. The second asks for a shadow map with nothing to receive
 * shadows, and the last builds two blur shaders from their source text on disk.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <limits>
#include <sstream>

#include "gfx/device/BuiltinShaderParams.h"
#include "gfx/device/GfxDevice.h"
#include "gfx/shader/Shader.h"
#include "textures/TempRenderTexturePool.h"
#include "render/lights/LightCulling.h"
#include "render/lights/RenderSettings.h"
#include "render/shadows/ShadowKeywords.h"
#include "render/shadows/ShadowMaps.h"
#include "render/tests/CameraTestSupport.h"

namespace
{
// A uniform scale leaves s at element (0, 0), so one element is enough to tell which matrix
// reached a slot.
Matrix4x4f Scaled(float s)
{
    Matrix4x4f m;
    m.SetScale(Vector3f(s, s, s));
    return m;
}
}  // namespace

TEST_F(CameraTest, CascadeValuesGoToTheBuiltinSlots)
{
    const Matrix4x4f matrices[4] = {Scaled(1), Scaled(2), Scaled(3), Scaled(4)};
    // Five boundaries delimit four cascades: cascade i runs from splits[i] to splits[i + 1]. The
    // near vector therefore ends at 23.6 and the far vector starts at 3.6.
    const float splits[5] = {0.3f, 3.6f, 10.3f, 23.6f, 50.0f};
    const float inf = std::numeric_limits<float>::infinity();
    // The w values must arrive unchanged among the squared radii: 16 stays 16, not 256. No squared
    // distance is below negative infinity, so the last two spheres can contain no point.
    const Vector4f spheres[4] = {Vector4f(1, 2, 3, 4), Vector4f(5, 6, 7, 16), Vector4f(0, 0, 0, -inf),
                                 Vector4f(0, 0, 0, -inf)};
    SetShadowCascadeShaderParams(matrices, splits, spheres);
    const BuiltinShaderParamValues& values = GetGfxDevice().GetBuiltinParamValues();
    const char* names[3] = {"_World2Shadow1", "_World2Shadow2", "_World2Shadow3"};
    for (int i = 0; i < 3; ++i)
    {
        const int slot = BuiltinMatrixIndex(names[i]);
        ASSERT_GE(slot, 0) << names[i];
        // The names start at the second matrix, so i = 0 expects Scaled(2).
        EXPECT_FLOAT_EQ((float)(i + 2), values.GetMatrixParam(slot).Get(0, 0)) << names[i];
    }
    // The quarn_ names share the slots.
    EXPECT_EQ(BuiltinMatrixIndex("_World2Shadow2"), BuiltinMatrixIndex("quarn_World2Shadow2"));
    const Vector4f nearSplits = values.GetVectorParam(BuiltinVectorIndex("_LightSplitsNear"));
    const Vector4f farSplits = values.GetVectorParam(BuiltinVectorIndex("_LightSplitsFar"));
    EXPECT_FLOAT_EQ(0.3f, nearSplits.x);
    EXPECT_FLOAT_EQ(23.6f, nearSplits.w);
    EXPECT_FLOAT_EQ(3.6f, farSplits.x);
    EXPECT_FLOAT_EQ(50.0f, farSplits.w);
    const Vector4f sphere1 = values.GetVectorParam(BuiltinVectorIndex("quarn_ShadowSplitSpheres1"));
    EXPECT_FLOAT_EQ(7.0f, sphere1.z);
    EXPECT_FLOAT_EQ(16.0f, sphere1.w);
    const Vector4f radii = values.GetVectorParam(BuiltinVectorIndex("quarn_ShadowSplitSqRadii"));
    EXPECT_FLOAT_EQ(4.0f, radii.x);
    EXPECT_FLOAT_EQ(16.0f, radii.y);
    EXPECT_EQ(-inf, radii.z);
}

TEST_F(CameraTest, NoReceiversTakeNoShadowMap)
{
    Camera* camera = MakeCamera("Camera", 0, false);
    ShadowRenderData data;
    data.camera = camera;
    SceneCullParameters params;
    data.sceneCullParameters = &params;
    CulledLight light{};
    Matrix4x4f matrices[4];
    TempRenderTexturePool* pool = GetTempRenderTexturePool();
    // Comparing with the count from before the call keeps textures already taken elsewhere from
    // affecting the result.
    const int taken = pool != nullptr ? pool->GetTakenCount() : 0;
    EXPECT_EQ(nullptr, RenderShadowMap(data, light, MinMaxAABB(), matrices));
    if (pool != nullptr)
    {
        EXPECT_EQ(taken, pool->GetTakenCount());
    }
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(matrices[i].IsIdentity()) << i;
}

TEST_F(CameraTest, TheBlurShadersBuildOnThisDevice)
{
    for (const char* file : {"Shadow-ScreenBlur.shader", "Shadow-ScreenBlurRotated.shader"})
    {
        std::ifstream in(std::string(QUARN_BUILTIN_DIR "/shaders/") + file, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        Shader* shader = static_cast<Shader*>(CreateObjectOfClass(Shader::kClassID, 0, kMemShader, kCreateObjectDefault));
        // A failed expectation does not leave the loop, so the shader is still destroyed and the
        // other file is still tried.
        EXPECT_TRUE(shader->SetScriptText(text.str().c_str())) << file;
        Destroy(shader);
    }
}
