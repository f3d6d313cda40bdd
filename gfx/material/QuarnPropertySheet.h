#pragma once

#include <map>
#include <string>

#include "core/ClassIDs.h"
#include "core/serialize/SerializeTraits.h"
#include "core/serialize/ValueTypeTransfers.h"
#include "foundation/math/ColorRGBA.h"
#include "foundation/math/Vector2.h"
#include "gfx/shader/FastPropertyName.h"

class Object;
namespace Glimmer
{
class BindableTexture;
class PropertySheet;
}

// A property name in data: the node "FastPropertyName" with one field "name" (its text). Reading
// interns the text; writing writes the interned name back.
template <>
struct SerializeTraits<FastPropertyName>
{
    static const char* GetTypeString() { return "FastPropertyName"; }
    template <class TransferFunction>
    static void Transfer(FastPropertyName& data, TransferFunction& transfer)
    {
        std::string name;
        if constexpr (!TransferFunction::kIsReading)
            if (data.IsValid())
                name = data.GetName();
        transfer.Transfer(name, "name");
        if constexpr (TransferFunction::kIsReading)
            data.Init(name.c_str());
    }
    static constexpr bool kIsBasicType = false;
    static constexpr size_t kMinByteSize = 4;
    static constexpr bool kMightContainPPtr = false;
};

// A material's reference to a texture ("PPtr<Texture>"). The texture classes live above gfx, so the
// reference resolves to the object (of class Texture or derived) and the shader code sees it only
// as a bindable texture.
struct MaterialTextureRef
{
    int32_t m_InstanceID = 0;

    MaterialTextureRef() = default;
    explicit MaterialTextureRef(int32_t instanceID) : m_InstanceID(instanceID) {}

    // Null when the reference is empty, does not resolve or is not a texture. May load it.
    Object* GetObject() const;
    Glimmer::BindableTexture* GetBindable() const;

    static const char* GetTypeString() { return "PPtr<Texture>"; }
    static constexpr size_t kMinByteSize = 8;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.TransferPPtr(m_InstanceID);
    }
};

// One saved texture property: its texture and tiling.
struct QuarnTexEnv
{
    MaterialTextureRef m_Texture;
    Vector2f m_Scale{1.0f, 1.0f};
    Vector2f m_Offset{0.0f, 0.0f};

    static const char* GetTypeString() { return "QuarnTexEnv"; }
    static constexpr size_t kMinByteSize = 24;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Texture, "m_Texture");
        transfer.Transfer(m_Scale, "m_Scale");
        transfer.Transfer(m_Offset, "m_Offset");
    }
};

// A material's saved property values by name, as authored (colours in gamma space). Maps are
// ordered by interned ID, the order they are written in; reading keeps the first of two entries
// with the same name.
class QuarnPropertySheet
{
public:
    typedef std::map<FastPropertyName, QuarnTexEnv> TexEnvMap;
    typedef std::map<FastPropertyName, float> FloatMap;
    typedef std::map<FastPropertyName, ColorRGBAf> ColorMap;

    TexEnvMap m_TexEnvs;
    FloatMap m_Floats;
    ColorMap m_Colors;

    // Adds the shader's floats, colours (every vector except the texture companions) and textures
    // that are missing here, with the sheet's values. True when anything was added.
    bool AddNewShaderProperties(const Glimmer::PropertySheet& defaults);
    // Lays the saved values over the sheet's properties of the same names (colours converted to
    // linear space for the sheet's colour properties when the colour space is linear).
    void AssignDefinedPropertiesTo(Glimmer::PropertySheet& sheet) const;
    // Adds every entry of `other` missing here.
    void AddNewPropertiesFrom(const QuarnPropertySheet& other);

    static const char* GetTypeString() { return "QuarnPropertySheet"; }
    static constexpr int kVersion = 2;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(kVersion);
        transfer.Transfer(m_TexEnvs, "m_TexEnvs");
        transfer.Transfer(m_Floats, "m_Floats");
        transfer.Transfer(m_Colors, "m_Colors");
    }
};
