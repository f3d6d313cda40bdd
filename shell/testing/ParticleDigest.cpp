/*
 * Gives three kinds of engine jobs one shared scheduler and prints a hash of the positions of each
 * active particle system. Both parts read the host application's options and do nothing without an
 * application. The subsystems get a raw pointer to the scheduler that g_Scheduler owns, so a start
 * must be followed by a stop before that object goes.
 */
#include "shell/testing/ParticleDigest.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <memory>

#include "foundation/JobScheduler.h"
#include "particles/ParticleSystem.h"
#include "physics/PhysicsManager.h"
#include "render/mesh/SkinnedMeshRenderer.h"
#include "platform/app/HostApplication.h"

namespace
{
std::unique_ptr<JobScheduler> g_Scheduler;
long long g_ParticleFrames = 0;

const HostProcessOptions* DigestOptions()
{
    HostApplication* app = HostApplication::Shared();
    return app != nullptr ? &app->GetOptions() : nullptr;
}
}  // namespace

uint64_t Fnv1a64(const void* data, size_t size)
{
    // This start value is also the result for size 0. Overflow in the multiplication wraps modulo
    // 2^64, as FNV intends.
    uint64_t hash = 14695981039346656037ull;
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i)
    {
        hash ^= bytes[i];
        hash *= 1099511628211ull;
    }
    return hash;
}

void StartParticleTestTooling()
{
    const HostProcessOptions* options = DigestOptions();
    // A negative count installs nothing, 0 still installs a scheduler, and a second call changes
    // nothing while the first one lives.
    if (options == nullptr || options->jobWorkers < 0 || g_Scheduler != nullptr)
        return;
    g_Scheduler.reset(new JobScheduler(options->jobWorkers));
    ParticleSystem::SetJobSchedulerOverride(g_Scheduler.get());
    SkinnedMeshRenderer::SetJobSchedulerOverride(g_Scheduler.get());
    PhysicsManager::SetClothJobSchedulerOverride(g_Scheduler.get());
}

void ParticleDigestAfterFrame()
{
    const HostProcessOptions* options = DigestOptions();
    if (options == nullptr || options->particleDigest <= 0)
        return;
    ++g_ParticleFrames;
    // With particleDigest 10 and frameLimit 25, frames 10, 20 and 25 print.
    if (g_ParticleFrames % options->particleDigest != 0 && g_ParticleFrames != options->frameLimit)
        return;
    ParticleSystem::SyncJobs();
    for (ParticleSystem* system : ParticleSystem::GetActiveSystems())
    {
        ParticleBuffer& particles = system->GetParticles();
        const size_t count = particles.GetParticleCount();
        // Raw bytes are hashed, so 0.0 and -0.0 give different digests although they compare
        // equal.
        const uint64_t hash = Fnv1a64(particles.position.data(), count * sizeof(Vector3f));
        // The lowest particle (simulation space), for scenes that check particles stay on a surface.
        float lowest = count > 0 ? particles.position[0].y : 0.0f;
        for (size_t i = 1; i < count; ++i)
            lowest = std::min(lowest, particles.position[i].y);
        std::printf("particles %s count %zu positions %016" PRIx64 " lowest %.4f\n", system->GetName(), count, hash,
                    (double)lowest);
    }
    std::fflush(stdout);
}

void StopParticleTestTooling()
{
    if (g_Scheduler == nullptr)
        return;
    // Jobs are synced and the overrides cleared while the scheduler still exists; resetting it
    // first would leave dangling pointers.
    ParticleSystem::SyncJobs();
    ParticleSystem::SetJobSchedulerOverride(nullptr);
    SkinnedMeshRenderer::SetJobSchedulerOverride(nullptr);
    PhysicsManager::SetClothJobSchedulerOverride(nullptr);
    g_Scheduler.reset();
}
