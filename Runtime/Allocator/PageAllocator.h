#pragma once
// Large pages up to a fixed page count, freed all together, and a cursor that bump-allocates
// inside one page at a time. Renderers take the per-node data they attach to render nodes from
// a cursor; the pages live until the owner's ReleaseAll.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Containers/ConstantString.h"

class PageAllocator
{
public:
    enum
    {
        kMaxPageCount = 8192
    };
    // The memory the page table allows at the pages' usual size, for the out-of-memory report.
    static constexpr uint64_t kMaxAllowedMemory = 0x10000000;

    PageAllocator(const char* name, MemLabelId label);
    ~PageAllocator();
    PageAllocator(const PageAllocator&) = delete;
    PageAllocator& operator=(const PageAllocator&) = delete;

    // A page of size bytes, 64-byte aligned; safe to call from several threads. Past the page
    // table's end a fatal error is reported and null returned.
    void* AllocatePage(size_t size);
    // Frees every page; not to be called while other threads allocate pages.
    void ReleaseAll();

    int GetPageCount() const;
    const char* GetName() const { return m_Name.c_str(); }
    MemLabelId GetLabel() const { return m_Label; }

private:
    MemLabelId m_Label;
    ConstantString m_Name;
    void* m_Pages[kMaxPageCount];
    std::atomic<int> m_PageCount;
};

class PageAllocatorCursor
{
public:
    enum
    {
        kDefaultPageSize = 0x8000
    };

    PageAllocatorCursor();
    // Takes a first page of 32 KB from the allocator.
    explicit PageAllocatorCursor(PageAllocator& allocator);

    // No page and no allocator.
    void Clear();
    // Starts a fresh page of the given size.
    void Reset(size_t pageSize);

    // size rounded up to 8 bytes, from the current page; a request that does not fit moves to
    // a fresh 32 KB page, or to a page of exactly its size when it is larger than that.
    // Null when no page could be had.
    void* Allocate(size_t size);

    int GetUsedBytes() const { return m_Used; }
    int GetPageSize() const { return m_PageSize; }
    void* GetCurrentPage() const { return m_Page; }

private:
    char* m_Page;
    int m_Used;
    int m_PageSize;
    PageAllocator* m_Allocator;
};
