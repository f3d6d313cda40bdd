#pragma once

#include <string>
#include <vector>

#include "tools/databuild/BuiltinFont.h"

// The default GUI skin of the built-in resources from its source (builtin/guiskin.yaml): the skin
// script object "GameSkin/GameSkin.guiskin" (11000, the engine's GUISkin class through the script
// asset 12001) and its generated textures (11001 and up, in the source's order). The source gives
// each texture its size, frame width, frame and fill colours (RGBA, 0..1) and optionally a title
// bar (its top rows all in the frame colour), and the skin's fields in their stored names, a
// texture named where a background goes. A style's nine-slice border must fit every texture its
// states draw (left + right at most the width, top + bottom at most the height). Needs the
// scripting host running. False with error set ("<source>:<line>: <what>") on a bad source.
bool MakeBuiltinGUISkin(const std::string& sourcePath, std::vector<BuiltinTextObject>& out, std::string& error);
