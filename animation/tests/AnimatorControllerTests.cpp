/*
 * Builds small controller constants in memory, hands them to AnimatorController objects and checks
 * what the asset makes of them: it is stored, written and read back, played, or refused with a
 * console message. The fixture's arena supplies the constants, and SetController turns them into
 * the asset that GetAsset returns, or null when an index is out of range. The remaining tests look
 * at process-wide tables: the class registry, filled through the animation module's entry, and the
 * field name conversions used for older files.
 */
#include <gtest/gtest.h>

#include "animation/AnimationClipBytes.h"
#include "animation/AnimatorController.h"
#include "animation/kinerva/tests/ControllerTestSupport.h"
#include "animation/tests/AnimationTestSupport.h"
#include "core/EngineClasses.h"
#include "core/serialize/ConversionRegistry.h"
#include "foundation/ModuleTable.h"
#include "foundation/tests/ConsoleCapture.h"
#include "foundation/tests/FreshProcess.h"

using namespace kinerva;
using namespace kinerva_test;

namespace
{
// Owns the controllers a test makes through NewController and the arena its constants are built
// in. The googletest framework constructs a new fixture for each test, so neither carries over to
// the next one.
class ControllerAssetTest : public ClipTest
{
protected:
    void TearDown() override
    {
        // The controllers go before the base teardown, because they refer to clips that were made
        // through NewClip.
        for (AnimatorController* c : m_Controllers)
            DeleteObject(c);
        ClipTest::TearDown();
    }
    AnimatorController* NewController(const char* name)
    {
        auto* c = static_cast<AnimatorController*>(
            CreateObjectOfClass(AnimatorController::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        // The name is set before any SetController call, since the refusal messages quote it.
        c->SetName(name);
        m_Controllers.push_back(c);
        return c;
    }
    // Two states playing clips 0 and 1 of the list; "Go" moves from the first to the second in 0.25.
    ControllerConstant* TwoStates(uint32_t destination = 1)
    {
        ValueArrayConstant* parameters = MakeParameters(m_Arena, {{"Go", kTriggerType}, {"Speed", kFloatType}});
        std::vector<StateConstant*> states;
        for (uint32_t j = 0; j < 2; ++j)
        {
            BlendTreeConstant* tree = CreateSingleClipBlendTree(j, m_Arena);
            TransitionConstant* go = MakeTransition(m_Arena, destination, 0.25f, {{kConditionIf, "Go", 0, 0}});
            const uint32_t id = HashName(j == 0 ? "Idle" : "Walk");
            // Both states are passed a transition pointer, but the count is 1 for j == 0 and 0 for
            // j == 1. So "Idle" can leave on "Go" while "Walk" has no way out, and a bad
            // destination argument is reached through "Idle" alone. The blend tree of state j
            // plays clip j, so the clip list needs at least two entries.
            states.push_back(CreateStateConstantRuntime(&go, j == 0 ? 1 : 0, 1, true, false, 0, &tree, 1, id, id, 0,
                                                        true, m_Arena));
        }
        StateMachineConstant* machine = CreateStateMachineConstantRuntime(states.data(), 2, 0, nullptr, 0, 1, m_Arena);
        LayerConstant* layer = CreateLayerConstantRuntime(0, 0, m_Arena);
        layer->m_DefaultWeight = 1;
        return CreateControllerConstantRuntime(1, &layer, 1, &machine, parameters, CreateValueArray(*parameters, m_Arena),
                                               m_Arena);
    }
    std::vector<PPtr<AnimationClip>> TwoClips() { return {PPtr<AnimationClip>(NewClip("a")), PPtr<AnimationClip>(NewClip("b"))}; }

    memory::ChainedAllocator m_Arena;
    std::vector<AnimatorController*> m_Controllers;
};
}  // namespace

TEST_F(ControllerAssetTest, ReadsIntoOneBlockAndPlays)
{
    EXPECT_EQ(nullptr, CreateObjectOfClass(RuntimeAnimatorController::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    AnimatorController* controller = NewController("Moves");
    controller->SetController(TwoStates(), {{HashName("Idle"), "Idle"}, {HashName("Walk"), "Walk"}}, TwoClips());
    ASSERT_NE(nullptr, controller->GetAsset());
    const auto* block = controller->GetArena().GetFirstBlock();
    ASSERT_NE(nullptr, block);
    // The whole constant must fit one arena block with no second one chained on, and the next
    // check wants that block's capacity to equal the reported controller size exactly.
    EXPECT_EQ(nullptr, block->next);
    EXPECT_EQ(controller->GetControllerSize(), block->capacity);
    EXPECT_EQ("Walk", controller->StringFromID(HashName("Walk")));
    EXPECT_EQ("", controller->StringFromID(12345));
    EXPECT_EQ(2u, controller->GetAnimationClips().size());

    // Written and read again, the constant steps through its transition.
    AnimatorController* copy = NewController("Copy");
    ASSERT_TRUE(ReadObjectBytes(*copy, WriteObjectBytes(*controller)));
    ASSERT_NE(nullptr, copy->GetAsset());
    EXPECT_EQ(nullptr, copy->GetArena().GetFirstBlock()->next);
    Player player;
    player.Bind(*copy->GetAsset());
    player.Step(0.5f);
    // "Go" is still unset here, so this step just advances the first state; its m_Time is expected
    // to be half of the 0.5 step.
    EXPECT_FLOAT_EQ(0.25f, player.output->m_Current.m_Time);
    player.SetBool("Go", true);
    // One step starts the transition and must still report it as running; the next one completes
    // it, making state 1 current. By then the trigger has been used up, so "Go" reads false
    // without the test resetting it.
    player.Step(0.5f);
    EXPECT_TRUE(player.machine->m_InTransition);
    player.Step(0.5f);
    EXPECT_EQ(1u, player.machine->m_CurrentStateIndex);
    EXPECT_FALSE(player.GetBool("Go"));
}

TEST_F(ControllerAssetTest, BadIndicesRefuseTheAsset)
{
    ConsoleCapture console;
    AnimatorController* controller = NewController("Broken");
    // With two states the valid destinations are 0 and 1, so 7 must be refused. The message is
    // expected once, and the asset stays null.
    controller->SetController(TwoStates(7), {}, TwoClips());
    EXPECT_EQ(nullptr, controller->GetAsset());
    EXPECT_EQ(1u, console.CountContaining(
                      "AnimatorController 'Broken' can not be loaded: a transition's destination state is out of range"));

    AnimatorController* fewClips = NewController("Short");
    // The constant itself is valid here, but its second state plays clip 1 while the list holds
    // one clip, so index 1 is past the end.
    fewClips->SetController(TwoStates(), {}, {PPtr<AnimationClip>(NewClip("only"))});
    EXPECT_EQ(nullptr, fewClips->GetAsset());
    EXPECT_EQ(1u, console.CountContaining("'Short' can not be loaded: a leaf clip index is out of range"));
}

// The module's classes whose code is linked in are registered, under their names and bases, and
// the concrete ones can be made; the one without code is not registered yet.
TEST_F(ControllerAssetTest, TheModulesClassesAreRegisteredWhereTheirCodeIsLinked)
{
    struct Case
    {
        int classID;
        const char* name;
        int base;
        bool concrete;
    } cases[] = {
        {111, "Animation", 8, true},         {74, "AnimationClip", 207, true},
        {93, "RuntimeAnimatorController", 130, false}, {91, "AnimatorController", 93, true},
        {207, "Motion", 130, false},         {90, "Avatar", 130, true},
        {221, "AnimatorOverrideController", 93, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const ClassRecord* record = FindObjectClass(c.classID);
        ASSERT_NE(nullptr, record);
        EXPECT_EQ(c.classID, ClassNameToID(c.name));
        EXPECT_EQ(c.base, GetBaseClassID(c.classID));
        // The two rows marked false, 93 and 207, are checked for their record, name and base but
        // are not instantiated.
        if (c.concrete)
        {
            Object* made = CreateObjectOfClass(c.classID, 0, kMemBaseObject, kCreateObjectDefault);
            ASSERT_NE(nullptr, made);
            DeleteObject(made);
        }
    }
    EXPECT_NE(nullptr, FindObjectClass(95));  // Animator: listed, its code comes with the animator component
}

// Files written under the records' older field names read into today's fields.
TEST_F(ControllerAssetTest, OlderFieldNamesOfTheRecordsAreConverted)
{
    struct Case
    {
        const char* type;
        const char* current;
        const char* old;
    } cases[] = {
        {"ControllerConstant", "m_LayerCount", "m_HumanLayerCount"},
        {"ControllerConstant", "m_LayerArray", "m_HumanLayerArray"},
        {"AvatarConstant", "m_AvatarSkeleton", "m_Skeleton"},
        {"AvatarConstant", "m_AvatarSkeletonPose", "m_SkeletonPose"},
        {"StateConstant", "m_PathID", "m_ID"},
    };
    for (const Case& c : cases)
    {
        // The buffer has room for two names though one is expected, so an unexpected second
        // conversion can show up in the count. The ASSERT also keeps names[0] from being compared
        // while it is still null.
        const char* names[2] = {};
        ASSERT_EQ(1u, GetFieldNameConversions(c.type, c.current, names, 2)) << c.current;
        EXPECT_STREQ(c.old, names[0]);
    }
}

// The controller classes come in through the module's class step alone: a program whose module
// table holds no animation entry registers the listed animation classes but not the module's own.
TEST(AnimationModule, ControllerClassesAreRegisteredByTheModulesClassStep)
{
    // Class registration is state of the whole process, and the other tests need the module's
    // classes present, so this one runs in a process of its own. The null module entry has to be
    // installed before the two registration calls.
    QUARN_TEST_IN_A_FRESH_PROCESS();
    InstallModuleRegistration(kModuleAnimation, nullptr);
    RegisterEngineClasses();
    RegisterAllClasses();
    for (int listed : {111, 74, 95, 207})
        EXPECT_NE(nullptr, FindObjectClass(listed)) << listed;
    for (int own : {93, 91, 90, 221})
        EXPECT_EQ(nullptr, FindObjectClass(own)) << own;
    // A name whose class was not registered looks up as -1.
    EXPECT_EQ(-1, ClassNameToID("AnimatorController"));
}

