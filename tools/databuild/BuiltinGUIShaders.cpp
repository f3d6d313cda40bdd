#include "tools/databuild/BuiltinGUIShaders.h"

#include "core/ClassRegistry.h"
#include "core/Object.h"
#include "gfx/shader/Shader.h"
#include "tools/databuild/ShaderSource.h"

namespace
{
struct Entry
{
    const char* file;
    int localID;
};

// Each file becomes a baked shader named after its file, at its fixed local ID; `parsedNames`
// (when given) gets the name each shader's text declares.
bool MakeShaders(const std::string& shaderFolder, const Entry* entries, size_t count, std::vector<BuiltinTextObject>& out,
                 std::vector<std::string>* parsedNames, std::string& error)
{
    for (size_t i = 0; i < count; ++i)
    {
        const Entry& entry = entries[i];
        ShaderSourceInfo info;
        if (!ReadShaderSource(shaderFolder + "/" + entry.file, info, error))
            return false;
        Shader* shader =
            static_cast<Shader*>(CreateObjectOfClass(Shader::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        shader->ResetDefaults();
        shader->SetScriptDirect(info.text.c_str());
        shader->SetShaderIsBaked(true);
        shader->SetName(entry.file);
        out.push_back({shader, entry.localID, entry.file});
        if (parsedNames != nullptr)
            parsedNames->push_back(info.name);
    }
    return true;
}
}  // namespace

bool MakeBuiltinGUIShaders(const std::string& shaderFolder, std::vector<BuiltinTextObject>& out, std::string& error)
{
    static const Entry kShaders[] = {{"Internal-GUITextureClip.shader", 9000},
                                     {"Internal-GUITextureClipText.shader", 9001},
                                     {"Internal-GUITextureBlit.shader", 9003}};
    return MakeShaders(shaderFolder, kShaders, sizeof(kShaders) / sizeof(kShaders[0]), out, nullptr, error);
}

bool MakeBuiltinNamedShaders(const std::string& shaderFolder, std::vector<BuiltinTextObject>& out,
                             std::vector<std::string>& parsedNames, std::string& error)
{
    static const Entry kShaders[] = {{"Shadow-ScreenBlur.shader", 60},
                                     {"Internal-PrePassLighting.shader", 63},
                                     {"Internal-PrePassCollectShadows.shader", 64},
                                     {"Internal-CombineDepthNormals.shader", 65},
                                     {"Shadow-ScreenBlurRotated.shader", 67},
                                     {"Internal-Flare.shader", 102},
                                     {"Internal-Halo.shader", 105}};
    return MakeShaders(shaderFolder, kShaders, sizeof(kShaders) / sizeof(kShaders[0]), out, &parsedNames, error);
}
