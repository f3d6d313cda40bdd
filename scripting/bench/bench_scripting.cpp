// The scripting host's hot paths against the raw runtime calls they wrap: the lookup every
// internal call makes of its engine object, the handle comparison behind `obj == null`, string
// conversion, method lookup and calls from native code. Uses the test fixture assemblies of the
// build (build/scripting/fixture) and JIT-compiles them.
#include <benchmark/benchmark.h>

#include <dlfcn.h>

#include <cstdarg>
#include <cstring>
#include <filesystem>
#include <string>

#include "core/ClassRegistry.h"
#include "core/EditorExtension.h"
#include "core/EngineRuntime.h"
#include "foundation/File.h"
#include "foundation/Log.h"
#include "foundation/MemoryManager.h"
#include "foundation/PathUtils.h"
#include "foundation/RuntimeCallbacks.h"
#include "foundation/Thread.h"
#include "core/serialize/BinaryReadTransfer.h"
#include "core/serialize/BinaryWriteTransfer.h"
#include "core/serialize/CacheReader.h"
#include "core/serialize/CacheWriter.h"
#include "scripting/InternalCalls.h"
#include "scripting/ManagedFieldTransfer.h"
#include "scripting/MonoManager.h"
#include "scripting/MonoScript.h"
#include "scripting/ScriptingBridge.h"
#include "scripting/ScriptingInvocation.h"
#include "scripting/ScriptingMethod.h"
#include "scripting/ScriptingWrapper.h"
#include "scripting/detail/Mono.h"

namespace
{
// Stands in as the console print hook while GetWorld builds its world, dropping every message and
// returning 0. GetWorld removes it with a null hook as its last step, so anything printed during
// the benchmarks themselves still appears.
int Silent(int, const char*, va_list)
{
    return 0;
}

// State shared by the benchmarks, filled once by GetWorld and only read afterwards. It holds raw
// managed pointers in native heap memory, which the collector can't be relied on to scan, so each
// wrapper also needs its entry in keep.
struct World
{
    MonoManager* manager = nullptr;
    Object* live = nullptr;
    ScriptingObjectPtr liveHandle = nullptr;
    // A non-null managed wrapper whose engine object has been deleted: the case in which a
    // comparison with null can't be settled by the handle pointer alone.
    ScriptingObjectPtr deadHandle = nullptr;
    // Entry 0 holds liveHandle and entry 1 deadHandle. They are never freed, so both wrappers last
    // until the process ends.
    ScriptingGCHandle keep[2] = {};
    ScriptingClassPtr invocations = nullptr;
};

// The function-local static runs the set-up on the first call only. Each benchmark calls this
// before its timed loop, directly or through GetFieldWorld, so any one of them can be run alone by
// a filter and start-up is never part of a measurement.
World& GetWorld()
{
    static World* world = [] {
        World* w = new World();
        SetConsolePrintHook(&Silent);
        EngineRuntimeOptions options;
        options.initializeClasses = false;
        StartEngineRuntime(options);

        std::error_code error;
        // Two parent steps lead from the program to the build folder: /b/build/bench/x gives
        // /b/build/scripting/fixture. With the error_code overload a failed read yields an empty
        // path instead of throwing, and the fixture path is then relative to the working
        // directory.
        std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
        const std::string fixture = (exe.parent_path().parent_path() / "scripting" / "fixture").string();
        SetBaseDirectory(fixture.c_str());
        // The runtime's library root: the folder its shared library was loaded from.
        Dl_info library = {};
        dladdr(reinterpret_cast<void*>(&mono_jit_init), &library);
        // The structure starts zeroed, so a failed dladdr leaves dli_fname null. The x in the
        // fallback is a dummy file name for parent_path to strip, which leaves /usr/lib.
        const std::string root = std::filesystem::path(library.dli_fname != nullptr ? library.dli_fname : "/usr/lib/x")
                                     .parent_path()
                                     .string();
        InitializeMono({root.c_str(), (fixture + "/Managed").c_str()}, "/etc");

        w->manager = static_cast<MonoManager*>(CreateObjectOfClass(MonoManager::kClassID, 0, kMemManager, kCreateObjectDefault));
        // The names are filled in before OnAfterLoad, as they would be for a manager read from
        // disk, and the class lookup by assembly name comes after both.
        w->manager->GetAssemblyNames() = {"ScriptingFixtureEngine.dll", "QuarnEditor.dll", "ScriptingFixtureScripts.dll"};
        w->manager->OnAfterLoad(kDidLoadFromDisk);
        w->invocations = w->manager->GetClassInAssembly("ScriptingFixtureScripts.dll", "", "Invocations");

        w->live = CreateObjectOfClass(MonoScript::kClassID, 0, kMemBaseObject, kCreateObjectDefault);
        w->liveHandle = GetOrCreateScriptingWrapper(w->live);
        Object* doomed = CreateObjectOfClass(MonoScript::kClassID, 0, kMemBaseObject, kCreateObjectDefault);
        // The wrapper has to be made while doomed still exists. Deleting the object afterwards is
        // what turns this handle into a dead one.
        w->deadHandle = GetOrCreateScriptingWrapper(doomed);
        w->keep[0] = ScriptingGCHandleNew(w->liveHandle);
        w->keep[1] = ScriptingGCHandleNew(w->deadHandle);
        DeleteObject(doomed);
        SetConsolePrintHook(nullptr);
        return w;
    }();
    return *world;
}

// Baseline: the pointer read itself, at the runtime's offset of the field.
void BM_RawCachedPointerRead(benchmark::State& state)
{
    World& world = GetWorld();
    // Looked up once, outside the loop. The runtime counts the offset from the start of the
    // object, header included, so it can be added straight to the object pointer below.
    const int offset = (int)mono_field_get_offset(
        mono_class_get_field_from_name(world.manager->GetMonoClass("Object"), "cachedNativePointer"));
    for (auto _ : state)
    {
        Object* object;
        // memcpy reads the pointer without breaking the aliasing rules and normally compiles to a
        // single load. DoNotOptimize then keeps that load from being removed as unused.
        std::memcpy(&object, reinterpret_cast<char*>(world.liveHandle) + offset, sizeof(object));
        benchmark::DoNotOptimize(object);
    }
}
BENCHMARK(BM_RawCachedPointerRead);

// Reads the same handle as BM_RawCachedPointerRead, so the difference between the two is what the
// checked lookup adds to the bare load.
void BM_StrictLookupOfLiveHandle(benchmark::State& state)
{
    World& world = GetWorld();
    for (auto _ : state)
        benchmark::DoNotOptimize(ScriptingObjectToObject<EditorExtension>(world.liveHandle));
}
BENCHMARK(BM_StrictLookupOfLiveHandle);

void BM_CompareLiveHandleWithNull(benchmark::State& state)
{
    World& world = GetWorld();
    for (auto _ : state)
        benchmark::DoNotOptimize(CompareBaseObjects(world.liveHandle, nullptr));
}
BENCHMARK(BM_CompareLiveHandleWithNull);

// A dead handle costs an instance-ID lookup.
void BM_CompareDeadHandleWithNull(benchmark::State& state)
{
    World& world = GetWorld();
    for (auto _ : state)
        benchmark::DoNotOptimize(CompareBaseObjects(world.deadHandle, nullptr));
}
BENCHMARK(BM_CompareDeadHandleWithNull);

// mono_string_to_utf8 returns a new buffer on each call, which the caller must release with
// mono_free, so the time covers allocation, conversion and release.
void BM_RuntimeStringToUTF8(benchmark::State& state)
{
    GetWorld();
    MonoString* string = mono_string_new_wrapper("PlayerPrefsKey16");
    // Keeps the string alive for the whole loop; it is released once the loop is over.
    const ScriptingGCHandle keep = ScriptingGCHandleNew(FromMono(string));
    for (auto _ : state)
    {
        char* text = mono_string_to_utf8(string);
        benchmark::DoNotOptimize(text);
        mono_free(text);
    }
    ScriptingGCHandleFree(keep);
}
BENCHMARK(BM_RuntimeStringToUTF8);

// Converts the same 16-character text as BM_RuntimeStringToUTF8, so the two times can be set side
// by side.
void BM_ShortStringToEngineString(benchmark::State& state)
{
    GetWorld();
    ScriptingStringPtr string = CreateScriptingString("PlayerPrefsKey16");
    const ScriptingGCHandle keep = ScriptingGCHandleNew(AsScriptingObject(string));
    for (auto _ : state)
        benchmark::DoNotOptimize(ScriptingStringToEngineString(string));
    ScriptingGCHandleFree(keep);
}
BENCHMARK(BM_ShortStringToEngineString);

void BM_RuntimeMethodByName(benchmark::State& state)
{
    World& world = GetWorld();
    // A parameter count of -1 matches a method of that name with any number of parameters.
    for (auto _ : state)
        benchmark::DoNotOptimize(mono_class_get_method_from_name(world.invocations, "Echo", -1));
}
BENCHMARK(BM_RuntimeMethodByName);

// Asks for the same class and method name as BM_RuntimeMethodByName. The first request also falls
// inside the timed loop, so any one-time cost is spread over the iterations.
void BM_RegistryMethodLookup(benchmark::State& state)
{
    World& world = GetWorld();
    ScriptingMethodRegistry& registry = world.manager->GetMethodRegistry();
    for (auto _ : state)
        benchmark::DoNotOptimize(registry.GetMethod(world.invocations, "Echo"));
}
BENCHMARK(BM_RegistryMethodLookup);

void BM_RawRuntimeInvoke(benchmark::State& state)
{
    World& world = GetWorld();
    MonoMethod* method = mono_class_get_method_from_name(world.invocations, "IsPositive", 1);
    int value = 3;
    // The runtime takes a value-type argument as a pointer to the value, so value must outlive the
    // loop.
    void* arguments[] = {&value};
    for (auto _ : state)
    {
        // Given this slot, the runtime stores a managed exception here instead of treating it as
        // unhandled. It is cleared for each call.
        MonoObject* exception = nullptr;
        benchmark::DoNotOptimize(mono_runtime_invoke(method, nullptr, arguments, &exception));
    }
}
BENCHMARK(BM_RawRuntimeInvoke);

// Calls the same method with the same value 3 as BM_RawRuntimeInvoke. The method lookup stays
// outside the loop, while building the invocation and adding its argument are counted.
void BM_CheckedInvocation(benchmark::State& state)
{
    World& world = GetWorld();
    ScriptingMethod* method = world.manager->GetMethodRegistry().GetMethod(world.invocations, "IsPositive");
    for (auto _ : state)
    {
        ScriptingInvocation invocation(method);
        invocation.AddInt(3);
        benchmark::DoNotOptimize(invocation.InvokeChecked());
    }
}
BENCHMARK(BM_CheckedInvocation);

// ---- Serialized fields of a script: FiftyFields (ints, floats, bools, strings, vectors, colours,
// quaternions, enums, references, an int array, a List<Vector3> of 16, a List<string>, a nested
// object and an array of two) --------------------------------------------------------------------

struct FieldWorld
{
    ScriptingClassPtr klass = nullptr;
    ScriptingObjectPtr instance = nullptr;
    // The serialized fields, padded with zeros to a multiple of 4096: 5,000 bytes become 8,192,
    // while 4,096 stay as they are.
    std::vector<uint8_t> bytes;
    // Holds one pointer into bytes, so bytes must not be resized once this is filled.
    std::vector<uint8_t*> blocks;
};

FieldWorld& GetFieldWorld()
{
    static FieldWorld* world = [] {
        FieldWorld* w = new FieldWorld();
        World& base = GetWorld();
        w->klass = base.manager->GetClassInAssembly("ScriptingFixtureScripts.dll", "", "FiftyFields");
        w->instance = CreateScriptingObject(w->klass);
        // C# field initialisers run as part of the constructor, so it has to come before the
        // fields are written out.
        InvokeDefaultConstructorLogged(w->instance);
        // The handle isn't stored: it is meant to keep the instance alive until the process ends.
        ScriptingGCHandleNew(w->instance);
        BlockMemoryCacheWriter writer(kMemTempAlloc);
        BinaryWriteTransfer transfer(writer, 0);
        TransferManagedObject(w->instance, w->klass, transfer);
        transfer.Complete();
        w->bytes.resize(writer.GetFileLength());
        // Joins the writer's separate blocks into one run of bytes. The minimum limits the last
        // copy: two full blocks and 100 bytes more make a third copy of 100.
        for (size_t offset = 0; offset < w->bytes.size(); offset += BlockMemoryCacheWriter::kBlockSize)
            std::memcpy(w->bytes.data() + offset, writer.GetCacheBlocks()[offset / BlockMemoryCacheWriter::kBlockSize],
                        std::min(BlockMemoryCacheWriter::kBlockSize, w->bytes.size() - offset));
        // One block holding everything, as a file reader's cache would.
        w->bytes.resize((w->bytes.size() + 4095) & ~(size_t)4095);
        w->blocks.push_back(w->bytes.data());
        return w;
    }();
    return *world;
}

// Baseline: copying the serialized bytes of the same script.
void BM_FiftyFieldsBaselineMemcpy(benchmark::State& state)
{
    FieldWorld& world = GetFieldWorld();
    std::vector<uint8_t> target(world.bytes.size());
    for (auto _ : state)
    {
        std::memcpy(target.data(), world.bytes.data(), target.size());
        // Makes the compiler treat the copied bytes as observed; otherwise it could drop the
        // copies.
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_FiftyFieldsBaselineMemcpy);

void BM_FiftyFieldsWrite(benchmark::State& state)
{
    FieldWorld& world = GetFieldWorld();
    for (auto _ : state)
    {
        // A new writer for each pass, so the cost of its memory is part of the result.
        BlockMemoryCacheWriter writer(kMemTempAlloc);
        BinaryWriteTransfer transfer(writer, 0);
        TransferManagedObject(world.instance, world.klass, transfer);
        transfer.Complete();
        benchmark::DoNotOptimize(writer.GetFileLength());
    }
}
BENCHMARK(BM_FiftyFieldsWrite);

// Every read makes the script's strings and arrays anew, as loading does.
void BM_FiftyFieldsRead(benchmark::State& state)
{
    FieldWorld& world = GetFieldWorld();
    MemoryCacherReadBlocks reader(world.blocks.data(), world.bytes.size(), world.bytes.size());
    for (auto _ : state)
    {
        BinaryReadTransfer transfer(0);
        transfer.GetCursor().Init(reader, 0, world.bytes.size());
        // Reads into the same instance each time, so the strings and arrays of the previous pass
        // become garbage, and collecting them may fall into the measured time.
        TransferManagedObject(world.instance, world.klass, transfer);
        benchmark::DoNotOptimize(transfer.GetCursor().Finish());
    }
}
BENCHMARK(BM_FiftyFieldsRead);
}

BENCHMARK_MAIN();
