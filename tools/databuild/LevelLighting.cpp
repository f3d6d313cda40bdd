/*
 * Decides by name whether an output is a level, lists the lighting managers its source objects
 * lack, and draws the default spot cookie. The three functions share no state. The manager list is
 * a fresh sequence, so the caller's objects stay unchanged.
 */
#include "tools/databuild/LevelLighting.h"

#include <cctype>
#include <cmath>

#include "core/ClassRegistry.h"
#include "core/Object.h"
#include "gfx/image/TextureFormat.h"
#include "textures/Texture2D.h"

bool IsLevelOutputName(const std::string& outputName)
{
    // Refusing five characters or fewer rejects a bare "level", so the digit loop has at least one
    // character to test: "level12" passes, "level1a" does not.
    if (outputName.size() <= 5 || outputName.compare(0, 5, "level") != 0)
        return false;
    for (size_t i = 5; i < outputName.size(); ++i)
        if (!std::isdigit((unsigned char)outputName[i]))
            return false;
    return true;
}

YAML::Node MissingLevelLightingManagers(const YAML::Node& objects)
{
    static const char* const kManagers[] = {"RenderSettings", "LightmapSettings", "HaloManager"};
    YAML::Node out(YAML::NodeType::Sequence);
    bool present[3] = {false, false, false};
    if (objects.IsDefined() && objects.IsSequence())
        for (const YAML::Node& node : objects)
        {
            // yaml-cpp throws when a scalar is subscripted, so entries that are not maps get an
            // empty node and match no manager.
            const YAML::Node className = node.IsMap() ? node["class"] : YAML::Node();
            if (className.IsDefined() && className.IsScalar())
                for (int i = 0; i < 3; ++i)
                    present[i] |= className.Scalar() == kManagers[i];
        }
    for (int i = 0; i < 3; ++i)
    {
        if (present[i])
            continue;
        YAML::Node entry(YAML::NodeType::Map);
        entry["class"] = kManagers[i];
        out.push_back(entry);
    }
    return out;
}

Texture2D* MakeSoftSpotCookie()
{
    Texture2D* texture =
        static_cast<Texture2D*>(CreateObjectOfClass(Texture2D::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    if (texture == nullptr)
        return nullptr;
    texture->ResetDefaults();
    texture->SetName(kSoftSpotCookieName);
    const int size = 16;
    if (!texture->InitTexture(size, size, kTexFormatAlpha8, 0, 1))
        return texture;
    texture->GetSettings().m_WrapMode = 1;  // clamp: nothing outside the cone
    UInt8* data = texture->GetRawImageData();
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
        {
            // Distance of the texel centre from the middle, 1 at the inscribed circle's edge; the
            // outermost ring of texels stays dark so a clamped lookup leaves the cone unlit.
            const float dx = (x + 0.5f) / (size * 0.5f) - 1.0f, dy = (y + 0.5f) / (size * 0.5f) - 1.0f;
            // The factor 16/14 puts d = 1 at 7 texels from the middle. A texel in column 0 has
            // |dx| = 0.9375, so d is at least 1.07 and it stores 0; the four middle texels have d
            // of about 0.101 and store 248.
            const float d = std::sqrt(dx * dx + dy * dy) * size / (size - 2.0f);
            const float t = d >= 1.0f ? 0.0f : 1.0f - d;
            const float soft = t * t * (3.0f - 2.0f * t);
            data[y * size + x] = (UInt8)(soft * 255.0f + 0.5f);
        }
    return texture;
}
