#pragma once
// The device's record of one asynchronous GPU readback; back ends and the threaded client derive
// their records from it.
#include <cstdint>

class GfxAsyncReadbackData
{
public:
    enum Status : int32_t
    {
        kStatusInFlight = 1,
        kStatusFailed = 0x7FFFFFFF,
    };

    virtual ~GfxAsyncReadbackData() = default;

    // In flight until the device answers; failed when it cannot read back. Owners of a record in
    // flight update it with wait set before they delete it.
    int32_t status = kStatusFailed;
};

// What a readback asks for: a region of a texture's mip (in a destination format) or a byte
// range of a compute buffer, and where its bytes go.
struct GfxReadbackDesc
{
    uint64_t source = 0;        // the texture's ID, or the compute buffer's device handle
    void* destination = nullptr;
    uint32_t destinationFormat = 0; // a GraphicsFormat; 0 for buffers
    uint32_t dimension = 0;         // texture dimension - 1 (1 2D ... 5 cubemap array); 0 for buffers
    uint32_t x = 0, y = 0, z = 0;   // for buffers x is the byte offset
    uint32_t width = 0, height = 0, depth = 0; // for buffers the byte count, 1 and 1
    uint32_t mip = 0;
};
