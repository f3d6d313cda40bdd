/*
 * Keeps particles as parallel arrays, one element per particle in each, and advances them by a
 * time step. ForEachArray is the one list of present arrays, and resizing, moving, swapping and
 * attaching outside memory go through it, so optional arrays follow their flags and counts. A step
 * first ages and moves the particles from a starting slot, noting the slots whose lifetime fell
 * below zero in a per-thread list, and then fills those slots from the tail. Order within the
 * buffer is therefore not kept, and the step returns the surviving count without resizing the
 * arrays.
 */
#include "particles/ParticleBuffer.h"

#include <cstring>
#include <type_traits>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

ParticleBuffer::ParticleBuffer() = default;

// Calls fn on every present array, in the order of AttachExternalMemory's layout.
template <class Fn>
void ParticleBuffer::ForEachArray(Fn fn)
{
    // The order here is also the memory layout of an attached block, so moving a line moves data
    // in that block.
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
    // Slots gained by growing hold no defined values until the caller writes them, as Append does
    // through CopyRange.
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
// Writes into existing elements and never grows the target, so to must already hold at +
// from.size() elements. The empty check keeps a possibly null data pointer away from memcpy.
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
    // Only accumulators present on both sides are copied. With three in to and one in from,
    // accumulator 0 is copied and 1 and 2 are zeroed below; surplus ones in from are dropped.
    const int accumulators = to.birthAccumulatorCount < from.birthAccumulatorCount ? to.birthAccumulatorCount
                                                                                   : from.birthAccumulatorCount;
    for (int i = 0; i < accumulators; ++i)
        CopyInto(to.birthAccumulators[i], from.birthAccumulators[i], at);
    // Arrays the source lacks get their switched-on values.
    const size_t n = from.GetParticleCount();
    // The target was resized without initialisation, so skipping these fills would leave garbage
    // in the appended range. The values match those EnableAxis, EnableAngularVelocity and
    // SetBirthAccumulatorCount give to existing particles.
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
    // Read before the resize, because afterwards the count already includes the appended
    // particles.
    const size_t at = GetParticleCount();
    SetParticleCount(at + other.GetParticleCount());
    CopyRange(*this, other, at);
}

void ParticleBuffer::EnableAngularVelocity()
{
    if (hasAngularVelocity)
        return;
    // From here on ForEachArray visits the array, so it has to be brought to the particle count at
    // once to stay parallel with the others.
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
    // The count only grows: a smaller n leaves the accumulators as they are. Each new one starts
    // at zero for the particles already present.
    for (; birthAccumulatorCount < n; ++birthAccumulatorCount)
        birthAccumulators[birthAccumulatorCount].resize_initialized(GetParticleCount(), 0.0f);
}

size_t ParticleBuffer::BytesPerParticle() const
{
    // The seven four-byte values are rotation, size, colour, seed, the two lifetimes and angular
    // velocity, the last taken off again when absent. With 12-byte vectors a plain buffer needs 36
    // + 28 - 4 = 60 bytes; with angular velocity, axis and two accumulators it needs 64 + 12 + 8 =
    // 84.
    return 3 * sizeof(Vector3f) + 7 * 4 - (hasAngularVelocity ? 0 : 4) + (hasAxis ? sizeof(Vector3f) : 0)
           + 4 * (size_t)birthAccumulatorCount;
}

void ParticleBuffer::AttachExternalMemory(void* block, size_t n)
{
    // The arrays lie one after another, each n elements long, so the block must hold n times
    // BytesPerParticle, and the optional arrays must be switched on beforehand to get their place.
    // For n = 100, position starts at byte 0, velocity at 1200, animatedVelocity at 2400 and
    // rotation at 3600.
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
    // The third array is optional and may be null; the first two are required.
    if (c)
        std::swap(c[i], c[j]);
}

namespace
{
// The slots whose particle died in the step, ascending; one list per thread (a system's step runs
// on one job at a time).
std::vector<uint32_t>& DeadSlots()
{
    // Reused between steps so its capacity survives; AgeAndMove clears it before use, and a later
    // step on the same thread overwrites the contents.
    static thread_local std::vector<uint32_t> slots;
    return slots;
}

// Removes the dead at the given slots (ascending, all at or after the walk's start) from a buffer
// of count particles, as the walk that kills one at a time does: a dead slot takes the last
// particle, and when that one is dead too, the next last, until a survivor fills it or the slot
// itself is the last.
template <class Move>
size_t RemoveDead(const float* lifetime, const std::vector<uint32_t>& dead, size_t count, Move move)
{
    for (uint32_t slot : dead)
    {
        const size_t h = slot;
        // Slots are ascending, so once one lies past the shrunken end, the rest do too and have
        // already been cut off.
        if (h >= count)
            break;
        // Drops dead particles from the tail so that a dead one is never moved into the hole. With
        // count 6 and dead slots 1, 4 and 5, slots 5 and 4 are dropped, particle 3 moves into slot
        // 1, and slot 4 then ends the loop with count 3.
        while (count - 1 > h && lifetime[count - 1] < 0.0f)
            --count;
        --count;
        // Nothing alive remained behind the slot, so it was itself the last and is simply cut off.
        if (count == h)
            break;
        move(h, count);
    }
    return count;
}

size_t RemoveDead(ParticleBuffer& ps, const std::vector<uint32_t>& dead, size_t count)
{
    float* lifetime = ps.lifetime.data();
    // Buffers with optional arrays take the general move, which visits whatever is present. The
    // lambda further down names the nine unconditional arrays by hand, so an array added
    // unconditionally to ForEachArray must be added there as well.
    if (ps.hasAxis || ps.hasAngularVelocity || ps.birthAccumulatorCount > 0)
        return RemoveDead(lifetime, dead, count, [&ps](size_t dst, size_t src) { ps.MoveParticle(dst, src); });
    // The arrays every buffer has, taken once for all the step's dead.
    Vector3f* position = ps.position.data();
    Vector3f* velocity = ps.velocity.data();
    Vector3f* animatedVelocity = ps.animatedVelocity.data();
    float* rotation = ps.rotation.data();
    float* size = ps.size.data();
    PackedColorRGBA* color = ps.color.data();
    uint32_t* randomSeed = ps.randomSeed.data();
    float* startLifetime = ps.startLifetime.data();
    return RemoveDead(lifetime, dead, count, [=](size_t dst, size_t src) {
        position[dst] = position[src];
        velocity[dst] = velocity[src];
        animatedVelocity[dst] = animatedVelocity[src];
        rotation[dst] = rotation[src];
        size[dst] = size[src];
        color[dst] = color[src];
        randomSeed[dst] = randomSeed[src];
        lifetime[dst] = lifetime[src];
        startLifetime[dst] = startLifetime[src];
    });
}

// The dead of a round (bit k of died: particle i + k), out of the walk's line: few rounds have
// one, and the walk keeps its registers for the particles.
[[gnu::noinline, gnu::cold]] void RecordDead(std::vector<uint32_t>& dead, size_t i, int died)
{
    while (died)
    {
        // The lowest set bit is taken first, which keeps the list ascending as RemoveDead needs.
        // For died = 0b100100 this records i + 2 and then i + 5.
        dead.push_back((uint32_t)(i + __builtin_ctz((unsigned)died)));
        died &= died - 1;
    }
}

template <bool Reset, bool Falling, bool Turning>
void StepOne(ParticleBuffer& ps, size_t i, const ParticleStepValues& step, std::vector<uint32_t>& dead)
{
    const float dt = step.dt;
    if (Reset)
    {
        // The velocity step comes before the move, so the position below already uses the new
        // velocity.
        if (Falling)
            ps.velocity[i] = ps.velocity[i] + step.velocityStep;
        ps.animatedVelocity[i] = Vector3f(0.0f, 0.0f, 0.0f);
        if (Turning)
            ps.angularVelocity[i] = 0.0f;
    }
    ps.lifetime[i] -= dt;
    ps.position[i] = ps.position[i] + (ps.velocity[i] + ps.animatedVelocity[i]) * dt;
    if (Turning)
        ps.rotation[i] += ps.angularVelocity[i] * dt;
    // A lifetime of exactly zero survives the step. RemoveDead tests the tail with the same strict
    // comparison, and the two must agree.
    if (ps.lifetime[i] < 0.0f)
        dead.push_back((uint32_t)i);
}

#if defined(__SSE2__)
// What a vector walk keeps in registers: the step's values, laid out for rounds of four particles
// (their three-float vectors are three registers, whose lanes cycle x, y, z, so the velocity step
// is laid out in the same cycle), and the arrays.
struct VectorStep
{
    __m128 dt, zero, g0, g1, g2;
    float* position;
    float* velocity;
    float* animated;
    float* lifetime;
    float* rotation;
    float* angular;
};

// Particles i to i + 3; bit k of the result is set when particle i + k died.
template <bool Reset, bool Falling, bool Turning>
inline int StepFour(const VectorStep& w, size_t i)
{
    float* p = w.position + 3 * i;
    float* v = w.velocity + 3 * i;
    float* a = w.animated + 3 * i;
    // Twelve floats cover four particles: v0 holds x0 y0 z0 x1, v1 holds y1 z1 x2 y2 and v2 holds
    // z2 x3 y3 z3. This relies on Vector3f being three packed floats.
    __m128 v0 = _mm_loadu_ps(v), v1 = _mm_loadu_ps(v + 4), v2 = _mm_loadu_ps(v + 8);
    __m128 a0, a1, a2;
    if (Reset)
    {
        if (Falling)
        {
            v0 = _mm_add_ps(v0, w.g0);
            v1 = _mm_add_ps(v1, w.g1);
            v2 = _mm_add_ps(v2, w.g2);
            _mm_storeu_ps(v, v0);
            _mm_storeu_ps(v + 4, v1);
            _mm_storeu_ps(v + 8, v2);
        }
        a0 = a1 = a2 = w.zero;
        _mm_storeu_ps(a, w.zero);
        _mm_storeu_ps(a + 4, w.zero);
        _mm_storeu_ps(a + 8, w.zero);
    }
    else
    {
        a0 = _mm_loadu_ps(a);
        a1 = _mm_loadu_ps(a + 4);
        a2 = _mm_loadu_ps(a + 8);
    }
    const __m128 life = _mm_sub_ps(_mm_loadu_ps(w.lifetime + i), w.dt);
    _mm_storeu_ps(w.lifetime + i, life);
    _mm_storeu_ps(p, _mm_add_ps(_mm_loadu_ps(p), _mm_mul_ps(_mm_add_ps(v0, a0), w.dt)));
    _mm_storeu_ps(p + 4, _mm_add_ps(_mm_loadu_ps(p + 4), _mm_mul_ps(_mm_add_ps(v1, a1), w.dt)));
    _mm_storeu_ps(p + 8, _mm_add_ps(_mm_loadu_ps(p + 8), _mm_mul_ps(_mm_add_ps(v2, a2), w.dt)));
    if (Turning)
    {
        __m128 turn;
        if (Reset)
        {
            turn = w.zero;
            _mm_storeu_ps(w.angular + i, w.zero);
        }
        else
            turn = _mm_loadu_ps(w.angular + i);
        _mm_storeu_ps(w.rotation + i, _mm_add_ps(_mm_loadu_ps(w.rotation + i), _mm_mul_ps(turn, w.dt)));
    }
    // The mask comes from the lifetime after ageing, with the same strict test as StepOne.
    return _mm_movemask_ps(_mm_cmplt_ps(life, w.zero));
}
#endif

template <bool Reset, bool Falling, bool Turning>
void StepRange(ParticleBuffer& ps, size_t from, size_t count, const ParticleStepValues& step,
               std::vector<uint32_t>& dead)
{
    size_t i = from;
#if defined(__SSE2__)
    const Vector3f& g = step.velocityStep;
    VectorStep w;
    w.dt = _mm_set1_ps(step.dt);
    w.zero = _mm_setzero_ps();
    w.g0 = _mm_setr_ps(g.x, g.y, g.z, g.x);
    w.g1 = _mm_setr_ps(g.y, g.z, g.x, g.y);
    w.g2 = _mm_setr_ps(g.z, g.x, g.y, g.z);
    w.position = &ps.position.data()->x;
    w.velocity = &ps.velocity.data()->x;
    w.animated = &ps.animatedVelocity.data()->x;
    w.lifetime = ps.lifetime.data();
    w.rotation = ps.rotation.data();
    // Stays null without angular velocity; StepFour touches it only when Turning is set.
    w.angular = Turning ? ps.angularVelocity.data() : nullptr;
    // Eight particles a round, with one test for the dead of both fours.
    for (; i + 8 <= count; i += 8)
    {
        // The second four's mask is shifted up so that bit k stands for particle i + k across all
        // eight.
        const int died = StepFour<Reset, Falling, Turning>(w, i) | StepFour<Reset, Falling, Turning>(w, i + 4) << 4;
        if (__builtin_expect(died != 0, 0))
            RecordDead(dead, i, died);
    }
    // Fewer than eight remain, so one round of four at most, then up to three single particles.
    // From slot 3 with count 18, slots 3 to 10 go as eight, 11 to 14 as four and 15 to 17 singly.
    if (i + 4 <= count)
    {
        const int died = StepFour<Reset, Falling, Turning>(w, i);
        if (died != 0)
            RecordDead(dead, i, died);
        i += 4;
    }
#endif
    for (; i < count; ++i)
        StepOne<Reset, Falling, Turning>(ps, i, step, dead);
}

template <bool Reset, bool Falling, bool Turning>
void StepRangeScalar(ParticleBuffer& ps, size_t from, size_t count, const ParticleStepValues& step,
                     std::vector<uint32_t>& dead)
{
    // Uses the same per-particle step that finishes the vector walk's remainder.
    for (size_t i = from; i < count; ++i)
        StepOne<Reset, Falling, Turning>(ps, i, step, dead);
}

size_t AgeAndMove(ParticleBuffer& ps, size_t from, const ParticleStepValues& step, bool vector)
{
    const size_t count = ps.GetParticleCount();
    std::vector<uint32_t>& dead = DeadSlots();
    dead.clear();
    if (from >= count)
        return count;
    typedef void (*Walk)(ParticleBuffer&, size_t, size_t, const ParticleStepValues&, std::vector<uint32_t>&);
    // Indexed by reset, falling (only with reset), turning.
    static const Walk kVector[8] = {
        StepRange<false, false, false>, StepRange<false, false, true>, StepRange<false, false, false>,
        StepRange<false, false, true>,  StepRange<true, false, false>, StepRange<true, false, true>,
        StepRange<true, true, false>,   StepRange<true, true, true>,
    };
    static const Walk kScalar[8] = {
        StepRangeScalar<false, false, false>, StepRangeScalar<false, false, true>,
        StepRangeScalar<false, false, false>, StepRangeScalar<false, false, true>,
        StepRangeScalar<true, false, false>,  StepRangeScalar<true, false, true>,
        StepRangeScalar<true, true, false>,   StepRangeScalar<true, true, true>,
    };
    // Reset adds 4, falling 2 and turning 1, so a reset step with turning alone picks entry 5.
    // Entries 2 and 3 repeat 0 and 1 because falling has no effect without reset.
    const int index = (step.resetStep ? 4 : 0) + (step.falling ? 2 : 0) + (ps.hasAngularVelocity ? 1 : 0);
    (vector ? kVector : kScalar)[index](ps, from, count, step, dead);
    return dead.empty() ? count : RemoveDead(ps, dead, count);
}
}  // namespace

size_t AgeAndMoveParticles(ParticleBuffer& ps, size_t from, const ParticleStepValues& step)
{
    return AgeAndMove(ps, from, step, true);
}

size_t AgeAndMoveParticlesScalar(ParticleBuffer& ps, size_t from, const ParticleStepValues& step)
{
    return AgeAndMove(ps, from, step, false);
}
