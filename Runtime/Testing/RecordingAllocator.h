#pragma once
// A custom memory label served by an allocator that records every block it hands out, so tests
// can tell that a container allocated, reallocated and freed under the label it was given. A
// block freed under another label reaches it only through the manager's owner lookup, which
// the recorder reports as a failure.
#include <gtest/gtest.h>
#include <cstdlib>
#include <cstring>
#include <map>
#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/MemoryManager.h"

class RecordingAllocator : public BaseAllocator
{
public:
    RecordingAllocator() : BaseAllocator("TEST_RECORDING", false)
    {
        m_Label = GetMemoryManager().AddCustomAllocator(this);
        EXPECT_GE(m_Label.identifier, kMemFirstCustomLabelId);
    }
    ~RecordingAllocator() override
    {
        GetMemoryManager().RemoveCustomAllocator(m_Label);
        // Blocks still recorded were freed elsewhere or leaked: the test reports them.
    }

    MemLabelId Label() const { return m_Label; }
    size_t LiveBlocks() const { return m_Blocks.size(); }
    int Allocations() const { return m_Allocations; }
    int Reallocations() const { return m_Reallocations; }
    int Frees() const { return m_Frees; }
    size_t LastAlignment() const { return m_LastAlignment; }
    size_t SizeOf(const void* p) const
    {
        auto it = m_Blocks.find(p);
        return it == m_Blocks.end() ? 0 : it->second;
    }

    void* Allocate(size_t size, size_t alignment) override
    {
        void* p = nullptr;
        if (posix_memalign(&p, alignment, size) != 0)
            return nullptr;
        m_Blocks[p] = size;
        ++m_Allocations;
        m_LastAlignment = alignment;
        return p;
    }
    void* Reallocate(void* ptr, size_t size, size_t alignment) override
    {
        const size_t old = SizeOf(ptr);
        EXPECT_NE(old, 0u) << "reallocation of a block this label never served";
        void* p = nullptr;
        if (posix_memalign(&p, alignment, size) != 0)
            return nullptr;
        memcpy(p, ptr, old < size ? old : size);
        m_Blocks.erase(ptr);
        free(ptr);
        m_Blocks[p] = size;
        ++m_Reallocations;
        m_LastAlignment = alignment;
        return p;
    }
    // The manager offers a free to the label's allocator through TryDeallocate; a direct
    // Deallocate only comes from its owner lookup, i.e. a block freed under another label.
    bool TryDeallocate(void* ptr) override
    {
        if (!Contains(ptr))
            return false;
        m_InLabelledFree = true;
        Deallocate(ptr);
        m_InLabelledFree = false;
        return true;
    }
    void Deallocate(void* ptr) override
    {
        EXPECT_TRUE(m_InLabelledFree) << "block freed under another label";
        EXPECT_EQ(m_Blocks.count(ptr), 1u) << "free of a block this label never served";
        m_Blocks.erase(ptr);
        ++m_Frees;
        free(ptr);
    }
    bool Contains(const void* ptr) const override { return m_Blocks.count(ptr) != 0; }
    size_t GetPtrSize(const void* ptr) const override { return SizeOf(ptr); }

private:
    MemLabelId m_Label{0};
    std::map<const void*, size_t> m_Blocks;
    int m_Allocations = 0;
    int m_Reallocations = 0;
    int m_Frees = 0;
    size_t m_LastAlignment = 0;
    bool m_InLabelledFree = false;
};
