#pragma once
// Test support: the work a null device was given, as (call, digest) pairs, for comparing what
// reaches the real device with and without a client and a render thread. The hand-overs of the
// device between threads are left out: only a render thread makes them (the client holds the
// device while it makes buffers that programs use).
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>
#include "Runtime/GfxDevice/NullGfxDevice.h"

inline std::vector<std::pair<std::string, uint64_t>> DeviceWorkLog(const NullGfxDevice& device)
{
    std::vector<std::pair<std::string, uint64_t>> log;
    for (const NullGfxDevice::CallRecord& call : device.GetCalls())
        if (std::strcmp(call.name, "AcquireThreadOwnership") != 0 && std::strcmp(call.name, "ReleaseThreadOwnership") != 0)
            log.emplace_back(call.name, call.digest);
    return log;
}
