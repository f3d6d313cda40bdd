#pragma once

#include <cstdint>
#include <vector>

class Object;

// An object's binary form as the data files hold it (its read and write walks over memory), for
// the data builder, the tests, the benchmarks and the fuzz targets of the objects that have one.
std::vector<uint8_t> WriteObjectBytes(Object& object, uint32_t options = 0);
// Reads the bytes into the object; false when the read ran past the bytes or did not use them all.
bool ReadObjectBytes(Object& object, const std::vector<uint8_t>& bytes, uint32_t options = 0);
