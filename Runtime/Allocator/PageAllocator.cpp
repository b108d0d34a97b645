/*
 * Hands out pages that are freed only all together, and lets a cursor cut small blocks from them
 * by moving an offset. AllocatePage reserves a table slot atomically, so threads can share one
 * allocator, while a cursor's fields are plain and need a single user at a time. ReleaseAll
 * invalidates every block cut from the pages, so cursors must be cleared or reset before they are
 * used again.
 */
#include "Runtime/Allocator/PageAllocator.h"
#include <cstdio>
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Logging/LogAssert.h"

// Memory sizes in reports: bytes, KB below 512 KB, MB up to 512 MB, GB above.
static void FormatMemorySize(char* buffer, size_t bufferSize, int64_t bytes)
{
    // The shifts drop the remainder before the division: 0x80000 bytes become 512 and print as
    // "0.5 MB".
    if (bytes < 0)
        snprintf(buffer, bufferSize, "Unknown");
    else if (bytes < 512)
        snprintf(buffer, bufferSize, "%lld B", static_cast<long long>(bytes));
    else if (bytes < 0x80000)
        snprintf(buffer, bufferSize, "%01.1f KB", bytes / 1024.0);
    else if (bytes <= 0x1FFFFFFF)
        snprintf(buffer, bufferSize, "%01.1f MB", (bytes >> 10) / 1024.0);
    else
        snprintf(buffer, bufferSize, "%01.2f GB", (bytes >> 20) / 1024.0);
}

PageAllocator::PageAllocator(const char* name, MemLabelId label)
    : m_Label(label), m_Name(name, label), m_Pages(), m_PageCount(0)
{
}

PageAllocator::~PageAllocator()
{
    ReleaseAll();
}

void* PageAllocator::AllocatePage(size_t size)
{
    // Failed attempts also take a number, so the count may pass the table's end; never above
    // INT_MAX, though, however often a full table is asked.
    int page = m_PageCount.load(std::memory_order_relaxed);
    do
    {
        // A failed exchange reloads page, so the limit is tested again on each try; a successful
        // one makes slot page this caller's alone.
        if (page >= kMaxPageCount)
            break;
    } while (!m_PageCount.compare_exchange_weak(page, page + 1, std::memory_order_relaxed));

    if (page >= kMaxPageCount)
    {
        char limit[32];
        FormatMemorySize(limit, sizeof(limit), static_cast<int64_t>(kMaxAllowedMemory));
        TEVRA_LOG_FATAL("%s Page Allocator out of memory. Maximum allowed memory: %s", m_Name.c_str(), limit);
        return nullptr;
    }
    void* memory = AllocateAligned(size, 64, m_Label, kAllocateOptionNone, __FILE__, __LINE__);
    m_Pages[page] = memory;
    return memory;
}

void PageAllocator::ReleaseAll()
{
    // No AllocatePage may be running here, since a slot is counted before its pointer is stored.
    const int count = GetPageCount();
    for (int i = 0; i < count; ++i)
    {
        if (m_Pages[i] != nullptr)
            FreeWithLabel(m_Pages[i], m_Label);
        m_Pages[i] = nullptr;
    }
    m_PageCount.store(0, std::memory_order_relaxed);
}

int PageAllocator::GetPageCount() const
{
    const int count = m_PageCount.load(std::memory_order_relaxed);
    return count < kMaxPageCount ? count : kMaxPageCount;
}

PageAllocatorCursor::PageAllocatorCursor() : m_Page(nullptr), m_Used(0), m_PageSize(0), m_Allocator(nullptr) {}

PageAllocatorCursor::PageAllocatorCursor(PageAllocator& allocator)
    : m_Page(nullptr), m_Used(0), m_PageSize(0), m_Allocator(&allocator)
{
    Reset(kDefaultPageSize);
}

void PageAllocatorCursor::Clear()
{
    m_Page = nullptr;
    m_Used = 0;
    m_PageSize = 0;
    m_Allocator = nullptr;
}

void PageAllocatorCursor::Reset(size_t pageSize)
{
    // Emptied before the checks, so a failed reset leaves a cursor without a page instead of one
    // on its old page.
    m_Used = 0;
    m_Page = nullptr;
    m_PageSize = 0;
    FAIL_IF(m_Allocator == nullptr, "PageAllocatorCursor has no allocator");
    FAIL_IF(pageSize > 0x7FFFFFF8u, "PageAllocatorCursor page of %zu bytes is larger than supported", pageSize);
    m_Page = static_cast<char*>(m_Allocator->AllocatePage(pageSize));
    if (m_Page != nullptr)
        m_PageSize = static_cast<int>(pageSize);
}

void* PageAllocatorCursor::Allocate(size_t size)
{
    FAIL_IF_V(size > 0x7FFFFFF8u, nullptr, "PageAllocatorCursor request of %zu bytes is larger than supported", size);
    // The limit above is a multiple of 8, so rounding up still fits an int. A size of 0 stays 0
    // and returns the current position without advancing.
    const int rounded = static_cast<int>((size + 7) & ~size_t(7));
    if (m_Page == nullptr || static_cast<int64_t>(m_Used) + rounded > m_PageSize)
    {
        // What is left of the old page is not used again. A request above the default size gets a
        // page of exactly its rounded size, which it fills.
        Reset(rounded > kDefaultPageSize ? rounded : kDefaultPageSize);
        if (m_Page == nullptr)
            return nullptr;
    }
    void* block = m_Page + m_Used;
    m_Used += rounded;
    return block;
}
