/*
 * Checks what the forward-pass setup functions leave in the device's built-in shader parameters
 * and in the set of enabled keywords. The tests prepare lights, culled entries or coefficients,
 * call a setup function directly, then read the results back by parameter name or keyword index.
 * Both stores belong to the whole test process and nothing here resets them between tests, so a
 * check that something was left alone or switched off has to plant its own starting value first.
 */
#include "gfx/device/GfxDevice.h"
#include "gfx/gles20/GfxDeviceGLES20.h"
#include "gfx/shader/ShaderKeywords.h"
#include "render/lights/LightSelection.h"
#include "render/lights/LightShaderSetup.h"
#include "render/lights/RenderSettings.h"
#include "render/lights/tests/LightsTestSupport.h"

namespace
{
// Returns a copy, so a vector kept in a local does not change when a later setup call writes the
// same parameter.
Vector4f BuiltinVector(const char* name)
{
    return GetGfxDevice().GetBuiltinParamValues().GetVectorParam(BuiltinVectorIndex(name));
}

// A block with the given vertex lights after no pixel lights, in a buffer of its own.
struct BlockWithLights
{
    // The entries are only pointed to, not copied, so they must outlive this object.
    explicit BlockWithLights(std::initializer_list<const CulledLight*> vertex) : bytes(kMemTempAlloc)
    {
        // One buffer holds the block and, straight after it, one pointer per vertex light; two
        // lights add 2 × sizeof(void*) bytes to the block's size.
        bytes.resize_initialized(sizeof(ObjectLightBlock) + sizeof(void*) * vertex.size());
        ObjectLightBlock& b = block();
        b.mainLight = nullptr;
        // Fades of 1 are the neutral start; a test that wants fading overwrites them through
        // block().
        b.pixelFade = b.vertexFade = 1.0f;
        b.vertexLightCount = (int)vertex.size();
        const CulledLight** out = reinterpret_cast<const CulledLight**>(bytes.data() + sizeof(ObjectLightBlock));
        for (const CulledLight* e : vertex)
            *out++ = e;
    }
    ObjectLightBlock& block() { return *reinterpret_cast<ObjectLightBlock*>(bytes.data()); }
    dynamic_array<uint8_t> bytes;
};
}  // namespace

TEST_F(LightsTest, TwoVertexLightsFillTwoLanesAndZeroTheRest)
{
    Light* a = MakeLight(kLightPoint, Vector3f(1, 2, 3));
    a->SetRange(5);
    Light* b = MakeLight(kLightPoint, Vector3f(-1, 0, 4));
    b->SetRange(2);
    b->SetColor(ColorRGBAf(1, 0.5f, 0.25f, 1));
    const CulledLight ea = CulledEntryFor(*a), eb = CulledEntryFor(*b);
    BlockWithLights lights({&ea, &eb});
    SetupForwardBaseLights(lights.block());

    // Each lane holds 25 / range², so ranges 5 and 2 give 1 and 6.25. The unused lanes hold 1
    // here, while their positions and colours are zero.
    EXPECT_EQ(Vector4f(25.0f / 25.0f, 25.0f / 4.0f, 1, 1), BuiltinVector("quarn_4LightAtten0"));
    EXPECT_EQ(Vector4f(1, -1, 0, 0), BuiltinVector("quarn_4LightPosX0"));
    EXPECT_EQ(Vector4f(3, 4, 0, 0), BuiltinVector("quarn_4LightPosZ0"));
    EXPECT_EQ(Vector4f(2, 2, 2, 2), BuiltinVector("quarn_LightColor0")) << "2 × intensity";
    // The doubling covers all four channels, alpha included: (1, 0.5, 0.25, 1) becomes (2, 1, 0.5,
    // 2).
    EXPECT_EQ(Vector4f(2, 1, 0.5f, 2), BuiltinVector("quarn_LightColor1"));
    EXPECT_EQ(Vector4f(0, 0, 0, 0), BuiltinVector("quarn_LightColor2"));
    EXPECT_EQ(Vector4f(0, 0, 0, 0), BuiltinVector("quarn_LightColor3"));
    EXPECT_TRUE(GetEnabledShaderKeywords().IsEnabled(GetShaderKeywordIndex("VERTEXLIGHT_ON")));
    EXPECT_EQ(Vector4f(0, 0, 0, 0), BuiltinVector("_LightColor0")) << "no main light";
}

TEST_F(LightsTest, FadesScaleTheFirstAndLastVertexLights)
{
    Light* a = MakeLight(kLightPoint);
    a->SetIntensity(3);
    Light* b = MakeLight(kLightPoint);
    const CulledLight ea = CulledEntryFor(*a), eb = CulledEntryFor(*b);
    BlockWithLights lights({&ea, &eb});
    lights.block().pixelFade = 0.25f;
    lights.block().vertexFade = 0.5f;
    SetupForwardBaseLights(lights.block());
    // The first light is scaled by one minus the pixel fade: 2 × 3 × (1 - 0.25) = 4.5. The last is
    // scaled by the vertex fade itself: 2 × 1 × 0.5 = 1.
    EXPECT_FLOAT_EQ(2.0f * 3.0f * 0.75f, BuiltinVector("quarn_LightColor0").x);
    EXPECT_FLOAT_EQ(2.0f * 0.5f, BuiltinVector("quarn_LightColor1").x);

    // One vertex light with a pixel fade of 1 takes the vertex fade.
    BlockWithLights one({&ea});
    // A lone light is both first and last. The first-light rule would give 1 - 1 = 0 and black it
    // out, so the expected 3 shows that the last-light rule wins.
    one.block().vertexFade = 0.5f;
    SetupForwardBaseLights(one.block());
    EXPECT_FLOAT_EQ(2.0f * 3.0f * 0.5f, BuiltinVector("quarn_LightColor0").x);
}

TEST_F(LightsTest, NoVertexLightsLeaveTheKeywordOffAndTheVectorsAlone)
{
    // The sevens and the enabled keyword are planted so that the checks can tell "left alone" from
    // "written" and "switched off" from "never on".
    GetGfxDevice().GetBuiltinParamValues().SetVectorParam(BuiltinVectorIndex("quarn_4LightAtten0"), Vector4f(7, 7, 7, 7));
    GetEnabledShaderKeywords().Enable(GetShaderKeywordIndex("VERTEXLIGHT_ON"));
    BlockWithLights none({});
    SetupForwardBaseLights(none.block());
    EXPECT_FALSE(GetEnabledShaderKeywords().IsEnabled(GetShaderKeywordIndex("VERTEXLIGHT_ON")));
    EXPECT_EQ(Vector4f(7, 7, 7, 7), BuiltinVector("quarn_4LightAtten0"));
}

TEST_F(LightsTest, LightMatricesByTextureKind)
{
    Light* point = MakeLight(kLightPoint, Vector3f(1, 2, 3));
    point->SetRange(5);
    SetupForwardAddLight(*point, 1.0f);
    Matrix4x4f expected;
    // Range 5 gives a scale of 1 / 5, so a point at the light's range ends up at distance 1 from
    // the origin of light space.
    expected.SetScale(Vector3f(0.2f, 0.2f, 0.2f));
    expected.MultiplyInPlace(point->GetWorldToLightMatrix());
    EXPECT_TRUE(CompareMatricesApproximately(expected, GetGfxDevice().GetBuiltinParamValues().GetMatrixParam(kShaderMatLight0), 1e-6f));
    EXPECT_EQ(Vector4f(1, 2, 3, 1), BuiltinVector("_WorldSpaceLightPos0"));
    EXPECT_TRUE(GetEnabledShaderKeywords().IsEnabled(kLightKeywordPoint));

    Light* spot = MakeLight(kLightSpot, Vector3f(0, 1, 0));
    spot->SetRange(10);
    // Half of 90 degrees is 45, whose cotangent is 1, which keeps the projection row below to the
    // plain factor 2.
    spot->SetSpotAngle(90);
    spot->UpdateDerivedValues();
    EXPECT_NEAR(1.0f, spot->GetCotanHalfSpotAngle(), 1e-6f);
    Matrix4x4f p;
    p.SetIdentity();
    // These two entries make w depend on depth alone. With the 0.1 scale for range 10, a point 5
    // units in front of the light gets w = 2 × 0.5 = 1.
    p.Get(3, 2) = 2.0f;
    p.Get(3, 3) = 0.0f;
    Matrix4x4f scale;
    scale.SetScale(Vector3f(0.1f, 0.1f, 0.1f));
    p.MultiplyInPlace(scale);
    p.MultiplyInPlace(spot->GetWorldToLightMatrix());
    Matrix4x4f out;
    spot->ComputeLightMatrix(spot->GetWorldToLightMatrix(), out);
    EXPECT_TRUE(CompareMatricesApproximately(p, out, 1e-5f));
    SetupForwardAddLight(*spot, 0.5f);
    EXPECT_TRUE(GetEnabledShaderKeywords().IsEnabled(kLightKeywordSpot));
    EXPECT_FALSE(GetEnabledShaderKeywords().IsEnabled(kLightKeywordPoint)) << "the other light keywords are cleared";
    // A white light of intensity 1 is scaled by the second argument in all four channels, without
    // the doubling that vertex light colours get.
    EXPECT_EQ(Vector4f(0.5f, 0.5f, 0.5f, 0.5f), BuiltinVector("_LightColor0"));
}

TEST_F(LightsTest, SHConstantsFromTheCoefficients)
{
    float sh[kLightProbeCoefficientCount] = {};
    // Coefficients are interleaved by channel, three floats for each. Red coefficient k holds k +
    // 1, so the factor 4 in an expectation below points to coefficient 3.
    for (int k = 0; k < 9; ++k)
        sh[k * 3 + 0] = (float)(k + 1);  // red only
    BuiltinShaderParamValues& values = GetGfxDevice().GetBuiltinParamValues();
    SetSHConstants(sh, values);
    const float c0 = 0.2820948f, c1 = 0.3257350f, c2 = 0.2731371f, c3 = 0.0788479f;
    const Vector4f ar = BuiltinVector("quarn_SHAr");
    EXPECT_FLOAT_EQ(-c1 * 4, ar.x);
    EXPECT_FLOAT_EQ(-c1 * 2, ar.y);
    EXPECT_FLOAT_EQ(c1 * 3, ar.z);
    // Coefficient 6, with value 7, is used twice: subtracted here from the constant term and added
    // with three times the weight in quarn_SHBr.z.
    EXPECT_FLOAT_EQ(c0 * 1 - c3 * 7, ar.w);
    const Vector4f br = BuiltinVector("quarn_SHBr");
    EXPECT_FLOAT_EQ(c2 * 5, br.x);
    EXPECT_FLOAT_EQ(-c2 * 6, br.y);
    EXPECT_FLOAT_EQ(3 * c3 * 7, br.z);
    EXPECT_FLOAT_EQ(-c2 * 8, br.w);
    EXPECT_EQ(Vector4f(c2 / 2 * 9, 0, 0, 1), BuiltinVector("quarn_SHC"));
    // Only red was filled, so a non-zero green vector would mean that the channel stride is mixed
    // up.
    EXPECT_EQ(Vector4f(0, 0, 0, 0), BuiltinVector("quarn_SHAg"));
}

TEST_F(LightsTest, VertexLightsStopAtTheDeviceLimit)
{
    std::vector<CulledLight> entries;
    // The reserve is needed because pointers to the elements are kept while the vector grows; a
    // reallocation would leave them dangling.
    entries.reserve(6);
    std::vector<const CulledLight*> pointers;
    for (int i = 0; i < 6; ++i)
    {
        entries.push_back(CulledEntryFor(*MakeLight(kLightPoint, Vector3f((float)i, 0, 0))));
        pointers.push_back(&entries.back());
    }
    entries[1].fade = 0.5f;
    SetupVertexLights((int)pointers.size(), pointers.data());
    GfxDeviceGLES20& device = static_cast<GfxDeviceGLES20&>(GetGfxDevice());
    // Six lights are offered and four are taken.
    EXPECT_EQ(4, device.GetLightCount());
    EXPECT_EQ(Vector4f(0.5f, 0.5f, 0.5f, 1), BuiltinVector("quarn_LightColor1")) << "colour × fade, alpha kept";
    EXPECT_TRUE(entries[0].light->IsFixedFunctionLightValid());
}
