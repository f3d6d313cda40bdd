#pragma once

#include <string>
#include <vector>

// A shader entry of a source names a shader text file (under the source folder's shaders/):
//
//   - shader: Diffuse.shader     # id: the parsed shader name unless "id" gives one
//
// The builder parses the text with the engine's shader parser (no device is needed), stores it as
// the shader's m_Script with m_Name the parsed name, and lists in m_Dependencies the shaders the
// text names (its fallback, the shader part of each UsePass, each Dependency): those must be built
// above it, in this file or an earlier one. Shaders are written baked, so the player resolves
// those names from that list alone. A ScriptMapper entry is filled with every shader built so far,
// by parsed name.
struct ShaderSourceInfo
{
    std::string text;
    std::string name;                       // the name the text declares
    std::vector<std::string> referenced;    // shader names it refers to, each once, in text order
};

// Reads and parses the file. False with `error` "<path>:<line>: <message>" (the parser's first
// error, or "cannot read the file" at line 0).
bool ReadShaderSource(const std::string& path, ShaderSourceInfo& info, std::string& error);
