/*
 * Exercises ScriptingInvocation, which collects typed arguments for a managed method, checks them
 * against its signature and then calls it. The usual path is to construct it from a method or a
 * class and name, set the object for an instance method, add the arguments in parameter order, and
 * call Invoke or InvokeChecked. InvokeChecked runs the check first and returns null without
 * calling anything if it fails. A managed exception doesn't propagate into the engine: it ends up
 * in the invocation's exception member and, depending on logFlags, in the log. ConsoleCapture
 * records the log output, so the tests can require an exact number of lines or none.
 */
#include <gtest/gtest.h>

#include <string>

#include "foundation/Log.h"
#include "foundation/tests/ConsoleCapture.h"
#include "scripting/ScriptingBridge.h"
#include "scripting/ScriptingInvocation.h"
#include "scripting/ScriptingMethod.h"
#include "scripting/detail/Mono.h"
#include "scripting/tests/ScriptingTestEnvironment.h"

namespace
{
ScriptingMethod* InvocationsMethod(const char* name)
{
    return FindMethod(ScriptClass("Invocations"), name);
}

// Reads a static counter of the managed class. Tests compare it before and after, since it keeps
// its value from one test to the next.
int CallCount()
{
    return ReadStaticInt(ScriptClass("Invocations"), "CallCount");
}

// The log callback is a plain function pointer without a user argument, so what it receives has to
// be kept in globals.
std::string g_CallbackMessage;
std::string g_CallbackTrace;
int g_CallbackType = -1;

void RecordLogCallback(const char* message, const char* stackTrace, int logType)
{
    // Assigning to std::string copies the text, so it can still be examined after the logging call
    // has returned. A later message overwrites an earlier one.
    g_CallbackMessage = message;
    g_CallbackTrace = stackTrace;
    g_CallbackType = logType;
}
}

TEST(ScriptingInvocation, PassesEachArgumentKind)
{
    ScriptingClassPtr int32 = mono_get_int32_class();
    ScriptingArrayPtr values = CreateScriptingArray(int32, 3);
    int seven = 7;
    // Describe takes its fifth parameter as an object, so the int must be boxed before AddObject
    // can pass it.
    ScriptingObjectPtr boxed = FromMono(mono_value_box(mono_domain_get(), int32, &seven));

    ScriptingInvocation invocation(InvocationsMethod("Describe"));
    invocation.AddBoolean(true);
    invocation.AddInt(-42);
    invocation.AddFloat(0.1f);
    invocation.AddString("text");
    invocation.AddObject(boxed);
    invocation.AddArray(values);
    ASSERT_EQ(invocation.ArgumentCount(), 6);
    const int kinds[] = {kScriptingArgumentBoolean, kScriptingArgumentInt, kScriptingArgumentFloat,
                         kScriptingArgumentString,  kScriptingArgumentObject, kScriptingArgumentArray};
    // Kinds are stored by position, in the order of the Add calls above.
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(invocation.ArgumentKind(i), kinds[i]);

    ConsoleCapture capture;
    ScriptingObjectPtr result = invocation.InvokeChecked();
    // The managed method joins its arguments with bars: the boxed int prints as 7 and the array as
    // its length, 3. An argument passed in the wrong form or order would change this text.
    EXPECT_EQ(ToText(result), "True|-42|0.1|text|7|3");
    EXPECT_EQ(invocation.exception, nullptr);
    EXPECT_EQ(capture.size(), 0u);
}

TEST(ScriptingInvocation, NullObjectAndNullArrayArguments)
{
    ScriptingInvocation invocation(InvocationsMethod("Describe"));
    invocation.AddBoolean(false);
    invocation.AddInt(0);
    invocation.AddFloat(-2.5f);
    invocation.AddString(nullptr);
    invocation.AddObject(nullptr);
    invocation.AddArray(nullptr);
    EXPECT_TRUE(invocation.Check());
    // The three nulls remain distinguishable: the string prints as nothing between two bars, the
    // object as "null" and the array as -1. Null therefore passes the check for each of these
    // kinds.
    EXPECT_EQ(ToText(invocation.Invoke()), "False|0|-2.5||null|-1");
}

TEST(ScriptingInvocation, InstanceMethodRunsOnTheObject)
{
    ScriptingObjectPtr target = CreateScriptingObject(ScriptClass("Invocations"));
    // Creating the object doesn't run its constructor, so it is called here. The result below is 5
    // + 10 = 15.
    InvokeDefaultConstructorLogged(target);  // sets offset = 5
    ScriptingInvocation invocation(ScriptClass("Invocations"), "AddOffset");
    invocation.object = target;
    invocation.AddInt(10);
    EXPECT_EQ(UnboxInt(invocation.InvokeChecked()), 15);
}

TEST(ScriptingInvocation, ChecksLogTheirFaultsAndCallNothing)
{
    // Remembered so that the end of the test can prove that none of the refused calls reached
    // managed code.
    const int calls = CallCount();
    {
        ConsoleCapture capture;
        // A default-constructed invocation has no method, which is the first fault tested.
        ScriptingInvocation invocation;
        EXPECT_EQ(invocation.InvokeChecked(), nullptr);
        EXPECT_EQ(capture.Count(ConsoleCapture::LogLine("Failed to call function because it was null", 0)), 1u);
        EXPECT_EQ(capture.size(), 1u);
    }
    {
        ConsoleCapture capture;
        // AddOffset is an instance method and no object is set, so the call is refused even though
        // its argument is right.
        ScriptingInvocation invocation(ScriptClass("Invocations"), "AddOffset");
        invocation.logContext = 1234;
        invocation.AddInt(1);
        EXPECT_EQ(invocation.InvokeChecked(), nullptr);
        EXPECT_EQ(capture.Count(ConsoleCapture::LogLine(
                      "Failed to call instance function AddOffset because the no object was provided", 0)),
                  1u);
        EXPECT_EQ(capture.size(), 1u);
    }
    {
        ConsoleCapture capture;
        ScriptingInvocation invocation(InvocationsMethod("Describe"));
        // The opposite mistake is refused as well: a static method must not be given an object.
        invocation.object = CreateScriptingObject(ScriptClass("Invocations"));
        EXPECT_EQ(invocation.InvokeChecked(), nullptr);
        EXPECT_EQ(capture.Count(ConsoleCapture::LogLine(
                      "Failed to call static function Describe because an object was provided", 0)),
                  1u);
    }
    EXPECT_EQ(CallCount(), calls);
}

TEST(ScriptingInvocation, ArgumentChecksFailSilently)
{
    // The capture spans the whole test, because the final size check covers each invocation in it.
    // Unlike a missing method or object, a wrong argument leaves no trace in the log.
    ConsoleCapture capture;
    // Wrong count.
    ScriptingInvocation tooFew(InvocationsMethod("Two"));
    tooFew.AddInt(1);
    EXPECT_FALSE(tooFew.Check());

    // An object that implements the parameter's interface without deriving from its class.
    ScriptingInvocation byInterface(InvocationsMethod("TakeShape"));
    byInterface.AddObject(CreateScriptingObject(ScriptClass("Circle")));
    EXPECT_FALSE(byInterface.Check());
    // The caller sees only null here, and no log line explains why. Calling Check first tells a
    // refusal from a method that returned null.
    EXPECT_EQ(byInterface.InvokeChecked(), nullptr);

    // A derived object and a null object pass.
    ScriptingInvocation derived(InvocationsMethod("TakeShape"));
    derived.AddObject(CreateScriptingObject(ScriptClass("Square")));
    // TakeShape returns 1 for the Square and 0 for null below, so the results also show that the
    // method really ran.
    EXPECT_EQ(UnboxInt(derived.InvokeChecked()), 1);
    ScriptingInvocation null(InvocationsMethod("TakeShape"));
    null.AddObject(nullptr);
    EXPECT_EQ(UnboxInt(null.InvokeChecked()), 0);

    // Interfaces as parameters are not compared with the argument's class at all.
    ScriptingInvocation interfaceParameter(InvocationsMethod("TakeInterface"));
    interfaceParameter.AddObject(CreateScriptingObject(ScriptClass("Circle")));
    EXPECT_FALSE(interfaceParameter.Check());

    EXPECT_EQ(capture.size(), 0u);
}

TEST(ScriptingInvocation, AdjustArgumentCountDropsTheExtraArguments)
{
    ScriptingInvocation invocation(InvocationsMethod("Two"));
    invocation.AddInt(3);
    invocation.AddInt(4);
    invocation.AddInt(5);
    // Three arguments for a method with two parameters fail the check until the count is adjusted.
    EXPECT_FALSE(invocation.Check());
    invocation.AdjustArgumentCount();
    EXPECT_EQ(invocation.ArgumentCount(), 2);
    // Two joins its arguments as decimal digits, so 3 and 4 give 34. This shows that the last
    // argument was dropped and the first two kept their order.
    EXPECT_EQ(UnboxInt(invocation.InvokeChecked()), 34);
}

TEST(ScriptingInvocation, InvokeAndGetBool)
{
    ScriptingInvocation positive(InvocationsMethod("IsPositive"));
    positive.AddInt(3);
    EXPECT_TRUE(positive.InvokeAndGetBool());
    ScriptingInvocation negative(InvocationsMethod("IsPositive"));
    negative.AddInt(-3);
    EXPECT_FALSE(negative.InvokeAndGetBool());

    ConsoleCapture capture;
    ScriptingInvocation throwing(InvocationsMethod("Throw"));
    throwing.AddString("no");
    // False can mean either that the method returned false or that it threw. The exception member
    // is what tells the two apart.
    EXPECT_FALSE(throwing.InvokeAndGetBool());
    EXPECT_NE(throwing.exception, nullptr);
}

TEST(ScriptingInvocation, ManagedExceptionIsLoggedAgainstTheContextAndTheEngineGoesOn)
{
    // The callback is installed alongside the capture, so the same exception can be examined both
    // as console text and as the separate parts passed to the callback.
    SetLogCallback(&RecordLogCallback, false);
    ConsoleCapture capture;
    ScriptingInvocation invocation(InvocationsMethod("Throw"));
    invocation.logContext = 77;
    invocation.AddString("boom");
    ScriptingExceptionPtr exception = nullptr;
    EXPECT_EQ(invocation.Invoke(&exception), nullptr);
    // Removed before the assertions, because a failing ASSERT leaves the test at once and would
    // keep the callback installed for later tests.
    SetLogCallback(nullptr, false);

    ASSERT_NE(exception, nullptr);
    // The exception is reported twice, through the out parameter and in the member, and both must
    // be the same object.
    EXPECT_EQ(invocation.exception, exception);
    ASSERT_EQ(capture.size(), 1u);
    const std::string text = capture.entries()[0].text;
    // The message from the managed stack-trace utility, then its processed stack trace.
    EXPECT_EQ(text.rfind("InvalidOperationException: boom\n[processed] ", 0), 0u) << text;
    EXPECT_NE(text.find("Invocations.Throw"), std::string::npos) << text;
    // The callback gets message and trace separately, while the console entry joins them with a
    // line break.
    EXPECT_EQ(g_CallbackMessage, "InvalidOperationException: boom");
    EXPECT_EQ(g_CallbackTrace.rfind("[processed] ", 0), 0u);
    EXPECT_EQ(g_CallbackType, kLogTypeException);

    // The next call runs normally.
    ScriptingInvocation echo(InvocationsMethod("Echo"));
    echo.AddString("after");
    EXPECT_EQ(ToText(echo.InvokeChecked()), "after");
    // Still one entry: the successful call added nothing, and the earlier exception was not logged
    // again.
    EXPECT_EQ(capture.size(), 1u);
}

TEST(ScriptingInvocation, ExceptionIsNotLoggedWhenTheLogFlagIsClear)
{
    ConsoleCapture capture;
    ScriptingInvocation invocation(InvocationsMethod("Throw"));
    // With the flags cleared the exception isn't logged but is still stored, so the caller can
    // handle or log it itself.
    invocation.logFlags = 0;
    invocation.AddString("quiet");
    EXPECT_EQ(invocation.Invoke(), nullptr);
    EXPECT_NE(invocation.exception, nullptr);
    EXPECT_EQ(capture.size(), 0u);
}

TEST(ScriptingInvocation, ExceptionPrefixGoesBeforeTheMessage)
{
    ScriptingInvocation invocation(InvocationsMethod("Throw"));
    invocation.logFlags = 0;
    invocation.AddString("late");
    invocation.Invoke();
    // The capture starts only after the call, so its single entry must come from the explicit
    // LogScriptingException below.
    ConsoleCapture capture;
    LogScriptingException(invocation.exception, 0, "Coroutine: ");
    ASSERT_EQ(capture.size(), 1u);
    EXPECT_EQ(capture.entries()[0].text.rfind("Coroutine: InvalidOperationException: late\n", 0), 0u);
}

TEST(ScriptingInvocation, CallsByName)
{
    void* arguments[] = {CreateScriptingString("by name")};
    EXPECT_EQ(ToText(InvokeScriptingMethodByName(ScriptClass("Invocations"), "Echo", arguments)), "by name");

    ConsoleCapture capture;
    // Null can stand in for the argument array here, since no method is found that would read it.
    EXPECT_EQ(InvokeScriptingMethodByName(ScriptClass("Invocations"), "Missing", nullptr), nullptr);
    EXPECT_EQ(capture.Count(ConsoleCapture::LogLine(
                  "Couldn't call method Missing in class Invocations because it wasn't found.", 0)),
              1u);
    EXPECT_EQ(InvokeStaticMethodByClassName("NoSuchClass", "Run", nullptr), nullptr);
    EXPECT_EQ(capture.Count(ConsoleCapture::LogLine(
                  "Couldn't call method Run because the class NoSuchClass couldn't be found.", 0)),
              1u);

    // An exception of a by-name call is logged without context and gives null.
    void* throwArguments[] = {CreateScriptingString("by name failure")};
    EXPECT_EQ(InvokeScriptingMethodByName(ScriptClass("Invocations"), "Throw", throwArguments), nullptr);
    EXPECT_EQ(capture.CountContaining("InvalidOperationException: by name failure"), 1u);
    // The three entries are the missing method, the missing class and the exception, so no failure
    // was logged twice.
    EXPECT_EQ(capture.size(), 3u);

    // Engine namespaces: the fixture's QuarnEngine.StackTraceUtility.
    void* postprocess[] = {CreateScriptingString("x")};
    // The class is given without a namespace and is still found in QuarnEngine.
    EXPECT_EQ(ToText(InvokeStaticMethodByClassName("StackTraceUtility", "PostprocessStacktrace", postprocess)),
              "[processed] x");
}
