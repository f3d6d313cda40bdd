// The default GUI skin from its source: the generated textures, and borders that must fit them.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "core/Object.h"
#include "foundation/tests/TempDirectory.h"
#include "textures/Texture2D.h"
#include "tools/databuild/BuiltinGUISkin.h"
#include "tools/databuild/ScriptHost.h"
#include "tools/databuild/tests/TestEnvironment.h"

namespace
{
class BuiltinGUISkinTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(TestScriptHost().Start(TestScriptAssemblies(), error)) << error;
    }
    void TearDown() override
    {
        for (BuiltinTextObject& made : m_Made)
            DeleteObject(made.object);
    }
    bool Make(const std::string& path, std::string& error) { return MakeBuiltinGUISkin(path, m_Made, error); }
    Texture2D* Texture(const char* name) const
    {
        for (const BuiltinTextObject& made : m_Made)
            if (Texture2D* texture = dynamic_cast<Texture2D*>(made.object))
                if (std::strcmp(texture->GetName(), name) == 0)
                    return texture;
        return nullptr;
    }

    std::string Write(const std::string& text) const
    {
        const std::string path = (m_Folder / "skin.yaml").c_str();
        std::ofstream(path) << text;
        return path;
    }

    TempDirectory m_Folder;
    std::vector<BuiltinTextObject> m_Made;
};

// Two textures (12 x 12 with a title bar of 4 rows; 8 wide, 4 high) and the style lines that
// follow, from line 5 on.
std::string Source(const std::string& styles)
{
    return "textures:\n"
           "  - {name: \"w.png\", size: [12, 12], frame: 2, titleBar: 4, frameColor: [1, 0, 0, 1], fillColor: [0, 0, 1, 1]}\n"
           "  - {name: \"s.png\", size: [8, 4], frame: 1, frameColor: [1, 0, 0, 1], fillColor: [0, 0, 1, 1]}\n"
           "skin:\n" +
           styles;
}
}  // namespace

TEST_F(BuiltinGUISkinTest, TheShippedSkinBuildsAndItsWindowHasATitleBar)
{
    std::string error;
    ASSERT_TRUE(Make(QUARN_PROJECT_SOURCE_DIR "/builtin/guiskin.yaml", error)) << error;
    Texture2D* window = Texture("GameSkin/window.png");
    ASSERT_NE(window, nullptr);
    // Row 0 is the bottom: the frame there, the fill above it, the frame colour all across the
    // top rows, as high as the style's top border.
    const int w = window->PixelDataWidth(), h = window->PixelDataHeight();
    const unsigned char* texels = window->GetRawImageData();
    const auto red = [&](int x, int y) { return (int)texels[((size_t)y * w + x) * 4]; };
    const int frame = red(0, h / 2);
    EXPECT_EQ(red(w / 2, 0), frame) << "frame";
    EXPECT_NE(red(w / 2, h - 19), frame) << "fill below the title bar";
    EXPECT_EQ(red(w / 2, h - 18), frame) << "title bar";
    EXPECT_EQ(red(w / 2, h - 3), frame) << "title bar";
}

TEST_F(BuiltinGUISkinTest, TitleBarRowsAreFrameColoured)
{
    std::string error;
    const std::string path = Write(Source("  m_window:\n"
                                          "    m_Normal: {m_Background: \"w.png\", m_TextColor: [1, 1, 1, 1]}\n"
                                          "    m_Border: [2, 2, 6, 2]\n"));
    ASSERT_TRUE(Make(path, error)) << error;
    Texture2D* texture = Texture("w.png");
    ASSERT_NE(texture, nullptr);
    const unsigned char* texels = texture->GetRawImageData();
    // Column 6 from the bottom: two frame rows, six fill rows, four title-bar rows.
    std::string column;
    for (int y = 0; y < 12; ++y)
        column += texels[((size_t)y * 12 + 6) * 4] == 255 ? 'F' : '.';
    EXPECT_EQ(column, "FF......FFFF");
}

// A border wider or higher than a texture its style draws is refused at the border's line; one
// that just fits is taken.
TEST_F(BuiltinGUISkinTest, BordersLargerThanTheirTexturesAreRefusedAtTheirLine)
{
    const struct
    {
        const char* styles;
        const char* error;  // after "<file>:"; empty when the skin builds
    } cases[] = {
        {"  m_window:\n"
         "    m_Normal: {m_Background: \"w.png\", m_TextColor: [1, 1, 1, 1]}\n"
         "    m_Border: [8, 8, 18, 8]\n",
         "7: skin: m_window: the border [8, 8, 18, 8] does not fit the 12 x 12 texture \"w.png\" of m_Normal "
         "(left + right at most its width, top + bottom its height)"},
        {"  m_verticalSlider:\n"
         "    m_Border: [0, 0, 3, 3]\n"
         "    m_Normal: {m_Background: \"s.png\", m_TextColor: [1, 1, 1, 1]}\n",
         "6: skin: m_verticalSlider: the border [0, 0, 3, 3] does not fit the 8 x 4 texture \"s.png\" of m_Normal "
         "(left + right at most its width, top + bottom its height)"},
        {"  m_button:\n"
         "    m_Normal: {m_Background: \"s.png\", m_TextColor: [1, 1, 1, 1]}\n"
         "    m_Hover: {m_Background: \"w.png\", m_TextColor: [1, 1, 1, 1]}\n"
         "    m_Border: [5, 5, 1, 1]\n",
         "8: skin: m_button: the border [5, 5, 1, 1] does not fit the 8 x 4 texture \"s.png\" of m_Normal "
         "(left + right at most its width, top + bottom its height)"},
        {"  m_CustomStyles:\n"
         "    - m_Name: bar\n"
         "      m_OnActive: {m_Background: \"s.png\", m_TextColor: [1, 1, 1, 1]}\n"
         "      m_Border: [1, 1, 2, 3]\n",
         "8: skin: m_CustomStyles[0]: the border [1, 1, 2, 3] does not fit the 8 x 4 texture \"s.png\" of "
         "m_OnActive (left + right at most its width, top + bottom its height)"},
        {"  m_window:\n"
         "    m_Normal: {m_Background: \"w.png\", m_TextColor: [1, 1, 1, 1]}\n"
         "    m_Border: [6, 6, 4, 8]\n"
         "  m_verticalSlider:\n"
         "    m_Normal: {m_Background: \"s.png\", m_TextColor: [1, 1, 1, 1]}\n"
         "    m_Border: [4, 4, 2, 2]\n",
         ""},
    };
    for (const auto& c : cases)
    {
        const std::string path = Write(Source(c.styles));
        std::string error;
        const bool made = Make(path, error);
        if (*c.error == 0)
            EXPECT_TRUE(made) << error;
        else
        {
            EXPECT_FALSE(made) << c.styles;
            EXPECT_EQ(error, path + ":" + c.error);
        }
    }
}

// A texture's description is read whole before anything is made: a colour or a number that is not
// one is refused at the texture's line (it threw out of the builder), and a colour may be written
// "#RRGGBB" or "#RRGGBBAA" as well as [r, g, b, a].
TEST_F(BuiltinGUISkinTest, TextureDescriptionsAreCheckedAndTakeColoursAsText)
{
    const char* refused = "2: a texture needs name, size [w, h], frame (whole numbers), frameColor and fillColor "
                          "([r, g, b, a] in 0..1 or \"#RRGGBB\"), and a whole titleBar if any";
    const struct
    {
        const char* texture;
        const char* error;   // after "<file>:"; empty when the skin builds
    } cases[] = {
        {"{name: \"t.png\", size: [4, 4], frame: 1, frameColor: \"#ff0000\", fillColor: \"#0000ff80\"}", ""},
        {"{name: \"t.png\", size: [4, 4], frame: 1, frameColor: [red, 0, 0, 1], fillColor: [0, 0, 1, 1]}", refused},
        {"{name: \"t.png\", size: [4, 4], frame: 1, frameColor: [1, 0, 0, 1], fillColor: \"#00f\"}", refused},
        {"{name: \"t.png\", size: [4, 4], frame: 1, frameColor: [1, 0, 0, [1]], fillColor: [0, 0, 1, 1]}", refused},
        {"{name: \"t.png\", size: [4, 4], frame: 1, frameColor: [1, 0, 0, .nan], fillColor: [0, 0, 1, 1]}", refused},
        {"{name: \"t.png\", size: [four, 4], frame: 1, frameColor: [1, 0, 0, 1], fillColor: [0, 0, 1, 1]}", refused},
        {"{name: \"t.png\", size: [4, 4], frame: 1.5, frameColor: [1, 0, 0, 1], fillColor: [0, 0, 1, 1]}", refused},
        {"{name: \"t.png\", size: [4, 4], frame: 1, titleBar: top, frameColor: [1, 0, 0, 1], fillColor: [0, 0, 1, 1]}",
         refused},
        {"just a name", refused},
    };
    for (const auto& c : cases)
    {
        const std::string path = Write(std::string("textures:\n  - ") + c.texture + "\nskin:\n  m_box:\n    m_Normal: "
                                       "{m_Background: \"t.png\", m_TextColor: \"#ffffff\"}\n");
        std::string error;
        const bool made = Make(path, error);
        if (*c.error == 0)
        {
            ASSERT_TRUE(made) << error;
            Texture2D* texture = Texture("t.png");
            ASSERT_NE(texture, nullptr);
            const unsigned char* texels = texture->GetRawImageData();
            const unsigned char* corner = texels;                 // in the frame
            const unsigned char* middle = texels + (1 * 4 + 1) * 4;   // in the fill
            EXPECT_EQ(std::vector<int>(corner, corner + 4), (std::vector<int>{255, 0, 0, 255}));
            EXPECT_EQ(std::vector<int>(middle, middle + 4), (std::vector<int>{0, 0, 255, 128}));
        }
        else
        {
            EXPECT_FALSE(made) << c.texture;
            EXPECT_EQ(error, path + ":" + c.error) << c.texture;
        }
    }
}

