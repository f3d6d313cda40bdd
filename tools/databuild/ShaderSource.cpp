/*
 * Reads a shader text file, runs the engine's parser over it and copies out the declared name and
 * the shaders it refers to. The parse tree belongs to this function, which destroys it once the
 * copies are made or an error is found. The text is stored in the result before parsing, so it is
 * filled even when parsing fails.
 */
#include "tools/databuild/ShaderSource.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "gfx/shader/ShaderErrors.h"
#include "gfx/shader/ShaderParser.h"

namespace
{
// Drops empty names, so callers can pass an empty string for "no reference".
void AddOnce(std::vector<std::string>& names, const std::string& name)
{
    if (!name.empty() && std::find(names.begin(), names.end(), name) == names.end())
        names.push_back(name);
}
}

bool ReadShaderSource(const std::string& path, ShaderSourceInfo& info, std::string& error)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
    {
        error = path + ":0: cannot read the file";
        return false;
    }
    std::ostringstream text;
    text << file.rdbuf();
    info.text = text.str();

    Glimmer::ShaderErrors errors;
    // The current shader name is state outside this function, so it is saved before the parse and
    // restored ahead of every return.
    const std::string remembered = Glimmer::GetCurrentShaderName();
    Glimmer::ParserShader* tree =
        Glimmer::ParseShader(info.text.data(), (unsigned)info.text.size(), Glimmer::kRendererGLES20, errors);
    Glimmer::SetCurrentShaderName(remembered);
    for (const Glimmer::ShaderErrors::Entry& entry : errors.GetEntries())
    {
        // Warnings do not refuse a shader; the first real error does, even if a tree was built.
        if (entry.warning)
            continue;
        error = path + ":" + std::to_string(entry.line < 0 ? 0 : entry.line) + ": " + entry.message;
        Glimmer::DestroyParserShader(tree);
        return false;
    }
    if (tree == nullptr)
    {
        error = path + ":0: the shader text did not parse";
        return false;
    }
    info.name = tree->name;
    AddOnce(info.referenced, tree->fallbackOff ? std::string() : tree->fallbackName);
    for (const auto& sub : tree->subShaders)
        for (const auto& pass : sub->passes)
            if (pass->kind == Glimmer::ParserBasePass::kUsePass)
            {
                const std::string& use = static_cast<const Glimmer::ParserUsePass&>(*pass).name;
                // The last slash parts shader from pass: "Legacy/Diffuse/FORWARD" refers to
                // "Legacy/Diffuse". Without a slash, or with only a leading one, there is no
                // shader part to add.
                const size_t slash = use.rfind('/');
                if (slash != std::string::npos && slash != 0)
                    AddOnce(info.referenced, use.substr(0, slash));
            }
    for (const auto& dependency : tree->dependencies)
        AddOnce(info.referenced, dependency.second);
    Glimmer::DestroyParserShader(tree);
    if (info.name.empty())
    {
        error = path + ":0: the shader text declares no name";
        return false;
    }
    return true;
}
