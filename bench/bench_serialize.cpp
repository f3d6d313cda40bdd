// Loading a serialized file object by object, against a raw fread of the same bytes.
//
// The file is generated once: 100000 objects of about 500 bytes (an int, a name, a reference, a
// vector and 108 floats), 50 MB in all, written by the engine's serialized-file writer. Each pass
// opens the file through the path-name persistent manager and loads every object through it
// (object creation, ID-map entry, the read walk through the 7168-byte block cache, the size check,
// the after-load step); a second case reads every object into an existing object, which leaves
// only the file reading and the walk. Both report bytes per second of the file; the baseline
// freads the whole file (from the page cache) into one buffer.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "core/ClassRegistry.h"
#include "core/EditorExtension.h"
#include "core/EngineRuntime.h"
#include "core/PPtr.h"
#include "core/serialize/PathNamePersistentManager.h"
#include "core/serialize/SerializeMacros.h"
#include "core/serialize/SerializedFileWriter.h"
#include "core/serialize/ValueTypeTransfers.h"
#include "foundation/File.h"
#include "foundation/MemoryManager.h"
#include "foundation/RuntimeCallbacks.h"
#include "foundation/StringUtils.h"
#include "foundation/Thread.h"
#include "foundation/tests/TempDirectory.h"

namespace
{
constexpr int kObjectCount = 100000;
constexpr int kFloatCount = 108;

class BenchObject : public EditorExtension
{
public:
    static constexpr int kClassID = 224;
    typedef EditorExtension Super;

    BenchObject(MemoryLabel label, ObjectCreationMode mode) : EditorExtension(label, mode) {}
    int GetClassID() const override { return kClassID; }
    QUARN_DECLARE_SERIALIZE(BenchObject)

    int32_t m_Index = 0;
    EngineString m_Name;
    PPtr<Object> m_Other;
    Vector3f m_Position;
    dynamic_array<float> m_Values;
};

template <class TransferFunction>
void BenchObject::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Index, "m_Index");
    transfer.Transfer(m_Name, "m_Name");
    transfer.Transfer(m_Other, "m_Other");
    transfer.Transfer(m_Position, "m_Position");
    transfer.Transfer(m_Values, "m_Values");
}
QUARN_IMPLEMENT_SERIALIZE(BenchObject)

// The fixture outlives main on purpose (the engine's objects in it are never torn down), but its
// 50 MB file must not: the folder is a static of its own, removed when the process exits.
TempDirectory& BenchFolder()
{
    static TempDirectory folder;
    return folder;
}

struct Fixture
{
    TempDirectory& folder = BenchFolder();
    EngineString path;
    size_t fileSize = 0;

    Fixture()
    {
        EngineRuntimeOptions options;
        options.registerHostClasses = [] {
            RegisterObjectClass(BenchObject::kClassID, EditorExtension::kClassID, "BenchObject", sizeof(BenchObject),
                                &ProduceObject<BenchObject>, false);
        };
        options.initializeClasses = false;
        StartEngineRuntime(options);

        path = folder / "bench.assets";
        std::vector<BenchObject*> objects;
        SerializedFileWriter writer;
        for (int i = 0; i < kObjectCount; ++i)
        {
            BenchObject* object =
                static_cast<BenchObject*>(CreateObjectOfClass(BenchObject::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
            object->m_Index = i;
            object->m_Name = FormatString("object number %d", i).c_str();
            object->m_Position = Vector3f((float)i, 1, 2);
            object->m_Values.resize_initialized(kFloatCount, 0.5f);
            objects.push_back(object);
            writer.AddObject(*object, i + 1);
        }
        for (int i = 0; i < kObjectCount; ++i)
            objects[i]->m_Other = PPtr<Object>(objects[(i + 1) % kObjectCount]);
        writer.WriteToFile(path);
        fileSize = writer.GetLayout().fileSize;
        for (BenchObject* object : objects)
            DeleteObject(object);
    }
};

Fixture& GetFixture()
{
    static Fixture* fixture = new Fixture();
    return *fixture;
}

void DeleteAllObjects()
{
    dynamic_array<Object*> objects(kMemTempAlloc);
    Object::FindAllDerivedObjectPointers(0, &objects, false);
    for (Object* object : objects)
        DeleteObject(object);
}

void BM_LoadObjectByObject(benchmark::State& state)
{
    Fixture& fixture = GetFixture();
    for (auto _ : state)
    {
        PathNamePersistentManager* manager = new PathNamePersistentManager();
        int loaded = 0;
        for (int i = 1; i <= kObjectCount; ++i)
            loaded += manager->LoadObject(manager->GetInstanceIDFromPathAndFileID(fixture.path, i)) != nullptr;
        if (loaded != kObjectCount)
            state.SkipWithError("not every object loaded");
        state.PauseTiming();
        DeleteAllObjects();
        DestroyPersistentManager();
        state.ResumeTiming();
    }
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)fixture.fileSize);
    state.counters["file_MB"] = (double)fixture.fileSize / 1e6;
}
BENCHMARK(BM_LoadObjectByObject)->Unit(benchmark::kMillisecond);

void BM_ReadIntoExistingObjects(benchmark::State& state)
{
    Fixture& fixture = GetFixture();
    PathNamePersistentManager* manager = new PathNamePersistentManager();
    std::vector<Object*> objects;
    for (int i = 1; i <= kObjectCount; ++i)
        objects.push_back(manager->LoadObject(manager->GetInstanceIDFromPathAndFileID(fixture.path, i)));
    const int32_t fileIndex = manager->InsertPathNameInternal(fixture.path, false);
    for (auto _ : state)
    {
        manager->Lock();
        SerializedFile* file = manager->GetSerializedFile(fixture.path);
        manager->PushActiveFile(fileIndex);
        for (int i = 1; i <= kObjectCount; ++i)
            file->ReadObject(i, objects[i - 1]->GetInstanceID(), kCreateObjectDefault, true, objects[i - 1]);
        manager->PopActiveFile();
        manager->Unlock();
    }
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)fixture.fileSize);
    DeleteAllObjects();
    DestroyPersistentManager();
}
BENCHMARK(BM_ReadIntoExistingObjects)->Unit(benchmark::kMillisecond);

void BM_RawFread(benchmark::State& state)
{
    Fixture& fixture = GetFixture();
    std::vector<uint8_t> buffer(fixture.fileSize);
    auto readWhole = [&] {
        FILE* file = std::fopen(fixture.path.c_str(), "rb");
        size_t got = file ? std::fread(buffer.data(), 1, buffer.size(), file) : 0;
        if (file)
            std::fclose(file);
        return got == buffer.size();
    };
    // Two untimed reads first, in every call (the library calls this function once per repetition
    // and once per trial of the iteration count): the buffer's pages are faulted in and the file is
    // in the page cache, as it is for the load cases that ran before. Without them a short run
    // charges the first read's page faults (about 0.4 s here) to the baseline.
    for (int warm = 0; warm < 2; ++warm)
        if (!readWhole())
            state.SkipWithError("short read");
    for (auto _ : state)
    {
        if (!readWhole())
            state.SkipWithError("short read");
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)fixture.fileSize);
}
BENCHMARK(BM_RawFread)->Unit(benchmark::kMillisecond);
}

BENCHMARK_MAIN();
