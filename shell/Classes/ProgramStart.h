#pragma once

#include <cstddef>
#include <cstdio>
#include <vector>

// Program start: the system-version flags, the console destination, the hand-over of the
// command line and the engine runtime's one-time initialisation, and the registration of the
// managed modules and the native plugin functions. Main thread, before the application starts.

// Written once by DetectSystemVersion, read-only afterwards.
namespace SystemVersionFlags
{
extern bool atLeast42;
extern bool atLeast50;
extern bool atLeast60;
extern bool atLeast70;
}

// Gyroscope and device-motion updates start only when set; program start clears it.
extern bool GyroscopeInUse;

// The platform's numeric string comparison: runs of decimal digits compare by value, other
// characters one by one; -1, 0 or 1 (a before, equal to, after b). "4.10" is after "4.2".
int CompareVersionNumeric(const char* a, const char* b);

// Fills the flags from the device's system version (asking the device for each), chooses the
// console destination for standard output and loads the game-controller framework.
void DetectSystemVersion();
// Writes one newline to the stream and asks its position: a negative position (a terminal or a
// pipe) installs ConsoleLogToSystemLog as the console print hook. True when it installed it.
bool ChooseConsoleDestination(FILE* stream);
// The console print hook for system-log output: logs the message and returns 1, so the console
// still writes it to standard output too.
int ConsoleLogToSystemLog(int consoleType, const char* format, va_list args);

// RuntimeStaticInit, then the engine's command-line set-up with the same arguments; returns 1.
int HandOverCommandLine(int argc, char** argv);
// Once per process (a guard flag): main-thread record, the main thread's allocators, the runtime
// start callbacks, and RuntimeStaticCleanup at exit.
void RuntimeStaticInit();
// Once, when RuntimeStaticInit ran (it clears the flag): the runtime stop callbacks, the stored
// data path, the memory manager's final frame end and the main thread's allocators.
void RuntimeStaticCleanup();

// One ahead-of-time compiled module: the assembly name and its module-information record.
struct ScriptingModuleRecord
{
    const char* assembly;
    void* const* info;
};

// The managed runtime's registration calls (the real ones by default; tests record them). The
// default registerModules is the scripting host's RegisterMonoAotModules: the runtime switches to
// ahead-of-time-only execution, then takes the modules in the given order.
struct ScriptingRegistrar
{
    void (*registerModules)(const ScriptingModuleRecord* modules, size_t count);
    void (*registerSymbol)(const char* name, const void* function);
};
const ScriptingRegistrar& DefaultScriptingRegistrar();

// The registration order of the seven modules: the script assemblies first, mscorlib last.
extern const char* const kScriptingModuleOrder[7];

// A game's native plugin function, reached by its scripts' DllImport("__Internal") declarations:
// the executable exports it under this name (it is linked with -rdynamic).
struct NativePluginEntry
{
    const char* name;
    const void* function;
};

// The native plugin functions the game linked into the player has registered, in registration
// order (the game's library registers its own from a static initialiser, before main). The shell
// names none of them.
std::vector<NativePluginEntry>& NativePlugins();
// Adds a plugin function at the end of NativePlugins(); a name registered again keeps its place
// and takes the new function.
void RegisterNativePlugin(const char* name, const void* function);

// Clears GyroscopeInUse, switches the runtime to ahead-of-time-only execution and registers the
// modules linked in (the seven in kScriptingModuleOrder, skipping those not linked; then every
// other given module, the class libraries the seven reference, in the given order), then the
// registered native plugin functions in their order. Returns the number of modules registered.
size_t RegisterScriptingModules(const ScriptingModuleRecord* modules, size_t count,
                                const ScriptingRegistrar& registrar = DefaultScriptingRegistrar());

// The stand-in for the runtime's native-symbol registration: the runtime of this platform does
// not export it; DllImport("__Internal") finds the executable's exported functions instead. It
// remembers the pair and answers whether the executable exports the name as that function.
bool RegisterInternalSymbol(const char* name, const void* function);
