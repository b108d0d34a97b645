/*
 * Wraps pthread thread-specific keys in a 64-bit key type with its own invalid value, which
 * freeing, reading and writing each test for before the key is cast back to pthread_key_t.
 */
#include "Runtime/Threads/ThreadLocalKey.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Threads/PlatformError.h"
#include <pthread.h>

ThreadLocalKey AllocThreadLocalKey()
{
    pthread_key_t key;
    // With no destructor registered, a thread's value is just dropped when that thread exits;
    // freeing what it points to stays with the code that stored it.
    if (pthread_key_create(&key, nullptr) != 0)
    {
        RaisePlatformError(kPlatformErrorThreadLocalKey);
        return kInvalidThreadLocalKey;
    }
    return static_cast<ThreadLocalKey>(key);
}

void FreeThreadLocalKey(ThreadLocalKey key)
{
    if (key == kInvalidThreadLocalKey)
        return;
    // Deleting a key runs nothing on the values still stored under it.
    int result = pthread_key_delete(static_cast<pthread_key_t>(key));
    WARN_IF(result != 0, "Failed to delete thread-local key %llu (error %d)", static_cast<unsigned long long>(key),
            result);
}

void* GetThreadLocalValue(ThreadLocalKey key)
{
    if (key == kInvalidThreadLocalKey)
        return nullptr;
    return pthread_getspecific(static_cast<pthread_key_t>(key));
}

bool SetThreadLocalValue(ThreadLocalKey key, const void* value)
{
    FAIL_IF_V(key == kInvalidThreadLocalKey, false, "Writing a thread-local value without a key");
    int result = pthread_setspecific(static_cast<pthread_key_t>(key), value);
    FAIL_IF_V(result != 0, false, "Failed to write thread-local value (error %d)", result);
    return true;
}
