#include "tools/databuild/DataBuilder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>

#include "core/ClassRegistry.h"
#include "core/GameManager.h"
#include "core/GameObject.h"
#include "core/Object.h"
#include "core/PreloadData.h"
#include "core/Transform.h"
#include "core/serialize/BinaryReadTransfer.h"
#include "core/serialize/CacheReader.h"
#include "core/serialize/MemoryCacheObjectData.h"
#include "core/serialize/SerializedFileWriter.h"
#include "core/serialize/TypeTreeTransfer.h"
#include "scripting/MonoBehaviour.h"
#include "player/BuildSettings.h"
#include "scripting/MonoManager.h"
#include "scripting/MonoScript.h"
#include "tools/databuild/FieldMerge.h"
#include "tools/databuild/LevelLighting.h"
#include "textures/ImageCodecs.h"
#include "textures/Texture2D.h"
#include "gfx/image/ImageBuffer.h"
#include "tools/databuild/ClipSource.h"
#include "tools/databuild/AtlasSource.h"
#include "tools/databuild/AudioClipSource.h"
#include "tools/databuild/ImageSource.h"
#include "tools/databuild/SourceValues.h"
#include "audio/AudioClip.h"
#include "tools/databuild/AvatarSource.h"
#include "tools/databuild/ControllerSource.h"
#include "tools/databuild/MeshSource.h"
#include "navigation/NavMesh.h"
#include "terrain/TerrainData.h"
#include "tools/databuild/NavMeshSource.h"
#include "tools/databuild/TerrainSource.h"
#include "animation/AnimationClip.h"
#include "animation/AnimatorController.h"
#include "animation/Avatar.h"
#include "render/mesh/Mesh.h"
#include "tools/databuild/ScriptHost.h"
#include "tools/databuild/ScriptableObjectSource.h"
#include "tools/databuild/ShaderSource.h"
#include "tools/databuild/BuiltinFont.h"
#include "tools/databuild/BuiltinGUIShaders.h"
#include "tools/databuild/BuiltinGUISkin.h"
#include "gfx/shader/ScriptMapper.h"
#include "gfx/shader/Shader.h"

using Quarn::GameObject;

// Reads the data into the object with its read walk; false when the walk did not consume exactly
// the data or the cursor met an error. Stricter than ReadObjectFromVector, which lets a short
// walk pass: a merge whose bytes the class reads differently must stop the build.
bool ReadObjectData(Object& object, std::vector<uint8_t>& bytes)
{
    // One block holding everything, padded so the block size is a non-zero multiple of 4.
    std::vector<uint8_t> block(((bytes.size() + 3) & ~(size_t)3) + 4, 0);
    if (!bytes.empty())
        std::memcpy(block.data(), bytes.data(), bytes.size());
    uint8_t* blocks[1] = {block.data()};
    MemoryCacherReadBlocks reader(blocks, bytes.size(), block.size());
    BinaryReadTransfer transfer(0);
    transfer.GetCursor().Init(reader, 0, bytes.size());
    object.SerializeRead(transfer);
    const bool error = transfer.GetCursor().HasError();
    return transfer.GetCursor().Finish() == bytes.size() && !error;
}

namespace
{
int SourceLine(const YAML::Node& node)
{
    return node.IsDefined() && node.Mark().line >= 0 ? node.Mark().line + 1 : 0;
}

// A source entry as read in the first pass. The source's nodes are only read: a node the builder
// made that took one of them in would share its memory with the whole document, and the YAML
// library copies the document's node set into every such memory. What the builder fills in itself
// is kept as plain data and becomes a small mapping of its own for the entry's merge only
// (FileBuild::BuilderFields).
struct Entry
{
    YAML::Node node;
    Object* object;
    std::string id;
    YAML::Node fields;             // the source's own "fields" mapping; undefined when it has none
    std::string gameObjectID;      // components: their game object's id
    std::string parentID;          // transforms: their parent game object's id
    YAML::Node parentNode;
    std::vector<std::string> componentIDs;   // game objects

    // Filled by the builder.
    bool hasName = false;          // "name": m_Name
    std::string name;
    std::string fatherID;          // transforms: m_Father, their parent's transform
    std::vector<std::string> childIDs;       // transforms: m_Children, in source order
    bool setActive = false;        // game objects whose source leaves m_IsActive out: true
    bool listsAssemblies = false;  // MonoManagers: m_AssemblyNames, the host's
    bool listsScripts = false;     // MonoManagers: m_Scripts, every script asset made so far
    std::vector<std::pair<std::string, std::string>> scripts;   // (file, id); file empty: this one
    int usesOnMouseEvents = -1;    // build settings: 0 or 1 unless the source sets it

    // The source's field of that name; undefined when it gives none.
    YAML::Node SourceField(const char* field) const
    {
        static const YAML::Node kNone(YAML::NodeType::Undefined);
        const YAML::Node& given = fields;
        return given.IsMap() ? given[field] : kNone;
    }
};

// The keys a source kind adds to the entries of its class (besides the fields), applied through
// the class's own operations after the fields are read.
struct SourceKind
{
    int classID;
    bool (*isKey)(const std::string& key);
    const char* owners;
};
const SourceKind kSourceKinds[] = {
    {Mesh::kClassID, IsMeshSourceKey, "meshes"},
    {AnimationClip::kClassID, IsClipSourceKey, "animation clips"},
    {AnimatorController::kClassID, IsControllerSourceKey, "animator controllers"},
    {Avatar::kClassID, IsAvatarSourceKey, "avatars"},
    {Texture2D::kClassID, IsImageSourceKey, "textures"},
    {AudioClip::kClassID, IsAudioSourceKey, "audio clips"},
    {TerrainData::kClassID, IsTerrainSourceKey, "terrain data"},
    {NavMesh::kClassID, IsNavMeshSourceKey, "navigation meshes"},
};

bool IsSourceKindKey(const std::string& key)
{
    for (const SourceKind& kind : kSourceKinds)
        if (kind.isKey(key))
            return true;
    return false;
}

bool IsTransformClass(int classID)
{
    return IsDerivedFrom(classID, ClassNameToID("Transform"));
}

// Whether the object may stand where the type tree wants "PPtr<Class>" (an engine field) or
// "PPtr<$Class>" (a script's field). A script-class reference accepts any script behaviour here;
// the read of the script's fields drops one of the wrong script class, which the builder detects.
bool CheckReferenceClass(const Object& object, const std::string& typeName, std::string& error)
{
    if (typeName.size() < 6 || typeName.compare(0, 5, "PPtr<") != 0 || typeName.back() != '>')
        return true;
    std::string wanted = typeName.substr(5, typeName.size() - 6);
    const bool managed = !wanted.empty() && wanted[0] == '$';
    if (managed)
        wanted.erase(0, 1);
    if (wanted == "Object")
        return true;
    const int wantedID = ClassNameToID(wanted.c_str());
    if (wantedID >= 0 ? IsDerivedFrom(object.GetClassID(), wantedID)
                      : !managed || object.GetClassID() == MonoBehaviour::kClassID)
        return true;
    error = "expected a reference to a " + wanted + ", found a " + ClassIDToName(object.GetClassID());
    return false;
}
}

DataBuilder::DataBuilder(ScriptHost* scripts) : m_Scripts(scripts) {}

DataBuilder::~DataBuilder()
{
    for (auto it = m_Owned.rbegin(); it != m_Owned.rend(); ++it)
        DeleteObject(*it);
}

bool DataBuilder::Fail(const std::string& source, const YAML::Node& at, const std::string& what)
{
    m_Error = source + ":" + std::to_string(SourceLine(at)) + ": " + what;
    return false;
}

Object* DataBuilder::FindBuiltObject(const std::string& outputName, const std::string& id) const
{
    auto file = m_Files.find(outputName);
    if (file == m_Files.end())
        return nullptr;
    auto object = file->second.objects.find(id);
    return object == file->second.objects.end() ? nullptr : object->second.object;
}

// One BuildFile: the source's entries, what the file made so far (taken back on failure) and the
// steps, in the order BuildFile runs them. A step that fails sets the builder's error and returns
// false; from the first pass on it has taken back what the file made.
// Its entries are of the file's anonymous-namespace types: g++ warns of that when the file is
// compiled inside a jumbo batch, where it is an included file rather than the main one, though the
// build never leaves this file.
#if !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wsubobject-linkage"
#endif
struct DataBuilder::FileBuild
{
    FileBuild(DataBuilder& builder, const std::string& sourcePath, const std::string& outputName,
              const std::string& outputPath, const std::string& assetsName, const std::string& assetsPath)
        : builder(builder), sourcePath(sourcePath), outputName(outputName), outputPath(outputPath),
          assetsName(assetsName), assetsPath(assetsPath), resourcePath(outputPath + ".resS")
    {
    }

    bool CheckOutputNames();
    bool LoadSource();
    bool DropMade();
    bool FindOrMakeScript(const std::string& name, bool component, MonoScript*& script, std::string& error);
    bool MakeEntry(const YAML::Node& node, const std::string& defaultID, bool component);
    std::string FreeID(const std::string& base);
    YAML::Node BuilderFields(const Entry& entry) const;
    bool MakeEntries();
    bool LinkHierarchy();
    bool PlaceScriptAssets();
    void ListScriptAssetsInMonoManagers();
    void SetUsesOnMouseEvents();
    bool ApplySourceKeys(Entry& entry);
    void AddDefaultGlobalManagers();
    Object* FindReferenced(const YAML::Node& reference) const;
    bool CheckTileMapColliders();
    bool FindInBuiltFiles(const std::string& id, Object*& object, std::string& error) const;
    bool ReadFields();
    bool WriteAssetsFile();
    bool WriteStreamedClips();
    bool WriteFile();

    DataBuilder& builder;
    const std::string& sourcePath;
    const std::string& outputName;
    const std::string& outputPath;
    const std::string& assetsName;
    const std::string& assetsPath;
    // Atlas entries stand for the entries of their sprite collection (AtlasSource.h).
    AtlasTextures atlasTextures;
    YAML::Node objects;        // the source's entries, its atlas entries expanded
    YAML::Node addedObjects;   // the entries the builder adds after them (a level's lighting managers)

    std::vector<Entry> entries;
    std::map<std::string, size_t> byID;
    // FreeID's numbers: for each base, one at or below the first free one (FreeID).
    std::map<std::string, int> nextNumbers;
    // Script assets first used by this file, in order of use (their file is set on success), and
    // the objects that are not entries of the source, by id: those script assets when they stay
    // in this file.
    std::vector<ScriptAsset> newScripts;
    std::map<std::string, Object*> extraIDs;
    bool assetsWritten = false;
    size_t firstOwned = 0;
    // The entry being worked on (its line and id; 0 and empty before the first), which a YAML
    // exception from a step is told at (BuildFile).
    int workLine = 0;
    std::string workID;
    void WorkOn(const YAML::Node& node, const std::string& id)
    {
        workLine = SourceLine(node);
        workID = id;
    }
    std::vector<std::string> newShaders;   // parsed names of this file's shaders
    // The shaders each shader entry names, set after its fields are read (the field merge does not
    // carry references of the object's own defaults).
    std::map<Object*, std::vector<Shader*>> shaderDependencies;
    // The file's new script assets when they go to the assets file: its PreloadData, then them.
    std::vector<Object*> assetObjects;
    // The resource file of the clips that stream from disk.
    const std::string resourcePath;
    // This file's sprite collections and tile map data (DataBuilder::m_CatalogColliders and
    // m_TileMapData), registered when it is written.
    std::map<const Object*, bool> catalogColliders;
    std::map<const Object*, TileMapDataSource> tileMapData;
};
#if !defined(__clang__)
#pragma GCC diagnostic pop
#endif

// Neither output is built already.
bool DataBuilder::FileBuild::CheckOutputNames()
{
    if (builder.m_Files.count(outputName))
        return builder.Fail(sourcePath, YAML::Node(), "the output \"" + outputName + "\" is built twice");
    if (!assetsName.empty() && (builder.m_Files.count(assetsName) || assetsName == outputName))
        return builder.Fail(sourcePath, YAML::Node(), "the output \"" + assetsName + "\" is built twice");
    return true;
}

// The source's "objects", its atlas entries expanded and a level's lighting managers added.
bool DataBuilder::FileBuild::LoadSource()
{
    // Read up to one byte past the bound, whatever kind of file it is, so that a source past it
    // is told without being read whole or parsed.
    std::string text;
    {
        std::ifstream in(sourcePath, std::ios::binary);
        if (!in)
        {
            builder.m_Error = sourcePath + ":0: cannot read the file";
            return false;
        }
        char chunk[65536];
        while (in && text.size() <= builder.m_SourceByteLimit)
        {
            const size_t want = (size_t)std::min<uint64_t>(sizeof(chunk), builder.m_SourceByteLimit + 1 - text.size());
            in.read(chunk, (std::streamsize)want);
            text.append(chunk, (size_t)in.gcount());
        }
        if (in.bad())
        {
            builder.m_Error = sourcePath + ":0: cannot read the file";
            return false;
        }
        if (text.size() > builder.m_SourceByteLimit)
        {
            builder.m_Error = sourcePath + ":0: the source is too large: a source holds at most " +
                              std::to_string(builder.m_SourceByteLimit) + " bytes";
            return false;
        }
    }
    YAML::Node root;
    try
    {
        root = YAML::Load(text);
    }
    catch (const YAML::Exception& exception)
    {
        builder.m_Error = sourcePath + ":" + std::to_string(exception.mark.line + 1) + ": " + exception.msg;
        return false;
    }
    if (!root.IsMap())
        return builder.Fail(sourcePath, root, "expected a mapping with \"objects\"");
    for (const auto& key : root)
        if (key.first.Scalar() != "objects")
            return builder.Fail(sourcePath, key.first, "unknown key \"" + key.first.Scalar() + "\"");
    const YAML::Node sourceObjects = root["objects"];
    if (sourceObjects.IsDefined() && !sourceObjects.IsNull() && !sourceObjects.IsSequence())
        return builder.Fail(sourcePath, sourceObjects, "\"objects\" must be a sequence");
    {
        int line = 0;
        std::string error;
        if (!ExpandAtlasEntries(sourceObjects, std::filesystem::path(sourcePath).parent_path().string(), objects,
                                atlasTextures, line, error))
        {
            builder.m_Error = sourcePath + ":" + std::to_string(line) + ": " + error;
            return false;
        }
    }
    // A level always carries its lighting managers (LevelLighting.h).
    addedObjects = IsLevelOutputName(outputName) ? MissingLevelLightingManagers(objects) : YAML::Node(YAML::NodeType::Sequence);
    if (builder.m_DefaultManagers && outputName == "mainData")
        AddDefaultGlobalManagers();
    return true;
}

// Adds an entry of its class alone (its defaults) for every global manager class the engine can
// make that no entry of the source names, after the source's own entries (so their path IDs stay
// those of the source).
void DataBuilder::FileBuild::AddDefaultGlobalManagers()
{
    std::set<std::string> named;
    for (const YAML::Node& node : objects)
        if (node.IsMap() && node["class"].IsDefined() && node["class"].IsScalar())
            named.insert(node["class"].Scalar());
    for (int slot = 0; slot < kSceneSettingsManager; ++slot)
    {
        const std::string name = GetManagerClassName(slot);
        const int classID = ClassNameToID(name.c_str());
        const ClassRecord* record = classID > 0 ? FindObjectClass(classID) : nullptr;
        if (record == nullptr || record->factory == nullptr || named.count(name))
            continue;
        YAML::Node entry(YAML::NodeType::Map);
        entry["class"] = name;
        addedObjects.push_back(entry);
    }
}

// Takes back what the file made (its shaders, the assets file registered or written, its script
// assets and objects); false.
bool DataBuilder::FileBuild::DropMade()
{
    for (const std::string& name : newShaders)
    {
        builder.m_Shaders.erase(name);
        builder.m_ShaderPlaces.erase(name);
    }
    newShaders.clear();
    if (!assetsName.empty())
        builder.m_Files.erase(assetsName);
    if (assetsWritten)
        std::remove(assetsPath.c_str());
    newScripts.clear();
    while (builder.m_Owned.size() > firstOwned)
    {
        DeleteObject(builder.m_Owned.back());
        builder.m_Owned.pop_back();
    }
    return false;
}

// The script asset of a class named by a source: one made by an earlier file or earlier in
// this one, else a new one, which must name a class of a script assembly; a component's
// derives from MonoBehaviour, a scriptable object's from ScriptableObject.
bool DataBuilder::FileBuild::FindOrMakeScript(const std::string& name, bool component, MonoScript*& script,
                                              std::string& error)
{
    MonoScript* found = nullptr;
    auto known = builder.m_ScriptAssets.find(name);
    if (known != builder.m_ScriptAssets.end())
        found = known->second.script;
    for (const ScriptAsset& made : newScripts)
        if (found == nullptr && made.id == name)
            found = made.script;
    if (found != nullptr)
    {
        error = ScriptKindRefusal(found->GetScriptKind(), name, component);
        script = found;
        return error.empty();
    }
    if (builder.m_Scripts == nullptr || !builder.m_Scripts->IsStarted())
    {
        error = "script components need the manifest's \"assemblies\" (the scripting host is not running)";
        return false;
    }
    std::string nameSpace, className;
    const std::string assembly = builder.m_Scripts->FindScriptAssembly(name, nameSpace, className);
    if (assembly.empty())
    {
        error = "unknown script \"" + name + "\": no class of that name in the script assemblies";
        return false;
    }
    MonoScript* made =
        static_cast<MonoScript*>(CreateObjectOfClass(MonoScript::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    builder.m_Owned.push_back(made);
    made->ResetDefaults();
    made->SetName(className.c_str());
    made->SetClassName(className.c_str());
    made->SetNamespace(nameSpace.c_str());
    made->SetAssemblyName(assembly.c_str());
    if (auto order = builder.m_ExecutionOrders.find(name); order != builder.m_ExecutionOrders.end())
        made->SetExecutionOrder(order->second);
    made->Rebuild();
    error = ScriptKindRefusal(made->GetScriptKind(), name, component);
    if (!error.empty())
        return false;
    newScripts.push_back(ScriptAsset{made, "", name});
    script = made;
    return true;
}

bool DataBuilder::FileBuild::MakeEntry(const YAML::Node& node, const std::string& defaultID, bool component)
{
    WorkOn(node, "");
    if (entries.size() >= builder.m_SourceEntryLimit)
        return builder.Fail(sourcePath, node,
                            "too many entries: a source holds at most " + std::to_string(builder.m_SourceEntryLimit) +
                                " objects and components");
    if (!node.IsMap())
        return builder.Fail(sourcePath, node, "expected a mapping with \"class\"");
    static const std::set<std::string> kKeys = {"class",  "id",     "name",  "fields",
                                                "components", "parent", "script", "shader"};
    for (const auto& key : node)
    {
        const std::string name = key.first.Scalar();
        if ((!kKeys.count(name) && (component || !IsSourceKindKey(name))) ||
            (component && (name == "components" || name == "name" || name == "shader")))
            return builder.Fail(sourcePath, key.first, "unknown key \"" + name + "\"");
    }
    const YAML::Node classNode = node["class"];
    const YAML::Node scriptNode = node["script"];
    const YAML::Node shaderNode = node["shader"];
    std::string className;
    std::string entryDefaultID = defaultID;
    ShaderSourceInfo shaderSource;
    if (shaderNode.IsDefined())
    {
        if (!shaderNode.IsScalar() || shaderNode.Scalar().empty())
            return builder.Fail(sourcePath, shaderNode, "expected the name of a shader file under shaders/");
        if (classNode.IsDefined() && !(classNode.IsScalar() && classNode.Scalar() == "Shader"))
            return builder.Fail(sourcePath, classNode, "a shader entry is a Shader");
        if (node["name"].IsDefined())
            return builder.Fail(sourcePath, node["name"], "a shader's name is the one its text declares");
        // Normalised by its text, so a name may step out of shaders/ to another data set's.
        const std::string path = (std::filesystem::path(sourcePath).parent_path() / "shaders" / shaderNode.Scalar())
                                     .lexically_normal()
                                     .string();
        std::string error;
        if (!ReadShaderSource(path, shaderSource, error))
        {
            builder.m_Error = error;
            return false;
        }
        if (builder.m_Shaders.count(shaderSource.name))
        {
            const auto& place = builder.m_ShaderPlaces[shaderSource.name];
            const std::string& name = shaderSource.name;
            if (place.second.empty() || place.second == outputName)
                return builder.Fail(sourcePath, shaderNode,
                            "a shader named \"" + name + "\" is built already, by an entry above in this file");
            return builder.Fail(sourcePath, shaderNode,
                        "a shader named \"" + name + "\" is built already, by " + place.first + " into " + place.second +
                            ": declare it in that scene only, and name it from this one as " + name + " or {file: " +
                            place.second + ", id: " + name + "}");
        }
        className = "Shader";
        entryDefaultID = shaderSource.name;
    }
    else if (scriptNode.IsDefined())
    {
        if (!scriptNode.IsScalar() || scriptNode.Scalar().empty())
            return builder.Fail(sourcePath, scriptNode, "expected the name of a script class");
        if (classNode.IsDefined() && !(classNode.IsScalar() && classNode.Scalar() == "MonoBehaviour"))
            return builder.Fail(sourcePath, classNode,
                        component ? "a script component is a MonoBehaviour" : "a scriptable object is a MonoBehaviour");
        className = "MonoBehaviour";
        // A scriptable object without id or name is known by its class.
        if (!component)
            entryDefaultID = scriptNode.Scalar();
    }
    else
    {
        if (!classNode.IsDefined() || !classNode.IsScalar())
            return builder.Fail(sourcePath, node, "entry without \"class\"");
        className = classNode.Scalar();
    }
    const YAML::Node classAt = classNode.IsDefined() ? classNode : shaderNode.IsDefined() ? shaderNode : scriptNode;
    const int classID = ClassNameToID(className.c_str());
    const ClassRecord* record = classID > 0 ? FindObjectClass(classID) : nullptr;
    if (record == nullptr || record->factory == nullptr)
        return builder.Fail(sourcePath, classAt, "unknown class \"" + className + "\"");
    if (classID == MonoBehaviour::kClassID && !scriptNode.IsDefined())
        return builder.Fail(sourcePath, classAt, "a MonoBehaviour names its class with \"script\"");
    const bool isGameObject = classID == GameObject::kClassID;
    if (node["components"].IsDefined() && !isGameObject)
        return builder.Fail(sourcePath, node["components"], "only game objects have components");
    for (const auto& key : node)
        for (const SourceKind& kind : kSourceKinds)
            if (kind.isKey(key.first.Scalar()) && classID != kind.classID)
                return builder.Fail(sourcePath, key.first, std::string("only ") + kind.owners + " have \"" + key.first.Scalar() + "\"");
    if (node["parent"].IsDefined() && !(component && IsTransformClass(classID)))
        return builder.Fail(sourcePath, node["parent"], "only transforms have a parent");
    if (node["name"].IsDefined() && !node["name"].IsScalar())
        return builder.Fail(sourcePath, node["name"], "expected a name");
    const YAML::Node fields = node["fields"];
    if (fields.IsDefined() && !fields.IsNull() && !fields.IsMap())
        return builder.Fail(sourcePath, fields, "\"fields\" must be a mapping of field names");

    std::string id = node["id"].IsDefined() ? node["id"].Scalar()
                     : node["name"].IsDefined() ? node["name"].Scalar()
                                                 : entryDefaultID;
    // An entry with neither: its class name (numbered from 2 when taken).
    if (id.empty() && !node["id"].IsDefined() && !node["name"].IsDefined())
        id = FreeID(className);
    if (id.empty())
        return builder.Fail(sourcePath, node, "entry without \"id\"");
    if (byID.count(id))
        return builder.Fail(sourcePath, node["id"].IsDefined() ? node["id"] : node, "the id \"" + id + "\" is used twice");

    Object* object = CreateObjectOfClass(classID, 0, kMemBaseObject, kCreateObjectDefault);
    if (object == nullptr)
        return builder.Fail(sourcePath, classAt, "cannot create an object of class \"" + className + "\"");
    builder.m_Owned.push_back(object);
    // A MonoManager of the source takes the scripting slot when made; the host keeps it.
    if (builder.m_Scripts != nullptr)
        builder.m_Scripts->ReclaimManagerSlot();
    object->ResetDefaults();
    if (shaderNode.IsDefined())
    {
        Shader* shader = static_cast<Shader*>(object);
        shader->SetScriptDirect(shaderSource.text.c_str());
        shader->SetName(shaderSource.name.c_str());
        for (const std::string& name : shaderSource.referenced)
        {
            auto used = builder.m_Shaders.find(name);
            if (used == builder.m_Shaders.end())
                return builder.Fail(sourcePath, shaderNode,
                            "the shader \"" + shaderSource.name + "\" names \"" + name +
                                "\", which no shader entry above it declares");
            shaderDependencies[shader].push_back(used->second);
        }
        builder.m_Shaders[shaderSource.name] = shader;
        builder.m_ShaderPlaces[shaderSource.name] = {std::filesystem::path(sourcePath).filename().string(), outputName};
        newShaders.push_back(shaderSource.name);
    }
    if (scriptNode.IsDefined())
    {
        MonoScript* script = nullptr;
        std::string error;
        if (!FindOrMakeScript(scriptNode.Scalar(), component, script, error))
            return builder.Fail(sourcePath, scriptNode, error);
        MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(object);
        behaviour->SetScriptReference(script->GetInstanceID());
        if (behaviour->GetInstance() == nullptr)
            return builder.Fail(sourcePath, scriptNode, "cannot make an instance of the script \"" + scriptNode.Scalar() + "\"");
    }

    Entry entry;
    entry.node = node;
    entry.object = object;
    entry.id = id;
    if (fields.IsDefined() && fields.IsMap())
        entry.fields = fields;
    if (node["name"].IsDefined())
    {
        if (entry.SourceField("m_Name").IsDefined())
            return builder.Fail(sourcePath, node["name"], "the name is given twice (\"name\" and m_Name)");
        entry.hasName = true;
        entry.name = node["name"].Scalar();
    }
    if (node["parent"].IsDefined())
    {
        entry.parentID = node["parent"].Scalar();
        entry.parentNode = node["parent"];
    }
    byID[id] = entries.size();
    entries.push_back(std::move(entry));
    return true;
}

// The first of base, base2, base3, ... that no entry has. Ids are never taken back within a file,
// so a number found taken stays taken: each base resumes at the number it last gave, and a file of
// many entries of one name is not scanned from 2 for each.
std::string DataBuilder::FileBuild::FreeID(const std::string& base)
{
    if (!byID.count(base))
        return base;
    int& n = nextNumbers[base];
    n = std::max(n, 2);
    while (byID.count(base + std::to_string(n)))
        ++n;
    return base + std::to_string(n);
}

// First pass: make every object, so references can point anywhere in the file.
bool DataBuilder::FileBuild::MakeEntries()
{
    firstOwned = builder.m_Owned.size();
    for (const YAML::Node* list : {&objects, &addedObjects})
    {
        if (!list->IsDefined() || !list->IsSequence())
            continue;
        for (const YAML::Node& node : *list)
        {
            if (!MakeEntry(node, "", false))
                return DropMade();
            const size_t owner = entries.size() - 1;
            const YAML::Node components = node["components"];
            if (!components.IsDefined() || components.IsNull())
                continue;
            if (!components.IsSequence())
                return builder.Fail(sourcePath, components, "\"components\" must be a sequence"), DropMade();
            for (const YAML::Node& component : components)
            {
                const auto scalarOf = [&](const char* key) {
                    const YAML::Node value = component[key];
                    return value.IsDefined() && value.IsScalar() ? value.Scalar() : std::string();
                };
                const std::string className = !component.IsMap()            ? std::string()
                                              : !scalarOf("script").empty() ? scalarOf("script")
                                                                            : scalarOf("class");
                if (!MakeEntry(component, FreeID(entries[owner].id + "/" + className), true))
                    return DropMade();
                Entry& made = entries.back();
                if (!IsDerivedFrom(made.object->GetClassID(), ClassNameToID("Component")))
                    return builder.Fail(sourcePath, component["class"], "\"" + className + "\" is not a component"),
                           DropMade();
                made.gameObjectID = entries[owner].id;
                entries[owner].componentIDs.push_back(made.id);
            }
        }
    }
    return true;
}

// The hierarchy links, as references by id (the source may not give them itself).
bool DataBuilder::FileBuild::LinkHierarchy()
{
    for (Entry& entry : entries)
    {
        WorkOn(entry.node, entry.id);
        static const char* kLinkFields[] = {"m_Component", "m_GameObject", "m_Father", "m_Children"};
        for (const char* field : kLinkFields)
            if (entry.SourceField(field).IsDefined())
                return builder.Fail(sourcePath, entry.SourceField(field),
                            entry.id + ": " + field + " is filled by the builder; use \"components\" and \"parent\""),
                       DropMade();
        if (entry.object->GetClassID() == MonoBehaviour::kClassID && entry.SourceField("m_Script").IsDefined())
            return builder.Fail(sourcePath, entry.SourceField("m_Script"), entry.id + ": m_Script is filled by the builder; use \"script\""),
                   DropMade();
        if (entry.object->GetClassID() == ScriptMapper::kClassID && entry.SourceField("m_Shaders").IsDefined())
            return builder.Fail(sourcePath, entry.SourceField("m_Shaders"), entry.id + ": m_Shaders is filled by the builder with every shader built"),
                   DropMade();
        if (entry.object->GetClassID() == MonoManager::kClassID && builder.m_Scripts != nullptr && builder.m_Scripts->IsStarted())
        {
            for (const char* field : {"m_AssemblyNames", "m_Scripts"})
                if (entry.SourceField(field).IsDefined())
                    return builder.Fail(sourcePath, entry.SourceField(field),
                                entry.id + ": " + field + " is filled by the builder from the manifest and the scripts used"),
                           DropMade();
            entry.listsAssemblies = true;
        }
        // Objects of a scene are active unless the source says otherwise (a game object made
        // from code starts inactive).
        if (entry.object->GetClassID() == GameObject::kClassID && !entry.SourceField("m_IsActive").IsDefined())
            entry.setActive = true;
        if (!entry.parentID.empty())
        {
            auto parent = byID.find(entry.parentID);
            if (parent == byID.end() || entries[parent->second].object->GetClassID() != GameObject::kClassID)
                return builder.Fail(sourcePath, entry.parentNode, "no game object \"" + entry.parentID + "\" in this file"),
                       DropMade();
            std::string parentTransform;
            for (const std::string& componentID : entries[parent->second].componentIDs)
                if (IsTransformClass(entries[byID[componentID]].object->GetClassID()))
                    parentTransform = componentID;
            if (parentTransform.empty())
                return builder.Fail(sourcePath, entry.parentNode, "the game object \"" + entry.parentID + "\" has no transform"),
                       DropMade();
            if (parentTransform == entry.id)
                return builder.Fail(sourcePath, entry.parentNode, "a transform cannot be its own parent"), DropMade();
            entry.fatherID = parentTransform;
            entries[byID[parentTransform]].childIDs.push_back(entry.id);
        }
    }
    return true;
}

// What the builder fills in of the entry's fields, as a mapping of its own (none of the source's
// nodes in it), for the entry's merge beside the source's fields.
YAML::Node DataBuilder::FileBuild::BuilderFields(const Entry& entry) const
{
    YAML::Node added(YAML::NodeType::Map);
    if (entry.hasName)
        added["m_Name"] = entry.name;
    if (entry.object->GetClassID() == GameObject::kClassID)
    {
        YAML::Node list(YAML::NodeType::Sequence);
        for (const std::string& componentID : entry.componentIDs)
        {
            YAML::Node pair(YAML::NodeType::Map);
            pair["first"] = entries[byID.at(componentID)].object->GetClassID();
            pair["second"] = componentID;
            list.push_back(pair);
        }
        added["m_Component"] = list;
    }
    if (entry.setActive)
        added["m_IsActive"] = true;
    if (!entry.gameObjectID.empty())
        added["m_GameObject"] = entry.gameObjectID;
    if (!entry.fatherID.empty())
        added["m_Father"] = entry.fatherID;
    if (!entry.childIDs.empty())
    {
        YAML::Node children(YAML::NodeType::Sequence);
        for (const std::string& child : entry.childIDs)
            children.push_back(child);
        added["m_Children"] = children;
    }
    if (entry.listsAssemblies)
    {
        YAML::Node names(YAML::NodeType::Sequence);
        for (const std::string& name : builder.m_Scripts->GetAssemblyNames())
            names.push_back(name);
        added["m_AssemblyNames"] = names;
    }
    if (entry.listsScripts)
    {
        YAML::Node list(YAML::NodeType::Sequence);
        for (const auto& [file, id] : entry.scripts)
        {
            if (file.empty())
            {
                list.push_back(id);
                continue;
            }
            YAML::Node reference(YAML::NodeType::Map);
            reference["file"] = file;
            reference["id"] = id;
            list.push_back(reference);
        }
        added["m_Scripts"] = list;
    }
    if (entry.usesOnMouseEvents >= 0)
        added["usesOnMouseEvents"] = entry.usesOnMouseEvents == 1;
    return added;
}

// The file's new script assets: into the assets file after its PreloadData (registered now so
// references resolve; taken back on failure), or into this file after its entries.
bool DataBuilder::FileBuild::PlaceScriptAssets()
{
    if (!assetsName.empty())
    {
        PreloadData* preload =
            static_cast<PreloadData*>(CreateObjectOfClass(PreloadData::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        builder.m_Owned.push_back(preload);
        preload->ResetDefaults();
        assetObjects.push_back(preload);
        BuiltFile assets;
        assets.objects["PreloadData"] = BuiltObject{preload, 1};
        for (ScriptAsset& script : newScripts)
        {
            preload->m_Assets.push_back(PPtr<Object>(script.script->GetInstanceID()));
            assets.objects[script.id] = BuiltObject{script.script, (int32_t)assetObjects.size() + 1};
            assetObjects.push_back(script.script);
            script.file = assetsName;
        }
        builder.m_Files[assetsName] = assets;
    }
    else
        for (ScriptAsset& script : newScripts)
        {
            if (byID.count(script.id))
                return builder.Fail(sourcePath, entries[byID[script.id]].node,
                            "the id \"" + script.id + "\" is the script asset's; give the entry another"),
                       DropMade();
            extraIDs[script.id] = script.script;
            script.file = outputName;
        }
    return true;
}

// A MonoManager lists every script asset made so far.
void DataBuilder::FileBuild::ListScriptAssetsInMonoManagers()
{
    if (builder.m_Scripts != nullptr && builder.m_Scripts->IsStarted())
        for (Entry& entry : entries)
        {
            if (entry.object->GetClassID() != MonoManager::kClassID)
                continue;
            const auto add = [&](const ScriptAsset& script) {
                entry.scripts.emplace_back(script.file == outputName ? std::string() : script.file, script.id);
            };
            for (const auto& known : builder.m_ScriptAssets)
                add(known.second);
            for (const ScriptAsset& script : newScripts)
                add(script);
            entry.listsScripts = true;
        }
}

// The build settings' usesOnMouseEvents, unless the source sets it: whether a script made so
// far implements one of the mouse messages (the player calls them only then).
void DataBuilder::FileBuild::SetUsesOnMouseEvents()
{
    for (Entry& entry : entries)
    {
        if (entry.object->GetClassID() != BuildSettings::kClassID || entry.SourceField("usesOnMouseEvents").IsDefined())
            continue;
        static const char* const kMouseMessages[] = {"OnMousePress", "OnMouseClick", "OnMouseRelease", "OnMouseDrag",
                                                     "OnMouseEnter", "OnMouseOver",  "OnMouseExit"};
        bool uses = false;
        const auto check = [&](const ScriptAsset& asset) {
            const MonoScriptCache* cache = asset.script != nullptr ? asset.script->GetScriptCache() : nullptr;
            for (const char* message : kMouseMessages)
                uses = uses || (cache != nullptr && cache->FindMethod(message) != nullptr);
        };
        for (const auto& known : builder.m_ScriptAssets)
            check(known.second);
        for (const ScriptAsset& script : newScripts)
            check(script);
        entry.usesOnMouseEvents = uses ? 1 : 0;
    }
}

// The source kind's own keys, through the class's operations; an atlas's texture takes
// its packed picture. False with the error set.
bool DataBuilder::FileBuild::ApplySourceKeys(Entry& entry)
{
    int line = SourceLine(entry.node);
    std::string error;
    bool applied = true;
    switch (entry.object->GetClassID())
    {
        case Mesh::kClassID:
            applied = ApplyMeshSource(*static_cast<Mesh*>(entry.object), entry.node, line, error);
            break;
        case AnimatorController::kClassID:
            applied = ApplyControllerSource(*static_cast<AnimatorController*>(entry.object), entry.node, line, error);
            break;
        case Avatar::kClassID:
            applied = ApplyAvatarSource(*static_cast<Avatar*>(entry.object), entry.node, line, error);
            break;
        case AnimationClip::kClassID:
            applied = ApplyClipSource(*static_cast<AnimationClip*>(entry.object), entry.node, line, error);
            break;
        case Texture2D::kClassID:
            applied = atlasTextures.CopyInto(entry.id, *static_cast<Texture2D*>(entry.object)) ||
                      ApplyImageSource(*static_cast<Texture2D*>(entry.object), entry.node, sourcePath, line, error);
            break;
        case AudioClip::kClassID:
            applied = ApplyAudioClipSource(*static_cast<AudioClip*>(entry.object), entry.node, line, error);
            break;
        case TerrainData::kClassID:
            applied = ApplyTerrainSource(*static_cast<TerrainData*>(entry.object), entry.node, sourcePath, line,
                                         error);
            break;
        case NavMesh::kClassID:
            applied = ApplyNavMeshSource(
                *static_cast<NavMesh*>(entry.object), entry.node,
                [&](const std::string& id) -> TerrainData* {
                    auto found = byID.find(id);
                    if (found == byID.end() || entries[found->second].object->GetClassID() != TerrainData::kClassID)
                        return nullptr;
                    return static_cast<TerrainData*>(entries[found->second].object);
                },
                line, error);
            break;
    }
    if (!applied)
    {
        builder.m_Error = sourcePath + ":" + std::to_string(line) + ": " + error;
        return false;
    }
    return true;
}

// The object of the id in the files built before this one (null when none has it); false with the
// error when two of them have it.
bool DataBuilder::FileBuild::FindInBuiltFiles(const std::string& id, Object*& object, std::string& error) const
{
    object = nullptr;
    std::string holder;
    for (const auto& file : builder.m_Files)
    {
        auto found = file.second.objects.find(id);
        if (found == file.second.objects.end())
            continue;
        if (object != nullptr)
        {
            error = "the id \"" + id + "\" is an object of two built files, \"" + holder + "\" and \"" + file.first +
                    "\": write {file: " + holder + ", id: " + id + "} or {file: " + file.first + ", id: " + id + "}";
            return false;
        }
        object = found->second.object;
        holder = file.first;
    }
    return true;
}

// Second pass: merge the fields and read them into the objects.
bool DataBuilder::FileBuild::ReadFields()
{
    FieldMerge merge([&](const YAML::Node& reference, const std::string& typeName, int32_t& instanceID,
                         std::string& error) {
        Object* object = nullptr;
        if (reference.IsScalar())
        {
            auto found = byID.find(reference.Scalar());
            auto extra = extraIDs.find(reference.Scalar());
            object = found != byID.end()       ? entries[found->second].object
                     : extra != extraIDs.end() ? extra->second
                                               : nullptr;
            // Not in this file: the object of that id in the files built before it, when one has it.
            if (object == nullptr && !FindInBuiltFiles(reference.Scalar(), object, error))
                return false;
            if (object == nullptr)
            {
                error = "no object with id \"" + reference.Scalar() +
                        "\" in this file or a file built before it (an object of another file is named as " +
                        reference.Scalar() + " or {file: <its output>, id: " + reference.Scalar() +
                        "} once that file comes before this one in the build's files)";
                return false;
            }
        }
        else if (reference.IsMap() && reference.size() == 2 && reference["file"].IsScalar() && reference["id"].IsScalar())
        {
            object = builder.FindBuiltObject(reference["file"].Scalar(), reference["id"].Scalar());
            if (object == nullptr)
            {
                error = "no object with id \"" + reference["id"].Scalar() + "\" in a built file \"" +
                        reference["file"].Scalar() + "\"";
                return false;
            }
        }
        else
        {
            error = "expected an id or {file, id}";
            return false;
        }
        if (!CheckReferenceClass(*object, typeName, error))
            return false;
        instanceID = object->GetInstanceID();
        return true;
    });
    for (Entry& entry : entries)
    {
        WorkOn(entry.node, entry.id);
        TypeTree tree;
        BuildObjectTypeTree(*entry.object, tree, 0);
        // A script component's fields are its script's: messages name the script class.
        if (entry.object->GetClassID() == MonoBehaviour::kClassID)
            tree.m_Type = static_cast<MonoBehaviour*>(entry.object)->GetScriptClassName().c_str();
        // The fresh object's own data, written outside a file (references as instance IDs).
        dynamic_array<uint8_t> defaults(kMemSerialization);
        WriteObjectToVector(*entry.object, defaults, 0);
        std::vector<uint8_t> merged;
        if (!merge.Merge(tree, defaults.data(), defaults.size(), entry.fields, BuilderFields(entry), merged))
        {
            // The merge numbers lines of the source; links the builder made carry the entry's line.
            const int line = merge.GetErrorLine() > 0 ? merge.GetErrorLine() : SourceLine(entry.node);
            builder.m_Error = sourcePath + ":" + std::to_string(line) + ": " + entry.id + ": " + merge.GetErrorDetail();
            return DropMade();
        }
        if (!ReadObjectData(*entry.object, merged))
            return builder.Fail(sourcePath, entry.node, entry.id + ": the class did not read its merged data back"), DropMade();
        // The read takes any stored layer; the engine's own setter refuses one outside 0..31, and so
        // does the builder, rather than write a file whose game object the player cannot place.
        if (entry.object->GetClassID() == GameObject::kClassID && static_cast<GameObject*>(entry.object)->GetLayer() > 31)
        {
            const YAML::Node layer = entry.SourceField("m_Layer");
            return builder.Fail(sourcePath, layer.IsDefined() ? layer : entry.node,
                        entry.id + ": m_Layer: A game object can only be in one layer. The layer needs to be in the "
                                   "range [0...31]"),
                   DropMade();
        }
        auto dependencies = shaderDependencies.find(entry.object);
        if (dependencies != shaderDependencies.end())
        {
            Shader* shader = static_cast<Shader*>(entry.object);
            for (Shader* used : dependencies->second)
                shader->GetDependencies().push_back(PPtr<Shader>(used));
        }
        if (entry.object->GetClassID() == Shader::kClassID)
            static_cast<Shader*>(entry.object)->SetShaderIsBaked(true);
        if (entry.object->GetClassID() == ScriptMapper::kClassID)
            for (const auto& shader : builder.m_Shaders)
                static_cast<ScriptMapper*>(entry.object)->AddShader(shader.second, shader.first);
        if (!ApplySourceKeys(entry))
            return DropMade();
        // A script's read drops a reference to an object of the wrong script class: what it
        // writes back then differs from what the source gave.
        if (entry.object->GetClassID() == MonoBehaviour::kClassID)
        {
            dynamic_array<uint8_t> kept(kMemSerialization);
            WriteObjectToVector(*entry.object, kept, 0);
            if (kept.size() != merged.size() || std::memcmp(kept.data(), merged.data(), merged.size()) != 0)
                return builder.Fail(sourcePath, entry.node,
                            entry.id + ": the script did not keep the values given (a reference of the wrong class?)"),
                       DropMade();
        }
    }
    return true;
}

// The object a reference of the source names, as the field merge found it; null for none.
Object* DataBuilder::FileBuild::FindReferenced(const YAML::Node& reference) const
{
    if (!reference.IsDefined())
        return nullptr;
    if (reference.IsScalar())
    {
        auto found = byID.find(reference.Scalar());
        if (found != byID.end())
            return entries[found->second].object;
        Object* object = nullptr;
        std::string ignored;
        return FindInBuiltFiles(reference.Scalar(), object, ignored) ? object : nullptr;
    }
    if (reference.IsMap() && reference["file"].IsDefined() && reference["file"].IsScalar() && reference["id"].IsDefined() &&
        reference["id"].IsScalar())
        return builder.FindBuiltObject(reference["file"].Scalar(), reference["id"].Scalar());
    return nullptr;
}

// A tile map layer that generates colliders over a sprite collection none of whose definitions has
// a collider would build none: the build stops at the layer's generateCollider.
bool DataBuilder::FileBuild::CheckTileMapColliders()
{
    const auto scriptOf = [](const Entry& entry) {
        const YAML::Node script = entry.node.IsMap() ? entry.node["script"] : YAML::Node();
        return script.IsDefined() && script.IsScalar() ? script.Scalar() : std::string();
    };
    for (Entry& entry : entries)
    {
        const std::string script = scriptOf(entry);
        if (script == "SkSpriteCatalog")
        {
            bool any = false;
            const YAML::Node definitions = entry.fields["definitions"];
            if (definitions.IsSequence())
                for (const YAML::Node& definition : definitions)
                {
                    const YAML::Node kind = definition.IsMap() ? definition["colliderKind"] : YAML::Node();
                    any = any || (kind.IsDefined() && kind.IsScalar() && (kind.Scalar() == "2" || kind.Scalar() == "3"));
                }
            catalogColliders[entry.object] = any;
        }
        else if (script == "SkTileMapData")
            tileMapData[entry.object] = TileMapDataSource{sourcePath, entry.id, entry.fields["layerRecords"]};
    }
    for (Entry& entry : entries)
    {
        if (scriptOf(entry) != "SkTileMapBehaviour")
            continue;
        const YAML::Node catalogNode = entry.fields["spriteCatalog"];
        const Object* catalog = FindReferenced(catalogNode);
        const Object* data = FindReferenced(entry.fields["data"]);
        if (catalog == nullptr || data == nullptr)
            continue;
        auto colliders = catalogColliders.find(catalog);
        if (colliders == catalogColliders.end())
        {
            colliders = builder.m_CatalogColliders.find(catalog);
            if (colliders == builder.m_CatalogColliders.end())
                continue;
        }
        if (colliders->second)
            continue;
        auto layers = tileMapData.find(data);
        if (layers == tileMapData.end())
        {
            layers = builder.m_TileMapData.find(data);
            if (layers == builder.m_TileMapData.end())
                continue;
        }
        const TileMapDataSource& source = layers->second;
        if (!source.records.IsSequence())
            continue;
        for (const YAML::Node& record : source.records)
        {
            const YAML::Node generate = record.IsMap() ? record["generateCollider"] : YAML::Node();
            bool on = false;
            if (generate.IsDefined() && generate.IsScalar())
            {
                try
                {
                    on = generate.as<bool>();
                }
                catch (const YAML::Exception&)
                {
                }
            }
            if (!on)
                continue;
            const auto scalar = [](const YAML::Node& node) {
                return node.IsDefined() && node.IsScalar() ? node.Scalar() : std::string();
            };
            const std::string layer = scalar(record["name"]);
            const std::string catalogName = catalogNode.IsDefined() && catalogNode.IsMap() ? scalar(catalogNode["id"])
                                                                                           : scalar(catalogNode);
            builder.m_Error = source.source + ":" + std::to_string(SourceLine(generate)) + ": " + source.id +
                              ": the layer \"" + layer + "\" has generateCollider: true, but no sprite of \"" + catalogName +
                              "\" (the tile map " + entry.id +
                              "'s collection) has a collider: give the atlas images its tiles use \"collider: box\" or "
                              "\"collider: outline\", or set generateCollider: false";
            return DropMade();
        }
    }
    return true;
}

// The assets file, when the file has one: its PreloadData and script assets, with the objects of
// the files built before as external references.
bool DataBuilder::FileBuild::WriteAssetsFile()
{
    if (!assetsName.empty())
    {
        SerializedFileWriter assetsWriter;
        for (const auto& file : builder.m_Files)
            if (file.first != assetsName)
                for (const auto& object : file.second.objects)
                    assetsWriter.AddExternalObject(object.second.object->GetInstanceID(), file.first.c_str(),
                                                   object.second.pathID);
        for (size_t i = 0; i < assetObjects.size(); ++i)
            assetsWriter.AddObject(*assetObjects[i], (int32_t)i + 1);
        if (!assetsWriter.WriteToFile(assetsPath.c_str()))
        {
            builder.m_Error = sourcePath + ":0: cannot write \"" + assetsPath + "\"";
            return DropMade();
        }
        assetsWritten = true;
    }
    return true;
}

// Clips that stream from disk (load type 2): their bytes go into the resource file beside the
// data file ("<file>.resS", each clip's bytes from a multiple of 16), and the clip keeps where.
bool DataBuilder::FileBuild::WriteStreamedClips()
{
    std::vector<uint8_t> resource;
    for (Entry& entry : entries)
    {
        if (entry.object->GetClassID() != AudioClip::kClassID)
            continue;
        AudioClip& clip = *static_cast<AudioClip*>(entry.object);
        if (clip.GetLoadType() != 2 || clip.GetAudioData().empty())
            continue;
        resource.resize((resource.size() + 15) / 16 * 16, 0);
        const uint32_t offset = (uint32_t)resource.size();
        const dynamic_array<uint8_t>& bytes = clip.GetAudioData();
        resource.insert(resource.end(), bytes.begin(), bytes.end());
        clip.SetStreamedData(std::filesystem::path(resourcePath).filename().string().c_str(), offset, (uint32_t)bytes.size());
    }
    {
        std::error_code ignored;
        std::filesystem::remove(resourcePath, ignored);
    }
    if (!resource.empty())
    {
        FILE* file = std::fopen(resourcePath.c_str(), "wb");
        bool written = file != nullptr && std::fwrite(resource.data(), 1, resource.size(), file) == resource.size();
        if (file != nullptr)
            written = std::fclose(file) == 0 && written;
        if (!written)
        {
            builder.m_Error = sourcePath + ":0: cannot write \"" + resourcePath + "\"";
            return DropMade();
        }
    }
    return true;
}

// The file itself (the entries, then the script assets staying in it), registered for the files
// after it.
bool DataBuilder::FileBuild::WriteFile()
{
    SerializedFileWriter writer;
    for (const auto& file : builder.m_Files)
        for (const auto& object : file.second.objects)
            writer.AddExternalObject(object.second.object->GetInstanceID(), file.first.c_str(), object.second.pathID);
    BuiltFile built;
    int32_t pathID = 1;
    for (Entry& entry : entries)
    {
        writer.AddObject(*entry.object, pathID);
        built.objects[entry.id] = BuiltObject{entry.object, pathID};
        ++pathID;
    }
    for (const auto& extra : extraIDs)
    {
        writer.AddObject(*extra.second, pathID);
        built.objects[extra.first] = BuiltObject{extra.second, pathID};
        ++pathID;
    }
    if (!writer.WriteToFile(outputPath.c_str()))
    {
        std::remove(resourcePath.c_str());
        builder.m_Error = sourcePath + ":0: cannot write \"" + outputPath + "\"";
        return DropMade();
    }
    builder.m_Files[outputName] = built;
    for (const ScriptAsset& script : newScripts)
        builder.m_ScriptAssets[script.id] = script;
    builder.m_CatalogColliders.insert(catalogColliders.begin(), catalogColliders.end());
    builder.m_TileMapData.insert(tileMapData.begin(), tileMapData.end());
    return true;
}

bool DataBuilder::BuildFile(const std::string& sourcePath, const std::string& outputName, const std::string& outputPath,
                            const std::string& assetsName, const std::string& assetsPath)
{
    m_Error.clear();
    // The generated content of one source is bounded as a whole (SourceValues.h).
    SourceWork::Scope work(m_GeneratedWorkLimit);
    FileBuild build(*this, sourcePath, outputName, outputPath, assetsName, assetsPath);
    build.firstOwned = m_Owned.size();
    bool built = false;
    try
    {
        built = build.CheckOutputNames() && build.LoadSource() && build.MakeEntries() && build.LinkHierarchy() &&
                build.PlaceScriptAssets();
        if (built)
        {
            build.ListScriptAssetsInMonoManagers();
            build.SetUsesOnMouseEvents();
            built = build.ReadFields() && build.CheckTileMapColliders() && build.WriteAssetsFile() &&
                    build.WriteStreamedClips() && build.WriteFile();
        }
    }
    catch (const YAML::Exception& exception)
    {
        // A reader of the source that asked a node for a key it lacks, or for a value of a kind it
        // is not, without looking first: the build stops at the entry it was reading.
        built = false;
        FailOnException(sourcePath, exception, build.workLine, build.workID);
        build.DropMade();
    }
    if (!built)
        m_Error = OneLine(m_Error);
    return built;
}

void DataBuilder::FailOnException(const std::string& source, const YAML::Exception& exception, int line,
                                  const std::string& id)
{
    std::string what = exception.msg;
    // "invalid node; first invalid key: \"x\"": a key looked up and not there.
    const std::string invalidKey = "invalid node; first invalid key: ";
    if (what.compare(0, invalidKey.size(), invalidKey) == 0)
        what = what.substr(invalidKey.size()) + " is missing";
    if (!exception.mark.is_null() && exception.mark.line >= 0)
        line = exception.mark.line + 1;
    m_Error = source + ":" + std::to_string(line) + ": " + (id.empty() ? std::string() : id + ": ") + what;
}

// The message on one line: a key or value quoted in it may hold line breaks of the source. (A
// manifest's failure to start the scripting host adds the runtime's own lines after its first.)
std::string DataBuilder::OneLine(const std::string& text)
{
    std::string line;
    line.reserve(text.size());
    for (char c : text)
        line += c == '\n' ? std::string("\\n") : c == '\r' ? std::string("\\r") : std::string(1, c);
    return line;
}

bool DataBuilder::BuildDefaultResources(const std::string& outputPath, bool withEngineResources,
                                        const std::string& gameFolder)
{
    m_Error.clear();
    SerializedFileWriter writer;
    BuiltFile built;
    for (const PrimitiveMesh& primitive : kPrimitiveMeshes)
    {
        Mesh* mesh = static_cast<Mesh*>(CreateObjectOfClass(Mesh::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        m_Owned.push_back(mesh);
        MakePrimitiveMesh(*mesh, primitive.name);
        writer.AddObject(*mesh, primitive.localID);
        built.objects[primitive.name] = BuiltObject{mesh, primitive.localID};
    }
    if (Texture2D* cookie = MakeSoftSpotCookie())
    {
        m_Owned.push_back(cookie);
        writer.AddObject(*cookie, kSoftSpotCookieLocalID);
        built.objects[kSoftSpotCookieName] = BuiltObject{cookie, kSoftSpotCookieLocalID};
    }
    if (withEngineResources)
    {
        const BuiltinSources sources{gameFolder, kEngineDataFolder};
        std::vector<BuiltinTextObject> text;
        if (!MakeBuiltinTextResources(sources, text, m_Error) || !MakeBuiltinGUIShaders(sources, text, m_Error))
            return false;
        // The render loops' shaders are looked up by name, so the script mapper lists them too.
        std::vector<std::string> blurNames;
        const size_t firstBlur = text.size();
        if (!MakeBuiltinNamedShaders(sources, text, blurNames, m_Error))
            return false;
        for (size_t i = 0; i < blurNames.size(); ++i)
            m_Shaders[blurNames[i]] = static_cast<Shader*>(text[firstBlur + i].object);
        if (!MakeBuiltinDefaultMaterials(sources, text, m_Error))
            return false;
        // The default GUI skin is made by the engine's own scripts, so only when they run.
        if (m_Scripts != nullptr && m_Scripts->IsStarted() && !MakeBuiltinGUISkin(sources.SkinPath(), text, m_Error))
            return false;
        // Sources name an object by "<name>:<local ID>", or by its name alone where no other
        // object has it ("Default-Particle.mat", "Font.shader").
        std::map<std::string, int> nameCounts;
        for (const BuiltinTextObject& entry : text)
            ++nameCounts[entry.name];
        for (const BuiltinTextObject& entry : text)
        {
            m_Owned.push_back(entry.object);
            writer.AddObject(*entry.object, entry.localID);
            const BuiltObject object{entry.object, entry.localID};
            built.objects[std::string(entry.name) + ":" + std::to_string(entry.localID)] = object;
            if (nameCounts[entry.name] == 1 && built.objects.count(entry.name) == 0)
                built.objects[entry.name] = object;
        }
    }
    if (!writer.WriteToFile(outputPath.c_str()))
    {
        m_Error = outputPath + ":0: cannot write the built-in resources";
        return false;
    }
    m_Files[kDefaultResourcesName] = built;
    return true;
}

bool DataBuilder::BuildAll(const std::string& manifestPath, const std::string& dataFolder)
{
    bool built = false;
    try
    {
        built = BuildManifest(manifestPath, dataFolder);
    }
    catch (const YAML::Exception& exception)
    {
        // The manifest's reader asked a node for what it lacks (the files' own are told by
        // BuildFile): nothing of the build is kept.
        FailOnException(manifestPath, exception, 0, "");
        const std::filesystem::path target(dataFolder);
        std::error_code ignored;
        std::filesystem::remove_all(target.parent_path() / (target.filename().string() + ".staging"), ignored);
    }
    return built;
}

bool DataBuilder::BuildManifest(const std::string& manifestPath, const std::string& dataFolder)
{
    namespace fs = std::filesystem;
    m_Error.clear();
    YAML::Node manifest;
    try
    {
        manifest = YAML::LoadFile(manifestPath);
    }
    catch (const YAML::BadFile&)
    {
        m_Error = manifestPath + ":0: cannot read the file";
        return false;
    }
    catch (const YAML::Exception& exception)
    {
        m_Error = manifestPath + ":" + std::to_string(exception.mark.line + 1) + ": " + exception.msg;
        return false;
    }
    const YAML::Node files = manifest.IsMap() ? manifest["files"] : YAML::Node();
    if (!files.IsDefined() || !files.IsSequence())
        return Fail(manifestPath, manifest, "expected a mapping with a sequence \"files\"");
    const YAML::Node assemblies = manifest["assemblies"];
    if (assemblies.IsDefined())
    {
        std::vector<std::string> names;
        if (assemblies.IsSequence())
            for (const YAML::Node& name : assemblies)
                if (name.IsScalar() && !name.Scalar().empty())
                    names.push_back(name.Scalar());
        if (names.empty() || names.size() != assemblies.size())
            return Fail(manifestPath, assemblies, "\"assemblies\" must be a sequence of assembly file names");
        if (m_Scripts == nullptr)
            return Fail(manifestPath, assemblies, "\"assemblies\" needs the scripting host, which this build has not");
        std::string error;
        if (!m_Scripts->Start(names, error))
            return Fail(manifestPath, assemblies, "the scripting host did not start: " + error);
    }

    // The kits: names from kKitNames, each once.
    std::vector<std::string> kits;
    if (const YAML::Node list = manifest["kits"]; list.IsDefined())
    {
        if (!list.IsSequence())
            return Fail(manifestPath, list, "\"kits\" is a list of kit names, as in kits: [sprites, ui, tweens]");
        for (const YAML::Node& name : list)
        {
            bool known = false;
            for (const char* kit : kKitNames)
                known = known || (name.IsScalar() && name.Scalar() == kit);
            if (!known)
                return Fail(manifestPath, name,
                            "\"" + (name.IsScalar() ? name.Scalar() : std::string("?")) +
                                "\" is not a kit: the kits are sprites, ui and tweens");
            if (std::find(kits.begin(), kits.end(), name.Scalar()) != kits.end())
                return Fail(manifestPath, name, "the kit \"" + name.Scalar() + "\" is named twice");
            kits.push_back(name.Scalar());
        }
    }
    // The scripts' execution orders, given to each script asset as it is made.
    m_ExecutionOrders.clear();
    const YAML::Node orders = manifest["executionOrder"];
    if (orders.IsDefined())
    {
        if (!orders.IsMap())
            return Fail(manifestPath, orders,
                        "\"executionOrder\" maps script classes to their order, as in executionOrder: {SwipeInput: -100}");
        for (const auto& order : orders)
        {
            const std::string name = order.first.IsScalar() ? order.first.Scalar() : std::string();
            int32_t value = 0;
            if (name.empty())
                return Fail(manifestPath, order.first, "executionOrder: expected a script class name");
            if (!order.second.IsScalar() || !YAML::convert<int32_t>::decode(order.second, value))
                return Fail(manifestPath, order.second,
                            "executionOrder: " + name + ": expected a whole number from -2147483648 to 2147483647");
            if (!m_ExecutionOrders.emplace(name, value).second)
                return Fail(manifestPath, order.first, "executionOrder: " + name + " is given twice");
        }
    }

    // The sprite and UI kits draw with shaders of the built-in extra resources, found by name.
    bool kitShaders = std::find(kits.begin(), kits.end(), "sprites") != kits.end() ||
                      std::find(kits.begin(), kits.end(), "ui") != kits.end();
    for (const YAML::Node& file : files)
        if (file.IsMap() && file["output"].IsDefined() && file["output"].IsScalar() &&
            file["output"].Scalar() == kBuiltinExtraName)
            kitShaders = false;

    // The bundle's launch images, drawn before anything is written: each is a PNG file of the
    // bundle folder (the data folder's parent) under a plain "*.png" name.
    std::vector<std::pair<std::string, std::vector<UInt8>>> launchImages;
    if (const YAML::Node images = manifest["launchImages"]; images.IsDefined())
    {
        if (!images.IsSequence())
            return Fail(manifestPath, images, "\"launchImages\" must be a sequence of {name: <file.png>, image: ...}");
        for (const YAML::Node& entry : images)
        {
            SourceValues values;
            if (!values.OnlyKeys(entry, {"name", "image"}, "a launch image"))
                return Fail(manifestPath, entry, values.GetError());
            const std::string name =
                entry["name"].IsDefined() && entry["name"].IsScalar() ? entry["name"].Scalar() : std::string();
            if (name.size() < 5 || name.compare(name.size() - 4, 4, ".png") != 0 || name.find('/') != std::string::npos)
                return Fail(manifestPath, entry, "a launch image's name is a plain \"*.png\" file name");
            GeneratedImage picture;
            if (!values.OnlyKeys(entry["image"], {"size", "layers"}, "a launch image's picture") ||
                !DrawImage(entry["image"], fs::path(manifestPath).parent_path().string(), values, picture))
            {
                m_Error = manifestPath + ":" + std::to_string(values.GetLine()) + ": " + values.GetError();
                return false;
            }
            // Opaque RGB rows, bottom row first as images keep them.
            std::vector<UInt8> rgb((size_t)picture.width * picture.height * 3);
            for (int y = 0; y < picture.height; ++y)
                for (int x = 0; x < picture.width; ++x)
                {
                    const float* p = picture.At(x, y);
                    UInt8* out = &rgb[((size_t)(picture.height - 1 - y) * picture.width + x) * 3];
                    for (int c = 0; c < 3; ++c)
                        out[c] = (UInt8)std::lround(std::clamp(p[c] * p[3], 0.0f, 1.0f) * 255.0f);
                }
            dynamic_array<UInt8> png;
            if (!EncodeImageToPNG(ImageView(picture.width, picture.height, picture.width * 3, kTexFormatRGB24, rgb.data()),
                                  png))
                return Fail(manifestPath, entry, "cannot encode the launch image \"" + name + "\"");
            launchImages.emplace_back(name, std::vector<UInt8>(png.begin(), png.end()));
        }
    }

    std::error_code ignored;
    const fs::path target(dataFolder);
    const fs::path staging = target.parent_path() / (target.filename().string() + ".staging");
    fs::remove_all(staging, ignored);
    if (!fs::create_directories(staging, ignored) && !fs::is_directory(staging))
        return Fail(manifestPath, YAML::Node(), "cannot make the folder \"" + staging.string() + "\"");

    const fs::path sourceFolder = fs::path(manifestPath).parent_path();
    std::vector<std::string> outputs;
    const YAML::Node defaults = manifest["defaultResources"];
    if (defaults.IsDefined())
    {
        if (!defaults.IsScalar() || defaults.Scalar() != "true")
        {
            fs::remove_all(staging, ignored);
            return Fail(manifestPath, defaults, "\"defaultResources\" is true or left out");
        }
        // Every game gets the engine's text, GUI and default material resources; a file of the
        // game's own folder of the same name is used in place of the engine's.
        if (!BuildDefaultResources((staging / kDefaultResourcesName).string(), true, sourceFolder.string()))
        {
            fs::remove_all(staging, ignored);
            return false;
        }
        outputs.push_back(kDefaultResourcesName);
    }
    if (kitShaders)
    {
        const std::string output = kBuiltinExtraName;
        fs::create_directories((staging / output).parent_path(), ignored);
        if (!BuildFile((fs::path(kEngineDataFolder) / "builtinExtra.yaml").string(), output, (staging / output).string()))
        {
            fs::remove_all(staging, ignored);
            return false;
        }
        outputs.push_back(output);
    }
    for (const YAML::Node& file : files)
    {
        const bool hasAssets = file.IsMap() && file["assets"].IsDefined();
        const auto scalar = [&](const char* key) { return file[key].IsDefined() && file[key].IsScalar(); };
        if (!file.IsMap() || !scalar("source") || !scalar("output") ||
            (hasAssets && !file["assets"].IsScalar()) || file.size() != (hasAssets ? 3u : 2u))
        {
            fs::remove_all(staging, ignored);
            return Fail(manifestPath, file, "expected {source: <path>, output: <file name>, assets: <file name>}");
        }
        // A plain file name, or one in the data folder's Resources/ (the built-in extra resources).
        const auto plainName = [](const std::string& name) {
            const std::string file = name.rfind("Resources/", 0) == 0 ? name.substr(10) : name;
            return !file.empty() && file.find('/') == std::string::npos && file != "." && file != "..";
        };
        const std::string output = file["output"].Scalar();
        const std::string assets = hasAssets ? file["assets"].Scalar() : std::string();
        if (!plainName(output) || (hasAssets && !plainName(assets)))
        {
            fs::remove_all(staging, ignored);
            return Fail(manifestPath, plainName(output) ? file["assets"] : file["output"], "an output is a plain file name");
        }
        const std::string source = (sourceFolder / file["source"].Scalar()).string();
        fs::create_directories((staging / output).parent_path(), ignored);
        if (!BuildFile(source, output, (staging / output).string(), assets,
                       hasAssets ? (staging / assets).string() : std::string()))
        {
            fs::remove_all(staging, ignored);
            return false;
        }
        outputs.push_back(output);
        if (fs::exists(staging / (output + ".resS")))
            outputs.push_back(output + ".resS");
        if (hasAssets)
            outputs.push_back(assets);
    }

    // An order for a script no source uses orders nothing: a misspelt or stale name.
    for (const auto& order : orders)
        if (m_ScriptAssets.find(order.first.Scalar()) == m_ScriptAssets.end())
        {
            fs::remove_all(staging, ignored);
            return Fail(manifestPath, order.first,
                        "executionOrder: \"" + order.first.Scalar() + "\" is no script of this build (no source uses it)");
        }

    fs::create_directories(target, ignored);
    for (const std::string& output : outputs)
    {
        std::error_code error;
        fs::create_directories((target / output).parent_path(), ignored);
        fs::rename(staging / output, target / output, error);
        if (error)
        {
            fs::remove_all(staging, ignored);
            return Fail(manifestPath, YAML::Node(), "cannot move \"" + output + "\" into \"" + dataFolder + "\"");
        }
    }
    fs::remove_all(staging, ignored);
    for (const auto& [name, png] : launchImages)
    {
        const fs::path path = target.parent_path() / name;
        const fs::path temporary = target.parent_path() / (name + ".staging");
        FILE* file = std::fopen(temporary.c_str(), "wb");
        bool written = file != nullptr && std::fwrite(png.data(), 1, png.size(), file) == png.size();
        if (file != nullptr)
            written = std::fclose(file) == 0 && written;
        std::error_code error;
        if (written)
            fs::rename(temporary, path, error);
        if (!written || error)
        {
            fs::remove(temporary, ignored);
            return Fail(manifestPath, YAML::Node(), "cannot write \"" + path.string() + "\"");
        }
    }
    return true;
}
