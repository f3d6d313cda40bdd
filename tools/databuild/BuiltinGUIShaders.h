#pragma once

#include <string>
#include <vector>

#include "tools/databuild/BuiltinFont.h"

// The built-in resources' shaders read from shaderFolder, each named after its file, at fixed
// local IDs. False with error set when one cannot be read.

// The immediate-mode GUI's: "Internal-GUITextureClip.shader" (9000),
// "Internal-GUITextureClipText.shader" (9001) and "Internal-GUITextureBlit.shader" (9003).
bool MakeBuiltinGUIShaders(const std::string& shaderFolder, std::vector<BuiltinTextObject>& out, std::string& error);

// The render loops' shaders looked up by name: the soft shadows' screen blur
// "Shadow-ScreenBlur.shader" (60) and "Shadow-ScreenBlurRotated.shader" (67), the deferred loop's
// "Internal-PrePassLighting.shader" (63), "Internal-PrePassCollectShadows.shader" (64) and
// "Internal-CombineDepthNormals.shader" (65), and
// "Internal-Flare.shader" (102) and "Internal-Halo.shader" (105). parsedNames gets the names their
// texts declare ("Hidden/Shadow-ScreenBlur", ...), under which the script mapper lists them.
bool MakeBuiltinNamedShaders(const std::string& shaderFolder, std::vector<BuiltinTextObject>& out,
                             std::vector<std::string>& parsedNames, std::string& error);
