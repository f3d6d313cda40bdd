#pragma once

#include <vector>

#include "foundation/EngineString.h"

// The operating system's fonts as fallback faces of dynamic fonts: the font files of the system
// font folders, a table describing font files known by name (read without opening them), and the
// fixed list of fallback family names tried last. Main thread only.

// What ReadFaceDescription learns of a face (style flags are FreeType's: bit 0 italic, bit 1 bold).
struct FaceDescription
{
    EngineString familyName;
    EngineString styleName;
    int styleFlags = 0;
    int faceFlags = 0;
};

void InitializeSystemFonts();
void CleanupSystemFonts();

// The folders searched for font files. By default the subfolders of the system's TrueType and
// OpenType font folders, each listed flat; the player's settings and tests replace the list.
void SetSystemFontFolders(const std::vector<EngineString>& folders);
const std::vector<EngineString>& GetSystemFontFolders();

// The font files (ttf, ttc, otf, dfont in any letter case) of the folders, each folder sorted.
std::vector<EngineString> ListSystemFontFiles();
const std::vector<EngineString>& GetFallbackFamilyNames();

// Looks a file base name up in the known-font table.
bool LookUpKnownFontFile(const char* baseName, FaceDescription& out);
// The same for a path: its file name without folder and extension.
bool LookUpKnownFont(const char* path, FaceDescription& out);

// Describes face faceIndex of a font file: from the known-font table (faceCount unchanged), else by
// opening it (faceCount set to the file's face count). False when it cannot be described.
bool ReadFaceDescription(const char* path, int faceIndex, int& faceCount, FaceDescription& out);
