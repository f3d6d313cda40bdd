#include "particles/ParticleBuffer.h"

#include <cstring>
#include <type_traits>
#include <utility>

ParticleBuffer::ParticleBuffer() = default;

// Calls fn on every present array, in the order of AttachExternalMemory's layout.
template <class Fn>
void ParticleBuffer::ForEachArray(Fn fn)
{
    fn(position);
    fn(velocity);
    fn(animatedVelocity);
    fn(rotation);
    if (hasAngularVelocity)
        fn(angularVelocity);
    fn(size);
    fn(color);
    fn(randomSeed);
    fn(lifetime);
    fn(startLifetime);
    if (hasAxis)
        fn(axis);
    for (int i = 0; i < birthAccumulatorCount; ++i)
        fn(birthAccumulators[i]);
}

void ParticleBuffer::SetParticleCount(size_t n)
{
    ForEachArray([n](auto& array) { array.resize_uninitialized(n); });
}

void ParticleBuffer::MoveParticle(size_t dst, size_t src)
{
    ForEachArray([dst, src](auto& array) { array[dst] = array[src]; });
}

void ParticleBuffer::SwapParticles(size_t a, size_t b)
{
    ForEachArray([a, b](auto& array) { std::swap(array[a], array[b]); });
}

namespace
{
template <class T>
void CopyInto(dynamic_array<T>& to, const dynamic_array<T>& from, size_t at)
{
    if (!from.empty())
        std::memcpy(to.data() + at, from.data(), from.size() * sizeof(T));
}
}  // namespace

void ParticleBuffer::CopyRange(ParticleBuffer& to, const ParticleBuffer& from, size_t at)
{
    CopyInto(to.position, from.position, at);
    CopyInto(to.velocity, from.velocity, at);
    CopyInto(to.animatedVelocity, from.animatedVelocity, at);
    if (to.hasAxis && from.hasAxis)
        CopyInto(to.axis, from.axis, at);
    CopyInto(to.rotation, from.rotation, at);
    if (to.hasAngularVelocity && from.hasAngularVelocity)
        CopyInto(to.angularVelocity, from.angularVelocity, at);
    CopyInto(to.size, from.size, at);
    CopyInto(to.color, from.color, at);
    CopyInto(to.randomSeed, from.randomSeed, at);
    CopyInto(to.lifetime, from.lifetime, at);
    CopyInto(to.startLifetime, from.startLifetime, at);
    const int accumulators = to.birthAccumulatorCount < from.birthAccumulatorCount ? to.birthAccumulatorCount
                                                                                   : from.birthAccumulatorCount;
    for (int i = 0; i < accumulators; ++i)
        CopyInto(to.birthAccumulators[i], from.birthAccumulators[i], at);
    // Arrays the source lacks get their switched-on values.
    const size_t n = from.GetParticleCount();
    if (to.hasAxis && !from.hasAxis)
        for (size_t i = 0; i < n; ++i)
            to.axis[at + i] = Vector3f(0.0f, 1.0f, 0.0f);
    if (to.hasAngularVelocity && !from.hasAngularVelocity)
        for (size_t i = 0; i < n; ++i)
            to.angularVelocity[at + i] = 0.0f;
    for (int k = accumulators; k < to.birthAccumulatorCount; ++k)
        for (size_t i = 0; i < n; ++i)
            to.birthAccumulators[k][at + i] = 0.0f;
}

void ParticleBuffer::Append(const ParticleBuffer& other)
{
    const size_t at = GetParticleCount();
    SetParticleCount(at + other.GetParticleCount());
    CopyRange(*this, other, at);
}

void ParticleBuffer::EnableAngularVelocity()
{
    if (hasAngularVelocity)
        return;
    hasAngularVelocity = true;
    angularVelocity.resize_initialized(GetParticleCount(), 0.0f);
}

void ParticleBuffer::EnableAxis()
{
    if (hasAxis)
        return;
    hasAxis = true;
    axis.resize_initialized(GetParticleCount(), Vector3f(0.0f, 1.0f, 0.0f));
}

void ParticleBuffer::SetBirthAccumulatorCount(int n)
{
    if (n > kMaxBirthAccumulators)
        n = kMaxBirthAccumulators;
    for (; birthAccumulatorCount < n; ++birthAccumulatorCount)
        birthAccumulators[birthAccumulatorCount].resize_initialized(GetParticleCount(), 0.0f);
}

size_t ParticleBuffer::BytesPerParticle() const
{
    return 3 * sizeof(Vector3f) + 7 * 4 - (hasAngularVelocity ? 0 : 4) + (hasAxis ? sizeof(Vector3f) : 0)
           + 4 * (size_t)birthAccumulatorCount;
}

void ParticleBuffer::AttachExternalMemory(void* block, size_t n)
{
    uint8_t* cursor = (uint8_t*)block;
    ForEachArray([&cursor, n](auto& array) {
        typedef typename std::remove_reference<decltype(array[0])>::type Element;
        array.clear_dealloc();
        Element* begin = (Element*)cursor;
        array.assign_external(begin, begin + n);
        cursor += n * sizeof(Element);
    });
}

void SwapParallelEntries(uint32_t* a, uint32_t* b, uint32_t* c, size_t i, size_t j)
{
    std::swap(a[i], a[j]);
    std::swap(b[i], b[j]);
    if (c)
        std::swap(c[i], c[j]);
}
