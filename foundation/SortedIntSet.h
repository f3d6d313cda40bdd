#pragma once

#include <cstddef>
#include <utility>
#include <vector>

// A set of ints kept as an ascending vector (small sets, cheap iteration in order).
struct SortedIntSet
{
    // Inserts `value` unless present. Returns its position and whether it was inserted.
    static std::pair<size_t, bool> Insert(std::vector<int>& values, int value);
    static bool Contains(const std::vector<int>& values, int value);
};
