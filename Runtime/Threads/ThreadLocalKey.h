#pragma once
// Thread-local storage keys: one pointer-sized slot per thread and key, zero until the thread
// writes it.
#include <cstdint>

typedef uint64_t ThreadLocalKey;
inline constexpr ThreadLocalKey kInvalidThreadLocalKey = ~ThreadLocalKey(0);

// Raises kPlatformErrorThreadLocalKey when the system has no key left; returns
// kInvalidThreadLocalKey when the error callback lets execution continue.
ThreadLocalKey AllocThreadLocalKey();
void FreeThreadLocalKey(ThreadLocalKey key);

// The calling thread's value; null for an invalid key.
void* GetThreadLocalValue(ThreadLocalKey key);
// False (logged) for an invalid key.
bool SetThreadLocalValue(ThreadLocalKey key, const void* value);
