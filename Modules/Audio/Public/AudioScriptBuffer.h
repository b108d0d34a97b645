#pragma once
// The one script float array every script filter's read shares, with its lock: sized once per
// kit start to the largest block the kit mixes, so that no read allocates.
#include <cstddef>
#include <mutex>
#include "Runtime/Scripting/ScriptingGCHandle.h"

struct AudioScriptBuffer
{
    std::mutex mutex;
    ScriptingGCHandle array; // a float[] of `capacity` elements, or none without scripting
    size_t capacity = 0;

    // (Re)creates the array for blocks of up to frames x channels samples, under the lock.
    void Rebuild(size_t frames, size_t channels);
    void Clear();
};
