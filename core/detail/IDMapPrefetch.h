#pragma once

#include <cstddef>
#include <cstdint>

// A hint that an object of this ID may enter the instance-ID map soon (a reference read from a
// file names it, and a load of the file often creates it next): the map's first bucket for the ID
// is fetched into the cache, so the insert does not wait for it. Changes nothing; any thread, no
// lock. Defined by the map's owner (Object.cpp).
namespace idmap_detail {
void PrefetchEntry(int32_t instanceID);
// Makes room in the map for `count` objects beyond those it holds, so that inserting them does not
// regrow the table on the way (a file about to be loaded); takes the object-map lock.
void ReserveRoom(size_t count);
} // namespace idmap_detail
