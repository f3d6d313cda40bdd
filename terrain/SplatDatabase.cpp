/*
 * Blends a terrain's texture layers, weighted by its alphamaps, into one base-map texture.
 * CompleteAlphaTextures first fills gaps in the alphamap list and marks the base map dirty.
 * GenerateBaseMap then reads the weights through ReadAlphamaps, samples each layer at a fitting
 * mip level and leaves the result in m_PendingBaseMap. UploadBaseMap moves those texels into the
 * texture and frees the buffer, either within the same call or later on the main thread. The dirty
 * flag covers the blend only, not the upload.
 */
#include "terrain/SplatDatabase.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "core/ClassRegistry.h"
#include "gfx/device/GfxDevice.h"
#include "gfx/image/TextureFormat.h"
#include "textures/Texture2D.h"
#include "terrain/TerrainData.h"
#include "terrain/TerrainLog.h"

namespace
{
// Clamped sampling; the device's copy follows only when there is a device (tools have none).
void SetClampWrap(Texture2D& texture)
{
    texture.GetSettings().m_WrapMode = 1;
    if (IsGfxDeviceCreated())
        texture.ApplySettings();
}
// A float truncated to int; bad data (NaN, infinities, values past the int range) gives 0 or the
// nearest representable value instead of undefined conversions.
int ToInt(double value)
{
    // Only NaN differs from itself.
    if (!(value == value))
        return 0;
    if (value >= 2147483647.0)
        return 2147483647;
    if (value <= -2147483648.0)
        return -2147483647 - 1;
    return (int)value;
}
}  // namespace

SplatDatabase::SplatDatabase(TerrainData* owner) : m_Owner(owner) {}

SplatDatabase::~SplatDatabase()
{
    if (m_BaseMap != nullptr)
    {
        DeleteObject(m_BaseMap);
        m_BaseMap = nullptr;
    }
}

int SplatDatabase::GetSplatCount() const
{
    return std::min((int)m_Splats.size(), kMaxSplats);
}

Texture2D* SplatDatabase::GetAlphaTexture(int index) const
{
    if (index < 0 || (size_t)index >= m_AlphaTextures.size())
        return nullptr;
    return m_AlphaTextures[(size_t)index].Dereference();
}

Texture2D* SplatDatabase::CreateAlphaTexture(const ColorRGBAf& color)
{
    Texture2D* texture = CreateTexture2D();
    const int r = std::max(m_AlphamapResolution, 1);
    texture->Resize(r, r, kTexFormatARGB32, true);
    SetClampWrap(*texture);
    UInt8* pixels = texture->GetRawImageData();
    if (pixels == nullptr)
    {
        ErrorString("Unable to retrieve image reference");
        return texture;
    }
    auto channel = [](float v) -> UInt8 {
        // Written as a negated test so that NaN gives 0 along with negative values. Above that the
        // result is rounded: 0.5 becomes 127.5 + 0.5 = 128.
        if (!(v > 0.0f))
            return 0;
        return (UInt8)(std::min(v, 1.0f) * 255.0f + 0.5f);
    };
    // ARGB32 stores alpha first, so the colour (1, 0, 0, 0) becomes the bytes 0, 255, 0, 0.
    const UInt8 texel[4] = {channel(color.a), channel(color.r), channel(color.g), channel(color.b)};
    for (int i = 0; i < r * r; ++i)
        std::copy(texel, texel + 4, pixels + 4 * i);
    // Without a device (tools, tests) the texels are kept and uploaded by nothing.
    if (IsGfxDeviceCreated())
        texture->Apply(true, false);
    else
        texture->RebuildMipMap();
    char name[32];
    std::snprintf(name, sizeof(name), "SplatAlpha %u", (unsigned)m_AlphaTextures.size());
    texture->SetName(name);
    return texture;
}

void SplatDatabase::CompleteAlphaTextures()
{
    if (m_Splats.size() > (size_t)kMaxSplats)
        TerrainLog(kLogModeError, m_Owner, "Terrain has %d splats; only the first %d are used.", (int)m_Splats.size(),
                   kMaxSplats);
    // A list shorter than one entry per group of four layers grows by the missing entries.
    const int groups = (GetSplatCount() + 3) / 4;
    // Five layers need (5 + 3) / 4 = 2 groups. Slots are visited in order and each missing one is
    // filled, so an append lands exactly at index g.
    for (int g = 0; g < groups; ++g)
    {
        if ((size_t)g < m_AlphaTextures.size() && m_AlphaTextures[(size_t)g].Dereference() != nullptr)
            continue;
        Texture2D* texture = CreateAlphaTexture(g == 0 ? ColorRGBAf(1, 0, 0, 0) : ColorRGBAf(0, 0, 0, 0));
        const PPtr<Texture2D> entry(texture != nullptr ? texture->GetInstanceID() : 0);
        if ((size_t)g < m_AlphaTextures.size())
            m_AlphaTextures[(size_t)g] = entry;
        else
            m_AlphaTextures.push_back(entry);
    }
    m_BaseMapDirty = true;
}

void SplatDatabase::ReadAlphamaps(std::vector<uint8_t>& out)
{
    const int n = GetSplatCount();
    // This pass settles the resolution before any buffer is sized. If alphamap 0 is 256 wide and
    // the setting says 512, the setting becomes 256 and the later alphamaps are compared with 256.
    for (size_t g = 0; g < m_AlphaTextures.size(); ++g)
    {
        Texture2D* texture = m_AlphaTextures[g].Dereference();
        if (texture == nullptr)
        {
            TerrainLog(kLogModeError, m_Owner, "splatdatabase alphamap %d is null", (int)g);
            continue;
        }
        if (texture->PixelDataWidth() == m_AlphamapResolution)
            continue;
        if (g == 0)
        {
            TerrainLog(kLogModeWarning, m_Owner,
                       "splatdatabase alphamap %d texture size doesn't match alphamap resolution setting: please "
                       "resave the terrain asset.",
                       (int)g);
            m_AlphamapResolution = texture->PixelDataWidth();
        }
        else
            TerrainLog(kLogModeError, m_Owner,
                       "splatdatabase alphamap %d texture size doesn't match to other alphamap textures.", (int)g);
    }
    const int r = std::max(m_AlphamapResolution, 0);
    const size_t texels = (size_t)r * (size_t)r;
    out.assign((size_t)n * texels, 0);
    std::vector<uint8_t> scratch(texels * 4);
    const int groups = (n + 3) / 4;
    for (int g = 0; g < groups; ++g)
    {
        Texture2D* texture = GetAlphaTexture(g);
        // Without this, a group that cannot be read would repeat the weights of the group before
        // it; cleared, its layers weigh 0.
        std::fill(scratch.begin(), scratch.end(), 0);
        if (texture != nullptr && texture->PixelDataWidth() == r && texture->PixelDataHeight() == r)
            texture->ReadLevelAsRGBA32(0, scratch.data());
        else
            TerrainLog(kLogModeError, m_Owner, "splatdatabase alphamap %d is invalid", g);
        // The last group may be partly used: with 6 layers, group 1 supplies min(4, 6 - 4) = 2
        // channels, and layer 5 of texel i goes from scratch[i * 4 + 1] to out[i * 6 + 5].
        const int channels = std::min(4, n - 4 * g);
        for (size_t i = 0; i < texels; ++i)
            for (int j = 0; j < channels; ++j)
                out[i * (size_t)n + (size_t)(4 * g + j)] = scratch[i * 4 + (size_t)j];
    }
}

bool SplatDatabase::RegenerateBaseMapIfDirty()
{
    if (!m_BaseMapDirty)
        return false;
    GenerateBaseMap(true);
    return true;
}

namespace
{
// One layer's nearest-texel sampler in 16.16 fixed point over the chosen mip level.
struct SplatSampler
{
    std::vector<uint32_t> texels;
    int width = 1;
    // Positions and steps count texels times 65536, so the upper 16 bits are the texel index. The
    // masks wrap a power-of-two size: width 256 gives 0xFFFFFF, and stepping past texel 255
    // returns to 0.
    uint32_t uStep = 0, vStep = 0, uStart = 0, v = 0, uMask = 0, vMask = 0, u = 0, rowStart = 0;
};
}  // namespace

// Works in three stages: a sampler is prepared per layer, each output texel sums the weighted
// layers, and the result is uploaded or kept. All sampler positions advance by addition, so rows
// and columns must be visited in order.
void SplatDatabase::GenerateBaseMap(bool upload)
{
    const int b = std::max(1, std::min(m_BaseMapResolution, 4096));
    m_PendingBaseMap.assign((size_t)b * (size_t)b, 0);
    m_PendingBaseMapSize = b;
    const int n = GetSplatCount();
    const Vector3f size = m_Owner != nullptr ? m_Owner->GetHeightmap().GetSize() : Vector3f(1, 1, 1);
    std::vector<SplatSampler> samplers((size_t)n);
    bool linear = false;
    for (int s = 0; s < n; ++s)
    {
        SplatSampler& sampler = samplers[(size_t)s];
        const SplatPrototype& splat = m_Splats[(size_t)s];
        Texture2D* texture = splat.texture.Dereference();
        if (texture == nullptr)
        {
            TerrainLog(kLogModeError, m_Owner, "Terrain splat %d is null.", s);
            // One white texel with zero steps and masks: each lookup lands on index 0, and the
            // layer still counts with its weight.
            sampler.texels.assign(1, 0xFFFFFFFFu);
            continue;
        }
        // One layer with a non-zero colour space sets the flag for the whole base map.
        linear = linear || texture->GetSourceColorSpace() != 0;
        const int w = std::max(texture->PixelDataWidth(), 1);
        const int h = std::max(texture->PixelDataHeight(), 1);
        // A tile size of zero or less would divide by zero: such a layer covers the terrain once.
        const float tileX = splat.tileSize.x > 0.0f ? splat.tileSize.x : size.x;
        const float tileZ = splat.tileSize.y > 0.0f ? splat.tileSize.y : size.z;
        const float tilesX = tileX > 0.0f ? size.x / tileX : 1.0f;
        const float tilesZ = tileZ > 0.0f ? size.z / tileZ : 1.0f;
        // Base-map pixels covered by one tile, at least 1 so that the ratio below has no zero
        // divisor. A 500-unit terrain with 15-unit tiles has 33.3 tiles, so a 512 map gives each
        // tile 15 pixels.
        const int px = std::max(1, ToInt((double)b / tilesX));
        const int pz = std::max(1, ToInt((double)b / tilesZ));
        const long long ratio = ((long long)w * h) / ((long long)px * pz);
        // Each mip level quarters the texel count, hence half the log2. A 256 × 256 texture over
        // 15 × 15 pixels has ratio 291, which gives 4.09 and so mip 4, 16 texels wide.
        int mip = ratio > 0 ? (int)(0.5 * std::log2((double)ratio)) : 0;
        mip = std::max(0, std::min(mip, texture->MipLevelCount() - 1));
        const int mw = std::max(w >> mip, 1);
        const int mh = std::max(h >> mip, 1);
        sampler.width = mw;
        sampler.texels.assign((size_t)mw * (size_t)mh, 0);
        if (!texture->ReadLevelAsRGBA32(mip, reinterpret_cast<UInt8*>(sampler.texels.data())))
        {
            // A failed read may have left part of the buffer written; zeros make the layer
            // contribute black.
            std::fill(sampler.texels.begin(), sampler.texels.end(), 0);
            TerrainLog(kLogModeError, m_Owner, "Failed to get pixels of splat texture");
        }
        sampler.uMask = (uint32_t)mw * 65536u - 1u;
        sampler.vMask = (uint32_t)mh * 65536u - 1u;
        // Texels to move per base-map pixel. For 33.3 tiles of 16 texels over 512 pixels that is
        // about 1.04 texels, or 68266 in fixed point.
        sampler.uStep = (uint32_t)ToInt((double)tilesX * mw / b * 65536.0);
        sampler.vStep = (uint32_t)ToInt((double)tilesZ * mh / b * 65536.0);
        const float sizeX = size.x != 0.0f ? size.x : 1.0f;
        const float sizeZ = size.z != 0.0f ? size.z : 1.0f;
        // The offset is turned from terrain units into tiles, then texels: 7.5 units with 15-unit
        // tiles is half a tile, 8 of 16 texels. A negative offset wraps through the unsigned
        // conversion and the mask, so -1 texel becomes texel 15.
        sampler.uStart = (uint32_t)ToInt((double)splat.tileOffset.x / sizeX * tilesX * mw * 65536.0);
        // The extra half step samples at the pixel's centre; u gets the same shift at the start of
        // each row.
        sampler.v = ((uint32_t)ToInt((double)splat.tileOffset.y / sizeZ * tilesZ * mh * 65536.0) +
                     (uint32_t)((int)sampler.vStep / 2)) &
                    sampler.vMask;
    }
    m_PendingColorSpace = linear ? 1 : 0;

    uint32_t* out = m_PendingBaseMap.data();
    {
        if (n == 0)
            std::fill(out, out + (size_t)b * (size_t)b, 0xFFFFFFFFu);
        else
        {
            std::vector<uint8_t> weights;
            // Must run before the resolution is read below, because it can change
            // m_AlphamapResolution.
            ReadAlphamaps(weights);
            const int a = m_AlphamapResolution;
            // Widened to 64 bits for the shift. A 512 alphamap under a 1024 base map steps by
            // 32768, so columns 2 and 3 both read alphamap column 1.
            const uint32_t aStep = a > 0 ? (uint32_t)(((uint64_t)a << 16) / (uint64_t)b) : 0;
            for (int y = 0; y < b; ++y)
            {
                for (SplatSampler& sampler : samplers)
                {
                    // u restarts on each row, while v carries on from row to row and fixes
                    // rowStart for the whole row.
                    sampler.u = (sampler.uStart + sampler.uStep / 2) & sampler.uMask;
                    sampler.rowStart = (sampler.v >> 16) * (uint32_t)sampler.width;
                }
                const uint32_t alphaRow = ((uint32_t)y * aStep) >> 16;
                for (int x = 0; x < b; ++x)
                {
                    const uint32_t alphaColumn = ((uint32_t)x * aStep) >> 16;
                    const size_t weightAt = ((size_t)alphaRow * (size_t)a + alphaColumn) * (size_t)n;
                    uint32_t sum[3] = {0, 0, 0};
                    for (int s = 0; s < n; ++s)
                    {
                        SplatSampler& sampler = samplers[(size_t)s];
                        const size_t texelAt = (size_t)sampler.rowStart + (sampler.u >> 16);
                        const uint32_t c = texelAt < sampler.texels.size() ? sampler.texels[texelAt] : 0;
                        sampler.u = (sampler.u + sampler.uStep) & sampler.uMask;
                        const uint32_t w = weightAt + (size_t)s < weights.size() ? weights[weightAt + (size_t)s] : 0;
                        // Channels are summed apart, with the shift standing in for a division by
                        // 255: full weight on a value of 255 gives 65025 >> 8 = 254.
                        for (int k = 0; k < 3; ++k)
                            sum[k] += (w * ((c >> (8 * k)) & 0xFF)) >> 8;
                    }
                    // Weights summing past 256 saturate each channel instead of carrying into the next.
                    out[(size_t)y * (size_t)b + (size_t)x] =
                        std::min(sum[0], 255u) | (std::min(sum[1], 255u) << 8) | (std::min(sum[2], 255u) << 16);
                }
                for (SplatSampler& sampler : samplers)
                    sampler.v = (sampler.v + sampler.vStep) & sampler.vMask;
            }
        }
    }
    // The texture itself is made and filled on the main thread: textures made on the loading
    // thread took device texture names the loaded textures were using.
    if (upload)
        UploadBaseMap();
    // Cleared even when upload is false, so RegenerateBaseMapIfDirty will not finish the job; the
    // caller still has to run UploadBaseMap.
    m_BaseMapDirty = false;
}

void SplatDatabase::UploadBaseMap()
{
    // An empty buffer means nothing is waiting, so a repeated call changes nothing. If the texture
    // cannot be created below, the texels stay for another try.
    if (m_PendingBaseMap.empty())
        return;
    const int b = m_PendingBaseMapSize;
    if (m_BaseMap == nullptr)
    {
        m_BaseMap = CreateTexture2D(kMemTexture);
        if (m_BaseMap == nullptr)
            return;
        m_BaseMap->SetHideFlags(13);
        SetClampWrap(*m_BaseMap);
    }
    // Storage is remade only when size, format or mip chain differ; otherwise the new texels
    // overwrite the old ones.
    if (m_BaseMap->PixelDataWidth() != b || m_BaseMap->PixelDataHeight() != b ||
        m_BaseMap->GetTextureFormat() != kTexFormatRGBA32 || !m_BaseMap->HasMipChain())
        m_BaseMap->Resize(b, b, kTexFormatRGBA32, true);
    m_BaseMap->SetSourceColorSpaceQuiet(m_PendingColorSpace);
    // Red sits in the lowest byte of each blended value, which on a little-endian machine matches
    // RGBA32 byte order.
    if (UInt8* pixels = m_BaseMap->GetRawImageData())
        std::memcpy(pixels, m_PendingBaseMap.data(), m_PendingBaseMap.size() * 4);
    // Has to follow the copy, since the smaller levels are computed from the top one.
    m_BaseMap->RebuildMipMap();
    if (IsGfxDeviceCreated())
        m_BaseMap->OnAfterLoad(kDefaultAwakeFromLoad);
    m_PendingBaseMap.clear();
    // clear alone would keep the capacity, 1 MiB for a 512 × 512 map.
    m_PendingBaseMap.shrink_to_fit();
}
