#pragma once
// The compute side of the device's buffers: the map from compute buffer IDs to buffers with their
// compute records (barrier times, the hidden counter's binding and slot), binding buffers as
// storage blocks and textures as images, and the one shared GL atomic-counter buffer that holds
// the hidden counters of the buffers bound at its slots. A counter moves into its slot by a 4-byte
// GPU copy, the counter it evicts saved into that buffer's own hidden counter buffer first.
//
//   ComputeBuffersGLES compute(api, pool, barriers);
//   compute.Register(buffer);                               // after buffer->Initialize
//   compute.BindBuffer(buffer->GetComputeBufferID(), 0, MakeCounterBinding(0, 0), true, true);
//   program->Dispatch(barriers, 4, 1, 1);
//   compute.GetData(id, out, 64, 0);                        // barrier first when needed
#include <cstdint>
#include <unordered_map>
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/opengles/IncludesGLES.h"

class ApiGLES;
class BufferGLES;
class DataBufferGLES;
class DataBuffersGLES;
class GpuProgramParameters;
class MemoryBarriersGLES;
class RandomWriteTargetsGLES;
typedef uint32_t TextureID;

struct ComputeBufferRecordGLES
{
    uint64_t writeTime = 0;
    // GL atomic-counter binding index (-1: none) and the counter's byte offset there.
    int32_t counterBinding = -1;
    uint32_t counterOffset = 0;
    // Slot in the shared counter buffer (-1: not there).
    int32_t counterSlot = -1;
    uint64_t counterWriteTime = 0;
};

class ComputeBuffersGLES
{
public:
    static constexpr uint32_t kCounterStoreSize = 1024;
    static constexpr int kCounterSlotCount = static_cast<int>(kCounterStoreSize / 4);
    // A counter binding: binding index in the low, byte offset in the high 32 bits.
    static int64_t MakeCounterBinding(int32_t binding, int32_t offset)
    {
        return static_cast<int64_t>((static_cast<uint64_t>(static_cast<uint32_t>(offset)) << 32) |
                                    static_cast<uint32_t>(binding));
    }
    static constexpr int64_t kNoCounter = -1;

    ComputeBuffersGLES(ApiGLES& api, DataBuffersGLES& pool, MemoryBarriersGLES& barriers);
    ~ComputeBuffersGLES();
    ComputeBuffersGLES(const ComputeBuffersGLES&) = delete;
    ComputeBuffersGLES& operator=(const ComputeBuffersGLES&) = delete;

    // Buffers that programs can read or write (compute or counter targets) are known by their
    // compute ID from registration until Unregister (the buffer's destruction).
    void Register(BufferGLES* buffer);
    void Unregister(ComputeBufferID id);
    BufferGLES* Find(ComputeBufferID id) const;
    ComputeBufferRecordGLES* FindRecord(ComputeBufferID id);

    // The buffer as storage block binding (0x7FFFFFFF: no block), its counter at counterBinding
    // (kNoCounter: none); recordUse stamps its data buffer as read, written stamps it as written
    // by the next dispatch or draw. Unknown IDs do nothing.
    void BindBuffer(ComputeBufferID id, uint32_t binding, int64_t counterBinding, bool recordUse, bool written);
    // The texture's mip as a write image at unit; an sRGB texture goes through a linear view
    // (nothing is bound where views do not exist). The texture counts as written by the next
    // dispatch or draw.
    void BindTextureImage(TextureID id, GLuint unit, int mip);

    // The GL buffer an indirect draw or dispatch reads its arguments from (0: unknown, nothing
    // must be drawn); when programs wrote it, the command barrier becomes pending for the
    // operation's flush.
    GLuint PrepareIndirectArguments(ComputeBufferID id);

    // Before a draw: every random-write slot bound for the draw to write, a texture as the image
    // at the slot's unit, a buffer at the binding of the program's buffer parameter of that slot
    // (slots past the program's buffer parameters are left out).
    void BindRandomWriteTargets(const RandomWriteTargetsGLES& targets, const GpuProgramParameters* params);

    // A draw or dispatch is about to sample the texture: when a program wrote it as an image since
    // the last texture-fetch barrier, that barrier becomes pending for the operation's flush.
    void NoteTextureSampled(TextureID id);

    // size bytes at offset from data, after a barrier when programs wrote the buffer.
    void SetData(ComputeBufferID id, const void* data, uint64_t size, uint64_t offset);
    // size bytes at offset into destination, after a barrier when programs wrote the buffer.
    // False (logged) for an unknown buffer or a range outside it.
    bool GetData(ComputeBufferID id, void* destination, uint64_t size, uint64_t offset);
    void SetCounterValue(ComputeBufferID id, uint32_t value);
    // The source's counter as 4 bytes into the destination at offset.
    void CopyCount(ComputeBufferID source, ComputeBufferID destination, uint64_t offset);
    // Whole contents; only between buffers of equal sizes.
    static void CopyBuffer(BufferGLES* source, BufferGLES* destination);

    // Null until a counter first needs it.
    DataBufferGLES* GetCounterStore() const { return m_CounterStore; }
    ComputeBufferID GetCounterSlotOwner(int slot) const { return m_CounterSlots[slot]; }

private:
    struct Entry
    {
        BufferGLES* buffer;
        ComputeBufferRecordGLES record;
    };
    Entry* FindEntry(ComputeBufferID id);
    void BindCounter(ComputeBufferID id, Entry& entry, int64_t counterBinding);
    // The counter of the buffer in slot into its own hidden counter buffer; the slot is freed.
    void EvictCounter(int slot);
    void BufferUpdateBarrier(const ComputeBufferRecordGLES& record);

    ApiGLES& m_Api;
    DataBuffersGLES& m_Pool;
    MemoryBarriersGLES& m_Barriers;
    std::unordered_map<ComputeBufferID, Entry> m_Buffers;
    DataBufferGLES* m_CounterStore = nullptr;
    ComputeBufferID m_CounterSlots[kCounterSlotCount] = {};
};
