/*
 * Brings up the process state that the rest of the shell relies on. HandOverCommandLine starts the
 * runtime before it passes the arguments on, and the runtime start arranges its own cleanup at
 * exit. DetectSystemVersion fills flags that stay false until it has run, so code that chooses by
 * them must come later. Plugin functions gather in one list, which RegisterScriptingModules reads
 * after it has ordered and registered the modules; entries added after that call do not reach the
 * registrar.
 */
#include "shell/Classes/ProgramStart.h"

#include <cctype>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <dlfcn.h>

#include "foundation/CommandLine.h"
#include "foundation/Log.h"
#include "foundation/MemoryManager.h"
#include "foundation/File.h"
#include "foundation/RuntimeCallbacks.h"
#include "foundation/Thread.h"
#include "platform/app/HostAssert.h"
#include "platform/app/HostDevice.h"
#include "shell/Classes/ShellServices.h"
#include "scripting/MonoManager.h"

namespace SystemVersionFlags
{
bool atLeast42 = false;
bool atLeast50 = false;
bool atLeast60 = false;
bool atLeast70 = false;
}

bool GyroscopeInUse = false;

namespace
{
// Set by RuntimeStaticInit and cleared by RuntimeStaticCleanup, so a second call of either in a
// row does nothing.
bool g_RuntimeInitialized = false;

std::map<std::string, const void*>& InternalSymbols()
{
    static std::map<std::string, const void*> symbols;
    return symbols;
}

// Only the records are passed on, in the order given; the names have done their work in the
// sorting. Each info is the address of a pointer and is read here, so it must not be null.
void MonoRegisterModules(const ScriptingModuleRecord* modules, size_t count)
{
    std::vector<void*> infos;
    for (size_t i = 0; i < count; ++i)
        infos.push_back(*modules[i].info);
    RegisterMonoAotModules(infos.data(), infos.size());
}

// The answer is dropped: a name the executable does not export does not stop the start.
void MonoRegisterSymbol(const char* name, const void* function)
{
    RegisterInternalSymbol(name, function);
}

// Only -1 means older, so an equal version counts: "5.0" against "5.0" gives 0 and passes, as does
// "5.1.1", which gives 1.
bool IsAtLeast(const char* threshold)
{
    // Asks the device each time, as the platform query does.
    return CompareVersionNumeric(HostDevice::Current().SystemVersion().c_str(), threshold) != -1;
}
}

const char* const kScriptingModuleOrder[7] = {
    "Assembly-CSharp", "Assembly-QuarnScript", "Boo.Lang", "System.Core", "System", "QuarnEngine", "mscorlib",
};

std::vector<NativePluginEntry>& NativePlugins()
{
    // Made on first use: the game's registration runs from another object's static initialiser.
    static std::vector<NativePluginEntry> plugins;
    return plugins;
}

// The entry keeps the name pointer, not a copy, so the string must live as long as the list.
// Registering A, B and then A again leaves A with its new function, then B.
void RegisterNativePlugin(const char* name, const void* function)
{
    for (NativePluginEntry& entry : NativePlugins())
        if (std::strcmp(entry.name, name) == 0)
        {
            entry.function = function;
            return;
        }
    NativePlugins().push_back({name, function});
}

int CompareVersionNumeric(const char* a, const char* b)
{
    while (*a != '\0' && *b != '\0')
    {
        if (std::isdigit((unsigned char)*a) && std::isdigit((unsigned char)*b))
        {
            // Compare the digit runs by value: skip leading zeros, then longer is larger, then
            // the first differing digit decides.
            while (*a == '0' && std::isdigit((unsigned char)a[1]))
                ++a;
            while (*b == '0' && std::isdigit((unsigned char)b[1]))
                ++b;
            const char* ea = a;
            const char* eb = b;
            while (std::isdigit((unsigned char)*ea))
                ++ea;
            while (std::isdigit((unsigned char)*eb))
                ++eb;
            // With the zeros gone, a longer run is a larger number: in "4.10" against "4.2" the
            // lengths 2 and 1 decide before a digit is compared. No run is converted to an
            // integer, so none can overflow.
            if (ea - a != eb - b)
                return ea - a < eb - b ? -1 : 1;
            for (; a != ea; ++a, ++b)
                if (*a != *b)
                    return *a < *b ? -1 : 1;
            continue;
        }
        if (*a != *b)
            return (unsigned char)*a < (unsigned char)*b ? -1 : 1;
        ++a;
        ++b;
    }
    if (*a == '\0' && *b == '\0')
        return 0;
    // One string is a prefix of the other, and the shorter comes first: "7" is before "7.0".
    return *a == '\0' ? -1 : 1;
}

void DetectSystemVersion()
{
    SystemVersionFlags::atLeast42 = IsAtLeast("4.2");
    SystemVersionFlags::atLeast50 = IsAtLeast("5.0");
    SystemVersionFlags::atLeast60 = IsAtLeast("6.0");
    SystemVersionFlags::atLeast70 = IsAtLeast("7.0");
    ChooseConsoleDestination(stdout);
    LoadGameControllerFramework();
}

bool ChooseConsoleDestination(FILE* stream)
{
    std::fputc('\n', stream);
    // The position query fails with -1 on a stream that cannot seek.
    if (std::ftell(stream) < 0)
    {
        SetConsolePrintHook(&ConsoleLogToSystemLog);
        return true;
    }
    return false;
}

int ConsoleLogToSystemLog(int consoleType, const char* format, va_list args)
{
    // Returning 1 lets the console print the same message again, so the caller's argument list
    // must not be used up here.
    va_list copy;
    va_copy(copy, args);
    HostLogv(format, copy);
    va_end(copy);
    return 1;
}

int HandOverCommandLine(int argc, char** argv)
{
    RuntimeStaticInit();
    SetupCommandLine(argc, argv);
    return 1;
}

void RuntimeStaticInit()
{
    if (g_RuntimeInitialized)
        return;
    // Set before the callbacks run, so one that comes back here returns at once.
    g_RuntimeInitialized = true;
    Thread::SetMainThread();
    MemoryManager::ThreadInitialize(0);
    RunRuntimeInitCallbacks();
    // Registered last: exit handlers run in reverse order, so the cleanup comes before the
    // handlers the start callbacks registered.
    std::atexit(&RuntimeStaticCleanup);
}

void RuntimeStaticCleanup()
{
    if (!g_RuntimeInitialized)
        return;
    g_RuntimeInitialized = false;
    // The stop callbacks run while the main thread's allocators still exist; those go last.
    RunRuntimeCleanupCallbacks();
    ClearBaseDirectory();
    GetMemoryManager().NotifyFrameEnd(true);
    MemoryManager::ThreadCleanup();
}

const ScriptingRegistrar& DefaultScriptingRegistrar()
{
    static const ScriptingRegistrar registrar = {&MonoRegisterModules, &MonoRegisterSymbol};
    return registrar;
}

size_t RegisterScriptingModules(const ScriptingModuleRecord* modules, size_t count, const ScriptingRegistrar& registrar)
{
    GyroscopeInUse = false;

    std::vector<ScriptingModuleRecord> ordered;
    std::vector<bool> done(count, false);
    // There is no break, so several modules with one listed name are all kept, side by side. Given
    // mscorlib, X and QuarnEngine, the result is QuarnEngine, mscorlib, X.
    for (const char* name : kScriptingModuleOrder)
        for (size_t i = 0; i < count; ++i)
            if (!done[i] && std::strcmp(modules[i].assembly, name) == 0)
            {
                ordered.push_back(modules[i]);
                done[i] = true;
            }
    for (size_t i = 0; i < count; ++i)
        if (!done[i])
            ordered.push_back(modules[i]);
    registrar.registerModules(ordered.data(), ordered.size());

    for (const NativePluginEntry& entry : NativePlugins())
        registrar.registerSymbol(entry.name, entry.function);
    return ordered.size();
}

bool RegisterInternalSymbol(const char* name, const void* function)
{
    InternalSymbols()[name] = function;
    // The pair is stored even when this is false. The lookup takes the first definition in the
    // global search order, so another library's function of the same name also gives false.
    return dlsym(RTLD_DEFAULT, name) == function;
}
