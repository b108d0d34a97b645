#pragma once
// The constant buffers of compute programs: each handle names a pooled GL uniform buffer of a
// fixed size. An update uploads the dirty ones (taking a fresh pooled buffer for one the GPU may
// still read) and binds every buffer with a binding point to its uniform-buffer slot.
//
//   ComputeConstantBufferHandle handles[2];
//   buffers.Create(2, sizes, handles);
//   buffers.Update(2, handles, 0x3, blob.size(), blob.data(), sizes, offsets, bindPoints);
//   buffers.Destroy(2, handles);
#include <cstddef>
#include <cstdint>
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/GfxDevice/GfxComputeTypes.h"

class ApiGLES;
class DataBufferGLES;
class DataBuffersGLES;

class ComputeConstantBuffersGLES
{
public:
    ComputeConstantBuffersGLES(ApiGLES& api, DataBuffersGLES& pool);
    // Releases the buffers of handles never destroyed.
    ~ComputeConstantBuffersGLES();
    ComputeConstantBuffersGLES(const ComputeConstantBuffersGLES&) = delete;
    ComputeConstantBuffersGLES& operator=(const ComputeConstantBuffersGLES&) = delete;

    // count (at most 16) buffers of the sizes into out; null handles without compute support.
    void Create(int count, const uint32_t* sizes, ComputeConstantBufferHandle* out);
    // Releases the buffers and nulls the handles.
    void Destroy(int count, ComputeConstantBufferHandle* handles);
    // For each i with a binding point of 0 or more: with bit i of dirtyMask, sizes[i] bytes from
    // data + offsets[i] are uploaded (a range outside the dataSize bytes is reported and skipped);
    // the buffer is bound at the binding point and counts as read this frame.
    void Update(int count, const ComputeConstantBufferHandle* handles, uint32_t dirtyMask, uint64_t dataSize,
                const uint8_t* data, const uint32_t* sizes, const uint32_t* offsets, const int* bindPoints);

    static DataBufferGLES* GetBuffer(ComputeConstantBufferHandle handle);
    size_t GetLiveCount() const { return m_Live.size(); }

private:
    struct Record
    {
        DataBufferGLES* buffer;
        uint32_t size;
    };
    ApiGLES& m_Api;
    DataBuffersGLES& m_Pool;
    dynamic_array<Record*> m_Live{kMemGfxDevice};
};
