#pragma once

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

// A fuzz target's scratch folder, emptied before an input by Clear, removed when the run ends
// normally. Its name must not change from run to run: the target's string compares feed the
// fuzzer's mutations, so a name drawn at random or from the process id would steer other inputs.
//   - Under the fuzz stage (QuarnFuzzRun.sh), "$QUARN_FUZZ_STATE_DIR/<prefix>": the runner empties
//     that folder, which lies in the target's work folder in the build tree, at the start of each
//     run, so every run starts from the same nothing.
//   - Run by hand, "/tmp/<prefix><pid>-XXXXXX", made by mkdtemp (a new folder only its owner may
//     enter, never one that was there before, so nobody else's folder or link is written
//     through). A run stopped by a signal ends without destructors (libFuzzer ends an interrupt
//     with _Exit), so the folders of earlier runs with the same prefix whose process is gone are
//     removed when the next run makes its own.
class FuzzScratchFolder
{
public:
    explicit FuzzScratchFolder(const std::string& prefix)
    {
        std::error_code error;
        const char* state = std::getenv("QUARN_FUZZ_STATE_DIR");
        if (state != nullptr && state[0] != '\0')
        {
            m_Folder = std::string(state) + "/" + prefix;
            std::filesystem::remove_all(m_Folder, error);
            if (!std::filesystem::create_directories(m_Folder, error))
                std::abort();
            return;
        }
        for (const auto& entry : std::filesystem::directory_iterator("/tmp", error))
        {
            const std::string name = entry.path().filename().string();
            if (name.compare(0, prefix.size(), prefix) != 0)
                continue;
            const int pid = std::atoi(name.c_str() + prefix.size());
            if (pid > 0 && kill(pid, 0) != 0 && errno == ESRCH)
                std::filesystem::remove_all(entry.path(), error);
        }
        std::string pattern = "/tmp/" + prefix + std::to_string(getpid()) + "-XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr)
            std::abort();
        m_Folder = pattern;
    }
    ~FuzzScratchFolder()
    {
        std::error_code error;
        std::filesystem::remove_all(m_Folder, error);
    }
    FuzzScratchFolder(const FuzzScratchFolder&) = delete;
    FuzzScratchFolder& operator=(const FuzzScratchFolder&) = delete;

    const std::string& Folder() const { return m_Folder; }
    std::string Path(const char* name) const { return m_Folder + "/" + name; }

    // Removes everything in the folder, the folder itself staying.
    void Clear() const
    {
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(m_Folder, error))
            std::filesystem::remove_all(entry.path(), error);
    }

private:
    std::string m_Folder;
};
