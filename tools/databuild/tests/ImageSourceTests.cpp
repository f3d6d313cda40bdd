// Texture2D entries drawn at build time, read back by the engine's loader.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

#include "core/serialize/tests/SerializeTestSupport.h"
#include "gfx/tests/TestFrames.h"
#include "gfx/image/TextureFormat.h"
#include "textures/Texture2D.h"
#include "tools/databuild/DataBuilder.h"

namespace
{
// An absolute path, so the tests that draw text need this font installed there.
constexpr const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

// The built textures are looked at in the builder: reading them back would upload them to a
// device, which these tests have not (the data sets' player runs read them).
class ImageSourceTest : public SerializeTest
{
protected:
    // Writes the text as images.yaml, builds it and keeps the builder for Built(). Another call
    // replaces the builder, so pointers from an earlier build must not be used afterwards.
    bool Build(const std::string& text, std::string& error)
    {
        const std::string path = DataPath("images.yaml").c_str();
        // The stream is a temporary that closes at the end of this statement, so the file is
        // complete on disk before BuildFile reads it.
        std::ofstream(path) << text;
        m_Builder = std::make_unique<DataBuilder>();
        const bool built = m_Builder->BuildFile(path, "images", DataPath("images").c_str());
        error = m_Builder->GetError();
        return built;
    }
    Texture2D* Built(const char* id)
    {
        // Gives null both for an unknown id and for an object that is not a texture, so callers
        // assert on the result before using it.
        return dynamic_cast<Texture2D*>(m_Builder->FindBuiltObject("images", id));
    }
    void TearDown() override
    {
        // Released here because a member would otherwise live until the fixture's destructor,
        // after the base class has torn down its own state.
        m_Builder.reset();
        SerializeTest::TearDown();
    }
    std::unique_ptr<DataBuilder> m_Builder;
};

// The RGBA bytes of a pixel counted from the top-left corner (stored rows run bottom first).
std::vector<int> Pixel(const Texture2D& texture, int x, int y)
{
    // With 16 rows, y = 0 reads stored row 15 and y = 15 reads row 0. The four bytes come back in
    // stored order, so for ARGB32 element 0 is alpha and not red.
    const UInt8* p = texture.GetRawImageData() + ((size_t)(texture.PixelDataHeight() - 1 - y) * texture.PixelDataWidth() + x) * 4;
    return {p[0], p[1], p[2], p[3]};
}

// Leaves an RGBA32 texture as a PNG under the build folder's test frames, to look at.
void WriteFrame(const Texture2D& texture, const char* name)
{
    TestFrame frame;
    frame.width = texture.PixelDataWidth();
    frame.height = texture.PixelDataHeight();
    const UInt8* data = texture.GetRawImageData();
    // Rows are copied in stored order, without the flip that Pixel() makes.
    frame.rgba.assign(data, data + (size_t)frame.width * frame.height * 4);
    EXPECT_NE("", WriteTestFrame(frame, name));
}

// Allows a difference of 1 per channel, which covers rounding when coverage or blending falls
// between two byte values. Both vectors must hold four entries.
void ExpectNear(const std::vector<int>& want, const std::vector<int>& got, const char* where)
{
    for (size_t c = 0; c < 4; ++c)
        EXPECT_NEAR(want[c], got[c], 1) << where << " channel " << c;
}

// The ink box (pixels with any alpha) of an RGBA32 texture: left, top, right, bottom (exclusive).
std::vector<int> InkBox(const Texture2D& texture)
{
    // Starts inside out, so the first inked pixel sets all four edges. A texture with no ink
    // returns these values unchanged, which the callers' range checks then reject.
    std::vector<int> box = {1 << 20, 1 << 20, -1, -1};
    for (int y = 0; y < texture.PixelDataHeight(); ++y)
        for (int x = 0; x < texture.PixelDataWidth(); ++x)
            if (Pixel(texture, x, y)[3] > 0)
                box = {std::min(box[0], x), std::min(box[1], y), std::max(box[2], x + 1), std::max(box[3], y + 1)};
    return box;
}
}  // namespace

// Looks at single pixels chosen so that each expected colour follows from the layer list: later
// layers cover earlier ones, and partly covered or translucent pixels mix with what lies below.
TEST_F(ImageSourceTest, LayersAreDrawnInOrderWithAntialiasedEdges)
{
    std::string error;
    ASSERT_TRUE(Build("objects:\n"
                      "  - class: Texture2D\n"
                      "    name: Shapes\n"
                      "    image:\n"
                      "      size: [32, 16]\n"
                      "      filter: point\n"
                      "      wrap: repeat\n"
                      "      layers:\n"
                      "        - fill: [0, 0, 1]\n"
                      "        - {roundRect: [0, 0, 16, 16], radius: 6, color: '#ff0000', frame: 2, frameColor: '#00ff00'}\n"
                      "        - {gradient: [16, 0, 16, 16], top: '#ffffff', bottom: '#000000'}\n"
                      "        - {roundRect: [28, 12, 4, 4], color: [1, 1, 0, 0.5]}\n",
                      error))
        << error;
    Texture2D* texture = Built("Shapes");
    ASSERT_NE(nullptr, texture);
    WriteFrame(*texture, "databuild-image-shapes");
    EXPECT_STREQ("Shapes", texture->GetName());
    EXPECT_EQ(32, texture->PixelDataWidth());
    EXPECT_EQ(16, texture->PixelDataHeight());
    EXPECT_EQ(kTexFormatRGBA32, texture->GetTextureFormat());
    EXPECT_FALSE(texture->HasMipChain());
    // The numeric settings that "filter: point" and "wrap: repeat" have to produce.
    EXPECT_EQ(0, texture->GetSettings().m_FilterMode);
    EXPECT_EQ(0, texture->GetSettings().m_WrapMode);
    // The radius leaves this pixel outside the rectangle, so the fill beneath shows through.
    ExpectNear({0, 0, 255, 255}, Pixel(*texture, 0, 0), "outside the rounded corner");
    // A radius of 6 on a 16 pixel square leaves its edges straight from 6 to 10. This pixel and
    // the next one lie on those stretches, within the frame's width of 2, so they are fully
    // covered.
    ExpectNear({0, 255, 0, 255}, Pixel(*texture, 8, 0), "the frame's top edge");
    ExpectNear({0, 255, 0, 255}, Pixel(*texture, 1, 8), "the frame's left edge");
    ExpectNear({255, 0, 0, 255}, Pixel(*texture, 8, 8), "inside the frame");
    // Four fifths of this corner pixel lie inside the outer edge, none inside the inner one.
    ExpectNear({0, 204, 51, 255}, Pixel(*texture, 1, 2), "the antialiased corner");
    // The gradient is sampled at row centres, so its ends are not pure white and black: the first
    // row is 255 * (1 - 0.5 / 16), about 247, and the last is about 8. The half-transparent yellow
    // checked below lies over that 8, giving 0.5 * 255 + 0.5 * 8 = 131.5 in red and green and 4 in
    // blue.
    ExpectNear({247, 247, 247, 255}, Pixel(*texture, 24, 0), "the gradient's top row");
    ExpectNear({8, 8, 8, 255}, Pixel(*texture, 24, 15), "the gradient's bottom row");
    // Half-transparent yellow over the gradient's dark end.
    ExpectNear({131, 131, 4, 255}, Pixel(*texture, 30, 15), "a translucent layer");
}

TEST_F(ImageSourceTest, TextIsDrawnWithTheFontCentredOrFromABaselinePoint)
{
    std::string error;
    // Begins with a std::string because kFont and the literals are plain character pointers, which
    // cannot be joined with +.
    ASSERT_TRUE(Build(std::string("objects:\n"
                                  "  - class: Texture2D\n"
                                  "    name: Centred\n"
                                  "    image:\n"
                                  "      size: [40, 40]\n"
                                  "      layers:\n"
                                  "        - {text: '7', font: ") +
                          kFont + ", size: 28, color: '#ffffff'}\n"
                                  "  - class: Texture2D\n"
                                  "    name: Placed\n"
                                  "    image:\n"
                                  "      size: [40, 40]\n"
                                  "      format: ARGB32\n"
                                  "      layers:\n"
                                  "        - {text: 'H', font: " +
                          kFont + ", size: 20, at: [6, 30]}\n",
                      error))
        << error;
    Texture2D* centred = Built("Centred");
    ASSERT_NE(nullptr, centred);
    WriteFrame(*centred, "databuild-image-text");
    const std::vector<int> box = InkBox(*centred);
    // The right and bottom edges are exclusive, so the plain average is the box's centre: ink from
    // 13 up to 27 gives 20, the middle of a 40 pixel image.
    EXPECT_NEAR(20.0, (box[0] + box[2]) * 0.5, 1.0) << box[0] << ".." << box[2];
    EXPECT_NEAR(20.0, (box[1] + box[3]) * 0.5, 1.0) << box[1] << ".." << box[3];
    // Rules out a stray dot that happens to be centred.
    EXPECT_GT(box[3] - box[1], 15);
    int solid = 0, edge = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
        {
            const int alpha = Pixel(*centred, x, y)[3];
            // The comparisons add 0 or 1, counting fully covered pixels here and partly covered
            // ones on the next line.
            solid += alpha == 255;
            edge += alpha > 0 && alpha < 255;
            if (alpha > 0)
            {
                // Nothing is drawn beneath the text, so edge pixels must keep full white and carry
                // their coverage in alpha alone; colour already multiplied by alpha would be
                // darker here.
                ASSERT_EQ(255, Pixel(*centred, x, y)[0]) << "the glyph's colour at " << x << "," << y;
            }
        }
    EXPECT_GT(solid, 20);
    EXPECT_GT(edge, 5) << "antialiased glyph edges";

    // "H" sits on the baseline (y = 30): its last ink row is 29; its left side is near x = 6.
    Texture2D* placed = Built("Placed");
    ASSERT_NE(nullptr, placed);
    ASSERT_EQ(kTexFormatARGB32, placed->GetTextureFormat());
    // Starting values that any inked pixel replaces; if nothing is drawn, bottom stays -1 and the
    // check below fails.
    int left = 40, bottom = -1;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            if (Pixel(*placed, x, y)[0] > 0)   // ARGB: alpha first
                left = std::min(left, x), bottom = std::max(bottom, y);
    EXPECT_EQ(29, bottom);
    // Accepts 6 to 9, because a glyph's ink usually starts a little to the right of the point
    // where it is placed.
    EXPECT_NEAR(6 + 1.5, left, 1.5);
}

// The largest picture a source may ask for builds (its time is bench/databuild_picture.py's):
// the serialized write of its 64 MiB of pixels goes through many temporary blocks at once.
TEST_F(ImageSourceTest, TheLargestPictureBuilds)
{
    std::string error;
    ASSERT_TRUE(Build("objects:\n"
                      "  - class: Texture2D\n"
                      "    name: Large\n"
                      "    image:\n"
                      "      size: [4096, 4096]\n"
                      "      layers:\n"
                      "        - fill: '#0000ff'\n"
                      "        - {roundRect: [1024, 1024, 2048, 2048], radius: 64, color: '#ff0000'}\n",
                      error))
        << error;
    Texture2D* texture = Built("Large");
    ASSERT_NE(nullptr, texture);
    EXPECT_EQ(4096, texture->PixelDataWidth());
    EXPECT_EQ(4096, texture->PixelDataHeight());
    // Pixel (0, 0) is in the last stored row, some 67 million bytes into the data, and (4095,
    // 4095) is in the first. The two corners and the centre together show that the whole picture
    // was filled.
    ExpectNear({0, 0, 255, 255}, Pixel(*texture, 0, 0), "outside the rectangle");
    ExpectNear({255, 0, 0, 255}, Pixel(*texture, 2048, 2048), "inside the rectangle");
    ExpectNear({0, 0, 255, 255}, Pixel(*texture, 4095, 4095), "the last pixel");
}

TEST_F(ImageSourceTest, BadImageSourcesStopTheBuildAtTheirLine)
{
    struct Case
    {
        // The complete YAML text; the line number in the message counts from its first line.
        std::string source;
        std::string message;
    };
    const Case cases[] = {
        {"objects:\n  - class: Texture2D\n    image:\n      layers: []\n", "images.yaml:4: size: expected [width, height]"},
        {"objects:\n  - class: Texture2D\n    image:\n      size: [4, 4]\n      layers:\n        - {circle: 3}\n",
         "images.yaml:6: layers: expected a mapping with fill, roundRect, gradient or text"},
        {"objects:\n  - class: Texture2D\n    image:\n      size: [4, 4]\n      layers:\n        - {fill: '#12345'}\n",
         "images.yaml:6: fill: expected \"#rrggbb\""},
        {"objects:\n  - class: Texture2D\n    image:\n      size: [4, 4]\n      format: DXT1\n",
         "images.yaml:5: format: expected one of RGBA32, ARGB32, RGB24, Alpha8"},
        {"objects:\n  - class: Texture2D\n    image:\n      size: [4, 4]\n      layers:\n"
         "        - {text: A, font: no-such-font.ttf}\n",
         "images.yaml:6: font: cannot read the font"},
        {"objects:\n  - class: Texture2D\n    image:\n      size: [4, 4]\n      layers:\n"
         "        - {roundRect: [0, 0, 4, 4], radious: 2}\n",
         "images.yaml:6: unknown key \"radious\" in a roundRect layer"},
        {"objects:\n  - class: Mesh\n    image: {size: [4, 4]}\n", "images.yaml:3: only textures have \"image\""},
    };
    for (const Case& c : cases)
    {
        std::string error;
        EXPECT_FALSE(Build(c.source, error)) << c.source;
        // Searches for the message instead of comparing all of it, so a folder before the file
        // name or further detail after the text does not matter.
        EXPECT_NE(std::string::npos, error.find(c.message)) << "wanted: " << c.message << "\ngot: " << error;
    }
}
