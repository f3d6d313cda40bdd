#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "core/ClassIDs.h"
#include "core/serialize/SerializeMacros.h"
#include "foundation/DynamicBitset.h"
#include "foundation/EngineString.h"
#include "scripting/ScriptingManager.h"
#include "scripting/ScriptingTypeRegistry.h"
#include "scripting/ScriptingTypes.h"

// The managed runtime's start and stop, and MonoManager: the global manager (slot 5, class ID
// 116) that loads the managed assemblies named in the main data, keeps their images by assembly
// index and answers class lookups. Main thread only.
//
// Runtime states, in order: not started; started with only the class library's core (after
// InitializeMono); assemblies loaded (after MonoManager::OnAfterLoad). CleanupMono ends the
// runtime for the rest of the process: it cannot be started again.

// Hosts that run ahead-of-time code register every module before InitializeMono: each entry is
// the value of one AOT-compiled assembly's module-information symbol (`*info` of an entry of the
// build's kQuarnAotModules), in registration order. The runtime is switched to full-AOT mode
// first, then the modules are registered: the JIT is unavailable and every assembly that loads
// needs its module. Hosts that JIT call nothing. The player's shell orders its modules and calls
// this too (RegisterScriptingModules). Selects the engine's thread-suspend policy first
// (ScriptingThreads.h).
void RegisterMonoAotModules(void* const* moduleInfos, size_t count);
// What an AOT module's information records of the assembly it was compiled from: the assembly's
// name and its module version ID as text ("5BA7F9D3-8DD3-..."). The runtime refuses the module
// for an image of another ID by aborting the process, so the assemblies' load holds each file to
// it first. False (both left empty) when `moduleInfo` is not of the module format this runtime
// build writes.
bool ReadAotModuleIdentity(const void* moduleInfo, std::string& assembly, std::string& moduleVersionId);
// The module version ID of the registered AOT module of `assembly` (its name, "Assembly-CSharp");
// empty when none was registered (a host that JITs) or its information was not readable.
std::string RegisteredAotModuleVersionId(const std::string& assembly);
// The environment the runtime reads when it starts: the thread-suspend policy and the managed
// heap's parameters (ManagedHeapParameters). setenv may move the environment's table to a new
// block and free the old one, and a thread reading the environment meanwhile (the GL driver reads
// its settings with getenv as it loads on a thread of its own, while the engine starts) reads
// freed memory. RegisterMonoAotModules sets both at program start, before any thread exists;
// InitializeMono calls this again for the hosts that start the runtime without registering
// modules, and where both already hold their values it leaves the environment as it is.
void SelectScriptingEnvironment();

// Starts the runtime: selects the engine's thread-suspend policy (ScriptingThreads.h), prints the
// paths, sets the assembly and configuration folders, the assembly search path (all paths,
// ":"-joined) and the engine's float rule (float expressions in double intermediates), starts the
// root domain "Quarn Root Domain", marks the calling thread as the runtime's main thread, and
// registers the internal calls (RegisterNativeBindings, then the modules' binding callbacks).
// Before the runtime starts, the managed heap's parameters (MONO_GC_PARAMS) get the engine's
// nursery size (ManagedHeapParameters, through SelectScriptingEnvironment). False when the
// runtime would not start; nothing is retried.
bool InitializeMono(const std::vector<EngineString>& paths, const EngineString& configPath);
// Runs in the root domain the class library's first uses the engine's own domain makes at start
// (the console's class set-up, which QuarnLogWriter.Init sets off, and the first float formatting):
// the classes, methods and native libraries they load are the runtime's, shared by every domain,
// so the engine domain's first uses then find them loaded. Prints nothing; a use that is missing
// or throws is left out. Called once the runtime runs, while the GL driver loads.
void WarmClassLibraryFirstUses();
// The managed heap's parameters the runtime is started with, from those the environment gives
// (null when unset): a 1 MiB nursery ahead of them (the runtime's own default is 4 MiB, which the
// game's few live objects leave mostly for garbage between collections), unless they name a
// nursery size themselves.
EngineString ManagedHeapParameters(const char* given);
// Stops the runtime at engine shutdown.
void CleanupMono();
bool IsMonoRunning();

// The platform-assembly test: the parent folder of the path (backslashes read as "/") compared
// exactly with each path InitializeMono was given. Prints "Platform assembly: %s (this message is
// harmless)\n" or "Non platform assembly: %s (this message is harmless)\n".
bool IsPlatformAssembly(const char* path);

class MonoManager : public ScriptingManager, public IScriptingTypeProvider
{
public:
    static constexpr int kClassID = kMonoManagerClassID;

    // The assembly indices with a fixed role.
    enum
    {
        kEngineAssembly = 0,
        kEditorAssembly = 1,  // never loaded in the player
        kFirstScriptAssembly = 2,
    };

    MonoManager(MemoryLabel label, ObjectCreationMode mode);
    ~MonoManager() override;

    int GetClassID() const override { return kClassID; }

    // Loads the assemblies of m_AssemblyNames: the engine assembly always, index 1 never, script
    // assemblies whose file exists under "Managed" of the base folder.
    void OnAfterLoad(AwakeFromLoadMode mode) override;

    // Releases the managed side of the engine objects, reloads the engine assembly, then loads
    // the assemblies of the mask and rebuilds the class tables. True when anything failed.
    bool ReloadAssembly(const DynamicBitset& mask);
    // Loads (bit set) or drops (bit clear) each image by assembly index; the engine assemblies
    // (0 and 1) load only once. True when any assembly failed to load.
    bool LoadAssemblies(const DynamicBitset& mask);

    // The class-ID tables, then the runtime vtable of each mirrored class.
    void RebuildClassIDTables() override;
    // Fills the common table and tells the managed side the project folder.
    void SetupCommonClasses();

    // A class of namespace "QuarnEngine" in the engine assembly. A missing class logs "Mono Class
    // %s couldn't be found! This might lead to random crashes later on!" unless optional.
    ScriptingClassPtr GetMonoClass(const char* name, bool optional = false);
    // A class of the named assembly (one of m_AssemblyNames, else an assembly the runtime has
    // loaded); null when the assembly or class is missing.
    ScriptingClassPtr GetClassInAssembly(const char* assemblyName, const char* nameSpace, const char* name);
    // The class library's core first, then every loaded image in index order.
    ScriptingClassPtr FindClass(const char* nameSpace, const char* name);

    int GetAssemblyIndex(const char* assemblyName) const;
    int GetAssemblyIndexFromImage(ScriptingImagePtr image) const;
    // Null when the index has no loaded image.
    ScriptingImagePtr GetAssemblyImage(int index) const;
    ScriptingImagePtr GetEngineImage() const { return GetAssemblyImage(kEngineAssembly); }
    int GetAssemblyCount() const { return (int)m_Images.size(); }

    // The runtime vtable of the managed class standing for the class ID; null without one.
    ScriptingVTablePtr GetClassVTable(int classID) const;

    std::vector<EngineString>& GetAssemblyNames() { return m_AssemblyNames; }

    // The global manager's fields (none), then m_Scripts (the script set, a set of
    // PPtr<MonoScript>) and m_AssemblyNames (type-tree version 2).
    QUARN_DECLARE_SERIALIZE(MonoManager)

    // IScriptingTypeProvider
    ScriptingClassPtr GetClassByName(const char* nameSpace, const char* name) override;
    ScriptingClassPtr ResolveClass(ScriptingClassPtr klass) override { return klass; }
    void ReleaseClass(ScriptingClassPtr) override {}

private:
    // 0 success, 2 failure.
    int BeginReloadAssembly();
    bool EndReloadAssembly(const DynamicBitset& mask);
    void ForgetImages();

    std::vector<EngineString> m_AssemblyNames;
    std::vector<ScriptingImagePtr> m_Images;
    std::vector<ScriptingVTablePtr> m_ClassVTables;
    double m_ReloadStart;
};

// Manager slot 5 as MonoManager; null while none exists.
MonoManager* GetMonoManagerIfExists();
MonoManager& GetMonoManager();

// A new managed object (no constructor run) of the managed class standing for the engine class
// ID; null when that class has none.
ScriptingObjectPtr InstantiateScriptingObjectOfClassID(int classID);
// The class of that name in "QuarnEngine", "QuarnEditor" or "QuarnEditorInternal" (in this
// order) over all loaded images; null when none.
ScriptingClassPtr FindClassInEngineNamespaces(const char* className);
// The first method of that name (any parameter count) of that class; null when the class or the
// method is missing.
ScriptingRuntimeMethodPtr FindStaticMethodInEngineNamespaces(const char* className, const char* methodName);
// Rewrites a stack-trace text through QuarnEngine.StackTraceUtility:PostprocessStacktrace; on an
// exception prints "Failed to postprocess stacktrace\n" and leaves `out` unchanged.
void PostprocessStacktrace(const char* text, EngineString& out);
