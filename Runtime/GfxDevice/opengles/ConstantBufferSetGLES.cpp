#include "Runtime/GfxDevice/opengles/ConstantBufferSetGLES.h"
#include <algorithm>
#include <cstring>
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/opengles/ApiGLES.h"
#include "Runtime/GfxDevice/opengles/DataBuffersGLES.h"
#include "Runtime/Logging/LogAssert.h"

ConstantBufferSetGLES::ConstantBufferSetGLES(ApiGLES& api, DataBuffersGLES& pool)
    : m_Api(api), m_Pool(pool), m_Entries(kMemGfxDevice)
{
}

int ConstantBufferSetGLES::Find(uint64_t key) const
{
    for (size_t i = 0; i < m_Entries.size(); ++i)
        if (m_Entries[i].key == key)
            return int(i);
    return -1;
}

int ConstantBufferSetGLES::FindOrCreate(uint64_t key, const void* data, uint32_t size)
{
    const int found = Find(key);
    const uint32_t keySize = uint32_t(key >> 32);
    if (found >= 0)
    {
        ConstantBufferGLES& record = *m_Entries[size_t(found)].record;
        if (data != nullptr)
        {
            memcpy(record.data.data(), data, std::min<size_t>(size, record.data.size()));
            record.dirty = true;
        }
        return found;
    }
    FAIL_IF_V(keySize == 0, -1, "OpenGL ES: a constant buffer of 0 bytes (buffer %u)", uint32_t(key));
    ConstantBufferGLES* record = TEVRA_NEW(ConstantBufferGLES, kMemGfxDevice)();
    record->data.set_memory_label(kMemGfxDevice);
    record->data.resize_initialized(size_t(keySize), uint8_t(0));
    if (data != nullptr)
        memcpy(record->data.data(), data, std::min(size, keySize));
    record->buffer = m_Pool.AcquireBuffer(keySize, kDataBufferUsageConstantDynamic, false);
    m_Entries.push_back(Entry{key, record});
    return int(m_Entries.size() - 1);
}

void ConstantBufferSetGLES::SetBinding(int index, int slot)
{
    if (index < 0 || slot < 0 || size_t(index) >= m_Entries.size())
        return;
    m_Entries[size_t(index)].record->binding = int16_t(slot);
}

void ConstantBufferSetGLES::Write(int index, uint32_t offset, const void* data, uint32_t size)
{
    if (index < 0 || size_t(index) >= m_Entries.size() || data == nullptr)
        return;
    ConstantBufferGLES& record = *m_Entries[size_t(index)].record;
    FAIL_IF(uint64_t(offset) + size > record.data.size(),
            "OpenGL ES: a constant buffer write of %u bytes at %u past its %zu bytes", size, offset,
            record.data.size());
    uint8_t* target = record.data.data() + offset;
    if (memcmp(target, data, size) == 0)
        return;
    memcpy(target, data, size);
    record.dirty = true;
}

void ConstantBufferSetGLES::LinkStereo(uint32_t left, uint32_t right, uint32_t combined, uint32_t size)
{
    const int combinedIndex = Find(MakeKey(combined, size));
    if (combinedIndex < 0)
        return;
    const int leftIndex = Find(MakeKey(left, size)), rightIndex = Find(MakeKey(right, size));
    ConstantBufferGLES& record = *m_Entries[size_t(combinedIndex)].record;
    record.eyes[0] = leftIndex >= 0 ? m_Entries[size_t(leftIndex)].record : nullptr;
    record.eyes[1] = rightIndex >= 0 ? m_Entries[size_t(rightIndex)].record : nullptr;
}

void ConstantBufferSetGLES::UploadAndBind(int eye, bool skipShared)
{
    for (const Entry& entry : m_Entries)
    {
        ConstantBufferGLES& self = *entry.record;
        if (skipShared && self.eyes[0] == self.eyes[1])
            continue;
        ConstantBufferGLES* selected = &self;
        if ((eye == 0 || eye == 1) && self.eyes[eye] != nullptr)
            selected = self.eyes[eye];
        if (selected->dirty)
        {
            if (selected->buffer != nullptr && selected->buffer->IsInFlight())
            {
                const uint64_t size = selected->buffer->GetSize();
                m_Pool.ReleaseBuffer(selected->buffer);
                selected->buffer = m_Pool.AcquireBuffer(size, kDataBufferUsageConstantDynamic, false);
            }
            if (selected->buffer != nullptr)
            {
                selected->buffer->Upload(0, selected->data.size(), selected->data.data());
                selected->buffer->RecordWrite();
            }
            selected->dirty = false;
        }
        if (self.binding >= 0 && selected->buffer != nullptr)
            m_Api.BindUniformBuffer(self.binding, selected->buffer->GetBuffer());
    }
}

void ConstantBufferSetGLES::MarkUsed()
{
    for (const Entry& entry : m_Entries)
        if (entry.record->buffer != nullptr && entry.record->binding >= 0)
            entry.record->buffer->RecordUse();
}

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

const ConstantBufferGLES* ConstantBufferSetGLES::Get(int index) const
{
    return index >= 0 && size_t(index) < m_Entries.size() ? m_Entries[size_t(index)].record : nullptr;
}
