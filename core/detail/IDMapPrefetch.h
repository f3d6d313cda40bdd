#pragma once

#include <cstddef>
#include <cstdint>

// A hint that an object of this ID may enter the instance-ID map soon (a reference read from a
// file names it, and a load of the file often creates it next): the map's entry for the ID (its
// slot, or its first bucket in the table) is fetched into the cache, so the insert does not wait
// for it. Changes nothing; any thread, no lock. Defined by the map's owner (Object.cpp).
namespace idmap_detail {
void PrefetchEntry(int32_t instanceID);
// Makes room in the map for `count` objects beyond those it holds, whose IDs follow lastID two at
// a time (a file about to be loaded), so that inserting them does not regrow the table on the way;
// nothing to do when the map's slots will hold them. Takes the object-map lock.
void ReserveRoom(int32_t lastID, size_t count);
} // namespace idmap_detail
