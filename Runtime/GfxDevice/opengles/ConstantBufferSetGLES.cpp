/*
 * Keeps keyed CPU copies of constant buffer contents and moves them to pooled GL uniform buffers.
 * Callers get an index from FindOrCreate, give it a slot and write through it; UploadAndBind then
 * pushes what changed and binds each slotted entry. The dirty flag links the two halves: writes
 * set it and Upload clears it. MarkUsed stamps the buffers with the current frame, which is how
 * Upload later knows that one may still be read and must be swapped.
 */
#include "Runtime/GfxDevice/opengles/ConstantBufferSetGLES.h"
#include "Runtime/Logging/LogAssert.h"
#include <algorithm>
#include <cstring>
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/opengles/ApiGLES.h"
#include "Runtime/GfxDevice/opengles/DataBuffersGLES.h"

ConstantBufferSetGLES::ConstantBufferSetGLES(ApiGLES& api, DataBuffersGLES& pool) : m_Api(api), m_Pool(pool) {}

// The pool must outlive the set, because Clear hands the buffers back to it.
ConstantBufferSetGLES::~ConstantBufferSetGLES()
{
    Clear();
}

// The record's size comes from the key, not from size: a key made from ID 7 and 144 bytes gives
// 144 back when shifted right by 32. The size argument only says how much data may be read.
int ConstantBufferSetGLES::FindOrCreate(uint64_t key, const void* data, uint64_t size)
{
    const int found = Find(key);
    if (found >= 0)
    {
        Record& record = *m_Entries[static_cast<size_t>(found)].record;
        if (data != nullptr)
        {
            // Longer data is cut to the record, shorter data leaves the tail as it was. Unlike
            // Write, this marks the record dirty without comparing.
            std::memcpy(record.contents.data(), data, std::min<uint64_t>(size, record.contents.size()));
            record.dirty = true;
        }
        return found;
    }
    const uint64_t keySize = key >> 32;
    FAIL_IF_V(keySize == 0, -1, "OpenGL ES: a constant buffer of 0 bytes (buffer %u)", static_cast<uint32_t>(key));
    Record* record = TEVRA_NEW(Record, kMemGfxDevice)();
    record->contents.set_memory_label(kMemGfxDevice);
    // The zero fill matters when data is shorter than the key's size: 64 bytes given for a
    // 144-byte record leave 80 zero bytes.
    record->contents.resize_initialized(static_cast<size_t>(keySize), static_cast<uint8_t>(0));
    if (data != nullptr)
        std::memcpy(record->contents.data(), data, static_cast<size_t>(std::min(size, keySize)));
    // No cleared buffer is needed, since the new record starts dirty and its first Upload sends
    // the whole contents. The pool may return a buffer larger than keySize.
    record->buffer = m_Pool.AcquireBuffer(keySize, kDataBufferUsageConstantDynamic, false);
    // Entries are only appended until Clear, so an index stays valid. Records are allocated one by
    // one, so eye pointers to them survive the growth of the list.
    m_Entries.push_back(Entry{key, record});
    return static_cast<int>(m_Entries.size() - 1);
}

// Compares the whole key, so the same ID with another size is a different record.
int ConstantBufferSetGLES::Find(uint64_t key) const
{
    for (size_t i = 0; i < m_Entries.size(); ++i)
        if (m_Entries[i].key == key)
            return static_cast<int>(i);
    return -1;
}

// Does not take the slot from another record that holds it; when two share one, the later entry is
// bound last in UploadAndBind.
void ConstantBufferSetGLES::SetBinding(int index, int slot)
{
    if (index < 0 || slot < 0 || static_cast<size_t>(index) >= m_Entries.size())
        return;
    m_Entries[static_cast<size_t>(index)].record->binding = static_cast<int16_t>(slot);
}

void ConstantBufferSetGLES::ReplaceBindings(const uint64_t* oldKeys, const uint64_t* newKeys, int count)
{
    if (oldKeys == nullptr || newKeys == nullptr)
        return;
    for (int i = 0; i < count; ++i)
    {
        if (oldKeys[i] == newKeys[i])
            continue;
        // Null data leaves the contents of an existing record alone. This runs before the old key
        // is looked up, so the new record is made even when there is no slot to take over.
        const int replacement = FindOrCreate(newKeys[i], nullptr, newKeys[i] >> 32);
        const int old = Find(oldKeys[i]);
        if (old < 0 || replacement < 0)
            continue;
        Record& from = *m_Entries[static_cast<size_t>(old)].record;
        // Pairs are applied in order, so a later pair sees the slots already moved by earlier
        // ones. An old record without a slot passes on its -1.
        m_Entries[static_cast<size_t>(replacement)].record->binding = from.binding;
        from.binding = -1;
    }
}

void ConstantBufferSetGLES::ClearBindings()
{
    for (Entry& entry : m_Entries)
        entry.record->binding = -1;
}

void ConstantBufferSetGLES::Write(int index, uint64_t offset, const void* data, uint64_t size)
{
    if (index < 0 || static_cast<size_t>(index) >= m_Entries.size() || data == nullptr)
        return;
    Record& record = *m_Entries[static_cast<size_t>(index)].record;
    // Subtracting after the offset check keeps a huge offset plus size from wrapping past the
    // test. With 144 bytes, a write of 8 at 140 is refused because only 4 remain.
    FAIL_IF(offset > record.contents.size() || size > record.contents.size() - offset,
            "OpenGL ES: a constant buffer write of %llu bytes at %llu past its %zu bytes",
            static_cast<unsigned long long>(size), static_cast<unsigned long long>(offset), record.contents.size());
    uint8_t* at = record.contents.data() + offset;
    // Single words take a short path. They are compared as bits, so 0.0 and -0.0 count as
    // different, and memcpy avoids any alignment demand on data.
    if (size == 4)
    {
        uint32_t word;
        std::memcpy(&word, data, 4);
        uint32_t stored;
        std::memcpy(&stored, at, 4);
        if (word == stored)
            return;
    }
    else if (std::memcmp(at, data, static_cast<size_t>(size)) == 0)
        return;
    std::memcpy(at, data, static_cast<size_t>(size));
    record.dirty = true;
}

// A missing eye is stored as null, which UploadAndBind reads as the entry's own record. Linking
// again overwrites both eyes.
void ConstantBufferSetGLES::LinkStereo(uint32_t leftID, uint32_t rightID, uint32_t combinedID, uint32_t size)
{
    const int combined = Find(MakeKey(combinedID, size));
    if (combined < 0)
        return;
    const int left = Find(MakeKey(leftID, size));
    const int right = Find(MakeKey(rightID, size));
    Record& record = *m_Entries[static_cast<size_t>(combined)].record;
    record.eyes[0] = left >= 0 ? m_Entries[static_cast<size_t>(left)].record : nullptr;
    record.eyes[1] = right >= 0 ? m_Entries[static_cast<size_t>(right)].record : nullptr;
}

void ConstantBufferSetGLES::Upload(Record& record)
{
    if (!record.dirty)
        return;
    const uint64_t size = record.contents.size();
    // Rewriting a buffer the GPU may still read could stall the driver, so it goes back to the
    // pool, which holds it as pending, and another takes its place.
    if (record.buffer != nullptr && record.buffer->IsInFlight())
    {
        m_Pool.ReleaseBuffer(record.buffer);
        record.buffer = nullptr;
    }
    if (record.buffer == nullptr)
        record.buffer = m_Pool.AcquireBuffer(size, kDataBufferUsageConstantDynamic, false);
    // The whole contents are sent, not just the changed bytes, because a swapped-in buffer holds
    // none of the earlier values.
    record.buffer->Upload(0, size, record.contents.data());
    record.dirty = false;
}

void ConstantBufferSetGLES::UploadAndBind(int eye, bool skipShared)
{
    for (Entry& entry : m_Entries)
    {
        Record* own = entry.record;
        Record* left = own->eyes[0] != nullptr ? own->eyes[0] : own;
        Record* right = own->eyes[1] != nullptr ? own->eyes[1] : own;
        // Equal eyes cover unlinked entries as well as those linked twice to one record, so a
        // per-eye pass touches only entries that differ between the eyes.
        if (skipShared && left == right)
            continue;
        Record* selected = eye == 0 ? left : eye == 1 ? right : own;
        // Uploads even without a slot. The slot is the entry's own while the buffer is the
        // selected record's: a combined entry in slot 3 drawn for eye 1 binds the right record's
        // buffer at 3.
        Upload(*selected);
        if (own->binding >= 0)
            m_Api.BindUniformBuffer(own->binding, selected->buffer->GetBuffer());
    }
}

void ConstantBufferSetGLES::MarkUsed()
{
    for (Entry& entry : m_Entries)
        if (entry.record->buffer != nullptr && entry.record->binding >= 0)
            entry.record->buffer->RecordUse();
}

// Buffers go through the pool rather than being deleted here, since the GPU may still read them.
// Indices handed out earlier are invalid afterwards.
void ConstantBufferSetGLES::Clear()
{
    for (Entry& entry : m_Entries)
    {
        if (entry.record->buffer != nullptr)
            m_Pool.ReleaseBuffer(entry.record->buffer);
        TEVRA_DELETE(entry.record, kMemGfxDevice);
    }
    m_Entries.clear();
}
