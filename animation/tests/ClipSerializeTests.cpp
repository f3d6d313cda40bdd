/*
 * Writes animation clips to bytes, reads them into fresh clips and compares the two, then patches
 * chosen bytes to see how the reader takes damaged counts, sizes and flags. FillClip and
 * ThreeKeyRotation supply the content, and the fixture's NewClip supplies the clip objects. Many
 * checks address the stream by fixed byte offsets or search it for a known pattern, so a change to
 * the field order, the alignment or a test clip's name moves what they hit. Other tests cover a
 * corpus of stored clips, the type tree and the memory reserved for the muscle clip.
 */
#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

#include "animation/tests/AnimationTestSupport.h"
#include "foundation/tests/ConsoleCapture.h"

namespace
{
typedef std::vector<uint8_t> Bytes;

// Copies four bytes out instead of casting the pointer, so the offset needs no alignment. The
// caller must keep at + 4 within the data.
int32_t I32(const Bytes& b, size_t at)
{
    int32_t v;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}

// The stream offset after m_Name ("" takes 4 bytes), m_AnimationType and the two flags + align.
constexpr size_t kRotationCurves = 12;

// Turns about the y axis by 0, 90 and 180 degrees; s is about 0.7071, so the middle quaternion
// keeps unit length. A firstTime below 0.5 keeps the keys in ascending order, and a negative one
// provokes the warning about negative times.
QuaternionCurve ThreeKeyRotation(const char* path, float firstTime = 0.0f)
{
    QuaternionCurve c;
    c.path = path;
    const float s = std::sqrt(0.5f);
    c.curve.AddKey(QuaternionKeyframe(firstTime, Quaternionf(0, 0, 0, 1)));
    c.curve.AddKey(QuaternionKeyframe(0.5f, Quaternionf(0, s, 0, s)));
    c.curve.AddKey(QuaternionKeyframe(1.0f, Quaternionf(0, 1, 0, 0)));
    return c;
}

// A clip with every curve kind, bindings and events.
void FillClip(AnimationClip& clip)
{
    clip.GetRotationCurves().push_back(ThreeKeyRotation("Root/Arm"));
    Vector3Curve position;
    position.path = "Root";
    position.curve.AddKey(Vector3Keyframe(0, Vector3f(1, 2, 3)));
    // The two extra vectors differ from each other, so the later key comparison notices if they
    // are swapped or dropped.
    position.curve.AddKey(Vector3Keyframe(2, Vector3f(4, 5, 6), Vector3f(0.5f, 0, 0), Vector3f(0, 0.25f, 0)));
    clip.GetPositionCurves().push_back(position);
    // push_back stored a copy, so the new path reaches only the scale curve: the position curve
    // stays at "Root" and both have the same keys.
    position.path = "Root/Leg";
    clip.GetScaleCurves().push_back(position);
    FloatCurve f;
    f.path = "Root";
    f.attribute = "m_Enabled";
    f.classID = 23;
    f.script.m_InstanceID = 0;
    f.curve = MakeCurve({{0, 1}, {1.5f, 0}});
    f.curve.m_PostInfinity = kCurveRepeat;
    clip.GetFloatCurves().push_back(f);
    PPtrCurve p;
    p.path = "Root";
    p.attribute = "m_Sprite";
    p.classID = 212;
    p.curve.push_back({0.0f, PPtr<Object>()});
    p.curve.push_back({0.75f, PPtr<Object>()});
    clip.GetPPtrCurves().push_back(p);
    AnimationEvent e;
    e.time = 0.25f;
    e.functionName = "Step";
    e.data = "left foot";
    e.floatParameter = 1.5f;
    e.intParameter = -3;
    e.messageOptions = 1;
    clip.AddEvent(e);
    // The event added second has the earlier time, and the round trip expects it at index 0, so
    // the order by time is tested too. It keeps the data and parameters set for "Step".
    e.time = 0.0f;
    e.functionName = "Begin";
    clip.AddEvent(e);
    // Bindings last: adding events drops the compiled data.
    GenericBinding b1{0x11111111u, 0x22222222u, PPtr<Object>(), 4, 1, 0};
    // Unlike b1, this one has its last byte, isPPtrCurve, set, which the round trip looks for at
    // index 1.
    GenericBinding b2{0x33333333u, 0x44444444u, PPtr<Object>(), 23, 0, 1};
    clip.GetBindingConstant().genericBindings = {b1, b2};
    clip.SetSampleRate(30);
    clip.SetWrapMode(2);
    clip.SetBounds(AABB(Vector3f(1, 2, 3), Vector3f(4, 5, 6)));
}

// Compares the keys bit by bit, which is stricter than comparing floats: 0.0 and -0.0 count as
// different. It therefore suits only curves stored raw, not packed ones. Two empty arrays are
// equal without a memcmp on pointers that may be null.
template <class Key>
bool SameKeys(const dynamic_array<Key>& a, const dynamic_array<Key>& b)
{
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(Key)) == 0);
}
}  // namespace

// Adds nothing to ClipTest; it only gives these tests a suite name of their own.
class ClipSerialize : public ClipTest
{
};

TEST_F(ClipSerialize, EveryCurveKindEventsAndTheDefaultMuscleClipRoundTrip)
{
    AnimationClip* clip = NewClip();
    FillClip(*clip);
    const Bytes bytes = WriteAnimationClipBytes(*clip);
    AnimationClip* back = NewClip();
    ASSERT_TRUE(ReadAnimationClipBytes(*back, bytes));
    // Equal bytes after a second write cover every stored field at once, but would miss a field
    // that writer and reader both leave out. The field checks below close that gap for the values
    // FillClip sets.
    EXPECT_EQ(bytes, WriteAnimationClipBytes(*back));

    ASSERT_EQ(1u, back->GetRotationCurves().size());
    EXPECT_EQ("Root/Arm", back->GetRotationCurves()[0].path);
    EXPECT_TRUE(SameKeys(clip->GetRotationCurves()[0].curve.m_Curve, back->GetRotationCurves()[0].curve.m_Curve));
    EXPECT_TRUE(SameKeys(clip->GetPositionCurves()[0].curve.m_Curve, back->GetPositionCurves()[0].curve.m_Curve));
    EXPECT_EQ("Root/Leg", back->GetScaleCurves()[0].path);
    ASSERT_EQ(1u, back->GetFloatCurves().size());
    EXPECT_EQ("m_Enabled", back->GetFloatCurves()[0].attribute);
    EXPECT_EQ(23, back->GetFloatCurves()[0].classID);
    EXPECT_EQ(kCurveRepeat, back->GetFloatCurves()[0].curve.m_PostInfinity);
    EXPECT_TRUE(SameKeys(clip->GetFloatCurves()[0].curve.m_Curve, back->GetFloatCurves()[0].curve.m_Curve));
    ASSERT_EQ(2u, back->GetPPtrCurves()[0].curve.size());
    EXPECT_EQ(0.75f, back->GetPPtrCurves()[0].curve[1].time);
    ASSERT_EQ(2u, back->GetBindingConstant().genericBindings.size());
    EXPECT_EQ(0x44444444u, back->GetBindingConstant().genericBindings[1].attribute);
    EXPECT_EQ(1, back->GetBindingConstant().genericBindings[1].isPPtrCurve);
    ASSERT_EQ(2u, back->GetEvents().size());
    EXPECT_EQ("Begin", back->GetEvents()[0].functionName);
    EXPECT_EQ("left foot", back->GetEvents()[1].data);
    EXPECT_EQ(-3, back->GetEvents()[1].intParameter);
    EXPECT_EQ(1, back->GetEvents()[1].messageOptions);
    EXPECT_EQ(30.0f, back->GetSampleRate());
    EXPECT_EQ(2, back->GetWrapMode());
    EXPECT_EQ(Vector3f(4, 5, 6), back->GetBounds().m_Extent);

    // A clip without a muscle clip writes a complete default one.
    AnimationClip* plain = NewClip();
    // The result is dropped on purpose: the check below shows that writing leaves the source clip
    // without a muscle clip.
    WriteAnimationClipBytes(*plain);
    EXPECT_EQ(nullptr, plain->GetMuscleClip());  // its stored size is still 0
    AnimationClip* read = NewClip();
    ASSERT_TRUE(ReadAnimationClipBytes(*read, WriteAnimationClipBytes(*plain)));
    // The first read had a stored muscle clip size of 0. Repeating it on a clip that already has a
    // muscle clip takes the other starting state.
    read->CreateMuscleClip(sizeof(ClipMuscleConstant));  // gives the read a place to land
    ASSERT_TRUE(ReadAnimationClipBytes(*read, WriteAnimationClipBytes(*plain)));
}

TEST_F(ClipSerialize, TheDefaultMuscleClipAndItsLoopTimeByte)
{
    ClipMuscleConstant defaults;
    EXPECT_EQ(134, (int)std::count(defaults.m_IndexArray, defaults.m_IndexArray + 134, -1));
    EXPECT_EQ(1.0f, defaults.m_StopTime);
    EXPECT_TRUE(defaults.m_KeepOriginalPositionY);
    EXPECT_FALSE(defaults.m_LoopTime);
    EXPECT_TRUE(defaults.m_Clip.IsNull());

    AnimationClip* clip = NewClip();
    ClipMuscleConstant* muscle = clip->CreateMuscleClip(4096);
    ASSERT_NE(nullptr, muscle);
    // Values unlike the defaults (-1 in the index array) prove that the patched stream is really
    // read, while entry 133 below must still show the default.
    muscle->m_IndexArray[5] = 7;
    muscle->m_StartTime = 0.25f;
    Bytes bytes = WriteAnimationClipBytes(*clip);
    // The written muscle clip has a Clip and an empty binding now; find m_LoopTime through the
    // flags' stored pattern: m_Mirror 0, m_LoopTime 0, m_LoopBlend 0, ..., m_KeepOriginalPositionY 1.
    const uint8_t flags[10] = {0, 0, 0, 0, 0, 0, 0, 1, 0, 0};
    auto at = std::search(bytes.begin(), bytes.end(), flags, flags + 10);
    ASSERT_NE(bytes.end(), at);
    // m_LoopTime is the second of the ten flag bytes, hence the + 1. The search stops at the first
    // match, so an equal run of bytes earlier in the stream would send the patch elsewhere.
    const size_t loopTime = (size_t)(at - bytes.begin()) + 1;
    // The expected results follow the lowest bit of the stored byte, not whether it is nonzero: 3
    // (binary 11) reads as true, 2 (binary 10) as false.
    for (const auto& c : {std::pair<uint8_t, bool>{3, true}, {2, false}, {1, true}})
    {
        Bytes changed = bytes;
        changed[loopTime] = c.first;
        AnimationClip* read = NewClip();
        ASSERT_TRUE(ReadAnimationClipBytes(*read, changed));
        ASSERT_NE(nullptr, read->GetMuscleClip());
        EXPECT_EQ(c.second, read->GetMuscleClip()->m_LoopTime) << (int)c.first;
        EXPECT_EQ(7, read->GetMuscleClip()->m_IndexArray[5]);
        EXPECT_EQ(-1, read->GetMuscleClip()->m_IndexArray[133]);
        EXPECT_EQ(0.25f, read->GetMuscleClip()->m_StartTime);
        // The test gave the muscle clip no Clip of its own, yet the read one must have it along
        // with a binding whose value array is empty.
        ASSERT_NE(nullptr, read->GetMuscleClip()->m_Clip.Get());
        ASSERT_NE(nullptr, read->GetMuscleClip()->m_Clip->m_Binding.Get());
        EXPECT_EQ(0u, read->GetMuscleClip()->m_Clip->m_Binding->m_ValueArray.m_Count);
    }
}

// Pins the byte layout itself, which a round trip can't do: a writer and reader that changed
// together would still agree with each other.
TEST_F(ClipSerialize, StreamLayoutOfRotationsAndBindings)
{
    AnimationClip* clip = NewClip();
    clip->GetRotationCurves().push_back(ThreeKeyRotation("A"));
    const Bytes plain = WriteAnimationClipBytes(*clip);
    // Offsets from here: curve count at 12, key count at 16, keys from 20 to 176, infinity modes
    // at 176 and 180, path length at 184, 'A' at 188 and, after three bytes of padding, the
    // compressed curve count at 192.
    EXPECT_EQ(1, I32(plain, kRotationCurves));
    EXPECT_EQ(3, I32(plain, kRotationCurves + 4));
    // Three raw 52-byte keys, then the two infinity modes and the path "A".
    EXPECT_EQ(0.5f, *reinterpret_cast<const float*>(plain.data() + kRotationCurves + 8 + 52));
    EXPECT_EQ(kCurveClamp, I32(plain, kRotationCurves + 8 + 3 * 52));
    EXPECT_EQ(1, I32(plain, kRotationCurves + 8 + 3 * 52 + 8));
    EXPECT_EQ('A', plain[kRotationCurves + 8 + 3 * 52 + 12]);
    EXPECT_EQ(0, I32(plain, kRotationCurves + 8 + 3 * 52 + 16));  // no compressed curves

    clip->SetCompressed(true);
    const Bytes packed = WriteAnimationClipBytes(*clip);
    // Compression moves the curve from the plain list to the compressed one. The plain list
    // shrinks to its zero count, so the compressed count follows directly at 16 instead of at 192.
    EXPECT_EQ(0, I32(packed, kRotationCurves));
    EXPECT_EQ(1, I32(packed, kRotationCurves + 4));
    AnimationClip* back = NewClip();
    ASSERT_TRUE(ReadAnimationClipBytes(*back, packed));
    ASSERT_EQ(1u, back->GetRotationCurves().size());
    const AnimationCurveQuat& keys = back->GetRotationCurves()[0].curve;
    ASSERT_EQ(3, keys.GetKeyCount());
    EXPECT_FLOAT_EQ(0.5f, keys.GetKey(1).time);
    // Packing the quaternions loses precision, so the components are compared with a tolerance
    // instead of exactly.
    EXPECT_NEAR(std::sqrt(0.5f), keys.GetKey(1).value.y, 0.003f);
    EXPECT_NEAR(1.0f, keys.GetKey(2).value.y, 0.003f);
    EXPECT_EQ("A", back->GetRotationCurves()[0].path);

    // Two bindings: 16 bytes each in memory; in the stream the script reference takes its two
    // words (file and path ID), so 20 bytes each, end to end without padding or alignment.
    static_assert(sizeof(GenericBinding) == 16, "path, attribute, script ID, class ID and two bytes");
    AnimationClip* none = NewClip();
    AnimationClip* two = NewClip();
    two->GetBindingConstant().genericBindings = {{1, 2, PPtr<Object>(), 3, 4, 5}, {6, 7, PPtr<Object>(), 8, 9, 1}};
    const Bytes withBindings = WriteAnimationClipBytes(*two);
    // An empty binding list already stores its count, so two bindings add only 2 * 20 = 40 bytes.
    EXPECT_EQ(WriteAnimationClipBytes(*none).size() + 40, withBindings.size());
    // The count takes 4 bytes and the bindings 40. In each binding the class ID takes two bytes,
    // low byte first, and the two single bytes follow at once: 3, 0, 4, 5 ends the first. The 5
    // shows that the last byte is stored as it is, not reduced to 0 or 1.
    const uint8_t expected[44] = {2, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 4, 5,
                                  6, 0, 0, 0, 7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 8, 0, 9, 1};
    EXPECT_NE(withBindings.end(), std::search(withBindings.begin(), withBindings.end(), expected, expected + 44));
}

// Both curves start at -0.5, yet one write must give one message, so the expected number follows
// the writes and not the curves.
TEST_F(ClipSerialize, NegativeTimeKeysAreReportedOncePerCompressedWrite)
{
    AnimationClip* clip = NewClip("Walk");
    clip->GetRotationCurves().push_back(ThreeKeyRotation("A", -0.5f));
    clip->GetRotationCurves().push_back(ThreeKeyRotation("B", -0.5f));
    const char* message =
        "Animation Clip Walk contains negative time keys. This may cause your animation to look wrong, as negative "
        "time keys are not supported in compressed animation clips!";
    {
        // This capture ends with its block, so the plain write is counted apart from the
        // compressed ones below.
        ConsoleCapture console;
        WriteAnimationClipBytes(*clip);
        EXPECT_EQ(0u, console.CountContaining("negative time keys"));
    }
    clip->SetCompressed(true);
    ConsoleCapture console;
    const Bytes bytes = WriteAnimationClipBytes(*clip);
    // A second write of the same clip must warn again, which makes the count 2.
    WriteAnimationClipBytes(*clip);
    EXPECT_EQ(2u, console.CountContaining(message));
    // The packed times come back shifted up by the first key's distance below 0.
    AnimationClip* back = NewClip();
    ASSERT_TRUE(ReadAnimationClipBytes(*back, bytes));
    EXPECT_FLOAT_EQ(0.0f, back->GetRotationCurves()[0].curve.GetKey(0).time);
    // The keys at -0.5, 0.5 and 1 move up by 0.5 to 0, 1 and 1.5, so their spacing is kept.
    EXPECT_FLOAT_EQ(1.5f, back->GetRotationCurves()[0].curve.GetKey(2).time);
}

// A count is only a claim about the bytes that follow. Each case makes one claim larger than the
// data can hold, or negative, and expects one message and a clip left empty.
TEST_F(ClipSerialize, CountsPastTheDataRefuseTheClipByName)
{
    AnimationClip* clip = NewClip("Run");
    FillClip(*clip);
    clip->SetCompressed(true);
    const Bytes good = WriteAnimationClipBytes(*clip);
    // The name takes 8 bytes: the rotation lists start at 16.
    struct Case
    {
        const char* what;
        // Offset of the damaged word, except that 0 and 1 are markers for the two cases that patch
        // the packed times in the loop; these don't use value.
        size_t at;
        int32_t value;
    };
    const Case cases[] = {
        {"plain rotation count", 16, 1000000},
        {"compressed rotation count", 20, 0x7FFFFFFF},
        {"negative count", 20, -1},
        {"packed times item count", 0, 0},  // filled below
        {"packed times without bits", 1, 0},
    };
    for (const Case& c : cases)
    {
        // Each case starts from the intact bytes again, so damage doesn't add up.
        Bytes bad = good;
        if (c.at == 1)
        {
            // A huge time count with bit size 0 needs no bytes of its own: the quaternions bound it.
            const int32_t items = 0x7FFFFFFF;
            // The compressed curve starts at 24 and its path takes 12 bytes, which puts the item
            // count at 36 and the bit size another 12 bytes on, at 48.
            std::memcpy(bad.data() + 24 + 12, &items, 4);
            bad[24 + 12 + 12] = 0;  // m_Times.m_BitSize after its 3 data bytes and padding
        }
        else if (c.at == 0)
        {
            // m_Times.m_NumItems after the compressed curve's path "Root/Arm" (4 + 8 bytes).
            const int32_t items = 1000;
            std::memcpy(bad.data() + 24 + 12, &items, 4);
        }
        else
            std::memcpy(bad.data() + c.at, &c.value, 4);
        ConsoleCapture console;
        AnimationClip* read = NewClip();
        ReadAnimationClipBytes(*read, bad);
        // The reading clip was made without a name, so 'Run' must come from the stream. That works
        // because the name is stored ahead of all the damaged words.
        EXPECT_EQ(1u, console.CountContaining("AnimationClip 'Run' can not be loaded")) << c.what;
        EXPECT_TRUE(read->GetRotationCurves().empty()) << c.what;
        // Events and the muscle clip are checked as well, so a refused clip can't pass with only
        // its rotation curves empty.
        EXPECT_TRUE(read->GetEvents().empty()) << c.what;
        EXPECT_EQ(nullptr, read->GetMuscleClip()) << c.what;
    }
}

// The array in memory holds 134 entries. Surplus stored entries must be skipped, not written
// behind it, and the reader must still go past them to find the next field.
TEST_F(ClipSerialize, FixedArraysKeepTheirCapacityAndReadPastTheRest)
{
    AnimationClip* clip = NewClip();
    clip->CreateMuscleClip(4096);
    Bytes bytes = WriteAnimationClipBytes(*clip);
    // m_IndexArray: the count 134 followed by 134 times -1; give it 136 entries.
    int32_t pattern[3] = {134, -1, -1};
    auto at = std::search(bytes.begin(), bytes.end(), reinterpret_cast<uint8_t*>(pattern),
                          reinterpret_cast<uint8_t*>(pattern) + 12);
    ASSERT_NE(bytes.end(), at);
    // Kept as an offset because the insert below may move the buffer and invalidate the iterator.
    const size_t count = (size_t)(at - bytes.begin());
    const int32_t more = 136;
    std::memcpy(bytes.data() + count, &more, 4);
    const int32_t extra[2] = {9, 9};
    // The two surplus entries go right after the 134 real ones. Their 8 bytes shift the rest by a
    // multiple of four, so the alignment of later fields holds.
    bytes.insert(bytes.begin() + (ptrdiff_t)(count + 4 + 134 * 4), reinterpret_cast<const uint8_t*>(extra),
                 reinterpret_cast<const uint8_t*>(extra) + 8);
    AnimationClip* read = NewClip();
    ASSERT_TRUE(ReadAnimationClipBytes(*read, bytes));
    EXPECT_EQ(-1, read->GetMuscleClip()->m_IndexArray[133]);
    // Equal output shows that the 9s were dropped and that every field after the array was read
    // from its right place.
    EXPECT_EQ(WriteAnimationClipBytes(*clip), WriteAnimationClipBytes(*read));
}

// With the size stored in the stream, the reader can reserve the memory up front, so the muscle
// clip and all it points to lie in one block.
TEST_F(ClipSerialize, TheMuscleClipLandsInOneReservedBlock)
{
    AnimationClip* clip = NewClip();
    ClipMuscleConstant* muscle = clip->CreateMuscleClip(8192);
    ASSERT_NE(nullptr, muscle);
    // Give the Clip some dense samples before writing.
    Clip* c = blob_detail::NewRecord<Clip>(clip->GetClipAllocator(), 4);
    // The Clip and its samples come from the clip's own allocator, like the muscle clip that
    // points to them.
    muscle->m_Clip.Set(c);
    float* samples = blob_detail::NewArray<float>(clip->GetClipAllocator(), 100, 4);
    for (int i = 0; i < 100; ++i)
        samples[i] = (float)i;
    // The count has to match the 100 floats allocated above.
    c->m_DenseClip.m_SampleArray.m_Count = 100;
    c->m_DenseClip.m_SampleArray.m_Data.Set(samples);
    const Bytes bytes = WriteAnimationClipBytes(*clip);
    // A stored size of 8192 (m_MuscleClipSize) reserves one block of that size before the read.
    AnimationClip* read = NewClip();
    ASSERT_TRUE(ReadAnimationClipBytes(*read, bytes));
    const kinerva::memory::ChainedAllocator::Block* block = read->GetClipAllocator().GetFirstBlock();
    ASSERT_NE(nullptr, block);
    EXPECT_EQ(8192u, block->capacity);
    EXPECT_EQ(nullptr, block->next);
    ClipMuscleConstant* readMuscle = read->GetMuscleClip();
    ASSERT_NE(nullptr, readMuscle);
    // The muscle clip is the first record in the block, so its address is the start of the block's
    // data.
    EXPECT_EQ(block->data, reinterpret_cast<uint8_t*>(readMuscle));
    EXPECT_EQ(99.0f, readMuscle->m_Clip->m_DenseClip.m_SampleArray[99]);
}

// Every seed of the fuzz corpus reads back whole; every byte of it changed in turn, and every
// truncation at a word boundary, reads without a fault, and what was accepted writes again.
TEST_F(ClipSerialize, DamagedSeedsReadSafely)
{
    for (const char* name : {"empty.clip", "full.clip", "compressed.clip"})
    {
        std::ifstream in(std::string(QUARN_ANIMATION_FUZZ_CORPUS) + "/" + name, std::ios::binary);
        // The extra parentheses around the first argument keep this from being parsed as a
        // function declaration.
        const Bytes seed((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_FALSE(seed.empty()) << name;
        AnimationClip* clip = NewClip();
        ASSERT_TRUE(ReadAnimationClipBytes(*clip, seed)) << name;
        // The seeds must match the writer's output byte for byte, so a change to the stored format
        // needs new seeds.
        EXPECT_EQ(seed, WriteAnimationClipBytes(*clip)) << name;
        ConsoleCapture quiet;
        for (size_t at = 0; at < seed.size(); ++at)
        {
            Bytes bad = seed;
            // The 0x80 bit keeps the mask from being 0, so the byte really changes, while the low
            // bits vary with the position: offset 5 gives 0x85, offset 256 gives 0x80 again.
            bad[at] ^= (uint8_t)(0x80 | at);
            AnimationClip* read = NewClip();
            // A changed byte may still make a valid clip, so either answer is accepted here; a
            // truncated seed below must be refused.
            if (ReadAnimationClipBytes(*read, bad))
                WriteAnimationClipBytes(*read);
            read->GetRange();
            DeleteObject(read);
            // The clip just deleted is the last in the fixture's list. Taking it out keeps the
            // fixture from handling a dead pointer, and deleting inside the loop keeps one clip
            // per byte from piling up.
            m_Clips.pop_back();
        }
        // Starts with an empty stream and stops short of the full length, which is valid.
        for (size_t length = 0; length < seed.size(); length += 4)
        {
            AnimationClip* read = NewClip();
            EXPECT_FALSE(ReadAnimationClipBytes(*read, Bytes(seed.begin(), seed.begin() + (ptrdiff_t)length)));
            DeleteObject(read);
            m_Clips.pop_back();
        }
    }
}

TEST_F(ClipSerialize, TheTypeTreeNamesTheStoredForm)
{
    AnimationClip* clip = NewClip();
    TypeTree tree;
    BuildObjectTypeTree(*clip, tree, 0);
    EXPECT_EQ("Base", std::string(tree.m_Name.c_str()));
    EXPECT_EQ("AnimationClip", std::string(tree.m_Type.c_str()));
    EXPECT_EQ(4, tree.m_Version);
    // Finds a direct child by name, or returns null. The return type is spelled out because the
    // two return statements would otherwise deduce different types.
    const auto child = [](const TypeTree& node, const char* name) -> const TypeTree* {
        for (const TypeTree& c : node.m_Children)
            if (c.m_Name == name)
                return &c;
        return nullptr;
    };
    const TypeTree* compressed = child(tree, "m_Compressed");
    ASSERT_NE(nullptr, compressed);
    // Masked so that other flags on the node don't matter.
    EXPECT_EQ(0x10u, compressed->m_MetaFlag & 0x10u);
    const TypeTree* muscle = child(tree, "m_MuscleClip");
    ASSERT_NE(nullptr, muscle);
    EXPECT_EQ("ClipMuscleConstant", std::string(muscle->m_Type.c_str()));
    EXPECT_EQ(2, muscle->m_Version);
    // An offset pointer appears as a node of its own, with the type it points to one level down in
    // "data".
    const TypeTree* pointer = child(*muscle, "m_Clip");
    ASSERT_NE(nullptr, pointer);
    EXPECT_EQ("OffsetPtr", std::string(pointer->m_Type.c_str()));
    ASSERT_NE(nullptr, child(*pointer, "data"));
    EXPECT_EQ("Clip", std::string(child(*pointer, "data")->m_Type.c_str()));
    const TypeTree* index = child(*muscle, "m_IndexArray");
    ASSERT_NE(nullptr, index);
    EXPECT_EQ("staticvector", std::string(index->m_Type.c_str()));
    for (const char* name : {"m_RotationCurves", "m_CompressedRotationCurves", "m_PositionCurves", "m_ScaleCurves",
                             "m_FloatCurves", "m_PPtrCurves", "m_SampleRate", "m_WrapMode", "m_Bounds",
                             "m_MuscleClipSize", "m_ClipBindingConstant", "m_Events"})
        EXPECT_NE(nullptr, child(tree, name)) << name;
}

// A stored muscle-clip size far past the data reserves only what the rest of the stream could need.
TEST_F(ClipSerialize, ADamagedMuscleClipSizeReservesABoundedBlock)
{
    AnimationClip* clip = NewClip();
    clip->CreateMuscleClip(4096);
    Bytes bytes = WriteAnimationClipBytes(*clip);
    // An unnamed clip without curves: name 4, type 4, flags 4, six counts, rate, wrap mode, bounds.
    constexpr size_t kMuscleClipSize = 12 + 24 + 4 + 4 + 24;
    // Guards the offset: if the layout shifts, the test stops here instead of damaging some other
    // field.
    ASSERT_EQ(4096, I32(bytes, kMuscleClipSize));
    const uint32_t huge = 0xF0000000u;
    std::memcpy(bytes.data() + kMuscleClipSize, &huge, 4);
    AnimationClip* read = NewClip();
    ASSERT_TRUE(ReadAnimationClipBytes(*read, bytes));
    ASSERT_NE(nullptr, read->GetClipAllocator().GetFirstBlock());
    // The limit is 1 MiB, while the stored size claims almost 4 GiB.
    EXPECT_LT(read->GetClipAllocator().GetFirstBlock()->capacity, 1u << 20);
    // Only the reservation is limited; the stored size itself is kept as read.
    EXPECT_EQ(huge, read->GetMuscleClipSize());
    EXPECT_NE(nullptr, read->GetMuscleClip());
}
