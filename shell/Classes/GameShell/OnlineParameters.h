#pragma once

#include <optional>
#include <string>
#include <vector>

// Readers of the online parameters, which come from outside and are read strictly.

// An online flag: the text must be a whole decimal integer (an optional sign, then digits only)
// inside the int range; anything else, and a missing parameter, reads 0.
int ParseOnlineFlag(const std::optional<std::string>& text);

// A dotted version "N" or "N.N..." of decimal numbers (each at most nine digits); anything else,
// and a missing text, reads as the version 0.
std::vector<long> ParseDottedVersion(const std::optional<std::string>& text);

// Compares two versions number by number, a missing number reading 0 ("1.9" equals "1.9.0",
// "1.10" is after "1.9"): -1, 0 or 1.
int CompareDottedVersions(const std::vector<long>& a, const std::vector<long>& b);
