/*
 * Builds the default GUI skin from one YAML file: small framed textures painted from their
 * descriptions, a script object for the GUISkin class, and a behaviour that holds the skin's
 * values. The textures come first, because the border check needs their sizes and the field merge
 * turns their names into instance IDs. The behaviour's default data is then written out, merged
 * with the file's "skin" mapping and read back into it. Errors carry the source path and a line
 * number.
 */
#include "tools/databuild/BuiltinGUISkin.h"

#include <algorithm>
#include <cmath>
#include <map>

#include <yaml-cpp/yaml.h>

#include "core/ClassRegistry.h"
#include "core/Object.h"
#include "core/serialize/MemoryCacheObjectData.h"
#include "core/serialize/TypeTreeTransfer.h"
#include "gfx/image/TextureFormat.h"
#include "textures/Texture2D.h"
#include "scripting/MonoBehaviour.h"
#include "scripting/MonoScript.h"
#include "tools/databuild/DataBuilder.h"
#include "tools/databuild/FieldMerge.h"
#include "tools/databuild/SourceValues.h"

namespace
{
constexpr int kSkinLocalID = 11000;
// Textures are numbered upwards from here in the order of the file, so reordering them there
// changes their IDs. The script's ID leaves room for 1000 of them, 11001 to 12000.
constexpr int kFirstTextureLocalID = 11001;
constexpr int kSkinScriptLocalID = 12001;

std::string At(const std::string& path, const YAML::Node& node, const std::string& what)
{
    const int line = node.IsDefined() && node.Mark().line >= 0 ? node.Mark().line + 1 : 0;
    return path + ":" + std::to_string(line) + ": " + what;
}

// A texture's colour: [r, g, b, a] in 0..1, or "#RRGGBB" / "#RRGGBBAA".
bool ReadColour(const YAML::Node& node, unsigned char out[4])
{
    // In the YAML file such a text needs quotes, since a # after a space starts a comment.
    if (node.IsDefined() && node.IsScalar())
        return SourceValues::HexColor(node.Scalar(), out);
    if (!node.IsDefined() || !node.IsSequence() || node.size() != 4)
        return false;
    for (int i = 0; i < 4; ++i)
    {
        float channel;
        // decode returns false on a bad value where as would throw. YAML can also spell infinity
        // and not-a-number; the latter would pass through clamp and has no defined conversion to a
        // byte.
        if (!node[i].IsScalar() || !YAML::convert<float>::decode(node[i], channel) || !std::isfinite(channel))
            return false;
        // Values outside the range are clamped, then rounded to the nearest step: 0.5 gives 127.5
        // + 0.5 = 128, and 1.2 gives 255.
        out[i] = (unsigned char)(std::clamp(channel, 0.0f, 1.0f) * 255.0f + 0.5f);
    }
    return true;
}

// A whole number of a texture's description; false for anything else (a word, a fraction).
bool ReadWhole(const YAML::Node& node, int& out)
{
    return node.IsDefined() && node.IsScalar() && YAML::convert<int>::decode(node, out);
}

// The mapping's entry of that key, or a null node when there is none (a missing entry of a
// constant node cannot be asked for its type).
YAML::Node SkinEntry(const YAML::Node& map, const char* key)
{
    if (!map.IsMap())
        return YAML::Node();
    const YAML::Node entry = map[key];
    // The null node returned for a missing key is a valid node, so calls can be nested and the
    // result asked for its type.
    return entry.IsDefined() ? entry : YAML::Node();
}

const char* const kStateNames[] = {"m_Normal", "m_Hover", "m_Active", "m_Focused",
                                   "m_OnNormal", "m_OnHover", "m_OnActive", "m_OnFocused"};

// Every style of the skin (any mapping with a "m_Border" of four numbers, custom styles included)
// against the textures its states draw: the left and right border together may not be wider than
// a texture, the top and bottom one not higher, or the nine slices run backwards.
bool CheckBorders(const std::string& path, const YAML::Node& node, const std::string& name,
                  const std::map<std::string, std::pair<int, int>>& sizes, std::string& error)
{
    if (node.IsSequence())
    {
        // The index is added to the name for the message, so the third element of a sequence
        // called "styles" is reported as "styles[2]".
        for (size_t i = 0; i < node.size(); ++i)
            if (!CheckBorders(path, node[i], name + "[" + std::to_string(i) + "]", sizes, error))
                return false;
        return true;
    }
    if (!node.IsMap())
        return true;
    const YAML::Node border = SkinEntry(node, "m_Border");
    if (border.IsSequence() && border.size() == 4)
    {
        int b[4];
        for (int i = 0; i < 4; ++i)
        {
            if (!border[i].IsScalar())
                return true;  // the field merge reports a malformed border
            try
            {
                b[i] = border[i].as<int>();
            }
            catch (const YAML::Exception&)
            {
                // A value that is not a whole number is left to the field merge too.
                return true;
            }
        }
        for (const char* state : kStateNames)
        {
            const YAML::Node background = SkinEntry(SkinEntry(node, state), "m_Background");
            // A state without a background, or with a name that is not among the textures, is
            // skipped; the reference lookup of the merge answers for unknown names.
            const auto found = background.IsScalar() ? sizes.find(background.Scalar()) : sizes.end();
            if (found == sizes.end())
                continue;
            const int w = found->second.first, h = found->second.second;
            // The order is left, right, top, bottom. A border [6, 6, 4, 4] fits a 12 x 12 texture,
            // as 6 + 6 = 12 is still allowed, but not one 10 wide.
            if (b[0] + b[1] > w || b[2] + b[3] > h)
            {
                error = At(path, border,
                           "skin: " + name + ": the border [" + std::to_string(b[0]) + ", " + std::to_string(b[1]) +
                               ", " + std::to_string(b[2]) + ", " + std::to_string(b[3]) + "] does not fit the " +
                               std::to_string(w) + " x " + std::to_string(h) + " texture \"" + found->first +
                               "\" of " + state + " (left + right at most its width, top + bottom its height)");
                return false;
            }
        }
    }
    // The search goes on into each field whether or not this mapping had a border, which is how
    // styles nested in the skin are reached. The field's own name replaces the parent's in
    // messages.
    for (const auto& field : node)
        if (field.first.IsScalar() && !CheckBorders(path, field.second, field.first.Scalar(), sizes, error))
            return false;
    return true;
}
}

bool MakeBuiltinGUISkin(const std::string& sourcePath, std::vector<BuiltinTextObject>& out, std::string& error)
{
    YAML::Node source;
    try
    {
        source = YAML::LoadFile(sourcePath);
    }
    catch (const YAML::Exception& e)
    {
        error = sourcePath + ":" + std::to_string(e.mark.line + 1) + ": " + e.what();
        return false;
    }
    const YAML::Node textures = source["textures"];
    const YAML::Node skin = source["skin"];
    if (!textures.IsSequence() || !skin.IsMap())
    {
        error = At(sourcePath, source, "expected \"textures\" (a sequence) and \"skin\" (a mapping)");
        return false;
    }

    // The textures: a frame of the given width around the fill, the top `titleBar` rows all in
    // the frame colour; point-sampled, clamped.
    std::map<std::string, Texture2D*> byName;
    // Kept beside the textures so that the border check can work on plain numbers.
    std::map<std::string, std::pair<int, int>> sizes;
    int localID = kFirstTextureLocalID;
    for (const YAML::Node& t : textures)
    {
        unsigned char frame[4], fill[4];
        int w = 0, h = 0, f = 0, bar = 0;
        const YAML::Node size = t.IsMap() ? t["size"] : YAML::Node();
        // The order of the tests matters: t must be known to be a mapping before its keys are
        // read, and size a pair before its elements are. A titleBar that is absent leaves bar at
        // 0.
        if (!t.IsMap() || !t["name"].IsScalar() || !size.IsSequence() || size.size() != 2 || !ReadWhole(size[0], w) ||
            !ReadWhole(size[1], h) || !ReadWhole(t["frame"], f) || (t["titleBar"].IsDefined() && !ReadWhole(t["titleBar"], bar)) ||
            !ReadColour(t["frameColor"], frame) || !ReadColour(t["fillColor"], fill))
        {
            error = At(sourcePath, t,
                       "a texture needs name, size [w, h], frame (whole numbers), frameColor and fillColor ([r, g, b, a] "
                       "in 0..1 or \"#RRGGBB\"), and a whole titleBar if any");
            return false;
        }
        // The frame has no upper limit: on a texture 8 wide, a frame of 4 covers columns 0 to 3
        // and 4 to 7, so nothing of the fill shows.
        if (w < 1 || h < 1 || w > 256 || h > 256 || f < 0 || bar < 0 || bar > h)
        {
            error = At(sourcePath, t,
                       "a texture's size is 1 to 256 on each side, its frame not negative and its title bar 0 to its "
                       "height");
            return false;
        }
        Texture2D* texture = CreateTexture2D();
        texture->SetName(t["name"].Scalar().c_str());
        texture->InitTexture(w, h, kTexFormatRGBA32, 0, 1, 0);
        unsigned char* texels = texture->GetRawImageData();
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
            {
                // Row 0 is the picture's bottom row.
                const bool edge = x < f || y < f || x >= w - f || y >= h - f || y >= h - bar;
                std::memcpy(texels + ((size_t)y * w + x) * 4, edge ? frame : fill, 4);
            }
        // The stored settings only: the builder has no device to apply them to.
        texture->GetSettings().m_FilterMode = 0;
        texture->GetSettings().m_WrapMode = 1;
        byName[t["name"].Scalar()] = texture;
        sizes[t["name"].Scalar()] = {w, h};
        out.push_back({texture, localID++, "GUISkin texture"});
    }

    // Runs once the sizes of all textures are known, and before the script and behaviour are made.
    if (!CheckBorders(sourcePath, skin, "skin", sizes, error))
        return false;

    // The skin: the engine's GUISkin class as a script object, its fields merged from the source.
    MonoScript* script =
        static_cast<MonoScript*>(CreateObjectOfClass(MonoScript::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    script->ResetDefaults();
    script->SetName("GUISkin");
    script->SetClassName("GUISkin");
    script->SetNamespace("QuarnEngine");
    script->SetAssemblyName("QuarnEngine.dll");
    // Called after the class, namespace and assembly names are set, as these say which class the
    // script stands for.
    script->Rebuild();
    out.push_back({script, kSkinScriptLocalID, "GUISkin"});
    MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(
        CreateObjectOfClass(MonoBehaviour::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    behaviour->ResetDefaults();
    // The behaviour refers to its script by instance ID, so the script object has to exist first.
    behaviour->SetScriptReference(script->GetInstanceID());
    if (behaviour->GetInstance() == nullptr)
    {
        error = At(sourcePath, skin, "cannot make an instance of QuarnEngine.GUISkin");
        // The behaviour is not in the output list at this point, so it is deleted here; the script
        // is already there and stays with the caller.
        DeleteObject(behaviour);
        return false;
    }
    behaviour->SetName("GameSkin");
    out.push_back({behaviour, kSkinLocalID, "GameSkin/GameSkin.guiskin"});

    // Resolves an object reference in the skin: the scalar is taken as a texture name and answered
    // with that texture's instance ID. The lambda captures byName by reference, so the map must
    // outlive the merge.
    FieldMerge merge([&](const YAML::Node& reference, const std::string&, int32_t& instanceID, std::string& why) {
        auto found = reference.IsScalar() ? byName.find(reference.Scalar()) : byName.end();
        if (found == byName.end())
        {
            why = "no texture of that name in \"textures\"";
            return false;
        }
        instanceID = found->second->GetInstanceID();
        return true;
    });
    TypeTree tree;
    // The tree and the default data are made from the same object with the same last argument, so
    // that the tree describes the layout of those bytes.
    BuildObjectTypeTree(*behaviour, tree, 0);
    dynamic_array<uint8_t> defaults(kMemSerialization);
    WriteObjectToVector(*behaviour, defaults, 0);
    std::vector<uint8_t> merged;
    // The merge writes to a separate buffer, so the behaviour keeps its defaults until the result
    // is read back below.
    if (!merge.Merge(tree, defaults.data(), defaults.size(), skin, merged))
    {
        error = sourcePath + ":" + std::to_string(merge.GetErrorLine()) + ": skin: " + merge.GetErrorDetail();
        return false;
    }
    // Loads the merged bytes into the behaviour, which is already in the output list, so the entry
    // there gets the skin's values.
    if (!ReadObjectData(*behaviour, merged))
    {
        error = At(sourcePath, skin, "the skin did not read its merged data back");
        return false;
    }
    return true;
}
