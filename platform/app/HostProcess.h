#pragma once

#include <string>
#include <vector>

// Stands for the platform's process information: the process's own arguments, readable from
// anywhere at any time (as the platform offers them), and the host options they carry.
//
// Host options (the rest of the command line belongs to the engine):
//   --headless     no window: an offscreen surface and a fixed virtual 60 Hz display clock;
//                  also chosen when neither DISPLAY nor WAYLAND_DISPLAY is set
//   --home DIR     the sandbox home: DIR/Quarn.app is the bundle, DIR/Documents, DIR/Library, ...
//                  (default: the folder holding the bundle the executable sits in); a missing or
//                  empty DIR is laid out as a fresh home first (PrepareHome), a file or a folder
//                  that cannot be written ends the run with one line and exit status 2; so does
//                  a home (given or not) another running player holds (LockHome)
//   --frames N     end the application (as if its window were closed) after N display-link frames
//   --input FILE   scripted touches from FILE (format: HostScriptedInput.h), fed to the key window
//                  like the mouse's; a bad line stops the run before launch
//   --alert-button N  every alert shown is answered at once with its button N, 0 to 999
//                  (HostAlertView.h); without it alerts stay up
//   --particle-digest N  every Nth frame and the last, one line per playing particle system
//   --job-workers N  the particle and skinning jobs run on N workers of their own (0: on the main thread)
//   --cloth-digest N  every Nth frame and the last, one line per live cloth
//   --no-render-textures  the graphics device answers as one without render-texture support
//   --verbose      the service stand-ins' lines ("host <service>: ...", HostServiceLog.h) on the
//                  console too; without it the application shell keeps them in the system log
//   --frame-steps  after the first frame, one line per installed step of the frame, in its order:
//                  "frame step <slot> <owner>" (player/PlayerLoop.h)
//   --stats [N]    the frame statistics: one line every Nth frame (default 60) on standard output;
//                  in a window the overlay (F3) starts shown. The next argument is N unless it
//                  starts with "-" and a letter; --stats-every N is the same with N required
// Numbers are whole decimal numbers (--frames, --frame-every and --stats from 1, --job-workers 0 to 128,
// the digests from 0): a missing or bad value (-1, 1e20, abc, past the range) is an error naming
// the switch, and the application ends with status 2 before it starts (HostApplicationMain).
// Limitations: arguments are read from /proc/self/cmdline (Linux).

// The hold of one player on its home (HostProcessInfo::LockHome).
struct HostHomeLock
{
    enum class State
    {
        kHeld,       // this process holds the home: `fd` is the open lock file
        kInUse,      // another live process holds it: `holder` is its process ID (0 when unknown)
        kNotLocked,  // the lock file cannot be made (a home that cannot be written): nobody holds it
    };
    State state = State::kNotLocked;
    int fd = -1;
    long holder = 0;
};

struct HostProcessOptions
{
    bool headless = false;
    std::string home;        // absolute; never empty after parsing
    bool homeGiven = false;  // --home was on the command line
    int frameLimit = 0;      // 0: no limit
    std::string inputFile;   // empty: no scripted input
    int alertButton = -1;    // -1: alerts stay up
    std::string framesOut;   // --frames-out: folder for the back buffer of every frameEvery-th frame
    int frameEvery = 1;      // --frame-every, at least 1
    int particleDigest = 0;  // --particle-digest N: the particle lines every Nth frame; 0 none
    int jobWorkers = -1;     // --job-workers N: the particle and skinning jobs' workers (0 inline); -1 the engine's
    int clothDigest = 0;     // --cloth-digest N: the cloth lines every Nth frame; 0 none
    bool noRenderTextures = false;  // --no-render-textures
    bool frameSteps = false;        // --frame-steps
    // Tests: the headless run's virtual 60 Hz display clock in a window too, so that scripted input
    // lands on the same frames however slowly the machine draws them. No switch sets it.
    bool virtualClock = false;
    int statsEvery = 0;      // --stats [N], --stats-every N: a statistics line every Nth frame; 0 none
    bool verbose = false;    // --verbose: the service stand-ins' lines on the console as well
    std::string windowTitle;  // --window-title TEXT: the window's title after "Quarn"; empty: "Quarn" alone
    std::string error;       // the first bad numeric switch, one line naming it; empty when all are fine
    bool help = false;       // --help, -help or -h: the switches on standard output, and nothing run
};

class HostProcessInfo
{
public:
    // The process's arguments, argument 0 included; read once.
    static const std::vector<std::string>& Arguments();
    // The options parsed from the arguments and the environment; computed once. A --home option
    // becomes the home of the application folders (SetHostHomeDirectory) when first parsed.
    static const HostProcessOptions& Options();
    // Replaces arguments and options (tests); the options are parsed again from `arguments`.
    static void SetArgumentsForTesting(const std::vector<std::string>& arguments);

    // Parses options from an argument list: pure, for tests. `hasDisplay` says whether the
    // environment offers a display; `executablePath` gives the default home.
    // What --help prints: the host's switches, one a line, and where the game's are described.
    static const char* UsageText();
    static HostProcessOptions ParseOptions(const std::vector<std::string>& arguments, bool hasDisplay,
                                           const std::string& executablePath);
    // True when DISPLAY or WAYLAND_DISPLAY is set and not empty.
    static bool EnvironmentHasDisplay();
    // The absolute path of the running executable ("" when it cannot be read).
    static std::string ExecutablePath();

    // Readies a home given by --home: a missing or empty folder gets a fresh home (Quarn.app a
    // symbolic link to `bundle`, or a copy where links cannot be made; empty Documents,
    // Library/Caches and Library/Preferences); a folder with anything in it is used as it is. False,
    // with one line in `error`, when `home` is not a folder, cannot be made or cannot be written.
    static bool PrepareHome(const std::string& home, const std::string& bundle, std::string& error);

    // One home has one player: takes an exclusive flock on `<home>/Library/Quarn.lock` (Library made
    // when missing) without waiting and writes this process's ID into it. The file stays open,
    // close-on-exec, for as long as the holder keeps `fd`: the kernel lets the lock go with the
    // process, so a lock file left by a process that ended (kill -9 too) is simply taken over. A
    // home whose lock is held elsewhere answers kInUse with the ID the holder wrote; a home where
    // the file cannot be made or locked answers kNotLocked, and the player runs without the lock.
    static HostHomeLock LockHome(const std::string& home);
};
