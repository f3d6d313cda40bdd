/*
 * Finds the font files installed on the system and names the family and style of well-known ones
 * without opening them. The font engine lists the files of the configured or default folders, then
 * asks for a description of each; a base name found in the built-in table is answered from there,
 * and otherwise the engine reads the file itself. The results live in one set of tables that is
 * created on first use and freed by CleanupSystemFonts. A folder override is held apart from them
 * and outlives that clean-up.
 */
#include "text/fonts/SystemFonts.h"

#include <map>
#include <set>

#include "foundation/File.h"

namespace
{
// The flags follow FreeType's order, 1 for italic and 2 for bold, which is the reverse of the
// style bits in Font. They pass through StyleFromFlags before they become part of a FaceKey.
struct KnownFontRow
{
    // File name without folder and last extension, matched exactly and with regard to case.
    const char* baseName;
    const char* family;
    // Settles ties in the engine's face index, where the names Regular, Bold, Italic and Bold
    // Italic win over others with the same family and flags.
    const char* style;
    int styleFlags;
};

// Every face flag set of the table has the scalable bit; only that bit is read.
constexpr int kKnownFaceFlags = 25;

// The flags, not the style word, decide where a face is filed: GeezaProBold has 0 and so competes
// with GeezaPro for the plain Geeza Pro, which the face named Regular wins. The order of the rows
// has no effect, but base names should be unique, because only the first row of a repeated name is
// kept.
const KnownFontRow kKnownFonts[] = {
    {"AppleColorEmoji", "Apple Color Emoji", "Regular", 0},
    {"AppleGothic", "AppleGothic", "Regular", 0},
    {"Arial", "Arial", "Regular", 0},
    {"ArialBold", "Arial", "Bold", 2},
    {"ArialBoldItalic", "Arial", "Bold Italic", 3},
    {"ArialHB", "Arial Hebrew", "Regular", 0},
    {"ArialHBBold", "Arial Hebrew", "Bold", 2},
    {"ArialItalic", "Arial", "Italic", 1},
    {"ArialRoundedMTBold", "Arial Rounded MT Bold", "Regular", 0},
    {"BanglaSangamMN", "Bangla Sangam MN", "Regular", 0},
    {"CourierNew", "Courier New", "Regular", 0},
    {"CourierNewBold", "Courier New", "Bold", 2},
    {"CourierNewBoldItalic", "Courier New", "Bold Italic", 3},
    {"CourierNewItalic", "Courier New", "Italic", 1},
    {"DB_LCD_Temp-Black", "DB LCD Temp", "Black", 0},
    {"DevanagariSangamMN", "Devanagari Sangam MN", "Regular", 0},
    {"Fallback", ".PhoneFallback", "Regular", 0},
    {"GeezaPro", "Geeza Pro", "Regular", 0},
    {"GeezaProBold", "Geeza Pro", "Bold", 0},
    {"Georgia", "Georgia", "Regular", 0},
    {"GeorgiaBold", "Georgia", "Bold", 2},
    {"GeorgiaBoldItalic", "Georgia", "Bold Italic", 3},
    {"GeorgiaItalic", "Georgia", "Italic", 1},
    {"GujaratiSangamMN", "Gujarati Sangam MN", "Regular", 0},
    {"GurmukhiMN", "Gurmukhi MN", "Regular", 0},
    {"HKGPW3UI", ".HKGPW3UI", "Regular", 0},
    {"HiraginoKakuGothicProNW3", "Hiragino Kaku Gothic ProN", "W3", 0},
    {"HiraginoKakuGothicProNW6", "Hiragino Kaku Gothic ProN", "W6", 2},
    {"Kailasa", "Kailasa", "Bold", 0},
    {"KannadaSangamMN", "Kannada Sangam MN", "Regular", 0},
    {"LastResort", ".LastResort", "Regular", 0},
    {"LockClock", ".Lock Clock", "Light", 0},
    {"MalayalamSangamMN", "Malayalam Sangam MN", "Regular", 0},
    {"OriyaSangamMN", "Oriya Sangam MN", "Regular", 0},
    {"PhoneKeyCaps", ".PhoneKeyCaps", "Regular", 2},
    {"PhoneKeyCapsTwo", ".PhoneKeyCapsTwo", "Regular", 2},
    {"PhonepadTwo", ".PhonepadTwo", "Regular", 0},
    {"STHeiti-Light", "Heiti TC", "Light", 0},
    {"STHeiti-Medium", "Heiti TC", "Medium", 2},
    {"SinhalaSangamMN", "Sinhala Sangam MN", "Regular", 0},
    {"TamilSangamMN", "Tamil Sangam MN", "Regular", 0},
    {"TeluguSangamMN", "Telugu Sangam MN", "Regular", 0},
    {"Thonburi", "Thonburi", "Regular", 0},
    {"ThonburiBold", "Thonburi", "Bold", 2},
    {"TimesNewRoman", "Times New Roman", "Regular", 0},
    {"TimesNewRomanBold", "Times New Roman", "Bold", 2},
    {"TimesNewRomanBoldItalic", "Times New Roman", "Bold Italic", 3},
    {"TimesNewRomanItalic", "Times New Roman", "Italic", 1},
    {"TrebuchetMS", "Trebuchet MS", "Regular", 0},
    {"TrebuchetMSBold", "Trebuchet MS", "Bold", 2},
    {"TrebuchetMSBoldItalic", "Trebuchet MS", "Bold Italic", 3},
    {"TrebuchetMSItalic", "Trebuchet MS", "Italic", 1},
    {"Verdana", "Verdana", "Regular", 0},
    {"VerdanaBold", "Verdana", "Bold", 2},
    {"VerdanaBoldItalic", "Verdana", "Bold Italic", 3},
    {"VerdanaItalic", "Verdana", "Italic", 1},
    {"Zapfino", "Zapfino", "Regular", 1},
    {"_H_AmericanTypewriter", "American Typewriter", "Regular", 0},
    {"_H_Baskerville", "Baskerville", "Regular", 0},
    {"_H_ChalkboardSE", "Chalkboard SE", "Light", 0},
    {"_H_Cochin", "Cochin", "Regular", 0},
    {"_H_Courier", "Courier", "Regular", 0},
    {"_H_Futura", "Futura", "Medium", 0},
    {"_H_Helvetica", "Helvetica", "Regular", 0},
    {"_H_HelveticaNeue", "Helvetica Neue", "Regular", 0},
    {"_H_HelveticaNeueExtras", "Helvetica Neue", "Light", 0},
    {"_H_MarkerFeltThin", "Marker Felt", "Thin", 0},
    {"_H_MarkerFeltWide", "Marker Felt", "Wide", 2},
    {"_H_Noteworthy", "Noteworthy", "Light", 0},
    {"_H_Palatino", "Palatino", "Regular", 0},
    {"_H_SnellRoundhand", "Snell Roundhand", "Regular", 0},
    {"_H__PO_Bodoni-Ornaments", "Bodoni Ornaments", "Regular", 0},
    {"_H__PO_Bodoni72-Book-SmallCaps", "Bodoni 72 Smallcaps", "Book", 0},
    {"_H__PO_Bodoni72-OldStyle", "Bodoni 72 Oldstyle", "Book", 0},
    {"_H__PO_Bodoni72", "Bodoni 72", "Book", 0},
    {"_H__PO_BradleyHand-Bold", "Bradley Hand", "Bold", 0},
    {"_H__PO_Didot", "Didot", "Regular", 0},
    {"_H__PO_GillSans", "Gill Sans", "Regular", 0},
    {"_H__PO_HoeflerText", "Hoefler Text", "Regular", 0},
    {"_H__PO_Optima", "Optima", "Regular", 0},
    {"_H__PO_PartyLET", "Party LET", "Plain", 0},
    {"_H__PO_ZapfDingbats", "Zapf Dingbats", "Regular", 0},
    {"_PO_AcademyEngraved", "Academy Engraved LET", "Plain", 0},
    {"_PO_Chalkduster", "Chalkduster", "Regular", 0},
    {"_PO_Copperplate", "Copperplate", "Regular", 0},
    {"_PO_HiraginoMinchoProNW3", "Hiragino Mincho ProN", "W3", 0},
    {"_PO_HiraginoMinchoProNW6", "Hiragino Mincho ProN", "W6", 2},
    {"_PO_Papyrus", "Papyrus", "Regular", 0},
    {"AcademyEngraved", "Academy Engraved LET", "Plain", 0},
    {"Chalkduster", "Chalkduster", "Regular", 0},
    {"Copperplate", "Copperplate", "Regular", 0},
    {"EuphemiaCAS", "Euphemia UCAS", "Regular", 0},
    {"HiraginoMinchoProNW3", "Hiragino Mincho ProN", "W3", 0},
    {"HiraginoMinchoProNW6", "Hiragino Mincho ProN", "W6", 2},
    {"Papyrus", "Papyrus", "Regular", 0},
    {"STFangsongCore", ".STFangsongCore", "Regular", 0},
    {"STKaitiCore", ".STKaitiCore", "Regular", 0},
    {"STSongCore", ".STSongCore", "Regular", 0},
    {"_H_Bodoni-Ornaments", "Bodoni Ornaments", "Regular", 0},
    {"_H_Bodoni72-Book-SmallCaps", "Bodoni 72 Smallcaps", "Book", 0},
    {"_H_Bodoni72-OldStyle", "Bodoni 72 Oldstyle", "Book", 0},
    {"_H_Bodoni72", "Bodoni 72", "Book", 0},
    {"_H_BradleyHand-Bold", "Bradley Hand", "Bold", 0},
    {"_H_Didot", "Didot", "Regular", 0},
    {"_H_GillSans", "Gill Sans", "Regular", 0},
    {"_H_HoeflerText", "Hoefler Text", "Regular", 0},
    {"_H_Marion", "Marion", "Regular", 0},
    {"_H_Optima", "Optima", "Regular", 0},
    {"_H_PartyLET", "Party LET", "Plain", 0},
    {"_H_ZapfDingbats", "Zapf Dingbats", "Regular", 0},
    {"AppleColorEmoji@2x", "Apple Color Emoji", "Regular", 0},
    {"AppleSDGothicNeoBold", "Apple SD Gothic Neo", "Bold", 0},
    {"AppleSDGothicNeoMedium", "Apple SD Gothic Neo", "Medium", 0},
    {"Symbol", "Symbol", "Regular", 0},
    {"_H_Avenir", "Avenir", "Book", 0},
    {"_H_AvenirNext", "Avenir Next", "Bold", 2},
    {"_H_AvenirNextCondensed", "Avenir Next Condensed", "Bold", 2},
};

struct SystemFontTables
{
    std::vector<EngineString> folders;
    bool foldersSet = false;
    // Filled from kKnownFonts by the first lookup, keyed by base name.
    std::map<EngineString, FaceDescription> known;
    std::vector<EngineString> fallbackNames;
};
SystemFontTables* g_Tables = nullptr;
// Null means the default folders. An empty list is a valid override and means that no folder is
// searched.
std::vector<EngineString>* g_FolderOverride = nullptr;

// Creates the tables on demand, so the functions below work before InitializeSystemFonts and after
// a clean-up as well.
SystemFontTables& Tables()
{
    if (g_Tables == nullptr)
        g_Tables = new SystemFontTables();
    return *g_Tables;
}

// Gives the folders directly below the two roots, not the roots themselves:
// /usr/share/fonts/truetype/dejavu would be returned, /usr/share/fonts/truetype not. A root that
// cannot be listed is passed over. The set keeps the entries sorted, which makes the order
// repeatable; that matters because the face index prefers the first face it meets.
std::vector<EngineString> DefaultFolders()
{
    std::vector<EngineString> folders;
    for (const char* root : {"/usr/share/fonts/truetype", "/usr/share/fonts/opentype"})
    {
        std::set<EngineString> entries;
        if (!GetDirectoryEntries(EngineString(root), entries))
            continue;
        for (const EngineString& entry : entries)
            if (IsDirectoryCreated(entry))
                folders.push_back(entry);
    }
    return folders;
}

// Gives the text after the last dot in lower case, so Arial.TTF yields ttf. A dot that belongs to
// a folder does not count: /fonts.d/readme yields an empty string. Only A to Z are folded,
// independent of the locale.
EngineString LowerExtension(const EngineString& path)
{
    const size_t slash = path.rfind('/');
    const size_t dot = path.rfind('.');
    if (dot == EngineString::npos || (slash != EngineString::npos && dot < slash))
        return EngineString();
    EngineString ext = path.substr(dot + 1);
    for (char& c : ext)
        if (c >= 'A' && c <= 'Z')
            c = (char)(c - 'A' + 'a');
    return ext;
}
}

void InitializeSystemFonts()
{
    Tables();
}

// References handed out by GetSystemFontFolders and GetFallbackFamilyNames are invalid after this.
void CleanupSystemFonts()
{
    delete g_Tables;
    g_Tables = nullptr;
}

// Replaces any earlier override with a copy of the list. It has to come before the first system
// face lookup to have an effect there, because the engine's face index is built once and stays
// until CleanupFontEngine.
void SetSystemFontFolders(const std::vector<EngineString>& folders)
{
    if (g_FolderOverride == nullptr)
        g_FolderOverride = new std::vector<EngineString>();
    *g_FolderOverride = folders;
}

// The list is worked out again on each call, which without an override means reading the
// directories. The returned reference stays the same, but the next call replaces its contents.
const std::vector<EngineString>& GetSystemFontFolders()
{
    SystemFontTables& tables = Tables();
    tables.folders = g_FolderOverride != nullptr ? *g_FolderOverride : DefaultFolders();
    return tables.folders;
}

// Looks only at the entries of each folder itself and does not descend further. Folders that
// cannot be read are skipped, so the result may be empty. One ttc or dfont file can hold several
// faces; it is listed once, and the engine's index goes through the faces.
std::vector<EngineString> ListSystemFontFiles()
{
    std::vector<EngineString> files;
    for (const EngineString& folder : GetSystemFontFolders())
    {
        std::set<EngineString> entries;
        if (!GetDirectoryEntries(folder, entries))
            continue;
        for (const EngineString& entry : entries)
        {
            const EngineString ext = LowerExtension(entry);
            if (ext == "ttf" || ext == "ttc" || ext == "otf" || ext == "dfont")
                files.push_back(entry);
        }
    }
    return files;
}

// The order is the order of preference: FindFace takes the first family that has the character,
// after the font's own names have failed. The last-resort fonts therefore stand at the end, or
// they could hide a real glyph.
const std::vector<EngineString>& GetFallbackFamilyNames()
{
    SystemFontTables& tables = Tables();
    if (tables.fallbackNames.empty())
        for (const char* name : {"Arial", "Arial Unicode MS", "Microsoft Sans Serif", "Microsoft YaHei", "Gulim",
                                 "MS Gothic", "Hiragino Kaku Gothic ProN", "Heiti TC", "AppleGothic", ".LastResort",
                                 "LastResort"})
            tables.fallbackNames.push_back(EngineString(name));
    return tables.fallbackNames;
}

// On a miss, out is left untouched, which lets ReadFaceDescription go on to fill it from the file.
// The flags given to known fonts include the scalable bit, without which the face index would drop
// them.
bool LookUpKnownFontFile(const char* baseName, FaceDescription& out)
{
    SystemFontTables& tables = Tables();
    if (tables.known.empty())
        for (const KnownFontRow& row : kKnownFonts)
            tables.known.emplace(EngineString(row.baseName),
                                 FaceDescription{row.family, row.style, row.styleFlags, kKnownFaceFlags});
    auto it = tables.known.find(EngineString(baseName));
    if (it == tables.known.end())
        return false;
    out = it->second;
    return true;
}

bool LookUpKnownFont(const char* path, FaceDescription& out)
{
    EngineString name(path);
    const size_t slash = name.rfind('/');
    if (slash != EngineString::npos)
        name = name.substr(slash + 1);
    const size_t dot = name.rfind('.');
    if (dot != EngineString::npos)
        name = name.substr(0, dot);
    return LookUpKnownFontFile(name.c_str(), out);
}
