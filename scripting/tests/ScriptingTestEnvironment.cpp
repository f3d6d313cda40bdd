// Starts the engine runtime and the managed runtime once per test process, as the player does,
// and loads the fixture assemblies through a MonoManager.
#include "scripting/tests/ScriptingTestEnvironment.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "core/ClassRegistry.h"
#include "core/EngineRuntime.h"
#include "core/MessageHandler.h"
#include "core/Object.h"
#include "foundation/File.h"
#include "foundation/PathUtils.h"
#include "foundation/MemoryManager.h"
#include "foundation/RuntimeCallbacks.h"
#include "foundation/Thread.h"
#include "foundation/math/AnimationCurve.h"
#include "foundation/math/Gradient.h"
#include "imgui/GUIStyle.h"
#include "player/GameObjectUtility.h"
#include "scripting/Coroutine.h"
#include "scripting/InternalCalls.h"
#include "scripting/MonoManager.h"
#include "scripting/MonoScript.h"
#include "scripting/PlayerScriptingServices.h"
#include "scripting/ScriptingBridge.h"
#include "scripting/ScriptingExceptions.h"
#include "scripting/ScriptingManager.h"
#include "scripting/ScriptingMethod.h"
#include "scripting/ScriptingWrapper.h"
#include "scripting/detail/Mono.h"

#if QUARN_SCRIPTING_TEST_AOT
#include "QuarnAotModules.h"
#endif

// One count for the whole process, and nothing here resets it, so a test has to compare it with a
// value it read earlier. Destroying a FixtureAssetSubclass counts too, because the base destructor
// runs for it.
int FixtureAsset::s_Destroyed = 0;

FixtureAsset::~FixtureAsset()
{
    ++s_Destroyed;
}

namespace
{
// Set by SetUp once the manager exists and null again after TearDown. TestMonoManager and the
// class lookups built on it dereference it unchecked, so they may be used only in between, not
// from static initializers.
MonoManager* g_Manager = nullptr;
std::vector<ConsoleCapture::Entry>* g_StartupConsole = nullptr;
std::string* g_WarmUpOutput = nullptr;
size_t g_WarmUpConsoleEntries = 0;
int g_GuardDestructors = 0;

void RegisterFixtureAsset()
{
    RegisterObjectClass(FixtureAsset::kClassID, EditorExtension::kClassID, "FixtureAsset", sizeof(FixtureAsset),
                        &ProduceObject<FixtureAsset>, false);
}

void RegisterFixtureAssetSubclass()
{
    // The derived class is registered with its base's ID, so the base has to be known first. It is
    // registered here on demand when its own callback has not run yet.
    if (FindObjectClass(FixtureAsset::kClassID) == nullptr)
        RegisterFixtureAsset();
    RegisterObjectClass(FixtureAssetSubclass::kClassID, FixtureAsset::kClassID, "FixtureAssetSubclass",
                        sizeof(FixtureAssetSubclass), &ProduceObject<FixtureAssetSubclass>, false);
}

void RegisterUnmirroredObject()
{
    RegisterObjectClass(UnmirroredObject::kClassID, EditorExtension::kClassID, "UnmirroredObject",
                        sizeof(UnmirroredObject), &ProduceObject<UnmirroredObject>, false);
}

// ---- The fixture's internal calls ---------------------------------------------------------------

bool Object_CompareBaseObjectsInternal(ScriptingObjectPtr lhs, ScriptingObjectPtr rhs)
{
    return CompareBaseObjects(lhs, rhs);
}

ScriptingStringPtr Object_get_name(ScriptingObjectPtr self)
{
    Object* object = ScriptingObjectToObject<Object>(self);
    // A managed wrapper with no native object behind it gives a null string.
    if (object == nullptr)
        return nullptr;
    return CreateScriptingString(object->GetName());
}

int FixtureAsset_NativeClassID(ScriptingObjectPtr self)
{
    FixtureAsset* asset = ScriptingObjectToObject<FixtureAsset>(self);
    if (asset == nullptr)
        return 0;
    // The call is virtual, so a FixtureAssetSubclass behind the wrapper answers 201, not 200. 0
    // stands for a wrapper without a native object.
    return asset->GetClassID();
}

struct Guard
{
    ~Guard() { ++g_GuardDestructors; }
};

void FixtureAsset_RaiseAfterDestructor(ScriptingStringPtr message)
{
    // The guard and the text are both in scope when the exception is raised, so g_GuardDestructors
    // shows whether leaving the native frame this way still ran the destructors.
    Guard guard;
    EngineString text = ScriptingStringToEngineString(message);
    // The message is passed as an argument, not as the format, so percent signs in it stay plain
    // text.
    RaiseQuarnException("%s", text.c_str());
}

int FixtureAsset_Nested_Answer()
{
    return 42;
}

// One parameter more than FixtureAsset.MismatchedArity declares; never called.
int FixtureAsset_MismatchedArity(int a, int b, int c)
{
    return a + b + c;
}

// The stand-ins' constructors: a new native record whose address goes into "m_Ptr". The records
// live as long as the test process.
template <class Record>
void InitNativeRecord(ScriptingObjectPtr self)
{
    MonoObject* object = ToMono(self);
    MonoClassField* field = mono_class_get_field_from_name(mono_object_get_class(object), "m_Ptr");
    // Runs only if the first lookup found nothing: it starts again at the object's own class and
    // goes up parent by parent until the field turns up or the chain ends.
    for (MonoClass* klass = mono_object_get_class(object); field == nullptr && klass != nullptr;
         klass = mono_class_get_parent(klass))
        field = mono_class_get_field_from_name(klass, "m_Ptr");
    // Without an "m_Ptr" field there is nowhere to keep the address, so no record is allocated.
    if (field == nullptr)
        return;
    void* record = new Record();
    // For a field that holds a plain value the setter takes the address of that value, hence
    // &record and not record.
    mono_field_set_value(object, field, &record);
}

// The engine's own bindings (registered by InitializeMono) already serve the calls the fixture
// shares with the engine assembly; the fixture's natives only stand in where they are missing.
void RegisterFixtureInternalCall(const char* name, const void* function)
{
    // The count means something only after InitializeMono has added the engine's bindings, which
    // is why SetUp registers the fixture's calls after it.
    if (GetInternalCallRegistrationCount(name) == 0)
        RegisterInternalCall(name, function);
}

void Object_DestroyImmediate(ScriptingObjectPtr object, bool allowDestroyingAssets)
{
    DestroyObjectImmediate(ScriptingObjectToObjectLenient<Object>(object));
}

void RegisterFixtureInternalCalls()
{
    RegisterFixtureInternalCall("QuarnEngine.RectOffset::Init", reinterpret_cast<const void*>(&InitNativeRecord<RectOffset>));
    RegisterFixtureInternalCall("QuarnEngine.GUIStyle::Init", reinterpret_cast<const void*>(&InitNativeRecord<GUIStyle>));
    RegisterFixtureInternalCall("QuarnEngine.Object::CompareBaseObjectsInternal",
                                reinterpret_cast<const void*>(&Object_CompareBaseObjectsInternal));
    RegisterFixtureInternalCall("QuarnEngine.Object::get_name", reinterpret_cast<const void*>(&Object_get_name));
    RegisterFixtureInternalCall("QuarnEngine.Object::DestroyImmediate", reinterpret_cast<const void*>(&Object_DestroyImmediate));
    RegisterFixtureInternalCall("QuarnEngine.MonoBehaviour::StartCoroutine_Auto", reinterpret_cast<const void*>(&MonoBehaviour_StartCoroutine_Auto));
    RegisterFixtureInternalCall("QuarnEngine.MonoBehaviour::StartCoroutine", reinterpret_cast<const void*>(&MonoBehaviour_StartCoroutine));
    RegisterFixtureInternalCall("QuarnEngine.MonoBehaviour::StopCoroutine", reinterpret_cast<const void*>(&MonoBehaviour_StopCoroutine));
    RegisterFixtureInternalCall("QuarnEngine.MonoBehaviour::StopAllCoroutines", reinterpret_cast<const void*>(&MonoBehaviour_StopAllCoroutines));
    RegisterFixtureInternalCall("QuarnEngine.Coroutine::ReleaseCoroutine", reinterpret_cast<const void*>(&Coroutine_ReleaseCoroutine));
    // These four belong to the fixture's own type, so they are registered without asking whether
    // the engine already serves the name.
    RegisterInternalCall("QuarnEngine.FixtureAsset::NativeClassID", &FixtureAsset_NativeClassID);
    RegisterInternalCall("QuarnEngine.FixtureAsset::RaiseAfterDestructor", &FixtureAsset_RaiseAfterDestructor);
    // The slash is Mono's separator between an outer class and a class nested in it.
    RegisterInternalCall("QuarnEngine.FixtureAsset/Nested::Answer", &FixtureAsset_Nested_Answer);
    RegisterInternalCall("QuarnEngine.FixtureAsset::MismatchedArity", &FixtureAsset_MismatchedArity);
}

void RegisterFixtureClasses()
{
    // SetUp passes this function to StartEngineRuntime, so the three test classes are announced
    // during the engine's start, before any object of them is created. A new test class needs its
    // line here.
    RegisterClassCallbacks(FixtureAsset::kClassID, &RegisterFixtureAsset, nullptr, nullptr, nullptr);
    RegisterClassCallbacks(FixtureAssetSubclass::kClassID, &RegisterFixtureAssetSubclass, nullptr, nullptr, nullptr);
    RegisterClassCallbacks(UnmirroredObject::kClassID, &RegisterUnmirroredObject, nullptr, nullptr, nullptr);
}

// Google Test calls SetUp once before the first test and TearDown once after the last, so all
// tests of the process share one engine, one managed runtime and one MonoManager. A test that
// changes any of these has to put it back.
class ScriptingEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        // A runtime abort prints its report but leaves no crash files in the test folder.
        setenv("MONO_CRASH_NOFILE", "1", 1);

        EngineRuntimeOptions options;
        options.registerHostClasses = &RegisterFixtureClasses;
        options.initMessageTable = true;
        options.buildMessageTable = true;
        StartEngineRuntime(options);
        // The player's frame and preload thread reach the runtime as in the player.
        InstallPlayerScriptingServices();

        SetBaseDirectory(FixtureFolder());

#if QUARN_SCRIPTING_TEST_AOT
        // As the player runs managed code: every module registered, the JIT off.
        std::vector<void*> modules;
        // Each table entry holds the address of the module's info pointer, so one dereference
        // gives the pointer the runtime wants.
        for (const QuarnAotModule& module : kQuarnAotModules)
            modules.push_back(*module.info);
        // Mono has to know its ahead-of-time modules before the runtime starts, so this stays
        // ahead of InitializeMono.
        RegisterMonoAotModules(modules.data(), modules.size());
#endif

        // Allocated before the first assertion, so StartupConsole() has a list, though an empty
        // one, even if SetUp stops early.
        g_StartupConsole = new std::vector<ConsoleCapture::Entry>();
        {
            // Spans the runtime's start, the warm-up and the assembly load. Its entries are copied
            // out at the end of the block because the capture itself ends there.
            ConsoleCapture capture;
            // The runtime's library root comes first: the class library and its native helper are
            // found below it. The fixture assemblies load from the base folder's Managed/.
            const EngineString managed = JoinPath(FixtureFolder(), "Managed");
            ASSERT_TRUE(InitializeMono({QUARN_MONO_ROOT_DIR, managed}, QUARN_MONO_CONFIG_DIR));
            // As the player's start, before the engine domain: the class library's first uses.
            const size_t before = capture.entries().size();
            g_WarmUpOutput = new std::string(ProcessOutputOf(&WarmClassLibraryFirstUses));
            g_WarmUpConsoleEntries = capture.entries().size() - before;
            RegisterFixtureInternalCalls();

            Object* manager = CreateObjectOfClass(MonoManager::kClassID, 0, kMemManager, kCreateObjectDefault);
            ASSERT_NE(manager, nullptr);
            g_Manager = static_cast<MonoManager*>(manager);
            // The position in this list is the assembly's index, and the load below works from it,
            // so it must be filled first. The manager's transfer test also expects exactly four
            // names.
            g_Manager->GetAssemblyNames() = {"ScriptingFixtureEngine.dll", "QuarnEditor.dll",
                                             "ScriptingFixtureScripts.dll", "Missing.dll"};
            g_Manager->OnAfterLoad(kDidLoadFromDisk);
            *g_StartupConsole = capture.entries();
        }
    }

    void TearDown() override
    {
        // The scripts the tests made for their behaviours: behaviours name their script by
        // instance ID, so nothing else frees them (the player's shutdown destroys them with
        // every other object).
        dynamic_array<int32_t> scripts(kMemTempAlloc);
        // The IDs are collected first and each is looked up again before deletion, so a script
        // that is already gone by then is skipped.
        Object::FindAllDerivedObjects(MonoScript::kClassID, &scripts, false);
        for (int32_t id : scripts)
            if (Object* script = FindObjectInIDMap(id))
                DeleteObject(script);
        // The order is the reverse of SetUp: the manager goes while the managed runtime still
        // exists, and the engine runtime that hosts both stops last.
        DeleteObject(g_Manager);
        g_Manager = nullptr;
        CleanupMono();
        StopEngineRuntime();
    }
};

// Registered during static initialization, so it is in place before the tests run. Google Test
// takes ownership and deletes the object.
const ::testing::Environment* const s_Environment = ::testing::AddGlobalTestEnvironment(new ScriptingEnvironment());
}

std::string ProcessOutputOf(const std::function<void()>& call)
{
    // Empties the buffers first, so that text printed earlier goes to the real output and not into
    // the result.
    std::fflush(stdout);
    std::fflush(stderr);
    std::FILE* file = std::tmpfile();
    const int savedOut = dup(1), savedErr = dup(2);
    // Redirecting the descriptors, not the C++ streams, also catches what the runtime's native
    // code prints. Output of other threads during the call lands in the file too. The call must
    // return normally, since the descriptors are put back after it.
    dup2(fileno(file), 1);
    dup2(fileno(file), 2);
    call();
    // Text still buffered has to reach the file before the descriptors are restored; otherwise it
    // would appear on the real output later.
    std::fflush(stdout);
    std::fflush(stderr);
    dup2(savedOut, 1);
    dup2(savedErr, 2);
    close(savedOut);
    close(savedErr);
    std::string text;
    // The duplicated descriptors share the file's position, which now stands at the end of the
    // output.
    std::rewind(file);
    // An int holds every byte value as well as EOF, so a 0xFF byte does not end the loop.
    for (int c; (c = std::fgetc(file)) != EOF;)
        text += (char)c;
    std::fclose(file);
    return text;
}

MonoManager& TestMonoManager()
{
    return *g_Manager;
}

const std::vector<ConsoleCapture::Entry>& StartupConsole()
{
    return *g_StartupConsole;
}

const std::string& WarmUpOutput()
{
    return *g_WarmUpOutput;
}

size_t WarmUpConsoleEntries()
{
    return g_WarmUpConsoleEntries;
}

size_t CountStartupContaining(const std::string& part)
{
    size_t count = 0;
    // Counts entries, not occurrences: an entry that contains the part twice adds 1.
    for (const ConsoleCapture::Entry& entry : StartupConsole())
        count += entry.text.find(part) != std::string::npos;
    return count;
}

EngineString FixtureFolder()
{
    return QUARN_SCRIPTING_FIXTURE_DIR;
}

ScriptingClassPtr ScriptClass(const char* name)
{
    return TestMonoManager().GetClassInAssembly("ScriptingFixtureScripts.dll", "", name);
}

ScriptingClassPtr EngineClass(const char* name)
{
    return TestMonoManager().GetClassInAssembly("ScriptingFixtureEngine.dll", "QuarnEngine", name);
}

ScriptingMethod* FindMethod(ScriptingClassPtr klass, const char* name)
{
    return TestMonoManager().GetMethodRegistry().GetMethod(klass, name, kMethodFilterNone);
}

int ReadStaticInt(ScriptingClassPtr klass, const char* field)
{
    MonoClassField* classField = mono_class_get_field_from_name(klass, field);
    int value = 0;
    // Static fields live per domain, so the value is read through the class's vtable in the
    // calling thread's current domain. The caller must be attached to the runtime, and the field
    // must exist and be a 32-bit int.
    mono_field_static_get_value(mono_class_vtable(mono_domain_get(), klass), classField, &value);
    return value;
}

std::string ReadStaticString(ScriptingClassPtr klass, const char* field)
{
    MonoClassField* classField = mono_class_get_field_from_name(klass, field);
    MonoString* value = nullptr;
    // For a field of reference type the runtime writes the reference itself into the slot, so a
    // MonoString pointer receives it.
    mono_field_static_get_value(mono_class_vtable(mono_domain_get(), klass), classField, &value);
    return ToText(FromMono(value));
}

ScriptingObjectPtr CallInvocations(const char* method, std::vector<void*> arguments)
{
    ScriptingMethod* handle = FindMethod(ScriptClass("Invocations"), method);
    EXPECT_NE(handle, nullptr) << method;
    // With an out-slot given, a managed exception comes back here and fails the test under the
    // method's name.
    ScriptingExceptionPtr exception = nullptr;
    ScriptingObjectPtr result = InvokeScriptingMethod(handle, nullptr, arguments.data(), &exception);
    EXPECT_EQ(exception, nullptr) << method;
    return result;
}

std::string ToText(ScriptingObjectPtr string)
{
    EngineString text = ScriptingStringToEngineString(AsScriptingString(string));
    // Built with the explicit size, so a zero character inside the string does not cut the text
    // short.
    return std::string(text.c_str(), text.size());
}

int UnboxInt(ScriptingObjectPtr boxed)
{
    // Unboxing gives the address of the value inside the box, and the cast does not check the
    // type: the box must be non-null and hold exactly an int. The same holds for the two functions
    // below.
    return *static_cast<int*>(mono_object_unbox(ToMono(boxed)));
}

bool UnboxBool(ScriptingObjectPtr boxed)
{
    // A managed bool takes one byte, so just that byte is read, and anything but 0 counts as true.
    return *static_cast<uint8_t*>(mono_object_unbox(ToMono(boxed))) != 0;
}

float UnboxFloat(ScriptingObjectPtr boxed)
{
    return *static_cast<float*>(mono_object_unbox(ToMono(boxed)));
}

int GuardDestructorCount()
{
    return g_GuardDestructors;
}

Object* NewTestObject(int classID, const char* name)
{
    // The result may be null, in which case no name is set. The caller destroys the object with
    // DeleteObject; TearDown sweeps up only MonoScripts.
    Object* object = CreateObjectOfClass(classID, 0, kMemBaseObject, kCreateObjectDefault);
    if (object != nullptr)
        object->SetName(name);
    return object;
}
