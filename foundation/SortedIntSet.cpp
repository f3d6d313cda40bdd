/*
 * Keeps a caller's vector ascending and free of duplicates through binary search; both functions
 * need it sorted on entry.
 */
#include "foundation/SortedIntSet.h"

#include <algorithm>

std::pair<size_t, bool> SortedIntSet::Insert(std::vector<int>& values, int value)
{
    auto position = std::lower_bound(values.begin(), values.end(), value);
    // Computed before the insert, which invalidates position.
    const size_t index = (size_t)(position - values.begin());
    if (position != values.end() && *position == value)
        return {index, false};
    values.insert(position, value);
    return {index, true};
}

bool SortedIntSet::Contains(const std::vector<int>& values, int value)
{
    return std::binary_search(values.begin(), values.end(), value);
}
