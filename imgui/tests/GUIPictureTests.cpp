// GUI drawing on a real device: a nine-sliced button background through the GUI shaders of
// builtin/shaders, clipped by the clip texture, read back at named points and written as a frame.
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "gfx/image/TextureFormat.h"
#include "gfx/tests/ShaderTestSupport.h"
#include "textures/Texture2D.h"
#include "imgui/GUIContent.h"
#include "imgui/GUIControls.h"
#include "imgui/GUIDrawing.h"
#include "imgui/GUIStyle.h"
#include "imgui/IMGUIManager.h"
#include "imgui/IMGUIState.h"

namespace
{
// The two colours differ by well over the 2 steps of tolerance in Is, so a pixel can match at most
// one of them.
const unsigned char kFrame[4] = {200, 40, 40, 255};
const unsigned char kFill[4] = {40, 160, 60, 255};

class GUIPictureTest : public ShaderTest
{
protected:
    void SetUp() override
    {
        ShaderTest::SetUp();
        // The lookup lambda captures nothing and finds the fixture through this static, so it must
        // be set before the GUI starts asking for shaders.
        s_Self = this;
        SetGUIShaderLookup([](const char* name) { return s_Self->ShaderFromData(name); });
        StopImmediateGUI();
        StartImmediateGUI();
    }
    void TearDown() override
    {
        // The GUI is restarted before the lookup goes, leaving a freshly started state for
        // whatever runs next in the process. The texture is deleted while the base fixture is
        // still up.
        StopImmediateGUI();
        StartImmediateGUI();
        SetGUIShaderLookup(nullptr);
        if (m_Background != nullptr)
            DeleteObject(m_Background);
        ShaderTest::TearDown();
    }

    Shader* ShaderFromData(const char* name)
    {
        std::ifstream in(std::string(QUARN_SOURCE_DIR) + "/builtin/shaders/" + name);
        std::stringstream text;
        text << in.rdbuf();
        // A file that cannot be opened leaves the text empty and gives nullptr rather than a
        // shader built from nothing.
        return text.str().empty() ? nullptr : NewShader(text.str().c_str());
    }

    // 8 × 8: a two-texel frame around the fill, point-sampled.
    Texture2D* MakeBackground()
    {
        m_Background = CreateTexture2D();
        m_Background->InitTexture(8, 8, kTexFormatRGBA32, 0, 1, 0);
        unsigned char* texels = m_Background->GetRawImageData();
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
            {
                // Texels 0, 1, 6 and 7 of each axis are frame, which leaves the 4 × 4 fill at
                // texels 2 to 5.
                const bool frame = x < 2 || y < 2 || x > 5 || y > 5;
                std::memcpy(texels + (y * 8 + x) * 4, frame ? kFrame : kFill, 4);
            }
        m_Background->SetFilterMode(0);
        m_Background->UploadTexture(false);
        return m_Background;
    }

    static GUIPictureTest* s_Self;
    Texture2D* m_Background = nullptr;
};
GUIPictureTest* GUIPictureTest::s_Self = nullptr;

// Compares red, green and blue only, each within 2 steps, so rounding on the device passes and
// alpha is ignored.
bool Is(const unsigned char* pixel, const unsigned char* colour)
{
    for (int i = 0; i < 3; ++i)
        if (std::abs((int)pixel[i] - (int)colour[i]) > 2)
            return false;
    return true;
}

TEST_F(GUIPictureTest, AButtonBackgroundIsNineSlicedAndClipped)
{
    GUIStyle style;
    style.m_States[0].background = MakeBackground()->GetInstanceID();
    // Borders of 4 on an 8 × 8 texture use up all its texels: the corners are drawn one texel to a
    // pixel, and the stretched middle has no texels of its own. So from x = 10 the frame covers
    // pixels 10 and 11, the fill 12 and 13, and the stretch starts at 14.
    style.m_Border = RectOffset{4, 4, 4, 4};
    GUIContent content;

    struct Behaviour
    {
        GUIBehaviourLink link;
        ControlIDTable table;
        const GUIStyle* style;
        const GUIContent* content;
    } b;
    b.style = &style;
    b.content = &content;
    b.link.object = &b;
    b.link.controlIDs = [](void* o) { return &static_cast<Behaviour*>(o)->table; };
    b.link.call = [](void* o, int, int) {
        Behaviour& self = *static_cast<Behaviour*>(o);
        IMGUIState& state = GetIMGUIState();
        NativeEvent& event = state.GetEvent();
        state.clipStack.ResetForEvent(event);
        state.EnterBehaviourGUI(&self.table);
        DoButton(Rectf(10, 20, 40, 30), *self.content, *self.style);
        // A group 30 wide: the second button is cut at its right edge.
        state.clipStack.Push(event, Rectf(0, 0, 30, 64), Vector2f(0, 0), Vector2f(0, 0), false);
        // The group starts at the origin, so coordinates inside it equal those outside. The button
        // would span x 10 to 49 but the group ends at 30, which is why x = 34 must show the clear
        // colour.
        DoButton(Rectf(10, 55, 40, 6), *self.content, *self.style);
        state.clipStack.Pop(event);
        state.LeaveBehaviourGUI();
        state.clipStack.FinishEvent(event);
        return false;
    };
    GetIMGUIManager().LinkBehaviour(b.link);
    m_Device->Clear(kGfxClearAll, ColorRGBAf(0, 0, 0.25f, 1), 1.0f, 0);
    GetIMGUIManager().RunRepaint();
    // The link lives in a local, so it has to leave the manager's list before the test returns.
    b.link.Unlink();

    TestFrame frame = ReadTestFrame(64, 64);
    WriteTestFrame(frame, "imgui_button_nine_slice");
    // GUI coordinates are y down; the frame is read bottom row first.
    auto at = [&](int x, int y) { return frame.At(x, 63 - y); };
    EXPECT_TRUE(Is(at(10, 35), kFrame)) << "1 px inside the left edge";
    EXPECT_TRUE(Is(at(11, 35), kFrame)) << "the 2 px frame";
    EXPECT_TRUE(Is(at(13, 35), kFill)) << "the fill inside the border";
    EXPECT_TRUE(Is(at(14, 35), kFill)) << "the fill";
    EXPECT_TRUE(Is(at(30, 21), kFrame)) << "the top frame";
    EXPECT_TRUE(Is(at(49, 49), kFrame)) << "the lower right corner";
    // The clear colour's blue of 0.25 is 63.75 of 255, read back as about 64.
    const unsigned char clear[4] = {0, 0, 64, 255};
    EXPECT_TRUE(Is(at(9, 35), clear)) << "left of the button";
    EXPECT_TRUE(Is(at(50, 35), clear)) << "right of the button";
    EXPECT_TRUE(Is(at(30, 19), clear)) << "above the button";
    // The clipped button: drawn up to the group's edge, nothing beyond.
    EXPECT_TRUE(Is(at(11, 58), kFrame)) << "inside the group";
    EXPECT_TRUE(Is(at(34, 58), clear)) << "beyond the group's right edge";
}
}
