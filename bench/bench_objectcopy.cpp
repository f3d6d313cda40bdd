// Object state in memory and the relocatable blob writer, each against memcpy of the same bytes.
//
// - WriteObjectToVector: one object of 64 KB state (a name, a reference, a float array) written
//   into a reused byte array through the memory cache writer; baseline: memcpy of the same number
//   of bytes into a reused array.
// - CopySerializedObjectData: the same object copied into a second live object (write, read,
//   after-load step); baseline: two memcpys (into the buffer and out of it).
// - Blob writer: a tree of 1024 records (two scalars and an offset pointer each) pointing at
//   arrays of 16 floats, written element by element into a reused blob; baseline: memcpy of the
//   blob's size.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "core/ClassRegistry.h"
#include "core/EditorExtension.h"
#include "core/EngineRuntime.h"
#include "core/PPtr.h"
#include "core/serialize/BlobWriteTransfer.h"
#include "core/serialize/MemoryCacheObjectData.h"
#include "core/serialize/SerializeMacros.h"
#include "foundation/MemoryManager.h"
#include "foundation/RuntimeCallbacks.h"
#include "foundation/Thread.h"

namespace
{
// 16,384 floats of 4 bytes are the 64 KB of state; the name and the reference add a little more.
constexpr int kFloatCount = 16384;
constexpr int kRecordCount = 1024;
constexpr int kValuesPerRecord = 16;

class CopyObject : public EditorExtension
{
public:
    // The fixture registers the class and creates both objects under this number, and GetClassID
    // must return the same one.
    static constexpr int kClassID = 225;
    typedef EditorExtension Super;

    CopyObject(MemoryLabel label, ObjectCreationMode mode) : EditorExtension(label, mode) {}
    int GetClassID() const override { return kClassID; }
    QUARN_DECLARE_SERIALIZE(CopyObject)

    EngineString m_Name;
    PPtr<Object> m_Other;
    dynamic_array<float> m_Values;
};

// One template describes the state for both writing and reading, so the order of these calls is
// the order of the bytes. The base class goes first.
template <class TransferFunction>
void CopyObject::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Name, "m_Name");
    transfer.Transfer(m_Other, "m_Other");
    transfer.Transfer(m_Values, "m_Values");
}
QUARN_IMPLEMENT_SERIALIZE(CopyObject)

struct Fixture
{
    CopyObject* source;
    CopyObject* destination;
    size_t stateSize;

    Fixture()
    {
        EngineRuntimeOptions options;
        // Registration is handed to the runtime as a callback, so the class is known by the time
        // the start returns and CreateObjectOfClass can find it.
        options.registerHostClasses = [] {
            RegisterObjectClass(CopyObject::kClassID, EditorExtension::kClassID, "CopyObject", sizeof(CopyObject),
                                &ProduceObject<CopyObject>, false);
        };
        options.initializeClasses = false;
        StartEngineRuntime(options);
        source = static_cast<CopyObject*>(CreateObjectOfClass(CopyObject::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        destination =
            static_cast<CopyObject*>(CreateObjectOfClass(CopyObject::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        source->m_Name = "a copied object";
        // Points at a live object, so the copy carries a reference that isn't null.
        source->m_Other = PPtr<Object>(destination);
        source->m_Values.resize_initialized(kFloatCount, 0.25f);
        dynamic_array<uint8_t> buffer(kMemTempAlloc);
        // A trial write measures the state. It uses the same flag as BM_WriteObjectToVector, so
        // stateSize matches what that benchmark writes.
        WriteObjectToVector(*source, buffer, kTransferObjectCopy);
        stateSize = buffer.size();
    }
};

Fixture& GetFixture()
{
    // Allocated with new and never deleted, so no destructor runs for it at program exit. The
    // runtime starts once, on the first call.
    static Fixture* fixture = new Fixture();
    return *fixture;
}

void BM_WriteObjectToVector(benchmark::State& state)
{
    Fixture& fixture = GetFixture();
    // Lives outside the loop so that later iterations can reuse its storage and the figure shows
    // the writing.
    dynamic_array<uint8_t> buffer(kMemDefault);
    for (auto _ : state)
    {
        WriteObjectToVector(*fixture.source, buffer, kTransferObjectCopy);
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)fixture.stateSize);
}
BENCHMARK(BM_WriteObjectToVector);

void BM_WriteObjectToVectorBaselineMemcpy(benchmark::State& state)
{
    Fixture& fixture = GetFixture();
    dynamic_array<uint8_t> buffer(kMemDefault);
    const uint8_t* bytes = (const uint8_t*)fixture.source->m_Values.data();
    for (auto _ : state)
    {
        buffer.resize_uninitialized(fixture.stateSize);
        // The source is the float array alone, 65,536 bytes, while stateSize also counts the other
        // fields. Taking off 64 keeps the read inside the array as long as those fields take at
        // most 64 bytes: a state of 65,576 would read 65,512.
        std::memcpy(buffer.data(), bytes, fixture.stateSize - 64);
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)fixture.stateSize);
}
BENCHMARK(BM_WriteObjectToVectorBaselineMemcpy);

void BM_CopySerializedObjectData(benchmark::State& state)
{
    Fixture& fixture = GetFixture();
    for (auto _ : state)
    {
        // The source doesn't change, so each iteration overwrites the destination with the same
        // state.
        CopySerializedObjectData(*fixture.source, *fixture.destination);
        benchmark::DoNotOptimize(fixture.destination->m_Values.data());
    }
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)fixture.stateSize);
}
BENCHMARK(BM_CopySerializedObjectData);

void BM_CopySerializedObjectDataBaselineMemcpy(benchmark::State& state)
{
    Fixture& fixture = GetFixture();
    std::vector<uint8_t> buffer(fixture.stateSize);
    std::vector<uint8_t> out(fixture.stateSize);
    const uint8_t* bytes = (const uint8_t*)fixture.source->m_Values.data();
    for (auto _ : state)
    {
        std::memcpy(buffer.data(), bytes, fixture.stateSize - 64);
        // Makes the buffer count as used between the two copies, so the compiler can't fold them
        // into one.
        benchmark::DoNotOptimize(buffer.data());
        // Reads back the full stateSize, which is allowed here because the buffer itself has that
        // size.
        std::memcpy(out.data(), buffer.data(), fixture.stateSize);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)fixture.stateSize);
}
BENCHMARK(BM_CopySerializedObjectDataBaselineMemcpy);

// Two 4-byte scalars and the pointer, rounded up to a multiple of 16: a 4-byte pointer gives 12 +
// 15 = 27, masked to 16, and an 8-byte one gives 31, also masked to 16.
constexpr size_t kRecordSize = (8 + kBlobOffsetPtrSize + 15) & ~(size_t)15;

void BM_BlobWriteTree(benchmark::State& state)
{
    // Called for its side effect: it starts the engine runtime if no earlier benchmark has.
    GetFixture();
    float values[kValuesPerRecord];
    for (int i = 0; i < kValuesPerRecord; ++i)
        values[i] = (float)i;
    dynamic_array<uint8_t> blob(kMemDefault);
    for (auto _ : state)
    {
        // Empties the blob so that each pass writes the tree from the start.
        blob.resize_uninitialized(0);
        BlobWriteTransfer writer(blob);
        // The root: an offset pointer to the array of records.
        writer.PushElement(kBlobOffsetPtrSize, nullptr, 16);
        BlobOffsetPtrRecord toRecords;
        writer.BeginOffsetPtr(true, toRecords, 16);
        // Reserves the whole record array at once, so the records lie side by side and the value
        // arrays come after them.
        writer.PushElement(kRecordSize * kRecordCount, nullptr, 16);
        BlobOffsetPtrRecord toValues;
        for (int r = 0; r < kRecordCount; ++r)
        {
            // Moves to the next record's start, as the fields may end short of it: with a 4-byte
            // pointer they take 12 of the 16 bytes.
            writer.AlignTo(16);
            writer.WriteScalar((uint32_t)r);
            writer.WriteScalar((uint32_t)kValuesPerRecord);
            writer.BeginOffsetPtr(true, toValues, 4);
            // Opens the block that the record's pointer refers to. Elements nest like a stack, so
            // the pop after the values returns the writer to the record array for the next record.
            writer.PushElement(sizeof(values), values, 4);
            for (float value : values)
                writer.WriteScalar(value);
            writer.PopElement();
        }
        // Closes the record array, and the next call closes the root; each push needs its pop,
        // innermost first.
        writer.PopElement();
        writer.PopElement();
        benchmark::DoNotOptimize(blob.data());
    }
    // The blob still holds the last tree here, and each pass writes the same one, so its size
    // holds for all iterations.
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)blob.size());
    state.counters["blob_KB"] = (double)blob.size() / 1024.0;
}
BENCHMARK(BM_BlobWriteTree);

void BM_BlobWriteTreeBaselineMemcpy(benchmark::State& state)
{
    // Worked out instead of measured: the root pointer, 16 bytes for alignment, and 1024 records
    // with their values. With 16-byte records the last part is 1024 * (16 + 64) = 81,920 bytes.
    const size_t size = kBlobOffsetPtrSize + 16 + kRecordCount * (kRecordSize + kValuesPerRecord * sizeof(float));
    std::vector<uint8_t> source(size, 1);
    dynamic_array<uint8_t> blob(kMemDefault);
    GetFixture();
    for (auto _ : state)
    {
        blob.resize_uninitialized(size);
        std::memcpy(blob.data(), source.data(), size);
        benchmark::DoNotOptimize(blob.data());
    }
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)size);
}
BENCHMARK(BM_BlobWriteTreeBaselineMemcpy);
}

BENCHMARK_MAIN();
