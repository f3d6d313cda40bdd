#pragma once

#include <atomic>
#include <cstdint>

// A count of the entries that have left the instance-ID map (an object
// unregistered, the map dropped at engine stop). Entries are never replaced in
// place, so while the count stays the same an object once found under an ID is
// still the one the map holds for it: a caller that looks the same ID up again
// and again may keep the first answer until the count moves. Written by the
// map's owner (Object.cpp), read anywhere; the counter wraps.
namespace idmap_detail {
extern std::atomic<uint32_t> g_Removals;

inline uint32_t RemovalCount() {
  return g_Removals.load(std::memory_order_relaxed);
}
} // namespace idmap_detail
