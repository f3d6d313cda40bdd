/*
 * Drives the behaviour managers through TestBehaviour objects, which count how often they are
 * added and removed and append their calls to one shared list. A test changes enabled state,
 * activity or queue, runs a manager's Update and compares the list with the expected order. The
 * list keeps growing across passes, so a test that compares pass by pass has to clear it in
 * between. The last test turns to serialization and checks how the enabled flag is written, read
 * and described.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/BehaviourManager.h"
#include "core/serialize/tests/SerializeTestSupport.h"
#include "core/serialize/TypeTreeTransfer.h"
#include "core/tests/TestBehaviour.h"

typedef std::vector<std::string> Calls;

// A behaviour is registered only while it is enabled and its game object is active. The counters
// record real transitions, so a call that leaves both conditions as they were must not move them.
TEST_F(BehaviourTest, RegistrationFollowsEnabledStateAndActivity)
{
    // Inactive game object: enabling and disabling register nothing.
    TestBehaviour* b = MakeBehaviour("B", 0, false);
    b->SetEnabled(false);
    b->SetEnabled(true);
    EXPECT_EQ(b->adds, 0);
    EXPECT_EQ(b->removes, 0);
    EXPECT_FALSE(b->IsAddedToManager());

    // Activation registers once; enabling again changes nothing.
    b->GetGameObject().Activate();
    EXPECT_EQ(b->adds, 1);
    b->SetEnabled(true);
    EXPECT_EQ(b->adds, 1);
    EXPECT_TRUE(b->IsAddedToManager());

    // Disabling unregisters, enabling registers again.
    b->SetEnabled(false);
    EXPECT_EQ(b->removes, 1);
    b->SetEnabled(true);
    EXPECT_EQ(b->adds, 2);

    // Deactivation unregisters; a disabled behaviour stays out when its game object comes back.
    b->GetGameObject().Deactivate(Quarn::kNormalDeactivate);
    EXPECT_EQ(b->removes, 2);
    // The behaviour is already out of the manager, so removes stays at 2; the Activate that
    // follows finds it disabled and adds stays at 2.
    b->SetEnabled(false);
    b->GetGameObject().Activate();
    EXPECT_EQ(b->adds, 2);
    EXPECT_EQ(b->removes, 2);
    EXPECT_FALSE(b->IsAddedToManager());
}

TEST_F(BehaviourTest, ChangesDuringAPassFollowTheSafetyRules)
{
    // Behaviours A, B, C in queue 0; A or B acts during its own Update.
    struct Case
    {
        const char* what;
        // d is a reference to a pointer so that an action can hand back the behaviour it creates,
        // which the cleanup at the end of the case then disables.
        std::function<void(TestBehaviour& self, TestBehaviour& c, TestBehaviour*& d)> action;
        bool actorIsB;
        // The pass during which the action runs. A behaviour disabled before its turn drops out of
        // this pass, while one added during it waits for the next.
        Calls firstPass;
        Calls secondPass;
    } cases[] = {
        {"A disables C", [](TestBehaviour&, TestBehaviour& c, TestBehaviour*&) { c.SetEnabled(false); }, false,
         {"A update", "B update"}, {"A update", "B update"}},
        {"A enables a new D",
         [](TestBehaviour&, TestBehaviour&, TestBehaviour*& d) {
             if (d == nullptr)
                 d = MakeBehaviour("D");
         },
         false, {"A update", "B update", "C update"}, {"A update", "B update", "C update", "D update"}},
        {"B disables itself", [](TestBehaviour& self, TestBehaviour&, TestBehaviour*&) { self.SetEnabled(false); },
         true, {"A update", "B update", "C update"}, {"A update", "C update"}},
        {"B removes and re-adds itself",
         [](TestBehaviour& self, TestBehaviour&, TestBehaviour*&) {
             // Adding puts B at the end of the queue, behind C, so the next pass runs A, C, B. B
             // has already run in this pass and must not run twice.
             self.SetEnabled(false);
             self.SetEnabled(true);
         },
         true, {"A update", "B update", "C update"}, {"A update", "C update", "B update"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        TestBehaviour* a = MakeBehaviour("A");
        TestBehaviour* b = MakeBehaviour("B");
        TestBehaviour* cc = MakeBehaviour("C");
        TestBehaviour* d = nullptr;
        bool once = false;
        (c.actorIsB ? b : a)->onUpdate = [&](TestBehaviour& self) {
            // The hook stays set for both passes; the flag keeps the second pass free of further
            // changes, so it shows only the effect of the first.
            if (!once)
                c.action(self, *cc, d);
            once = true;
        };

        TestBehaviour::Calls().clear();
        GetBehaviourManager().Update();
        EXPECT_EQ(TestBehaviour::Calls(), c.firstPass);
        TestBehaviour::Calls().clear();
        GetBehaviourManager().Update();
        EXPECT_EQ(TestBehaviour::Calls(), c.secondPass);

        // Takes the behaviours out before the next case, whose lists would otherwise contain their
        // calls too. The actor's hook also refers to locals of this iteration, so it must not run
        // after them.
        for (TestBehaviour* t : {a, b, cc, d})
            if (t != nullptr)
                t->SetEnabled(false);
    }
}

TEST_F(BehaviourTest, QueuesRunInAscendingIndexAndAddingOrderWithin)
{
    MakeBehaviour("A0", 0);
    MakeBehaviour("B5", 5);
    MakeBehaviour("C0", 0);
    MakeBehaviour("D-1", -1);
    // Queue -1 runs before 0 and 5. A0 and C0 keep their adding order although B5 was made between
    // them.
    GetBehaviourManager().Update();
    EXPECT_EQ(TestBehaviour::Calls(), (Calls{"D-1 update", "A0 update", "C0 update", "B5 update"}));
}

TEST_F(BehaviourTest, EachManagerRunsItsOwnOperationAndAddsWaitForTheNextPass)
{
    TestBehaviour* b = MakeBehaviour("B", 0, false);
    // Set while the game object is inactive, so that both flags are in place when activation
    // registers the behaviour.
    b->joinsFixed = b->joinsLate = true;
    b->GetGameObject().Activate();
    // Registering only places the behaviour on the to-add list. Update moves it to the current
    // list before running it, so the very next Update already calls it.
    EXPECT_EQ(GetFixedBehaviourManager().CountToAdd(0), 1);
    EXPECT_EQ(GetFixedBehaviourManager().CountCurrent(0), 0);

    GetFixedBehaviourManager().Update();
    GetLateBehaviourManager().Update();
    GetUpdateManager().Update();  // nothing joins it
    EXPECT_EQ(TestBehaviour::Calls(), (Calls{"B fixed", "B late"}));
    EXPECT_EQ(GetFixedBehaviourManager().CountCurrent(0), 1);
    EXPECT_EQ(GetFixedBehaviourManager().CountToAdd(0), 0);
}

TEST_F(BehaviourTest, DeletingARegisteredBehaviourOrAManagerLeavesNoDanglingNode)
{
    TestBehaviour* a = MakeBehaviour("A");
    TestBehaviour* b = MakeBehaviour("B");
    // B goes without unregistering (its node's destructor unlinks it).
    b->onUpdate = nullptr;
    a->onUpdate = [](TestBehaviour&) {};
    GameObject& go = b->GetGameObject();
    // Detached before deletion, so that the game object keeps no pointer to a deleted component.
    go.RemoveComponentAtIndex(go.GetComponentIndex(b));
    DeleteObject(b);
    // Were B's node still linked, this pass would walk into freed memory.
    GetBehaviourManager().Update();
    EXPECT_EQ(TestBehaviour::Calls(), (Calls{"A update"}));

    // A manager that goes first leaves the nodes unlinked, so the behaviour can still be removed
    // and deleted.
    Quarn::DestroyBehaviourManagers();
    a->SetEnabled(false);
    EXPECT_EQ(a->removes, 1);
    // Puts the managers back for whatever runs after this test body.
    Quarn::CreateBehaviourManagers();
}

TEST_F(BehaviourTest, EnabledFlagIsStoredAsOneAlignedByte)
{
    TestBehaviour* b = MakeBehaviour("B", 0, false);
    b->SetEnabled(false);

    BlockMemoryCacheWriter writer(kMemTempAlloc);
    BinaryWriteTransfer write(writer, 0);
    b->SerializeWrite(write);
    write.Complete();
    Bytes bytes = CopyWrittenBytes(writer);
    // m_GameObject (file ID = instance ID, path ID 0 between live objects), m_Enabled, padding.
    ASSERT_EQ(bytes.size(), 12u);
    // The two IDs take 4 + 4 bytes, which puts the flag at index 8; 8 + 1 = 9 is then padded to
    // 12.
    EXPECT_EQ(bytes[8], 0);

    bytes[8] = 1;
    TestBehaviour* other = MakeBehaviour("Other", 0, false);
    // Starts out disabled, so the true result below can only come from the changed byte.
    other->SetEnabledInternal(false);
    BlockSource source(bytes, 256);
    BinaryReadTransfer read(0);
    read.GetCursor().Init(source.Reader(), 0, bytes.size());
    other->SerializeRead(read);
    // All 12 bytes are consumed, so reading skips the padding just as writing adds it.
    EXPECT_EQ(read.GetCursor().Finish(), 12u);
    EXPECT_TRUE(other->GetEnabled());

    TypeTree tree;
    TypeTreeTransfer typeTree(tree, 0, nullptr, 0);
    b->SerializeTypeTree(typeTree);
    const TypeTree* enabled = tree.FindByPath("m_Enabled");
    ASSERT_NE(enabled, nullptr);
    // The flag is described as a one-byte integer, whereas a plain bool field shows up with type
    // "bool".
    EXPECT_EQ(enabled->m_Type, "UInt8");
    EXPECT_EQ(enabled->m_ByteSize, 1);
    EXPECT_EQ(enabled->m_MetaFlag & 0x101u, 0x101u);
    EXPECT_NE(enabled->m_MetaFlag & kMetaFlagAlignBytes, 0u);
}
