/*
 * Packs distinct textures into one atlas by inserting rectangles into an AtlasNode tree and then
 * copying pixels or compressed blocks to the places found. PackTextureAtlas removes nulls and
 * duplicates, PackAtlasTextures chooses sizes, format and layout, and FillCompressed or FillPixels
 * writes one entry at a time. blockState links these steps: 1 means a DXT1 atlas, 2 means DXT5,
 * and 0 means pixels are blitted into ARGB32. The atlas is initialised only after a layout fits,
 * because its size and format are not settled before that.
 */
#include "textures/TextureAtlas.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "foundation/AtlasNode.h"
#include "foundation/Log.h"
#include "gfx/gles20/GraphicsCaps.h"
#include "gfx/image/ImageBuffer.h"
#include "textures/Texture2D.h"

namespace
{
struct PackEntry
{
    Texture2D* texture;
    int width, height;
    // Set by the latest insertion pass; the rectangles and both fill functions take the position
    // from it.
    AtlasNode* leaf;
};

// Halves a side above the maximum (and at least 5) until it fits or has become small.
int ReduceSide(int d, int m)
{
    if (d <= m || d < 5)
        return d;
    int v = d;
    while (true)
    {
        const int half = v / 2;
        if (half <= m || v <= 9)
            return half;
        v = half;
    }
}

// For these formats PackTextureAtlas leaves the mip levels as the packing wrote them instead of
// rebuilding them.
bool KeepsMipsCompressed(int format)
{
    return (format >= 10 && format <= 12) || (format >= 30 && format <= 36) || (format >= 38 && format <= 59);
}

// Copies whole 4 × 4 blocks, so nothing can be scaled here. That holds because a reduced or shrunk
// entry sets blockState to 0, and the entry then goes to FillPixels instead.
void FillCompressed(Texture2D& atlas, const PackEntry& entry, int atlasFormat)
{
    Texture2D& texture = *entry.texture;
    if (texture.GetRawImageData() == nullptr)
    {
        char message[512];
        snprintf(message, sizeof(message),
                 "Could not read texture data for texture '%s'. Make sure that Read/Write access is enabled in the "
                 "texture importer advanced settings\n",
                 texture.GetName());
        ErrorString(message);
        return;
    }
    const int blockBytes = atlasFormat == kTexFormatDXT1 ? 8 : 16;
    const int levels = std::min(texture.CountDataMipmaps(), atlas.CountDataMipmaps());
    int x = (int)entry.leaf->x, y = (int)entry.leaf->y;
    int leafW = (int)entry.leaf->width, leafH = (int)entry.leaf->height;
    int texW = texture.PixelDataWidth(), texH = texture.PixelDataHeight();
    int atlasW = atlas.PixelDataWidth(), atlasH = atlas.PixelDataHeight();
    const UInt8* source = texture.GetRawImageData();
    UInt8* level = atlas.GetRawImageData();
    const int sourceFormat = texture.GetTextureFormat();
    for (int i = 0; i < levels; ++i)
    {
        // Pixel positions become block positions. In a DXT1 atlas 256 wide, x = 64 and y = 32 give
        // (8 * 256) / 4 + 16 = 528 blocks, or 4224 bytes.
        UInt8* dest = level + (size_t)blockBytes * ((((y / 4) * atlasW) / 4) + x / 4);
        const int blocksX = (texW + 3) / 4, blocksY = (texH + 3) / 4;
        const int atlasPitch = (atlasW + 3) / 4 * blockBytes;
        if (sourceFormat == atlasFormat)
        {
            const int rowBytes = blocksX * blockBytes;
            for (int row = 0; row < blocksY; ++row)
                memcpy(dest + (size_t)row * atlasPitch, source + (size_t)row * rowBytes, rowBytes);
        }
        else
            ConvertDXT1BlocksToDXT5(source, texW, texH, dest, atlasW);
        // Both pointers step over the current level, so this must come before the sides are
        // halved. Sides stop at 4 because a block is the smallest unit stored.
        source += CalculateImageSize(texW, texH, sourceFormat);
        level += CalculateImageSize(atlasW, atlasH, atlasFormat);
        texW = std::max(4, texW / 2);
        texH = std::max(4, texH / 2);
        atlasW = std::max(4, atlasW / 2);
        atlasH = std::max(4, atlasH / 2);
        // The next level can be copied only if its position still falls on a block border. From x
        // = 8 the next is 4, which does; from 4 it would be 2, in the middle of a block.
        if ((x / 2) % 4 != 0 || (y / 2) % 4 != 0 || leafW / 2 < 8 || leafH / 2 < 8)
            break;
        x /= 2;
        y /= 2;
        leafW /= 2;
        leafH /= 2;
    }
}

void FillPixels(Texture2D& atlas, const PackEntry& entry, int padding, ImageBuffer& scratch)
{
    Texture2D& texture = *entry.texture;
    const int levels = std::min(atlas.MipLevelCount(), texture.MipLevelCount());
    int texW = texture.PixelDataWidth(), texH = texture.PixelDataHeight();
    // The copy starts at the leaf's corner and gives up the padding on the far sides. A leaf 68
    // wide with padding 4 receives 64 pixels, so a texture 128 wide is scaled down to fit.
    int copyW = std::min(std::max(1, (int)entry.leaf->width - padding), texW);
    int copyH = std::min(std::max(1, (int)entry.leaf->height - padding), texH);
    int x = (int)entry.leaf->x, y = (int)entry.leaf->y;
    for (int i = 0; i < levels && i < atlas.CountDataMipmaps(); ++i)
    {
        ImageView atlasLevel;
        if (!atlas.GetMipImageView(atlasLevel, 0, i))
            break;
        const ImageView dest = ImageView::SubRect(atlasLevel, x, y, copyW, copyH);
        ImageView source;
        // A stored level is blitted directly. If the level has no view but the texture has data,
        // the image is first drawn into scratch at this level's size. Mode 0 is used when the
        // sizes match and mode 2 when they do not.
        if (i < texture.CountDataMipmaps() && texture.GetMipImageView(source, 0, i))
            BlitImage(dest, source, (copyW == source.width && copyH == source.height) ? 0 : 2);
        else if (texture.GetRawImageData() != nullptr)
        {
            scratch.Reformat(texW, texH, kTexFormatRGBA32, false);
            if (texture.CopyImageOut(scratch.View(), 0))
                BlitImage(dest, scratch.View(), (copyW == texW && copyH == texH) ? 0 : 2);
        }
        texW = std::max(1, texW / 2);
        texH = std::max(1, texH / 2);
        copyW = std::max(1, copyW / 2);
        copyH = std::max(1, copyH / 2);
        x /= 2;
        y /= 2;
    }
}

bool PackAtlasTextures(Texture2D& atlas, int maximumSize, std::vector<Texture2D*>& textures, Rectf* rects,
                       int padding, int initFlags)
{
    const int m = std::max(maximumSize, 8);
    std::vector<PackEntry> entries;
    // Starts at 1 and can only move to 2 or 0. DXT1 keeps the current state, DXT5 turns 1 into 2,
    // and any other format or a reduced side gives 0, which no later texture can undo.
    int blockState = 1;
    bool anyMips = false, allMips = true;
    for (Texture2D* texture : textures)
    {
        PackEntry e{texture, ReduceSide(texture->PixelDataWidth(), m), ReduceSide(texture->PixelDataHeight(), m),
                    nullptr};
        const bool reduced = e.width != texture->PixelDataWidth() || e.height != texture->PixelDataHeight();
        const int r = reduced ? 0 : blockState;
        const int format = texture->GetTextureFormat();
        if (format == kTexFormatDXT1)
            blockState = r;
        else if (format == kTexFormatDXT5)
            blockState = r == 1 ? 2 : r;
        else
            blockState = 0;
        anyMips |= texture->HasMipChain();
        allMips &= texture->HasMipChain();
        entries.push_back(e);
    }
    // A compressed atlas takes its lower levels from its inputs, so an input without mips would
    // have none to give.
    if (anyMips && !allMips)
        blockState = 0;

    std::vector<int> order(entries.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = (int)i;
    // Large rectangles go in first, while the free space is least divided. Sorting indices leaves
    // entries in input order, which the rects written below depend on.
    std::sort(order.begin(), order.end(), [&](int a, int b) {
        return (int64_t)entries[a].width * entries[a].height > (int64_t)entries[b].width * entries[b].height;
    });

    int64_t total = 0;
    for (const PackEntry& e : entries)
        total += (int64_t)e.width * e.height;
    // The estimate starts from the square root of the total area and ignores padding and wasted
    // space, so the first pass may fail. Two 64 × 64 textures give 8192 pixels and a root of 90 to
    // round from.
    int W = std::min(m, AtlasNextPowerOfTwo((int)std::sqrt((double)total)));
    int H = std::min(m, AtlasNextPowerOfTwo((int)(total / std::max(1, W))));
    W = std::max(W, 1);
    H = std::max(H, 1);

    AtlasNode root;
    int reductions = 0;
    while (true)
    {
        // Insertions from a failed pass would still occupy space, so the tree starts empty again.
        // After a fitting pass it is left alone, because the leaves are read until the end of the
        // function.
        root.Reset();
        root.x = root.y = 0;
        root.width = (float)W;
        root.height = (float)H;
        bool fit = true;
        for (int index : order)
        {
            entries[index].leaf = root.Insert((float)entries[index].width, (float)entries[index].height,
                                              (float)padding, blockState != 0);
            if (entries[index].leaf == nullptr)
            {
                fit = false;
                break;
            }
        }
        if (fit)
            break;
        if (W == m && H == m)
        {
            // Both sides are at the maximum, so the textures give way: 100 becomes 75, then 56.
            // Entries with a side below 5 keep their size. Scaled pixels cannot be copied as
            // blocks, hence the change to blockState.
            for (PackEntry& e : entries)
                if (e.width >= 5 && e.height >= 5)
                {
                    e.width = e.width * 3 / 4;
                    e.height = e.height * 3 / 4;
                }
            blockState = 0;
            if (++reductions >= 100)
                return false;
        }
        else if (W == m)
            H *= 2;
        else if (H == m)
            W *= 2;
        else if (W >= H)
            H *= 2;
        else
            W *= 2;
    }

    for (size_t i = 0; i < entries.size(); ++i)
    {
        const PackEntry& e = entries[i];
        const float x0 = e.leaf->x / W, y0 = e.leaf->y / H;
        // Uses the entry's size, not the leaf's, so padding stays outside the rectangle. A 64-wide
        // entry at x = 64 in a 256-wide atlas gets x 0.25 and width 0.25.
        rects[i] = Rectf(x0, y0, (e.leaf->x + e.width) / W - x0, (e.leaf->y + e.height) / H - y0);
    }
    const int format = blockState == 1 ? kTexFormatDXT1 : (blockState == 2 ? kTexFormatDXT5 : kTexFormatARGB32);
    if (!atlas.InitTexture(W, H, format, (anyMips ? Texture2D::kMipmapMask : 0) | initFlags, 1))
        return false;
    // Gaps between textures, and the place of a texture whose data cannot be read, stay zero.
    if (atlas.GetRawImageData())
        memset(atlas.GetRawImageData(), 0, (size_t)atlas.GetCompleteImageSize());
    ImageBuffer scratch;
    for (int index : order)
    {
        if (blockState != 0)
            FillCompressed(atlas, entries[index], format);
        else
            FillPixels(atlas, entries[index], padding, scratch);
    }
    return true;
}
}

bool PackTextureAtlas(Texture2D& atlas, int maximumSize, int count, Texture2D* const* textures, Rectf* outRects,
                      int padding, bool apply, bool markNoLongerReadable)
{
    maximumSize = std::min(maximumSize, gGraphicsCaps.maxTextureSize);
    std::vector<Texture2D*> distinct;
    std::vector<int> slot(count, -1);
    for (int i = 0; i < count; ++i)
    {
        if (textures[i] == nullptr)
        {
            outRects[i] = Rectf(0, 0, 0, 0);
            continue;
        }
        auto found = std::find(distinct.begin(), distinct.end(), textures[i]);
        // The index is taken before push_back, which may invalidate the iterator. For a new
        // texture it equals the old size, which is where push_back puts it. The list {A, null, B,
        // A} gives slots 0, -1, 1, 0.
        slot[i] = (int)(found - distinct.begin());
        if (found == distinct.end())
            distinct.push_back(textures[i]);
    }
    if (!distinct.empty())
    {
        std::vector<Rectf> rects(distinct.size());
        if (!PackAtlasTextures(atlas, maximumSize, distinct, rects.data(), padding, apply ? 0 : 4))
            return false;
        for (int i = 0; i < count; ++i)
            if (slot[i] >= 0)
                outRects[i] = rects[slot[i]];
    }
    if (apply)
    {
        if (!KeepsMipsCompressed(atlas.GetTextureFormat()))
            atlas.RebuildMipMap();
        if (markNoLongerReadable)
        {
            atlas.SetIsReadable(false);
            atlas.SetIsUnreloadable(false);
        }
        // Comes last, so that it sees the rebuilt mips and the final readable flags.
        atlas.OnAfterLoad(kDefaultAwakeFromLoad);
    }
    return true;
}
