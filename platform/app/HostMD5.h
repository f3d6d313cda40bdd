#pragma once

#include <cstddef>
#include <cstdint>

// Stands for the platform's MD5 digest (RFC 1321): 16 bytes for any input.
void HostComputeMD5(const void* data, size_t length, uint8_t digest[16]);
