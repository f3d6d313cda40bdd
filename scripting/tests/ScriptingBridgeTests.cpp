/*
 * Checks the bridge functions that engine code uses to reach the managed runtime: strings, arrays,
 * class and method queries, GC handles, exceptions and the native fields of managed objects.
 * Values are made through a bridge call and then read back, often through the runtime's own mono_
 * functions, so that a wrong layout or conversion can't cancel itself out. Managed classes such as
 * Invocations and DerivedScript are looked up with ScriptClass, and engine classes with
 * EngineClass. Null input is tested beside the normal cases, because several bridge functions
 * answer it with null, zero or an empty string instead of failing.
 */
#include <gtest/gtest.h>

#include <string>

#include "foundation/File.h"
#include "foundation/tests/ConsoleCapture.h"
#include "scripting/ScriptingBridge.h"
#include "scripting/ScriptingExceptions.h"
#include "scripting/MonoManager.h"
#include "scripting/ScriptingMethod.h"
#include "scripting/ScriptingTypeRegistry.h"
#include "scripting/detail/Mono.h"
#include "scripting/tests/ScriptingTestEnvironment.h"

TEST(ScriptingBridge, StringsConvertBothWaysAlongBothPaths)
{
    // The ASCII lengths 256, 257 and 300 test the conversion at and beyond 256 characters, while
    // the accented text tests characters that need more than one byte in UTF-8.
    const std::string ascii256(256, 'a');
    const std::string ascii257(257, 'b');
    const std::string ascii300(300, 'c');
    const std::string accented = "caf\xc3\xa9 \xe2\x82\xac";  // "café €"
    for (const std::string& text : {std::string(), std::string("abc"), ascii256, ascii257, ascii300, accented})
    {
        ScriptingStringPtr string = CreateScriptingString(text.c_str());
        ASSERT_NE(string, nullptr);
        // The text is copied into a std::string within the same expression, while the converted
        // engine string is still alive.
        EXPECT_EQ(std::string(ScriptingStringToEngineString(string).c_str()), text);
    }
    // Length is counted in UTF-16 units, not bytes: "café €" takes 9 bytes in UTF-8 (3 + 2 + 1 +
    // 3) but 6 units.
    EXPECT_EQ(mono_string_length(CreateScriptingString(accented.c_str())), 6);
    EXPECT_EQ(ScriptingStringToEngineString(nullptr), "");
}

TEST(ScriptingBridge, InvalidUTF8GivesTheEmptyStringNeverNull)
{
    // The bytes 0xff and 0xfe never occur in UTF-8, and 0x80 is a continuation byte with no lead
    // byte before it. The literal also adds a terminating zero, which the call without a length
    // needs.
    const char invalid[] = "\xff\xfe\x80";
    ScriptingStringPtr string = CreateScriptingString(invalid);
    ASSERT_NE(string, nullptr);
    EXPECT_EQ(mono_string_length(string), 0);
    // The length 3 leaves out the literal's terminating zero, so only the invalid bytes are
    // converted.
    ScriptingStringPtr withLength = CreateScriptingStringWithLength(invalid, 3);
    ASSERT_NE(withLength, nullptr);
    EXPECT_EQ(mono_string_length(withLength), 0);
}

TEST(ScriptingBridge, StringWithLengthKeepsEmbeddedZeros)
{
    // This array has no terminating zero, so the length argument alone tells where the text ends.
    // A conversion that stopped at the first zero would give length 1 instead of 3.
    const char bytes[] = {'a', '\0', 'b'};
    ScriptingStringPtr string = CreateScriptingStringWithLength(bytes, 3);
    ASSERT_EQ(mono_string_length(string), 3);
    EXPECT_EQ(mono_string_chars(string)[1], 0);
    EXPECT_EQ(mono_string_chars(string)[2], 'b');

    // The UTF-16 function takes no length and ends at the zero unit. The single unit 0xe9 comes
    // back as the two UTF-8 bytes c3 a9.
    const uint16_t units[] = {'h', 0xe9, 0};
    EXPECT_EQ(std::string(ScriptingStringToEngineString(CreateScriptingStringFromUTF16(units)).c_str()), "h\xc3\xa9");
}

TEST(ScriptingBridge, AsciiUnitHelpers)
{
    const uint16_t ascii[] = {'o', 'k'};
    // 0x80 is the first value outside ASCII, which ends at 0x7f, so this catches a limit that is
    // off by one.
    const uint16_t wide[] = {'o', 0x80};
    char out[2] = {};
    EXPECT_TRUE(IsASCIIUTF16(ascii, 2));
    EXPECT_FALSE(IsASCIIUTF16(wide, 2));
    EXPECT_TRUE(CopyASCIIUTF16(out, ascii, 2));
    // The buffer holds exactly two characters and no terminator, so the string must be built with
    // an explicit length.
    EXPECT_EQ(std::string(out, 2), "ok");
    EXPECT_FALSE(CopyASCIIUTF16(out, wide, 2));
}

TEST(ScriptingBridge, ObjectIsTrueOnlyForABoxedTrue)
{
    MonoDomain* domain = mono_domain_get();
    // Boxing copies as many bytes as the value type has, starting at the given address. A managed
    // Boolean is one byte, hence uint8_t here and int for the Int32 below.
    uint8_t yes = 1;
    uint8_t no = 0;
    int one = 1;
    EXPECT_TRUE(ScriptingObjectIsTrue(FromMono(mono_value_box(domain, mono_get_boolean_class(), &yes))));
    EXPECT_FALSE(ScriptingObjectIsTrue(FromMono(mono_value_box(domain, mono_get_boolean_class(), &no))));
    // A boxed Int32 of 1 is not true: the type of the object counts, not just a nonzero value.
    EXPECT_FALSE(ScriptingObjectIsTrue(FromMono(mono_value_box(domain, mono_get_int32_class(), &one))));
    EXPECT_FALSE(ScriptingObjectIsTrue(nullptr));
}

TEST(ScriptingBridge, ArrayElementsUseTheRuntimesLayout)
{
    ScriptingArrayPtr numbers = CreateScriptingArray(mono_get_int32_class(), 4);
    ASSERT_EQ(GetScriptingArraySize(numbers), 4u);
    SetScriptingArrayInt32(numbers, 2, 99);
    EXPECT_EQ(GetScriptingArrayInt32(numbers, 2), 99);
    EXPECT_EQ(*GetScriptingArrayElementPtr<int32_t>(numbers, 2), 99);
    // Neighbouring elements must lie exactly one int32_t apart, which shows that the element size
    // matches the runtime's array layout.
    EXPECT_EQ(GetScriptingArrayElementPtr<int32_t>(numbers, 1) + 1, GetScriptingArrayElementPtr<int32_t>(numbers, 2));

    ScriptingArrayPtr strings = CreateScriptingArray(mono_get_string_class(), 2);
    ScriptingStringPtr text = CreateScriptingString("kept");
    // A string pointer has to be turned into an object pointer before it can be stored as an array
    // element.
    SetScriptingArrayElement(strings, 1, AsScriptingObject(text));
    // The full collection comes between the store and the reads, so the element must still be
    // readable after the collector has run.
    mono_gc_collect(mono_gc_max_generation());
    // Slot 0 was never written and reads as null, because new managed arrays start zeroed.
    EXPECT_EQ(GetScriptingArrayElement(strings, 0), nullptr);
    EXPECT_EQ(ToText(GetScriptingArrayElement(strings, 1)), "kept");
    // The runtime sees the stored element.
    EXPECT_EQ(mono_array_get(strings, MonoString*, 1), text);
}

TEST(ScriptingBridge, ClassQueries)
{
    ScriptingClassPtr derived = ScriptClass("DerivedScript");
    EXPECT_STREQ(GetScriptingClassName(derived), "DerivedScript");
    EXPECT_STREQ(GetScriptingClassNamespace(derived), "");
    EXPECT_STREQ(GetScriptingClassNamespace(EngineClass("Object")), "QuarnEngine");
    EXPECT_EQ(GetScriptingClassParent(derived), ScriptClass("BaseScript"));
    EXPECT_TRUE(ScriptingClassIsSubclassOf(derived, EngineClass("MonoBehaviour")));
    // A class counts as a subclass of itself, so callers that need a strict subclass must compare
    // the two first.
    EXPECT_TRUE(ScriptingClassIsSubclassOf(derived, derived));
    // Interfaces count too: Circle passes for IShape, which it implements, but fails for
    // ShapeBase, which it doesn't derive from.
    EXPECT_TRUE(ScriptingClassIsSubclassOf(ScriptClass("Circle"), ScriptClass("IShape")));
    EXPECT_FALSE(ScriptingClassIsSubclassOf(ScriptClass("Circle"), ScriptClass("ShapeBase")));
    EXPECT_FALSE(ScriptingClassIsEnum(derived));
    ScriptingObjectPtr type = GetScriptingTypeObject(derived);
    ASSERT_NE(type, nullptr);
    // Going from class to System.Type object and back must end at the same class pointer. Null
    // gives null in both directions.
    EXPECT_EQ(GetScriptingClassFromSystemType(type), derived);
    EXPECT_EQ(GetScriptingClassFromSystemType(nullptr), nullptr);
    EXPECT_EQ(GetScriptingTypeObject(nullptr), nullptr);
}

TEST(ScriptingBridge, MethodQueries)
{
    ScriptingMethod* describe = FindMethod(ScriptClass("Invocations"), "Describe");
    EXPECT_STREQ(GetMethodName(describe), "Describe");
    EXPECT_EQ(GetMethodParameterCount(describe), 6);
    EXPECT_FALSE(MethodIsInstance(describe));
    EXPECT_EQ(GetMethodReturnClass(describe), mono_get_string_class());
    EXPECT_EQ(GetMethodFirstParameterClass(describe), mono_get_boolean_class());
    EXPECT_EQ(GetMethodParameterClass(describe, 4), mono_get_object_class());
    // Parameter indices start at 0, so with six parameters 5 is the last valid one. Index 6 gives
    // null instead of reading past the end.
    EXPECT_EQ(GetMethodParameterClass(describe, 6), nullptr);
    ScriptingMethod* addOffset = FindMethod(ScriptClass("Invocations"), "AddOffset");
    EXPECT_TRUE(MethodIsInstance(addOffset));
    // Update takes no parameters, so there is no first parameter class to return.
    EXPECT_EQ(GetMethodFirstParameterClass(FindMethod(ScriptClass("PlainMessages"), "Update")), nullptr);
}

TEST(ScriptingBridge, VirtualMethodOfTheObjectsClass)
{
    ScriptingMethod* baseUpdate = FindMethod(ScriptClass("BaseScript"), "Update");
    ScriptingObjectPtr derived = CreateScriptingObject(ScriptClass("DerivedScript"));
    // The lookup starts from the base class's handle but follows the object's real class, as a
    // virtual call would. The result must be the Update that DerivedScript declares, not the one
    // passed in.
    ScriptingMethod* resolved = GetVirtualMethodHandle(derived, baseUpdate, TestMonoManager().GetMethodRegistry());
    ASSERT_NE(resolved, nullptr);
    EXPECT_EQ(mono_method_get_class(resolved->method), ScriptClass("DerivedScript"));
}

TEST(ScriptingBridge, GCHandlesKeepObjectsAlive)
{
    // No local variable keeps the string, so after the collection below the handle is what the
    // test relies on to reach it.
    ScriptingGCHandle handle = ScriptingGCHandleNew(AsScriptingObject(CreateScriptingString("pinned")));
    ASSERT_NE(handle, 0u);
    mono_gc_collect(mono_gc_max_generation());
    EXPECT_EQ(ToText(ScriptingGCHandleGetTarget(handle)), "pinned");
    ScriptingGCHandleFree(handle);
    // Zero stands for "no handle": a null object yields it, its target is null, and freeing it is
    // allowed. Callers can therefore pass an unset handle on without testing it.
    EXPECT_EQ(ScriptingGCHandleNew(nullptr), 0u);
    EXPECT_EQ(ScriptingGCHandleGetTarget(0), nullptr);
    ScriptingGCHandleFree(0);
}

TEST(ScriptingBridge, RaiseFromANativeRunsItsDestructorsAndReachesTheManagedCaller)
{
    // The count is compared with its value before the call, so guards destroyed earlier in the
    // same process don't matter.
    const int before = GuardDestructorCount();
    // The managed method returns the caught exception as type and message joined by a colon, which
    // proves that managed code received it.
    EXPECT_EQ(ToText(CallInvocations("RaiseThroughNative", {CreateScriptingString("out of bounds")})),
              "QuarnEngine.QuarnException:out of bounds");
    // Exactly one more destructor run is expected: a raise that jumped over the native frame would
    // add none.
    EXPECT_EQ(GuardDestructorCount(), before + 1);
    // Nothing stays pending on the thread: the next call returns normally.
    EXPECT_EQ(ToText(CallInvocations("Echo", {CreateScriptingString("next")})), "next");
}

TEST(ScriptingBridge, RaiseIfNullPassesPointersThrough)
{
    int value = 0;
    EXPECT_EQ(RaiseIfNull(&value), &value);
}

TEST(ScriptingBridge, DefaultConstructorRuns)
{
    ScriptingObjectPtr object = CreateScriptingObject(ScriptClass("Invocations"));
    // The bogus non-null start value shows that a successful call writes null to the exception
    // slot. Starting from null could not tell that from a slot left untouched.
    ScriptingExceptionPtr exception = reinterpret_cast<ScriptingExceptionPtr>(1);
    InvokeDefaultConstructor(object, &exception);
    EXPECT_EQ(exception, nullptr);
    int one = 1;
    // Value-type arguments are passed as pointers to the value, so the array holds the address of
    // the int.
    void* arguments[] = {&one};
    // The constructor sets the offset to 5, so adding 1 gives 6. Without the constructor the field
    // would still be zero and the result 1.
    EXPECT_EQ(UnboxInt(InvokeScriptingMethod(FindMethod(ScriptClass("Invocations"), "AddOffset"), object, arguments,
                                             nullptr)),
              6);
}

TEST(ScriptingBridge, FileAndLineOfTheFirstScriptFrame)
{
    struct Case
    {
        std::string trace;
        // In these cases the result is true when the first frame's absolute path lies outside the
        // base folder, even if no later relative frame is found to replace it.
        bool result;
        std::string file;
        int line;
    };
    // The base folder depends on where the tests run, so the trace that uses it is put together at
    // run time.
    const std::string base = GetBaseDirectory().c_str();
    const Case cases[] = {
        // A project-relative first frame stays.
        {"Board.Move () (at Assets/Scripts/Board.cs:42)\nX () (at Assets/X.cs:7)\n", false, "Assets/Scripts/Board.cs", 42},
        // Backslashes become slashes.
        {"A () (at Assets\\Scripts\\Tile.cs:3)", false, "Assets/Scripts/Tile.cs", 3},
        // An absolute path inside the base folder stays.
        {"A () (at " + base + "/Tile.cs:5)\nB () (at Assets/B.cs:6)", false, base + "/Tile.cs", 5},
        // An absolute path outside it gives the first later relative frame.
        {"A () (at /engine/Object.cs:10)\nB () (at /engine/C.cs:11)\nC () (at Assets/Tile.cs:12)", true,
         "Assets/Tile.cs", 12},
        // ... or keeps the first frame when there is none.
        {"A () (at /engine/Object.cs:10)\nB () (at /engine/C.cs:11)", true, "/engine/Object.cs", 10},
    };
    for (const Case& c : cases)
    {
        // File and line are reset for each case, so a result left over from the previous trace
        // can't pass.
        int line = -1;
        EngineString file;
        EXPECT_EQ(ExtractFileAndLineFromStacktrace(c.trace.c_str(), line, file), c.result) << c.trace;
        EXPECT_EQ(std::string(file.c_str()), c.file) << c.trace;
        EXPECT_EQ(line, c.line) << c.trace;
    }
    int line = -1;
    EngineString file;
    // Neither text holds a complete frame: the first has no "(at" part, the second has no colon
    // before a line number. Both must return false without needing a well-formed trace.
    EXPECT_FALSE(ExtractFileAndLineFromStacktrace("no frames here", line, file));
    EXPECT_FALSE(ExtractFileAndLineFromStacktrace("(at nocolon", line, file));
}

TEST(ScriptingBridge, ExceptionTextComesFromTheManagedStackTraceUtility)
{
    ScriptingExceptionPtr exception = nullptr;
    // A reference-type argument goes into the array as the object pointer itself, unlike the int
    // above, which is passed by address.
    void* arguments[] = {CreateScriptingString("text")};
    InvokeScriptingMethod(FindMethod(ScriptClass("Invocations"), "Throw"), nullptr, arguments, &exception);
    ASSERT_NE(exception, nullptr);
    ScriptingExceptionText text;
    ExtractExceptionText(exception, text);
    EXPECT_EQ(text.message, "InvalidOperationException: text");
    EXPECT_NE(text.stackTrace.find("Invocations.Throw"), EngineString::npos);
    // The fixture's managed utility marks its output with "[processed] ", so this prefix proves
    // that the trace went through managed code.
    EXPECT_EQ(text.processedStackTrace, "[processed] " + text.stackTrace);
}

TEST(ScriptingBridge, ObjectLayoutComesFromTheRuntime)
{
    EXPECT_TRUE(IsScriptingObjectLayoutKnown());
    // The fields are found by name and read through the runtime, independently of the bridge
    // setters. A setter that used a wrong offset would show up as a wrong value here.
    MonoClassField* id = mono_class_get_field_from_name(EngineClass("Object"), "instanceId");
    MonoClassField* pointer = mono_class_get_field_from_name(EngineClass("Object"), "cachedNativePointer");
    ScriptingObjectPtr object = CreateScriptingObject(EngineClass("FixtureAsset"));
    SetScriptingObjectInstanceID(object, -24);
    // This is only an address to compare and must never be dereferenced, since no object lives
    // there.
    Object* native = reinterpret_cast<Object*>(0x1234);
    SetScriptingObjectCachedPointer(object, native);
    int32_t storedID = 0;
    void* storedPointer = nullptr;
    mono_field_get_value(ToMono(object), id, &storedID);
    mono_field_get_value(ToMono(object), pointer, &storedPointer);
    EXPECT_EQ(storedID, -24);
    EXPECT_EQ(storedPointer, native);
    EXPECT_EQ(GetScriptingObjectInstanceID(nullptr), 0);
    EXPECT_EQ(GetScriptingObjectCachedPointer(nullptr), nullptr);
    // Clears the made-up address, so the managed object no longer refers to it once the test is
    // over.
    SetScriptingObjectCachedPointer(object, nullptr);
}
