#pragma once

#include <string>
#include <vector>

#include "tools/databuild/BuiltinFont.h"

// The immediate-mode GUI's shaders of the built-in resources, read from shaderFolder:
// "Internal-GUITextureClip.shader" (9000), "Internal-GUITextureClipText.shader" (9001) and
// "Internal-GUITextureBlit.shader" (9003). False with error set when one cannot be read.
bool MakeBuiltinGUIShaders(const std::string& shaderFolder, std::vector<BuiltinTextObject>& out, std::string& error);
