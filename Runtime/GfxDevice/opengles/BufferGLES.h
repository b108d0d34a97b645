#pragma once
// The OpenGL ES device's GPU buffer: a GfxBuffer whose bytes live in a DataBufferGLES of the pool.
// A write that would overwrite storage the GPU may still read takes a fresh data buffer instead
// (orphaning through the pool), so writes never wait for the GPU. Devices that cannot map buffer
// ranges write through a CPU shadow that EndWrite uploads.
//
//   BufferGLES* buffer = TEVRA_NEW(BufferGLES, kMemGfxDevice)(id, desc);
//   buffer->Initialize(vertices);              // one glBufferData with the data
//   void* p = buffer->BeginWrite(0, 256);      // null for a static buffer with range mapping
//   ...; buffer->EndWrite(256);
#include <cstdint>
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/GfxDevice/GfxBuffer.h"

class ApiGLES;
class DataBufferGLES;
class DataBuffersGLES;

class BufferGLES : public GfxBuffer
{
public:
    // The buffer takes its data buffers from pool (the process's pool when null).
    BufferGLES(ComputeBufferID computeID, const GfxBufferDesc& desc, DataBuffersGLES* pool = nullptr);
    ~BufferGLES() override;

    // Storage for the whole size, the hidden counter where the buffer has one, and the data when
    // given (one whole upload). A persistent buffer on a context with buffer storage takes
    // immutable storage that stays mapped; without it, it is an ordinary dynamic buffer.
    void Initialize(const void* data);
    // The whole contents from data.
    void Upload(const void* data);
    // size bytes (0: to the end) at offset; the rest of the contents stays as it was.
    void UploadRange(const void* data, uint64_t size, uint64_t offset);
    // A writable pointer to size bytes (0: to the end) at offset; null when the buffer's mode
    // cannot be mapped (the caller must not write).
    void* BeginWrite(uint64_t offset, uint64_t size);
    void EndWrite(uint64_t bytesWritten);

    // A data buffer of at least size that the GPU is not reading (exchanging the current one).
    void EnsureDataBuffer(uint64_t size);

    DataBufferGLES* GetDataBuffer() const { return m_DataBuffer; }
    DataBufferGLES* GetCounterBuffer() const { return m_CounterBuffer; }
    // 0 when there is no data buffer yet.
    uint32_t GetGLName() const;
    uint32_t GetUsage() const { return m_Usage; }
    int GetMode() const { return GetDesc().usage; }
    bool HasShadow() const { return !m_Shadow.empty(); }
    bool IsPersistentlyMapped() const { return m_Persistent; }
    // Whether a context's persistent buffers stay mapped (buffer storage and its entry point).
    static bool SupportsPersistentMapping(const ApiGLES& api);

    // The pool usage of a description (compute: on devices with compute shaders).
    static uint32_t UsageOf(const GfxBufferDesc& desc, bool deviceHasCompute);

private:
    // A data buffer for a write of size bytes at offset that keeps every byte outside the range.
    void EnsureDataBufferForRange(uint64_t offset, uint64_t size);

    DataBuffersGLES& m_Pool;
    DataBufferGLES* m_DataBuffer = nullptr;
    DataBufferGLES* m_CounterBuffer = nullptr;
    uint32_t m_Usage;
    dynamic_array<uint8_t> m_Shadow;
    bool m_MappedThroughGL = false;
    uint64_t m_MappedOffset = 0;
    // A persistent buffer (kGfxBufferUsagePersistent with buffer storage): one data buffer of
    // its own, mapped from its creation to its deletion; writes go straight through the mapping.
    bool m_Persistent = false;
};
