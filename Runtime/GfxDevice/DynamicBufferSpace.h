#pragma once
// The device-wide streaming buffers that geometry written each frame goes into: one for vertex
// data and one for index data per device, replaced by a larger one when a request does not fit.
//
//   GfxBuffer* vertices = AcquireDynamicBufferSpace(device, 0, vertexCount, stride);
//   ...
//   ReleaseDynamicBufferSpace(device);   // before the device goes
#include <cstdint>

class GfxBuffer;
class GfxDevice;

// kind 1: index data, anything else vertex data. A buffer of that kind with room for
// elementCount elements of elementSize bytes; null (logged) for an empty or oversized request.
GfxBuffer* AcquireDynamicBufferSpace(GfxDevice& device, int kind, uint64_t elementCount, uint32_t elementSize);
// Deletes the device's streaming buffers (through the device).
void ReleaseDynamicBufferSpace(GfxDevice& device);
