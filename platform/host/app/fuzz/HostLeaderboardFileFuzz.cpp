// Feeds arbitrary bytes to the leaderboard file's reader: it must never crash, and the best value
// it finds must be one that a line of the file states for the category.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/host/app/HostLeaderboardFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::optional<int64_t> best = BestLeaderboardFileValue(text, "moves");
    if (best && text.find("moves") == std::string::npos)
        std::abort();
    // A category no line can name (it holds a blank) is never found.
    if (BestLeaderboardFileValue(text, "no such"))
        std::abort();
    return 0;
}
