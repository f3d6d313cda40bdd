/*
 * Tests how the lights that reach one object are divided into pixel lights, vertex lights and
 * spherical harmonics. The fixture fills a CulledLightList and an index array by hand, and the
 * selection writes a block into a byte buffer, with the light pointers behind it. Since the
 * fixture sets importance directly, each test can predict the order and where the pixel budget
 * cuts it. The vertex-lit path and the handling of the main directional light use the same list
 * and buffer.
 */
#include <cmath>

#include "gfx/gles20/GraphicsCaps.h"
#include "render/lights/LightSelection.h"
#include "render/lights/tests/LightsTestSupport.h"

namespace
{
// Point lights at the object (attenuation 1) of colour 2 so that the importance is 2 × intensity.
class SelectionTest : public LightsTest
{
protected:
    Light* AddPoint(float importance, int renderMode = kLightRenderAuto)
    {
        Light* light = MakeLight(kLightPoint);
        light->SetColor(ColorRGBAf(2, 2, 2, 1));
        // The colour contributes the factor 2, so an importance of 10 needs an intensity of 5.
        light->SetIntensity(importance / 2.0f);
        light->SetRenderMode(renderMode);
        m_List.Append() = CulledEntryFor(*light);
        // The list, its count for the kind and the object's index array are filled separately here
        // and must stay in step; the index pushed is that of the entry just appended.
        m_List.counts[kCulledOnScreenPoint]++;
        m_Indices.push_back(m_List.Size() - 1);
        return light;
    }
    const ObjectLightBlock& Select(const ForwardLightOptions& options)
    {
        // The returned reference points into m_Buffer, so the next Select call invalidates it. The
        // selection hands back an offset and not a pointer, because a growing buffer may move.
        m_Buffer.clear();
        const size_t offset = SelectForwardLights(m_Buffer, m_Indices.data(), (int)m_Indices.size(), m_List, m_Object,
                                                  options);
        return *reinterpret_cast<const ObjectLightBlock*>(m_Buffer.data() + offset);
    }

    CulledLightList m_List;
    dynamic_array<int> m_Indices{kMemTempAlloc};
    dynamic_array<uint8_t> m_Buffer{kMemTempAlloc};
    LightSelectionObject m_Object;
};
}  // namespace

TEST_F(SelectionTest, AmbientOnlyFillsTheFirstCoefficient)
{
    ForwardLightOptions options;
    options.ambient = ColorRGBAf(0.1f, 0.2f, 0.3f, 1);
    const ObjectLightBlock& block = Select(options);
    // The coefficients are stored by channel within each coefficient: sh[0], sh[1] and sh[2] are
    // red, green and blue of coefficient 0, and coefficient k starts at sh[3 * k].
    EXPECT_FLOAT_EQ(0.1f * 3.5449078f, block.sh[0]);
    EXPECT_FLOAT_EQ(0.2f * 3.5449078f, block.sh[1]);
    EXPECT_FLOAT_EQ(0.3f * 3.5449078f, block.sh[2]);
    for (int i = 3; i < kLightProbeCoefficientCount; ++i)
        EXPECT_EQ(0.0f, block.sh[i]) << i;
    EXPECT_EQ(nullptr, block.mainLight);
    EXPECT_EQ(0, block.pixelLightCount);
    EXPECT_EQ(0, block.vertexLightCount);
    EXPECT_EQ(1.0f, block.pixelFade);
    EXPECT_EQ(1.0f, block.vertexFade);
    EXPECT_EQ(sizeof(ObjectLightBlock), m_Buffer.size()) << "no light pointers follow the block";
}

TEST_F(SelectionTest, TheLastPixelLightIsCrossFadedIntoTheVertexLights)
{
    Light* l10 = AddPoint(10);
    Light* l6 = AddPoint(6);
    Light* l5 = AddPoint(5);
    Light* l1 = AddPoint(1);
    ForwardLightOptions options;
    options.pixelLightCount = 2;
    const ObjectLightBlock& block = Select(options);
    // The fade shows how far the last pixel light (6) stands above the first light left out (5),
    // relative to the strongest (10): 1 / 5.001, about 0.2. It nears 0 as the two become equal, so
    // lights can swap places without a visible jump.
    EXPECT_NEAR((6.0f - 5.0f) / (10.0f - 5.0f + 0.001f), block.pixelFade, 1e-4f);
    ASSERT_EQ(2, block.pixelLightCount);
    // Four lights give 2 + 3 entries, because the light with importance 6 is in both lists while
    // it is cross-faded.
    ASSERT_EQ(3, block.vertexLightCount);
    EXPECT_EQ(l10, block.GetLights()[0]->light);
    EXPECT_EQ(l6, block.GetLights()[1]->light);
    EXPECT_EQ(l6, block.GetVertexLights()[0]->light) << "both the last pixel and the first vertex light";
    EXPECT_EQ(l5, block.GetVertexLights()[1]->light);
    EXPECT_EQ(l1, block.GetVertexLights()[2]->light);
    EXPECT_EQ(1.0f, block.vertexFade);
}

TEST_F(SelectionTest, RenderModesForceOrForbidPixelLights)
{
    struct Case
    {
        int mode;
        int pixelLightCount;
        bool noPixelLights;
        int wantPixel, wantVertex;
    };
    // A forced pixel light ignores a budget of 0 but still gives way to noPixelLights, and a
    // vertex light stays one however large the budget. Only the automatic mode follows the budget.
    const Case cases[] = {
        {kLightRenderPixel, 0, false, 1, 0},
        {kLightRenderPixel, 0, true, 0, 1},
        {kLightRenderVertex, 4, false, 0, 1},
        {kLightRenderAuto, 4, false, 1, 0},
        {kLightRenderAuto, 0, false, 0, 1},
    };
    for (const Case& c : cases)
    {
        // List and indices are emptied together, since an old index would point to an entry that
        // no longer exists.
        m_List.Clear();
        m_Indices.clear();
        AddPoint(3, c.mode);
        ForwardLightOptions options;
        options.pixelLightCount = c.pixelLightCount;
        options.noPixelLights = c.noPixelLights;
        const ObjectLightBlock& block = Select(options);
        EXPECT_EQ(c.wantPixel, block.pixelLightCount) << "mode " << c.mode << " budget " << c.pixelLightCount;
        EXPECT_EQ(c.wantVertex, block.vertexLightCount) << "mode " << c.mode << " budget " << c.pixelLightCount;
    }
}

TEST_F(SelectionTest, AFifthVertexCandidateGoesIntoTheSH)
{
    // The importances run from 5 down to 1. With no pixel budget the first four lights fill the
    // vertex slots, and the one with importance 1 is left for the spherical harmonics.
    for (int i = 0; i < 5; ++i)
        AddPoint(5.0f - i)->GetGameObject().QueryTransform()->SetPosition(Vector3f(0, 1, 0));
    ForwardLightOptions options;
    options.pixelLightCount = 0;
    const ObjectLightBlock& block = Select(options);
    EXPECT_EQ(4, block.vertexLightCount);
    EXPECT_GT(block.sh[0], 0.0f) << "no ambient given: all of it is the fifth light";
    EXPECT_LT(block.sh[3 * 1], 0.0f) << "a light above adds -0.488603 y to coefficient 1";
    EXPECT_EQ(0.0f, block.sh[3 * 3]) << "nothing along x";
}

TEST_F(SelectionTest, LightmappedObjectsDropTheirNonPixelLights)
{
    AddPoint(4);
    AddPoint(3);
    ForwardLightOptions options;
    // One light takes the single pixel slot. The other would normally become a vertex light, but
    // for a lightmapped object it goes neither there nor into the coefficients.
    options.pixelLightCount = 1;
    options.lightmapped = true;
    const ObjectLightBlock& block = Select(options);
    EXPECT_EQ(1, block.pixelLightCount);
    EXPECT_EQ(0, block.vertexLightCount);
    for (float v : block.sh)
        EXPECT_EQ(0.0f, v);
}

TEST_F(SelectionTest, TheVertexLitFallbackListsAtMostTheDeviceLimit)
{
    for (int i = 0; i < 10; ++i)
        AddPoint(10.0f - i);
    ForwardLightOptions options;
    options.vertexLitFallback = true;
    EXPECT_EQ(4, Select(options).vertexLightCount) << "the OpenGL ES 2.0 device's four lights";
    // gGraphicsCaps is global, so the old limit is put back at the end for the tests that follow.
    // Raising it to 10 shows that the list still stops at 8.
    const int saved = gGraphicsCaps.maxLights;
    gGraphicsCaps.maxLights = 10;
    const ObjectLightBlock& block = Select(options);
    EXPECT_EQ(8, block.vertexLightCount);
    for (float v : block.sh)
        EXPECT_EQ(0.0f, v);
    // From here on `block` must not be read: its storage in the buffer is reused for the vertex
    // light block.
    m_Buffer.clear();
    const size_t offset = SelectVertexLitLights(m_Buffer, m_Indices.data(), (int)m_Indices.size(), m_List, m_Object);
    const VertexLightBlock& list = *reinterpret_cast<const VertexLightBlock*>(m_Buffer.data() + offset);
    EXPECT_EQ(8, list.count);
    EXPECT_FLOAT_EQ(5.0f, list.GetLights()[0]->light->GetIntensity()) << "most important first";
    gGraphicsCaps.maxLights = saved;
}

TEST_F(SelectionTest, TheMainDirectionalLightComesFromTheList)
{
    Light* sun = MakeLight(kLightDirectionalType);
    m_List.Append() = CulledEntryFor(*sun);
    m_List.counts[kCulledDirectional] = 1;
    m_List.hasMainLight = true;
    // The main light has to be entry 0 of the list, so it is appended before AddPoint, which then
    // adds index 1.
    m_Indices.push_back(0);
    AddPoint(2);
    ForwardLightOptions options;
    options.pixelLightCount = 1;
    const ObjectLightBlock& block = Select(options);
    ASSERT_NE(nullptr, block.mainLight);
    EXPECT_EQ(sun, block.mainLight->light);
    EXPECT_EQ(1, block.pixelLightCount) << "the main light is not counted again";

    m_Object.layer = 3;
    sun->SetCullingMask(~(1u << 3));
    // The list entry holds its own culling mask, so changing the light alone would not reach the
    // selection; a new cull would normally refresh it.
    m_List[0].cullingMask = sun->GetCullingMask();
    m_Indices.erase(m_Indices.begin());  // the object's lights do not include it either
    const ObjectLightBlock& masked = Select(options);
    EXPECT_EQ(nullptr, masked.mainLight) << "the layer is not lit by it";
}
