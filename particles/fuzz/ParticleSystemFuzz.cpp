// libFuzzer target: a whole particle system (settings, all sixteen modules with their curve keys
// and gradients) read from arbitrary bytes as from a file, then played and stepped ten frames. Its
// sub-emitter slots name a second system (which names the first back: a cycle) and its first
// collision plane a transform, so the modules the data switches on all run. The load clamps must
// hold and nothing may read outside the data or the particle arrays.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "core/ClassRegistry.h"
#include "core/EngineRuntime.h"
#include "core/Object.h"
#include "core/serialize/BinaryReadTransfer.h"
#include "core/serialize/CacheReader.h"
#include "core/Transform.h"
#include "foundation/Log.h"
#include "particles/ParticleSystem.h"

namespace
{
int QuietConsole(int, const char*, va_list)
{
    return 0;
}

void Check(bool condition)
{
    if (!condition)
        std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    SetConsolePrintHook(&QuietConsole);
    EngineRuntimeOptions options;
    options.initMessageTable = true;
    options.buildMessageTable = true;
    StartEngineRuntime(options);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ParticleSystem* system = static_cast<ParticleSystem*>(
        CreateObjectOfClass(ParticleSystem::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    const size_t blockSize = (size + 3) & ~size_t(3);
    std::vector<uint8_t> bytes(blockSize + 4, 0);
    std::copy(data, data + size, bytes.begin());
    uint8_t* block = bytes.data();
    MemoryCacherReadBlocks reader(&block, size, blockSize + 4);
    BinaryReadTransfer transfer(kReadWriteFromSerializedFile);
    transfer.GetCursor().Init(reader, 0, size);
    system->SerializeRead(transfer);
    transfer.GetCursor().Finish();
    // No game object: the file's reference resolves to none, and the step runs without one.
    system->SetGameObjectInternal(nullptr);
    ParticleSystem* other = static_cast<ParticleSystem*>(
        CreateObjectOfClass(ParticleSystem::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    other->SetGameObjectInternal(nullptr);
    Transform* plane =
        static_cast<Transform*>(CreateObjectOfClass(Transform::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    SubModule& sub = system->GetSubModule();
    sub.subEmitterBirth = sub.subEmitterCollision = sub.subEmitterDeath1 = PPtr<ParticleSystem>(other);
    other->GetSubModule().enabled = true;
    other->GetSubModule().subEmitterDeath = PPtr<ParticleSystem>(system);
    system->GetCollisionModule().planes[0] = PPtr<Transform>(plane);

    const ParticleSystemSettings& settings = system->GetSettings();
    Check(settings.lengthInSec >= 0.1f && settings.lengthInSec <= 100000.0f);
    Check(settings.speed >= 0.0f && settings.startDelay >= 0.0f);
    Check(system->GetInitialModule().maxNumParticles >= 0);
    Check(system->GetEmissionModule().m_BurstCount <= EmissionModule::kMaxBursts);
    Check(system->GetUVModule().tilesX >= 1 && system->GetUVModule().tilesY >= 1);

    // Large caps and speeds are legal data; the limits here keep one run short.
    InitialModule& initial = system->GetInitialModule();
    if (initial.maxNumParticles > 2000)
        initial.maxNumParticles = 2000;
    if (system->GetSettings().speed > 100.0f)
        system->GetSettings().speed = 100.0f;
    system->GetState().playing = true;
    for (int frame = 0; frame < 10; ++frame)
    {
        system->UpdateFrame(0.05f, false, false, 0);
        Check(system->GetParticleCount() <= (size_t)initial.maxNumParticles);
    }
    Check(other->GetParticleCount() <= (size_t)std::max(0, other->GetInitialModule().maxNumParticles));
    DeleteObject(system);
    DeleteObject(other);
    DeleteObject(plane);
    return 0;
}
