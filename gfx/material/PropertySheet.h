#pragma once

#include <map>
#include <set>

#include "foundation/DynamicArray.h"
#include "gfx/device/GfxDeviceTypes.h"
#include "gfx/shader/FastPropertyName.h"
#include "gfx/shader/ThreadSharedObject.h"

// The current values of shader properties keyed by interned name: floats, 4-float vectors (colours
// among them), float arrays (matrices among them) and textures. A shader's default sheet, each
// material's sheet (a copy of its shader's defaults with the saved values laid over it) and the one
// global sheet are of this type; property lookups (gfx/shader/PropertyLookup.h) read them.
//
// Every texture property has two companion vectors, "<name>_ST" (scale × the texture's UV scale,
// offset) and "<name>_TexelSize" (1 / width, 1 / height, GPU width, GPU height; (1, 1, 1, 1) with no
// texture). They live in the vectors map (or, for names that are built-in vectors, in the installed
// device's slot; without a device such names are ordinary) and the entry points at them; map entries never move, so those pointers stay valid while
// the entry exists.
//
// Main thread only (the reference count is atomic). Lookups of absent names return null and create
// nothing. Bad calls (a component index outside 0..3) are logged and change nothing.

class Material;

namespace Glimmer
{
class BindableTexture;
class TexEnv;
struct TexEnvDeclaration;

// One texture property: its environment (owned by the sheet) and its two companion vectors.
struct TexEnvEntry
{
    TexEnv* texEnv = nullptr;
    Vector4f* placement = nullptr;  // "<name>_ST"
    Vector4f* texelSize = nullptr;  // "<name>_TexelSize"
};

class PropertySheet : public ThreadSharedObject
{
public:
    struct ArrayRange
    {
        int offset;  // first float in the float store
        int count;
    };
    typedef std::map<FastPropertyName, float> Floats;
    typedef std::map<FastPropertyName, Vector4f> Vectors;
    typedef std::map<FastPropertyName, ArrayRange> Arrays;
    typedef std::map<FastPropertyName, TexEnvEntry> TexEnvs;
    typedef std::set<FastPropertyName> ColorNames;
    typedef std::map<FastPropertyName, UInt32> Handles;

    PropertySheet();
    // Copies every value; the copy has no owner. Each environment is copied (attaching to the same
    // texture) and owned by the copy, with its companions found by name in the copied vectors.
    PropertySheet(const PropertySheet& source);
    PropertySheet& operator=(const PropertySheet&) = delete;

    // ----- Values
    void SetFloat(FastPropertyName name, float value);
    // True when the entry was new.
    bool SetVector(FastPropertyName name, const Vector4f& value);
    bool SetVectorXYZW(FastPropertyName name, float x, float y, float z, float w);
    // Overwrites one component (0..3) of an existing vector, or enters a vector that is zero except
    // that component. Another index is logged and writes nothing.
    void SetVectorComponent(FastPropertyName name, int index, float value);
    // Stores `count` floats. A new name goes to the end of the store; an array that fits its old
    // place is overwritten there; a larger one moves to the end (the old place is not reused).
    void SetArray(FastPropertyName name, int count, const float* values);
    // The array's first float (valid until the next SetArray) and its count; null when absent.
    const float* GetArray(FastPropertyName name, int* count) const;
    // The handle value, or a shared zero when absent.
    const UInt32& GetHandle(FastPropertyName name) const;
    // In any of floats, vectors, arrays, textures or handles (colour names do not count).
    bool HasProperty(FastPropertyName name) const;
    void AddColorProperty(FastPropertyName name) { m_ColorNames.insert(name); }
    bool IsColorProperty(FastPropertyName name) const { return m_ColorNames.count(name) != 0; }
    // Null when absent.
    const float* FindFloat(FastPropertyName name) const;
    const Vector4f* FindVector(FastPropertyName name) const;

    // ----- Textures
    // The entry, created (default environment, companions ensured) when absent.
    TexEnvEntry& GetOrCreateTexEnv(FastPropertyName name);
    // Enters the texture property a shader declares: an environment made from the declaration
    // (replacing any environment the name had), with its companions ensured.
    TexEnvEntry& AddTexEnv(FastPropertyName name, const TexEnvDeclaration& declaration);
    // Points the entry's missing companion pointers at their vectors, entering (1, 1, 0, 0) for
    // "_ST" and (1, 1, 1, 1) for "_TexelSize" when the sheet has none (an existing value stays).
    void EnsureTexEnvVectors(FastPropertyName name, TexEnvEntry& entry);
    // Binds a texture object, or none with null, and rewrites both companions. A texture whose
    // dimension differs from a fixed declared one logs "Error assigning %s texture to %s texture
    // property '%s': Dimensions must match" and stays bound. Answers the environment.
    TexEnv* SetTexture(FastPropertyName name, BindableTexture* texture);
    // Binds a raw GPU texture without a texture object as 2D (render surfaces); ID 0 binds none.
    TexEnv* SetTextureFromID(FastPropertyName name, TextureID id, int width, int height, float texelSizeX,
                             float texelSizeY, float uvScaleX, float uvScaleY);
    // Binds as SetTexture and sets the tiling placement in one step.
    TexEnv* SetTextureWithPlacement(FastPropertyName name, BindableTexture* texture, float scaleX, float scaleY,
                                    float offsetX, float offsetY);
    void SetTextureOffset(FastPropertyName name, float x, float y);
    void SetTextureScale(FastPropertyName name, float x, float y);
    // index 0 scale x, 1 scale y, 2 offset x, 3 offset y; another index is logged and writes nothing.
    void SetTexturePlacementComponent(FastPropertyName name, int index, float value);
    // Null when absent.
    TexEnv* GetTexEnv(FastPropertyName name) const;
    const TexEnvEntry* FindTexture(FastPropertyName name) const;

    // ----- Ownership and state
    // The material whose sheet this is; null for shader defaults, the global sheet and copies.
    Material* GetOwner() const { return m_Owner; }
    void SetOwner(Material* owner) { m_Owner = owner; }
    // Set by environments when a bound texture's state changes (upload, mip bias, UV scale);
    // cleared by whoever consumes it.
    void MarkChanged() { m_Changed = true; }
    bool IsChanged() const { return m_Changed; }
    void ClearChanged() { m_Changed = false; }
    // The sheet object, 4 bytes per stored float, 20 per vector, 12 per array, 16 per texture and
    // 8 per float, colour name and handle.
    size_t GetMemorySize() const;

    const Floats& GetFloats() const { return m_Floats; }
    const Vectors& GetVectors() const { return m_Vectors; }
    const Arrays& GetArrays() const { return m_Arrays; }
    const TexEnvs& GetTexEnvs() const { return m_TexEnvs; }
    const dynamic_array<float>& GetFloatStore() const { return m_FloatStore; }

    // Destroys every environment (detaching it from its texture). Shared sheets go through Release.
    ~PropertySheet() override;

private:
    void BindTextureToEntry(TexEnvEntry& entry, BindableTexture* texture);
    void CheckTextureDimension(FastPropertyName name, const TexEnv& env, const BindableTexture* texture) const;

    Floats m_Floats;
    Vectors m_Vectors;
    Arrays m_Arrays;
    dynamic_array<float> m_FloatStore;
    TexEnvs m_TexEnvs;
    ColorNames m_ColorNames;
    Handles m_Handles;
    Material* m_Owner;
    bool m_Changed;
};
}
