#pragma once

#include <cstdint>

// The fixed vocabularies of the animator runtime: the 134 muscle curve slots of a humanoid clip
// (motion, root, goals, body muscles, fingers) with their names and name ids, and the 103 plug
// names whose ids the evaluation looks values up by.

namespace kinerva
{
constexpr int kMuscleCurveCount = 134;
constexpr int kMotionSlot = 0;
constexpr int kRootSlot = 7;
constexpr int kFirstGoalSlot = 14;  // goal g at 14 + 7g
constexpr int kFirstMuscleSlot = 42;
constexpr int kLeftFingerSlot = 94;
constexpr int kRightFingerSlot = 114;
constexpr int kMuscleNameCapacity = 128;

constexpr int kFingerCount = 5;
constexpr int kFingerDofCount = 4;
constexpr int kHumanBoneCount = 24;
constexpr int kMuscleCount = 52;

struct MuscleCurveId
{
    int32_t slot;
    uint32_t id;
};

extern char s_MuscleCurveNames[kMuscleCurveCount][kMuscleNameCapacity];
extern MuscleCurveId s_MuscleCurveIds[kMuscleCurveCount];

// Fills both tables (the ids sorted ascending); the name hash table must be built first.
void BuildMuscleCurveNames();

const char* FingerNameAt(int finger);
const char* FingerDofNameAt(int dof);
const char* HumanBoneNameAt(int bone);
const char* MuscleNameAt(int muscle);
// The human bone of goal g (LeftFoot, RightFoot, LeftHand, RightHand).
int GoalBoneAt(int goal);

constexpr int kPlugCount = 103;
constexpr int kGravityWeightPlug = 43;

struct PlugEntry
{
    uint32_t id;
    const char* name;
};

// The 103 plug entries; the first call fills them (safely from several threads).
const PlugEntry* GetPlugTable();
inline uint32_t PlugId(int index) { return GetPlugTable()[index].id; }
}  // namespace kinerva
