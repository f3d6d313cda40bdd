/*
 * Checks how a script class becomes a MonoScriptCache, and how MonoScript assets find their class
 * and join the manager's set of scripts. The cache tests build a cache from a fixture class, then
 * compare its kind, its method slots and the exact console text logged during the build. Expected
 * errors that name a source position take it from the fixture's C# source at run time, so edits
 * that move lines there need no change here. The MonoScript tests set names on a new asset, load
 * it or register it with the manager, and delete it again.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "foundation/tests/ConsoleCapture.h"
#include "core/MessageHandler.h"
#include "scripting/MonoManager.h"
#include "scripting/MonoScript.h"
#include "scripting/ScriptMessages.h"
#include "scripting/ScriptingBridge.h"
#include "scripting/ScriptingMethod.h"
#include "scripting/detail/Mono.h"
#include "scripting/tests/ScriptingTestEnvironment.h"

namespace
{
// A cache built for a script-fixture class, with the console captured while it was built.
struct BuiltCache
{
    explicit BuiltCache(const char* className)
    {
        // The capture covers the build alone and ends with the constructor. The entries are
        // therefore stored in a member, so a test can compare them while nothing it logs later
        // gets mixed in.
        ConsoleCapture capture;
        cache = BuildMonoScriptCache(ScriptClass(className), false, nullptr);
        console = capture.entries();
    }
    // BuildMonoScriptCache hands over a cache with a count of 1, and this gives that one reference
    // back. Keep a BuiltCache as a local and don't copy it, because a copy would release the same
    // reference again.
    ~BuiltCache() { cache->Release(); }

    // The index is not checked. A cache of the wrong-base kind has an empty method table, so Slot
    // must not be called on it.
    ScriptingMethod* Slot(int slot) const { return cache->methods[(size_t)slot]; }
    // Compares whole entries, not parts of them: a different line number, a missing space or an
    // extra newline gives 0. That is how the tests pin the full wording of an error.
    size_t Count(const std::string& text) const
    {
        size_t n = 0;
        for (const ConsoleCapture::Entry& entry : console)
            n += entry.text == text;
        return n;
    }

    MonoScriptCache* cache;
    std::vector<ConsoleCapture::Entry> console;
};

// For errors that carry no source position. ScriptErrorLineAt is the counterpart for errors that
// do.
std::string ScriptErrorLine(const std::string& message)
{
    return ConsoleCapture::LogLine(message, 0);
}

// The fixture script source, by the name its symbol file gives it (from the tree's top), and the
// line in it of the method declared by `declaration` (each fixture method with a body has the body
// on its declaration's line).
struct FixtureSource
{
    explicit FixtureSource(const std::string& declaration) : file("quarn/scripting/tests/fixture/FixtureScripts.cs")
    {
        // The macro says where to read the source on this machine, while `file` holds the name
        // expected in messages. The two are set separately and must mean the same file.
        std::ifstream source(QUARN_SCRIPTING_FIXTURE_SOURCE);
        std::string text;
        for (int number = 1; std::getline(source, text); ++number)
            if (text.find(declaration) != std::string::npos)
                line = number;
    }
    // " in <file>:<line>", as an error names the method's source.
    std::string Text() const { return " in " + file + ":" + std::to_string(line); }

    std::string file;
    // Stays 0 if the declaration is not found or the file can't be opened. Tests assert that it is
    // above 0 before they use it, so a renamed fixture method shows up as that and not as a wrong
    // message.
    int line = 0;
};

// The console text of a script error about a method at `source`.
std::string ScriptErrorLineAt(const std::string& message, const FixtureSource& source)
{
    return message + "\n \n(Filename: " + source.file + " Line: " + std::to_string(source.line) + ")\n\n";
}
}

TEST(MonoScriptCache, CoroutineStartFillsTheCoroutineSlotOnlyAndLogsNothing)
{
    BuiltCache built("CoroutineStart");
    EXPECT_EQ(built.cache->scriptKind, kScriptKindMonoBehaviour);
    // An assertion that stops the test, since the next line uses the method in this slot. The
    // other tests guard their slots in the same way.
    ASSERT_NE(built.Slot(kScriptCoroutineStart), nullptr);
    EXPECT_STREQ(GetMethodName(built.Slot(kScriptCoroutineStart)), "Start");
    // A Start that returns a coroutine must not be in the plain slot as well. A plain Start does
    // fill both, as PlainMessagesFillTheirSlotsIncludingBothStartSlots checks.
    EXPECT_EQ(built.Slot(kScriptStart), nullptr);
    EXPECT_TRUE(built.console.empty());
}

TEST(MonoScriptCache, UpdateWithAParameterIsLoggedAndLeftOut)
{
    BuiltCache built("UpdateWithParameter");
    EXPECT_EQ(built.Slot(kScriptUpdate), nullptr);
    // Must come before the comparison below, whose failure text reads console[0].
    ASSERT_EQ(built.console.size(), 1u);
    const FixtureSource update("void Update(int frame)");
    ASSERT_GT(update.line, 0);
    EXPECT_EQ(built.Count(ScriptErrorLineAt("Script error (UpdateWithParameter): Update()" + update.Text() +
                                                " can not take parameters.",
                                            update)),
              1u)
        << built.console[0].text;
}

TEST(MonoScriptCache, UpdateAsCoroutineIsLoggedAndLeftOut)
{
    BuiltCache built("CoroutineUpdate");
    EXPECT_EQ(built.Slot(kScriptUpdate), nullptr);
    ASSERT_EQ(built.console.size(), 1u);
    // This error is expected without a file and line, unlike the one for a parameter on Update.
    EXPECT_EQ(built.Count(ScriptErrorLine("Script error (CoroutineUpdate): Update() can not be a coroutine.")), 1u);
}

TEST(MonoScriptCache, PlainMessagesFillTheirSlotsIncludingBothStartSlots)
{
    BuiltCache built("PlainMessages");
    EXPECT_TRUE(built.console.empty());
    for (int slot : {kScriptUpdate, kScriptLateUpdate, kScriptOnGUI, kScriptStart, kScriptCoroutineStart})
    {
        ASSERT_NE(built.Slot(slot), nullptr) << slot;
        EXPECT_STREQ(GetMethodName(built.Slot(slot)), GetScriptMessageName(slot));
    }
    EXPECT_EQ(built.Slot(kScriptFixedUpdate), nullptr);
    // The table holds the script message slots first, then one slot for each engine message.
    // Engine message 3 is thus at kScriptMessageSlotCount + 3, whether or not the class implements
    // it.
    EXPECT_EQ(built.cache->methods.size(), (size_t)(kScriptMessageSlotCount + GetMessageHandlerTable()->messageCount));
}

TEST(MonoScriptCache, AudioFilterWithFloatArrayAndIntFillsItsSlot)
{
    BuiltCache built("AudioFilter");
    EXPECT_TRUE(built.console.empty());
    ASSERT_NE(built.Slot(kScriptOnAudioFilterRead), nullptr);
    EXPECT_STREQ(GetMethodName(built.Slot(kScriptOnAudioFilterRead)), "OnAudioFilterRead");
}

TEST(MonoScriptCache, AudioFilterWithThreeParametersIsLoggedWithTheExpectedCount)
{
    BuiltCache built("AudioFilterThreeParameters");
    // The method has the right name but one parameter too many. It is left out of the table as
    // well as logged, so it can't be called with the wrong arguments.
    EXPECT_EQ(built.Slot(kScriptOnAudioFilterRead), nullptr);
    ASSERT_EQ(built.console.size(), 1u);
    EXPECT_EQ(built.Count(ScriptErrorLine("Script error (AudioFilterThreeParameters): OnAudioFilterRead.\n"
                                          "The function must have exactly 2 parameters.\n"
                                          "The function will be ignored.")),
              1u);
}

TEST(MonoScriptCache, NetworkViewParameterTypesAreChecked)
{
    {
        BuiltCache built("NetworkView");
        EXPECT_NE(built.Slot(kScriptOnSerializeNetworkView), nullptr);
        EXPECT_TRUE(built.console.empty());
    }
    {
        BuiltCache built("NetworkViewWrongType");
        EXPECT_EQ(built.Slot(kScriptOnSerializeNetworkView), nullptr);
        ASSERT_EQ(built.console.size(), 1u);
        const FixtureSource method("void OnSerializeNetworkView(int stream)");
        ASSERT_GT(method.line, 0);
        // This text has no space between "error" and the parenthesis, unlike the other script
        // errors. The comparison is exact, so the difference matters.
        EXPECT_EQ(built.Count(ScriptErrorLineAt("Script error(NetworkViewWrongType): OnSerializeNetworkView" +
                                                    method.Text() +
                                                    ".\n"
                                                    "The function parameters have to be of type: BitStream.\n"
                                                    "The function will be ignored.",
                                                method)),
                  1u)
            << built.console[0].text;
    }
}

TEST(MonoScriptCache, DerivedMethodsHideBaseMethodsAndBaseOnlyMethodsAreFound)
{
    BuiltCache built("DerivedScript");
    ASSERT_NE(built.Slot(kScriptUpdate), nullptr);
    ASSERT_NE(built.Slot(kScriptAwake), nullptr);
    // mono_method_get_class gives the class that declares the method, which shows where the lookup
    // stopped: Update at the derived class, Awake one found only further up in the base.
    EXPECT_EQ(mono_method_get_class(built.Slot(kScriptUpdate)->method), ScriptClass("DerivedScript"));
    EXPECT_EQ(mono_method_get_class(built.Slot(kScriptAwake)->method), ScriptClass("BaseScript"));
}

TEST(MonoScriptCache, ClassKinds)
{
    struct Case
    {
        const char* className;
        int kind;
    };
    const Case cases[] = {
        {"CoroutineStart", kScriptKindMonoBehaviour},
        {"Settings", kScriptKindScriptableObject},
        {"AbstractScript", kScriptKindAbstract},
        {"IScriptInterface", kScriptKindAbstract},  // an interface carries the abstract bit
        {"GenericScript`1", kScriptKindGeneric},
        {"NotAScript", kScriptKindWrongBase},
    };
    for (const Case& c : cases)
    {
        // A null class would also yield a cache, of kind kScriptKindClassNotFound. Checking here
        // tells a missing fixture class from a wrongly classified one.
        ASSERT_NE(ScriptClass(c.className), nullptr) << c.className;
        BuiltCache built(c.className);
        EXPECT_EQ(built.cache->scriptKind, c.kind) << c.className;
        EXPECT_TRUE(built.console.empty()) << c.className;
    }

    // A class with the wrong base gets no method tables at all, not a table of null slots.
    BuiltCache wrongBase("NotAScript");
    EXPECT_TRUE(wrongBase.cache->methodsByName.empty());
    EXPECT_TRUE(wrongBase.cache->methods.empty());
}

TEST(MonoScriptCache, MissingClassGivesKindClassNotFound)
{
    // A null class still gives a real cache with a reference to release, so callers read the
    // failure from its kind and not from a null pointer.
    MonoScriptCache* cache = BuildMonoScriptCache(nullptr, false, nullptr);
    EXPECT_EQ(cache->scriptKind, kScriptKindClassNotFound);
    EXPECT_EQ(cache->klass, nullptr);
    cache->Release();
}

TEST(MonoScriptCache, EngineMessagesAreCheckedAgainstTheirDeclaredParameters)
{
    const MessageHandlerTable* table = GetMessageHandlerTable();
    ASSERT_NE(table, nullptr);
    BuiltCache built("MessageReceiver");
    ASSERT_EQ(built.cache->methods.size(), (size_t)(kScriptMessageSlotCount + table->messageCount));
    // Turns an engine message's name into its place after the script message slots. It returns a
    // value, so it can only use EXPECT here: gtest's ASSERT macros need a function that returns
    // void.
    auto slot = [&](const char* message) {
        const int index = table->FindMessageIndex(message);
        EXPECT_GE(index, 0) << message;
        return built.Slot(kScriptMessageSlotCount + index);
    };
    EXPECT_NE(slot("OnLevelWasLoaded"), nullptr);      // int for an int message
    EXPECT_EQ(slot("OnBecameVisible"), nullptr);       // a parameter where the message has none
    EXPECT_EQ(slot("OnApplicationPause"), nullptr);    // string for a bool message
    EXPECT_NE(slot("OnCollisionEnter"), nullptr);      // Collision for a collision message
    EXPECT_NE(slot("OnParticleCollision"), nullptr);   // System.Object takes any declared class
    EXPECT_EQ(slot("OnApplicationFocus"), nullptr);    // two parameters
    EXPECT_NE(slot("OnApplicationQuit"), nullptr);     // no parameters
    EXPECT_NE(slot("OnPlayerConnected"), nullptr);     // the message's script parameter type
    EXPECT_EQ(slot("OnTransformChanged"), nullptr);    // not delivered to scripts: not looked up

    // The errors name the method's file and line; a method with an empty body has no line, and
    // then its error names neither.
    const FixtureSource visible("void OnBecameVisible(int unexpected)");
    const FixtureSource pause("void OnApplicationPause(string wrongType)");
    ASSERT_GT(visible.line, 0);
    ASSERT_GT(pause.line, 0);
    // Four of the slots above are null but only three errors are expected, because
    // OnTransformChanged is passed over silently.
    EXPECT_EQ(built.console.size(), 3u);
    EXPECT_EQ(built.Count(ScriptErrorLineAt("Script error (MessageReceiver): OnBecameVisible" + visible.Text() +
                                                "\nThe message may not have any parameters.\n"
                                                "The message will be ignored.",
                                            visible)),
              1u);
    EXPECT_EQ(built.Count(ScriptErrorLineAt("Script error (MessageReceiver): OnApplicationPause" + pause.Text() +
                                                "\nThis message parameter has to be of type: bool\n"
                                                "The message will be ignored.",
                                            pause)),
              1u);
    EXPECT_EQ(built.Count(ScriptErrorLine("Script error (MessageReceiver): OnApplicationFocus\nThe message must have 0 or 1 parameters.\n"
                                          "The message will be ignored.")),
              1u);
    // The entries are printed only after a failed check, to show the actual texts beside the
    // expected ones.
    if (::testing::Test::HasFailure())
        for (const ConsoleCapture::Entry& entry : built.console)
            ADD_FAILURE() << entry.text;
}

TEST(MonoScriptCache, ReferenceCountFreesOnLastRelease)
{
    MonoScriptCache* cache = BuildMonoScriptCache(ScriptClass("PlainMessages"), false, nullptr);
    EXPECT_EQ(cache->GetReferenceCount(), 1);
    cache->Retain();
    EXPECT_EQ(cache->GetReferenceCount(), 2);
    cache->Release();
    EXPECT_EQ(cache->GetReferenceCount(), 1);
    // This drops the last reference, so the cache must not be read afterwards, not even for its
    // count.
    cache->Release();
}

TEST(MonoScript, RebuildFindsTheClassByAssemblyNamespaceAndName)
{
    struct Case
    {
        const char* assembly;
        const char* className;
        int kind;
    };
    const Case cases[] = {
        {"ScriptingFixtureScripts.dll", "CoroutineStart", kScriptKindMonoBehaviour},  // a listed assembly
        {"ScriptingFixtureScripts", "Settings", kScriptKindScriptableObject},        // loaded by the runtime
        {"Unknown.dll", "CoroutineStart", kScriptKindClassNotFound},
        {"ScriptingFixtureScripts.dll", "NoSuchClass", kScriptKindClassNotFound},
    };
    for (const Case& c : cases)
    {
        MonoScript* script = static_cast<MonoScript*>(NewTestObject(MonoScript::kClassID));
        ASSERT_NE(script, nullptr);
        script->SetAssemblyName(c.assembly);
        script->SetClassName(c.className);
        // The names have to be set before this call, since the kind read below depends on the
        // class found by them.
        script->OnAfterLoad(kDidLoadFromDisk);
        EXPECT_EQ(script->GetScriptKind(), c.kind) << c.assembly << " " << c.className;
        DeleteObject(script);
    }
}

TEST(MonoScript, FullClassNameJoinsNamespaceAndClass)
{
    MonoScript* script = static_cast<MonoScript*>(NewTestObject(MonoScript::kClassID));
    script->SetClassName("Board");
    EXPECT_EQ(script->GetScriptFullClassName(), "Board");
    // Without a namespace the name has no leading dot; with one, a single dot joins the two parts.
    script->SetNamespace("Game.Logic");
    EXPECT_EQ(script->GetScriptFullClassName(), "Game.Logic.Board");
    DeleteObject(script);
}

TEST(MonoScript, ScriptCreatedForAClassJoinsTheScriptSet)
{
    ScriptingClassPtr klass = ScriptClass("AudioFilter");
    MonoScript* script = CreateMonoScriptForClass(klass);
    ASSERT_NE(script, nullptr);
    EXPECT_EQ(script->GetScriptClassName(), "AudioFilter");
    // The name is stored without ".dll", the form that
    // RebuildFindsTheClassByAssemblyNamespaceAndName also loads a script by.
    EXPECT_EQ(script->GetAssemblyName(), "ScriptingFixtureScripts");
    EXPECT_EQ(script->GetScriptClass(), klass);
    EXPECT_EQ(TestMonoManager().GetScriptForClass(klass), script);
    EXPECT_EQ(TestMonoManager().GetScriptForClassName("AudioFilter"), script);
    // One letter short of a known name: the lookup takes whole names, not prefixes.
    EXPECT_EQ(TestMonoManager().GetScriptForClassName("AudioFilte"), nullptr);

    // A script that went away leaves the set the next time the set is searched.
    const int32_t id = script->GetInstanceID();
    DeleteObject(script);
    // This search is what drops the dead entry, so it has to run before the count below.
    EXPECT_EQ(TestMonoManager().GetScriptForClass(klass), nullptr);
    EXPECT_EQ(TestMonoManager().GetScripts().count(PPtr<MonoScript>(id)), 0u);
}

TEST(MonoScript, KindTexts)
{
    EXPECT_EQ(GetScriptKindErrorText(kScriptKindAbstract, "Tile"),
              "The class in script file named 'Tile' is abstract. The script class can't be abstract!");
    // This text doesn't use the name passed in.
    EXPECT_EQ(GetScriptKindErrorText(kScriptKindMissing, "Tile"), "The referenced script on this Behaviour is missing!");
    EXPECT_EQ(GetScriptKindErrorText(kScriptKindWrongBase, "Tile"),
              "The class defined in the script file named 'Tile' is not derived from MonoBehaviour or ScriptableObject!");
    // An empty text means there is no error to show, as for a usable script kind.
    EXPECT_EQ(GetScriptKindErrorText(kScriptKindMonoBehaviour, "Tile"), "");
    EXPECT_EQ(GetScriptKindErrorText(5, "Tile"), "");
}
