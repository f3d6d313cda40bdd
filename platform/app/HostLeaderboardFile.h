#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// The leaderboard file of the host's game services: one line "<category> <value>" per reported
// score. Lines that do not read as a category and a whole number are skipped.

// The highest value reported to the category; none when the text holds no line of it.
std::optional<int64_t> BestLeaderboardFileValue(const std::string& text, const std::string& category);

// Every score line of the text, in file order, as (category, value).
std::vector<std::pair<std::string, int64_t>> LeaderboardFileEntries(const std::string& text);

// A board as a leaderboard ranks it: of (player, value) scores, each player once with their best
// value, best first; equal values in the order of the players' IDs.
std::vector<std::pair<std::string, int64_t>> BestScorePerPlayer(const std::vector<std::pair<std::string, int64_t>>& scores);
