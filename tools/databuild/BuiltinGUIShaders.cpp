/*
 * Builds baked shaders from source files at fixed local IDs, and the default materials with the
 * one texture they share. The GUI and named shader functions hand a static table to MakeShaders,
 * which appends each shader to the caller's list as soon as it is made.
 * MakeBuiltinDefaultMaterials instead collects its objects in a list of its own and passes them on
 * when the whole set exists.
 */
#include "tools/databuild/BuiltinGUIShaders.h"

#include <cmath>

#include "core/ClassRegistry.h"
#include "core/Object.h"
#include "gfx/image/TextureFormat.h"
#include "gfx/material/Material.h"
#include "gfx/shader/Shader.h"
#include "textures/Texture2D.h"
#include "tools/databuild/ShaderSource.h"

namespace
{
// The file name is both the source to look up and the name the finished object gets.
struct ShaderEntry
{
    const char* file;
    int localID;
};

// Each file (the game's own or the engine's) becomes a baked shader named after its file, at its fixed local ID; `parsedNames`
// (when given) gets the name each shader's text declares.
bool MakeShaders(const BuiltinSources& sources, const ShaderEntry* entries, size_t count, std::vector<BuiltinTextObject>& out,
                 std::vector<std::string>* parsedNames, std::string& error)
{
    for (size_t i = 0; i < count; ++i)
    {
        const ShaderEntry& entry = entries[i];
        ShaderSourceInfo info;
        if (!ReadShaderSource(sources.ShaderPath(entry.file), info, error))
            return false;
        Shader* shader =
            static_cast<Shader*>(CreateObjectOfClass(Shader::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        shader->ResetDefaults();
        shader->SetScriptDirect(info.text.c_str());
        shader->SetShaderIsBaked(true);
        shader->SetName(entry.file);
        // The list keeps the bare name pointer, which stays valid because the tables are static
        // and hold string literals.
        out.push_back({shader, entry.localID, entry.file});
        // Pushed in step with the output list, so the n-th name belongs to the n-th shader this
        // call adds.
        if (parsedNames != nullptr)
            parsedNames->push_back(info.name);
    }
    return true;
}

// The default materials' texture: a white disc whose edge fades out, so a particle is a soft dot
// of its colour and a sprite or unlit quad shows its middle white.
Texture2D* MakeDefaultTexture()
{
    Texture2D* texture = CreateTexture2D();
    texture->SetName("Default-Particle.png");
    const int size = 32;
    // Without pixel storage there is nothing to paint, and the named texture is returned as it is.
    if (!texture->InitTexture(size, size, kTexFormatRGBA32, 0, 1) || texture->GetRawImageData() == nullptr)
        return texture;
    texture->GetSettings().m_WrapMode = 1;  // clamp: the fade ends inside the picture
    UInt8* data = texture->GetRawImageData();
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
        {
            // Distance of the texel centre from the middle, 1 at the inscribed circle's edge: full
            // within 0.6, fading to nothing at the edge.
            const float dx = (x + 0.5f) / (size * 0.5f) - 1.0f, dy = (y + 0.5f) / (size * 0.5f) - 1.0f;
            const float d = std::sqrt(dx * dx + dy * dy);
            // t falls linearly from 1 at distance 0.6 to 0 at distance 1, and the smoothstep curve
            // below rounds off both ends of that ramp. At d = 0.9, t is 0.25, the curve gives
            // 0.0625 * 2.5 = 0.156, and the alpha becomes 40.
            const float t = d <= 0.6f ? 1.0f : d >= 1.0f ? 0.0f : (1.0f - d) / 0.4f;
            UInt8* texel = data + (y * size + x) * 4;
            // The colour stays white even where alpha is 0, so filtering between texels does not
            // darken the faded edge.
            texel[0] = texel[1] = texel[2] = 255;
            texel[3] = (UInt8)(t * t * (3.0f - 2.0f * t) * 255.0f + 0.5f);
        }
    return texture;
}
}  // namespace

bool MakeBuiltinGUIShaders(const BuiltinSources& sources, std::vector<BuiltinTextObject>& out, std::string& error)
{
    static const ShaderEntry kShaders[] = {{"Internal-GUITextureClip.shader", 9000},
                                     {"Internal-GUITextureClipText.shader", 9001},
                                     {"Internal-GUITextureBlit.shader", 9003}};
    // The element count is taken here, where the array type is still known; MakeShaders sees just
    // a pointer. The declared names are not wanted for these shaders, hence the null.
    return MakeShaders(sources, kShaders, sizeof(kShaders) / sizeof(kShaders[0]), out, nullptr, error);
}

bool MakeBuiltinNamedShaders(const BuiltinSources& sources, std::vector<BuiltinTextObject>& out,
                             std::vector<std::string>& parsedNames, std::string& error)
{
    static const ShaderEntry kShaders[] = {{"Shadow-ScreenBlur.shader", 60},
                                     {"Internal-PrePassLighting.shader", 63},
                                     {"Internal-PrePassCollectShadows.shader", 64},
                                     {"Internal-CombineDepthNormals.shader", 65},
                                     {"Shadow-ScreenBlurRotated.shader", 67},
                                     {"Internal-Flare.shader", 102},
                                     {"Internal-Halo.shader", 105}};
    // Here the declared names are collected as well, for lookup by name.
    return MakeShaders(sources, kShaders, sizeof(kShaders) / sizeof(kShaders[0]), out, &parsedNames, error);
}

bool MakeBuiltinDefaultMaterials(const BuiltinSources& sources, std::vector<BuiltinTextObject>& out, std::string& error)
{
    // The file read and the names given differ: Sprite.shader becomes the shader
    // "Sprites-Default.shader" with the material "Sprites-Default.mat" over it.
    struct Pair
    {
        const char* source;
        const char* shader;
        int shaderID;
        const char* material;
        int materialID;
    };
    static const Pair kMaterials[] = {{"Sprite.shader", "Sprites-Default.shader", 10753, "Sprites-Default.mat", 10754},
                                      {"Particle.shader", "Default-Particle.shader", 10755, "Default-Particle.mat", 10756},
                                      {"Unlit.shader", "Default-Unlit.shader", 10757, "Default-Unlit.mat", 10758}};
    std::vector<BuiltinTextObject> made;
    // Deletes what has been made so far and returns false, so a failing step can leave with a
    // single return. The caller's list has received nothing by then.
    const auto drop = [&made]() {
        for (const BuiltinTextObject& entry : made)
            DeleteObject(entry.object);
        return false;
    };
    // Made once and used by the three materials, which name it by instance ID, so it has to exist
    // before the loop.
    Texture2D* texture = MakeDefaultTexture();
    made.push_back({texture, 10759, "Default-Particle.png"});
    for (const Pair& pair : kMaterials)
    {
        ShaderSourceInfo info;
        if (!ReadShaderSource(sources.ShaderPath(pair.source), info, error))
            return drop();
        Shader* shader =
            static_cast<Shader*>(CreateObjectOfClass(Shader::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        shader->ResetDefaults();
        shader->SetScriptDirect(info.text.c_str());
        shader->SetShaderIsBaked(true);
        shader->SetName(pair.shader);
        made.push_back({shader, pair.shaderID, pair.shader});

        // The material is created over the shader just made, so the shader comes first in each
        // pair.
        Material* material = Material::CreateMaterial(shader, 0);
        material->SetName(pair.material);
        // A saved entry, so that the stored material names the texture (as the font's material).
        material->GetWritableSavedProperties().m_TexEnvs[FastPropertyName("_MainTex")].m_Texture =
            MaterialTextureRef(texture->GetInstanceID());
        made.push_back({material, pair.materialID, pair.material});
    }
    // Hands over seven objects: the texture, then a shader and its material for each of the three
    // pairs.
    out.insert(out.end(), made.begin(), made.end());
    return true;
}
