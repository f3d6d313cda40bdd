/*
 * Turns a parsed YAML entry into the contents of an AnimationClip: editable transform and float
 * curves, events, playback settings and, last, compiled muscle data. ApplyClipSource drives the
 * work section by section, writing into the clip as it reads, so a failure leaves the earlier
 * sections applied. The helpers share one error contract: return false with the error text set,
 * while errorLine already points at the node being read. The muscle path collects its curves in
 * plain vectors, checks that the bindings account for them, packs them into the clip's blob and
 * then samples that blob to derive its start and stop values.
 */
#include "tools/databuild/ClipSource.h"

#include "animation/GenericAnimationBindingCache.h"

#include <vector>

#include <cmath>
#include <cstring>
#include <limits>

#include "animation/AnimationClip.h"
#include "animation/BlobTransfer.h"
#include "animation/CurveUtilities.h"
#include "animation/NameHash.h"
#include "animation/kinerva/ClipSampling.h"
#include "animation/kinerva/HumanoidClip.h"
#include "animation/kinerva/MuscleNames.h"
#include "animation/kinerva/RootMotion.h"
#include "core/ClassIDs.h"

namespace
{
// The line of a node for error messages. yaml-cpp counts lines from 0, so a node on the first line
// gives 1, which leaves 0 free to mean that no line is known. IsDefined is tested first because
// Mark throws on a node that a failed lookup returned.
int ClipLine(const YAML::Node& node)
{
    return node.IsDefined() && node.Mark().line >= 0 ? node.Mark().line + 1 : 0;
}

// One float curve per value column of the keys ([time, v0, v1, ...], `columns` values each), with
// smooth tangents; false with the error for keys of another shape or times out of order.
bool ReadComponentCurves(const YAML::Node& keys, int columns, std::vector<AnimationCurve>& curves, std::string& error)
{
    // The comma form used throughout assigns the error first and then returns false. Refusing an
    // empty list here is what lets EncodeStreamedCurves read GetKey(0) of each curve without a
    // check.
    if (!keys.IsSequence() || keys.size() == 0)
        return error = "expected a list of keys", false;
    // Replaces whatever the caller's vector held, so the result has exactly one curve per value
    // column.
    curves.assign((size_t)columns, AnimationCurve());
    for (const YAML::Node& key : keys)
    {
        // The time takes one place besides the values: a position with 3 columns needs keys of 4
        // numbers, a rotation with 4 columns needs 5.
        if (!key.IsSequence() || (int)key.size() != columns + 1)
            return error = "expected keys of " + std::to_string(columns + 1) + " numbers (time first)", false;
        // A conversion that fails throws. Catching it here gives a message about the key's
        // numbers, before the general handler in ApplyClipSource would see it.
        try
        {
            const float time = key[0].as<float>();
            // The same time goes into each column's curve, so the components of one key stay
            // aligned. A negative result from adding a key is taken as a clash with a key already
            // at that time, which would also make a segment of zero length in
            // EncodeStreamedCurves.
            for (int c = 0; c < columns; ++c)
                if (AddKeySmoothTangents(curves[(size_t)c], time, key[(size_t)c + 1].as<float>()) < 0)
                    return error = "two keys at the same time", false;
        }
        catch (const YAML::Exception&)
        {
            return error = "expected numbers", false;
        }
    }
    return true;
}

// Adds one group of transform curves, splitting each vector or quaternion into scalar curves named
// by property and letter: "m_LocalPosition" with 3 columns becomes "m_LocalPosition.x", ".y" and
// ".z". The columns may be at most 4, the number of letters in the table. A curve's keys are read
// completely before its first component is set, so a bad curve is never half applied, though
// curves earlier in the list stay in the clip.
bool ApplyTransformCurves(AnimationClip& clip, const YAML::Node& list, const char* property, int columns,
                          int& errorLine, std::string& error)
{
    errorLine = ClipLine(list);
    if (!list.IsSequence())
        return error = "expected a list of curves", false;
    static const char* const kLetters[4] = {".x", ".y", ".z", ".w"};
    for (const YAML::Node& curve : list)
    {
        // Moved to the current curve before any check, so that a failure inside
        // ReadComponentCurves, which knows no lines, is still reported at the right place.
        errorLine = ClipLine(curve);
        if (!curve.IsMap() || !curve["path"].IsScalar())
            return error = "expected a mapping with \"path\" and \"keys\"", false;
        std::vector<AnimationCurve> components;
        if (!ReadComponentCurves(curve["keys"], columns, components, error))
            return false;
        const std::string path = curve["path"].Scalar();
        for (int c = 0; c < columns; ++c)
            clip.SetCurve(path.c_str(), kTransformClassID, ScriptReference(), (std::string(property) + kLetters[c]).c_str(),
                          &components[(size_t)c]);
    }
    return true;
}
// The bits of a float as a stream word, not its value converted to an integer: 1.0f gives
// 0x3F800000. The copy through memcpy avoids reading a float through a pointer of another type,
// which is undefined in C++.
uint32_t FloatWord(float value)
{
    uint32_t word;
    std::memcpy(&word, &value, sizeof(word));
    return word;
}

// One cubic segment of one curve. With x the time since the key, the value is a*x^3 + b*x^2 + c*x
// + d, so d is the key's value and c its outgoing slope; a held value has a, b and c at 0.
struct StreamedKey
{
    float time;
    uint32_t curve;
    float a, b, c, d;
};

// The key stream of the streamed curves: at every key time a frame with the cubic segment of
// each curve keyed there (the Hermite segment to its next key, or the key's value held after its
// last key), frames in time order, and a closing frame at +infinity that the reader needs. Every
// curve is keyed in the first frame, holding its first value until its own first key.
std::vector<uint32_t> EncodeStreamedCurves(const std::vector<AnimationCurve>& curves)
{
    // Collected curve by curve here and regrouped by time further down. Each curve must have at
    // least one key; with no curves at all the result is an empty stream without a closing frame.
    std::vector<StreamedKey> keys;
    float first = std::numeric_limits<float>::infinity();
    for (const AnimationCurve& curve : curves)
        first = std::min(first, curve.GetKey(0).time);
    for (uint32_t c = 0; c < (uint32_t)curves.size(); ++c)
    {
        const AnimationCurve& curve = curves[c];
        // A curve that starts late gets an extra flat segment at the common first time. If curve 0
        // starts at 0 and curve 1 at 0.5 with the value 3, curve 1 gains the key {0, 1, 0, 0, 0,
        // 3}.
        if (curve.GetKey(0).time > first)
            keys.push_back({first, c, 0, 0, 0, curve.GetKey(0).value});
        for (int k = 0; k < curve.GetKeyCount(); ++k)
        {
            const AnimationCurve::Key& key = curve.GetKey(k);
            // The last key has no next key to lead to, so its segment is flat and holds the value
            // from there on.
            if (k + 1 == curve.GetKeyCount())
            {
                keys.push_back({key.time, c, 0, 0, 0, key.value});
                continue;
            }
            const AnimationCurve::Key& next = curve.GetKey(k + 1);
            // Divides by the gap to the next key, so it relies on no two keys of a curve sharing a
            // time, which ReadComponentCurves refuses.
            const float dt = next.time - key.time;
            const float slope = (next.value - key.value) / dt;
            // The Hermite segment rewritten as a polynomial in the time since the key. For keys
            // (0, 0) and (2, 4) with both slopes 0, dt is 2 and slope is 2, so a = -4 / 4 = -1 and
            // b = 6 / 2 = 3. At x = 2 that gives -8 + 12 = 4, the next key's value, and at x = 1
            // it gives 2, half way.
            const float a = (key.outSlope + next.inSlope - 2 * slope) / (dt * dt);
            const float b = (3 * slope - 2 * key.outSlope - next.inSlope) / dt;
            keys.push_back({key.time, c, a, b, key.outSlope, key.value});
        }
    }
    // The keys were pushed in curve order, and a stable sort keeps that order among equal times,
    // so the curve indices rise within each frame.
    std::stable_sort(keys.begin(), keys.end(),
                     [](const StreamedKey& l, const StreamedKey& r) { return l.time < r.time; });
    std::vector<uint32_t> words;
    for (size_t i = 0; i < keys.size();)
    {
        // A frame is a run of keys with exactly equal times. It is written as the time, the number
        // of keys and then five words per key: a frame with two curves takes 2 + 2 * 5 = 12 words.
        size_t end = i;
        while (end < keys.size() && keys[end].time == keys[i].time)
            ++end;
        words.push_back(FloatWord(keys[i].time));
        words.push_back((uint32_t)(end - i));
        for (; i < end; ++i)
        {
            const StreamedKey& key = keys[i];
            for (uint32_t word : {key.curve, FloatWord(key.a), FloatWord(key.b), FloatWord(key.c), FloatWord(key.d)})
                words.push_back(word);
        }
    }
    // The closing frame holds the last curve's last value; nothing is sampled that late.
    if (!curves.empty())
    {
        const AnimationCurve& last = curves.back();
        const float value = last.GetKey(last.GetKeyCount() - 1).value;
        // The same layout as the other frames with a single key, seven words in all. The three
        // plain zeros serve as a, b and c, since 0.0f has all bits clear.
        for (uint32_t word : {FloatWord(std::numeric_limits<float>::infinity()), 1u, (uint32_t)curves.size() - 1,
                              0u, 0u, 0u, FloatWord(value)})
            words.push_back(word);
    }
    return words;
}

// Copies a vector into memory of the blob's allocator and points the offset array at it. The count
// is cleared first and set only after the copy, so a failure leaves an array that reads as empty
// rather than one with a count and no data. An empty vector succeeds without allocating.
template <class T>
bool StoreBlobArray(kinerva::memory::Allocator& allocator, OffsetArray<T>& array, const std::vector<T>& values)
{
    array.m_Count = 0;
    if (values.empty())
        return true;
    T* data = blob_detail::NewArray<T>(allocator, (uint32_t)values.size(), 4);
    if (data == nullptr || !array.m_Data.Set(data))
        return false;
    std::copy(values.begin(), values.end(), data);
    array.m_Count = (uint32_t)values.size();
    return true;
}

// The attribute ID of a binding: a transform's 1 position, 2 rotation, 3 scale; else the name's.
uint32_t BindingAttribute(int classID, const std::string& attribute)
{
    if (classID == kTransformClassID)
    {
        if (attribute == "m_LocalPosition")
            return 1;
        if (attribute == "m_LocalRotation")
            return 2;
        if (attribute == "m_LocalScale")
            return 3;
    }
    // A transform's other attributes also end up here as a hash, and ApplyMuscleSource then counts
    // them as single values instead of vectors.
    return HashName(attribute.c_str());
}

// The muscle curve slot of a name (motion, root, goal, muscle or finger curve), or -1.
int MuscleCurveSlot(const std::string& name)
{
    // The name table is filled on demand: an empty first name marks it as not built yet. The
    // search after it compares whole names, case included.
    if (kinerva::s_MuscleCurveNames[0][0] == 0)
        kinerva::BuildMuscleCurveNames();
    for (int slot = 0; slot < kinerva::kMuscleCurveCount; ++slot)
        if (name == kinerva::s_MuscleCurveNames[slot])
            return slot;
    return -1;
}

// The reference transforms and the start-to-stop pose of a clip with muscle curves, from its
// curves at the start and stop times: the motion at both ends, the root and feet at the start,
// and the delta pose that leads from the stop pose back to the start pose (the stop root seen
// from it is the start root, its muscles the start's minus the stop's).
void FillMuscleReferencePoses(ClipMuscleConstant& constant, const Clip& curves, uint32_t total,
                              const std::vector<ValueDelta>& deltas)
{
    using namespace kinerva;
    // Holds the sampling cache only for the length of this call, apart from the clip's own
    // allocator, so none of it ends up in the stored clip.
    memory::ChainedAllocator scratch;
    ClipCache* cache = CreateClipCache(curves, total, scratch);
    if (cache == nullptr)
        return;
    // The caller must have set the times, the slot-to-curve index array and the deltas before this
    // point, because the sampling and pose functions work from the constant.
    const float start = constant.m_StartTime, stop = constant.m_StopTime;
    SampleClipMotionX(constant.m_MotionStartX, constant, *cache, start);
    SampleClipMotionX(constant.m_MotionStopX, constant, *cache, stop);
    xform stopRoot;
    SampleClipRootX(constant.m_StartX, constant, *cache, start);
    SampleClipRootX(stopRoot, constant, *cache, stop);
    SampleClipGoalX(constant.m_LeftFootStartX, constant, *cache, start, 0);
    SampleClipGoalX(constant.m_RightFootStartX, constant, *cache, start, 1);
    HumanPose startPose, stopPose;
    InitHumanPose(startPose);
    InitHumanPose(stopPose);
    // The deltas keep start and stop side by side, while the stop pose is built from a flat array
    // of values, so the stop values are copied out. The start pose takes the deltas directly.
    std::vector<float> stopValues(total);
    for (uint32_t i = 0; i < total; ++i)
        stopValues[i] = deltas[i].m_Stop;
    HumanPoseFromClipStartValues(constant, deltas.data(), startPose);
    HumanPoseFromClipValues(constant, stopValues.data(), stopPose);
    HumanPose& delta = constant.m_DeltaPose;
    InitHumanPose(delta);
    delta.m_RootX = XformInFrame(stopRoot, constant.m_StartX);
    // The goals follow the root's pattern, each stop transform paired with the start transform of
    // the same goal.
    for (int g = 0; g < 4; ++g)
        delta.m_GoalArray[g].m_X = XformInFrame(stopPose.m_GoalArray[g].m_X, startPose.m_GoalArray[g].m_X);
    // Adding the difference to the stop value gives back the start value: a muscle at 0.2 at the
    // start and 0.5 at the stop gets -0.3. The finger values below are treated the same way.
    for (int i = 0; i < kMuscleCount; ++i)
        delta.m_DoFArray[i] = startPose.m_DoFArray[i] - stopPose.m_DoFArray[i];
    for (int i = 0; i < 20; ++i)
    {
        delta.m_LeftHandPose.m_DoFArray[i] = startPose.m_LeftHandPose.m_DoFArray[i] - stopPose.m_LeftHandPose.m_DoFArray[i];
        delta.m_RightHandPose.m_DoFArray[i] =
            startPose.m_RightHandPose.m_DoFArray[i] - stopPose.m_RightHandPose.m_DoFArray[i];
    }
}

// Builds the compiled form of the clip. The curve lists and bindings are read and checked before
// CreateMuscleClip, the first call that touches the clip, so a mistake in them leaves it as it
// was; a failure after that call can leave a partly filled muscle clip. Conversion errors are not
// caught here but by the handler in ApplyClipSource, which is why errorLine is kept up to date
// along the way.
bool ApplyMuscleSource(AnimationClip& clip, const YAML::Node& muscle, const std::vector<PPtr<Object>>& objects,
                       int& errorLine, std::string& error)
{
    errorLine = ClipLine(muscle);
    if (!muscle.IsMap())
        return error = "expected a mapping of streamed, dense and constant curves and their bindings", false;
    std::vector<AnimationCurve> streamed;
    if (const YAML::Node list = muscle["streamed"])
    {
        if (!list.IsSequence())
            return error = "expected a list of streamed curves", false;
        for (const YAML::Node& curve : list)
        {
            errorLine = ClipLine(curve);
            if (!curve.IsMap())
                return error = "expected a streamed curve {keys: [[time, value], ...]}", false;
            std::vector<AnimationCurve> one;
            if (!ReadComponentCurves(curve["keys"], 1, one, error))
                return false;
            streamed.push_back(one[0]);
        }
    }
    // Zero until the first frame sets the width that later frames must match. Samples are stored
    // frame by frame, so with 2 curves and 3 frames the second curve's value in the last frame is
    // sample 2 * 2 + 1 = 5.
    uint32_t denseCurves = 0;
    std::vector<float> samples;
    float denseRate = 0, denseBegin = 0;
    if (const YAML::Node dense = muscle["dense"])
    {
        errorLine = ClipLine(dense);
        const YAML::Node frames = dense["frames"];
        if (!dense.IsMap() || !dense["sampleRate"].IsScalar() || !frames.IsSequence() || frames.size() == 0)
            return error = "expected {sampleRate: n, frames: [[v, ...], ...]} with at least one frame", false;
        denseRate = dense["sampleRate"].as<float>();
        denseBegin = dense["beginTime"].IsDefined() ? dense["beginTime"].as<float>() : 0.0f;
        // Written as a negation so that NaN is refused along with zero and negative rates. The
        // rate is later a divisor for the time of the last frame.
        if (!(denseRate > 0))
            return error = "the dense sample rate must be above 0", false;
        for (const YAML::Node& frame : frames)
        {
            errorLine = ClipLine(frame);
            if (!frame.IsSequence() || frame.size() == 0 || (denseCurves != 0 && frame.size() != denseCurves))
                return error = "every dense frame needs one value per dense curve", false;
            denseCurves = (uint32_t)frame.size();
            for (const YAML::Node& value : frame)
                samples.push_back(value.as<float>());
        }
    }
    std::vector<float> constants;
    if (const YAML::Node list = muscle["constant"])
    {
        errorLine = ClipLine(list);
        if (!list.IsSequence())
            return error = "expected a list of constant values", false;
        for (const YAML::Node& value : list)
            constants.push_back(value.as<float>());
    }
    // The groups share one numbering in this order. With 2 streamed, 3 dense and 1 constant curves
    // the total is 6: the dense curves are 2 to 4 and the constant is 5.
    const uint32_t total = (uint32_t)streamed.size() + denseCurves + (uint32_t)constants.size();

    // One binding per value, in the clip's curve order (streamed, dense, constant): a transform's
    // position and scale take three curves, its rotation four, every other value one.
    const YAML::Node bindings = muscle["bindings"];
    errorLine = ClipLine(bindings.IsDefined() ? bindings : muscle);
    if (!bindings.IsSequence())
        return error = "expected a list of bindings ({path, attribute, classID})", false;
    std::vector<GenericBinding> generic;
    std::vector<ValueConstant> values;
    // The curve index that feeds each muscle slot, with -1 for a slot the clip does not animate.
    // It later becomes the clip's index array.
    std::vector<int32_t> slotCurves(kinerva::kMuscleCurveCount, -1);
    bool humanoid = false;
    // Curves taken by the bindings so far, and so also the index of the next binding's first
    // curve. The order of the bindings in the source therefore decides which curve each one reads.
    uint32_t boundCurves = 0;
    for (const YAML::Node& b : bindings)
    {
        errorLine = ClipLine(b);
        if (b.IsMap() && b["muscle"].IsDefined())
        {
            // A muscle curve: the animator's own (class 95, custom type 8), found by its slot.
            const int slot = b["muscle"].IsScalar() ? MuscleCurveSlot(b["muscle"].Scalar()) : -1;
            if (slot < 0)
                return error = "\"" + (b["muscle"].IsScalar() ? b["muscle"].Scalar() : std::string()) +
                               "\" names no muscle curve",
                       false;
            // A slot holds a single curve index, so a second binding would silently replace the
            // first.
            if (slotCurves[(size_t)slot] >= 0)
                return error = "the muscle curve \"" + b["muscle"].Scalar() + "\" is bound twice", false;
            slotCurves[(size_t)slot] = (int32_t)boundCurves;
            // One curve at or past the root slot makes the clip humanoid. Curves in the slots
            // before it do not, so a clip with only those stays generic.
            humanoid = humanoid || slot >= kinerva::kRootSlot;
            GenericBinding binding;
            binding.attribute = HashName(b["muscle"].Scalar().c_str());
            binding.classID = (uint16_t)kAnimatorClassID;
            binding.customType = 8;
            generic.push_back(binding);
            ValueConstant value;
            value.m_ID = binding.attribute;
            value.m_TypeID = (uint32_t)kAnimatorClassID;
            value.m_Type = 1;
            // The position in the value list, not the curve index: after a single rotation binding
            // the next value has index 1, although its curve is number 4.
            value.m_Index = (uint32_t)values.size();
            values.push_back(value);
            ++boundCurves;
            continue;
        }
        if (!b.IsMap() || !b["attribute"].IsScalar() || !b["classID"].IsScalar())
            return error = "expected a binding with \"attribute\" and \"classID\", or with \"muscle\"", false;
        const int classID = b["classID"].as<int>();
        // The binding stores the class ID in 16 bits, so a larger number would be cut to a
        // different class.
        if (classID < 0 || classID > 0xFFFF)
            return error = "the class ID must be a number from 0 to 65535", false;
        // An object-reference curve: its values index the clip's object list.
        const bool reference = b["reference"].IsDefined() && b["reference"].as<bool>();
        // The curve's values are indices into the object list, so without a list there is nothing
        // for them to select.
        if (reference && (classID == kTransformClassID || objects.empty()))
            return error = classID == kTransformClassID
                               ? "a transform has no object-reference curves"
                               : "an object-reference curve needs the clip's object list "
                                 "(fields: {m_ClipBindingConstant: {pptrCurveMapping: [...]}})",
                   false;
        GenericBinding binding;
        // A binding without a path gets 0 instead of a hash.
        binding.path = b["path"].IsDefined() ? HashName(b["path"].Scalar().c_str()) : 0;
        binding.attribute = BindingAttribute(classID, b["attribute"].Scalar());
        binding.classID = (uint16_t)classID;
        binding.isPPtrCurve = reference ? 1 : 0;
        // Attributes a custom binding of the class takes ("blendShape.<channel>", "material.<name>.r",
        // "m_Materials.Array.data[<slot>]") carry its type and its own attribute value.
        if (classID != kTransformClassID)
            if (GenericAnimationBindingCache* cache = GetGenericAnimationBindingCache())
                cache->CustomBindingFromAttribute(classID, b["attribute"].Scalar(), reference, binding);
        // Pushed after the custom lookup, which receives the binding by reference and can change
        // it. The value entry below copies its ID from the same final binding, so the two lists
        // agree entry by entry.
        generic.push_back(binding);
        const bool transform = classID == kTransformClassID && binding.attribute >= 1 && binding.attribute <= 3;
        ValueConstant value;
        value.m_ID = binding.attribute;
        value.m_TypeID = (uint32_t)classID;
        // Single values have type 1; position, rotation and scale have 6, 7 and 8. The type has to
        // match the number of curves counted below.
        value.m_Type = !transform ? 1u : binding.attribute == 1 ? 6u : binding.attribute == 2 ? 7u : 8u;
        value.m_Index = (uint32_t)values.size();
        values.push_back(value);
        // For example a position, a rotation and one float take 3 + 4 + 1 = 8 curves.
        boundCurves += !transform ? 1 : binding.attribute == 2 ? 4 : 3;
    }
    errorLine = ClipLine(bindings);
    // The counts must match exactly, since bindings find their curves by position alone. A
    // position bound where the source has only two curves left would otherwise reach past the end.
    if (boundCurves != total)
        return error = "the bindings take " + std::to_string(boundCurves) + " curves, the clip has " +
                       std::to_string(total),
               false;

    const std::vector<uint32_t> words = EncodeStreamedCurves(streamed);
    // An estimate of the blob's size in bytes. Each binding takes at least one curve, so the total
    // is an upper bound for the number of value entries; the deltas have exactly one entry per
    // curve.
    const uint64_t plain = sizeof(ClipMuscleConstant) + sizeof(Clip) + sizeof(ValueArrayConstant) +
                           4 * (words.size() + samples.size() + constants.size()) +
                           (sizeof(ValueConstant) + sizeof(ValueDelta)) * (uint64_t)total;
    // 0x10000000 bytes is 256 MiB. The limit also keeps the doubled capacity requested next within
    // 32 bits: at most 536870912 + 4096.
    if (plain > 0x10000000u)
        return error = "the muscle clip is too large", false;
    ClipMuscleConstant* constant = clip.CreateMuscleClip((uint32_t)plain * 2 + 4096);
    kinerva::memory::ChainedAllocator& allocator = clip.GetClipAllocator();
    // Each step passes a null on to the next, so the single test of the last record covers the
    // whole chain, and the calls after that test run only when all three exist.
    Clip* curves = constant != nullptr ? blob_detail::NewRecord<Clip>(allocator, 4) : nullptr;
    ValueArrayConstant* binding = curves != nullptr ? blob_detail::NewRecord<ValueArrayConstant>(allocator, 4) : nullptr;
    if (binding == nullptr || !constant->m_Clip.Set(curves) || !curves->m_Binding.Set(binding) ||
        !StoreBlobArray(allocator, curves->m_StreamedClip.data, words) ||
        !StoreBlobArray(allocator, curves->m_DenseClip.m_SampleArray, samples) ||
        !StoreBlobArray(allocator, curves->m_ConstantClip.data, constants) ||
        !StoreBlobArray(allocator, binding->m_ValueArray, values))
        return error = "out of memory", false;
    curves->m_StreamedClip.curveCount = (uint32_t)streamed.size();
    curves->m_DenseClip.m_CurveCount = denseCurves;
    // The guard avoids dividing by zero in a clip without dense curves; 6 samples of 2 curves make
    // 3 frames.
    curves->m_DenseClip.m_FrameCount = denseCurves != 0 ? (int32_t)(samples.size() / denseCurves) : 0;
    curves->m_DenseClip.m_SampleRate = denseRate;
    curves->m_DenseClip.m_BeginTime = denseBegin;

    // The span of the timed curves (the streamed keys and the dense frames), else the clip's range.
    std::pair<float, float> range(std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity());
    for (const AnimationCurve& curve : streamed)
    {
        range.first = std::min(range.first, curve.GetKey(0).time);
        range.second = std::max(range.second, curve.GetKey(curve.GetKeyCount() - 1).time);
    }
    if (denseCurves != 0)
    {
        range.first = std::min(range.first, denseBegin);
        // The last frame lies one interval less than the frame count after the beginning: 31
        // frames at 30 per second from 0 end at 1.
        range.second = std::max(range.second, denseBegin + (float)(samples.size() / denseCurves - 1) / denseRate);
    }
    // With neither streamed nor dense curves the range is still inverted, from +infinity to
    // -infinity, and the clip's own range takes its place.
    if (!(range.first <= range.second))
        range = clip.GetRange();
    constant->m_StartTime = muscle["startTime"].IsDefined() ? muscle["startTime"].as<float>() : range.first;
    constant->m_StopTime = muscle["stopTime"].IsDefined() ? muscle["stopTime"].as<float>() : range.second;
    constant->m_LoopTime = muscle["loopTime"].IsDefined() && muscle["loopTime"].as<bool>();
    for (int slot = 0; slot < kinerva::kMuscleCurveCount; ++slot)
        constant->m_IndexArray[slot] = slotCurves[(size_t)slot];
    // The root-motion settings of the clip, as named in the clip constant.
    static const std::pair<const char*, bool ClipMuscleConstant::*> kFlags[] = {
        {"loopBlend", &ClipMuscleConstant::m_LoopBlend},
        {"loopBlendOrientation", &ClipMuscleConstant::m_LoopBlendOrientation},
        {"loopBlendPositionY", &ClipMuscleConstant::m_LoopBlendPositionY},
        {"loopBlendPositionXZ", &ClipMuscleConstant::m_LoopBlendPositionXZ},
        {"keepOriginalOrientation", &ClipMuscleConstant::m_KeepOriginalOrientation},
        {"keepOriginalPositionY", &ClipMuscleConstant::m_KeepOriginalPositionY},
        {"keepOriginalPositionXZ", &ClipMuscleConstant::m_KeepOriginalPositionXZ},
        {"heightFromFeet", &ClipMuscleConstant::m_HeightFromFeet},
        {"mirror", &ClipMuscleConstant::m_Mirror}};
    // The condition tests whether the key is present, not its value, so an explicit false is
    // applied too. An absent flag keeps the value the constant was created with, and the numeric
    // settings below work the same way.
    for (const auto& flag : kFlags)
        if (const YAML::Node value = muscle[flag.first])
            (*constant).*(flag.second) = value.as<bool>();
    if (const YAML::Node value = muscle["orientationOffsetY"])
        constant->m_OrientationOffsetY = value.as<float>();
    if (const YAML::Node value = muscle["level"])
        constant->m_Level = value.as<float>();
    if (const YAML::Node value = muscle["cycleOffset"])
        constant->m_CycleOffset = value.as<float>();
    // Checked before the first sampling below, which reads the blob just built. A null result
    // means no fault was found; otherwise it is the text of the reason.
    if (const char* fault = kinerva::CheckClipData(*curves))
        return error = std::string("the muscle clip cannot be sampled: ") + fault, false;

    // Each value at the clip's start and stop, sampled from the curves just built.
    std::vector<ValueDelta> deltas(total);
    if (total != 0)
    {
        kinerva::memory::ChainedAllocator scratch;
        kinerva::ClipCache* cache = kinerva::CreateClipCache(*curves, total, scratch);
        std::vector<float> at(total);
        if (cache == nullptr)
            return error = "out of memory", false;
        // Both samplings share one buffer, so the start values must be copied out before the
        // second call overwrites them.
        kinerva::SampleClip(*curves, constant->m_StartTime, *cache, at.data());
        for (uint32_t i = 0; i < total; ++i)
            deltas[i].m_Start = at[i];
        kinerva::SampleClip(*curves, constant->m_StopTime, *cache, at.data());
        for (uint32_t i = 0; i < total; ++i)
            deltas[i].m_Stop = at[i];
    }
    if (!StoreBlobArray(allocator, constant->m_ValueArrayDelta, deltas))
        return error = "out of memory", false;
    // Runs only once the times, index array and deltas are in place. A clip without curves has
    // nothing to sample and skips it.
    if (total != 0)
        FillMuscleReferencePoses(*constant, *curves, total, deltas);

    // Filled in from the source: the bindings in their checked order, and the object list that
    // ApplyClipSource saved before its curve edits could drop it.
    AnimationClipBindingConstant& bindingConstant = clip.GetBindingConstant();
    bindingConstant.genericBindings = generic;
    bindingConstant.pptrCurveMapping = objects;
    clip.SetAnimationType(humanoid ? AnimationClip::kHumanoid : AnimationClip::kGeneric);
    // Comes last, when nothing more is written through the pointers into the blob.
    if (!clip.FitMuscleClip())
        return error = "the muscle clip could not be stored", false;
    return true;
}
}  // namespace

// Tells whether a key of an entry is handled by ApplyClipSource. The two must be kept in step: a
// section added there needs its name here as well. The comparison is exact, case included.
bool IsClipSourceKey(const std::string& key)
{
    return key == "sampleRate" || key == "wrapMode" || key == "compressed" || key == "bounds" || key == "rotation" ||
           key == "position" || key == "scale" || key == "float" || key == "events" || key == "muscle";
}

// Applies the sections that are present and leaves the clip's other settings alone. The order of
// the code counts, not the order of keys in the source. On false, errorLine holds the line of the
// last node it was set for, and whatever was applied before the failure stays in the clip.
bool ApplyClipSource(AnimationClip& clip, const YAML::Node& entry, int& errorLine, std::string& error)
{
    // The object list the fields gave, before a curve edit drops the compiled data with it.
    const std::vector<PPtr<Object>> objects = clip.GetBindingConstant().pptrCurveMapping;
    try
    {
        if (entry["rotation"].IsDefined() &&
            !ApplyTransformCurves(clip, entry["rotation"], "m_LocalRotation", 4, errorLine, error))
            return false;
        if (entry["position"].IsDefined() &&
            !ApplyTransformCurves(clip, entry["position"], "m_LocalPosition", 3, errorLine, error))
            return false;
        if (entry["scale"].IsDefined() && !ApplyTransformCurves(clip, entry["scale"], "m_LocalScale", 3, errorLine, error))
            return false;
        // A quaternion and its negation are the same rotation, but interpolating between opposite
        // signs swings the wrong way round. This needs the four components together, so it waits
        // until the rotation curves are set.
        if (clip.GetRotationCurves().size() > 0)
            clip.EnsureQuaternionContinuity();
        if (const YAML::Node floats = entry["float"])
        {
            errorLine = ClipLine(floats);
            if (!floats.IsSequence())
                return error = "expected a list of curves", false;
            for (const YAML::Node& curve : floats)
            {
                errorLine = ClipLine(curve);
                if (!curve.IsMap() || !curve["attribute"].IsScalar() || !curve["classID"].IsScalar())
                    return error = "expected a mapping with \"attribute\", \"classID\" and \"keys\"", false;
                // Converted before the keys are read, so a class ID that is not a number ends in
                // the handler at the bottom, reported at this curve's line.
                const int classID = curve["classID"].as<int>();
                if (classID < 0)
                    return error = "the class ID must be a number from 0", false;
                std::vector<AnimationCurve> value;
                if (!ReadComponentCurves(curve["keys"], 1, value, error))
                    return false;
                // A missing path becomes the empty string, while the transform curves above
                // require one.
                const std::string path = curve["path"].IsDefined() ? curve["path"].Scalar() : "";
                clip.SetCurve(path.c_str(), classID, ScriptReference(), curve["attribute"].Scalar().c_str(), &value[0]);
            }
        }
        if (const YAML::Node events = entry["events"])
        {
            errorLine = ClipLine(events);
            if (!events.IsSequence())
                return error = "expected a list of events", false;
            for (const YAML::Node& e : events)
            {
                errorLine = ClipLine(e);
                if (!e.IsMap() || !e["time"].IsScalar() || !e["functionName"].IsScalar())
                    return error = "expected a mapping with \"time\" and \"functionName\"", false;
                // Only the time and the function name are required. The optional parameters keep
                // the event's defaults when absent, and the event is added after its last
                // conversion, so a bad number never leaves a half-read event in the clip.
                AnimationEvent event;
                event.time = e["time"].as<float>();
                event.functionName = e["functionName"].Scalar();
                if (e["data"].IsDefined())
                    event.data = e["data"].Scalar();
                if (e["floatParameter"].IsDefined())
                    event.floatParameter = e["floatParameter"].as<float>();
                if (e["intParameter"].IsDefined())
                    event.intParameter = e["intParameter"].as<int>();
                clip.AddEvent(event);
            }
        }
        if (const YAML::Node rate = entry["sampleRate"])
        {
            errorLine = ClipLine(rate);
            const float value = rate.as<float>();
            // The negated test refuses NaN as well as zero and negative rates.
            if (!(value > 0))
                return error = "the sample rate must be above 0", false;
            clip.SetSampleRate(value);
        }
        if (const YAML::Node mode = entry["wrapMode"])
        {
            errorLine = ClipLine(mode);
            clip.SetWrapMode(mode.as<int>());
        }
        if (const YAML::Node compressed = entry["compressed"])
        {
            errorLine = ClipLine(compressed);
            clip.SetCompressed(compressed.as<bool>());
        }
        if (const YAML::Node bounds = entry["bounds"])
        {
            errorLine = ClipLine(bounds);
            const YAML::Node c = bounds["center"], x = bounds["extent"];
            // Both vectors must have exactly three numbers, and they are converted before
            // SetBounds runs, so the bounds change completely or not at all.
            if (!bounds.IsMap() || !c.IsSequence() || c.size() != 3 || !x.IsSequence() || x.size() != 3)
                return error = "expected {center: [x, y, z], extent: [x, y, z]}", false;
            clip.SetBounds(AABB(Vector3f(c[0].as<float>(), c[1].as<float>(), c[2].as<float>()),
                                Vector3f(x[0].as<float>(), x[1].as<float>(), x[2].as<float>())));
        }
        // Last: every curve or event edit above drops compiled data.
        if (const YAML::Node muscle = entry["muscle"])
            if (!ApplyMuscleSource(clip, muscle, objects, errorLine, error))
                return false;
    }
    catch (const YAML::Exception&)
    {
        return error = "expected a number", false;
    }
    return true;
}
