#pragma once

#include <cstddef>
#include <cstdint>

#include "foundation/DynamicArray.h"
#include "foundation/math/ColorRGBA.h"
#include "foundation/math/Vector3.h"

// Where a particle hit a collider, for the collision messages.
struct ParticleCollisionEvent
{
    Vector3f intersection;
    Vector3f normal;
    Vector3f velocity;
    int32_t colliderInstanceID;
    int32_t rigidBodyInstanceID;  // the collider's own ID when it has no body
};

// The particles of one system as parallel arrays of equal length (the particle count). axis and
// angularVelocity exist only once switched on; birth accumulators (one per birth sub-emitter) only
// once asked for.
class ParticleBuffer
{
public:
    static constexpr int kMaxBirthAccumulators = 2;
    // One particle with every optional array present.
    static constexpr size_t kMaxBytesPerParticle = 84;

    dynamic_array<Vector3f> position;
    dynamic_array<Vector3f> velocity;
    dynamic_array<Vector3f> animatedVelocity;
    dynamic_array<Vector3f> axis;
    dynamic_array<float> rotation;
    dynamic_array<float> angularVelocity;
    dynamic_array<float> size;
    dynamic_array<PackedColorRGBA> color;
    dynamic_array<uint32_t> randomSeed;
    dynamic_array<float> lifetime;
    dynamic_array<float> startLifetime;
    dynamic_array<float> birthAccumulators[kMaxBirthAccumulators];

    bool hasAxis = false;
    bool hasAngularVelocity = false;
    bool keepCollisionEvents = false;
    int birthAccumulatorCount = 0;

    dynamic_array<ParticleCollisionEvent> collisionEvents[2];
    int collisionEventList = 0;  // the list being filled

    ParticleBuffer();

    size_t GetParticleCount() const { return position.size(); }
    // Every present array resized to n; new elements are not initialised.
    void SetParticleCount(size_t n);
    // Element src copied over dst in every present array (the last particle fills a dead slot).
    void MoveParticle(size_t dst, size_t src);
    void SwapParticles(size_t a, size_t b);
    // All of from's particles copied into to from index at (to must hold at + from's count).
    static void CopyRange(ParticleBuffer& to, const ParticleBuffer& from, size_t at);
    // Appends other's particles (the pending merge).
    void Append(const ParticleBuffer& other);

    void EnableAngularVelocity();  // zero-filled
    void EnableAxis();             // filled with (0, 1, 0)
    // Adds zero-filled accumulator arrays up to n (at most two); never removes.
    void SetBirthAccumulatorCount(int n);

    // Makes every present array a view of block, which holds n particles laid out array after
    // array: position, velocity, animatedVelocity, rotation, angularVelocity (when present), size,
    // color, randomSeed, lifetime, startLifetime, axis (when present), the birth accumulators.
    void AttachExternalMemory(void* block, size_t n);
    // The bytes AttachExternalMemory needs per particle for this buffer's arrays.
    size_t BytesPerParticle() const;

private:
    template <class Fn>
    void ForEachArray(Fn fn);
};

// One sub-step's ageing and integration of the particles from `from` on, for a step whose dying
// particles emit nothing (no death sub-emitter). With resetStep (no step module ran), the step
// itself adds velocityStep to every velocity (when falling) and zeroes the animated and angular
// velocities first; otherwise the modules have set them. Each particle's lifetime loses dt, the
// living move by (velocity + animated velocity) * dt and turn by angular velocity * dt, and the
// dead (lifetime below zero) are then removed as a walk that fills each dead slot with the last
// particle would leave them: the survivors end in the same slots, with the same bits.
struct ParticleStepValues
{
    float dt = 0.0f;
    Vector3f velocityStep;
    bool falling = false;
    bool resetStep = false;
};
// Returns the new particle count; the arrays keep their length (the caller sets the count).
size_t AgeAndMoveParticles(ParticleBuffer& ps, size_t from, const ParticleStepValues& step);
// The same one particle at a time (what builds without SSE2 run).
size_t AgeAndMoveParticlesScalar(ParticleBuffer& ps, size_t from, const ParticleStepValues& step);

// Exchanges entries i and j of two parallel 32-bit arrays and of an optional third one.
void SwapParallelEntries(uint32_t* a, uint32_t* b, uint32_t* c, size_t i, size_t j);
