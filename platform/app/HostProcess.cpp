/*
 * Turns the process's command line and environment into one cached set of options, and prepares
 * and locks the home folder the player runs in. Arguments come from /proc and are parsed once, on
 * the first call of Options, which also applies a given home. Parsing problems and home problems
 * are reported as text for the caller, not thrown or printed. PrepareHome belongs before LockHome,
 * which makes only the Library folder and needs the home itself to exist.
 */
#include "platform/app/HostProcess.h"

#include <algorithm>

#include "platform/host/HostFolders.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

namespace
{
// Optionals, so that "not read yet" differs from an empty list or default options.
std::optional<std::vector<std::string>> g_Arguments;
std::optional<HostProcessOptions> g_Options;

std::vector<std::string> ReadCommandLine()
{
    std::vector<std::string> arguments;
    std::ifstream file("/proc/self/cmdline", std::ios::binary);
    std::string all((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    size_t start = 0;
    for (size_t i = 0; i < all.size(); ++i)
    {
        // The kernel ends each argument with a zero byte, so an empty argument shows up as two
        // zeros in a row and is kept as an empty string.
        if (all[i] == '\0')
        {
            arguments.push_back(all.substr(start, i - start));
            start = i + 1;
        }
    }
    // Takes a last argument that has no closing zero byte.
    if (start < all.size())
        arguments.push_back(all.substr(start));
    return arguments;
}

// A whole decimal number within [low, high]: no sign but a leading minus, no blanks, no
// fraction or exponent, nothing after the digits.
bool ParseWholeNumber(const std::string& text, long long low, long long high, int& out)
{
    const size_t start = !text.empty() && text[0] == '-' ? 1 : 0;
    // A lone "-" has no digits and is refused here. The limit of 18 digits keeps std::stoll from
    // throwing, as a long long holds every 18-digit number.
    if (text.size() == start || text.size() - start > 18 ||
        text.find_first_not_of("0123456789", start) != std::string::npos)
        return false;
    const long long value = std::stoll(text);
    if (value < low || value > high)
        return false;
    out = (int)value;
    return true;
}

// Reads the value of numeric switch `a` at arguments[i + 1] into `out`; a missing or bad value
// records the one line that names the switch (the first bad switch wins).
void NumericSwitch(const std::vector<std::string>& arguments, size_t& i, long long low, long long high, int& out,
                   std::string& error)
{
    const std::string& a = arguments[i];
    const std::string range = std::to_string(low) + " to " + std::to_string(high);
    if (i + 1 >= arguments.size())
    {
        if (error.empty())
            error = a + " needs a whole number from " + range;
        return;
    }
    // The value is consumed even when it is bad, so the caller's loop does not look at it again:
    // in "--frames x" the x is reported once and skipped.
    const std::string& text = arguments[++i];
    int value = 0;
    if (!ParseWholeNumber(text, low, high, value))
    {
        if (error.empty())
            error = a + " takes a whole number from " + range + ", not '" + text + "'";
        return;
    }
    // Reached only with a valid value; on an error `out` keeps what it had, normally the option's
    // default.
    out = value;
}

// The frames between two statistics lines of a bare --stats: one second of the 60 Hz display.
constexpr int kDefaultStatsEvery = 60;

// "-" or "--" followed by a letter: a switch, not a (possibly negative) number.
bool IsSwitch(const std::string& text)
{
    // "--stats" has two dashes and a letter, so it is a switch; "-5" has a digit after its dash
    // and a lone "-" has nothing, so neither is. The cast is needed because isalpha is undefined
    // for negative char values.
    const size_t dashes = text.rfind("--", 0) == 0 ? 2 : text.rfind('-', 0) == 0 ? 1 : 0;
    return dashes > 0 && text.size() > dashes && std::isalpha((unsigned char)text[dashes]);
}

std::string AbsolutePath(const std::string& path)
{
    std::error_code ec;
    std::filesystem::path absolute = std::filesystem::absolute(path, ec);
    // Normalising works on the text alone, without resolving symbolic links. If the current folder
    // cannot be determined, the path is returned as given.
    return ec ? path : absolute.lexically_normal().string();
}
}

const std::vector<std::string>& HostProcessInfo::Arguments()
{
    if (!g_Arguments)
        g_Arguments = ReadCommandLine();
    return *g_Arguments;
}

namespace
{
// Without --home the host's home directory is not touched, although the options still carry a
// derived one.
void ApplyOptions(const HostProcessOptions& options)
{
    if (options.homeGiven)
        SetHostHomeDirectory(options.home);
}
}

const HostProcessOptions& HostProcessInfo::Options()
{
    if (!g_Options)
    {
        g_Options = ParseOptions(Arguments(), EnvironmentHasDisplay(), ExecutablePath());
        ApplyOptions(*g_Options);
    }
    return *g_Options;
}

void HostProcessInfo::SetArgumentsForTesting(const std::vector<std::string>& arguments)
{
    // Replaces both cached values together, so Arguments and Options keep agreeing, and parses at
    // once instead of on the next call.
    g_Arguments = arguments;
    g_Options = ParseOptions(arguments, EnvironmentHasDisplay(), ExecutablePath());
    ApplyOptions(*g_Options);
}

const char* HostProcessInfo::UsageText()
{
    return "usage: Quarn [switches]   (./play builds and runs it; docs/player.md describes every switch)\n"
           "  --headless             no window, even where there is a display\n"
           "  --home DIR             play in another home (a missing or empty DIR is laid out as a new one)\n"
           "  --frames N             end after N display-link frames\n"
           "  --input FILE           scripted swipes, keys and touches (docs/player.md has the lines)\n"
           "  --frames-out DIR       write frames into DIR as pictures; --frame-every N: every Nth\n"
           "  --stats [N]            a frame-statistics line every Nth frame; --stats-every N the same\n"
           "  --verbose              the service stand-ins' lines on the terminal too\n"
           "  --window-title TEXT    the window's title after \"Quarn\"\n"
           "  --alert-button N       answer every alert with its button N\n"
           "  --help                 this list\n"
           "for checks: --job-workers N, --no-render-textures, --frame-steps, --particle-digest N,\n"
           "  --cloth-digest N\n"
           "the game's own: -start-game, -game-seed N, -game-board CELLS, -game-log, -memory-report\n";
}

HostProcessOptions HostProcessInfo::ParseOptions(const std::vector<std::string>& arguments, bool hasDisplay,
                                                 const std::string& executablePath)
{
    HostProcessOptions options;
    // No display means headless from the start, and no switch turns that off again.
    options.headless = !hasDisplay;
    // Argument 0 is the program itself.
    for (size_t i = 1; i < arguments.size(); ++i)
    {
        const std::string& a = arguments[i];
        // Text switches test for a following value in their condition, while numeric ones enter
        // their branch regardless, because NumericSwitch reports a missing value. Arguments that
        // match no branch, such as the game's own -start-game, pass without an error.
        if (a == "--headless")
            options.headless = true;
        else if (a == "--help" || a == "-help" || a == "-h")
            options.help = true;
        else if (a == "--home" && i + 1 < arguments.size())
        {
            options.home = arguments[++i];
            options.homeGiven = true;
        }
        else if (a == "--window-title" && i + 1 < arguments.size())
            options.windowTitle = arguments[++i];
        else if (a == "--input" && i + 1 < arguments.size())
            options.inputFile = arguments[++i];
        else if (a == "--alert-button")
            NumericSwitch(arguments, i, 0, 999, options.alertButton, options.error);
        else if (a == "--frames-out" && i + 1 < arguments.size())
            options.framesOut = arguments[++i];
        else if (a == "--frame-every")
            NumericSwitch(arguments, i, 1, INT_MAX, options.frameEvery, options.error);
        else if (a == "--particle-digest")
            NumericSwitch(arguments, i, 0, INT_MAX, options.particleDigest, options.error);
        else if (a == "--cloth-digest")
            NumericSwitch(arguments, i, 0, INT_MAX, options.clothDigest, options.error);
        else if (a == "--job-workers")
            NumericSwitch(arguments, i, 0, 128, options.jobWorkers, options.error);
        else if (a == "--no-render-textures")
            options.noRenderTextures = true;
        else if (a == "--verbose")
            options.verbose = true;
        else if (a == "--frame-steps")
            options.frameSteps = true;
        else if (a == "--frames")
            NumericSwitch(arguments, i, 1, INT_MAX, options.frameLimit, options.error);
        else if (a == "--stats-every")
            NumericSwitch(arguments, i, 1, INT_MAX, options.statsEvery, options.error);
        else if (a == "--stats")
        {
            // The interval is optional: a following switch ("-x", "--x") is not a value.
            options.statsEvery = kDefaultStatsEvery;
            // "--stats 30" sets 30, and "--stats --verbose" keeps 60 and leaves --verbose to the
            // next round. "--stats -5" is not taken for a switch, so it is read as a value and
            // refused by the range.
            if (i + 1 < arguments.size() && !IsSwitch(arguments[i + 1]))
                NumericSwitch(arguments, i, 1, INT_MAX, options.statsEvery, options.error);
        }
    }
    if (options.home.empty())
    {
        // The executable sits in <home>/Quarn.app/; without a readable path use the current folder.
        std::filesystem::path exe(executablePath);
        // Two steps up from the executable: /g/Quarn.app/Quarn gives /g.
        options.home = executablePath.empty() ? "." : exe.parent_path().parent_path().string();
    }
    options.home = AbsolutePath(options.home);
    return options;
}

bool HostProcessInfo::EnvironmentHasDisplay()
{
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    // A variable that is set but empty counts as no display.
    return (x11 != nullptr && *x11 != '\0') || (wayland != nullptr && *wayland != '\0');
}

std::string HostProcessInfo::ExecutablePath()
{
    std::error_code ec;
    // The link names the running executable whatever the current folder or argument 0 is. On
    // failure the empty result makes ParseOptions fall back to the current folder.
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : exe.string();
}

// Accepts a home that already has contents as it is, and lays out a missing or empty one with the
// standard folders and the bundle. On false, `error` holds one line that names the switch and the
// folder.
bool HostProcessInfo::PrepareHome(const std::string& home, const std::string& bundle, std::string& error)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::file_status status = fs::status(home, ec);
    if (fs::exists(status) && !fs::is_directory(status))
    {
        error = "--home " + home + ": not a folder";
        return false;
    }
    // create_directories can return false without an error code when it made nothing, hence the
    // "unknown" in the message.
    if (!fs::exists(status) && (!fs::create_directories(home, ec) || ec))
    {
        error = "--home " + home + ": cannot make the folder (" + (ec ? ec.message() : std::string("unknown")) + ")";
        return false;
    }
    // Making entries in a folder takes both write and search permission.
    if (access(home.c_str(), W_OK | X_OK) != 0)
    {
        error = "--home " + home + ": the folder cannot be written";
        return false;
    }
    // A folder whose contents cannot be listed is also treated as a home in use and left alone.
    if (!fs::is_empty(home, ec) || ec)
        return true;
    const fs::path root(home);
    // Library needs no entry of its own, since create_directories makes missing parents.
    for (const char* folder : {"Documents", "Library/Caches", "Library/Preferences"})
    {
        fs::create_directories(root / folder, ec);
        if (ec)
        {
            error = "--home " + home + ": cannot make " + folder + " (" + ec.message() + ")";
            return false;
        }
    }
    if (bundle.empty() || !fs::is_directory(bundle, ec))
    {
        error = "--home " + home + ": no bundle to lay out a home with (the player's own folder is unknown)";
        return false;
    }
    // The link target has to be absolute: a relative one would be resolved from the new home, not
    // from the current folder.
    fs::create_directory_symlink(fs::absolute(bundle, ec), root / "Quarn.app", ec);
    if (ec)
    {
        // Where the link cannot be made, as on a file system without symbolic links, the home gets
        // its own copy of the bundle.
        ec.clear();
        fs::copy(bundle, root / "Quarn.app", fs::copy_options::recursive | fs::copy_options::copy_symlinks, ec);
        if (ec)
        {
            error = "--home " + home + ": cannot link or copy the bundle (" + ec.message() + ")";
            return false;
        }
    }
    return true;
}

// Ends in one of three ways: held, with the open descriptor in the result; in use, with the
// holder's process ID if it could be read; or the default state when no lock could be tried or the
// file system has none.
HostHomeLock HostProcessInfo::LockHome(const std::string& home)
{
    HostHomeLock lock;
    const std::string library = home + "/Library";
    if (mkdir(library.c_str(), 0755) != 0 && errno != EEXIST)
        return lock;
    // Opened without truncating, because the file may hold the ID of a running player. O_CLOEXEC
    // keeps the descriptor out of programs started later, which would otherwise keep the lock
    // alive after this one ends.
    const int fd = open((library + "/Quarn.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return lock;
    // LOCK_NB makes a taken lock fail at once with EWOULDBLOCK instead of waiting. The lock lasts
    // as long as the descriptor stays open, so it ends with the process even after a crash, and a
    // leftover file alone blocks nobody.
    if (flock(fd, LOCK_EX | LOCK_NB) == 0)
    {
        char text[32];
        const int length = std::snprintf(text, sizeof(text), "%ld\n", (long)getpid());
        // The ID is what the next player on this home tells; the lock holds without it.
        if (ftruncate(fd, 0) == 0)
            (void)!pwrite(fd, text, (size_t)length, 0);
        lock.state = HostHomeLock::State::kHeld;
        lock.fd = fd;
        return lock;
    }
    if (errno != EWOULDBLOCK)
    {
        // A file system without locks.
        close(fd);
        return lock;
    }
    // The holder writes its ID just after taking the lock: a reader that came between the two
    // reads again (a whole line ends with its newline), a bounded number of times.
    constexpr int kReads = 200;
    // 200 reads with 5 ms between them limit the wait to about a second. If no ID turns up, the
    // home is still reported as in use.
    for (int attempt = 0; attempt < kReads && lock.holder <= 0; ++attempt)
    {
        char text[32] = {};
        // Reads from offset 0 each time, and one byte less than the buffer so that strtol finds a
        // closing zero.
        const ssize_t length = pread(fd, text, sizeof(text) - 1, 0);
        if (length > 0 && text[length - 1] == '\n')
            lock.holder = std::strtol(text, nullptr, 10);
        if (lock.holder <= 0)
            usleep(5000);
    }
    close(fd);
    lock.state = HostHomeLock::State::kInUse;
    return lock;
}
