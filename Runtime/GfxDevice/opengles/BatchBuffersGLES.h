#pragma once
// The uniform data of a batched draw in pooled GL buffers: the items' constant blocks one after
// another at the device's uniform-buffer offset alignment, and the items' per-instance arrays in
// chunks that each fit one uniform block, every chunk at an aligned offset. The draw binds ranges
// of these buffers per item and per chunk; afterwards both go back to the pool.
//
//   uint32_t stride = 0;
//   DataBufferGLES* constants = UploadBatchConstantsGLES(pool, caps, data, 64, items, stride);
//   std::vector<BatchChunkGLES> chunks;
//   DataBufferGLES* arrays = UploadBatchArraysGLES(pool, caps, arrayList, items, chunks);
#include <cstdint>
#include <vector>

class DataBufferGLES;
class DataBuffersGLES;
struct GraphicsCapsGLES;

// One item's per-instance array: count elements of elementSize bytes.
struct BatchArrayGLES
{
    uint32_t count = 0;
    uint32_t elementSize = 0;
    const void* data = nullptr;
};

// A piece of an item's array: where it lies in the buffer and how many instances it draws.
struct BatchChunkGLES
{
    uint32_t item;
    uint64_t offset;
    uint64_t bytes;
    uint32_t count;
};

// itemCount blocks of size bytes, packed one after another in data, each copied to a multiple of
// the aligned stride (returned in stride). Null when size or itemCount is 0.
DataBufferGLES* UploadBatchConstantsGLES(DataBuffersGLES& pool, const GraphicsCapsGLES& caps, const void* data,
                                         uint32_t size, uint32_t itemCount, uint32_t& stride);

// Every item's array split (SplitInstanceArrayGLES) into chunks at aligned offsets, listed in
// item order. Null when no item has elements, or when an element cannot fit a block (reported).
DataBufferGLES* UploadBatchArraysGLES(DataBuffersGLES& pool, const GraphicsCapsGLES& caps, const BatchArrayGLES* arrays,
                                      uint32_t itemCount, std::vector<BatchChunkGLES>& chunks);
