#include "player/EngineStartup.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/ClassRegistry.h"
#include "core/CloneObject.h"
#include "core/EngineRuntime.h"
#include "core/GameManager.h"
#include "core/GameObject.h"
#include "core/MessageHandler.h"
#include "core/Object.h"
#include "core/serialize/ConsistencyRepairs.h"
#include "core/serialize/PathNamePersistentManager.h"
#include "core/serialize/PersistentManager.h"
#include "foundation/CallbackArray.h"
#include "foundation/DynamicArray.h"
#include "foundation/File.h"
#include "foundation/JobScheduler.h"
#include "foundation/Log.h"
#include "foundation/PathUtils.h"
#include "foundation/StringUtils.h"
#include "foundation/Thread.h"
#include "gfx/device/GfxDevice.h"
#include "gfx/gles20/GraphicsCaps.h"
#include "gfx/material/ColorSpace.h"
#include "gfx/screen/ScreenManager.h"
#include "gfx/shader/RuntimeShader.h"
#include "player/BuiltinResourceRegistry.h"
#include "player/GUIEventSeam.h"
#include "player/GameObjectUtility.h"
#include "player/LevelSwitching.h"
#include "player/PlayerLoop.h"
#include "player/PlayerPrefs.h"
#include "player/PlayerSettings.h"
#include "player/PreloadManager.h"
#include "player/TimeManager.h"
#include "player/WWW.h"

namespace
{
bool g_EngineGraphicsInitialised = false;
// The hardware statistics report's request, released at shutdown.
WWW* g_HardwareStatsRequest = nullptr;

inline void CallHook(void (*hook)())
{
    if (hook != nullptr)
        hook();
}

[[noreturn]] void FailStartup(const char* text)
{
    PrintConsole("   %s\n", text);
    std::exit(1);
}

// From StartEngine to the end of the first frame: damaged data found meanwhile ends the player.
bool g_InStartup = false;
// A built-in resource file the first scene refers to was not found (named when found missing).
bool g_BuiltinResourceMissing = false;

// The built-in resource files among the files the first scene's references reached but did not
// find: without one, every object drawn from it would lack its shader or mesh (sprites drawn in
// the missing-shader colour) and nothing would say why, so each is named and the start ends.
void ReportMissingBuiltinResources(PersistentManager& persistent, const std::vector<EngineString>& missing)
{
    const EngineString extra = ToLower(EngineString(kBuiltinExtraResourcesPath));
    for (const EngineString& path : missing)
    {
        if (!IsBuiltinResourcesFile(path) && ToLower(path) != extra)
            continue;
        ErrorString(FormatString("The built-in resource file '%s' is missing.",
                                 MakeAbsolutePath(persistent.ResolvePathAlias(path)).c_str())
                        .c_str());
        g_BuiltinResourceMissing = true;
    }
}

// The files whose objects' consistency checks repaired references that disagree, each named
// once as a damaged file is (their repair lines named the objects).
std::vector<EngineString> g_RepairedFilesNamed;
bool NameRepairedFiles()
{
    const std::vector<EngineString> repaired = GetFilesWithRepairs();
    for (const EngineString& path : repaired)
    {
        if (std::find(g_RepairedFilesNamed.begin(), g_RepairedFilesNamed.end(), path) != g_RepairedFilesNamed.end())
            continue;
        ErrorString(FormatString("Failed to read file '%s' because it is corrupted.", path.c_str()).c_str());
        g_RepairedFilesNamed.push_back(path);
    }
    return !repaired.empty();
}

// A data file of the bundle that was refused as corrupted, held an object whose bytes are damaged
// or objects whose references had to be repaired, or a script assembly that would not load, ends
// start-up: each was named when it failed; this adds "   data loading failed".
void FailStartupOnDamagedData()
{
    PersistentManager* persistent = GetPersistentManager();
    bool (*assembliesFailed)() = GetPlayerServices().scriptAssembliesFailed;
    const bool repaired = NameRepairedFiles();
    if ((persistent != nullptr &&
         (!persistent->GetRefusedFiles().empty() || !persistent->GetFilesWithDamagedObjects().empty())) ||
        repaired || g_BuiltinResourceMissing ||
        (assembliesFailed != nullptr && assembliesFailed()))
        FailStartup("data loading failed");
}

// After a level's consistency checks, before its objects wake: the bundle's own data (the builder
// never writes references that disagree) repaired during start-up is damaged data, and the start
// ends before the repaired scene plays.
void FailStartupOnRepairedData()
{
    if (g_InStartup && NameRepairedFiles())
        FailStartup("data loading failed");
}

bool AutorotationAllowedFromSettings(int index)
{
    PlayerSettings* settings = TryGetPlayerSettings();
    return settings != nullptr && settings->GetAutorotationAllowed(index);
}
}

void SetupScreenManagerFromPlayerSettings()
{
    ScreenManager* screen = GetScreenManagerPtr();
    if (screen == nullptr)
        return;
    ScreenManagerHooks& hooks = GetScreenManagerHooks();
    hooks.getAutorotationAllowed = &AutorotationAllowedFromSettings;
    InitAllowedOrientations();
    if (hooks.markAllowedOrientationsChanged != nullptr)
        hooks.markAllowedOrientationsChanged();

    PlayerSettings* settings = TryGetPlayerSettings();
    if (settings == nullptr)
        return;
    // 0..3 map to portrait, upside down and the two landscapes; 4 asks for automatic rotation.
    if (settings->defaultScreenOrientation == 4)
        screen->SetRequestedOrientation(5);
    else
        SetRequestedOrientationFromSetting(settings->defaultScreenOrientation);
}

namespace
{
bool DerivesFrom(const Object* object, int classID)
{
    return IsDerivedFrom(object->GetClassID(), classID);
}

bool CarriesHideFlag4(const Object* object)
{
    return (object->GetHideFlags() & 4) != 0;
}

// The instance IDs of every live object, ascending. Deleting one object may delete others (a game
// object its components), so each ID is looked up again before its object is deleted.
dynamic_array<int32_t> AllLiveObjectIDs()
{
    dynamic_array<int32_t> ids;
    Object::FindAllDerivedObjects(0, &ids, true);
    return ids;
}

void DestroyGameObjectsWhere(bool (*keep)(const Object*))
{
    dynamic_array<int32_t> ids;
    Object::FindAllDerivedObjects(Quarn::GameObject::kClassID, &ids, true);
    void (*destroy)(Object*) = GetLevelSwitchingHooks().destroyObjectImmediate;
    if (destroy == nullptr)
        return;
    for (size_t i = 0; i < ids.size(); ++i)
    {
        Object* object = FindObjectInIDMap(ids[i]);
        if (object != nullptr && !object->IsPersistent() && !keep(object))
            destroy(object);
    }
}
}

void StartEngine(const EngineString& bundlePath)
{
    const EngineString dataFolder = JoinPath(bundlePath, "Data");
    const EngineString managedFolder = JoinPath(dataFolder, "Managed");

    std::vector<EngineString> monoPaths;
    monoPaths.push_back(managedFolder);
    bool (*startRuntime)(const std::vector<EngineString>&, const EngineString&) = GetPlayerServices().startRuntime;
    if (startRuntime == nullptr || !startRuntime(monoPaths, managedFolder))
        FailStartup("mono intialization failed");
    CallHook(GetPlayerServices().runtimeStarted);

    g_InStartup = true;
    if (!PlayerInitEngineNoGraphics(dataFolder, bundlePath))
        FailStartup("engine intialization failed");
    FailStartupOnDamagedData();

    SetupScreenManagerFromPlayerSettings();

    // Headless, the device's window waits for the GL driver loading beside the start: the
    // runtime's first uses fill part of that wait instead of the engine domain's start.
    if (void (*warmRuntime)() = GetPlayerServices().warmRuntime)
        warmRuntime();

    // Headless, the device's window waits for the thread that loads the GL driver and makes the
    // first context: the graphics start's device-free part (the assembly reload among it) fills
    // that wait, and its device part follows the device.
    bool (*beforeDevice)() = GetPlayerServices().startGraphicsBeforeDevice;
    const bool startedBeforeDevice = beforeDevice != nullptr && beforeDevice();
    if (startedBeforeDevice && !PlayerInitEngineGraphicsWithoutDevice())
        FailStartup("gfx intialization failed");

    if (!InitializeGfxDevice())
        FailStartup("gfx device intialization failed");
    Glimmer::InitShaderSystem();

    CallHook(GetPlayerServices().onMainDisplayReady);

    if (!(startedBeforeDevice ? PlayerInitEngineGraphicsOnDevice() : PlayerInitEngineGraphics()))
        FailStartup("gfx intialization failed");
    FailStartupOnDamagedData();

    CallHook(GetPlayerServices().startMotionSensors);
    CallHook(GetPlayerServices().resetInputState);
}

bool PlayerInitEngineNoGraphics(const EngineString& dataFolder, const EngineString& bundlePath)
{
    if (!IsFileCreated(JoinPath(dataFolder, "mainData")))
    {
        PrintConsole("No mainData file was found, quitting player!\n");
        return false;
    }
    new PathNamePersistentManager();
    SetBaseDirectory(dataFolder);
    SetBuiltinResourceAliases(bundlePath);

    if (!InitializeEngine())
    {
        PrintConsole("PlayerInitEngineNoGraphics: InitializeEngine failed\n");
        return false;
    }
    // The built-in resources by name (the primitives' meshes ...), resolved through the alias.
    InitializeBuiltinResources();
    EngineString error;
    PreloadGlobalManagers(error, "mainData");
    if (!error.empty())
    {
        PrintConsole("PlayerInitEngineNoGraphics settings: %s\n", error.c_str());
        return false;
    }
    return true;
}

void SetBuiltinResourceAliases(const EngineString& bundlePath)
{
    PersistentManager* persistent = GetPersistentManager();
    if (persistent == nullptr)
        return;
    persistent->SetPathAlias(kDefaultResourcesPath, JoinPath(bundlePath, "Data/quarn default resources"));
    const EngineString extra = kBuiltinExtraResourcesPath;
    persistent->SetPathAlias(ToLower(extra), extra);
}

void InstallLevelLoadingHooks()
{
    GetLevelSwitchingHooks().destroyObjectImmediate = [](Object* object) { DestroyObjectImmediate(object, false); };
    GetLevelSwitchingHooks().afterConsistencyChecks = &FailStartupOnRepairedData;
    // Delayed destruction (a script's Destroy, a clone's timed destroy) follows the component rules too.
    SetDestroyObjectImmediateFunction([](Object* object) { DestroyObjectImmediate(object, false); });
}

bool InitializeEngine()
{
    // The player plays from its start to its end.
    SetApplicationPlaying(true);
    InstallLevelLoadingHooks();
    InstallPlayerTimeSource();
    // Materials and property blocks convert colours for the GPU in the settings' colour space.
    SetActiveColorSpaceQuery(&GetActiveColorSpace);
    EngineRuntimeOptions options;
    // The program's start made the thread memory and ran the runtime start callbacks.
    options.startProcessState = false;
    options.initMessageTable = true;
    options.beforeClassInitialization = [] {
        InitManagerClassIDs();
        InitScreenManager();
    };
    StartEngineRuntime(options);
    return true;
}

namespace
{
bool StartEngineGraphics()
{
    if (InitializeEngineGraphics())
        return true;
    PrintConsole("PlayerInitEngineGraphics: InitializeEngineGraphics failed\n");
    return false;
}

bool CheckGPUAndStartGUI()
{
    const std::string reason = GetGPUNotSupportedReason(gGraphicsCaps);
    if (!reason.empty())
    {
        PrintConsole("PlayerInitEngineGraphics: GPU not supported; %s\n", reason.c_str());
        return false;
    }
    // The GUI's fallback font: the built-in one.
    CallHook(GetPlayerServices().setDefaultGUIFont);
    // The one-time hardware statistics report (the shell's); its request lives until shutdown.
    if (void (*report)(WWW**) = GetPlayerServices().hardwareStatsReport)
        report(&g_HardwareStatsRequest);
    return true;
}

bool LoadGlobalManagers()
{
    EngineString error;
    PlayerLoadGlobalManagers(error, "mainData");
    if (error.empty())
        return true;
    PrintConsole("PlayerInitEngineGraphics: %s\n", error.c_str());
    return false;
}
}

bool PlayerInitEngineGraphics()
{
    return StartEngineGraphics() && CheckGPUAndStartGUI() && LoadGlobalManagers();
}

bool PlayerInitEngineGraphicsWithoutDevice()
{
    return StartEngineGraphics() && LoadGlobalManagers();
}

bool PlayerInitEngineGraphicsOnDevice()
{
    CallHook(GetPlayerServices().graphicsDeviceStarted);
    return CheckGPUAndStartGUI();
}

bool InitializeEngineGraphics()
{
    if (g_EngineGraphicsInitialised)
        return true;
    PrintConsole("Initialize engine version: %s\n", kEngineVersion);
    CreateJobScheduler();
    PostInitializeAllClasses();
    BuildMessageHandlerTable();
    g_EngineGraphicsInitialised = true;
    GetGlobalCallbacks().arrays[kGlobalCallbacksEngineInitialized].Invoke();
    return true;
}

bool IsEngineGraphicsInitialised()
{
    return g_EngineGraphicsInitialised;
}

void LoadFirstLevel()
{
    ResetLevelState(0);
    {
        LoadedObjectQueue nothingLoaded;
        RebuildManagerTable(nothingLoaded);
    }
    PreloadLevelOperation* operation =
        PreloadLevelOperation::LoadLevel("mainData", "sharedassets0.assets", 0, kLoadMainData, true);
    GetPreloadManager().WaitForAllOperations();
    operation->Release();
    if (g_InStartup)
    {
        // Files the first scene refers to are opened only when an object in them is first needed:
        // open them now, so that a damaged one is found before the game shows.
        if (PersistentManager* persistent = GetPersistentManager())
        {
            std::vector<EngineString> missing;
            persistent->OpenFileAndReferences("mainData", &missing);
            persistent->OpenFileAndReferences("sharedassets0.assets", &missing);
            ReportMissingBuiltinResources(*persistent, missing);
        }
        FailStartupOnDamagedData();
    }
    if (TimeManager* time = GetTimeManagerPtr())
        time->ResetTime();
}

void EndStartupAfterFirstFrame()
{
    if (!g_InStartup)
        return;
    // A level the first frame's scripts asked for (the game opened at start) is still start-up:
    // its files are opened when it is asked for, its objects read in the frames after, so
    // start-up lasts until the frame its load has ended in. Damage its reads meet is only
    // named once they end (a file it refers to that is missing, say), so the start ends then.
    if (IsLoadingLevel())
        return;
    FailStartupOnDamagedData();
    g_InStartup = false;
}

void LoadFirstLevelAndBeginStats()
{
    LoadFirstLevel();
    if (IsGfxDeviceCreated())
        GetGfxDevice().BeginFrameStats();
}

void PlayerCleanup()
{
    if (g_HardwareStatsRequest != nullptr)
    {
        g_HardwareStatsRequest->Release();
        g_HardwareStatsRequest = nullptr;
    }
    ForcePlayerPauseForShutdown();
    ApplicationQuitStep();
    ReleasePreloadManager();
    PlayerPrefs::Sync();
    CallHook(GetPlayerServices().shutdownInputState);
    CleanupEngine();
    CallHook(GetPlayerServices().stopRuntime);
    DestroyPersistentManager();
}

void QuitPlayerAndCleanup()
{
    PlayerCleanup();
    CallHook(GetPlayerServices().runtimeStaticCleanup);
}

void CleanupEngine()
{
    if (IsGfxDeviceCreated())
        GetGfxDevice().FinishRendering();
    DestroyAllObjects();
    CleanupAllClasses();
    Glimmer::CleanupShaderSystem();
    DestroyJobScheduler();
    CleanupScreenManager();
}

void DestroyAllObjects()
{
    // Scene objects first, those that must survive level loads last.
    DestroyGameObjectsWhere(&CarriesHideFlag4);
    DestroyGameObjectsWhere([](const Object*) { return false; });

    LockObjectMap();
    // Everything but the managers, again with the hide-flag-4 objects last.
    for (int pass = 0; pass < 2; ++pass)
    {
        dynamic_array<int32_t> ids = AllLiveObjectIDs();
        for (size_t i = 0; i < ids.size(); ++i)
        {
            Object* object = FindObjectInIDMap(ids[i]);
            if (object == nullptr || DerivesFrom(object, GameManager::kClassID) || (pass == 0 && CarriesHideFlag4(object)))
                continue;
            DeleteObjectUnlocked(object);
        }
    }
    // The managers of slots 21 down to 1.
    for (int slot = kManagerCount - 1; slot >= 1; --slot)
    {
        GameManager* manager = GetManagerPtrAt(slot);
        if (manager == nullptr)
            continue;
        if (PersistentManager* persistent = GetPersistentManager())
            persistent->ForgetObject(manager->GetInstanceID(), false);
        DeleteObjectUnlocked(manager);
        SetManagerAt(slot, nullptr);
    }
    dynamic_array<int32_t> rest = AllLiveObjectIDs();
    for (size_t i = 0; i < rest.size(); ++i)
        if (Object* object = FindObjectInIDMap(rest[i]))
            DeleteObjectUnlocked(object);
    UnlockObjectMap();
}
