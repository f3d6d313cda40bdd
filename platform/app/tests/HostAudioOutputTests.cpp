// The window's audio output on a machine whose sound library finds no device: the library's own
// lines go to the home's system log, none to standard error, and the device reports it could not
// open (the mixer then runs silent).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include "foundation/tests/FreshProcess.h"
#include "platform/app/HostAssert.h"
#include "platform/app/HostAudioOutput.h"
#include "platform/app/tests/ReadFileText.h"
#include "platform/audio/AudioLibrary.h"
#include "platform/host/HostFolders.h"

// The sound library reads its configuration once a process, and SDL chooses its driver at its
// audio start: both set here before either happens, in a process of this test's own. The
// configuration's default device is a name nothing defines, so the library fails and says so
// ("Unknown PCM ...", a line its own handler prints to standard error) on any machine, sound card
// or not.
TEST(HostAudioOutput, TheSoundLibrarysLinesGoToTheSystemLogNotTheTerminal)
{
    if (RanInAFreshChildProcess())
        return;
    if (dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD) == nullptr &&
        dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL) == nullptr)
        GTEST_SKIP() << "no sound library on this machine";
    const std::string folder = ::testing::TempDir() + "/hostaudio-" + std::to_string(getpid());
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder + "/home/Library");
    const std::string config = folder + "/asound.conf";
    std::ofstream(config) << "pcm.!default { type plug slave.pcm \"quarn_no_such_pcm\" }\nctl.!default { type hw card 99 }\n";
    setenv("ALSA_CONFIG_PATH", config.c_str(), 1);
    setenv("SDL_AUDIODRIVER", "alsa", 1);
    SetHostHomeDirectory(folder + "/home");

    // Standard error into a file while the device opens.
    const std::string errPath = folder + "/stderr.txt";
    std::fflush(stderr);
    const int saved = dup(2);
    const int file = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(file, 0);
    dup2(file, 2);
    close(file);
    InstallHostAudioOutput();
    FMOD::AudioOutputDevice* device = FMOD::GetAudioOutputDevice();
    ASSERT_NE(device, nullptr);
    const bool opened = device->Open(FMOD::kOutputRate, FMOD::kOutputChannels);
    if (opened)
        device->Close();
    RemoveHostAudioOutput();
    std::fflush(stderr);
    dup2(saved, 2);
    close(saved);

    EXPECT_FALSE(opened) << "a card that does not exist opened";
    const std::string terminal = ReadFileText(errPath);
    EXPECT_EQ(terminal.find("ALSA lib"), std::string::npos) << terminal;
    const std::string log = ReadFileText(HostSystemLogPath());
    EXPECT_NE(log.find("ALSA lib "), std::string::npos) << "the library's lines are in the log: " << log;
    SetHostHomeDirectory("");
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}
