/*
 * Finds the source files of the built-in resources and makes the text objects from them: two
 * shaders, a glyph texture, a material and a font that refers to the last two. Whatever can fail
 * is read before the texture, material and font are made, and the output list is filled at the
 * very end, so a failed call adds nothing to it.
 */
#include "tools/databuild/BuiltinFont.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/ClassRegistry.h"
#include "core/Object.h"
#include "gfx/image/TextureFormat.h"
#include "gfx/material/Material.h"
#include "gfx/shader/Shader.h"
#include "textures/Texture2D.h"
#include "text/fonts/Font.h"
#include "tools/databuild/ShaderSource.h"

// The path is fixed when the program is compiled. The extern declaration in the header gives this
// constant external linkage, which a const at namespace scope would not have by itself.
const char* const kEngineDataFolder = QUARN_ENGINE_DATA_DIR;

std::string BuiltinSources::ShaderPath(const std::string& file) const
{
    if (!gameFolder.empty())
    {
        const std::filesystem::path own = std::filesystem::path(gameFolder) / "shaders" / file;
        // Only a regular file counts as the game's own, so a folder of that name falls through to
        // the engine's path. That path is returned unchecked, and a missing file shows up when it
        // is read.
        if (std::filesystem::is_regular_file(own))
            return own.string();
    }
    return (std::filesystem::path(engineFolder) / "shaders" / file).string();
}

std::string BuiltinSources::SkinPath() const
{
    if (!gameFolder.empty())
    {
        const std::filesystem::path own = std::filesystem::path(gameFolder) / "guiskin.yaml";
        if (std::filesystem::is_regular_file(own))
            return own.string();
    }
    return (std::filesystem::path(engineFolder) / "guiskin.yaml").string();
}

namespace
{
// Returns null with error set when the source cannot be read; the object is created after the
// read, so there is nothing to delete then.
Shader* MakeShader(const std::string& path, std::string& error)
{
    ShaderSourceInfo info;
    if (!ReadShaderSource(path, info, error))
        return nullptr;
    Shader* shader = static_cast<Shader*>(CreateObjectOfClass(Shader::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    shader->ResetDefaults();
    shader->SetScriptDirect(info.text.c_str());
    shader->SetName(info.name.c_str());
    shader->SetShaderIsBaked(true);
    return shader;
}
}

bool MakeBuiltinTextResources(const BuiltinSources& sources, std::vector<BuiltinTextObject>& out, std::string& error)
{
    std::ifstream in(kBuiltinFontFile, std::ios::binary);
    std::vector<char> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // An unreadable file and an empty one both end up here with no bytes.
    if (data.empty())
    {
        error = std::string(kBuiltinFontFile) + ":0: cannot read the file";
        return false;
    }
    Shader* fontShader = MakeShader(sources.ShaderPath("Font.shader"), error);
    if (fontShader == nullptr)
        return false;
    Shader* guiShader = MakeShader(sources.ShaderPath("Internal-GUITexture.shader"), error);
    if (guiShader == nullptr)
    {
        // The font shader is not in the output list yet, so it has to be deleted here.
        DeleteObject(fontShader);
        return false;
    }
    // Replaces the names declared in the shader texts, which MakeShader has set, with the file
    // names.
    fontShader->SetName("Font.shader");
    guiShader->SetName("Internal-GUITexture.shader");

    Texture2D* texture = CreateTexture2D();
    texture->SetName("Font Texture");
    texture->InitTexture(256, 256, kTexFormatAlpha8, 0, 1, 0);

    Material* material = Material::CreateMaterial(fontShader, 0);
    material->SetName("Font Material");
    // A saved entry, so that the stored material names the texture (the setter alone only
    // updates an entry that exists, and this material's shader has no run-time form here).
    material->GetWritableSavedProperties().m_TexEnvs[FastPropertyName("_MainTex")].m_Texture =
        MaterialTextureRef(texture->GetInstanceID());
    material->SetTexture(FastPropertyName("_MainTex"), texture);

    Font* font = static_cast<Font*>(CreateObjectOfClass(Font::kClassID, 0, kMemFont, kCreateObjectDefault));
    font->ResetDefaults();
    font->SetName("Arial.ttf");
    font->m_ConvertCase = Font::kDynamicConvertCase;
    font->m_FontData.assign(data.begin(), data.end());
    font->m_FontNames = {EngineString("Arial")};
    font->m_FontSize = 16;
    font->m_FontRenderingMode = 0;
    font->m_Ascent = 15;
    font->m_LineSpacing = 19;
    font->m_CharacterPadding = 0;
    font->m_CharacterSpacing = 1;
    // The font points at the material and texture, so both are made before it.
    font->m_DefaultMaterial = material;
    font->m_Texture = texture;

    // Three entries share the name "Arial.ttf"; the local ID tells them apart.
    out.push_back({material, 10100, "Arial.ttf"});
    out.push_back({fontShader, 10101, "Font.shader"});
    out.push_back({font, 10102, "Arial.ttf"});
    out.push_back({texture, 10103, "Arial.ttf"});
    out.push_back({guiShader, 9002, "Internal-GUITexture.shader"});
    return true;
}
