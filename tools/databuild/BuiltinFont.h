#pragma once

#include <string>
#include <vector>

class Object;

struct BuiltinTextObject
{
    Object* object;
    int localID;
    const char* name;
};

// Where the built-in resources' sources are read: a game folder's own file (under its shaders/, or
// its guiskin.yaml) wins over the engine's of the same name (the tree's builtin/ folder), so every
// game gets them all whether it has any of its own or not.
struct BuiltinSources
{
    std::string gameFolder;    // may be empty: the engine's files only
    std::string engineFolder;  // holds shaders/ and guiskin.yaml

    std::string ShaderPath(const std::string& file) const;
    std::string SkinPath() const;
};

// The engine's built-in resources' folder in the tree (builtin/), whose shaders and default skin every game gets.
extern const char* const kEngineDataFolder;

// The built-in resources of text: the dynamic font "Arial.ttf" over the machine's DejaVu Sans
// (16 px, ascent 15, line spacing 19), its glyph texture, its material with "Font.shader", and the
// GUI texture shader "Internal-GUITexture.shader". False with error set when a shader or the font
// file cannot be read.
bool MakeBuiltinTextResources(const BuiltinSources& sources, std::vector<BuiltinTextObject>& out, std::string& error);

constexpr const char* kBuiltinFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
