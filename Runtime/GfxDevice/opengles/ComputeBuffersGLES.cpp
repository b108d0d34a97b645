/*
 * Keeps GPU writes to compute buffers, images and hidden counters in order with whatever reads
 * them later. Buffers are looked up by ID in m_Buffers, so registration has to come before any
 * other call on an ID. Binding something for writing stamps its record with a write time; later
 * users compare that stamp and either leave a barrier pending for the next draw or dispatch, or
 * have it issued before a copy, map or upload. A hidden counter's current value sits in the
 * buffer's own counter buffer or in a slot of m_CounterStore. m_CounterSlots and the record's
 * counterSlot must agree on which, since every counter copy picks its source from them.
 */
#include "Runtime/GfxDevice/opengles/ComputeBuffersGLES.h"
#include <algorithm>
#include <cstring>
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/opengles/ApiGLES.h"
#include "Runtime/GfxDevice/opengles/BufferGLES.h"
#include "Runtime/GfxDevice/opengles/DataBuffersGLES.h"
#include "Runtime/GfxDevice/opengles/MemoryBarriersGLES.h"
#include "Runtime/GfxDevice/opengles/RandomWriteTargetsGLES.h"
#include "Runtime/GfxDevice/opengles/TextureIdMapGLES.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Shaders/GraphicsCaps.h"

namespace
{
constexpr uint32_t kNoBlockBinding = 0x7FFFFFFFu;
// Either of the top two bits marks a binding as something other than a storage block: 3 is bound
// as block 3, while 0x80000003 is not bound here.
constexpr uint32_t kTextureBindingBits = 0xC0000000u;
constexpr TextureID kMaxTextureID = 0xFFFFFu;
} // namespace

ComputeBuffersGLES::ComputeBuffersGLES(ApiGLES& api, DataBuffersGLES& pool, MemoryBarriersGLES& barriers)
    : m_Api(api), m_Pool(pool), m_Barriers(barriers)
{
}

ComputeBuffersGLES::~ComputeBuffersGLES()
{
    // Only the shared counter store belongs to this object. The map's buffer pointers are
    // borrowed, so they are left alone, and the pool has to outlive this destructor.
    if (m_CounterStore != nullptr)
        m_Pool.ReleaseBuffer(m_CounterStore);
}

void ComputeBuffersGLES::Register(BufferGLES* buffer)
{
    // A buffer with neither target stays unknown, so later calls with its ID find no entry.
    if (buffer == nullptr || (buffer->GetDesc().target & (kGfxBufferTargetCompute | kGfxBufferTargetCounter)) == 0)
        return;
    // Registering an ID again replaces its entry with a fresh record, dropping the earlier write
    // times and counter slot.
    m_Buffers[buffer->GetComputeBufferID()] = Entry{buffer, ComputeBufferRecordGLES()};
}

void ComputeBuffersGLES::Unregister(ComputeBufferID id)
{
    auto found = m_Buffers.find(id);
    if (found == m_Buffers.end())
        return;
    // The slot is freed before the record goes, because a slot left with this ID would look
    // occupied to BindCounter. The owner is compared first so that another buffer's slot is not
    // cleared.
    const int32_t slot = found->second.record.counterSlot;
    if (slot >= 0 && m_CounterSlots[slot] == id)
        m_CounterSlots[slot] = 0;
    m_Buffers.erase(found);
}

ComputeBuffersGLES::Entry* ComputeBuffersGLES::FindEntry(ComputeBufferID id)
{
    auto found = m_Buffers.find(id);
    // The pointer reaches into the map's element. Adding other buffers does not move it, but
    // erasing this ID leaves it dangling.
    return found == m_Buffers.end() ? nullptr : &found->second;
}

BufferGLES* ComputeBuffersGLES::Find(ComputeBufferID id) const
{
    auto found = m_Buffers.find(id);
    return found == m_Buffers.end() ? nullptr : found->second.buffer;
}

ComputeBufferRecordGLES* ComputeBuffersGLES::FindRecord(ComputeBufferID id)
{
    Entry* entry = FindEntry(id);
    return entry != nullptr ? &entry->record : nullptr;
}

void ComputeBuffersGLES::BindBuffer(ComputeBufferID id, uint32_t binding, int64_t counterBinding, bool recordUse,
                                    bool written)
{
    // An ID without an entry or without a data buffer binds nothing, and its counter is left alone
    // as well.
    Entry* entry = FindEntry(id);
    if (entry == nullptr || entry->buffer->GetDataBuffer() == nullptr)
        return;
    DataBufferGLES* data = entry->buffer->GetDataBuffer();
    ComputeBufferRecordGLES& record = entry->record;
    // Buffers read as textures or images need a buffer texture of their own, which the device's
    // texture IDs provide; here only storage blocks are bound.
    if ((binding & kTextureBindingBits) == 0 && binding != kNoBlockBinding)
        m_Api.BindShaderStorageBuffer(static_cast<int>(binding), data->GetBuffer());
    if (recordUse)
        data->RecordUse();
    // The earlier write is tested before the stamp below replaces it; in the other order, the
    // write that needs the barrier would be forgotten. The barrier stays pending until the program
    // flushes just before its dispatch.
    m_Barriers.MarkIfWrittenSince(record.writeTime, GL_SHADER_STORAGE_BARRIER_BIT);
    if (written)
    {
        record.writeTime = m_Barriers.GetWriteTime();
        data->RecordWrite();
    }
    // The two halves are split as unsigned values and then read as signed. MakeCounterBinding(1,
    // 8) gives index 1 and offset 8, while kNoCounter, being all ones, gives -1 for both and so
    // skips the counter.
    const int32_t counterIndex = static_cast<int32_t>(static_cast<uint64_t>(counterBinding) & 0xFFFFFFFFu);
    const int32_t counterOffset = static_cast<int32_t>(static_cast<uint64_t>(counterBinding) >> 32);
    if (counterIndex >= 0 && counterOffset >= 0 && entry->buffer->GetCounterBuffer() != nullptr)
        BindCounter(id, *entry, counterBinding);
}

void ComputeBuffersGLES::EvictCounter(int slot)
{
    const ComputeBufferID owner = m_CounterSlots[slot];
    // The slot is freed even when its owner is no longer registered; in that case there is nowhere
    // to save the value.
    m_CounterSlots[slot] = 0;
    Entry* entry = FindEntry(owner);
    if (entry == nullptr)
        return;
    // The shader's increments must be finished before the copy reads the slot, or an old count
    // would be saved.
    m_Barriers.IssueIfNeeded(m_Api, entry->record.counterWriteTime, GL_ATOMIC_COUNTER_BARRIER_BIT);
    if (entry->buffer->GetCounterBuffer() != nullptr)
        entry->buffer->GetCounterBuffer()->CopySubData(*m_CounterStore, static_cast<uint64_t>(slot) * 4, 0, 4);
    // From here on the owner's own counter buffer holds the current value, and its next
    // BindCounter loads from there.
    entry->record.counterSlot = -1;
}

// Brings the counter into the slot its offset names, then binds the whole store at the counter
// index. The caller has already checked that the entry has a counter buffer, which the load from
// it relies on.
void ComputeBuffersGLES::BindCounter(ComputeBufferID id, Entry& entry, int64_t counterBinding)
{
    ComputeBufferRecordGLES& record = entry.record;
    const int32_t index = static_cast<int32_t>(static_cast<uint64_t>(counterBinding) & 0xFFFFFFFFu);
    const uint32_t offset = static_cast<uint32_t>(static_cast<uint64_t>(counterBinding) >> 32);
    // Each slot is one 4-byte counter: offset 8 is slot 2, offset 1020 is slot 255, the last one,
    // and offset 1024 is refused before any state changes.
    const int slot = static_cast<int>(offset / 4);
    FAIL_IF(slot >= kCounterSlotCount, "OpenGL ES: counter offset %u is outside the counter buffer", offset);
    // The store is created on first use, so programs without counters never take a buffer from the
    // pool.
    if (m_CounterStore == nullptr)
        m_CounterStore = m_Pool.AcquireBuffer(kCounterStoreSize, kDataBufferUsageAtomicCounters, true);
    // CopyCount takes a binding index of 0 or more as the sign that this counter has been bound at
    // least once.
    record.counterBinding = index;
    record.counterOffset = offset;

    // A counter already in its slot is not copied again. Its own counter buffer may hold an older
    // value, and loading that would undo the increments made since.
    const bool alreadyThere = m_CounterSlots[slot] == id;
    if (!alreadyThere)
    {
        // The occupant has to be saved before the incoming value overwrites its 4 bytes. If A
        // holds slot 0 and B is bound at offset 0, bytes 0 to 3 go to A's counter buffer first and
        // B's value then replaces them.
        if (m_CounterSlots[slot] != 0)
            EvictCounter(slot);
        m_Barriers.IssueIfNeeded(m_Api, record.counterWriteTime, GL_ATOMIC_COUNTER_BARRIER_BIT);
        const int32_t previous = record.counterSlot;
        // When the counter sits in another slot, that slot has the newest value, so it is moved
        // within the store. Going from slot 1 to slot 3 copies bytes 4 to 7 onto bytes 12 to 15
        // and frees slot 1, leaving the counter with one slot at a time.
        if (previous >= 0 && m_CounterSlots[previous] == id)
        {
            m_CounterStore->CopySubData(*m_CounterStore, static_cast<uint64_t>(previous) * 4,
                                        static_cast<uint64_t>(slot) * 4, 4);
            m_CounterSlots[previous] = 0;
        }
        else
            m_CounterStore->CopySubData(*entry.buffer->GetCounterBuffer(), 0, static_cast<uint64_t>(slot) * 4, 4);
    }
    else
        m_Barriers.MarkIfWrittenSince(record.counterWriteTime, GL_ATOMIC_COUNTER_BARRIER_BIT);
    // The counter is written by the operation that follows.
    record.counterWriteTime = m_Barriers.GetWriteTime();
    // Both directions of the link are updated together; eviction, CopyCount and SetCounterValue
    // trust the slot only when the two agree.
    record.counterSlot = slot;
    m_CounterSlots[slot] = id;
    m_Api.BindAtomicCounterBuffer(index, m_CounterStore->GetBuffer());
}

void ComputeBuffersGLES::BindTextureImage(TextureID id, GLuint unit, int mip)
{
    // ID 0 stands for no texture.
    if (id == 0)
        return;
    FAIL_IF(id > kMaxTextureID, "OpenGL ES: texture ID %u is outside the texture map", id);
    TextureRecordGLES* record = TextureIdMapGLES::Get(id);
    if (record == nullptr || record->texture == 0)
        return;
    // A texture without a recorded image format is bound as RGBA8.
    GLenum format = record->imageFormat != 0 ? record->imageFormat : GL_RGBA8;
    GLuint name = record->texture;
    // GL does not accept sRGB formats for image units, so the write goes through a view of the
    // same texels in the matching linear format.
    if (format == GL_SRGB8 || format == GL_SRGB8_ALPHA8)
    {
        const GLenum linear = format == GL_SRGB8 ? GL_RGB8 : GL_RGBA8;
        if (record->linearView == 0)
        {
            // Leaving here happens before the write time is stamped, so a texture that was not
            // bound does not count as written.
            if (!m_Api.GetCaps().glesCaps.hasTextureViews || m_Api.gl.glTextureView == nullptr)
                return;
            m_Api.gl.glGenTextures(1, &record->linearView);
            m_Api.gl.glTextureView(record->linearView, record->target, record->texture, linear,
                                   static_cast<GLuint>(mip), 1, 0, static_cast<GLuint>(std::max(record->depth, 1)));
        }
        name = record->linearView;
        format = linear;
    }
    // As with buffers, the previous image write is tested before its stamp is replaced.
    m_Barriers.MarkIfWrittenSince(record->imageWriteTime, GL_SHADER_IMAGE_ACCESS_BARRIER_BIT);
    record->imageWriteTime = m_Barriers.GetWriteTime();
    m_Api.gl.glBindImageTexture(unit, name, mip, GL_TRUE, 0, GL_WRITE_ONLY, format);
}

GLuint ComputeBuffersGLES::PrepareIndirectArguments(ComputeBufferID id)
{
    // The 0 returned for an unknown buffer is the value DispatchIndirect takes as a request to do
    // nothing.
    Entry* entry = FindEntry(id);
    if (entry == nullptr || entry->buffer->GetDataBuffer() == nullptr)
        return 0;
    m_Barriers.MarkIfWrittenSince(entry->record.writeTime, GL_COMMAND_BARRIER_BIT);
    entry->buffer->GetDataBuffer()->RecordUse();
    return entry->buffer->GetDataBuffer()->GetBuffer();
}

void ComputeBuffersGLES::BindRandomWriteTargets(const RandomWriteTargetsGLES& targets, const GpuProgramParameters* params)
{
    targets.ForEach(
        [&](int slot, TextureID texture, ComputeBufferID buffer)
        {
            // A slot holding a texture ignores any buffer. The slot number is the image unit for a
            // texture, but only an index into the program's parameters for a buffer, whose binding
            // comes from there.
            if (texture != 0)
                BindTextureImage(texture, static_cast<GLuint>(slot), 0);
            else if (buffer != 0 && params != nullptr && static_cast<size_t>(slot) < params->GetBufferParams().size())
            {
                const int32_t binding = params->GetBufferParams()[static_cast<size_t>(slot)].m_Index;
                // A negative index means the parameter has no binding, so the buffer is neither
                // bound nor marked as written.
                if (binding >= 0)
                    BindBuffer(buffer, static_cast<uint32_t>(binding), kNoCounter, false, true);
            }
        });
}

void ComputeBuffersGLES::NoteTextureSampled(TextureID id)
{
    if (id == 0)
        return;
    const TextureRecordGLES* record = TextureIdMapGLES::Get(id);
    if (record != nullptr)
        m_Barriers.MarkIfWrittenSince(record->imageWriteTime, GL_TEXTURE_FETCH_BARRIER_BIT);
}

void ComputeBuffersGLES::BufferUpdateBarrier(const ComputeBufferRecordGLES& record)
{
    m_Barriers.IssueIfNeeded(m_Api, record.writeTime, GL_BUFFER_UPDATE_BARRIER_BIT);
}

void ComputeBuffersGLES::SetData(ComputeBufferID id, const void* data, uint64_t size, uint64_t offset)
{
    Entry* entry = FindEntry(id);
    if (entry == nullptr || data == nullptr)
        return;
    // The offset is tested first so that the subtraction cannot wrap, and no sum is formed that
    // could overflow. In a 64-byte buffer at offset 48, 16 bytes fit and 17 are refused.
    FAIL_IF(offset > entry->buffer->GetSize() || size > entry->buffer->GetSize() - offset,
            "OpenGL ES: %llu bytes at %llu do not fit a compute buffer of %llu", static_cast<unsigned long long>(size),
            static_cast<unsigned long long>(offset), static_cast<unsigned long long>(entry->buffer->GetSize()));
    // Earlier program writes must land before the upload, or they could overwrite the new data.
    BufferUpdateBarrier(entry->record);
    entry->buffer->UploadRange(data, size, offset);
    entry->record.writeTime = m_Barriers.GetClock();
    m_Barriers.MarkIfWrittenSince(entry->record.writeTime, GL_BUFFER_UPDATE_BARRIER_BIT);
}

bool ComputeBuffersGLES::GetData(ComputeBufferID id, void* destination, uint64_t size, uint64_t offset)
{
    Entry* entry = FindEntry(id);
    FAIL_IF_V(entry == nullptr || entry->buffer->GetDataBuffer() == nullptr || destination == nullptr, false,
              "OpenGL ES: reading compute buffer %u that holds no data", id);
    FAIL_IF_V(offset > entry->buffer->GetSize() || size > entry->buffer->GetSize() - offset, false,
              "OpenGL ES: %llu bytes at %llu are outside a compute buffer of %llu",
              static_cast<unsigned long long>(size), static_cast<unsigned long long>(offset),
              static_cast<unsigned long long>(entry->buffer->GetSize()));
    // An empty read succeeds only after the checks above, so a bad ID or range still fails. It
    // must stop here because GL rejects a zero-length map.
    if (size == 0)
        return true;
    // The barrier has to come before the map, which would otherwise show contents from before the
    // program's writes.
    BufferUpdateBarrier(entry->record);
    DataBufferGLES* data = entry->buffer->GetDataBuffer();
    const void* mapped = data->Map(offset, size, GL_MAP_READ_BIT);
    FAIL_IF_V(mapped == nullptr, false, "OpenGL ES: compute buffer %u could not be mapped for reading", id);
    std::memcpy(destination, mapped, static_cast<size_t>(size));
    data->Unmap();
    return true;
}

void ComputeBuffersGLES::SetCounterValue(ComputeBufferID id, uint32_t value)
{
    Entry* entry = FindEntry(id);
    if (entry == nullptr || entry->buffer->GetCounterBuffer() == nullptr)
        return;
    // The value goes to both places. While the counter is in the store, programs use that copy,
    // and a later eviction would overwrite this buffer with the old count if only this one were
    // set.
    entry->buffer->GetCounterBuffer()->Upload(0, 4, &value);
    const int32_t slot = entry->record.counterSlot;
    if (slot >= 0 && m_CounterSlots[slot] == id && m_CounterStore != nullptr)
        m_CounterStore->Upload(static_cast<uint64_t>(slot) * 4, 4, &value);
}

void ComputeBuffersGLES::CopyCount(ComputeBufferID source, ComputeBufferID destination, uint64_t offset)
{
    Entry* from = FindEntry(source);
    Entry* to = FindEntry(destination);
    // A source whose counter has never been bound copies nothing and leaves the destination as it
    // was.
    if (from == nullptr || to == nullptr || from->record.counterBinding < 0 || m_CounterStore == nullptr ||
        to->buffer->GetDataBuffer() == nullptr)
        return;
    // Four bytes must remain after the offset: in a 16-byte buffer, 12 is accepted and 13, with 3
    // bytes left, is refused.
    FAIL_IF(offset > to->buffer->GetSize() || to->buffer->GetSize() - offset < 4,
            "OpenGL ES: a counter copied to %llu falls outside a buffer of %llu",
            static_cast<unsigned long long>(offset), static_cast<unsigned long long>(to->buffer->GetSize()));
    BufferUpdateBarrier(from->record);
    m_Barriers.IssueIfNeeded(m_Api, from->record.counterWriteTime, GL_ATOMIC_COUNTER_BARRIER_BIT);
    BufferUpdateBarrier(to->record);
    const int32_t slot = from->record.counterSlot;
    // The slot is read only while the source still owns it; after an eviction the saved value in
    // the counter buffer is the current one.
    if (slot >= 0 && m_CounterSlots[slot] == source)
        to->buffer->GetDataBuffer()->CopySubData(*m_CounterStore, static_cast<uint64_t>(slot) * 4, offset, 4);
    else if (from->buffer->GetCounterBuffer() != nullptr)
        to->buffer->GetDataBuffer()->CopySubData(*from->buffer->GetCounterBuffer(), 0, offset, 4);
}

void ComputeBuffersGLES::CopyBuffer(BufferGLES* from, BufferGLES* to)
{
    // Missing data buffers or unequal sizes end the call silently, with the destination unchanged.
    if (from == nullptr || to == nullptr || from->GetDataBuffer() == nullptr || to->GetDataBuffer() == nullptr ||
        from->GetSize() != to->GetSize())
        return;
    to->GetDataBuffer()->CopySubData(*from->GetDataBuffer(), 0, 0, from->GetSize());
}
