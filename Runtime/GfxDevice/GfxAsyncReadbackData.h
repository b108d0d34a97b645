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

// What a readback asks for: a rectangle of a texture's mip and slices, in a format.
struct GfxAsyncReadbackRequest
{
    uint32_t textureID = 0;
    int32_t mipLevel = 0;
    int32_t x = 0, y = 0, z = 0;
    int32_t width = 0, height = 0, depth = 0;
    int32_t format = 0;
};
