#pragma once
// The device's constant buffers: one record per key (buffer size in the upper 32 bits, the
// engine's buffer ID, a property name ID, in the lower), each a CPU copy of the contents, a pooled
// GL uniform buffer and the binding slot it goes to. Programs write values into the CPU copies
// (only a difference marks a record dirty); before a draw UploadAndBind sends the dirty copies to
// GL, trading a buffer the GPU may still read for a fresh one from the pool, and binds every
// buffer that has a slot.
//
//   ConstantBufferSetGLES set(api, DataBuffersGLES::Get());
//   int index = set.FindOrCreate(ConstantBufferSetGLES::MakeKey(nameID, 144), nullptr, 144);
//   set.SetBinding(index, 0);
//   set.Write(index, 16, &scale, 4);
//   set.UploadAndBind(2, false);    // before the draw
#include <cstddef>
#include <cstdint>
#include "Runtime/Containers/DynamicArray.h"

class ApiGLES;
class DataBufferGLES;
class DataBuffersGLES;

class ConstantBufferSetGLES
{
public:
    ConstantBufferSetGLES(ApiGLES& api, DataBuffersGLES& pool);
    ~ConstantBufferSetGLES();
    ConstantBufferSetGLES(const ConstantBufferSetGLES&) = delete;
    ConstantBufferSetGLES& operator=(const ConstantBufferSetGLES&) = delete;

    static uint64_t MakeKey(uint32_t bufferID, uint32_t size) { return (static_cast<uint64_t>(size) << 32) | bufferID; }

    // The record of key, created (contents from data or zeroed, no slot, dirty) when missing; when
    // found and data is given, size bytes of it replace the contents. The record's index; -1
    // (logged) for a key of 0 bytes.
    int FindOrCreate(uint64_t key, const void* data, uint64_t size);
    // -1 when missing.
    int Find(uint64_t key) const;
    // Only for an index and a slot of 0 or more.
    void SetBinding(int index, int slot);
    // For each differing pair, the new key's record (created when missing) takes the old key's
    // slot and the old one loses it; an old key that is not in the set only creates the new.
    void ReplaceBindings(const uint64_t* oldKeys, const uint64_t* newKeys, int count);
    // -1 for every record (a new program binds the buffers it reads).
    void ClearBindings();
    // size bytes at offset into the record's contents; ignored outside the list, refused (logged)
    // past the record's size. Only a difference marks the record dirty.
    void Write(int index, uint64_t offset, const void* data, uint64_t size);
    // The combined key's record takes the left and right keys' records (all with size) as its
    // per-eye contents; nothing happens when the combined key is missing.
    void LinkStereo(uint32_t leftID, uint32_t rightID, uint32_t combinedID, uint32_t size);
    // eye 0 or 1: each entry's record for that eye (the entry's own when not linked), 2: the
    // entry's own. skipShared passes over entries whose two eyes share one record.
    void UploadAndBind(int eye, bool skipShared);
    // Every bound buffer is stamped as read by this frame.
    void MarkUsed();
    // Releases every buffer and forgets every record.
    void Clear();

    size_t GetCount() const { return m_Entries.size(); }
    uint64_t GetKey(int index) const { return m_Entries[static_cast<size_t>(index)].key; }
    int GetBinding(int index) const { return m_Entries[static_cast<size_t>(index)].record->binding; }
    bool IsDirty(int index) const { return m_Entries[static_cast<size_t>(index)].record->dirty; }
    const uint8_t* GetContents(int index) const { return m_Entries[static_cast<size_t>(index)].record->contents.data(); }
    DataBufferGLES* GetBuffer(int index) const { return m_Entries[static_cast<size_t>(index)].record->buffer; }

private:
    struct Record
    {
        Record* eyes[2] = {nullptr, nullptr};
        dynamic_array<uint8_t> contents;
        DataBufferGLES* buffer = nullptr;
        int16_t binding = -1;
        bool dirty = true;
    };
    struct Entry
    {
        uint64_t key;
        Record* record;
    };
    void Upload(Record& record);

    ApiGLES& m_Api;
    DataBuffersGLES& m_Pool;
    dynamic_array<Entry> m_Entries{kMemGfxDevice};
};
