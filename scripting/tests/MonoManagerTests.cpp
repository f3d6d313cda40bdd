#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <regex>
#include <string>
#include <unistd.h>

#include "foundation/File.h"
#include "foundation/PathUtils.h"
#include "foundation/tests/ConsoleCapture.h"
#include "scripting/ClassLibraries.h"
#include "scripting/MonoManager.h"
#include "scripting/MonoScript.h"
#include "scripting/ScriptMessages.h"
#include "scripting/ScriptingMethod.h"
#include "scripting/ScriptingBridge.h"
#include "scripting/detail/Mono.h"
#include "scripting/tests/ScriptingTestEnvironment.h"

namespace
{
std::string ManagedPath(const std::string& name)
{
    return std::string(JoinPath(FixtureFolder(), "Managed").c_str()) + "/" + name;
}
}

TEST(MonoManagerStart, PrintsThePathsAndLoadsTheListedAssemblies)
{
    const std::string managed = JoinPath(FixtureFolder(), "Managed").c_str();
    EXPECT_EQ(CountStartupContaining(std::string("Mono path[0] = '") + QUARN_MONO_ROOT_DIR + "'\n"), 1u);
    EXPECT_EQ(CountStartupContaining("Mono path[1] = '" + managed + "'\n"), 1u);
    EXPECT_EQ(CountStartupContaining(std::string("Mono config path = '") + QUARN_MONO_CONFIG_DIR + "'\n"), 1u);
    EXPECT_EQ(CountStartupContaining("Begin MonoManager ReloadAssembly\n"), 1u);
    EXPECT_EQ(CountStartupContaining("Loading " + ManagedPath("ScriptingFixtureEngine.dll") + " into Quarn Child Domain\n"), 1u);
    EXPECT_EQ(CountStartupContaining("Loading " + ManagedPath("ScriptingFixtureScripts.dll") + " into Quarn Child Domain\n"), 1u);
    EXPECT_EQ(CountStartupContaining("- Completed reload, in "), 1u);
    // The editor assembly (index 1) is never loaded; a listed script assembly that is absent is
    // skipped without a word.
    EXPECT_EQ(CountStartupContaining("QuarnEditor"), 0u);
    EXPECT_EQ(CountStartupContaining("Missing.dll"), 0u);
    EXPECT_EQ(CountStartupContaining("failed"), 0u);

    MonoManager& manager = TestMonoManager();
    EXPECT_NE(manager.GetAssemblyImage(MonoManager::kEngineAssembly), nullptr);
    EXPECT_EQ(manager.GetAssemblyImage(MonoManager::kEditorAssembly), nullptr);
    EXPECT_NE(manager.GetAssemblyImage(MonoManager::kFirstScriptAssembly), nullptr);
    EXPECT_EQ(manager.GetAssemblyImage(3), nullptr);
    EXPECT_EQ(GetMonoManagerIfExists(), &manager);
    EXPECT_EQ(GetScriptingManagerIfExists(), &manager);
}

TEST(MonoManagerStart, TheClassLibraryWarmedInTheRootDomainPrintsNothing)
{
    // The console's set-up and a float's formatting ran in the root domain before the engine
    // domain existed: nothing reached the process's output or the engine console.
    EXPECT_EQ(WarmUpOutput(), "");
    EXPECT_EQ(WarmUpConsoleEntries(), 0u);
    // In the engine domain it does nothing: the domain's own console stays as its installer left it.
    ConsoleCapture capture;
    EXPECT_EQ(ProcessOutputOf(&WarmClassLibraryFirstUses), "");
    EXPECT_TRUE(capture.entries().empty());
}

TEST(MonoManagerStart, TellsTheManagedSideAboutTheEngine)
{
    // The unhandled-exception catcher was registered once, the project folder handed over with a
    // trailing "/".
    EXPECT_EQ(ReadStaticInt(EngineClass("UnhandledExceptionHandler"), "Registrations"), 1);
    EXPECT_EQ(ReadStaticString(EngineClass("StackTraceUtility"), "ProjectFolder"),
              std::string(FixtureFolder().c_str()) + "/");
}

TEST(MonoManagerStart, FloatExpressionsUseDoubleIntermediates)
{
    EXPECT_EQ(UnboxFloat(CallInvocations("FloatRule", {})), 1.0f);
}

TEST(MonoManagerStart, ManagedHeapGetsTheEngineNurseryUnlessOneIsGiven)
{
    const struct
    {
        const char* given;
        const char* expected;
    } cases[] = {
        {nullptr, "nursery-size=1m"},
        {"", "nursery-size=1m"},
        {"major=marksweep-conc", "nursery-size=1m,major=marksweep-conc"},
        {"nursery-size=8m", "nursery-size=8m"},
        {"soft-heap-limit=64m,nursery-size=512k", "soft-heap-limit=64m,nursery-size=512k"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(std::string(ManagedHeapParameters(c.given).c_str()), c.expected) << (c.given ? c.given : "(unset)");
    // The runtime of this process was started with them.
    const char* started = getenv("MONO_GC_PARAMS");
    ASSERT_NE(started, nullptr);
    EXPECT_NE(std::string(started).find("nursery-size="), std::string::npos) << started;
}

#if defined(__SANITIZE_ADDRESS__)
#define QUARN_TEST_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUARN_TEST_SANITIZED 1
#endif
#endif

// A fault in native code, once the runtime runs, reports the native stack and aborts; in a
// sanitized build the sanitizer's handler was there first and the runtime hands the fault to it.
TEST(MonoManagerStartDeathTest, ANativeFaultReportsItsStack)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto fault = []
    {
        // Not null: a store through null is the undefined-behaviour checker's in a sanitized build.
        volatile uintptr_t address = 0x10;
        *reinterpret_cast<volatile int*>(address) = 1;
    };
#if defined(QUARN_TEST_SANITIZED)
    EXPECT_DEATH(fault(), "AddressSanitizer: SEGV on unknown address 0x0+10");
#else
    EXPECT_EXIT(fault(), ::testing::KilledBySignal(SIGABRT),
                "Native crash: SIGSEGV at address 0x10; the native stack, innermost first:\n"
                "[^\n]*scripting_(aot_)?tests\\(\\+0x[0-9a-f]+\\)\\[0x[0-9a-f]+\\]\n");
#endif
}

// A fault signal the process sends itself (raise, kill, as CommitSuicide does) has no faulting
// address: the report names the sending process, here the one that printed its ID first. Not built
// under a sanitizer, whose handler, there before the runtime's, reports the signal itself.
#if !defined(QUARN_TEST_SANITIZED)
TEST(MonoManagerStartDeathTest, ARaisedFaultSignalNamesItsSender)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto raiseFault = []
    {
        const std::string line = "process " + std::to_string(getpid()) + "\n";
        (void)!write(STDERR_FILENO, line.data(), line.size());
        std::raise(SIGSEGV);
    };
    auto namesTheProcess = [](const std::string& output)
    {
        static const std::regex report(
            "process ([0-9]+)\n\nNative crash: SIGSEGV sent by process \\1; the native stack, innermost first:\n");
        return std::regex_search(output, report);
    };
    EXPECT_EXIT(raiseFault(), ::testing::KilledBySignal(SIGABRT), ::testing::Truly(namesTheProcess));
}
#endif

TEST(MonoManager, ClassLookups)
{
    MonoManager& manager = TestMonoManager();
    EXPECT_EQ(manager.GetMonoClass("FixtureAsset"), EngineClass("FixtureAsset"));

    {
        ConsoleCapture capture;
        EXPECT_EQ(manager.GetMonoClass("NoSuchClass", true), nullptr);
        EXPECT_EQ(capture.size(), 0u);
        EXPECT_EQ(manager.GetMonoClass("NoSuchClass"), nullptr);
        EXPECT_EQ(capture.Count(ConsoleCapture::LogLine(
                      "Mono Class NoSuchClass couldn't be found! This might lead to random crashes later on!", 0)),
                  1u);
        EXPECT_EQ(capture.size(), 1u);
    }

    // The core library first, then the images in index order.
    EXPECT_EQ(manager.FindClass("System", "String"), mono_get_string_class());
    EXPECT_EQ(manager.FindClass("", "Invocations"), ScriptClass("Invocations"));
    EXPECT_EQ(manager.FindClass("QuarnEngine", "NoSuchClass"), nullptr);

    EXPECT_NE(manager.GetClassInAssembly("ScriptingFixtureScripts", "", "Invocations"), nullptr);
    EXPECT_EQ(manager.GetClassInAssembly("Missing.dll", "", "Invocations"), nullptr);
    EXPECT_EQ(manager.GetClassInAssembly("NotLoadedAnywhere", "", "Invocations"), nullptr);
    EXPECT_NE(manager.GetClassInAssembly("mscorlib", "System", "Int32"), nullptr);

    EXPECT_EQ(manager.GetAssemblyIndex("ScriptingFixtureScripts.dll"), 2);
    EXPECT_EQ(manager.GetAssemblyIndex("ScriptingFixtureScripts"), -1);
    EXPECT_EQ(manager.GetAssemblyIndexFromImage(manager.GetEngineImage()), 0);
    EXPECT_EQ(manager.GetAssemblyIndexFromImage(mono_get_corlib()), -1);

    EXPECT_EQ(FindClassInEngineNamespaces("StackTraceUtility"), EngineClass("StackTraceUtility"));
    EXPECT_EQ(FindClassInEngineNamespaces("Invocations"), nullptr);
    EXPECT_NE(FindStaticMethodInEngineNamespaces("StackTraceUtility", "PostprocessStacktrace"), nullptr);
}

TEST(MonoManager, ObjectsByClassID)
{
    ScriptingObjectPtr asset = InstantiateScriptingObjectOfClassID(FixtureAsset::kClassID);
    ASSERT_NE(asset, nullptr);
    EXPECT_EQ(GetScriptingObjectClass(asset), EngineClass("FixtureAsset"));
    EXPECT_EQ(GetScriptingObjectInstanceID(asset), 0);
    EXPECT_EQ(InstantiateScriptingObjectOfClassID(100000), nullptr);
    EXPECT_EQ(TestMonoManager().GetClassVTable(-1), nullptr);
}

TEST(MonoManager, SecondReloadIsReportedAndStillReloads)
{
    MonoManager& manager = TestMonoManager();
    MonoScript* script = static_cast<MonoScript*>(NewTestObject(MonoScript::kClassID));
    script->SetAssemblyName("ScriptingFixtureScripts.dll");
    script->SetClassName("PlainMessages");
    script->OnAfterLoad(kDidLoadFromDisk);
    MonoScriptCache* before = script->GetScriptCache();
    before->Retain();

    ScriptingImagePtr scripts = manager.GetAssemblyImage(MonoManager::kFirstScriptAssembly);
    DynamicBitset mask;
    mask.Resize(3);
    mask.Set(0);
    mask.Set(2);
    ConsoleCapture capture;
    EXPECT_FALSE(manager.ReloadAssembly(mask));
    EXPECT_EQ(capture.Count(ConsoleCapture::LogLine("Reload Assembly may not be called multiple times in the player", 0)),
              1u);
    EXPECT_EQ(capture.Count(ConsoleCapture::LogLine("Object::FindAllDerivedObjects (ClassID(MonoScript), NULL) != 0", 0)),
              1u);
    // A live script asset gets a new cache whose handles belong to the new registry.
    ASSERT_NE(script->GetScriptCache(), before);
    before->Release();
    ScriptingMethod* update = script->GetScriptCache()->methods[kScriptUpdate];
    ASSERT_NE(update, nullptr);
    EXPECT_EQ(manager.GetMethodRegistry().GetMethodHandle(update->method), update);
    DeleteObject(script);
    EXPECT_EQ(capture.CountContaining("Begin MonoManager ReloadAssembly\n"), 1u);
    EXPECT_EQ(capture.CountContaining("- Completed reload, in "), 1u);
    // The engine assembly stays loaded; the script assembly is the same image again.
    EXPECT_NE(manager.GetEngineImage(), nullptr);
    EXPECT_EQ(manager.GetAssemblyImage(MonoManager::kFirstScriptAssembly), scripts);
    EXPECT_NE(manager.GetCommonClasses().monoBehaviour, nullptr);
    EXPECT_EQ(manager.GetClassForClassID(FixtureAsset::kClassID), EngineClass("FixtureAsset"));
}

TEST(MonoManager, AnAssemblyThatDoesNotLoadIsReportedAndTheOthersStillLoad)
{
    MonoManager& manager = TestMonoManager();
    // A file of its own per process: tests run in parallel.
    const std::string name = "Broken" + std::to_string(getpid()) + ".dll";
    const std::string contents = "this is not an assembly";
    ASSERT_TRUE(WriteBytesToFile(contents.data(), contents.size(), ManagedPath(name).c_str()));
    manager.GetAssemblyNames()[3] = name.c_str();

    DynamicBitset mask;
    mask.Resize(4);
    mask.Set(0);
    mask.Set(2);
    mask.Set(3);
    ConsoleCapture capture;
    EXPECT_TRUE(manager.LoadAssemblies(mask));
    DeleteFileOrDirectory(ManagedPath(name).c_str());

    const std::string relative = "Managed/" + name;
    EXPECT_EQ(capture.Count("Failed loading assembly " + relative + "\n"), 1u);
    EXPECT_EQ(capture.CountContaining("Loading script assembly \"" + relative + "\" failed!\n \n(Filename: "
                                      "Runtime/Mono/MonoManager Line: 0)"),
              1u);
    EXPECT_EQ(manager.GetAssemblyImage(3), nullptr);
    EXPECT_NE(manager.GetAssemblyImage(2), nullptr);
    EXPECT_NE(manager.GetEngineImage(), nullptr);
    manager.GetAssemblyNames()[3] = "Missing.dll";
}

// A whole assembly under another's file name (here the engine assembly as a script assembly) is
// not loaded under its own name: the slot fails, naming the file and both names, and nothing else
// is said of it.
TEST(MonoManager, AnAssemblyNamedOtherwiseThanItsFileIsRefusedAndNamed)
{
    MonoManager& manager = TestMonoManager();
    const std::string stem = "Renamed" + std::to_string(getpid());
    const std::string name = stem + ".dll";
    EngineString engine;
    ASSERT_TRUE(ReadFileToString(engine, ManagedPath("ScriptingFixtureEngine.dll").c_str()));
    ASSERT_TRUE(WriteBytesToFile(engine.data(), engine.size(), ManagedPath(name).c_str()));
    manager.GetAssemblyNames()[3] = name.c_str();

    DynamicBitset mask;
    mask.Resize(4);
    mask.Set(0);
    mask.Set(2);
    mask.Set(3);
    ConsoleCapture capture;
    EXPECT_TRUE(manager.LoadAssemblies(mask));
    DeleteFileOrDirectory(ManagedPath(name).c_str());

    const std::string relative = "Managed/" + name;
    EXPECT_EQ(capture.CountContaining("The script assembly '" + relative + "' is 'ScriptingFixtureEngine', not '" + stem +
                                      "': it is damaged or from another build\n \n(Filename: "
                                      "Runtime/Mono/MonoManager Line: 0)"),
              1u);
    EXPECT_EQ(capture.CountContaining(relative), 1u) << "one line names it";
    EXPECT_EQ(manager.GetAssemblyImage(3), nullptr);
    EXPECT_NE(manager.GetAssemblyImage(2), nullptr);
    EXPECT_NE(manager.GetEngineImage(), nullptr);
    manager.GetAssemblyNames()[3] = "Missing.dll";
}

#if QUARN_SCRIPTING_TEST_AOT
// An assembly of the right name from another compile (here the script fixture with one byte of its
// module version ID changed) would make the runtime abort on its AOT module: the slot fails first,
// naming the file and both IDs, and the runtime never sees it.
TEST(MonoManager, AnAssemblyFromAnotherBuildIsRefusedAndNamed)
{
    MonoManager& manager = TestMonoManager();
    EngineString scripts;
    ASSERT_TRUE(ReadFileToString(scripts, ManagedPath("ScriptingFixtureScripts.dll").c_str()));
    ManagedAssemblyIdentity identity;
    ASSERT_TRUE(ReadManagedAssemblyIdentity(reinterpret_cast<const uint8_t*>(scripts.data()), scripts.size(), identity));
    ASSERT_TRUE(identity.hasModuleVersionId);
    const std::string compiled = ModuleVersionIdText(identity.moduleVersionId);
    ASSERT_EQ(RegisteredAotModuleVersionId("ScriptingFixtureScripts"), compiled);
    std::string bytes(scripts.data(), scripts.size());
    const size_t at = bytes.find(std::string(reinterpret_cast<const char*>(identity.moduleVersionId), 16));
    ASSERT_NE(at, std::string::npos);
    bytes[at] = (char)(bytes[at] ^ 0x01);
    identity.moduleVersionId[0] ^= 0x01;
    const std::string found = ModuleVersionIdText(identity.moduleVersionId);

    const std::string folder = "other" + std::to_string(getpid());
    const std::string name = folder + "/ScriptingFixtureScripts.dll";
    ASSERT_TRUE(CreateDirectory(ManagedPath(folder).c_str()));
    ASSERT_TRUE(WriteBytesToFile(bytes.data(), bytes.size(), ManagedPath(name).c_str()));
    manager.GetAssemblyNames()[3] = name.c_str();

    DynamicBitset mask;
    mask.Resize(4);
    mask.Set(0);
    mask.Set(2);
    mask.Set(3);
    ConsoleCapture capture;
    EXPECT_TRUE(manager.LoadAssemblies(mask));
    DeleteFileOrDirectory(ManagedPath(folder).c_str());

    const std::string relative = "Managed/" + name;
    EXPECT_EQ(capture.CountContaining("The script assembly '" + relative + "' is from another build: its module ID is " +
                                      found + ", the player's compiled code is for " + compiled +
                                      "\n \n(Filename: Runtime/Mono/MonoManager Line: 0)"),
              1u);
    EXPECT_EQ(capture.CountContaining(relative), 1u) << "one line names it";
    EXPECT_EQ(manager.GetAssemblyImage(3), nullptr);
    EXPECT_NE(manager.GetAssemblyImage(2), nullptr);
    EXPECT_NE(manager.GetEngineImage(), nullptr);
    manager.GetAssemblyNames()[3] = "Missing.dll";
}
#endif

TEST(MonoManager, PlatformAssemblyTest)
{
    const std::string managed = JoinPath(FixtureFolder(), "Managed").c_str();
    ConsoleCapture capture;
    EXPECT_TRUE(IsPlatformAssembly((managed + "/mscorlib.dll").c_str()));
    EXPECT_EQ(capture.Count("Platform assembly: " + managed + "/mscorlib.dll (this message is harmless)\n"), 1u);
    std::string backslashed = managed + "\\System.dll";
    EXPECT_TRUE(IsPlatformAssembly(backslashed.c_str()));
    EXPECT_FALSE(IsPlatformAssembly((managed + "/sub/Other.dll").c_str()));
    EXPECT_EQ(capture.Count("Non platform assembly: " + managed + "/sub/Other.dll (this message is harmless)\n"), 1u);
}
