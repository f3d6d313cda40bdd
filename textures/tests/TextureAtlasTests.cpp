/*
 * Packs small textures of uniform bytes through PackTextureAtlas and checks the size, format,
 * rectangles and first byte it produces. Make builds the inputs, and the atlas starts as an empty
 * texture that the packer sizes and formats itself. Rectangles come back one per input, in input
 * order and as fractions of the atlas. The inputs are owned by TexturePtr, and the lists hold only
 * raw pointers to them.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/Object.h"
#include "gfx/image/TextureFormat.h"
#include "textures/Texture2D.h"
#include "textures/TextureAtlas.h"
#include "textures/tests/TextureTestSupport.h"

namespace
{
TexturePtr Make(int w, int h, int format, UInt8 fill = 0x80)
{
    TexturePtr t(CreateTexture2D());
    t->InitTexture(w, h, format, 0);
    memset(t->GetRawImageData(), fill, t->GetCompleteImageSize());
    return t;
}
}

TEST(TextureAtlas, DuplicatesPackOnceAndNullEntriesTakeNoSpace)
{
    TexturePtr atlas(CreateTexture2D());
    TexturePtr a = Make(256, 256, kTexFormatARGB32, 0x11);
    Texture2D* list[3] = {a.get(), nullptr, a.get()};
    Rectf rects[3];
    // Nonzero values are put in first, so the zero rectangle expected below shows that the packer
    // writes the null entry's slot.
    rects[1] = Rectf(9, 9, 9, 9);
    ASSERT_TRUE(PackTextureAtlas(*atlas, 2048, 3, list, rects, 0, true, false));
    EXPECT_EQ(atlas->PixelDataWidth(), 256);
    EXPECT_EQ(atlas->PixelDataHeight(), 256);
    EXPECT_EQ(rects[0], Rectf(0, 0, 1, 1));
    EXPECT_EQ(rects[2], rects[0]);
    EXPECT_EQ(rects[1], Rectf(0, 0, 0, 0));
    // All bytes of the input are 0x11, so this holds whatever the channel order.
    EXPECT_EQ(atlas->GetRawImageData()[0], 0x11);
    EXPECT_TRUE(atlas->IsUploaded());
}

TEST(TextureAtlas, TheAtlasFormatFollowsTheInputs)
{
    TexturePtr dxt1 = Make(64, 64, kTexFormatDXT1);
    TexturePtr dxt5 = Make(64, 64, kTexFormatDXT5);
    TexturePtr pixels = Make(16, 16, kTexFormatRGBA32);
    TexturePtr large = Make(64, 64, kTexFormatDXT1);
    struct Case
    {
        std::vector<Texture2D*> inputs;
        int maximum;
        int format;
    } cases[] = {
        {{dxt1.get(), dxt5.get()}, 2048, kTexFormatDXT5},
        {{dxt1.get(), dxt1.get()}, 2048, kTexFormatDXT1},
        {{dxt1.get(), dxt5.get(), pixels.get()}, 2048, kTexFormatARGB32},
        // A reduced input (64 above the maximum 32) cannot keep its blocks.
        {{large.get(), dxt5.get()}, 32, kTexFormatARGB32},
    };
    for (const Case& c : cases)
    {
        // A fresh atlas for each case keeps an earlier case's format from passing for this one's.
        TexturePtr atlas(CreateTexture2D());
        std::vector<Rectf> rects(c.inputs.size());
        ASSERT_TRUE(PackTextureAtlas(*atlas, c.maximum, (int)c.inputs.size(), c.inputs.data(), rects.data(), 0, false,
                                     false));
        EXPECT_EQ(atlas->GetTextureFormat(), c.format);
    }
}

TEST(TextureAtlas, ATooWideTextureIsHalvedBelowTheMaximum)
{
    TexturePtr wide = Make(20, 4, kTexFormatARGB32);
    TexturePtr atlas(CreateTexture2D());
    Texture2D* list[1] = {wide.get()};
    Rectf rect;
    ASSERT_TRUE(PackTextureAtlas(*atlas, 8, 1, list, &rect, 0, false, false));
    // 20 -> 10 -> 5 pixels in an 8-wide atlas.
    EXPECT_EQ(atlas->PixelDataWidth(), 8);
    // The rectangle covers the 5 pixels used, 0.625 of the width, and not the whole atlas.
    EXPECT_FLOAT_EQ(rect.width, 5.0f / 8.0f);
}
