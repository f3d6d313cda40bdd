/*
 * Clip descriptions written as YAML text go through DataBuilder into a serialized file, and the
 * tests judge that file by loading it back or, when the build is refused, by the error text. Build
 * uses fixed file names, so a later call in a test replaces the output of the earlier one. A
 * loaded object is found by the path "clip" and a file ID that follows the order of the source's
 * objects, from 1. Muscle clips are also sampled, since their curves are spread over streamed,
 * dense and constant storage and are numbered through in that order.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "animation/AnimationClip.h"
#include "animation/NameHash.h"
#include "animation/kinerva/ClipSampling.h"
#include "core/serialize/tests/SerializeTestSupport.h"
#include "tools/databuild/DataBuilder.h"

namespace
{
// Relies on SerializeTest for DataPath and m_Manager: what the builder writes to DataPath("clip")
// is what the manager finds under the plain name "clip".
class ClipSourceTest : public SerializeTest
{
protected:
    // Runs one source through a fresh builder. The error string is overwritten on success as well
    // as on failure, so one string can serve several builds in a test. The text has to be a whole
    // source from "objects:" on, because the line numbers in the expected messages count from its
    // first line.
    bool Build(const std::string& text, std::string& error)
    {
        const std::string path = DataPath("clip.yaml").c_str();
        // The stream is a temporary that dies at the end of this statement, which flushes and
        // closes the file before the builder opens it. A named stream could still hold the text in
        // its buffer during the build.
        std::ofstream(path) << text;
        DataBuilder builder;
        // The second argument is the name the tests later pass to m_Manager and the third is the
        // place of the output; the two have to agree or the built file would not be found.
        const bool built = builder.BuildFile(path, "clip", DataPath("clip").c_str());
        error = builder.GetError();
        return built;
    }
};
}  // namespace

TEST_F(ClipSourceTest, AClipSourceIsBuiltThroughTheClipsOperations)
{
    std::string error;
    // Keys are written with the time first: a rotation key is time, x, y, z, w and a position key
    // is time, x, y, z. The events are out of time order on purpose of the checks below, and the
    // curves end at different times (1 and 2).
    ASSERT_TRUE(Build("objects:\n"
                      "  - class: AnimationClip\n"
                      "    fields: {m_Name: Wave}\n"
                      "    sampleRate: 30\n"
                      "    wrapMode: 2\n"
                      "    compressed: true\n"
                      "    bounds: {center: [0, 1, 0], extent: [1, 2, 3]}\n"
                      "    rotation: [{path: Arm, keys: [[0, 0, 0, 0, 1], [1, 0, 0.7071, 0, 0.7071]]}]\n"
                      "    position: [{path: Arm, keys: [[0, 0, 0, 0], [2, 0, 2, 0]]}]\n"
                      "    float: [{path: '', attribute: m_Enabled, classID: 23, keys: [[0, 1], [1, 0]]}]\n"
                      "    events: [{time: 0.5, functionName: Step, data: left}, {time: 0, functionName: Begin}]\n",
                      error))
        << error;
    // The source gives the clip no id, so it is reached by its place: file ID 1 is the first
    // object. The cast also yields null for an object of another class, which the assertion then
    // catches.
    AnimationClip* clip = dynamic_cast<AnimationClip*>(
        m_Manager->LoadObject(m_Manager->GetInstanceIDFromPathAndFileID("clip", 1)));
    ASSERT_NE(nullptr, clip);
    EXPECT_STREQ("Wave", clip->GetName());
    EXPECT_EQ(30.0f, clip->GetSampleRate());
    EXPECT_EQ(2, clip->GetWrapMode());
    EXPECT_TRUE(clip->GetCompressed());
    EXPECT_EQ(Vector3f(1, 2, 3), clip->GetBounds().m_Extent);
    ASSERT_EQ(1u, clip->GetRotationCurves().size());
    const AnimationCurveQuat& rotation = clip->GetRotationCurves()[0].curve;
    ASSERT_EQ(2, rotation.GetKeyCount());
    EXPECT_NEAR(0.7071f, rotation.GetKey(1).value.y, 0.003f);  // packed when written
    // The range ends with the longest curve: the position's last key is at 2, while the rotation
    // and float curves stop at 1.
    EXPECT_EQ(2.0f, clip->GetRange().second);
    ASSERT_EQ(2u, clip->GetEvents().size());
    // Events come out sorted by time. Begin (time 0) was listed second but is now first, so
    // "left", the data of Step (time 0.5), is found at index 1.
    EXPECT_EQ("Begin", clip->GetEvents()[0].functionName);
    EXPECT_EQ("left", clip->GetEvents()[1].data);
    ASSERT_EQ(1u, clip->GetFloatCurves().size());
    EXPECT_EQ(23, clip->GetFloatCurves()[0].classID);
}

TEST_F(ClipSourceTest, BadKeysStopTheBuildAtTheirLine)
{
    std::string error;
    EXPECT_FALSE(Build("objects:\n"
                       "  - class: AnimationClip\n"
                       "    position:\n"
                       "      - {path: Arm, keys: [[0, 1, 2]]}\n",
                       error));
    EXPECT_NE(std::string::npos, error.find("clip.yaml:4: expected keys of 4 numbers (time first)")) << error;
    // The list is empty, yet the build is refused: the key alone is wrong on a class other than
    // AnimationClip.
    EXPECT_FALSE(Build("objects:\n"
                       "  - class: Mesh\n"
                       "    events: []\n",
                       error));
    EXPECT_NE(std::string::npos, error.find("only animation clips have \"events\"")) << error;
}

// Muscle data compiles into the clip's muscle clip: streamed keys as cubic frames, dense frames,
// constants, one generic binding per curve and each value at the clip's start and stop.
TEST_F(ClipSourceTest, MuscleDataCompilesIntoOneBlockOfTheStoredSize)
{
    std::string error;
    // Four curves result, numbered streamed first (0 and 1), then dense (2), then constant (3).
    // The bindings are matched to them in that order, so m_Speed belongs to the second streamed
    // curve and m_Weight to the constant 7.
    ASSERT_TRUE(Build("objects:\n"
                      "  - class: AnimationClip\n"
                      "    fields: {m_Name: Generic}\n"
                      "    muscle:\n"
                      "      streamed: [{keys: [[0, 0], [1, 2]]}, {keys: [[0.5, 3], [1, 4]]}]\n"
                      "      dense: {sampleRate: 30, frames: [[0], [3], [6]]}\n"
                      "      constant: [7]\n"
                      "      bindings:\n"
                      "        - {path: Arm, attribute: m_Intensity, classID: 108}\n"
                      "        - {path: Arm, attribute: m_Speed, classID: 114}\n"
                      "        - {attribute: m_Enabled, classID: 23}\n"
                      "        - {path: Arm/Hand, attribute: m_Weight, classID: 114}\n",
                      error))
        << error;
    AnimationClip* clip = dynamic_cast<AnimationClip*>(
        m_Manager->LoadObject(m_Manager->GetInstanceIDFromPathAndFileID("clip", 1)));
    ASSERT_NE(nullptr, clip);
    EXPECT_EQ(AnimationClip::kGeneric, clip->GetAnimationType());
    const ClipMuscleConstant* muscle = clip->GetMuscleClip();
    ASSERT_NE(nullptr, muscle);
    // The loaded muscle data has to sit in a single block, with no second one chained on, whose
    // capacity is exactly the size stored with the clip. A stored size that is too small or too
    // large fails here.
    const kinerva::memory::ChainedAllocator::Block* block = clip->GetClipAllocator().GetFirstBlock();
    ASSERT_NE(nullptr, block);
    EXPECT_EQ(nullptr, block->next);
    EXPECT_EQ(clip->GetMuscleClipSize(), block->capacity);

    const Clip& curves = *muscle->m_Clip.Get();
    EXPECT_EQ(2u, curves.m_StreamedClip.curveCount);
    EXPECT_EQ(1u, curves.m_DenseClip.m_CurveCount);
    EXPECT_EQ(3, curves.m_DenseClip.m_FrameCount);
    // Null is the good answer here: the check returns a complaint or nothing.
    EXPECT_EQ(nullptr, kinerva::CheckClipData(curves));
    kinerva::memory::ChainedAllocator scratch;
    kinerva::ClipCache* cache = kinerva::CreateClipCache(curves, 4, scratch);
    ASSERT_NE(nullptr, cache);
    // Worked values per time. At 1/60 the first curve is 2 * 1/60 = 1/30, the second still holds 3
    // because its first key is at 0.5, and the dense one is halfway between frames 0 and 1, so
    // 1.5. At 0.75 the second is halfway from 3 to 4, and the dense curve, whose last frame is at
    // 2/30, stays at 6.
    struct Case
    {
        float time;
        float values[4];
    } cases[] = {
        {0, {0, 3, 0, 7}}, {1 / 60.0f, {1 / 30.0f, 3, 1.5f, 7}}, {0.75f, {1.5f, 3.5f, 6, 7}}, {1, {2, 4, 6, 7}},
    };
    for (const Case& c : cases)
    {
        float out[4];
        kinerva::SampleClip(curves, c.time, *cache, out);
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(c.values[i], out[i], 1e-5f) << "curve " << i << " at " << c.time;
    }

    ASSERT_EQ(4u, muscle->m_ValueArrayDelta.m_Count);
    const ValueDelta* deltas = muscle->m_ValueArrayDelta.m_Data.Get();
    // These repeat the sampled rows for times 0 and 1, the two ends of the clip. The dense curve
    // therefore stops at 6 although its own frames run out long before 1.
    const float starts[4] = {0, 3, 0, 7}, stops[4] = {2, 4, 6, 7};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_NEAR(starts[i], deltas[i].m_Start, 1e-5f) << i;
        EXPECT_NEAR(stops[i], deltas[i].m_Stop, 1e-5f) << i;
    }
    const std::vector<GenericBinding>& bindings = clip->GetBindingConstant().genericBindings;
    ASSERT_EQ(4u, bindings.size());
    EXPECT_EQ(HashName("Arm"), bindings[0].path);
    EXPECT_EQ(HashName("m_Intensity"), bindings[0].attribute);
    EXPECT_EQ(108, bindings[0].classID);
    EXPECT_EQ(HashName("m_Speed"), bindings[1].attribute);
    // The third binding gives no path in the source, which is stored as 0.
    EXPECT_EQ(0u, bindings[2].path);
    EXPECT_EQ(HashName("Arm/Hand"), bindings[3].path);
    const ValueArrayConstant& values = *curves.m_Binding.Get();
    ASSERT_EQ(4u, values.m_ValueArray.m_Count);
    // The clip's value array describes the same curves a second time. Its last entry has to carry
    // the attribute's hash as its ID and the curve's number, 3, as its index, in step with the
    // generic bindings.
    EXPECT_EQ(HashName("m_Weight"), values.m_ValueArray.m_Data.Get()[3].m_ID);
    EXPECT_EQ(3u, values.m_ValueArray.m_Data.Get()[3].m_Index);
}

TEST_F(ClipSourceTest, MuscleDataWithoutABindingPerCurveStopsTheBuild)
{
    std::string error;
    EXPECT_FALSE(Build("objects:\n"
                       "  - class: AnimationClip\n"
                       "    muscle:\n"
                       "      constant: [1, 2]\n"
                       "      bindings: [{attribute: a, classID: 114}]\n",
                       error));
    EXPECT_NE(std::string::npos, error.find("clip.yaml:5: the bindings take 1 curves, the clip has 2")) << error;
    // The second frame has one value where the first has two. The empty binding list does not
    // match the curve count either, yet the message has to be the one about the frames.
    EXPECT_FALSE(Build("objects:\n"
                       "  - class: AnimationClip\n"
                       "    muscle:\n"
                       "      dense: {sampleRate: 30, frames: [[1, 2], [3]]}\n"
                       "      bindings: []\n",
                       error));
    EXPECT_NE(std::string::npos, error.find("every dense frame needs one value per dense curve")) << error;
}

// A transform's position and scale bind three curves and its rotation four, in the clip's curve
// order; a position over a single curve is refused.
TEST_F(ClipSourceTest, TransformBindingsTakeOneCurvePerComponent)
{
    // The second row shows the order at work: the rotation takes curves 0 to 3 and the plain
    // attribute the fifth value, 5. The last two rows are short of curves, with 1 for a position's
    // 3 and 3 for a rotation's 4.
    struct Case
    {
        const char* constants;
        const char* bindings;
        bool builds;
    } cases[] = {
        {"[1, 2, 3]", "[{path: Arm, attribute: m_LocalPosition, classID: 4}]", true},
        {"[0, 0, 0, 1, 5]", "[{attribute: m_LocalRotation, classID: 4}, {attribute: a, classID: 114}]", true},
        {"[1, 1, 1]", "[{attribute: m_LocalScale, classID: 4}]", true},
        {"[1]", "[{path: Arm, attribute: m_LocalPosition, classID: 4}]", false},
        {"[1, 2, 3]", "[{attribute: m_LocalRotation, classID: 4}]", false},
    };
    for (const Case& c : cases)
    {
        std::string error;
        const bool built = Build(std::string("objects:\n"
                                             "  - class: AnimationClip\n"
                                             "    muscle:\n"
                                             "      constant: ") +
                                     c.constants + "\n      bindings: " + c.bindings + "\n",
                                 error);
        EXPECT_EQ(c.builds, built) << c.bindings << ": " << error;
        if (!built)
        {
            // Ties the refusal to the curve count, so that a source rejected for some other reason
            // does not pass as a success.
            EXPECT_NE(std::string::npos, error.find("the bindings take")) << error;
        }
    }
}

// Muscle curves bind by their names: each fills its slot of the clip's index array with its curve,
// root, goal, muscle and finger curves make the clip humanoid, motion curves alone leave it
// generic with its motion at both ends; a name that is no muscle curve, or one bound twice, stops
// the build.
TEST_F(ClipSourceTest, MuscleCurvesBindByNameIntoTheirSlots)
{
    std::string error;
    // The first clip has curves 0 (streamed, RootT.x), 1 (constant 0.5, the arm) and 2 (constant
    // 0.25, a plain attribute). The second clip's seven dense columns are the motion's position
    // and rotation; only the third, MotionT.z, changes, from 0 at time 0 to 1 at time 1.
    ASSERT_TRUE(Build("objects:\n"
                      "  - class: AnimationClip\n"
                      "    fields: {m_Name: Raise}\n"
                      "    muscle:\n"
                      "      streamed: [{keys: [[0, 0], [1, 1]]}]\n"
                      "      constant: [0.5, 0.25]\n"
                      "      bindings: [{muscle: RootT.x}, {muscle: Left Arm Down-Up}, {attribute: held, classID: 114}]\n"
                      "      level: 0.3\n"
                      "      loopTime: true\n"
                      "  - class: AnimationClip\n"
                      "    muscle:\n"
                      "      dense: {sampleRate: 1, frames: [[0, 0, 0, 0, 0, 0, 1], [0, 0, 1, 0, 0, 0, 1]]}\n"
                      "      bindings: [{muscle: MotionT.x}, {muscle: MotionT.y}, {muscle: MotionT.z}, {muscle: MotionQ.x},\n"
                      "                 {muscle: MotionQ.y}, {muscle: MotionQ.z}, {muscle: MotionQ.w}]\n",
                      error))
        << error;
    AnimationClip* clip = dynamic_cast<AnimationClip*>(
        m_Manager->LoadObject(m_Manager->GetInstanceIDFromPathAndFileID("clip", 1)));
    ASSERT_NE(nullptr, clip);
    EXPECT_EQ(AnimationClip::kHumanoid, clip->GetAnimationType());
    const ClipMuscleConstant* muscle = clip->GetMuscleClip();
    ASSERT_NE(nullptr, muscle);
    // The array is indexed by slot and holds curve numbers. Slot 7 follows the seven motion slots
    // and gets curve 0, RootT.x; the arm's slot, 42 + 36 = 78, gets curve 1. Slot 0 belongs to
    // MotionT.x, which this clip does not bind, so it reads -1, as 0 would mean the first curve.
    EXPECT_EQ(0, muscle->m_IndexArray[7]);
    EXPECT_EQ(1, muscle->m_IndexArray[42 + 36]);
    EXPECT_EQ(-1, muscle->m_IndexArray[0]);
    EXPECT_EQ(0.3f, muscle->m_Level);
    // The root at the start; the delta pose leads from the stop (x 1) back to the start (x 0).
    EXPECT_EQ(0.0f, muscle->m_StartX.t.x);
    EXPECT_NEAR(-1.0f, muscle->m_DeltaPose.m_RootX.t.x, 1e-6f);
    const std::vector<GenericBinding>& bindings = clip->GetBindingConstant().genericBindings;
    ASSERT_EQ(3u, bindings.size());
    EXPECT_EQ(HashName("Left Arm Down-Up"), bindings[1].attribute);
    // The source gives a muscle binding no class; the builder supplies class 95 and custom type 8.
    // The plain attribute beside it keeps custom type 0.
    EXPECT_EQ(95, bindings[1].classID);
    EXPECT_EQ(8, bindings[1].customType);
    EXPECT_EQ(0, bindings[2].customType);

    clip = dynamic_cast<AnimationClip*>(m_Manager->LoadObject(m_Manager->GetInstanceIDFromPathAndFileID("clip", 2)));
    ASSERT_NE(nullptr, clip);
    EXPECT_EQ(AnimationClip::kGeneric, clip->GetAnimationType());
    // The motion curves were bound in slot order, so here slot and curve number are the same, 0 to
    // 6.
    for (int slot = 0; slot < 7; ++slot)
        EXPECT_EQ(slot, clip->GetMuscleClip()->m_IndexArray[slot]);
    EXPECT_EQ(0.0f, clip->GetMuscleClip()->m_MotionStartX.t.z);
    EXPECT_EQ(1.0f, clip->GetMuscleClip()->m_MotionStopX.t.z);

    // Both faults are tried against two constants. The duplicate pair matches that count, so the
    // repeated name is its only fault; the unknown name is reported although one binding would
    // also be too few.
    struct
    {
        const char* bindings;
        const char* message;
    } faults[] = {{"[{muscle: Left Arm Sideways}]", "\"Left Arm Sideways\" names no muscle curve"},
                  {"[{muscle: Jaw Close}, {muscle: Jaw Close}]", "the muscle curve \"Jaw Close\" is bound twice"}};
    for (const auto& f : faults)
    {
        EXPECT_FALSE(Build(std::string("objects:\n"
                                       "  - class: AnimationClip\n"
                                       "    muscle:\n"
                                       "      constant: [1, 2]\n"
                                       "      bindings: ") +
                               f.bindings + "\n",
                           error));
        EXPECT_NE(std::string::npos, error.find(f.message)) << error;
    }
}

// An object-reference binding of the muscle clip: its curve indexes the clip's object list (given
// as a field and kept through the curve edits), and a renderer's material slot takes the
// renderer's custom binding.
TEST_F(ClipSourceTest, ReferenceCurvesIndexTheClipsObjectList)
{
    std::string error;
    // The material comes first and so has file ID 1, the clip 2. The reference curve is the
    // constant 0, an index that picks Green from the one-entry list; the colour curve is an
    // ordinary value of 0.5.
    ASSERT_TRUE(Build("objects:\n"
                      "  - class: Material\n"
                      "    id: Green\n"
                      "    fields: {m_Name: Green}\n"
                      "  - class: AnimationClip\n"
                      "    fields: {m_Name: Swap, m_ClipBindingConstant: {pptrCurveMapping: [Green]}}\n"
                      "    float: [{path: '', attribute: m_Enabled, classID: 23, keys: [[0, 1], [1, 0]]}]\n"
                      "    muscle:\n"
                      "      constant: [0, 0.5]\n"
                      "      bindings: [{attribute: 'm_Materials.Array.data[0]', classID: 23, reference: true},\n"
                      "                 {attribute: material._Color.r, classID: 23}]\n",
                      error))
        << error;
    AnimationClip* clip = dynamic_cast<AnimationClip*>(
        m_Manager->LoadObject(m_Manager->GetInstanceIDFromPathAndFileID("clip", 2)));
    ASSERT_NE(nullptr, clip);
    const AnimationClipBindingConstant& constant = clip->GetBindingConstant();
    ASSERT_EQ(1u, constant.pptrCurveMapping.size());
    // The list was written with the source's id "Green"; after loading it has to lead to the very
    // material object in the same file.
    EXPECT_EQ(m_Manager->GetInstanceIDFromPathAndFileID("clip", 1), constant.pptrCurveMapping[0].GetInstanceID());
    ASSERT_EQ(2u, constant.genericBindings.size());
    EXPECT_EQ(1, constant.genericBindings[0].isPPtrCurve);
    EXPECT_EQ(21, constant.genericBindings[0].customType);
    // For a material reference the attribute is the slot number taken from "data[0]", not a hash
    // of the name as for plain attributes.
    EXPECT_EQ(0u, constant.genericBindings[0].attribute);  // the slot
    EXPECT_EQ(0, constant.genericBindings[1].isPPtrCurve);
    EXPECT_EQ(22, constant.genericBindings[1].customType);

    // The second source does have a list, with one null entry (~), and three constants for the
    // position's three components. That leaves the reference flag on a transform as its fault, and
    // not a missing list or a wrong curve count.
    struct
    {
        const char* clip;
        const char* message;
    } faults[] = {{"    muscle:\n"
                   "      constant: [0]\n"
                   "      bindings: [{attribute: 'm_Materials.Array.data[0]', classID: 23, reference: true}]\n",
                   "an object-reference curve needs the clip's object list"},
                  {"    fields: {m_ClipBindingConstant: {pptrCurveMapping: [~]}}\n"
                   "    muscle:\n"
                   "      constant: [0, 0, 0]\n"
                   "      bindings: [{path: Arm, attribute: m_LocalPosition, classID: 4, reference: true}]\n",
                   "a transform has no object-reference curves"}};
    for (const auto& f : faults)
    {
        EXPECT_FALSE(Build(std::string("objects:\n  - class: AnimationClip\n") + f.clip, error));
        EXPECT_NE(std::string::npos, error.find(f.message)) << error;
    }
}
