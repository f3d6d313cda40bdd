#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/EditorExtension.h"
#include "foundation/EngineString.h"
#include "foundation/tests/ConsoleCapture.h"
#include "scripting/ScriptingTypes.h"

class MonoManager;
struct ScriptingMethod;

// The world every scripting test runs in, set up once per process the way the player starts:
// engine runtime and classes, the managed runtime (JIT, with the engine's float rule), the test
// internal calls, and a MonoManager in slot 5 that has loaded the fixture assemblies from the
// fixture folder (the base folder): "ScriptingFixtureEngine.dll" (index 0), an editor assembly
// that is never loaded (index 1), "ScriptingFixtureScripts.dll" (index 2) and a listed script
// assembly that does not exist (index 3).

// An engine class of the tests with a managed mirror (QuarnEngine.FixtureAsset).
class FixtureAsset : public EditorExtension
{
public:
    static constexpr int kClassID = 200;

    FixtureAsset(MemoryLabel label, ObjectCreationMode mode) : EditorExtension(label, mode) {}
    ~FixtureAsset() override;

    int GetClassID() const override { return kClassID; }
    const char* GetName() const override { return m_Name.c_str(); }
    void SetName(const char* name) override { m_Name = name; }

    static int s_Destroyed;

private:
    EngineString m_Name;
};

// Derives from FixtureAsset; has no managed class of its own.
class FixtureAssetSubclass : public FixtureAsset
{
public:
    static constexpr int kClassID = 201;

    FixtureAssetSubclass(MemoryLabel label, ObjectCreationMode mode) : FixtureAsset(label, mode) {}
    int GetClassID() const override { return kClassID; }
};

// Another test class without any managed mirror up its chain but Object.
class UnmirroredObject : public EditorExtension
{
public:
    static constexpr int kClassID = 202;

    UnmirroredObject(MemoryLabel label, ObjectCreationMode mode) : EditorExtension(label, mode) {}
    int GetClassID() const override { return kClassID; }
};

MonoManager& TestMonoManager();
// Everything printed and logged while the world was set up.
const std::vector<ConsoleCapture::Entry>& StartupConsole();
size_t CountStartupContaining(const std::string& part);
// What WarmClassLibraryFirstUses, run between the runtime's start and the engine domain's as in
// the player, wrote to the process's standard output and error, and its engine console entries.
const std::string& WarmUpOutput();
size_t WarmUpConsoleEntries();
// What a call writes to the process's standard output and error (both sent to one file meanwhile).
std::string ProcessOutputOf(const std::function<void()>& call);

EngineString FixtureFolder();

// A class of the script fixture (global namespace) or of the engine fixture ("QuarnEngine").
ScriptingClassPtr ScriptClass(const char* name);
ScriptingClassPtr EngineClass(const char* name);
// A method of a class (any filter), through the scripting manager's registry.
ScriptingMethod* FindMethod(ScriptingClassPtr klass, const char* name);
// The value of a static int field (engine or script fixture class).
int ReadStaticInt(ScriptingClassPtr klass, const char* field);
// The value of a static string field, as UTF-8.
std::string ReadStaticString(ScriptingClassPtr klass, const char* field);

// Calls a static method of Invocations with the given arguments (each a pointer, as the runtime
// takes them) and returns its result; the exception out-slot must stay empty.
ScriptingObjectPtr CallInvocations(const char* method, std::vector<void*> arguments);
// The UTF-8 text of a managed string result.
std::string ToText(ScriptingObjectPtr string);
// The unboxed value of a boxed result.
int UnboxInt(ScriptingObjectPtr boxed);
bool UnboxBool(ScriptingObjectPtr boxed);
float UnboxFloat(ScriptingObjectPtr boxed);

// How often the fixture's RaiseAfterDestructor native ran its guard's destructor.
int GuardDestructorCount();

// A new object of a test class (FixtureAsset by default), registered with an instance ID.
Object* NewTestObject(int classID = FixtureAsset::kClassID, const char* name = "");
