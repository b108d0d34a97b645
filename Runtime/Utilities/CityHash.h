#pragma once
// CityHash version 1.1, 64-bit forms: fast keys for caches where 64 bits suffice. Results equal
// the published algorithm bit for bit (little-endian reads).
#include <cstddef>
#include <cstdint>

uint64_t CityHash64(const void* data, size_t length);

// CityHash64 of the data combined with the seed.
uint64_t CityHash64WithSeed(const void* data, size_t length, uint64_t seed);
