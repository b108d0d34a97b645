#pragma once
// BlockMemoryCacheWriter: an in-memory stream for the cached writer, kept as 256-byte blocks
// (16-byte aligned, allocated under the writer's label) that are created as the writer reaches
// them. Object cloning writes each source object into one and reads the clone back from the same
// blocks (MemoryCacherReadBlocks), without touching files.
//
//   BlockMemoryCacheWriter memory(kMemTempAlloc);
//   CachedWriter writer;
//   writer.InitWrite(memory);
//   writer.Write(data, size);
//   writer.CompleteWriting();      // memory.GetFileLength() == size
//   MemoryCacherReadBlocks blocks(memory.GetBlocks(), memory.GetBlockCount(),
//                                 BlockMemoryCacheWriter::kBlockSize, memory.GetFileLength());
//
// Reusable: a later stream overwrites from block 0 and CompleteWriting trims or extends the
// blocks to the new length.
#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Serialize/CacheWriterBase.h"

class BlockMemoryCacheWriter : public CacheWriterBase
{
public:
    static constexpr size_t kBlockSize = 256;
    static constexpr size_t kBlockAlignment = 16;
    // The longest stream the writer keeps (4 GB); blocks beyond are refused.
    static constexpr size_t kMaxBlockCount = (size_t(1) << 32) / kBlockSize;

    explicit BlockMemoryCacheWriter(MemLabelId label);
    ~BlockMemoryCacheWriter() override;

    // Keeps (length / 256) + 1 blocks: frees those beyond, creates missing ones; records the
    // length.
    bool CompleteWriting(size_t length) override;
    // Creates the blocks up to the one asked for as needed and counts the lock.
    bool LockCacheBlock(size_t block, uint8_t** start, uint8_t** end) override;
    void UnlockCacheBlock(size_t block) override;
    size_t GetCacheSize() const override { return kBlockSize; }
    // "MemoryStream".
    const char* GetPathName() const override;
    size_t GetFileLength() const override { return m_Length; }

    uint8_t* const* GetBlocks() const { return m_Blocks.data(); }
    size_t GetBlockCount() const { return m_Blocks.size(); }
    int32_t GetLockedBlockCount() const { return m_LockedBlocks; }
    MemLabelId GetMemoryLabel() const { return m_Label; }

private:
    // Makes the array hold exactly count blocks; false (keeping what it had) when memory runs
    // out.
    bool ResizeBlocks(size_t count);

    size_t m_Length;
    int32_t m_LockedBlocks;
    MemLabelId m_Label;
    dynamic_array<uint8_t*> m_Blocks;
};
