/*
 * Finds engine assets by file name and class in a fixed table and loads them on first request.
 * Initialize turns each table row into an entry with a class ID and an instance ID, then sorts the
 * entries so that FindEntry can use a binary search. GetResource and IsAvailable both go through
 * FindEntry, but only GetResource loads the object or logs an error. The process shares one
 * registry, created and freed through runtime callbacks.
 */
#include "player/BuiltinResourceRegistry.h"

#include <algorithm>
#include <cstring>

#include "core/ClassRegistry.h"
#include "core/Object.h"
#include "core/ObjectReferences.h"
#include "core/serialize/PersistentManager.h"
#include "foundation/Log.h"
#include "foundation/RuntimeCallbacks.h"
#include "player/LevelSwitching.h"

namespace
{
// The class stays a name here because Initialize resolves it to an ID at run time.
struct TableRow
{
    int32_t localID;
    const char* name;
    const char* className;
};

// The built-in resources file's objects, in table order.
const TableRow kTable[] = {
    {60, "Shadow-ScreenBlur.shader", "Shader"},
    {61, "Camera-DepthTexture.shader", "Shader"},
    {62, "Camera-DepthNormalTexture.shader", "Shader"},
    {63, "Internal-PrePassLighting.shader", "Shader"},
    {64, "Internal-PrePassCollectShadows.shader", "Shader"},
    {65, "Internal-CombineDepthNormals.shader", "Shader"},
    {66, "Internal-BlitCopy.shader", "Shader"},
    {67, "Shadow-ScreenBlurRotated.shader", "Shader"},
    {68, "Internal-Clear.shader", "Shader"},
    {102, "Internal-Flare.shader", "Shader"},
    {105, "Internal-Halo.shader", "Shader"},
    {10001, "Soft.psd", "Texture2D"},
    {9000, "Internal-GUITextureClip.shader", "Shader"},
    {9001, "Internal-GUITextureClipText.shader", "Shader"},
    {9002, "Internal-GUITexture.shader", "Shader"},
    {9003, "Internal-GUITextureBlit.shader", "Shader"},
    {10100, "Arial.ttf", "Material"},
    {10101, "Font.shader", "Shader"},
    {10102, "Arial.ttf", "Font"},
    {10103, "Arial.ttf", "Texture2D"},
    {10202, "Cube.fbx", "Mesh"},
    {10206, "New-Cylinder.fbx", "Mesh"},
    {10207, "New-Sphere.fbx", "Mesh"},
    {10208, "New-Capsule.fbx", "Mesh"},
    {10209, "New-Plane.fbx", "Mesh"},
    {10210, "Quad.fbx", "Mesh"},
    {10211, "icosphere.fbx", "Mesh"},
    {10212, "icosahedron.fbx", "Mesh"},
    {10213, "pyramid.fbx", "Mesh"},
    {10200, "Sphere.fbx", "Mesh"},
    {10203, "Cylinder.fbx", "Mesh"},
    {10204, "Plane.fbx", "Mesh"},
    {10205, "Capsule.fbx", "Mesh"},
    {10401, "EscToExit_back.png", "Texture2D"},
    {10402, "EscToExit_text.png", "Texture2D"},
    {10411, "WarningSign.psd", "Texture2D"},
    {10753, "Sprites-Default.shader", "Shader"},
    {10754, "Sprites-Default.mat", "Material"},
    {11000, "GameSkin/GameSkin.guiskin", "MonoBehaviour"},
    {11001, "GameSkin/box.png", "Texture2D"},
    {11002, "GameSkin/button active.png", "Texture2D"},
    {11003, "GameSkin/button hover.png", "Texture2D"},
    {11004, "GameSkin/button on hover.png", "Texture2D"},
    {11005, "GameSkin/button on.png", "Texture2D"},
    {11006, "GameSkin/button.png", "Texture2D"},
    {11007, "GameSkin/horizontal scrollbar thumb.png", "Texture2D"},
    {11008, "GameSkin/horizontal scrollbar.png", "Texture2D"},
    {11009, "GameSkin/horizontalslider.png", "Texture2D"},
    {11010, "GameSkin/slider thumb active.png", "Texture2D"},
    {11011, "GameSkin/slider thumb.png", "Texture2D"},
    {11012, "GameSkin/slidert humb hover.png", "Texture2D"},
    {11013, "GameSkin/toggle active.png", "Texture2D"},
    {11014, "GameSkin/toggle hover.png", "Texture2D"},
    {11015, "GameSkin/toggle on hover.png", "Texture2D"},
    {11016, "GameSkin/toggle on.png", "Texture2D"},
    {11017, "GameSkin/toggle on active.png", "Texture2D"},
    {11018, "GameSkin/toggle.png", "Texture2D"},
    {11019, "GameSkin/vertical scrollbar thumb.png", "Texture2D"},
    {11020, "GameSkin/vertical scrollbar.png", "Texture2D"},
    {11021, "GameSkin/verticalslider.png", "Texture2D"},
    {11022, "GameSkin/window on.png", "Texture2D"},
    {11023, "GameSkin/window.png", "Texture2D"},
    {11024, "GameSkin/textfield.png", "Texture2D"},
    {11025, "GameSkin/textfield on.png", "Texture2D"},
    {11026, "GameSkin/textfield hover.png", "Texture2D"},
    {11998, "DeveloperConsole", "MonoScript"},
    {11999, "UserAuthorizationDialog", "MonoScript"},
    {12000, "Terrain", "MonoScript"},
    {12001, "GUISkin", "MonoScript"},
};

// The sort and the binary search must share this order, or lookups miss entries. The class ID
// breaks ties between equal names: Arial.ttf has three rows, a Material, a Font and a Texture2D.
bool EntryLess(const BuiltinResourceRegistry::Entry& a, const BuiltinResourceRegistry::Entry& b)
{
    const int order = std::strcmp(a.name, b.name);
    return order != 0 ? order < 0 : a.classID < b.classID;
}

// The names that may be asked for before the table is complete.
bool PassesEarlyFilter(const char* name)
{
    return std::strcmp(name, "Internal-Halo.shader") == 0 || std::strcmp(name, "Internal-GUITexture.shader") == 0 ||
           std::strcmp(name, "Normal-Diffuse.shader") == 0;
}

BuiltinResourceRegistry* s_Registry = nullptr;

void CreateRegistry()
{
    s_Registry = new BuiltinResourceRegistry();
}

void FreeRegistry()
{
    delete s_Registry;
    // Clearing the pointer makes GetBuiltinResourceRegistryPtr return null after shutdown.
    s_Registry = nullptr;
}

// The initializer runs for its side effect: it registers the create and free functions during
// static initialization.
const int s_RegistryCallbacks = RegisterRuntimeCallbacks(0, &CreateRegistry, &FreeRegistry, 0);
}

BuiltinResourceRegistry::BuiltinResourceRegistry()
    : m_ResourcePath("Library/quarn default resources"), m_Complete(false)
{
}

void BuiltinResourceRegistry::Initialize()
{
    // Starting from an empty list lets a second call rebuild the table instead of doubling it.
    m_Entries.clear();
    PersistentManager* manager = GetPersistentManager();
    for (const TableRow& row : kTable)
    {
        // Without a persistent manager the entry stays in the table with instance ID 0, which
        // GetResource and IsAvailable treat as not loadable.
        const int32_t instanceID =
            manager != nullptr ? manager->GetInstanceIDFromPathAndFileID(m_ResourcePath, row.localID) : 0;
        m_Entries.push_back(Entry{row.name, ClassNameToID(row.className), row.localID, instanceID});
    }
    // The rows above are not in name order, so the binary search in FindEntry depends on this
    // sort.
    std::sort(m_Entries.begin(), m_Entries.end(), &EntryLess);
    m_Complete = true;
}

// Returns a pointer into m_Entries, so it is valid only until Initialize runs again.
const BuiltinResourceRegistry::Entry* BuiltinResourceRegistry::FindEntry(int classID, const char* name) const
{
    if (!m_Complete && !PassesEarlyFilter(name))
        return nullptr;
    const Entry key{name, classID, 0, 0};
    auto entry = std::lower_bound(m_Entries.begin(), m_Entries.end(), key, &EntryLess);
    // The search gives the first entry not less than the key, which may be a different one or the
    // end. The class must be equal, so asking with a base class finds nothing.
    if (entry == m_Entries.end() || std::strcmp(entry->name, name) != 0 || entry->classID != classID)
        return nullptr;
    return &*entry;
}

Object* BuiltinResourceRegistry::GetResource(int classID, const char* name)
{
    const Entry* entry = FindEntry(classID, name);
    if (entry == nullptr)
        return nullptr;

    // An ID of 0 skips the load and ends in the error message below.
    Object* object = entry->instanceID != 0 ? InstanceIDToObjectOrLoad(entry->instanceID) : nullptr;
    // Guards the static_cast in GetBuiltinResource: an object of an unrelated class is reported as
    // an error instead of returned.
    if (object != nullptr && IsDerivedFrom(object->GetClassID(), classID))
    {
        // Engine-made assets outlive level loads: the unused-asset collection must not take them.
        KeepEngineAssetAcrossLevels(object);
        return object;
    }
    const EngineString message = EngineString("The resource ") + name + " could not be loaded from the resource file!";
    LogMessage(message.c_str(), 0, "", 0, kLogModeError, 0, 0);
    return nullptr;
}

bool BuiltinResourceRegistry::IsAvailable(int classID, const char* name) const
{
    const Entry* entry = FindEntry(classID, name);
    return entry != nullptr && entry->instanceID != 0 && IsObjectAvailable(entry->instanceID);
}

BuiltinResourceRegistry* GetBuiltinResourceRegistryPtr()
{
    return s_Registry;
}

// Makes an empty registry if none exists, so the reference is usable before the start callbacks
// have run; lookups find nothing until Initialize fills it.
BuiltinResourceRegistry& GetBuiltinResourceRegistry()
{
    if (s_Registry == nullptr)
        CreateRegistry();
    return *s_Registry;
}

void InitializeBuiltinResources()
{
    GetBuiltinResourceRegistry().Initialize();
}
