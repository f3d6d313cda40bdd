/*
 * Steps script behaviours through whole frames on a clock that moves just when a test moves it.
 * SetUp installs the time manager and the delayed-call manager that Frame drives, so it has to run
 * first. Frame writes into the same managed journal as the fixture scripts, which lets a test
 * compare the order of events as one text. The clock, the managers and the script assets live as
 * long as the process; the journal is emptied at each SetUp.
 */
#include "scripting/tests/BehaviourTestWorld.h"

#include <gtest/gtest.h>

#include <map>

#include "core/BehaviourManager.h"
#include "core/ClassRegistry.h"
#include "core/DelayedCallManager.h"
#include "core/GameManager.h"
#include "core/PlayerTime.h"
#include "player/ComponentRequirements.h"
#include "player/TimeManager.h"
#include "scripting/MonoScript.h"
#include "scripting/ScriptingBridge.h"
#include "scripting/ScriptingMethod.h"
#include "scripting/tests/ScriptingTestEnvironment.h"

namespace BehaviourTestWorld
{
namespace
{
// SetUp does not put this back to zero, so a test starts at the time the one before it reached.
double g_Clock = 0.0;

double Clock()
{
    return g_Clock;
}

// The delayed calls read the time manager's clock, as in the player.
class TimeManagerSource : public PlayerTimeSource
{
public:
    double GetCurTime() const override { return GetTimeManager().GetCurTime(); }
    int GetFrameCount() const override { return GetTimeManager().GetFrameCount(); }
};
TimeManagerSource g_TimeSource;

// The assertions leave just this helper: after a failure the caller, such as Frame, runs on with
// the test marked as failed.
void CallJournal(const char* method, ScriptingStringPtr argument)
{
    ScriptingMethod* handle = FindMethod(ScriptClass("Journal"), method);
    ASSERT_NE(handle, nullptr) << method;
    void* arguments[1] = {argument};
    ScriptingExceptionPtr exception = nullptr;
    InvokeScriptingMethod(handle, nullptr, arguments, &exception);
    ASSERT_EQ(exception, nullptr);
}
}

void SetUp()
{
    if (GetTimeManagerPtr() == nullptr)
    {
        TimeManager* time =
            static_cast<TimeManager*>(CreateObjectOfClass(TimeManager::kClassID, 0, kMemManager, kCreateObjectDefault));
        ASSERT_NE(time, nullptr);
        SetManagerAt(kTimeManager, time);
        time->SetClock(&Clock);
        time->SetFixedDeltaTime(0.1f);
        time->ResetTime();
        SetPlayerTimeSource(&g_TimeSource);
    }
    if (GetDelayedCallManagerPtr() == nullptr)
    {
        Object* calls = CreateObjectOfClass(98, 0, kMemManager, kCreateObjectDefault);
        ASSERT_NE(calls, nullptr);
        SetManagerAt(kDelayedCallManager, static_cast<GameManager*>(calls));
    }
    ClearJournal();
}

TimeManager& Time()
{
    return GetTimeManager();
}

void AdvanceClock(double realSeconds)
{
    g_Clock += realSeconds;
}

void Frame(double realSeconds)
{
    TimeManager& time = GetTimeManager();
    DelayedCallManager& calls = GetDelayedCallManager();
    g_Clock += realSeconds;
    time.Update();
    // The number picks the delayed calls due at this point: 4 at the start of the frame, 1 after a
    // fixed step, 2 after the behaviours and again after the late ones, 32 at the end.
    calls.Update(4);
    while (time.IsFixedStepDue())
    {
        GetFixedBehaviourManager().Update();
        calls.Update(1);
    }
    GetBehaviourManager().Update();
    calls.Update(2);
    GetLateBehaviourManager().Update();
    calls.Update(2);
    // Written before the end-of-frame calls, so what those log lands between "render" and
    // "present".
    Note("render");
    calls.Update(32);
    Note("present");
    DrainManagedCoroutineReleases();
}

std::string Journal()
{
    return ReadStaticString(ScriptClass("Journal"), "Text");
}

void ClearJournal()
{
    CallJournal("Clear", nullptr);
}

void Note(const char* entry)
{
    CallJournal("Note", CreateScriptingString(entry));
}

GameObject& NewActiveObject(const char* name)
{
    GameObject* gameObject = Quarn::NewGameObject(kInstantiateOrCreateFromCodeAwakeFromLoad, kMemBaseObject);
    gameObject->SetName(name);
    gameObject->Activate();
    return *gameObject;
}

MonoScript* ScriptAsset(const char* className)
{
    static std::map<std::string, MonoScript*> scripts;
    // A class that gave no script keeps a null entry, so the next call for it tries again.
    MonoScript*& script = scripts[className];
    if (script == nullptr)
        script = CreateMonoScriptForClass(ScriptClass(className));
    return script;
}

MonoBehaviour* AddScript(GameObject& gameObject, const char* className, std::string* error)
{
    return static_cast<MonoBehaviour*>(
        AddComponentToGameObject(gameObject, MonoBehaviour::kClassID, ScriptAsset(className), error));
}
}
