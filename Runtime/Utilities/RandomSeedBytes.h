#pragma once
// Seed bytes from the system's random source.
#include <cstddef>

// Fills buffer with size random bytes from the kernel (getrandom, else "/dev/urandom", else
// "/dev/random" opened non-blocking). False when no source can be read or fewer than size
// bytes arrived.
bool GetRandomSeedBytes(void* buffer, size_t size);
