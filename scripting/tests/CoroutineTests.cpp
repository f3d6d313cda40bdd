/*
 * Runs coroutines of the managed Stepper script frame by frame and checks when each step happens.
 * The script and the frame helpers append words to a shared text journal, so an expected string
 * such as "Update n1 LateUpdate" fixes the exact place of a step in the frame. A test starts a
 * coroutine, compares the journal of its first step, then runs frames of 1/8 second and compares
 * again. The later tests plant native records behind managed objects, or call release from a
 * second thread, to check waiting, ownership and counts. The journal, the time settings and the
 * download resolver outlive a test, so they have to be set or reset around it.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <thread>

#include "core/GameObject.h"
#include "foundation/tests/ConsoleCapture.h"
#include "player/AsyncOperation.h"
#include "player/GameObjectUtility.h"
#include "player/PlayerLoop.h"
#include "player/TimeManager.h"
#include "scripting/Coroutine.h"
#include "scripting/MonoBehaviour.h"
#include "scripting/ScriptingBridge.h"
#include "scripting/ScriptingMethod.h"
#include "scripting/ScriptingThreads.h"
#include "scripting/detail/Mono.h"
#include "scripting/tests/BehaviourTestWorld.h"
#include "scripting/tests/ScriptingTestEnvironment.h"

using namespace BehaviourTestWorld;

namespace
{
class Coroutines : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The qualified name is needed: a plain SetUp() would find this member function and call
        // itself without end.
        BehaviourTestWorld::SetUp();
        Time().SetMaximumDeltaTime(10.0f);
        // Equal to the frame length, so that a frame holds one fixed step and the expected strings
        // one FixedUpdate. 0.125 is exact in binary, so no rounding error adds or drops a step
        // over many frames.
        Time().SetFixedDeltaTime(0.125f);
        // Set each time because WaitForSecondsCountsScaledTime leaves the scale at 0.5.
        Time().SetTimeScale(1.0f);
        for (int i = 0; i < 3; ++i)
            Frame(0.125);
        m_Object = &NewActiveObject("Runner");
        m_Stepper = AddScript(*m_Object, "Stepper");
        // A fatal failure here skips the test body, but TearDown still runs; m_Object is already
        // set by then.
        ASSERT_NE(m_Stepper, nullptr);
        // Let Start (none) and the first frame pass, so that the journal shows only what a test
        // does.
        Frame(0.125);
        ClearJournal();
    }
    void TearDown() override { DestroyObjectImmediate(m_Object); }

    // Calls a public method of the Stepper script with no or one string argument.
    void Call(const char* method, const char* argument = nullptr)
    {
        // The assertions in this helper return only from the helper. The test goes on after a
        // failure, although it is marked as failed.
        ScriptingMethod* handle = m_Stepper->FindMethod(method);
        ASSERT_NE(handle, nullptr) << method;
        // One slot is enough for the methods called here; without an argument it holds null.
        void* arguments[1] = {argument != nullptr ? CreateScriptingString(argument) : nullptr};
        ScriptingExceptionPtr exception = nullptr;
        InvokeScriptingMethod(handle, m_Stepper->GetInstance(), arguments, &exception);
        ASSERT_EQ(exception, nullptr) << method;
    }

    // The journal of one frame, cleared afterwards.
    std::string FrameJournal()
    {
        // Clearing first drops what the start has written. After a start that wrote "n0 ", the
        // result begins with "FixedUpdate", not with "n0 ".
        ClearJournal();
        Frame(0.125);
        std::string text = Journal();
        ClearJournal();
        return text;
    }

    // Made anew for each test and destroyed in TearDown.
    GameObject* m_Object = nullptr;
    // A component of m_Object, valid only as long as that object lives.
    MonoBehaviour* m_Stepper = nullptr;
};

// The address of a managed object's field.
void* FieldAddress(ScriptingObjectPtr object, const char* name)
{
    // The offset Mono gives for an instance field counts the object header, so it is added to the
    // object pointer itself. The name must be that of an instance field of the object's class or a
    // base class. Callers use the address at once and do not keep it.
    MonoClassField* field = mono_class_get_field_from_name(mono_object_get_class(ToMono(object)), name);
    return reinterpret_cast<char*>(ToMono(object)) + mono_field_get_offset(field);
}

ScriptingObjectPtr BoxFloat(float value)
{
    // A coroutine argument is passed as an object, so the float has to be boxed. Boxing copies the
    // value, which makes the address of the parameter good enough.
    return FromMono(mono_value_box(mono_domain_get(), mono_get_single_class(), &value));
}
}

// Each case is a coroutine with two steps and one wait between them. The start must write only the
// first step, and a single frame must write the second one at the right place and end the
// coroutine.
TEST_F(Coroutines, TheFirstStepRunsAtOnceAndEachWaitResumesAtItsPlaceInTheFrame)
{
    struct Case
    {
        const char* method;
        const char* first;
        const char* nextFrame;
    };
    const Case cases[] = {
        // yield null: after the Update pass of the next frame.
        {"NextFrame", "n0 ", "FixedUpdate Update n1 LateUpdate render present "},
        // WaitForSeconds(0) waits for the next frame too.
        {"ZeroSeconds", "z0 ", "FixedUpdate Update z1 LateUpdate render present "},
        // After the next fixed step.
        {"Fixed", "f0 ", "FixedUpdate f1 Update LateUpdate render present "},
        // After rendering, before the frame is presented.
        {"EndOfFrame", "e0 ", "FixedUpdate Update LateUpdate render e1 present "},
        // Any other value waits one frame.
        {"YieldsAnything", "x0 ", "FixedUpdate Update x1 LateUpdate render present "},
    };
    for (const Case& c : cases)
    {
        ClearJournal();
        // Not null, because the coroutine is still waiting when the start returns.
        EXPECT_NE(m_Stepper->StartCoroutineByName(c.method, nullptr), nullptr) << c.method;
        EXPECT_EQ(Journal(), c.first) << c.method;
        EXPECT_EQ(FrameJournal(), c.nextFrame) << c.method;
        EXPECT_EQ(m_Stepper->GetCoroutineCount(), 0) << c.method;
    }
}

TEST_F(Coroutines, WaitForSecondsCountsScaledTime)
{
    Time().SetTimeScale(0.5f);
    ClearJournal();
    ASSERT_NE(m_Stepper->StartCoroutineByName("Seconds", BoxFloat(1.0f)), nullptr);
    EXPECT_EQ(Journal(), "s0 ");
    // Half a game second per real second: eight frames of 1/8 s are half a second of game time.
    int frames = 0;
    // The limit of 40 frames ends the loop if the coroutine never resumes; the count below then
    // fails instead of the test hanging.
    while (Journal().find("s1") == std::string::npos && frames < 40)
    {
        Frame(0.125);
        ++frames;
    }
    // A frame adds 0.125 * 0.5 = 0.0625 s of game time, and 1 / 0.0625 = 16. These values are
    // exact in binary, so the sum reaches 1 in the 16th frame and not one later.
    EXPECT_EQ(frames, 16);
}

// A coroutine that ends during its start leaves nothing to wait for, so the start gives null and
// the count stays 0. Callers cannot take null alone as a failure.
TEST_F(Coroutines, ACoroutineThatNeverYieldsEndsInsideTheStart)
{
    EXPECT_EQ(m_Stepper->StartCoroutineByName("NeverYields", nullptr), nullptr);
    Call("StartEnded");
    // The journal is not cleared between the two starts: the first "all " comes from the native
    // start, "all null " from the script's own start, which sees null as well.
    EXPECT_EQ(Journal(), "all all null ");
    EXPECT_EQ(m_Stepper->GetCoroutineCount(), 0);
    // From a script: a running one gives an object.
    ClearJournal();
    Call("StartEnumerator");
    EXPECT_EQ(Journal(), "n0 running ");
}

// Outer starts an inner coroutine and yields it, so both first steps run inside the one start
// call. When the inner one ends, the outer one goes on in the same pass, which puts "i1 o1"
// together before LateUpdate.
TEST_F(Coroutines, ACoroutineWaitingForAnotherResumesWhenThatEnds)
{
    ASSERT_NE(m_Stepper->StartCoroutineByName("Outer", nullptr), nullptr);
    EXPECT_EQ(Journal(), "o0 i0 ");
    EXPECT_EQ(FrameJournal(), "FixedUpdate Update i1 o1 LateUpdate render present ");
    EXPECT_EQ(m_Stepper->GetCoroutineCount(), 0);

    // Yielding one that has already ended goes on in the same step.
    Call("KeepInner");
    // Called only for its frame, in which the kept inner coroutine ends; the text is not needed.
    FrameJournal();
    ClearJournal();
    // Null, because yielding a finished coroutine does not suspend: WaitShared runs to its end
    // within the start.
    EXPECT_EQ(m_Stepper->StartCoroutineByName("WaitShared", AsScriptingObject(CreateScriptingString("after"))), nullptr);
    EXPECT_EQ(Journal(), "after ");
}

// A coroutine has room for one waiter. The linked waiter resumes through the end of the inner
// coroutine, the refused one through an ordinary one-frame wait, and both happen after the same
// Update.
TEST_F(Coroutines, ASecondWaiterIsLoggedAndGoesOnNextFrame)
{
    ConsoleCapture console;
    Call("TwoWaiters");
    EXPECT_EQ(console.CountContaining("Another coroutine is already waiting for this coroutine!\nCurrently only one "
                                      "coroutine can wait for another coroutine!"),
              1u);
    // The total shows that nothing else was logged besides the message counted above.
    EXPECT_EQ(console.size(), 1u);
    EXPECT_EQ(Journal(), "i0 ");
    EXPECT_EQ(FrameJournal(), "FixedUpdate Update i1 a b LateUpdate render present ");
    EXPECT_EQ(m_Stepper->GetCoroutineCount(), 0);
}

// Stopping the outer coroutine leaves the inner one running: the count goes from 2 to 1 and "i1"
// still appears. No "o1" may follow it, since the end of the inner coroutine must not resume a
// stopped waiter.
TEST_F(Coroutines, StoppingAWaitingCoroutineDropsItsWaiterLink)
{
    ASSERT_NE(m_Stepper->StartCoroutineByName("Outer", nullptr), nullptr);
    EXPECT_EQ(m_Stepper->GetCoroutineCount(), 2);
    Call("StopByName", "Outer");
    EXPECT_EQ(m_Stepper->GetCoroutineCount(), 1);
    EXPECT_EQ(FrameJournal(), "FixedUpdate Update i1 LateUpdate render present ");
    EXPECT_EQ(m_Stepper->GetCoroutineCount(), 0);
}

TEST_F(Coroutines, DeactivatingStopsEveryCoroutine)
{
    ASSERT_NE(m_Stepper->StartCoroutineByName("Outer", nullptr), nullptr);
    ASSERT_NE(m_Stepper->StartCoroutineByName("EndOfFrame", nullptr), nullptr);
    // Outer, the inner coroutine it started, and EndOfFrame.
    EXPECT_EQ(m_Stepper->GetCoroutineCount(), 3);
    m_Object->Deactivate(Quarn::kNormalDeactivate);
    EXPECT_EQ(m_Stepper->GetCoroutineCount(), 0);
    // The script's callbacks are gone with the active state; "render" and "present" do not depend
    // on the object.
    EXPECT_EQ(FrameJournal(), "render present ");
    m_Object->Activate();
}

// Both failures, an unknown method and an inactive object, give null and one message each. The
// empty journal shows that no first step ran.
TEST_F(Coroutines, StartFailuresAreLoggedAndGiveNothing)
{
    ConsoleCapture console;
    EXPECT_EQ(m_Stepper->StartCoroutineByName("Missing", nullptr), nullptr);
    EXPECT_EQ(console.CountContaining("Coroutine 'Missing' couldn't be started!"), 1u);
    m_Object->Deactivate(Quarn::kNormalDeactivate);
    EXPECT_EQ(m_Stepper->StartCoroutineByName("NextFrame", nullptr), nullptr);
    EXPECT_EQ(console.CountContaining(
                  "Coroutine 'NextFrame' couldn't be started because the the game object 'Runner' is inactive!"),
              1u);
    EXPECT_EQ(console.size(), 2u);
    EXPECT_EQ(Journal(), "");
    m_Object->Activate();
}

// The start succeeds, so the exception comes from a later step, in the frame run below. It is
// logged and ends only the coroutine: the script's own callbacks still run in the frame after
// that.
TEST_F(Coroutines, AnExceptionInAStepEndsTheCoroutine)
{
    ConsoleCapture console;
    ASSERT_NE(m_Stepper->StartCoroutineByName("Throws", nullptr), nullptr);
    FrameJournal();
    EXPECT_EQ(console.CountContaining("InvalidOperationException: step failed"), 1u);
    EXPECT_EQ(m_Stepper->GetCoroutineCount(), 0);
    EXPECT_EQ(FrameJournal(), "FixedUpdate Update LateUpdate render present ");
}

TEST_F(Coroutines, AFinalizedCoroutineIsReleasedOnTheMainThread)
{
    // Gives the managed object instead of the native record; the record's address is then read out
    // of its m_Ptr field.
    ScriptingObjectPtr managed = m_Stepper->StartCoroutineByNameManaged("NextFrame", nullptr);
    ASSERT_NE(managed, nullptr);
    Coroutine* record = nullptr;
    std::memcpy(&record, FieldAddress(managed, "m_Ptr"), sizeof record);
    ASSERT_NE(record, nullptr);
    // The managed object counts as a holder, which keeps the record alive after the coroutine has
    // ended.
    EXPECT_EQ(record->heldByManaged, 1);
    Frame(0.125);
    // Finished, kept for its managed object.
    EXPECT_TRUE(record->done);
    EXPECT_FALSE(record->IsInList());

    // The finalizer's thread only queues the record (and the managed object lets go of it).
    // The runtime's finalizer thread is attached to it, as this stand-in is.
    std::thread finalizer([&] {
        AttachCurrentThreadToScripting(GetScriptingDomain());
        Coroutine_ReleaseCoroutine(managed);
        DetachCurrentThreadFromScripting();
    });
    // Joined before the checks, so that the queue is read only after the other thread is done with
    // it.
    finalizer.join();
    EXPECT_EQ(GetPendingManagedCoroutineReleaseCount(), 1);
    // Still 1: off the main thread the release is only queued, and the hold is given up when the
    // queue is drained.
    EXPECT_EQ(record->heldByManaged, 1);
    // The record is not read after this, because the drain gives up the last hold on a finished
    // coroutine.
    DrainManagedCoroutineReleases();
    EXPECT_EQ(GetPendingManagedCoroutineReleaseCount(), 0);
}

// The same release from a second thread, but without an explicit drain: one pass of the player
// loop has to empty the queue.
TEST_F(Coroutines, ThePlayerLoopFinishesTheFinalizerThreadsReleasesEachFrame)
{
    ScriptingObjectPtr managed = m_Stepper->StartCoroutineByNameManaged("NextFrame", nullptr);
    ASSERT_NE(managed, nullptr);
    Frame(0.125);
    std::thread finalizer([&] {
        AttachCurrentThreadToScripting(GetScriptingDomain());
        Coroutine_ReleaseCoroutine(managed);
        DetachCurrentThreadFromScripting();
    });
    finalizer.join();
    ASSERT_EQ(GetPendingManagedCoroutineReleaseCount(), 1);
    PlayerLoop();
    EXPECT_EQ(GetPendingManagedCoroutineReleaseCount(), 0);
}

TEST_F(Coroutines, ARunningCoroutineReleasedByItsManagedObjectFreesItselfWhenItEnds)
{
    Coroutine* record = m_Stepper->StartCoroutineByName("NextFrame", nullptr);
    ScriptingObjectPtr managed = CreateManagedCoroutine(record);
    ASSERT_NE(managed, nullptr);
    // Called on the test's own thread, so it takes effect at once, without the queue. The
    // coroutine is still waiting, which is why the record can be read on the next line and "n1"
    // still comes.
    Coroutine_ReleaseCoroutine(managed);
    EXPECT_EQ(record->heldByManaged, 0);
    EXPECT_EQ(FrameJournal(), "FixedUpdate Update n1 LateUpdate render present ");
}

namespace
{
// An operation the test completes by hand.
class HandOperation : public AsyncOperation
{
public:
    // Setting this resumes nobody by itself; the test has to call InvokeCoroutine as well.
    bool done = false;
    bool IsDone() override { return done; }
    float GetProgress() override { return done ? 1.0f : 0.0f; }
};

// Reads the static field SharedOperation of the Stepper class. Static storage belongs to a class
// within a domain, hence the vtable lookup. The result can be null, which the caller checks.
ScriptingObjectPtr SharedOperationObject()
{
    ScriptingClassPtr stepper = ScriptClass("Stepper");
    MonoClassField* field = mono_class_get_field_from_name(stepper, "SharedOperation");
    MonoObject* value = nullptr;
    mono_field_static_get_value(mono_class_vtable(mono_domain_get(), stepper), field, &value);
    return FromMono(value);
}
}

TEST_F(Coroutines, AnAsynchronousOperationResumesItsOneWaiter)
{
    HandOperation* operation = new HandOperation();
    ScriptingObjectPtr managed = SharedOperationObject();
    ASSERT_NE(managed, nullptr);
    // Puts the native operation behind the managed object, so that a script yielding the object
    // reaches it.
    std::memcpy(FieldAddress(managed, "m_Ptr"), &operation, sizeof operation);

    ConsoleCapture console;
    ASSERT_NE(m_Stepper->StartCoroutineByName("YieldsOperation", FromMono(mono_string_new(mono_domain_get(), "a"))),
              nullptr);
    EXPECT_TRUE(operation->HasCoroutineCallback());
    // One reference is the test's own from new, the other belongs to the waiting coroutine.
    EXPECT_EQ(operation->GetRetainCount(), 2);
    // A second coroutine yielding it is told, and goes on next frame.
    ASSERT_NE(m_Stepper->StartCoroutineByName("YieldsOperation", FromMono(mono_string_new(mono_domain_get(), "b"))),
              nullptr);
    EXPECT_EQ(console.CountContaining("This asynchronous operation is already being yielded from another coroutine. An "
                                      "asynchronous operation can only be yielded once."),
              1u);
    // Only "b" goes on; "a" keeps waiting because the operation is not done.
    EXPECT_EQ(FrameJournal(), "FixedUpdate Update b LateUpdate render present ");

    operation->done = true;
    operation->InvokeCoroutine();
    EXPECT_EQ(Journal(), "a ");
    EXPECT_FALSE(operation->HasCoroutineCallback());
    EXPECT_EQ(operation->GetRetainCount(), 1);
    // The managed object is held by a static field and outlives this test. Its pointer is cleared
    // before the last reference goes, or it would point to a freed operation.
    std::memset(FieldAddress(managed, "m_Ptr"), 0, sizeof operation);
    operation->Release();
}

namespace
{
// Stores the callback and its data, so that the test decides when the download ends. With refuse
// set it answers false and stores nothing, as a download that already has a waiter.
class HandDownload : public ICoroutineDownload
{
public:
    bool refuse = false;
    CoroutineCallback callback = nullptr;
    Object* object = nullptr;
    void* userData = nullptr;
    CoroutineCleanup cleanup = nullptr;

    bool CallWhenDone(CoroutineCallback c, Object* o, void* u, CoroutineCleanup k) override
    {
        if (refuse)
            return false;
        callback = c;
        object = o;
        userData = u;
        cleanup = k;
        return true;
    }
};

// The resolver is a plain function without user data, so the download to return is passed through
// this global. It points to a local of the test, which resets it.
HandDownload* g_Download = nullptr;

ICoroutineDownload* ResolveDownload(ScriptingObjectPtr)
{
    return g_Download;
}
}

TEST_F(Coroutines, ADownloadWithoutNativeObjectOrWithAWaiterGoesOnNextFrame)
{
    ConsoleCapture console;
    // No download behind the managed object.
    ASSERT_NE(m_Stepper->StartCoroutineByName("YieldsDownload", nullptr), nullptr);
    EXPECT_EQ(console.CountContaining("The WWW object this coroutine yields has no download; the coroutine continues "
                                      "next frame."),
              1u);
    EXPECT_EQ(FrameJournal(), "FixedUpdate Update w1 LateUpdate render present ");

    // A download that another coroutine already waits for.
    HandDownload download;
    download.refuse = true;
    g_Download = &download;
    SetCoroutineDownloadResolver(&ResolveDownload, nullptr);
    ASSERT_NE(m_Stepper->StartCoroutineByName("YieldsDownload", nullptr), nullptr);
    EXPECT_EQ(console.CountContaining("Another coroutine is already waiting for this WWW object; the coroutine "
                                      "continues next frame."),
              1u);
    EXPECT_EQ(FrameJournal(), "FixedUpdate Update w1 LateUpdate render present ");

    // A download that takes the waiter resumes it when done.
    download.refuse = false;
    ASSERT_NE(m_Stepper->StartCoroutineByName("YieldsDownload", nullptr), nullptr);
    ASSERT_NE(download.callback, nullptr);
    // No "w1" in a whole frame: an accepted coroutine waits for the callback alone.
    EXPECT_EQ(FrameJournal(), "FixedUpdate Update LateUpdate render present ");
    // The callback runs before the cleanup because both get the same user data. "w1" is written
    // inside the callback, without another frame.
    download.callback(download.object, download.userData);
    download.cleanup(download.userData);
    EXPECT_EQ(Journal(), "w1 ");
    EXPECT_EQ(console.size(), 2u);
    // The download is a local variable, so a resolver left in place would hand later tests a
    // dangling pointer.
    SetCoroutineDownloadResolver(nullptr, nullptr);
    g_Download = nullptr;
}
