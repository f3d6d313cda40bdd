#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <yaml-cpp/yaml.h>

#include "tools/databuild/SourceValues.h"

class MonoScript;
class Object;
class ScriptHost;
class Shader;

// Reads the data into the object with its read walk; false when the walk did not consume exactly
// the data or the cursor met an error (the check every merged object's data passes).
bool ReadObjectData(Object& object, std::vector<uint8_t>& bytes);

// Builds serialized files from text sources. A source file is a YAML mapping with one key,
// `objects`, a sequence of entries; each entry makes one object of an engine class:
//
//   - class: GameObject          # the engine class name
//     id: Board                  # optional name other entries refer to (a game object's default:
//                                #   its name; a component's: "<game object id>/<class>"; any
//                                #   other entry's: its class name, numbered from 2 when taken)
//     name: Board                # game objects: the object name (m_Name)
//     fields: {m_Layer: 5}       # optional field values, merged along the class's type tree
//     components:                # game objects: their components, in order
//       - class: Transform
//         parent: Root           # optional: the id of the parent game object
//         fields: {m_LocalPosition: [0, 1, 0]}
//
// Script components name their script class instead of an engine class (`class` may be left out
// or be MonoBehaviour); their fields are the behaviour's own (m_Enabled, m_Name) and the script's
// serialized fields, set through the scripting host, so the values are those the player reads:
//
//       - script: BootBehaviour     # a class of a script assembly ("Namespace.Class" with one)
//         fields: {speed: 2.5, values: [1, 2, 3]}
//
// The builder makes one script asset (MonoScript) per script class and writes it to the file's
// shared-assets file (see BuildFile) the first time a file uses it; later files refer to that one.
// A component's default id is "<game object id>/<script class>". A MonoManager's m_AssemblyNames
// and m_Scripts are filled by the builder (the host's assemblies, every script asset made so far).
//
// References are written as the id of an object of the same file, or as {file: <output name of
// a file built before>, id: <id>} for objects of other files; ~ is no reference. A bare id that no
// object of the file has names the object of that id in the files built before it, so the scenes
// of a game share what one of them declares (a shader, a material, a picture, a sound, a
// template); an id that two of those files have must be written in the {file, id} form. The builder
// fills what links a hierarchy itself (a game object's component list, each component's game
// object, transforms' parent and children), so sources never spell those out. Game objects are
// active unless their fields say `m_IsActive: false`.
//
// Shader entries name a shader text file instead of a class (see ShaderSource.h):
//
//   - shader: Diffuse.shader     # builtin/shaders/Diffuse.shader; id: the shader's parsed name
//
// Path IDs are given in source order from 1 (a game object, then its components). Every object
// stays alive until the builder is destroyed, so later files can refer to earlier ones.
class DataBuilder
{
public:
    // `scripts` (borrowed, may be null) makes script components possible once started.
    explicit DataBuilder(ScriptHost* scripts = nullptr);
    ~DataBuilder();
    DataBuilder(const DataBuilder&) = delete;
    DataBuilder& operator=(const DataBuilder&) = delete;

    // Reads the source and writes the serialized file to outputPath; outputName is the name
    // later sources use to refer to this file (and the path the player opens it by). With an
    // assets file (a level's "sharedassets%d.assets") the file's new script assets go there: it is
    // written first, holding a PreloadData (path ID 1) that lists them, then the script assets
    // (path IDs from 2). Without one they are added after the file's own objects. False with
    // GetError() "<source>:<line>: <what is wrong>" on the first problem; nothing is written then.
    bool BuildFile(const std::string& sourcePath, const std::string& outputName, const std::string& outputPath,
                   const std::string& assetsName = "", const std::string& assetsPath = "");

    // Reads a build manifest and builds every file into a staging folder beside dataFolder, then
    // moves them into dataFolder. The manifest is a mapping with
    //   assemblies: [...]   optional: the MonoManager's assembly names; starts the scripting host
    //                       (its Managed/ folder is the host's)
    //   files: [...]        {source, output} or {source, output, assets}, sources relative to
    //                       the manifest's folder, in build order
    //   kits: [...]         optional: the engine's script kits the game's scripts are compiled
    //                       with (kKitNames: sprites, ui, tweens; scripts/game.py compiles them).
    //                       With the sprite or the UI kit, the built-in extra resources
    //                       (kBuiltinExtraName: the kits' shaders, from the engine's
    //                       builtin/builtinExtra.yaml) are built before the files, unless the files
    //                       write that output themselves
    //   executionOrder: {}  optional: script class -> order, as in {SwipeInput: -100}: the order
    //                       the script asset carries (m_ExecutionOrder; 0 for a script not named).
    //                       Each frame's Update, LateUpdate and FixedUpdate calls go by ascending
    //                       order, so a script that reads input for another runs before it. Each
    //                       name, given once, must be a script some source of the build uses
    // On failure the staging folder is removed and dataFolder is left as it was.
    bool BuildAll(const std::string& manifestPath, const std::string& dataFolder);

    // Writes the built-in resources file: the primitive meshes made in code ("Cube.fbx" ...) under
    // their fixed local IDs. Later sources refer to them as {file: "quarn default resources",
    // id: "Cube.fbx"}. BuildAll writes it into the data folder when the manifest has
    // `defaultResources: true`. With the engine's resources (BuildAll asks for them) it also holds
    // the built-in font "Arial.ttf" with its texture and material, the GUI and render loops'
    // shaders (BuiltinFont.h, BuiltinGUIShaders.h), the default materials and, when scripts run,
    // the default GUI skin: each read from the engine's data/ folder unless gameFolder has a file
    // of the same name (its shaders/<file>, its guiskin.yaml), which is used in its place.
    bool BuildDefaultResources(const std::string& outputPath, bool withEngineResources = false,
                               const std::string& gameFolder = "");
    static constexpr const char* kDefaultResourcesName = "quarn default resources";
    static constexpr const char* kBuiltinExtraName = "Resources/quarn_builtin_extra";
    // The kits a manifest may name, in the order the messages list them.
    static constexpr const char* kKitNames[] = {"sprites", "ui", "tweens"};
    const std::string& GetError() const { return m_Error; }

    // With it on, the file built as "mainData" gets a default object of every global manager class
    // its source leaves out (the player's settings ... the 2D physics settings), so the player
    // creates none from code at its start (databuild --default-managers; game folders are built so).
    void SetDefaultManagers(bool on) { m_DefaultManagers = on; }

    // The bound of each later BuildFile's generated content (SourceValues.h: SourceWork::kLimit
    // unless set; tests lower it to reach it cheaply).
    void SetGeneratedWorkLimit(uint64_t limit) { m_GeneratedWorkLimit = limit; }

    // The bounds of one source: its bytes, and its entries (objects and their components, those an
    // atlas or a level adds included). Past either, BuildFile stops with "<source>:<line>: ..."
    // naming the bound, before the source is parsed or the entry past it is made. A build's time and
    // memory grow in step with a source's entries, so these bound them too. Tests lower them.
    static constexpr uint64_t kSourceByteLimit = 64ull << 20;
    static constexpr size_t kSourceEntryLimit = 1000000;
    void SetSourceLimits(uint64_t bytes, size_t entries)
    {
        m_SourceByteLimit = bytes;
        m_SourceEntryLimit = entries;
    }

    // The object an id of a built file names, or null (tests and tools).
    Object* FindBuiltObject(const std::string& outputName, const std::string& id) const;

private:
    struct BuiltObject
    {
        Object* object;
        int32_t pathID;
    };
    struct BuiltFile
    {
        std::map<std::string, BuiltObject> objects;
    };

    struct ScriptAsset
    {
        MonoScript* script;
        std::string file;   // output name of the file holding it
        std::string id;
    };

    // One BuildFile's state and steps (DataBuilder.cpp).
    struct FileBuild;

    bool Fail(const std::string& source, const YAML::Node& at, const std::string& what);
    void FailOnException(const std::string& source, const YAML::Exception& exception, int line, const std::string& id);
    static std::string OneLine(const std::string& text);
    bool BuildManifest(const std::string& manifestPath, const std::string& dataFolder);

    ScriptHost* m_Scripts;
    std::map<std::string, ScriptAsset> m_ScriptAssets;   // by the name sources give
    std::map<std::string, int32_t> m_ExecutionOrders;    // the manifest's executionOrder, by script name
    std::map<std::string, BuiltFile> m_Files;   // by output name
    std::map<std::string, Shader*> m_Shaders;   // every shader built, by parsed name
    // Where each shader of m_Shaders was declared: the source's file name and its output.
    std::map<std::string, std::pair<std::string, std::string>> m_ShaderPlaces;
    std::vector<Object*> m_Owned;
    std::string m_Error;
    uint64_t m_GeneratedWorkLimit = SourceWork::kLimit;
    bool m_DefaultManagers = false;
    // The sprite kit's collections of the files built, with whether any definition has a collider,
    // and its tile map data with their layer records and the source that gave them: a tile map of
    // a later file may name them.
    struct TileMapDataSource
    {
        std::string source;
        std::string id;
        YAML::Node records;
    };
    std::map<const Object*, bool> m_CatalogColliders;
    std::map<const Object*, TileMapDataSource> m_TileMapData;
    uint64_t m_SourceByteLimit = kSourceByteLimit;
    size_t m_SourceEntryLimit = kSourceEntryLimit;
};
