#pragma once

#include "foundation/EngineString.h"

// Brings the engine from nothing to a running first level, and takes it down again. Main thread.
//
// Start-up states, in order: bundle folders known, managed runtime running, engine initialised
// without graphics (classes, the managers needed before graphics), graphics device and main
// surface ready, engine graphics initialised (job scheduler, built-in resources, all global
// managers), first level loaded, frames run. Shutdown cannot fail once it starts.

// The engine's version text, printed once at graphics initialisation.
constexpr const char* kEngineVersion = "4.3.3f1 (c8ca9b6b9936)";

// Starts the engine from the application bundle: data and managed folders, the managed runtime
// (through PlayerServices: a missing startRuntime fails like a runtime that would not start),
// the engine without graphics, the screen manager's orientation set-up from the player settings,
// the graphics device and the main display's surface, the engine's graphics side, the motion
// sensors and the touch state. Returns only on success: a failing step prints its own line and
// then "   %s\n" with a short failure text, and the process ends with exit(1).
void StartEngine(const EngineString& bundlePath);

// The screen manager's allowed orientations from the player settings' four autorotation flags
// (then an autorotation attempt is asked for), and its requested orientation from the default
// orientation: 0 portrait (1), 1 upside down (2), 2 and 3 the landscapes (4 and 3), 4 automatic
// rotation (5); other values leave the request unchanged. Nothing without a screen manager.
void SetupScreenManagerFromPlayerSettings();

// False (after printing why) when the data folder has no "mainData" file, the engine would not
// initialise or the managers needed before graphics could not be read.
bool PlayerInitEngineNoGraphics(const EngineString& dataFolder, const EngineString& bundlePath);
// The extra built-in resources' file, relative to the data folder (references name it in lower case).
constexpr const char* kBuiltinExtraResourcesPath = "Resources/quarn_builtin_extra";
// The two built-in resource names serialized references use, mapped to their real paths. A
// first scene that refers to one whose file is missing ends the start with "The built-in resource
// file '<path>' is missing." (LoadFirstLevel), as a damaged one does.
void SetBuiltinResourceAliases(const EngineString& bundlePath);
// The hooks through which loading reaches the component rules: a level change destroys the old
// scene with DestroyObjectImmediate, so its scripts get OnDisable and OnDestroy. InitializeEngine
// installs them. (The preload thread reaches the managed runtime through PlayerServices.)
void InstallLevelLoadingHooks();
// Class registration and initialisation, the message table, the manager table's classes and the
// screen manager. Always true.
bool InitializeEngine();
// False (after printing why) when the GPU is not supported or the global managers would not load.
bool PlayerInitEngineGraphics();
// PlayerInitEngineGraphics in two parts around the graphics device's creation: the engine's
// graphics start (classes' start without what needs the device) and the global managers, then,
// once the device exists, the classes' device part (PlayerServices::graphicsDeviceStarted), the
// GPU check, the GUI's font and the hardware report. Same messages and results as the whole.
bool PlayerInitEngineGraphicsWithoutDevice();
bool PlayerInitEngineGraphicsOnDevice();
// Once per process (a second call returns at once): prints "Initialize engine version: %s\n",
// starts the job scheduler, post-initialises the classes, builds the message table and the
// built-in resource registry, then invokes the engine-initialised callbacks. Always true.
bool InitializeEngineGraphics();
// True once InitializeEngineGraphics ran.
bool IsEngineGraphicsInitialised();

// Loads the main data as level 0 through the preload queue and waits until it is integrated;
// time restarts from zero afterwards. During start-up it then opens every file the main data and
// its shared assets refer to, and a refused one ends the player ("   data loading failed").
void LoadFirstLevel();
// LoadFirstLevel, then the graphics device's frame statistics begin.
void LoadFirstLevelAndBeginStats();
// Ends start-up after the first frame ran, or, when a level load is under way then (one the first
// frame's scripts asked for), after the first frame that ends with no load under way: a data file
// refused, an object found damaged or a script assembly failed since StartEngine ends the player
// with exit status 1 after "   data loading failed". Later damage is only logged (a damaged level
// is then not loaded). Nothing happens without StartEngine. Called after every frame.
void EndStartupAfterFirstFrame();

// The quit protocol and the full teardown: paused, scripts told to quit, preload thread stopped,
// preferences written, input stopped, every object destroyed, classes and the managed runtime
// cleaned up, the persistent manager gone. The caller ends the process right after.
void PlayerCleanup();
// PlayerCleanup, then the process's static clean-up (the application's termination).
void QuitPlayerAndCleanup();
void CleanupEngine();
void DestroyAllObjects();
