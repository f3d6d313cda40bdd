/*
 * Ranks culled lights by importance for one object and sorts them into treatments of falling cost:
 * main directional light, additive pixel lights, vertex lights, spherical harmonics.
 * ScoreAndSortLights produces the ranking that both selection functions walk, and CrossFade reads
 * neighbouring entries of it to weight lights at a border. SelectForwardLights gathers its lists
 * in temporary arrays and appends one block once the counts are final. SelectVertexLitLights skips
 * the sorting into treatments and keeps the head of the ranking. Both answer a byte offset into
 * the caller's buffer.
 */
#include "render/lights/LightSelection.h"

#include <algorithm>
#include <cstring>

#include "gfx/gles20/GraphicsCaps.h"
#include "render/lights/Light.h"
#include "render/lights/LightCulling.h"

namespace
{
// Cancels the 0.2820948 that SetSHConstants applies to coefficient 0: 3.5449078 × 0.2820948 = 1,
// so an ambient of 0.2 is stored as 0.709 and reaches the shader as 0.2 again.
constexpr float kAmbientToSH = 3.5449078f;  // 2√π
constexpr int kMaxVertexLights = 4;

// Reserves room for a block and `pointers` pointers at the end of the buffer; answers the offset.
size_t AppendBlock(dynamic_array<uint8_t>& buffer, size_t headerSize, int pointers)
{
    const size_t offset = buffer.size();
    // The offset is answered rather than a pointer because a later append can grow the buffer and
    // move its storage.
    buffer.resize_uninitialized(offset + headerSize + sizeof(void*) * (size_t)pointers);
    return offset;
}

// clamp((b - c) / (a - c + 0.001), 0, 1) of the importances around k, when a - c < 1000; else 1.
float CrossFade(const dynamic_array<LightImportance>& sorted, int k)
{
    // Reads both neighbours of k, so the caller must ensure 1 ≤ k < count - 1.
    const float a = sorted[k - 1].importance, b = sorted[k].importance, c = sorted[k + 1].importance;
    if (!(a - c < 1000.0f))
        return 1.0f;
    // Importances 3, 2, 1 give 1 / 2.001, about 0.5. As b falls to c the weight goes to 0, so the
    // light has faded out by the time the two swap ranks. The 0.001 keeps the division defined
    // when all three are equal.
    const float f = (b - c) / (a - c + 0.001f);
    return f < 0.0f ? 0.0f : (f > 1.0f ? 1.0f : f);
}
}  // namespace

int GetVertexLightLimit()
{
    const int limit = gGraphicsCaps.maxLights;
    return limit < 8 ? limit : 8;
}

void ScoreAndSortLights(dynamic_array<LightImportance>& out, const int* indices, int count, const CulledLightList& list,
                        const Vector3f& position)
{
    out.resize_uninitialized((size_t)count);
    for (int i = 0; i < count; ++i)
    {
        const CulledLight& e = list[indices[i]];
        const Light& light = *e.light;
        float importance = light.GetBrightness();
        if (e.type == kLightDirectionalType)
        {
            // A shadowed directional light of brightness 0.5 scores 8 and so outranks an
            // unshadowed one of brightness 7.
            if (light.GetShadows().m_Type != 0)
                importance *= 16.0f;
        }
        else
            importance *= Light::AttenuationAtSquaredDistance(light, SqrMagnitude(position - light.GetWorldPosition()));
        // The offset of 1000 moves forced lights into bands of their own: a raw score of 2 becomes
        // 1002 for a pixel light, stays 2 for an automatic one and becomes -998 for a vertex
        // light. CrossFade uses the same 1000 to leave wide gaps unfaded.
        if (e.renderMode == kLightRenderPixel)
            importance += 1000.0f;
        else if (e.renderMode == kLightRenderVertex)
            importance -= 1000.0f;
        out[i] = LightImportance{indices[i], importance};
    }
    // The sort is not stable, so lights of equal importance may come out in any order.
    std::sort(out.begin(), out.end(),
              [](const LightImportance& a, const LightImportance& b) { return a.importance > b.importance; });
}

// Projects the light, seen as a single direction from the centre of the object's bounds, onto the
// nine basis functions and adds the result to what `sh` already holds. The direction points from
// the object to the light.
void AddLightToSH(const LightSelectionObject& object, const CulledLight& e, float sh[kLightProbeCoefficientCount],
                  float weight)
{
    const Light& light = *e.light;
    const Vector3f center = object.worldBounds.GetCenter();
    Vector3f d(0, 0, 0);
    float intensity = light.GetIntensity();
    if (e.type == kLightDirectionalType)
        d = -light.GetForward();
    else
    {
        const Vector3f toLight = light.GetWorldPosition() - center;
        const float distance = Magnitude(toLight);
        // At the light's own position there is no direction to normalise; d stays zero and the
        // division is avoided.
        if (distance > 1e-5f)
            d = toLight / distance;
        // From here the object's size stands in for detail that one sample at the centre cannot
        // show. An object larger than the light's range is lit in proportion: range 10 and s2 =
        // 400 give 100 / 400 = 0.25.
        const Vector3f size = object.localBounds.GetExtent() / object.inverseScale;
        const float s2 = SqrMagnitude(size);
        const float range2 = light.GetRange() * light.GetRange();
        if (s2 > range2)
            intensity *= range2 / s2;
        // The distance is never taken as less than the object's size, so a light inside the bounds
        // does not flare up. The falloff is 1 / 7.25 at half the range and 1 / 26 at the full
        // range.
        const float d2 = std::max(distance * distance, s2);
        intensity *= 1.0f / (1.0f + d2 * 25.0f / range2);
    }
    const ColorRGBAf authored = ColorInActiveSpace(light.GetColor());
    const float c[3] = {authored.r * intensity, authored.g * intensity, authored.b * intensity};
    const float x = d.x, y = d.y, z = d.z;
    // The order and signs of these nine terms are a contract with SetSHConstants, which negates
    // terms 1, 3, 5 and 7 again. Change both together.
    const float basis[9] = {0.282095f,
                            -0.488603f * y,
                            0.488603f * z,
                            -0.488603f * x,
                            1.092548f * x * y,
                            -1.092548f * y * z,
                            0.946175f * (z * z - 1.0f / 3.0f),
                            -1.092548f * x * z,
                            0.546274f * (x * x - y * y)};
    const float scale = 2.0f * weight * 2.956793f;
    for (int k = 0; k < 9; ++k)
        for (int ch = 0; ch < 3; ++ch)
            sh[k * 3 + ch] += basis[k] * c[ch] * scale;
}

size_t SelectForwardLights(dynamic_array<uint8_t>& buffer, const int* indices, int count, const CulledLightList& list,
                           const LightSelectionObject& object, const ForwardLightOptions& options)
{
    const LightProbes* probes = GetLightProbes();
    const bool useProbes = object.useLightProbes && probes != nullptr && !probes->tetrahedra.empty();
    const uint32_t layerBit = 1u << object.layer;

    // The list is cut at the first off-screen light, so `indices` must name the on-screen lights
    // first; whatever follows the cut is ignored. The vertex-lit fallback keeps the off-screen
    // ones.
    if (!options.vertexLitFallback)
        for (int i = 0; i < count; ++i)
            if (list[indices[i]].offScreen)
            {
                count = i;
                break;
            }

    ObjectLightBlock block;
    block.mainLight = nullptr;
    block.pixelLightCount = 0;
    block.vertexLightCount = 0;
    block.pixelFade = 1.0f;
    block.vertexFade = 1.0f;
    std::memset(block.sh, 0, sizeof(block.sh));

    dynamic_array<LightImportance> sorted(kMemTempAlloc);
    // The fallback block carries lights only as vertex lights: SH stays zero, there is no main
    // light and both fades stay 1.
    if (options.vertexLitFallback)
    {
        ScoreAndSortLights(sorted, indices, count, list, object.worldBounds.GetCenter());
        int n = std::min(count, GetVertexLightLimit());
        const size_t offset = AppendBlock(buffer, sizeof(ObjectLightBlock), n);
        block.vertexLightCount = n;
        std::memcpy(buffer.data() + offset, &block, sizeof(block));
        const CulledLight** out = reinterpret_cast<const CulledLight**>(buffer.data() + offset + sizeof(block));
        for (int i = 0; i < n; ++i)
            out[i] = &list[sorted[i].index];
        return offset;
    }

    block.sh[0] = options.ambient.r * kAmbientToSH;
    block.sh[1] = options.ambient.g * kAmbientToSH;
    block.sh[2] = options.ambient.b * kAmbientToSH;
    if (list.Size() == 0 && !useProbes)
    {
        // No light in view and no probes: the ambient term alone, without the sort and the lists.
        const size_t offset = AppendBlock(buffer, sizeof(ObjectLightBlock), 0);
        std::memcpy(buffer.data() + offset, &block, sizeof(block));
        return offset;
    }
    ScoreAndSortLights(sorted, indices, count, list, object.worldBounds.GetCenter());

    // This candidate comes straight from the list, not from `indices`, so the object's layer has
    // to be tested here. With probes in use and no dual lightmaps, an automatically lightmapped
    // light is passed over.
    if (list.hasMainLight && list.Size() > 0)
    {
        const CulledLight& main = list[0];
        if ((main.cullingMask & layerBit) != 0 && !main.hasCookie &&
            !(useProbes && !options.dualLightmaps && main.lightmappingMode == kLightmappingAuto))
            block.mainLight = &main;
    }

    dynamic_array<const CulledLight*> pixel(kMemTempAlloc);
    dynamic_array<const CulledLight*> vertex(kMemTempAlloc);
    int lastPixel = -1;
    for (int i = 0; i < count; ++i)
    {
        const int index = sorted[i].index;
        const CulledLight& e = list[index];
        const int mode = e.renderMode;
        // A realtime-only light on a lightmapped object is kept out of the two main-light branches
        // below and goes on to the pixel test, where it can get an additive pass.
        const bool realtimeOnLightmapped = options.lightmapped && e.lightmappingMode == kLightmappingRealtimeOnly;
        if (index == 0 && list.hasMainLight && block.mainLight != nullptr && !realtimeOnLightmapped)
            continue;
        // Without a main light from the list, the highest-ranked directional light that has no
        // cookie and is not forced to vertex takes the place.
        if (block.mainLight == nullptr && e.type == kLightDirectionalType && mode != kLightRenderVertex &&
            !e.hasCookie && !realtimeOnLightmapped)
        {
            block.mainLight = &e;
            continue;
        }
        // Forced pixel lights ignore the limit but use up its slots. With a limit of 2, three
        // forced lights all become pixel lights and a following automatic one does not.
        if ((mode == kLightRenderPixel || (mode == kLightRenderAuto && (int)pixel.size() < options.pixelLightCount)) &&
            !options.noPixelLights)
        {
            pixel.push_back(&e);
            // Remembers the rank in `sorted`, not the position in `pixel`, and only when an
            // automatic light takes the last slot. A forced light there is not faded.
            if ((int)pixel.size() == options.pixelLightCount && mode != kLightRenderPixel)
                lastPixel = i;
            continue;
        }
        // On a lightmapped object lights that miss the pixel list are left out altogether.
        if (options.lightmapped)
            continue;
        if (e.type == kLightDirectionalType || (int)vertex.size() >= kMaxVertexLights)
            AddLightToSH(object, e, block.sh, 1.0f);
        else
            vertex.push_back(&e);
    }

    // Taken before the fading pixel light may be inserted below, since that light is already
    // counted in `pixel`.
    const int vertexBefore = (int)vertex.size();
    bool dropped = false;
    if (lastPixel >= 1 && lastPixel < count - 1)
    {
        block.pixelFade = CrossFade(sorted, lastPixel);
        if (!options.lightmapped)
        {
            const CulledLight& e = list[sorted[lastPixel].index];
            if (e.type == kLightDirectionalType)
                AddLightToSH(object, e, block.sh, 1.0f - block.pixelFade);
            else
            {
                // The fading light goes to the front because SetupForwardBaseLights weights the
                // first vertex light by 1 - pixelFade. At a fade of 0.7 the additive pass gives
                // 0.7 and the vertex path 0.3.
                vertex.insert(vertex.begin(), pixel.back());
                // The insertion can make five; the last entry, the lowest in rank, is cut to
                // return to four.
                if ((int)vertex.size() > kMaxVertexLights)
                {
                    vertex.resize_uninitialized(kMaxVertexLights);
                    dropped = true;
                }
            }
        }
    }

    // Four pixel and four vertex lights give k = 7, or 6 when the insertion pushed one out. The
    // test below keeps both neighbours of k inside the ranking.
    const int k = (int)pixel.size() + vertexBefore - 1 - (dropped ? 1 : 0);
    if (vertex.size() >= 1 && k >= 1 && k < count - 1)
        block.vertexFade = CrossFade(sorted, k);

    if (useProbes)
    {
        const Vector3f at = object.hasProbeAnchor ? object.probeAnchor : object.worldBounds.GetCenter();
        float values[kLightProbeCoefficientCount];
        float coordinates[4];
        float extra;
        // A hint outside the cells makes the walk start at the renderer's cached cell when it has
        // one.
        int hint = -1;
        probes->Interpolate(at, object.probeCellCache, values, hint, coordinates, extra);
        for (int j = 0; j < kLightProbeCoefficientCount; ++j)
            block.sh[j] += values[j];
    }

    // The counts must be final before the block is sized, and GetVertexLights finds its pointers
    // by skipping pixelLightCount entries, so the pixel lights are written first.
    block.pixelLightCount = (int)pixel.size();
    block.vertexLightCount = (int)vertex.size();
    const size_t offset = AppendBlock(buffer, sizeof(ObjectLightBlock), block.pixelLightCount + block.vertexLightCount);
    std::memcpy(buffer.data() + offset, &block, sizeof(block));
    const CulledLight** out = reinterpret_cast<const CulledLight**>(buffer.data() + offset + sizeof(block));
    for (const CulledLight* e : pixel)
        *out++ = e;
    for (const CulledLight* e : vertex)
        *out++ = e;
    return offset;
}

size_t SelectVertexLitLights(dynamic_array<uint8_t>& buffer, const int* indices, int count,
                             const CulledLightList& list, const LightSelectionObject& object)
{
    dynamic_array<LightImportance> sorted(kMemTempAlloc);
    ScoreAndSortLights(sorted, indices, count, list, object.worldBounds.GetCenter());
    const int n = std::min(count, GetVertexLightLimit());
    const size_t offset = AppendBlock(buffer, sizeof(VertexLightBlock), n);
    // The padding int makes the header eight bytes, so the pointers behind it stay aligned on
    // 64-bit devices as well.
    VertexLightBlock header{n, 0};
    std::memcpy(buffer.data() + offset, &header, sizeof(header));
    const CulledLight** out = reinterpret_cast<const CulledLight**>(buffer.data() + offset + sizeof(header));
    for (int i = 0; i < n; ++i)
        out[i] = &list[sorted[i].index];
    return offset;
}
