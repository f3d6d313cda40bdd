#pragma once

#include <cstdint>
#include <vector>

#include "foundation/EngineString.h"

class Object;

// The objects of the built-in resources file, named by file name and class: shaders, textures,
// meshes, materials, fonts and scripts that rendering, GUI, font and primitive code ask for. The
// table is fixed and built in code once the graphics device exists; an object is read only when it
// is first asked for. Main thread.
class BuiltinResourceRegistry
{
public:
    struct Entry
    {
        const char* name;
        int classID;
        int32_t localID;
        int32_t instanceID;  // the persistent manager's ID for (built-in file, local ID); 0 without one
    };

    BuiltinResourceRegistry();

    // Fills the table in its fixed order, sorts it by name (strcmp) then class ID and marks it
    // complete. Classes are resolved by name; instance IDs are assigned through the persistent
    // manager.
    void Initialize();
    bool IsComplete() const { return m_Complete; }
    const EngineString& GetResourcePath() const { return m_ResourcePath; }
    const std::vector<Entry>& GetEntries() const { return m_Entries; }

    // The object of the entry with exactly this name and class, read on first use. Null without a
    // message while the table is incomplete (except for three shader names), for a name and class
    // with no entry, and for "Normal-Diffuse.shader"; null with the error "The resource <name>
    // could not be loaded from the resource file!" when the object cannot be read or is not of the
    // class. A returned object carries kHideFlagDontUnload from then on.
    Object* GetResource(int classID, const char* name);
    // Whether GetResource could give the entry's object (it is loaded, or the data set's resource
    // file holds it), without reading it or saying anything: false for a data set built without the
    // engine's default resources.
    bool IsAvailable(int classID, const char* name) const;

private:
    // The entry GetResource and IsAvailable look at: null while the table is incomplete (but for
    // the early names) and for a name and class with no entry.
    const Entry* FindEntry(int classID, const char* name) const;

    EngineString m_ResourcePath;
    std::vector<Entry> m_Entries;
    bool m_Complete;
};

// The process-wide registry: created empty by the runtime start callbacks, freed at shutdown. Null
// outside.
BuiltinResourceRegistry* GetBuiltinResourceRegistryPtr();
BuiltinResourceRegistry& GetBuiltinResourceRegistry();
// Fills the registry; the player start-up calls it once the graphics device exists.
void InitializeBuiltinResources();

template <class T>
T* GetBuiltinResource(const char* name)
{
    return static_cast<T*>(GetBuiltinResourceRegistry().GetResource(T::kClassID, name));
}
