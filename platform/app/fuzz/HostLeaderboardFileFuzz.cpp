// Feeds arbitrary bytes to the leaderboard file's readers: they must never crash, the best value
// found must be one that a line of the file states for the category, and the list of entries
// must agree with it.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/app/HostLeaderboardFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::optional<int64_t> best = BestLeaderboardFileValue(text, "moves");
    if (best && text.find("moves") == std::string::npos)
        std::abort();
    // A category no line can name (it holds a blank) is never found.
    if (BestLeaderboardFileValue(text, "no such"))
        std::abort();
    std::optional<int64_t> listed;
    for (const auto& entry : LeaderboardFileEntries(text))
    {
        if (entry.first.empty() || text.find(entry.first) == std::string::npos)
            std::abort();
        if (entry.first == "moves" && (!listed || entry.second > *listed))
            listed = entry.second;
    }
    if (listed != best)
        std::abort();
    return 0;
}
