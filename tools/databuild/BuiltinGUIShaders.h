#pragma once

#include <string>
#include <vector>

#include "tools/databuild/BuiltinFont.h"

// The built-in resources' shaders, each named after its file, at fixed local IDs. False with error
// set when one cannot be read.

// The immediate-mode GUI's: "Internal-GUITextureClip.shader" (9000),
// "Internal-GUITextureClipText.shader" (9001) and "Internal-GUITextureBlit.shader" (9003).
bool MakeBuiltinGUIShaders(const BuiltinSources& sources, std::vector<BuiltinTextObject>& out, std::string& error);

// The render loops' shaders looked up by name: the soft shadows' screen blur
// "Shadow-ScreenBlur.shader" (60) and "Shadow-ScreenBlurRotated.shader" (67), the deferred loop's
// "Internal-PrePassLighting.shader" (63), "Internal-PrePassCollectShadows.shader" (64) and
// "Internal-CombineDepthNormals.shader" (65), and
// "Internal-Flare.shader" (102) and "Internal-Halo.shader" (105). parsedNames gets the names their
// texts declare ("Hidden/Shadow-ScreenBlur", ...), under which the script mapper lists them.
bool MakeBuiltinNamedShaders(const BuiltinSources& sources, std::vector<BuiltinTextObject>& out,
                             std::vector<std::string>& parsedNames, std::string& error);

// The default materials a scene may give a renderer, each with its shader: "Sprites-Default.mat"
// (10754) over "Sprites-Default.shader" (10753, from Sprite.shader: the texture times the vertex
// colour, blended), "Default-Particle.mat" (10756) over "Default-Particle.shader" (10755, from
// Particle.shader: the same, the particles' colours bound as the vertex colour) and
// "Default-Unlit.mat" (10758) over "Default-Unlit.shader" (10757, from Unlit.shader: the texture
// as it is, opaque). The shaders are not listed by their declared names: a scene's own shader
// entry of the same text is a shader of its own.
bool MakeBuiltinDefaultMaterials(const BuiltinSources& sources, std::vector<BuiltinTextObject>& out, std::string& error);
