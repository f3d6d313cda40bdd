#include "scripting/MonoManager.h"
#include "scripting/NativeCrashReport.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "core/ClassRegistry.h"
#include "core/EngineClasses.h"
#include "foundation/CommandLine.h"
#include "foundation/File.h"
#include "foundation/Log.h"
#include "foundation/ModuleTable.h"
#include "foundation/PathUtils.h"
#include "foundation/StringUtils.h"
#include "foundation/Time.h"
#include "scripting/ClassLibraries.h"
#include "scripting/InternalCalls.h"
#include "scripting/Liveness.h"
#include "scripting/MonoScript.h"
#include "scripting/ScriptingBridge.h"
#include "scripting/ScriptingInvocation.h"
#include "scripting/ScriptingMethod.h"
#include "scripting/ScriptingThreads.h"
#include "scripting/ScriptingWrapper.h"
#include "scripting/detail/Mono.h"

QUARN_IMPLEMENT_ENGINE_CLASS(MonoManager, nullptr, nullptr, nullptr);

namespace
{
// The source file the assembly-load failure names.
const char kMonoManagerSource[] = "Runtime/Mono/MonoManager";
// The assembly-load failure: an error reported with the manager as identifier.
constexpr int kLogModeAssemblyLoadFailure = 68;

// An assembly whose metadata gives it another name than its file's (Assembly-CSharp.dll holding
// the engine assembly, or a library of another build): the runtime would load it under its own
// name, and every class of this slot would then be missing, which the scenes would report as
// layouts that differ. An assembly of the right name from another compile than the one its
// registered AOT module was made from: the runtime would abort the process on the module. Logged
// as the slot's load failure; true when it is one.
bool ReportForeignAssembly(const EngineString& relativePath, const EngineString& fileName, const EngineString& bytes)
{
    ManagedAssemblyIdentity identity;
    if (!ReadManagedAssemblyIdentity(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), identity))
        return false;  // damaged: the runtime's open refuses it and the load failure names it
    const EngineString file = GetFileNameFromPath(fileName);
    const std::string expected =
        (CompareStringsNoCase(GetFileExtension(file).c_str(), "dll") == 0 ? DeletePathNameExtension(file) : file).c_str();
    std::string text;
    if (identity.name != expected)
        text = "The script assembly '" + std::string(relativePath.c_str()) + "' is '" +
               PrintableAssemblyName(identity.name) + "', not '" + expected + "': it is damaged or from another build";
    else
    {
        const std::string compiled = RegisteredAotModuleVersionId(expected);
        const std::string found =
            identity.hasModuleVersionId ? ModuleVersionIdText(identity.moduleVersionId) : std::string("none");
        if (compiled.empty() || found == compiled)
            return false;
        text = "The script assembly '" + std::string(relativePath.c_str()) + "' is from another build: its module ID is " +
               found + ", the player's compiled code is for " + compiled;
    }
    LogMessage(text.c_str(), 0, kMonoManagerSource, 0, kLogModeAssemblyLoadFailure, 0, 0);
    return true;
}

// The module version IDs of the registered AOT modules, by assembly name.
std::map<std::string, std::string>& AotModuleVersionIds()
{
    static std::map<std::string, std::string> ids;
    return ids;
}

MonoDomain* g_RootDomain = nullptr;
// The folders InitializeMono was given, consulted by the platform-assembly test.
std::vector<EngineString>* g_PlatformFolders = nullptr;

void LogManagerError(const char* text, int instanceID = 0)
{
    LogMessage(text, 0, "", 0, kLogModeError, instanceID, 0);
}
}

// ---- Runtime start and stop ---------------------------------------------------------------------

void SelectScriptingEnvironment()
{
    SelectScriptingThreadSuspendPolicy();
    const char* given = std::getenv("MONO_GC_PARAMS");
    const EngineString wanted = ManagedHeapParameters(given);
    if (given == nullptr || wanted != given)
        setenv("MONO_GC_PARAMS", wanted.c_str(), 1);
}

void RegisterMonoAotModules(void* const* moduleInfos, size_t count)
{
    SelectScriptingEnvironment();
    mono_jit_set_aot_mode(MONO_AOT_MODE_FULL);
    for (size_t i = 0; i < count; ++i)
    {
        std::string assembly, moduleVersionId;
        if (ReadAotModuleIdentity(moduleInfos[i], assembly, moduleVersionId))
            AotModuleVersionIds()[assembly] = moduleVersionId;
        mono_aot_register_module(static_cast<void**>(moduleInfos[i]));
    }
}

bool ReadAotModuleIdentity(const void* moduleInfo, std::string& assembly, std::string& moduleVersionId)
{
    // The module information the AOT compiler of this runtime build writes (format 171): a 32-bit
    // format number and 32 bits of padding, then pointers, the 23rd of them to the assembly's
    // module version ID as NUL-ended text and the 32nd to its name. The runtime registers it by that
    // name and holds the image it loads to that ID. Another format is left unread.
    constexpr uint32_t kFormat = 171;
    constexpr size_t kPointersAt = 8, kGuidPointer = 22, kNamePointer = 31;
    assembly.clear();
    moduleVersionId.clear();
    if (moduleInfo == nullptr)
        return false;
    uint32_t format = 0;
    std::memcpy(&format, moduleInfo, sizeof(format));
    if (format != kFormat)
        return false;
    const char* const* pointers =
        reinterpret_cast<const char* const*>(static_cast<const uint8_t*>(moduleInfo) + kPointersAt);
    const char* guid = pointers[kGuidPointer];
    const char* name = pointers[kNamePointer];
    if (guid == nullptr || name == nullptr || std::strlen(guid) != 36 || name[0] == '\0')
        return false;
    for (size_t i = 0; i < 36; ++i)
    {
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? guid[i] != '-' : std::strchr("0123456789ABCDEF", guid[i]) == nullptr)
            return false;
    }
    assembly = name;
    moduleVersionId = guid;
    return true;
}

std::string RegisteredAotModuleVersionId(const std::string& assembly)
{
    const auto found = AotModuleVersionIds().find(assembly);
    return found == AotModuleVersionIds().end() ? std::string() : found->second;
}

EngineString ManagedHeapParameters(const char* given)
{
    const EngineString nursery = "nursery-size=1m";
    if (given == nullptr || given[0] == '\0')
        return nursery;
    if (std::strstr(given, "nursery-size=") != nullptr)
        return given;
    return nursery + "," + given;
}

bool InitializeMono(const std::vector<EngineString>& paths, const EngineString& configPath)
{
    SelectScriptingEnvironment();
    delete g_PlatformFolders;
    g_PlatformFolders = new std::vector<EngineString>();

    for (size_t i = 0; i < paths.size(); ++i)
        PrintConsole("Mono path[%d] = '%s'\n", (int)i, paths[i].c_str());
    PrintConsole("Mono config path = '%s'\n", configPath.c_str());

    mono_set_dirs(paths.empty() ? "" : paths[0].c_str(), configPath.c_str());
    EngineString joined;
    for (size_t i = 0; i < paths.size(); ++i)
    {
        if (i != 0)
            joined += ':';
        joined += paths[i];
    }
    mono_set_assemblies_path(joined.c_str());
    *g_PlatformFolders = paths;
    mono_config_parse(nullptr);

    // Verbosity 0 and the default optimisations, except that float expressions are evaluated in
    // double intermediates (the engine's float rule; ahead-of-time code has it compiled in).
    mono_set_defaults(0, mono_parse_default_optimizations("-float32"));

    // The liveness walk's profiler must see the collector's root areas from the first one on.
    InstallLivenessProfiler();
    SetRuntimeCheckMode(0);
    SetStoredObject(nullptr);

    // A fault in native code reports its stack (the runtime's own report says nothing of it).
    InstallNativeCrashReport();
    // Source locations of script methods (the file and line a wrong message signature names), read
    // from the symbol files beside the assemblies. Started before the first assembly loads: the
    // symbols of an assembly are opened as it loads (an assembly without a symbol file costs nothing
    // more). The runtime's shutdown frees them.
    if (!mono_debug_enabled())
        mono_debug_init(MONO_DEBUG_FORMAT_MONO);
    // The only runtime version this runtime build provides.
    MonoDomain* domain = mono_jit_init_version("Quarn Root Domain", "v4.0.30319");
    if (domain == nullptr)
        return false;
    g_RootDomain = domain;
    mono_thread_set_main(mono_thread_current());
    // Scripts read the process's own arguments (System.Environment.GetCommandLineArgs).
    int argc = 0;
    const char* const* argv = GetCommandLineArguments(argc);
    if (argv != nullptr && argc > 0)
        mono_runtime_set_main_args(argc, const_cast<char**>(argv));

    InstallScriptingObjectLink();
    RegisterNativeBindings();
    RunModuleBindingCallbacks();
    return true;
}

void WarmClassLibraryFirstUses()
{
    if (g_RootDomain == nullptr || mono_domain_get() != g_RootDomain)
        return;
    MonoObject* exception = nullptr;
    // Console's static constructor: the default encoding and the standard streams.
    if (MonoClass* console = mono_class_from_name(mono_get_corlib(), "System", "Console"))
        if (MonoMethod* getOut = mono_class_get_method_from_name(console, "get_Out", 0))
            mono_runtime_invoke(getOut, nullptr, nullptr, &exception);
    // A float to text in the current culture (a value type's method takes the value's address).
    float value = 0.5f;
    exception = nullptr;
    if (MonoMethod* toString = mono_class_get_method_from_name(mono_get_single_class(), "ToString", 0))
        mono_runtime_invoke(toString, &value, nullptr, &exception);
}

void CleanupMono()
{
    if (g_RootDomain == nullptr)
        return;
    UninstallScriptingObjectLink();
    // The runtime's own shutdown stops its thread pool and the other managed threads.
    mono_jit_cleanup(g_RootDomain);
    g_RootDomain = nullptr;
    delete g_PlatformFolders;
    g_PlatformFolders = nullptr;
}

bool IsMonoRunning()
{
    return g_RootDomain != nullptr;
}

bool IsPlatformAssembly(const char* path)
{
    EngineString text = path != nullptr ? path : "";
    ConvertSeparatorsToForwardSlash(text);
    const EngineString parent = GetParentPath(text);
    bool platform = false;
    if (g_PlatformFolders != nullptr)
        for (const EngineString& folder : *g_PlatformFolders)
            if (folder == parent)
                platform = true;
    if (platform)
        PrintConsole("Platform assembly: %s (this message is harmless)\n", text.c_str());
    else
        PrintConsole("Non platform assembly: %s (this message is harmless)\n", text.c_str());
    return platform;
}

// ---- MonoManager --------------------------------------------------------------------------------

template <class TransferFunction>
void MonoManager::Transfer(TransferFunction& transfer)
{
    GlobalGameManager::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_Scripts, "m_Scripts");
    transfer.Transfer(m_AssemblyNames, "m_AssemblyNames");
}

QUARN_IMPLEMENT_SERIALIZE(MonoManager)

MonoManager::MonoManager(MemoryLabel label, ObjectCreationMode mode)
    : ScriptingManager(label, mode, this, new ScriptingMethodFactory_Mono()), m_ReloadStart(0.0)
{
}

MonoManager::~MonoManager()
{
    ForgetImages();
    m_ClassVTables.clear();
}

void MonoManager::ForgetImages()
{
    for (ScriptingImagePtr& image : m_Images)
        image = nullptr;
}

void MonoManager::OnAfterLoad(AwakeFromLoadMode mode)
{
    // A manager made or loaded where no managed runtime runs (tools, native tests) has nothing to
    // load its assemblies into.
    if (!IsMonoRunning())
        return;
    DynamicBitset mask;
    mask.Resize(m_AssemblyNames.size());
    if (!m_AssemblyNames.empty())
        mask.Set(kEngineAssembly);
    if (m_AssemblyNames.size() >= 3)
        for (size_t i = kFirstScriptAssembly; i < m_AssemblyNames.size(); ++i)
            mask.Set(i, IsFileCreated(JoinPath("Managed", m_AssemblyNames[i])));
    ReloadAssembly(mask);
}

bool MonoManager::ReloadAssembly(const DynamicBitset& mask)
{
    if (BeginReloadAssembly() == 2)
        return true;
    DynamicBitset copy = mask;
    return EndReloadAssembly(copy);
}

int MonoManager::BeginReloadAssembly()
{
    PrintConsole("Begin MonoManager ReloadAssembly\n");
    m_ReloadStart = GetMonotonicSeconds();

    bool anyLoaded = false;
    for (ScriptingImagePtr image : m_Images)
        anyLoaded |= image != nullptr;
    if (anyLoaded)
        LogManagerError("Reload Assembly may not be called multiple times in the player");

    // Every engine object lets go of its managed side: the old managed classes go away.
    dynamic_array<Object*> objects(kMemTempAlloc);
    Object::FindAllDerivedObjectPointers(Object::kClassID, &objects, true);
    for (Object* object : objects)
        if (object->GetCachedScriptingObject() != nullptr)
            object->SetCachedScriptingObject(nullptr);

    ClearCommonScriptingClasses(m_CommonClasses);
    ClearLookupCaches();

    DynamicBitset none;
    none.Resize(2);
    LoadAssemblies(none);

    DynamicBitset engineOnly;
    engineOnly.Resize(2);
    engineOnly.Set(kEngineAssembly);
    const bool failed = LoadAssemblies(engineOnly);
    mono_gc_collect(mono_gc_max_generation());

    if (failed)
    {
        ForgetImages();
        ClearClassIDTables();
        m_ClassVTables.clear();
        SetupScriptingObjectLayout(nullptr);
        ClearCommonScriptingClasses(m_CommonClasses);
        return 2;
    }
    return 0;
}

bool MonoManager::EndReloadAssembly(const DynamicBitset& mask)
{
    const bool failed = LoadAssemblies(mask);
    RebuildClassIDTables();
    SetupCommonClasses();

    if (Object::FindAllDerivedObjects(kMonoBehaviourClassID, nullptr, false) != 0)
        LogManagerError("Object::FindAllDerivedObjects (ClassID(MonoBehaviour), NULL) != 0");
    dynamic_array<Object*> scripts(kMemTempAlloc);
    if (Object::FindAllDerivedObjectPointers(MonoScript::kClassID, &scripts, true) != 0)
    {
        LogManagerError("Object::FindAllDerivedObjects (ClassID(MonoScript), NULL) != 0");
        // Their caches hold method handles of the registry the reload cleared: build them anew.
        for (Object* script : scripts)
            static_cast<MonoScript*>(script)->Rebuild();
    }

    PrintConsole("- Completed reload, in %6.3f seconds\n", GetMonotonicSeconds() - m_ReloadStart);
    return failed;
}

bool MonoManager::LoadAssemblies(const DynamicBitset& mask)
{
    bool anyFailed = false;
    bool engineAssemblyProcessed = false;
    for (size_t i = 0; i < m_AssemblyNames.size() && i < mask.GetBitCount(); ++i)
    {
        if (!mask.Test(i))
        {
            if (i < m_Images.size())
                m_Images[i] = nullptr;
            continue;
        }
        if (m_Images.size() <= i)
            m_Images.resize(i + 1, nullptr);
        if (i < kFirstScriptAssembly && m_Images[i] != nullptr)
            continue;

        const EngineString relativePath = JoinPath("Managed", m_AssemblyNames[i]);
        const EngineString absolutePath = MakeAbsolutePath(relativePath);
        m_Images[i] = nullptr;

        MonoImage* loaded = nullptr;
        bool misnamed = false;
        EngineString bytes;
        const bool read = ReadFileToString(bytes, absolutePath);
        if (read)
            misnamed = ReportForeignAssembly(relativePath, m_AssemblyNames[i], bytes);
        if (read && !misnamed)
        {
            MonoImageOpenStatus status = MONO_IMAGE_OK;
            // The runtime copies the bytes; the image is named by its absolute path.
            MonoImage* image = mono_image_open_from_data_with_name(bytes.data(), (uint32_t)bytes.size(), true, &status,
                                                                   false, absolutePath.c_str());
            if (status != MONO_IMAGE_OK || image == nullptr)
            {
                PrintConsole("Failed loading assembly %s\n", relativePath.c_str());
            }
            else
            {
                PrintConsole("Loading %s into Quarn Child Domain\n", absolutePath.c_str());
                MonoAssembly* assembly = mono_assembly_load_from_full(image, absolutePath.c_str(), &status, false);
                if (assembly == nullptr)
                {
                    mono_image_close(image);
                    PrintConsole("Failed loading assembly '%s'\n", relativePath.c_str());
                }
                else
                {
                    loaded = mono_assembly_get_image(assembly);
                    // The assembly keeps the image alive; drop the opening reference.
                    mono_image_close(image);
                }
            }
        }

        if (i < kFirstScriptAssembly)
            engineAssemblyProcessed = true;

        m_Images[i] = loaded;
        if (loaded == nullptr && misnamed)
            anyFailed = true;
        else if (loaded == nullptr)
        {
            EngineString text = "Loading script assembly \"";
            text += relativePath;
            text += "\" failed!";
            LogMessage(text.c_str(), 0, kMonoManagerSource, 0, kLogModeAssemblyLoadFailure, 0, GetInstanceID());
            anyFailed = true;
        }
    }

    if (engineAssemblyProcessed)
    {
        // From here on console writes of scripts and of the class library reach the engine
        // console (an engine assembly without the installer keeps the runtime's own console).
        if (FindClassInEngineNamespaces("LogWriterInstaller") != nullptr)
            InvokeStaticMethodByClassName("LogWriterInstaller", "Init", nullptr);
        InvokeStaticMethodByClassName("UnhandledExceptionHandler", "RegisterUECatcher", nullptr);
    }
    return anyFailed;
}

void MonoManager::RebuildClassIDTables()
{
    ScriptingManager::RebuildClassIDTables();
    m_ClassVTables.assign(m_ClassIDToClass.size(), nullptr);
    MonoDomain* domain = mono_domain_get();
    for (size_t classID = 0; classID < m_ClassIDToClass.size(); ++classID)
        if (ScriptingClassPtr klass = m_ClassIDToClass[classID])
            m_ClassVTables[classID] = mono_class_vtable(domain, klass);
    SetupScriptingObjectLayout(GetClassForClassID(Object::kClassID));
}

void MonoManager::SetupCommonClasses()
{
    FillCommonScriptingClasses(m_CommonClasses, *m_TypeRegistry, *m_MethodRegistry, *this);
    ScriptingMethod* setProjectFolder = m_CommonClasses.setProjectFolder;
    if (setProjectFolder == nullptr)
        return;
    if (!IsCurrentThreadAttachedToScripting())
    {
        LogMessage("Thread is not attached to scripting runtime", 0, "", 0, kLogModeNotAttached, 0, 0);
        return;
    }
    EngineString folder = GetBaseDirectory();
    if (!folder.empty())
        folder += "/";
    ScriptingInvocation invocation(setProjectFolder);
    invocation.AddString(folder.c_str());
    invocation.Invoke();
}

ScriptingClassPtr MonoManager::GetMonoClass(const char* name, bool optional)
{
    ScriptingImagePtr image = GetEngineImage();
    ScriptingClassPtr klass = image != nullptr ? mono_class_from_name(image, "QuarnEngine", name) : nullptr;
    if (klass == nullptr && !optional)
    {
        char buffer[512];
        std::snprintf(buffer, sizeof(buffer), "Mono Class %s couldn't be found! This might lead to random crashes later on!",
                      name);
        LogManagerError(buffer);
    }
    return klass;
}

ScriptingClassPtr MonoManager::GetClassInAssembly(const char* assemblyName, const char* nameSpace, const char* name)
{
    MonoImage* image = nullptr;
    const int index = GetAssemblyIndex(assemblyName);
    if (index >= 0)
    {
        image = GetAssemblyImage(index);
    }
    else if (assemblyName != nullptr && assemblyName[0] != '\0')
    {
        MonoAssemblyName* parsed = mono_assembly_name_new(assemblyName);
        if (parsed != nullptr)
        {
            MonoAssembly* assembly = mono_assembly_loaded(parsed);
            // The free releases the parsed fields only; the record itself is the caller's.
            mono_assembly_name_free(parsed);
            mono_free(parsed);
            if (assembly != nullptr)
                image = mono_assembly_get_image(assembly);
        }
    }
    if (image == nullptr)
        return nullptr;
    return mono_class_from_name(image, nameSpace, name);
}

ScriptingClassPtr MonoManager::FindClass(const char* nameSpace, const char* name)
{
    if (ScriptingClassPtr klass = mono_class_from_name(mono_get_corlib(), nameSpace, name))
        return klass;
    for (ScriptingImagePtr image : m_Images)
        if (image != nullptr)
            if (ScriptingClassPtr klass = mono_class_from_name(image, nameSpace, name))
                return klass;
    return nullptr;
}

ScriptingClassPtr MonoManager::GetClassByName(const char* nameSpace, const char* name)
{
    return FindClass(nameSpace, name);
}

int MonoManager::GetAssemblyIndex(const char* assemblyName) const
{
    if (assemblyName == nullptr)
        return -1;
    for (size_t i = 0; i < m_AssemblyNames.size(); ++i)
        if (m_AssemblyNames[i] == assemblyName)
            return (int)i;
    return -1;
}

int MonoManager::GetAssemblyIndexFromImage(ScriptingImagePtr image) const
{
    if (image == nullptr)
        return -1;
    for (size_t i = 0; i < m_Images.size(); ++i)
        if (m_Images[i] == image)
            return (int)i;
    return -1;
}

ScriptingImagePtr MonoManager::GetAssemblyImage(int index) const
{
    if (index < 0 || (size_t)index >= m_Images.size())
        return nullptr;
    return m_Images[(size_t)index];
}

ScriptingVTablePtr MonoManager::GetClassVTable(int classID) const
{
    if (classID < 0 || (size_t)classID >= m_ClassVTables.size())
        return nullptr;
    return m_ClassVTables[(size_t)classID];
}

MonoManager* GetMonoManagerIfExists()
{
    Object* manager = GetManagerAt(kManagerScripting);
    return manager != nullptr && manager->GetClassID() == MonoManager::kClassID ? static_cast<MonoManager*>(manager)
                                                                                 : nullptr;
}

MonoManager& GetMonoManager()
{
    return *GetMonoManagerIfExists();
}

ScriptingObjectPtr InstantiateScriptingObjectOfClassID(int classID)
{
    MonoManager* manager = GetMonoManagerIfExists();
    ScriptingVTablePtr vtable = manager != nullptr ? manager->GetClassVTable(classID) : nullptr;
    if (vtable == nullptr)
        return nullptr;
    return FromMono(mono_object_new_specific(vtable));
}

ScriptingClassPtr FindClassInEngineNamespaces(const char* className)
{
    MonoManager* manager = GetMonoManagerIfExists();
    if (manager == nullptr || className == nullptr)
        return nullptr;
    for (const char* nameSpace : {"QuarnEngine", "QuarnEditor", "QuarnEditorInternal"})
        if (ScriptingClassPtr klass = manager->FindClass(nameSpace, className))
            return klass;
    return nullptr;
}

ScriptingRuntimeMethodPtr FindStaticMethodInEngineNamespaces(const char* className, const char* methodName)
{
    ScriptingClassPtr klass = FindClassInEngineNamespaces(className);
    return klass != nullptr ? mono_class_get_method_from_name(klass, methodName, -1) : nullptr;
}

void PostprocessStacktrace(const char* text, EngineString& out)
{
    MonoManager* manager = GetMonoManagerIfExists();
    if (manager == nullptr)
        return;
    ScriptingMethod* method = manager->GetCommonClasses().postprocessStacktrace;
    if (method == nullptr)
        return;
    if (!IsCurrentThreadAttachedToScripting())
    {
        LogMessage("Thread is not attached to scripting runtime", 0, "", 0, kLogModeNotAttached, 0, 0);
        return;
    }
    // The managed side takes (text, strip); the player strips the engine's own frames. A method
    // of one parameter ignores the second pointer.
    bool strip = true;
    void* arguments[] = {CreateScriptingString(text), &strip};
    ScriptingExceptionPtr exception = nullptr;
    ScriptingObjectPtr result = InvokeScriptingMethod(method, nullptr, arguments, &exception);
    if (exception != nullptr)
    {
        PrintConsole("Failed to postprocess stacktrace\n");
        return;
    }
    out = ScriptingStringToEngineString(AsScriptingString(result));
}
