/*
 * Reads the leaderboard text line by line, each through its own stream, so a malformed line is
 * skipped without upsetting the next.
 */
#include "platform/host/app/HostLeaderboardFile.h"

#include <sstream>

std::optional<int64_t> BestLeaderboardFileValue(const std::string& text, const std::string& category)
{
    std::optional<int64_t> best;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line))
    {
        std::istringstream words(line);
        std::string name;
        int64_t value = 0;
        // With category "moves", "moves 12" counts as 12, while "moves" and "moves x" are skipped.
        if (!(words >> name >> value) || name != category)
            continue;
        // Testing for no value yet lets a first score of zero or below count.
        if (!best || value > *best)
            best = value;
    }
    return best;
}

std::vector<std::pair<std::string, int64_t>> LeaderboardFileEntries(const std::string& text)
{
    std::vector<std::pair<std::string, int64_t>> entries;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line))
    {
        std::istringstream words(line);
        std::string name;
        int64_t value = 0;
        if (words >> name >> value)
            entries.emplace_back(std::move(name), value);
    }
    return entries;
}
