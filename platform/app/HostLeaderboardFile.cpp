/*
 * Parses leaderboard text line by line and folds scores into a ranked board. Each line gets its
 * own word stream, so a malformed line cannot disturb the next one. The functions share no state.
 */
#include "platform/app/HostLeaderboardFile.h"

#include <algorithm>
#include <map>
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
        // The name ends at the first blank, so a category containing one never matches. Anything
        // after the number is not looked at.
        if (!(words >> name >> value) || name != category)
            continue;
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

std::vector<std::pair<std::string, int64_t>> BestScorePerPlayer(const std::vector<std::pair<std::string, int64_t>>& scores)
{
    std::map<std::string, int64_t> best;
    for (const auto& [player, value] : scores)
    {
        auto [it, added] = best.emplace(player, value);
        if (!added && value > it->second)
            it->second = value;
    }
    std::vector<std::pair<std::string, int64_t>> board(best.begin(), best.end());
    // The map hands the players over in ID order and the stable sort keeps it among equals: b 5, a
    // 5, c 9 becomes c, a, b.
    std::stable_sort(board.begin(), board.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    return board;
}
