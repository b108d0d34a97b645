#pragma once
// The OpenGL ES device's constant buffers: one record per key (the buffer's size in the upper 32
// bits, the engine's buffer ID in the lower 32), each a CPU copy of the data, a pooled uniform
// buffer it is uploaded into when dirty, and the binding slot it is bound at; stereo records
// carry a variant per eye.
//
//   ConstantBufferSetGLES buffers(api, pool);
//   const int index = buffers.FindOrCreate(key, data, size);
//   buffers.SetBinding(index, 2);
//   buffers.UploadAndBind(2, false);     // before the draw
#include <cstdint>
#include "Runtime/Containers/DynamicArray.h"

class ApiGLES;
class DataBufferGLES;
class DataBuffersGLES;

struct ConstantBufferGLES
{
    ConstantBufferGLES* eyes[2] = {};
    dynamic_array<uint8_t> data;
    DataBufferGLES* buffer = nullptr;
    int16_t binding = -1;
    bool dirty = true;
};

class ConstantBufferSetGLES
{
public:
    ConstantBufferSetGLES(ApiGLES& api, DataBuffersGLES& pool);
    ~ConstantBufferSetGLES() { Clear(); }
    ConstantBufferSetGLES(const ConstantBufferSetGLES&) = delete;
    ConstantBufferSetGLES& operator=(const ConstantBufferSetGLES&) = delete;

    static uint64_t MakeKey(uint32_t id, uint32_t size) { return (uint64_t(size) << 32) | id; }
    // The record's index; found records take the data when given (marked dirty), new ones are
    // made of the key's size (from data, or zeroed). -1 (logged) for a size of 0.
    int FindOrCreate(uint64_t key, const void* data, uint32_t size);
    int Find(uint64_t key) const;
    // Only for an index and a slot that are both 0 or more.
    void SetBinding(int index, int slot);
    // size bytes at offset; a change marks the record dirty. Writes outside the record are refused.
    void Write(int index, uint32_t offset, const void* data, uint32_t size);
    // The record of combined gets the left and right records as its eyes (all of that size).
    void LinkStereo(uint32_t left, uint32_t right, uint32_t combined, uint32_t size);
    // eye 0 or 1: each record's variant for that eye (itself without one); 2: the record itself.
    // Dirty records are uploaded (into a fresh pooled buffer when theirs is still in flight) and
    // bound records bound. skipShared passes over records whose two eyes are the same.
    void UploadAndBind(int eye, bool skipShared);
    // Every bound record's buffer is stamped as used this frame.
    void MarkUsed();
    void Clear();

    size_t GetCount() const { return m_Entries.size(); }
    const ConstantBufferGLES* Get(int index) const;

private:
    struct Entry
    {
        uint64_t key;
        ConstantBufferGLES* record;
    };
    ApiGLES& m_Api;
    DataBuffersGLES& m_Pool;
    dynamic_array<Entry> m_Entries;
};
