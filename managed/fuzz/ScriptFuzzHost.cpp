// The engine and the managed runtime for the fuzz targets of managed readers (ScriptFuzzHost.h
// says what is set up and why).
#include "managed/fuzz/ScriptFuzzHost.h"

#include <pthread.h>
#include <semaphore.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/ClassRegistry.h"
#include "core/CloneObject.h"
#include "core/DelayedCallManager.h"
#include "core/EngineRuntime.h"
#include "core/GameManager.h"
#include "core/TagManager.h"
#include "core/serialize/BinaryReadTransfer.h"
#include "core/serialize/BinaryWriteTransfer.h"
#include "core/serialize/CacheReader.h"
#include "core/serialize/CacheWriter.h"
#include "foundation/File.h"
#include "foundation/Log.h"
#include "foundation/MemoryManager.h"
#include "foundation/PathUtils.h"
#include "player/BuildSettings.h"
#include "player/GameObjectUtility.h"
#include "player/InputManager.h"
#include "player/PlayerLoop.h"
#include "player/PlayerSettings.h"
#include "player/TimeManager.h"
#include "scripting/ManagedFieldTransfer.h"
#include "scripting/MonoManager.h"
#include "scripting/PlayerScriptingServices.h"
#include "scripting/ScriptingBridge.h"
#include "scripting/detail/Mono.h"

extern "C" const char* __asan_default_options()
{
    return "allow_user_segv_handler=1:detect_stack_use_after_return=0:detect_leaks=0";
}

// The leak checker stays off even when the caller's ASAN_OPTIONS or LSAN_OPTIONS turn it on (they
// override the defaults above): every input would otherwise fail on blocks the managed heap holds.
extern "C" int __lsan_is_turned_off()
{
    return 1;
}

namespace
{
MonoManager* g_Manager = nullptr;
MonoImage* g_DriverImage = nullptr;
// True while a target's call runs: exceptions logged then are failures.
bool g_Running = false;

[[noreturn]] void FailWithException(const char* where, const char* message, const char* stackTrace)
{
    std::fprintf(stderr, "==script-fuzz== managed exception in %s: %s\n%s\n", where, message,
                 stackTrace != nullptr ? stackTrace : "");
    std::fflush(stderr);
    std::abort();
}

// The engine logs exceptions of message methods (Awake, OnEnable, coroutine steps) instead of
// passing them on: each is a failure of the input.
void OnLog(const char* message, const char* stackTrace, int logType)
{
    if (g_Running && logType == kLogTypeException)
        FailWithException("a message method", message, stackTrace);
}

int Quiet(int, const char*, va_list)
{
    return 0;
}

std::vector<std::string>* g_StartupLines = nullptr;

int CaptureStartup(int, const char* format, va_list args)
{
    char buffer[4096];
    std::vsnprintf(buffer, sizeof(buffer), format, args);
    g_StartupLines->push_back(buffer);
    return 0;
}

[[noreturn]] void FailStart(const char* what)
{
    for (const std::string& line : *g_StartupLines)
        std::fputs(line.c_str(), stderr);
    std::fprintf(stderr, "==script-fuzz== %s\n", what);
    std::exit(2);
}

// The runtime's finalizer thread, held for good in the runtime's "finalizing" event, the call it
// makes before each round of finalizers (ScriptFuzzHost.h says why). Neither function counts
// coverage: the thread reaches the hold at a moment of its own, and the host waits for it.
pthread_t g_HostThread;
sem_t g_FinalizerHeld;

__attribute__((no_sanitize("coverage"))) void HoldFinalizerThread(MonoProfiler*)
{
    // The event is the finalizer thread's; should the runtime ever raise it on the host's thread,
    // that thread goes on.
    if (pthread_equal(pthread_self(), g_HostThread))
        return;
    sem_post(&g_FinalizerHeld);
    for (;;)
        pause();
}

__attribute__((no_sanitize("coverage"))) void HoldFinalizerThreadAtItsNextRound()
{
    g_HostThread = pthread_self();
    sem_init(&g_FinalizerHeld, 0, 0);
    MonoProfilerHandle handle = mono_profiler_create(nullptr);
    mono_profiler_set_gc_finalizing_callback(handle, &HoldFinalizerThread);
    // Wakes the thread as a collection that found finalizable objects does.
    mono_gc_finalize_notify();
    while (sem_wait(&g_FinalizerHeld) != 0)
    {
    }
}

template <class T>
T* CreateManager(int classID, int slot)
{
    T* manager = static_cast<T*>(CreateObjectOfClass(classID, 0, kMemManager, kCreateObjectDefault));
    SetManagerAt(slot, manager);
    return manager;
}
}

void StartScriptFuzzHost()
{
    static bool started = false;
    if (started)
        return;
    started = true;

    setenv("MONO_CRASH_NOFILE", "1", 0);
    // The collector works on the thread that allocates, at the moments its allocations decide.
    setenv("MONO_GC_PARAMS", "major=marksweep,no-concurrent-sweep", 1);
    g_StartupLines = new std::vector<std::string>();
    SetConsolePrintHook(&CaptureStartup);

    EngineRuntimeOptions options;
    options.initMessageTable = true;
    options.postInitializeClasses = true;
    options.buildMessageTable = true;
    StartEngineRuntime(options);
    SetBaseDirectory(QUARN_SCRIPT_FUZZ_DATA_DIR);

    CreateManager<TimeManager>(TimeManager::kClassID, kManagerTime);
    CreateManager<InputManager>(InputManager::kClassID, kInputManager);
    InstallPlayerTimeSource();
    InstallPlayerScriptingServices();
    CreateManager<DelayedCallManager>(DelayedCallManager::kClassID, kManagerDelayedCall);
    SetDestroyObjectImmediateFunction([](Object* object) { DestroyObjectImmediate(object); });
    BuildSettings* buildSettings = CreateManager<BuildSettings>(BuildSettings::kClassID, kManagerBuildSettings);
    buildSettings->OnAfterLoad(kDidLoadFromDisk);
    CreateManager<PlayerSettings>(PlayerSettings::kClassID, kManagerPlayerSettings);
    TagManager::RegisterDefaultTagsAndLayers();

    // Faults outside JIT code go on to the sanitizer's handler, before any report of the runtime's.
    mono_set_signal_chaining(1);
    mono_set_crash_chaining(0);
    char optimize[] = "-O=-float32";
    char* jitOptions[] = {optimize};
    mono_jit_parse_options(1, jitOptions);
    const EngineString managed = JoinPath(QUARN_SCRIPT_FUZZ_DATA_DIR, "Managed");
    if (!InitializeMono({QUARN_MONO_ROOT_DIR, managed}, QUARN_MONO_CONFIG_DIR))
        FailStart("the managed runtime did not start");
    HoldFinalizerThreadAtItsNextRound();
    // libFuzzer installs its crash handler only where no handler is set (after this function).
    std::signal(SIGABRT, SIG_DFL);

    g_Manager = static_cast<MonoManager*>(CreateObjectOfClass(MonoManager::kClassID, 0, kMemManager, kCreateObjectDefault));
    g_Manager->GetAssemblyNames() = {"QuarnEngine.dll", "QuarnEditor.dll", "ScriptFuzzDrivers.dll"};
    g_Manager->OnAfterLoad(kDidLoadFromDisk);
    if (g_Manager->GetEngineImage() == nullptr)
        FailStart("QuarnEngine.dll did not load");
    ScriptingClassPtr probe = g_Manager->GetClassInAssembly("ScriptFuzzDrivers.dll", "QuarnFuzz", "UITextFontDriver");
    if (probe == nullptr)
        FailStart("ScriptFuzzDrivers.dll did not load");
    g_DriverImage = mono_class_get_image(probe);
    // The signal set-up at work: a null dereference in JIT code becomes a managed exception.
    MonoObject* caught = reinterpret_cast<MonoObject*>(CallFuzzDriver("HostCheck", "NullReferenceIsCaught", nullptr));
    if (caught == nullptr || !*static_cast<bool*>(mono_object_unbox(caught)))
        FailStart("a null dereference in managed code did not raise NullReferenceException");

    SetConsolePrintHook(&Quiet);
    delete g_StartupLines;
    g_StartupLines = nullptr;
    SetLogCallback(&OnLog, false);
}

ScriptingObjectPtr CallFuzzDriver(const char* className, const char* methodName, ScriptingObjectPtr argument)
{
    MonoClass* klass = mono_class_from_name(g_DriverImage, "QuarnFuzz", className);
    MonoMethod* method = klass != nullptr ? mono_class_get_method_from_name(klass, methodName, argument != nullptr ? 1 : 0)
                                          : nullptr;
    if (method == nullptr)
    {
        std::fprintf(stderr, "==script-fuzz== no driver QuarnFuzz.%s.%s\n", className, methodName);
        std::abort();
    }
    void* arguments[] = {argument};
    MonoObject* exception = nullptr;
    g_Running = true;
    MonoObject* result = mono_runtime_invoke(method, nullptr, argument != nullptr ? arguments : nullptr, &exception);
    mono_gc_invoke_finalizers();
    g_Running = false;
    if (exception != nullptr)
    {
        ScriptingExceptionText text;
        ExtractExceptionText(reinterpret_cast<ScriptingExceptionPtr>(exception), text);
        std::string where = std::string(className) + "." + methodName;
        FailWithException(where.c_str(), text.message.c_str(), text.stackTrace.c_str());
    }
    return reinterpret_cast<ScriptingObjectPtr>(result);
}

void ReadScriptFields(const uint8_t* data, size_t size, ScriptingObjectPtr const* objects, size_t count)
{
    // The reader hands out whole 4-byte blocks: the bytes are copied into one zero-padded block.
    const size_t blockSize = std::max<size_t>(4, (size + 3) & ~size_t(3));
    std::vector<uint8_t> bytes(blockSize, 0);
    std::copy(data, data + size, bytes.begin());
    uint8_t* block = bytes.data();
    MemoryCacherReadBlocks reader(&block, size, blockSize);
    BinaryReadTransfer transfer(0);
    transfer.GetCursor().Init(reader, 0, size);
    g_Running = true;
    for (size_t i = 0; i < count; ++i)
    {
        MonoObject* object = reinterpret_cast<MonoObject*>(objects[i]);
        TransferManagedObject(objects[i], reinterpret_cast<ScriptingClassPtr>(mono_object_get_class(object)), transfer);
    }
    mono_gc_invoke_finalizers();
    g_Running = false;
    transfer.GetCursor().Finish();
}

void WriteSeedsIfAsked(const char* className)
{
    const char* folder = std::getenv("QUARN_SCRIPT_FUZZ_WRITE_SEEDS");
    if (folder == nullptr || folder[0] == '\0')
        return;
    MonoClass* klass = mono_class_from_name(g_DriverImage, "QuarnFuzz", className);
    MonoMethod* method = klass != nullptr ? mono_class_get_method_from_name(klass, "Seed", 1) : nullptr;
    if (method == nullptr)
    {
        std::fprintf(stderr, "==script-fuzz== no QuarnFuzz.%s.Seed(int)\n", className);
        std::exit(2);
    }
    for (int n = 0;; ++n)
    {
        void* arguments[] = {&n};
        MonoObject* exception = nullptr;
        MonoArray* objects = reinterpret_cast<MonoArray*>(mono_runtime_invoke(method, nullptr, arguments, &exception));
        if (exception != nullptr)
        {
            ScriptingExceptionText text;
            ExtractExceptionText(reinterpret_cast<ScriptingExceptionPtr>(exception), text);
            FailWithException("Seed", text.message.c_str(), text.stackTrace.c_str());
        }
        if (objects == nullptr)
            break;
        BlockMemoryCacheWriter writer(kMemTempAlloc);
        BinaryWriteTransfer transfer(writer, 0);
        for (uintptr_t i = 0; i < mono_array_length(objects); ++i)
        {
            MonoObject* object = mono_array_get(objects, MonoObject*, i);
            TransferManagedObject(reinterpret_cast<ScriptingObjectPtr>(object),
                                  reinterpret_cast<ScriptingClassPtr>(mono_object_get_class(object)), transfer);
        }
        transfer.Complete();
        const size_t length = writer.GetFileLength();
        const std::string path = std::string(folder) + "/seed-" + std::to_string(n);
        FILE* out = std::fopen(path.c_str(), "wb");
        if (out == nullptr)
        {
            std::fprintf(stderr, "==script-fuzz== cannot write %s\n", path.c_str());
            std::exit(2);
        }
        for (size_t offset = 0; offset < length; offset += BlockMemoryCacheWriter::kBlockSize)
            std::fwrite(writer.GetCacheBlocks()[offset / BlockMemoryCacheWriter::kBlockSize], 1,
                        std::min(BlockMemoryCacheWriter::kBlockSize, length - offset), out);
        std::fclose(out);
        std::fprintf(stderr, "%s: %zu bytes\n", path.c_str(), length);
    }
    std::exit(0);
}
