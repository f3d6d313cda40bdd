// quarn-scripttest: runs a managed test assembly inside the engine.
//
//   quarn-scripttest --data DIR --assembly NAME.dll [--runner Namespace.Class:Method]
//                    [--home DIR] [--mono-root DIR] [--mono-config DIR] [-- runner arguments...]
//
// Built twice: quarn-scripttest JITs (fast to rebuild); quarn-scripttest-aot links the engine
// assembly, the engine's test assembly and the class libraries as full-AOT modules and runs them
// as the player does, with the JIT off. The AOT host can run only the test assemblies linked into it.
//
// DIR is a player-shaped Data folder: Managed/ holds QuarnEngine.dll and the test assembly. The
// host starts the engine as the player does (memory manager, engine classes, the time manager,
// the managed runtime with the engine's float rule and every native binding, a MonoManager that
// loads the assemblies), checks that every internal call QuarnEngine declares is bound, then calls
// the runner: a static method taking string[] (the arguments after "--") and returning int. The
// runner prints its own results ("N passed, N failed" on the last line). --home selects the
// application's home as the player's option does: its Documents, Library/Caches and the preferences
// store in Library/Preferences, which is written out when the host ends, as at a player's shutdown.
//
// Exit status: the runner's result (0 when every test passed), 2 when the engine or the runner
// could not be started, 3 when an internal call of QuarnEngine is unbound or bound twice.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/ClassRegistry.h"
#include "core/CloneObject.h"
#include "core/DelayedCallManager.h"
#include "core/EngineRuntime.h"
#include "core/GameManager.h"
#include "core/GameObject.h"
#include "core/MessageHandler.h"
#include "core/PlayerTime.h"
#include "foundation/File.h"
#include "foundation/Log.h"
#include "foundation/MemoryManager.h"
#include "foundation/PathUtils.h"
#include "foundation/RuntimeCallbacks.h"
#include "foundation/Thread.h"
#include "core/TagManager.h"
#include "gfx/gles20/GfxDeviceGLES20.h"
#include "gfx/gles20/HeadlessGLContext.h"
#include "gfx/screen/ScreenManager.h"
#include "gfx/shader/ScriptMapper.h"
#include "gfx/shader/Shader.h"
#include "render/camera/CameraManager.h"
#include "platform/host/HostFolders.h"
#include "shell/social/SocialTestSupport.h"
#include "physics/PhysicsManager.h"
#include "physics2d/Physics2DSettings.h"
#include "player/BuildSettings.h"
#include "player/GameObjectUtility.h"
#include "player/InputManager.h"
#include "player/PlayerLoop.h"
#include "player/PlayerPrefs.h"
#include "player/PlayerSettings.h"
#include "player/TimeManager.h"
#include "scripting/InternalCalls.h"
#include "scripting/MonoManager.h"
#include "scripting/PlayerScriptingServices.h"
#include "scripting/ScriptingBridge.h"
#include "scripting/detail/Mono.h"
#include "managed/testhost/TestSupport.h"

#if QUARN_SCRIPTTEST_AOT
#include "QuarnAotModules.h"
#endif

namespace
{
// Internal calls of QuarnEngine that another host binds: the toolchain probe's, bound by
// quarn-aotprobe, which runs it.
const char* const kBoundElsewhere[] = {
    "QuarnEngine.Probe::Ping",
};

bool IsBoundElsewhere(const std::string& name)
{
    for (const char* other : kBoundElsewhere)
        if (name == other)
            return true;
    return false;
}

struct Options
{
    std::string data;
    std::string assembly;
    std::string runnerClass = "QuarnEngine.Tests.TestRunner";
    std::string runnerMethod = "Run";
    std::string monoRoot = QUARN_MONO_ROOT_DIR;
    std::string monoConfig = QUARN_MONO_CONFIG_DIR;
    std::string home;
    std::vector<std::string> runnerArguments;
};

int Usage(const char* program)
{
    std::fprintf(stderr,
                 "usage: %s --data DIR --assembly NAME.dll [--runner Namespace.Class:Method] [--home DIR] [--mono-root DIR]"
                 " [--mono-config DIR] [-- runner arguments...]\n",
                 program);
    return 2;
}

bool ParseOptions(int argc, char** argv, Options& options)
{
    for (int i = 1; i < argc; ++i)
    {
        const char* argument = argv[i];
        const bool hasValue = i + 1 < argc;
        if (std::strcmp(argument, "--") == 0)
        {
            for (++i; i < argc; ++i)
                options.runnerArguments.push_back(argv[i]);
            break;
        }
        if (!hasValue)
            return false;
        if (std::strcmp(argument, "--data") == 0)
            options.data = argv[++i];
        else if (std::strcmp(argument, "--assembly") == 0)
            options.assembly = argv[++i];
        else if (std::strcmp(argument, "--home") == 0)
            options.home = std::filesystem::absolute(argv[++i]).lexically_normal().string();
        else if (std::strcmp(argument, "--mono-root") == 0)
            options.monoRoot = argv[++i];
        else if (std::strcmp(argument, "--mono-config") == 0)
            options.monoConfig = argv[++i];
        else if (std::strcmp(argument, "--runner") == 0)
        {
            const std::string runner = argv[++i];
            const size_t colon = runner.rfind(':');
            if (colon == std::string::npos || colon == 0 || colon + 1 == runner.size())
                return false;
            options.runnerClass = runner.substr(0, colon);
            options.runnerMethod = runner.substr(colon + 1);
        }
        else
            return false;
    }
    if (options.data.empty() || options.assembly.empty())
        return false;
    // The engine resolves its data paths against the base folder: make it absolute.
    options.data = std::filesystem::absolute(options.data).lexically_normal().string();
    while (options.data.size() > 1 && options.data.back() == '/')
        options.data.pop_back();
    return true;
}

// Everything printed while the engine starts, shown only when the start fails: the runtime's
// paths, the assembly loads and the common-table lookups of classes the engine assembly does not
// have yet are expected noise.
std::vector<std::string>* g_StartupLines = nullptr;

int CaptureStartup(int type, const char* format, va_list args)
{
    char buffer[4096];
    std::vsnprintf(buffer, sizeof(buffer), format, args);
    g_StartupLines->push_back(buffer);
    return 0;
}

// The shader name map, holding the engine's shipped shaders and the draw tests' shaders by their
// own names, as the main data brings it (Shader.Find and new materials look shaders up there).
void LoadShippedShaders()
{
    ScriptMapper* mapper =
        static_cast<ScriptMapper*>(CreateObjectOfClass(ScriptMapper::kClassID, 0, kMemManager, kCreateObjectDefault));
    SetManagerAt(kScriptMapperManager, mapper);
    std::error_code error;
    std::vector<std::filesystem::directory_entry> files;
    for (const char* folder : {QUARN_DATA_SHADER_DIR, QUARN_TEST_SHADER_DIR})
        for (const auto& file : std::filesystem::directory_iterator(folder, error))
            files.push_back(file);
    for (const auto& file : files)
    {
        if (file.path().extension() != ".shader")
            continue;
        std::ifstream in(file.path(), std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        Shader* shader =
            static_cast<Shader*>(CreateObjectOfClass(Shader::kClassID, 0, kMemShader, kCreateObjectDefault));
        if (shader->SetScriptText(text.str().c_str()))
            mapper->AddShader(shader, shader->GetName());
    }
}

// What the tests left alive (objects their scripts made, the scripts of components they added,
// the shipped shaders), destroyed as the player's shutdown destroys it while the runtime still
// runs: the game objects with their components first, then every other object but the managers,
// then the shader mapper (it names its shaders by instance ID, so nothing else would free them).
void DestroyLeftObjects()
{
    dynamic_array<int32_t> ids(kMemTempAlloc);
    Object::FindAllDerivedObjects(Quarn::GameObject::kClassID, &ids, true);
    for (int32_t id : ids)
        if (Object* object = FindObjectInIDMap(id))
            DestroyObjectImmediate(object);
    ids.clear();
    Object::FindAllDerivedObjects(Object::kClassID, &ids, true);
    for (int32_t id : ids)
        if (Object* object = FindObjectInIDMap(id);
            object != nullptr && !IsDerivedFrom(object->GetClassID(), GameManager::kClassID))
            DeleteObject(object);
    if (GameManager* mapper = GetManagerPtrAt(kScriptMapperManager))
    {
        SetManagerAt(kScriptMapperManager, nullptr);
        DeleteObject(mapper);
    }
}

void DumpStartup()
{
    for (const std::string& line : *g_StartupLines)
        std::fputs(line.c_str(), stderr);
}

// The engine's process-wide state, as the player's start-up creates it.
void StartEngine()
{
    EngineRuntimeOptions options;
    options.initMessageTable = true;
    options.postInitializeClasses = true;
    options.buildMessageTable = true;
    StartEngineRuntime(options);
}

// Fails loudly on every internal call of the engine assembly that is not bound exactly once.
bool CheckEngineBindings(ScriptingImagePtr engineImage)
{
    const InternalCallAudit audit = AuditInternalCalls(engineImage);
    int problems = 0;
    for (const std::string& name : audit.unregistered)
        if (!IsBoundElsewhere(name))
        {
            std::printf("Internal call without a native: %s\n", name.c_str());
            ++problems;
        }
    for (const std::string& name : audit.duplicated)
    {
        std::printf("Internal call registered more than once: %s\n", name.c_str());
        ++problems;
    }
    for (const std::string& name : audit.unresolved)
    {
        std::printf("Internal call the runtime cannot resolve: %s\n", name.c_str());
        ++problems;
    }
    for (const std::string& mismatch : audit.mismatchedParameterCounts)
    {
        std::printf("Internal call whose native takes another number of parameters: %s\n", mismatch.c_str());
        ++problems;
    }
    if (problems != 0)
        std::printf("%d internal call problem(s) in QuarnEngine.dll\n", problems);
    return problems == 0;
}

// Calls the runner; -1 when it cannot be found or throws.
int RunRunner(MonoManager& manager, const Options& options)
{
    const size_t dot = options.runnerClass.rfind('.');
    const std::string nameSpace = dot == std::string::npos ? "" : options.runnerClass.substr(0, dot);
    const std::string className = dot == std::string::npos ? options.runnerClass : options.runnerClass.substr(dot + 1);
    ScriptingClassPtr klass = manager.GetClassInAssembly(options.assembly.c_str(), nameSpace.c_str(), className.c_str());
    MonoMethod* method = klass != nullptr ? mono_class_get_method_from_name(klass, options.runnerMethod.c_str(), 1)
                                          : nullptr;
    if (method == nullptr)
    {
        std::printf("No runner %s:%s(string[]) in %s\n", options.runnerClass.c_str(), options.runnerMethod.c_str(),
                    options.assembly.c_str());
        return -1;
    }

    MonoArray* arguments = mono_array_new(mono_domain_get(), mono_get_string_class(), options.runnerArguments.size());
    for (size_t i = 0; i < options.runnerArguments.size(); ++i)
        mono_array_setref(arguments, i, mono_string_new(mono_domain_get(), options.runnerArguments[i].c_str()));
    void* parameters[] = {arguments};
    MonoObject* exception = nullptr;
    MonoObject* result = mono_runtime_invoke(method, nullptr, parameters, &exception);
    if (exception != nullptr || result == nullptr)
    {
        ScriptingExceptionText text;
        if (exception != nullptr)
            ExtractExceptionText(reinterpret_cast<ScriptingExceptionPtr>(exception), text);
        std::printf("The runner threw: %s\n%s\n", text.message.c_str(), text.stackTrace.c_str());
        return -1;
    }
    return *static_cast<int*>(mono_object_unbox(result));
}
}

int main(int argc, char** argv)
{
    Options options;
    if (!ParseOptions(argc, argv, options))
        return Usage(argv[0]);

    // A runtime abort prints its report but leaves no crash files behind.
    setenv("MONO_CRASH_NOFILE", "1", 0);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);

    g_StartupLines = new std::vector<std::string>();
    SetConsolePrintHook(&CaptureStartup);

    // Before anything asks for a folder or the preferences store.
    if (!options.home.empty())
        SetHostHomeDirectory(options.home);
    StartEngine();
    SetBaseDirectory(options.data.c_str());

    // Textures take GPU names from the device and upload: a headless GLES 2 device for the tests
    // that make them (the other tests run without one when no context can be made).
    static HeadlessGLContext glContext;
    if (glContext.Create(64, 64))
        SetGfxDevice(CreateGfxDeviceGLES20());
    LoadShippedShaders();

    // The managers the natives reach through the manager table.
    TimeManager* timeManager =
        static_cast<TimeManager*>(CreateObjectOfClass(TimeManager::kClassID, 0, kMemManager, kCreateObjectDefault));
    SetManagerAt(kManagerTime, timeManager);
    InputManager* inputManager =
        static_cast<InputManager*>(CreateObjectOfClass(InputManager::kClassID, 0, kMemManager, kCreateObjectDefault));
    SetManagerAt(kInputManager, inputManager);
    // The 3D and 2D physics settings with their defaults, as the player loads them from its data:
    // the 3D manager hooks the scene's trigger, contact and joint reports up to the script messages.
    PhysicsManager* physicsManager =
        static_cast<PhysicsManager*>(CreateObjectOfClass(PhysicsManager::kClassID, 0, kMemPhysics, kCreateObjectDefault));
    physicsManager->ResetDefaults();
    SetManagerAt(kPhysicsManager, physicsManager);
    physicsManager->OnAfterLoad(kDidLoadFromDisk);
    Physics2DSettings* physics2DSettings = static_cast<Physics2DSettings*>(
        CreateObjectOfClass(Physics2DSettings::kClassID, 0, kMemPhysics, kCreateObjectDefault));
    physics2DSettings->ResetDefaults();
    SetManagerAt(kPhysics2DSettingsManager, physics2DSettings);
    physics2DSettings->OnAfterLoad(kDidLoadFromDisk);
    // A 640 x 960 pixel screen for the touches' pixel positions.
    InitScreenManager();
    GetScreenManager().SetScreenSize(640.0f, 960.0f);
    // Screen cameras take their pixel rectangles from the window: the same 640 x 960 pixels.
    if (CameraManager* cameras = GetCameraManagerPtr())
        cameras->SetWindowRect(Rectf(0.0f, 0.0f, 640.0f, 960.0f));
    // The delayed calls read the time manager's time and frame count, as in the player.
    InstallPlayerTimeSource();
    // The frame's and the preload thread's managed-runtime calls, as the shell installs them.
    InstallPlayerScriptingServices();
    // Delayed destruction and coroutine waits; the tests run its passes (Native.RunDelayedCalls).
    DelayedCallManager* delayedCalls = static_cast<DelayedCallManager*>(
        CreateObjectOfClass(DelayedCallManager::kClassID, 0, kMemManager, kCreateObjectDefault));
    SetManagerAt(kManagerDelayedCall, delayedCalls);
    // Delayed destruction follows the engine's destroy rules, as in the player.
    SetDestroyObjectImmediateFunction([](Object* object) { DestroyObjectImmediate(object); });
    // The level list (three levels whose files are not in the Data folder) and the player's
    // run-in-background flag of the application calls.
    BuildSettings* buildSettings =
        static_cast<BuildSettings*>(CreateObjectOfClass(BuildSettings::kClassID, 0, kMemManager, kCreateObjectDefault));
    buildSettings->levels = {"Assets/Scenes/Title.scene", "Assets/Scenes/Board.scene", "Assets/Scenes/Game.Over.scene"};
    buildSettings->OnAfterLoad(kDidLoadFromDisk);
    SetManagerAt(kManagerBuildSettings, buildSettings);
    PlayerSettings* playerSettings =
        static_cast<PlayerSettings*>(CreateObjectOfClass(PlayerSettings::kClassID, 0, kMemManager, kCreateObjectDefault));
    SetManagerAt(kManagerPlayerSettings, playerSettings);
    // The built-in tag and layer names, as a loaded tag manager leaves them.
    TagManager::RegisterDefaultTagsAndLayers();

#if QUARN_SCRIPTTEST_AOT
    // As the player runs managed code: every module linked into this executable registered, the
    // JIT off. The float rule is baked into the modules.
    std::vector<void*> modules;
    for (const QuarnAotModule& module : kQuarnAotModules)
        modules.push_back(*module.info);
    RegisterMonoAotModules(modules.data(), modules.size());
#else
    // JIT with double float intermediates (InitializeMono also sets the default optimisations).
    char optimize[] = "-O=-float32";
    char* jitOptions[] = {optimize};
    mono_jit_parse_options(1, jitOptions);
#endif

    const EngineString managed = JoinPath(options.data.c_str(), "Managed");
    if (!InitializeMono({options.monoRoot.c_str(), managed}, options.monoConfig.c_str()))
    {
        SetConsolePrintHook(nullptr);
        DumpStartup();
        std::printf("The managed runtime did not start\n");
        return 2;
    }
    // As the player's start: the class library's first uses in the root domain before the engine
    // domain's (the suites' console and formatting cases then run as they do in the player).
    WarmClassLibraryFirstUses();
    RegisterTestSupportBindings();
    RegisterPhysicsStandInBindings();
    RegisterAudioTestBindings();
    RegisterDrawTestSupportBindings();
    RegisterParticleTestBindings();
    RegisterAnimationTestBindings();
    RegisterLivenessTestBindings();
    RegisterFontTestBindings();
    RegisterSocialTestBindings();
    RegisterTerrainTestBindings();

    MonoManager* manager =
        static_cast<MonoManager*>(CreateObjectOfClass(MonoManager::kClassID, 0, kMemManager, kCreateObjectDefault));
    manager->GetAssemblyNames() = {"QuarnEngine.dll", "QuarnEditor.dll", options.assembly.c_str()};
    manager->OnAfterLoad(kDidLoadFromDisk);
    SetConsolePrintHook(nullptr);

    if (manager->GetEngineImage() == nullptr || manager->GetAssemblyImage(MonoManager::kFirstScriptAssembly) == nullptr)
    {
        DumpStartup();
        std::printf("Loading the assemblies from %s failed\n", managed.c_str());
        return 2;
    }
    if (!CheckEngineBindings(manager->GetEngineImage()))
        return 3;

    const int result = RunRunner(*manager, options);
    // Pending calls (coroutine waits among them) let go of their managed objects while the
    // runtime still runs.
    delayedCalls->ClearAll();
    // As at a player's shutdown.
    PlayerPrefs::Sync();
    DestroyLeftObjects();

    DeleteObject(manager);
    CleanupMono();
    CleanupScreenManager();
    SetManagerAt(kManagerPlayerSettings, nullptr);
    SetManagerAt(kManagerBuildSettings, nullptr);
    SetManagerAt(kManagerInput, nullptr);
    SetManagerAt(kPhysics2DSettingsManager, nullptr);
    SetManagerAt(kPhysicsManager, nullptr);
    DeleteObject(physics2DSettings);
    DeleteObject(physicsManager);
    DeleteObject(playerSettings);
    DeleteObject(buildSettings);
    DeleteObject(inputManager);
    SetManagerAt(kManagerDelayedCall, nullptr);
    DeleteObject(delayedCalls);
    SetDestroyObjectImmediateFunction(nullptr);
    SetPlayerTimeSource(nullptr);
    DeleteObject(timeManager);
    StopEngineRuntime();
    delete g_StartupLines;
    return result < 0 ? 2 : result;
}
