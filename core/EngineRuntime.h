#pragma once

// The engine's process-wide set-up, in its one order: this thread as the main thread, its thread
// memory, the runtime start callbacks, class registration (the host's own classes, then every
// engine class), the message table, class initialisation. Every host runs it: the player's
// InitializeEngine, the command-line tools, the benchmarks and the test fixtures. Main thread,
// once per process; StopEngineRuntime takes down what StartEngineRuntime set up, in reverse.

struct EngineRuntimeOptions
{
    // Main thread, thread memory and the runtime start callbacks. False when the program's start
    // did them already (the player's main runs them before the application exists).
    bool startProcessState = true;
    // Enters the class callbacks of the host's own classes (test classes); null for none.
    void (*registerHostClasses)() = nullptr;
    // Prepares the message table after registration, so class initialisation can add handlers.
    bool initMessageTable = false;
    // Runs between registration and class initialisation (the player's manager table and screen
    // manager); null for none.
    void (*beforeClassInitialization)() = nullptr;
    // Runs every class's initialise callback.
    bool initializeClasses = true;
    // Runs every class's post-initialise callback (a host without the player's graphics start-up,
    // which runs it there).
    bool postInitializeClasses = false;
    // Builds the message table from the handlers the classes added (needs initMessageTable).
    bool buildMessageTable = false;
};

void StartEngineRuntime(const EngineRuntimeOptions& options = EngineRuntimeOptions());

// The class clean-up callbacks, the message table (when one exists) and, when StartEngineRuntime
// set them up, the runtime stop callbacks and this thread's memory.
void StopEngineRuntime();
