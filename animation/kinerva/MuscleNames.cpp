/*
 * Builds the text name of each muscle curve slot and a hash-sorted index from name to slot, and
 * serves the fixed name tables behind them. BuildMuscleCurveNames fills two shared arrays, first
 * the names by slot, then the ids hashed from those names, so it has to run before either array is
 * read. The plug table is independent of that step and builds itself on first request.
 */
#include "animation/kinerva/MuscleNames.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "animation/NameHash.h"

namespace kinerva
{
// Indexed by slot; all entries are empty strings until the build has run.
char s_MuscleCurveNames[kMuscleCurveCount][kMuscleNameCapacity];
// Ordered by hash after the build, so a position here is not a slot; the slot is stored in the
// entry.
MuscleCurveId s_MuscleCurveIds[kMuscleCurveCount];

namespace
{
const char* const kFingerNames[kFingerCount] = {"Thumb", "Index", "Middle", "Ring", "Little"};
// This order is the inner index of the finger slots, four to a finger, so "Spread" of the second
// finger is at offset 4 * 1 + 1 = 5.
const char* const kFingerDofNames[kFingerDofCount] = {"1 Stretched", "Spread", "2 Stretched", "3 Stretched"};
const char* const kHumanBoneNames[kHumanBoneCount] = {
    "Hips",          "LeftUpperLeg",  "RightUpperLeg", "LeftLowerLeg", "RightLowerLeg", "LeftFoot",
    "RightFoot",     "Spine",         "Chest",         "Neck",         "Head",          "LeftShoulder",
    "RightShoulder", "LeftUpperArm",  "RightUpperArm", "LeftLowerArm", "RightLowerArm", "LeftHand",
    "RightHand",     "LeftToes",      "RightToes",     "LeftEye",      "RightEye",      "Jaw"};
// The position is the muscle's index in the pose: the clip code reads slot kFirstMuscleSlot + i
// into m_DoFArray[i], so entry 21, "Left Lower Leg Stretch", names the curve of m_DoFArray[21].
// Reordering the texts would tie names to other muscles.
const char* const kMuscleNames[kMuscleCount] = {
    "Spine Front-Back",
    "Spine Left-Right",
    "Spine Twist Left-Right",
    "Chest Front-Back",
    "Chest Left-Right",
    "Chest Twist Left-Right",
    "Neck Nod Down-Up",
    "Neck Tilt Left-Right",
    "Neck Turn Left-Right",
    "Head Nod Down-Up",
    "Head Tilt Left-Right",
    "Head Turn Left-Right",
    "Left Eye Down-Up",
    "Left Eye In-Out",
    "Right Eye Down-Up",
    "Right Eye In-Out",
    "Jaw Close",
    "Jaw Left-Right",
    "Left Upper Leg Front-Back",
    "Left Upper Leg In-Out",
    "Left Upper Leg Twist In-Out",
    "Left Lower Leg Stretch",
    "Left Lower Leg Twist In-Out",
    "Left Foot Up-Down",
    "Left Foot Twist In-Out",
    "Left Toes Up-Down",
    "Right Upper Leg Front-Back",
    "Right Upper Leg In-Out",
    "Right Upper Leg Twist In-Out",
    "Right Lower Leg Stretch",
    "Right Lower Leg Twist In-Out",
    "Right Foot Up-Down",
    "Right Foot Twist In-Out",
    "Right Toes Up-Down",
    "Left Shoulder Down-Up",
    "Left Shoulder Front-Back",
    "Left Arm Down-Up",
    "Left Arm Front-Back",
    "Left Arm Twist In-Out",
    "Left Forearm Stretch",
    "Left Forearm Twist In-Out",
    "Left Hand Down-Up",
    "Left Hand In-Out",
    "Right Shoulder Down-Up",
    "Right Shoulder Front-Back",
    "Right Arm Down-Up",
    "Right Arm Front-Back",
    "Right Arm Twist In-Out",
    "Right Forearm Stretch",
    "Right Forearm Twist In-Out",
    "Right Hand Down-Up",
    "Right Hand In-Out"};
// Indices into kHumanBoneNames: left foot, right foot, left hand, right hand. The clip code relies
// on the same goal order, treating goals 0 and 1 as the feet.
const int kGoalBones[4] = {5, 6, 17, 18};
// Same order as the seven consecutive slots from which a transform is read: translation first,
// then the quaternion with w last.
const char* const kComponents[7] = {"T.x", "T.y", "T.z", "Q.x", "Q.y", "Q.z", "Q.w"};

// Writes the joined texts into a slot, cut to the slot's capacity and terminated.
void StoreName(int slot, const char* a, const char* b = "", const char* c = "", const char* d = "")
{
    // The hash is later taken from the stored text, so a name that had to be cut is hashed in its
    // cut form.
    std::snprintf(s_MuscleCurveNames[slot], kMuscleNameCapacity, "%s%s%s%s", a, b, c, d);
}

const char* const kPlugNames[kPlugCount] = {
    "T", "Q", "S", "A", "B", "C", "D", "E", "X", "Y", "Z", "W", "Result", "Min", "Max", "Value", "MinMin",
    "MinMax", "MaxMin", "MaxMax", "In", "Out", "RangeA", "RangeB", "RangeC", "RangeD", "RangeE", "WeightA",
    "WeightB", "WeightC", "WeightD", "WeightE", "OutA", "OutB", "OutC", "OutD", "OutE", "Num", "Den", "Rem",
    "DampTime", "DeltaTime", "PreviousValue", "GravityWeight", "SrcRefX", "DstRefX", "SrcPivotX", "DstPivotX",
    "RefWeight", "PivotWeight", "XI", "XO", "Condition", "StateTime", "StateSpeed", "StateExitTime",
    "DoTransition", "NextStateStartTime", "TransitionDuration", "TransitionOffset", "TransitionStartTime",
    "StateMachineWeight", "TransitionTime", "BlendWeight", "StateWeight", "StabilizeFeet", "RootX",
    "LeftFoot.WeightT", "LeftFoot.WeightR", "RightFoot.WeightT", "RightFoot.WeightR", "ComputeSource", "LookAt",
    "LeftFootX", "RightFootX", "LeftFootSpeedT", "LeftFootSpeedQ", "RightFootSpeedT", "RightFootSpeedQ",
    "LeftFootStableT", "LeftFootStableQ", "RightFootStableT", "RightFootStableQ", "RootSpeedT", "RootSpeedQ",
    "RootStableT", "RootStableQ", "LeftFootProjX", "RightFootProjX", "PlantFeet", "LeftFootSafeX",
    "RightFootSafeX", "PositionX", "PositionY", "PositionZ", "QuaternionX", "QuaternionY", "QuaternionZ",
    "QuaternionW", "ScaleX", "ScaleY", "ScaleZ", "DynamicCurve"};
}  // namespace

// These accessors do not check their index; callers keep it within the table's count.
const char* FingerNameAt(int finger) { return kFingerNames[finger]; }
const char* FingerDofNameAt(int dof) { return kFingerDofNames[dof]; }
const char* HumanBoneNameAt(int bone) { return kHumanBoneNames[bone]; }
const char* MuscleNameAt(int muscle) { return kMuscleNames[muscle]; }
int GoalBoneAt(int goal) { return kGoalBones[goal]; }

void BuildMuscleCurveNames()
{
    for (int c = 0; c < 7; ++c)
    {
        StoreName(kMotionSlot + c, "Motion", kComponents[c]);
        StoreName(kRootSlot + c, "Root", kComponents[c]);
    }
    // No separator is added between bone and component: goal 2 with component 3 becomes
    // "LeftHandQ.x" at kFirstGoalSlot + 17.
    for (int g = 0; g < 4; ++g)
        for (int c = 0; c < 7; ++c)
            StoreName(kFirstGoalSlot + 7 * g + c, HumanBoneNameAt(GoalBoneAt(g)), kComponents[c]);
    for (int m = 0; m < kMuscleCount; ++m)
        StoreName(kFirstMuscleSlot + m, MuscleNameAt(m));
    for (int f = 0; f < kFingerCount; ++f)
        for (int d = 0; d < kFingerDofCount; ++d)
        {
            StoreName(kLeftFingerSlot + 4 * f + d, "LeftHand.", FingerNameAt(f), ".", FingerDofNameAt(d));
            StoreName(kRightFingerSlot + 4 * f + d, "RightHand.", FingerNameAt(f), ".", FingerDofNameAt(d));
        }
    // Hashing has to wait until the loops above have stored the names.
    for (int s = 0; s < kMuscleCurveCount; ++s)
        s_MuscleCurveIds[s] = {s, HashName(s_MuscleCurveNames[s])};
    // Sorting by hash allows a binary search on the id. Entries with equal hashes would end up
    // adjacent, in no defined order.
    std::sort(s_MuscleCurveIds, s_MuscleCurveIds + kMuscleCurveCount,
              [](const MuscleCurveId& a, const MuscleCurveId& b) { return a.id < b.id; });
}

const PlugEntry* GetPlugTable()
{
    struct Table
    {
        PlugEntry entries[kPlugCount];
        Table()
        {
            for (int i = 0; i < kPlugCount; ++i)
                entries[i] = {HashName(kPlugNames[i]), kPlugNames[i]};
        }
    };
    // Initialized once, on the first call, and guarded by the language against concurrent first
    // calls. The returned pointer stays valid until static destruction, and entries keep the order
    // of kPlugNames, not that of their hashes.
    static const Table table;
    return table.entries;
}
}  // namespace kinerva
