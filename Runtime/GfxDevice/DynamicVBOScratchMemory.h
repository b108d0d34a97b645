#pragma once
// Storage a device fills for the dynamic vertex and index buffers: the device hands out a buffer
// over memory it owns together with this object, which points the buffer at a fresh piece of
// that memory for every chunk, so that geometry written this frame never lands in memory the GPU
// may still read from an earlier one.
//
//   DynamicVBOScratchMemory* scratch = nullptr;
//   GfxBuffer* buffer = device.CreateDynamicVBOStorage(scratch, kGfxBufferTargetVertex);
//   if (buffer != nullptr && scratch->Allocate(buffer, bytes))
//       ... map and write bytes at offset 0 of buffer ...
//
// The dynamic buffer owns both: it deletes the scratch memory (label kMemGfxDevice) before the
// buffer.
#include <cstdint>

class GfxBuffer;

class DynamicVBOScratchMemory
{
public:
    virtual ~DynamicVBOScratchMemory() = default;
    // Points buffer (one handed out with this object) at a new piece of size bytes; false, with
    // an error logged and the buffer left as it was, when no piece can be had.
    virtual bool Allocate(GfxBuffer* buffer, uint32_t size) = 0;
};
