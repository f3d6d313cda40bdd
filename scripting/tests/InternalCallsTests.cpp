#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "scripting/InternalCalls.h"
#include "scripting/MonoManager.h"
#include "scripting/tests/ScriptingTestEnvironment.h"

namespace
{
// Behaves as the fixture's own native, so that a second registration changes nothing else.
int AnswerAgain()
{
    return 42;
}

int Unused()
{
    return 0;
}

// The fixture stands in for the engine assembly: the engine's own bindings are undeclared in it.
std::vector<std::string> WithoutEngineBindings(const std::vector<std::string>& names)
{
    const std::vector<std::string> engine = GetEngineBindingNames();
    std::vector<std::string> rest;
    for (const std::string& name : names)
        if (!std::binary_search(engine.begin(), engine.end(), name))
            rest.push_back(name);
    return rest;
}

std::string Join(const std::vector<std::string>& names)
{
    std::string text;
    for (const std::string& name : names)
        text += name + " ";
    return text;
}
}

// The audit is the check the engine assembly's internal calls get too: every declared name is
// registered exactly once and resolves.
TEST(InternalCalls, EveryInternalCallOfTheEngineAssemblyIsRegisteredExactlyOnce)
{
    InternalCallAudit audit = AuditInternalCalls(TestMonoManager().GetEngineImage());
    const std::vector<std::string> expected = {
        "QuarnEngine.AnimationCurve::Init",
        "QuarnEngine.Coroutine::ReleaseCoroutine",
        "QuarnEngine.FixtureAsset/Nested::Answer",
        "QuarnEngine.FixtureAsset::MismatchedArity",
        "QuarnEngine.FixtureAsset::NativeClassID",
        "QuarnEngine.FixtureAsset::RaiseAfterDestructor",
        "QuarnEngine.GUIStyle::Init",
        "QuarnEngine.Gradient::Init",
        "QuarnEngine.MonoBehaviour::StartCoroutine",
        "QuarnEngine.MonoBehaviour::StartCoroutine_Auto",
        "QuarnEngine.MonoBehaviour::StopAllCoroutines",
        "QuarnEngine.MonoBehaviour::StopCoroutine",
        "QuarnEngine.Object::CompareBaseObjectsInternal",
        "QuarnEngine.Object::DestroyImmediate",
        "QuarnEngine.Object::get_name",
        "QuarnEngine.RectOffset::Init",
    };
    EXPECT_EQ(audit.declared, expected);
    EXPECT_TRUE(audit.unregistered.empty()) << Join(audit.unregistered);
    EXPECT_TRUE(audit.duplicated.empty()) << Join(audit.duplicated);
    EXPECT_TRUE(audit.unresolved.empty()) << Join(audit.unresolved);
    EXPECT_TRUE(WithoutEngineBindings(audit.undeclared).empty()) << Join(audit.undeclared);
    // A nested class's call is bound under "Outer/Inner".
    EXPECT_EQ(UnboxInt(CallInvocations("NestedAnswer", {})), 42);
    // The one native whose parameter count differs from its declaration is the planted one; the
    // typed natives of instance members count `this` (NativeClassID: none declared, one native).
    EXPECT_EQ(audit.mismatchedParameterCounts,
              std::vector<std::string>{"QuarnEngine.FixtureAsset::MismatchedArity (declared 2, native 3)"});
}

TEST(InternalCalls, AuditFindsSecondRegistrationsAndStrayNames)
{
    RegisterInternalCall("QuarnEngine.FixtureAsset/Nested::Answer", &AnswerAgain);
    RegisterInternalCall("QuarnEngine.Nowhere::Method", &Unused);
    InternalCallAudit audit = AuditInternalCalls(TestMonoManager().GetEngineImage());
    EXPECT_EQ(audit.duplicated, std::vector<std::string>{"QuarnEngine.FixtureAsset/Nested::Answer"});
    EXPECT_EQ(WithoutEngineBindings(audit.undeclared), std::vector<std::string>{"QuarnEngine.Nowhere::Method"});
    EXPECT_EQ(GetInternalCallRegistrationCount("QuarnEngine.FixtureAsset/Nested::Answer"), 2);
    EXPECT_EQ(GetInternalCallRegistrationCount("QuarnEngine.FixtureAsset::NativeClassID"), 1);
    EXPECT_EQ(GetInternalCallRegistrationCount("QuarnEngine.Never::Registered"), 0);

    InternalCallAudit scripts = AuditInternalCalls(TestMonoManager().GetAssemblyImage(2));
    EXPECT_TRUE(scripts.declared.empty());
}

TEST(InternalCalls, ManagedStringHash)
{
    // CRC-32 check values.
    EXPECT_EQ(ManagedStringToHash(CreateScriptingString("123456789")), 0xCBF43926u);
    EXPECT_EQ(ManagedStringToHash(CreateScriptingString("")), 0u);
    EXPECT_EQ(ManagedStringToHash(nullptr), 0u);
    const char accented[] = "caf\xc3\xa9";
    EXPECT_EQ(ManagedStringToHash(CreateScriptingString(accented)), ComputeCRC32(accented, 5));
    const std::string longText(300, 'x');
    EXPECT_EQ(ManagedStringToHash(CreateScriptingString(longText.c_str())), ComputeCRC32(longText.data(), 300));
}

TEST(InternalCalls, LogCallbackReachesTheManagedApplication)
{
#if QUARN_SCRIPTING_TEST_AOT
    // Fully ahead-of-time, the runtime refuses this call ("Attempting to JIT compile method
    // 'void QuarnEngine.Application:CallLogCallback (string,string,int)'"), although the module
    // compiles every method of the fixture; the same holds for SendMouseEvents.DoSendMouseEvents.
    GTEST_SKIP() << "static methods with an int parameter are not callable from native code in full AOT yet";
#endif
    CallLogCallbackFromNative("hello", "trace", 2);
    EXPECT_EQ(ReadStaticString(EngineClass("Application"), "LastLog"), "hello|2");
}

TEST(InternalCalls, SortedIntSetInsert)
{
    std::vector<int> values;
    EXPECT_EQ(SortedIntSet::Insert(values, 5), std::make_pair((size_t)0, true));
    EXPECT_EQ(SortedIntSet::Insert(values, 1), std::make_pair((size_t)0, true));
    EXPECT_EQ(SortedIntSet::Insert(values, 9), std::make_pair((size_t)2, true));
    EXPECT_EQ(SortedIntSet::Insert(values, 5), std::make_pair((size_t)1, false));
    EXPECT_EQ(values, (std::vector<int>{1, 5, 9}));
}
