/*
 * Exercises an allocator that hands out whole pages and releases them together, and a cursor that
 * carves smaller requests out of those pages. The cursor draws its pages from the allocator it was
 * built on, so the tests watch both sides: addresses and used bytes on the cursor, the page count
 * on the allocator. The expected numbers rest on the cursor rounding each request up to a multiple
 * of eight. Other tests have several threads share one allocator and fill the page table until the
 * process dies.
 */
#include <gtest/gtest.h>
#include <csignal>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <set>
#include <thread>
#include <vector>
#include "Runtime/Allocator/PageAllocator.h"
#include "Runtime/Logging/ConsolePrint.h"

namespace
{
// The death test matches its pattern against the child's stderr, so console output has to be sent
// there.
int PrintToStderr(int, const char* format, va_list args)
{
    vfprintf(stderr, format, args);
    return 0;
}
} // namespace

TEST(PageAllocatorTests, PagesAre64ByteAlignedAndReleasedTogether)
{
    PageAllocator pages("Render", kMemDefault);
    EXPECT_STREQ("Render", pages.GetName());
    for (int i = 0; i < 10; ++i)
    {
        void* page = pages.AllocatePage(1000);
        ASSERT_NE(nullptr, page);
        EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(page) % 64);
        memset(page, i, 1000);
    }
    EXPECT_EQ(10, pages.GetPageCount());
    pages.ReleaseAll();
    EXPECT_EQ(0, pages.GetPageCount());
    // Releasing the pages does not end the allocator's life: it can hand out new ones afterwards.
    EXPECT_NE(nullptr, pages.AllocatePage(16));
}

TEST(PageAllocatorTests, CursorFillsAPageBeforeTakingTheNext)
{
    PageAllocator pages("Cursor", kMemDefault);
    PageAllocatorCursor cursor(pages);
    EXPECT_EQ(0x8000, cursor.GetPageSize());
    // Building the cursor already takes one page, before any request.
    EXPECT_EQ(1, pages.GetPageCount());

    char* start = static_cast<char*>(cursor.GetCurrentPage());
    EXPECT_EQ(start, cursor.Allocate(32752));
    EXPECT_EQ(start + 32752, cursor.Allocate(3)); // 8 bytes: 32760 used
    EXPECT_EQ(32760, cursor.GetUsedBytes());
    EXPECT_EQ(start + 32760, cursor.Allocate(5)); // 8 bytes: exactly full
    EXPECT_EQ(32768, cursor.GetUsedBytes());
    EXPECT_EQ(1, pages.GetPageCount());
}

TEST(PageAllocatorTests, RequestsThatDoNotFitMoveToAFreshPage)
{
    PageAllocator pages("Cursor", kMemDefault);
    PageAllocatorCursor cursor(pages);
    cursor.Allocate(32760);
    void* fresh = cursor.Allocate(9); // 16 bytes do not fit in the 8 left
    EXPECT_EQ(2, pages.GetPageCount());
    EXPECT_EQ(cursor.GetCurrentPage(), fresh);
    // Used bytes count within the current page only: 9 rounds up to 16, and the 32760 bytes used
    // on the page left behind are not carried over.
    EXPECT_EQ(16, cursor.GetUsedBytes());
    EXPECT_EQ(0x8000, cursor.GetPageSize());

    void* large = cursor.Allocate(32769);
    EXPECT_EQ(3, pages.GetPageCount());
    EXPECT_EQ(cursor.GetCurrentPage(), large);
    // 32769 rounds up to 32776, more than the usual 32768, so the page is made to fit this one
    // request and is full at once.
    EXPECT_EQ(32776, cursor.GetPageSize());
    EXPECT_EQ(32776, cursor.GetUsedBytes());
    memset(large, 1, 32769);
}

TEST(PageAllocatorTests, ClearedCursorRefusesToAllocate)
{
    PageAllocatorCursor cursor;
    EXPECT_EQ(nullptr, cursor.Allocate(8));
    PageAllocator pages("Cursor", kMemDefault);
    PageAllocatorCursor used(pages);
    used.Clear();
    EXPECT_EQ(nullptr, used.GetCurrentPage());
    EXPECT_EQ(nullptr, used.Allocate(8));
}

TEST(PageAllocatorTests, ConcurrentPageRequestsGetDistinctPages)
{
    PageAllocator pages("Threads", kMemDefault);
    // Sized before the threads start, so each thread touches only its own inner list and the lists
    // need no lock.
    std::vector<std::vector<void*>> perThread(4);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back(
            [&pages, &perThread, t]
            {
                for (int i = 0; i < 500; ++i)
                    perThread[t].push_back(pages.AllocatePage(64));
            });
    for (std::thread& thread : threads)
        thread.join();
    std::set<void*> distinct;
    for (const auto& list : perThread)
        distinct.insert(list.begin(), list.end());
    // 4 threads times 500 pages. A page handed out twice would collapse in the set and leave fewer
    // than 2000.
    EXPECT_EQ(2000u, distinct.size());
    EXPECT_EQ(2000, pages.GetPageCount());
}

TEST(PageAllocatorDeathTest, PageTableOverflowIsFatal)
{
    // The statement runs in a child process, so the hook and the full table do not reach the other
    // tests. The loop's <= makes one request more than the table holds.
    EXPECT_EXIT(
        {
            SetConsolePrintHook(PrintToStderr);
            PageAllocator pages("Overflowing", kMemDefault);
            for (int i = 0; i <= PageAllocator::kMaxPageCount; ++i)
                pages.AllocatePage(1);
        },
        testing::KilledBySignal(SIGTRAP),
        "Overflowing Page Allocator out of memory\\. Maximum allowed memory: 256\\.0 MB");
}
