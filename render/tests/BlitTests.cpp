/*
 * Draws through Graphics::Blit and judges the result by pixels read back from the screen. Each
 * test makes a material from a small shader text, clears to a known colour, blits and compares.
 * Shader keywords and fixed-function caches are shared beyond a single test, so the fixture resets
 * them both before and after.
 */
#include "foundation/tests/ConsoleCapture.h"
#include "gfx/material/Material.h"
#include "gfx/gles20/FixedFunctionGLES20.h"
#include "gfx/shader/Shader.h"
#include "gfx/shader/ShaderKeywords.h"
#include "gfx/tests/GfxTestSupport.h"
#include "gfx/tests/TestFrames.h"
#include "textures/RenderTexture.h"
#include "render/imagefilters/ImageFilters.h"

namespace
{
// Both passes output a constant colour, so _X needs no texture. ZTest Always lets the green pass
// cover the red one whatever depth is already stored.
const char kTwoPassShader[] =
    "Shader \"T/TwoPass\" { SubShader { Pass { ZTest Always SetTexture [_X] { constantColor (1,0,0,1) combine constant } } "
    "Pass { ZTest Always SetTexture [_X] { constantColor (0,1,0,1) combine constant } } } }";

// Only the colour is inverted; the part after the comma passes alpha through. Opaque blue
// (0,0,1,1) becomes (1,1,0,1), where inverting alpha as well would give 0 and fail the check for
// 255.
const char kInvertShader[] =
    "Shader \"T/Invert\" { Properties { _MainTex (\"T\", 2D) = \"white\" {} } SubShader { Pass { ZTest Always "
    "Cull Off ZWrite Off SetTexture [_MainTex] { combine one - texture, texture } } } }";

// Samples the centre and a point near a corner, so a quad that covers only the middle of the frame
// does not pass.
bool Is(const TestFrame& frame, int r, int g, int b)
{
    return PixelNear(frame.At(32, 32), r, g, b, 255, 1) && PixelNear(frame.At(2, 61), r, g, b, 255, 1);
}
}  // namespace

// Blit on the 64 × 64 device (the test environment has started the engine's classes).
class BlitTest : public GLES20DeviceTest
{
protected:
    void SetUp() override
    {
        GLES20DeviceTest::SetUp();
        InitBuiltinParamNames();
        ClearFixedFunctionCaches(true);
        GetEnabledShaderKeywords().Reset();
        SetPlainDrawState(*m_Device);
    }
    // The material goes before the shader it was made from, and both go before the base class
    // tears down. The null checks cover a test that stopped before making them.
    void TearDown() override
    {
        if (m_Material)
            DeleteObject(m_Material);
        if (m_Shader)
            DeleteObject(m_Shader);
        GetEnabledShaderKeywords().Reset();
        Shader::DeleteErrorShader();
        ClearFixedFunctionCaches(true);
        GLES20DeviceTest::TearDown();
    }
    // The fixture remembers one shader for TearDown to delete, so call this once per test.
    Shader* NewShader(const char* text)
    {
        ConsoleCapture quiet;
        m_Shader = static_cast<Shader*>(CreateObjectOfClass(Shader::kClassID, 0, kMemShader, kCreateObjectDefault));
        m_Shader->SetScriptText(text);
        return m_Shader;
    }
    // Needs m_Material to be set. The screen is cleared to blue first, a colour neither pass of
    // the two-pass shader draws, so a blit that draws nothing leaves blue behind.
    TestFrame BlitInto(int pass, const std::string& name)
    {
        m_Device->Clear(kGfxClearAll, ColorRGBAf(0, 0, 1, 1), 1.0f, 0);
        Graphics::Blit(nullptr, nullptr, m_Material, pass, false);
        TestFrame frame = ReadTestFrame(64, 64);
        WriteTestFrame(frame, name);
        return frame;
    }
    Material* m_Material = nullptr;
    Shader* m_Shader = nullptr;
};

TEST_F(BlitTest, PassesDrawTheFullScreenQuadAndABadPassDrawsNothing)
{
    m_Material = Material::CreateMaterial(NewShader(kTwoPassShader), 0);
    ASSERT_EQ(2, m_Material->GetPassCount());

    ConsoleCapture console;
    const TestFrame bad = BlitInto(5, "blit_invalid_pass");
    EXPECT_EQ(1, console.CountMessage("Invalid pass number for Graphics.Blit"));
    EXPECT_TRUE(Is(bad, 0, 0, 255)) << PixelText(bad.At(32, 32));
    // This has to come before the next bad pass, which logs a second message into the same
    // capture.
    EXPECT_EQ(1, console.MessageCount()) << "no other message";
    // -1 asks for all passes, so -2 is the nearest negative number that must be refused.
    EXPECT_TRUE(Is(BlitInto(-2, "blit_negative_pass"), 0, 0, 255));
    EXPECT_EQ(2, console.CountMessage("Invalid pass number for Graphics.Blit"));

    const TestFrame first = BlitInto(0, "blit_pass0_red");
    EXPECT_TRUE(Is(first, 255, 0, 0)) << PixelText(first.At(32, 32));
    const TestFrame all = BlitInto(-1, "blit_all_passes_green");  // the last pass wins
    EXPECT_TRUE(Is(all, 0, 255, 0)) << PixelText(all.At(32, 32));
}

TEST_F(BlitTest, InvertingMaterialTurnsABlueSourceYellow)
{
    m_Material = Material::CreateMaterial(NewShader(kInvertShader), 0);
    RenderTexture* source =
        static_cast<RenderTexture*>(CreateObjectOfClass(RenderTexture::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    source->ChangeWidth(64);
    source->ChangeHeight(64);
    ASSERT_TRUE(source->Create());
    RenderTexture::SetActive(source);
    m_Device->Clear(kGfxClearAll, ColorRGBAf(0, 0, 1, 1), 1.0f, 0);
    RenderTexture::SetActive(nullptr);
    // Black on the screen separates the outcomes: no draw leaves black, an uninverted copy gives
    // blue, and only the inverted source gives yellow.
    m_Device->Clear(kGfxClearAll, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
    Graphics::Blit(source, nullptr, m_Material, -1, true);
    const TestFrame frame = ReadTestFrame(64, 64);
    WriteTestFrame(frame, "blit_inverted_blue");
    EXPECT_TRUE(Is(frame, 255, 255, 0)) << PixelText(frame.At(32, 32));
    EXPECT_EQ(nullptr, m_Material->GetTexture(FastPropertyName("_MainTex"))) << "the source is not kept";
    // TearDown knows only the material and the shader, so the test deletes its own texture while
    // the device still exists.
    DeleteObject(source);
}
