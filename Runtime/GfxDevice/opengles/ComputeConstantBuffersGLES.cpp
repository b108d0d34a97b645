/*
 * Hands out opaque handles to heap records, each holding one pooled uniform buffer. m_Live lists
 * the records that exist: Create adds to it, Destroy removes from it, and the destructor releases
 * the rest. Update may exchange the pooled buffer behind a handle, so a pointer from GetBuffer
 * should not be kept across updates.
 */
#include "Runtime/GfxDevice/opengles/ComputeConstantBuffersGLES.h"
#include <algorithm>
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/opengles/ApiGLES.h"
#include "Runtime/GfxDevice/opengles/DataBuffersGLES.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Shaders/GraphicsCaps.h"

ComputeConstantBuffersGLES::ComputeConstantBuffersGLES(ApiGLES& api, DataBuffersGLES& pool) : m_Api(api), m_Pool(pool)
{
}

ComputeConstantBuffersGLES::~ComputeConstantBuffersGLES()
{
    for (Record* record : m_Live)
    {
        m_Pool.ReleaseBuffer(record->buffer);
        TEVRA_DELETE(record, kMemGfxDevice);
    }
}

void ComputeConstantBuffersGLES::Create(int count, const uint32_t* sizes, ComputeConstantBufferHandle* out)
{
    if (out == nullptr || count <= 0)
        return;
    // Checked before any handle is written, so a refused request leaves the output array
    // untouched.
    FAIL_IF(count > kMaxComputeConstantBuffers, "OpenGL ES: %d compute constant buffers asked for at once (at most %d)",
            count, kMaxComputeConstantBuffers);
    const bool compute = (m_Api.GetCaps().shaderCapsFlags & kShaderCapsCompute) != 0;
    for (int i = 0; i < count; ++i)
    {
        // The handle is nulled first, so an entry skipped for a zero size stays null, and Update
        // and Destroy pass over it.
        out[i] = ComputeConstantBufferHandle();
        if (!compute || sizes == nullptr || sizes[i] == 0)
            continue;
        Record* record = TEVRA_NEW(Record, kMemGfxDevice)();
        record->size = sizes[i];
        record->buffer = m_Pool.AcquireBuffer(sizes[i], kDataBufferUsageConstantDynamic, false);
        m_Live.push_back(record);
        out[i].object = record;
    }
}

void ComputeConstantBuffersGLES::Destroy(int count, ComputeConstantBufferHandle* handles)
{
    if (handles == nullptr)
        return;
    for (int i = 0; i < std::min(count, kMaxComputeConstantBuffers); ++i)
    {
        Record* record = static_cast<Record*>(handles[i].object);
        handles[i] = ComputeConstantBufferHandle();
        // The pointer is looked up before it is dereferenced, so a second copy of an already
        // destroyed handle does not release its buffer twice.
        auto found = std::find(m_Live.begin(), m_Live.end(), record);
        if (record == nullptr || found == m_Live.end())
            continue;
        m_Live.erase(found);
        m_Pool.ReleaseBuffer(record->buffer);
        TEVRA_DELETE(record, kMemGfxDevice);
    }
}

void ComputeConstantBuffersGLES::Update(int count, const ComputeConstantBufferHandle* handles, uint32_t dirtyMask,
                                        uint64_t dataSize, const uint8_t* data, const uint32_t* sizes,
                                        const uint32_t* offsets, const int* bindPoints)
{
    if (handles == nullptr || bindPoints == nullptr)
        return;
    for (int i = 0; i < std::min(count, kMaxComputeConstantBuffers); ++i)
    {
        Record* record = static_cast<Record*>(handles[i].object);
        if (bindPoints[i] < 0 || record == nullptr)
            continue;
        if ((dirtyMask & (1u << i)) != 0 && data != nullptr && sizes != nullptr && offsets != nullptr)
        {
            // The upload is limited to the size fixed at creation: 80 bytes offered to a 64-byte
            // buffer upload 64.
            const uint64_t size = std::min<uint64_t>(sizes[i], record->size);
            // Testing the offset first keeps the subtraction from wrapping. With 256 bytes of data
            // and offset 240, 16 bytes pass and 32 are reported.
            if (offsets[i] > dataSize || size > dataSize - offsets[i])
                TEVRA_LOG_ERROR("OpenGL ES: compute constant buffer %d takes %u bytes at %u of %llu", i, sizes[i],
                                offsets[i], static_cast<unsigned long long>(dataSize));
            else
            {
                // Writing into a buffer the GPU may still read would change the constants of
                // earlier dispatches, so the record takes another buffer of the same size.
                if (record->buffer->IsInFlight())
                {
                    m_Pool.ReleaseBuffer(record->buffer);
                    record->buffer = m_Pool.AcquireBuffer(record->size, kDataBufferUsageConstantDynamic, false);
                }
                record->buffer->Upload(0, size, data + offsets[i]);
            }
        }
        // Binding follows the possible exchange, so the slot gets the new buffer. Clean buffers
        // and those with a rejected range are bound too, with the contents they had.
        m_Api.BindUniformBuffer(bindPoints[i], record->buffer->GetBuffer());
        // Bound for the dispatch that follows: the GPU reads it this frame.
        record->buffer->RecordUse();
    }
}

DataBufferGLES* ComputeConstantBuffersGLES::GetBuffer(ComputeConstantBufferHandle handle)
{
    return handle.object != nullptr ? static_cast<Record*>(handle.object)->buffer : nullptr;
}
