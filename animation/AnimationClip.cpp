/*
 * Holds an animation clip's editable curves and events beside a compiled muscle clip, and keeps
 * the two from drifting apart. Edits through SetCurve, ClearCurves and AddEvent end in
 * NotifyChanged, which drops the compiled data, tells the linked users, forgets the cached range
 * and calls the states hook. Transfer is the one routine behind reading, writing and describing a
 * clip, so the order of its calls is the stored layout. The muscle clip lives inside
 * m_ClipAllocator, so its pointer must be cleared whenever that allocator is reset. GetRange and
 * FireEvents work on the editable data alone.
 */
#include "animation/AnimationClip.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "animation/AnimationClipBytes.h"
#include "animation/CurveUtilities.h"
#include "animation/NameHash.h"
#include "animation/kinerva/ClipSampling.h"
#include "core/EngineClasses.h"
#include "core/EngineMessages.h"
#include "core/serialize/ConversionRegistry.h"
#include "foundation/Log.h"
#include "foundation/StringUtils.h"

namespace
{
// Shared by all clips; while it is null, CallStatesHook does nothing.
ClipStatesHook g_ClipStatesHook = nullptr;

void InitializeMotion()
{
}

// The name conversions let stored data that calls the flag m_UseCompression reach m_Compressed,
// the name Transfer uses.
void InitializeAnimationClip()
{
    BuildNameHashTable();
    RegisterFieldNameConversion("AnimationClip", "m_UseCompression", "m_Compressed");
    RegisterFieldNameConversion("AnimationClip", "m_MuscleClipInfo", "m_AnimationClipSettings");
}

void CallStatesHook(AnimationClip* clip, ClipStateList& states)
{
    if (g_ClipStatesHook != nullptr)
        g_ClipStatesHook(clip, states);
}

bool StartsWith(const char* text, const char* prefix)
{
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

// Reads a curve list and trims its capacity to the count read.
template <class Curve, class TransferFunction>
void TransferCurveList(std::vector<Curve>& curves, TransferFunction& transfer, const char* name)
{
    transfer.Transfer(curves, name, kMetaFlagHideInEditor);
    if constexpr (TransferFunction::kIsReading)
        if (curves.capacity() != curves.size())
            curves.shrink_to_fit();
}

// The pair (kInfinity, -kInfinity) marks a range not computed yet. It is also the neutral start
// for widening: the first min and max replace both ends.
constexpr float kInfinity = std::numeric_limits<float>::infinity();
}  // namespace

QUARN_IMPLEMENT_ENGINE_CLASS(Motion, &InitializeMotion, nullptr, nullptr);
QUARN_IMPLEMENT_ENGINE_CLASS(AnimationClip, &InitializeAnimationClip, nullptr, nullptr);

void SetClipStatesHook(ClipStatesHook hook)
{
    g_ClipStatesHook = hook;
}

// ---- Motion ---------------------------------------------------------------------------------------

Motion::~Motion()
{
    CrossReferenceList::Clear(m_Users);
}

template <class TransferFunction>
void Motion::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

QUARN_IMPLEMENT_SERIALIZE(Motion)

// ---- AnimationClip ----------------------------------------------------------------------------------

AnimationClip::AnimationClip(MemoryLabel label, ObjectCreationMode mode) : Motion(label, mode), m_ClipAllocator(4096)
{
    // The list is circular with m_States as its head, so a head that points at itself is an empty
    // list.
    m_States.prev = m_States.next = &m_States;
}

// The order matters: the hook gets the states while they are still linked, and users are notified
// while m_Users still exists, since ~Motion clears it only afterwards.
AnimationClip::~AnimationClip()
{
    CallStatesHook(nullptr, m_States);
    // Cleared before the users are notified, so a user that asks for the muscle clip during the
    // message gets null.
    m_MuscleClip = nullptr;
    NotifyUsers(kDidModifyMotion);
    ClearAll();
    m_Events.clear();
    // Each Unlink moves the head's next on to the following state, and the loop ends when the head
    // points at itself again. No state is left linked to a head that is about to disappear.
    while (m_States.next != &m_States)
        m_States.next->Unlink();
    m_States.prev = m_States.next = nullptr;
    m_ClipAllocator.Reset();
}

// Empties the curves and the binding constant without notifying anyone, which suits the destructor
// and a failed read. Events and the muscle clip are left to the caller.
void AnimationClip::ClearAll()
{
    m_RotationCurves.clear();
    m_PositionCurves.clear();
    m_ScaleCurves.clear();
    m_FloatCurves.clear();
    m_PPtrCurves.clear();
    m_ClipBindingConstant = AnimationClipBindingConstant();
}

// Pointer, size and allocator go together: after the reset the record's memory is no longer the
// clip's, so a pointer kept here would dangle.
void AnimationClip::DropCompiledData()
{
    m_MuscleClip = nullptr;
    m_MuscleClipSize = 0;
    m_ClipAllocator.Reset();
    m_ClipBindingConstant = AnimationClipBindingConstant();
}

void AnimationClip::NotifyChanged(bool dropCompiledData)
{
    if (dropCompiledData)
        DropCompiledData();
    NotifyUsers(kDidModifyMotion);
    // Back to the "not computed" mark, so the next GetRange walks the curves and events again.
    m_CachedRange = {kInfinity, -kInfinity};
    CallStatesHook(this, m_States);
}

void AnimationClip::OnAfterLoad(AwakeFromLoadMode mode)
{
    Super::OnAfterLoad(mode);
    // Passes false because the compiled data may just have been read along with the curves and has
    // to survive the load.
    NotifyChanged(false);
}

// A type outside the three known values becomes legacy, and its compiled data is dropped because
// only animator clips use it.
void AnimationClip::CheckConsistency()
{
    if (m_AnimationType != kLegacy && m_AnimationType != kGeneric && m_AnimationType != kHumanoid)
    {
        DropCompiledData();
        m_AnimationType = kLegacy;
    }
}

ClipMuscleConstant* AnimationClip::CreateMuscleClip(uint32_t size)
{
    // Resetting ends the life of an earlier muscle clip, so pointers into it must not be used
    // after this call. Reserving the full size up front lets the record and its arrays share one
    // block, which FitMuscleClip requires.
    m_ClipAllocator.Reset();
    m_ClipAllocator.Reserve(size);
    m_MuscleClip = blob_detail::NewRecord<ClipMuscleConstant>(m_ClipAllocator, 16);
    // A failed allocation leaves the size at 0, and GetMuscleClip then returns null.
    m_MuscleClipSize = m_MuscleClip != nullptr ? size : 0;
    return m_MuscleClip;
}

bool AnimationClip::FitMuscleClip()
{
    const kinerva::memory::ChainedAllocator::Block* block = m_ClipAllocator.GetFirstBlock();
    // A second block means the clip outgrew its reservation, and the used bytes can't be measured
    // as one span.
    if (m_MuscleClip == nullptr || block == nullptr || block->next != nullptr)
        return false;
    // A one-byte probe with alignment 1 lands on the first free byte, so its address marks the end
    // of the used part. If the first block was full, the probe comes from elsewhere and the range
    // test below refuses it.
    const uint8_t* end = static_cast<const uint8_t*>(m_ClipAllocator.Allocate(1, 1));
    if (end == nullptr || end < block->data || end > block->data + block->capacity)
        return false;
    // With 1000 bytes in use the stored size becomes 1015.
    m_MuscleClipSize = (uint32_t)(end - block->data) + 15;
    // The bytes must be written before the reset, since writing walks the old muscle clip, and
    // after the new size is set, so that the read reserves that size.
    const std::vector<uint8_t> bytes = WriteAnimationClipBytes(*this);
    // Transfer creates a record only when this pointer is null; left set, the read would write
    // into memory the reset has given up.
    m_MuscleClip = nullptr;
    m_ClipAllocator.Reset();
    return ReadAnimationClipBytes(*this, bytes) && m_MuscleClip != nullptr;
}

namespace
{
// The float curve of a property's last letter: x 0, y 1, z 2 (and w 3 for rotations); -1 else.
int ComponentOf(const char* property, int components)
{
    // "m_LocalPosition.y" gives 1. "m_LocalPosition.w" gives -1 because only three letters are
    // tried, and the bare "m_LocalPosition" gives -1 because it ends in "n".
    const size_t length = std::strlen(property);
    if (length == 0)
        return -1;
    const char last = property[length - 1];
    const char* letters = "xyzw";
    for (int i = 0; i < components; ++i)
        if (last == letters[i])
            return i;
    return -1;
}

// The transform curve of one kind for SetCurve; false when it stopped early (nothing to notify).
template <class Curve>
bool SetTransformCurve(std::vector<Curve>& curves, const char* path, const char* property, const AnimationCurve* curve,
                       int components, const char* exactA, const char* exactB, const char* removalMessage)
{
    // The path alone identifies the curve, since each of the three lists holds a single transform
    // property.
    auto found = std::find_if(curves.begin(), curves.end(), [&](const Curve& c) { return c.path == path; });
    if (curve != nullptr)
    {
        if (found == curves.end())
        {
            curves.emplace_back();
            curves.back().path = path;
            // Taken again because emplace_back may move the vector's storage and invalidate
            // iterators.
            found = curves.end() - 1;
        }
        const int component = ComponentOf(property, components);
        if (component < 0)
        {
            ErrorString((std::string("Can't assign curve because ") + property + " is not a valid Transform property.").c_str());
            return false;
        }
        // Only this component is replaced, so a full position curve takes three SetCurve calls,
        // for x, y and z.
        SetCurveComponent(*curve, component, found->curve);
        return true;
    }
    // The components share one curve and can't be removed singly: "m_LocalPosition.x" is refused,
    // while "m_LocalPosition" or "localPosition" removes the whole curve.
    if (std::strcmp(property, exactA) != 0 && std::strcmp(property, exactB) != 0)
    {
        ErrorString(FormatString(removalMessage, property).c_str());
        return false;
    }
    if (found == curves.end())
        return false;
    curves.erase(found);
    return true;
}
}  // namespace

void AnimationClip::SetCurve(const char* path, int classID, ScriptReference script, const char* property,
                             const AnimationCurve* curve)
{
    if (classID == -1)
    {
        ErrorString("Can't assign curve because the type does not inherit from Component.");
        return;
    }
    bool changed;
    // A prefix match, so "m_LocalRotation" and "m_LocalRotation.x" both come here. Transform
    // properties with none of the three prefixes end up in the float list below.
    if (classID == kTransformClassID && (StartsWith(property, "m_LocalRotation") || StartsWith(property, "localRotation")))
        changed = SetTransformCurve(m_RotationCurves, path, property, curve, 4, "m_LocalRotation", "localRotation",
                                    "Can't remove individual animation rotation curve %s you must remove the entire "
                                    "animation curve with m_LocalRotation.");
    else if (classID == kTransformClassID &&
             (StartsWith(property, "m_LocalPosition") || StartsWith(property, "localPosition")))
        changed = SetTransformCurve(m_PositionCurves, path, property, curve, 3, "m_LocalPosition", "localPosition",
                                    "Can't remove individual position animation curve %s you must remove the entire "
                                    "animation curve with m_LocalPosition.");
    else if (classID == kTransformClassID && (StartsWith(property, "m_LocalScale") || StartsWith(property, "localScale")))
        changed = SetTransformCurve(m_ScaleCurves, path, property, curve, 3, "m_LocalScale", "localScale",
                                    "Can't remove individual scale animation curve %s you must remove the entire "
                                    "animation curve with m_LocalScale.");
    else
    {
        // All four parts must match, so two scripts on the same path can each animate a property
        // of the same name.
        auto found = std::find_if(m_FloatCurves.begin(), m_FloatCurves.end(), [&](const FloatCurve& c) {
            return c.classID == classID && c.path == path && c.attribute == property && c.script == script;
        });
        if (curve != nullptr)
        {
            if (found == m_FloatCurves.end())
            {
                m_FloatCurves.emplace_back();
                FloatCurve& added = m_FloatCurves.back();
                added.path = path;
                added.attribute = property;
                added.classID = classID;
                added.script = script;
                found = m_FloatCurves.end() - 1;
            }
            found->curve.m_Curve.assign(curve->m_Curve.begin(), curve->m_Curve.end());
            found->curve.m_PreInfinity = curve->m_PreInfinity;
            found->curve.m_PostInfinity = curve->m_PostInfinity;
            // The keys were replaced directly, so whatever the curve cached from the old ones no
            // longer applies.
            found->curve.InvalidateCache();
            changed = true;
        }
        else if (found != m_FloatCurves.end())
        {
            m_FloatCurves.erase(found);
            changed = true;
        }
        else
            changed = false;
    }
    // Refusals and removals that find no curve skip this, which keeps the compiled data alive.
    if (changed)
        NotifyChanged(true);
}

// Events stay. The binding constant goes as well, through the drop in NotifyChanged.
void AnimationClip::ClearCurves()
{
    m_RotationCurves.clear();
    m_PositionCurves.clear();
    m_ScaleCurves.clear();
    m_FloatCurves.clear();
    m_PPtrCurves.clear();
    NotifyChanged(true);
}

void AnimationClip::EnsureQuaternionContinuity()
{
    // The leading :: is needed, as the member of the same name would otherwise hide the free
    // function.
    for (QuaternionCurve& curve : m_RotationCurves)
        ::EnsureQuaternionContinuity(curve.curve);
    CallStatesHook(this, m_States);
}

void AnimationClip::AddEvent(const AnimationEvent& event)
{
    // Finds the first event that is not earlier. Adding one at 1.0 to events at 0.5 and 1.0 puts
    // it at index 1, ahead of its equal. The list stays sorted, which GetRange relies on when it
    // takes the front and back as the extremes.
    auto at = std::lower_bound(m_Events.begin(), m_Events.end(), event.time,
                               [](const AnimationEvent& e, float t) { return e.time < t; });
    AnimationEvent copy = event;
    copy.firingState = nullptr;
    m_Events.insert(at, copy);
    NotifyChanged(true);
}

// With events at 0, 0.5 and 1, a step from 0 to 0.5 fires the first two and a step from 0.5 to 1
// fires the last, so neighbouring steps don't repeat an event. An empty step fires nothing.
void AnimationClip::FireEvents(std::vector<AnimationEvent>& events, float from, float to, Component& receiver)
{
    if (from == to || events.empty())
        return;
    // A handler may edit the list (add events to the clip): each event is delivered from a copy,
    // and indices are checked against the list's current size.
    const auto fire = [&](size_t i) {
        AnimationEvent delivered = events[i];
        FireAnimationEvent(delivered, nullptr, receiver);
    };
    if (from < to)
    {
        // The test below is strict at its lower end and would skip an event at exactly 0 when
        // playback starts there.
        if (from == 0.0f && events[0].time == 0.0f)
            fire(0);
        for (size_t i = 0; i < events.size(); ++i)
            if (events[i].time > from && events[i].time <= to)
                fire(i);
        return;
    }
    // Playback wrapped round: from 0.9 to 0.2, the events after 0.9 fire first, then those before
    // 0.2, in the order they are passed.
    for (size_t i = 0; i < events.size(); ++i)
        if (events[i].time > from)
            fire(i);
    for (size_t i = 0; i < events.size(); ++i)
        if (events[i].time < to)
            fire(i);
}

// Computed on the first call after a change and then served from m_CachedRange.
std::pair<float, float> AnimationClip::GetRange()
{
    if (!(m_CachedRange.first == kInfinity && m_CachedRange.second == -kInfinity))
        return m_CachedRange;
    std::pair<float, float> range{kInfinity, -kInfinity};
    const auto widen = [&](float first, float last) {
        range.first = std::min(range.first, first);
        range.second = std::max(range.second, last);
    };
    const auto curves = [&](auto& list) {
        // Only the first and last keys are read, so keys must be in time order. Curves without
        // keys don't count.
        for (auto& c : list)
            if (c.curve.GetKeyCount() > 0)
                widen(c.curve.GetKey(0).time, c.curve.GetKey(c.curve.GetKeyCount() - 1).time);
    };
    curves(m_RotationCurves);
    curves(m_PositionCurves);
    curves(m_ScaleCurves);
    curves(m_FloatCurves);
    // An object reference holds from its key onwards, so the last one gets one frame to show: a
    // last key at 2 with 10 samples a second ends the range at 2.1.
    for (const PPtrCurve& c : m_PPtrCurves)
        if (!c.curve.empty())
            widen(c.curve.front().time, c.curve.back().time + 1.0f / m_SampleRate);
    if (!m_Events.empty())
        widen(m_Events.front().time, m_Events.back().time);
    // Nothing widened the range, so a one-second default is cached instead of the infinities,
    // which would read as "not computed".
    if (range.first == kInfinity && range.second == -kInfinity)
        range = {0.0f, 1.0f};
    m_CachedRange = range;
    return range;
}

void AnimationClip::CompressRotationCurves(std::vector<CompressedAnimationCurve>& out) const
{
    // Entry i of the output belongs to rotation curve i, and decompression depends on the same
    // pairing.
    out.resize(m_RotationCurves.size());
    bool warned = false;
    for (size_t i = 0; i < m_RotationCurves.size(); ++i)
    {
        const AnimationCurveQuat& curve = m_RotationCurves[i].curve;
        // The first key is the earliest, so one look per curve is enough, and the small tolerance
        // ignores rounding just below 0.
        if (!warned && curve.GetKeyCount() > 0 && curve.GetKey(0).time < -0.00001f)
        {
            warned = true;
            LogMessage(FormatString("Animation Clip %s contains negative time keys. This may cause your animation to "
                                    "look wrong, as negative time keys are not supported in compressed animation "
                                    "clips!",
                                    GetName())
                           .c_str(),
                       0, "", __LINE__, kLogModeLog, GetInstanceID(), 0);
        }
        CompressQuaternionCurve(out[i], m_RotationCurves[i]);
    }
}

// All or nothing: one bad entry empties the whole list, so callers never see a mix of restored and
// blank curves.
bool AnimationClip::DecompressRotationCurves(const std::vector<CompressedAnimationCurve>& in)
{
    m_RotationCurves.clear();
    m_RotationCurves.resize(in.size());
    for (size_t i = 0; i < in.size(); ++i)
        if (!DecompressQuaternionCurve(in[i], m_RotationCurves[i]))
        {
            m_RotationCurves.clear();
            return false;
        }
    return true;
}

// Every kind of pass must visit the same fields in the same order, or reading falls out of step
// with what was written.
template <class TransferFunction>
void AnimationClip::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(4);
    transfer.Transfer(m_AnimationType, "m_AnimationType");
    transfer.Transfer(m_Compressed, "m_Compressed", kMetaFlagNotEditable);
    transfer.Transfer(m_UseHighQualityCurve, "m_UseHighQualityCurve", kMetaFlagNotEditable);
    transfer.Align();

    // Both rotation lists are always present; the one not in use travels empty.
    bool packedOk = true;
    if constexpr (TransferFunction::kIsTypeTree || TransferFunction::kIsRemapping)
    {
        // These passes convert nothing; the empty local list only gives the compressed field its
        // place.
        std::vector<CompressedAnimationCurve> compressed;
        TransferCurveList(m_RotationCurves, transfer, "m_RotationCurves");
        TransferCurveList(compressed, transfer, "m_CompressedRotationCurves");
    }
    else if constexpr (TransferFunction::kIsWriting)
    {
        std::vector<QuaternionCurve> none;
        std::vector<CompressedAnimationCurve> compressed;
        if (m_Compressed)
        {
            CompressRotationCurves(compressed);
            TransferCurveList(none, transfer, "m_RotationCurves");
        }
        else
            TransferCurveList(m_RotationCurves, transfer, "m_RotationCurves");
        TransferCurveList(compressed, transfer, "m_CompressedRotationCurves");
    }
    else
    {
        // The list not in use is read and dropped.
        std::vector<QuaternionCurve> dropped;
        std::vector<CompressedAnimationCurve> compressed;
        // m_Compressed was read a few fields earlier, so it already tells which list counts.
        TransferCurveList(m_Compressed ? dropped : m_RotationCurves, transfer, "m_RotationCurves");
        TransferCurveList(compressed, transfer, "m_CompressedRotationCurves");
        if (m_Compressed)
            packedOk = DecompressRotationCurves(compressed);
    }
    TransferCurveList(m_PositionCurves, transfer, "m_PositionCurves");
    TransferCurveList(m_ScaleCurves, transfer, "m_ScaleCurves");
    TransferCurveList(m_FloatCurves, transfer, "m_FloatCurves");
    TransferCurveList(m_PPtrCurves, transfer, "m_PPtrCurves");
    transfer.Transfer(m_SampleRate, "m_SampleRate");
    transfer.Transfer(m_WrapMode, "m_WrapMode");
    transfer.Transfer(m_Bounds, "m_Bounds");
    // Has to precede the muscle clip, because a read uses it to reserve the block before the
    // record is made.
    transfer.Transfer(m_MuscleClipSize, "m_MuscleClipSize");

    // The muscle clip lives in the clip's allocator, reserved at its stored size so that it lands
    // in one block; a clip without one writes (and keeps) a default constant.
    if constexpr (TransferFunction::kIsTypeTree)
    {
        // Describing the layout needs a record to walk, so a temporary one is used and the clip
        // itself stays untouched.
        kinerva::memory::ChainedAllocator scratchAllocator;
        if (ClipMuscleConstant* description = blob_detail::NewRecord<ClipMuscleConstant>(scratchAllocator, 16))
            ClipMuscleWalk<TransferFunction>(transfer, scratchAllocator).Constant(*description, "m_MuscleClip");
    }
    else
    {
        if (m_MuscleClip == nullptr && (TransferFunction::kIsReading || TransferFunction::kIsWriting))
        {
            uint32_t reserve = m_MuscleClipSize;
            if constexpr (TransferFunction::kIsReading)
            {
                // The stored size only lays the blob out: a blob read from the rest of the stream
                // needs at most a few times those bytes beside its records (an array takes 16 bytes in
                // memory for its 4-byte count), so a larger size (damaged data)
                // reserves no more than that.
                BlockReadCursor& cursor = transfer.GetCursor();
                const size_t left = cursor.GetRangeEnd() > cursor.GetPosition() ? cursor.GetRangeEnd() - cursor.GetPosition() : 0;
                // Computed in 64 bits so the multiplication can't wrap. With 100 bytes left the
                // bound is 800 plus two records plus 4096. Narrowing it afterwards loses nothing,
                // since it is used only when it is below the 32-bit size.
                const uint64_t bound = (uint64_t)left * 8 + 2 * sizeof(ClipMuscleConstant) + 4096;
                if (reserve > bound)
                    reserve = (uint32_t)bound;
            }
            m_ClipAllocator.Reserve(reserve);
            m_MuscleClip = blob_detail::NewRecord<ClipMuscleConstant>(m_ClipAllocator, 16);
        }
        if (m_MuscleClip != nullptr)
            ClipMuscleWalk<TransferFunction>(transfer, m_ClipAllocator).Constant(*m_MuscleClip, "m_MuscleClip");
        else
        {
            // The allocation failed: walk a scratch constant so the stream stays in step.
            kinerva::memory::ChainedAllocator scratchAllocator;
            // A pass that neither reads nor writes also comes here when the clip has no muscle
            // clip, since no record was made for it above.
            if (ClipMuscleConstant* scratch = blob_detail::NewRecord<ClipMuscleConstant>(scratchAllocator, 16))
                ClipMuscleWalk<TransferFunction>(transfer, scratchAllocator).Constant(*scratch, "m_MuscleClip");
        }
    }
    transfer.Transfer(m_ClipBindingConstant, "m_ClipBindingConstant");
    transfer.Transfer(m_Events, "m_Events", kMetaFlagHideInEditor);

    if constexpr (TransferFunction::kIsReading)
    {
        const Clip* curves = m_MuscleClip != nullptr ? m_MuscleClip->m_Clip.Get() : nullptr;
        // The first failing test gives the message. Truncated data is checked first because it can
        // also cause the other two, and null means the clip is accepted.
        const char* what = transfer.GetCursor().HasError() ? "its data ends before its counts say"
                           : !packedOk                      ? "a compressed rotation curve is inconsistent"
                           : curves != nullptr              ? kinerva::CheckClipData(*curves)
                                                            : nullptr;
        if (what != nullptr)
        {
            ErrorString(FormatString("AnimationClip '%s' can not be loaded: %s.", GetName(), what).c_str());
            // A refused clip ends up empty rather than half loaded: curves, events and compiled
            // data all go, and GetMuscleClip returns null.
            ClearAll();
            m_Events.clear();
            DropCompiledData();
        }
    }
}

QUARN_IMPLEMENT_SERIALIZE(AnimationClip)
