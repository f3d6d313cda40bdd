#include "tools/databuild/BuiltinGUIShaders.h"

#include "core/ClassRegistry.h"
#include "core/Object.h"
#include "gfx/shader/Shader.h"
#include "tools/databuild/ShaderSource.h"

bool MakeBuiltinGUIShaders(const std::string& shaderFolder, std::vector<BuiltinTextObject>& out, std::string& error)
{
    struct Entry
    {
        const char* file;
        int localID;
    };
    static const Entry kShaders[] = {{"Internal-GUITextureClip.shader", 9000},
                                     {"Internal-GUITextureClipText.shader", 9001},
                                     {"Internal-GUITextureBlit.shader", 9003}};
    for (const Entry& entry : kShaders)
    {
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
    }
    return true;
}
