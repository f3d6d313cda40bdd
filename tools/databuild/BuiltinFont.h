#pragma once

#include <string>
#include <vector>

class Object;

// The built-in resources of text: the dynamic font "Arial.ttf" over the machine's DejaVu Sans
// (16 px, ascent 15, line spacing 19), its glyph texture, its material with "Font.shader", and the
// GUI texture shader "Internal-GUITexture.shader" (both read from shaderFolder).
struct BuiltinTextObject
{
    Object* object;
    int localID;
    const char* name;
};

// False with error set when a shader or the font file cannot be read.
bool MakeBuiltinTextResources(const std::string& shaderFolder, std::vector<BuiltinTextObject>& out,
                              std::string& error);

constexpr const char* kBuiltinFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
