/*
 * Checks that DebugAllocator ends its blocks against a guard page, and what each guard mode does
 * with an access past the end. The ordinary tests look at placement, address reuse and
 * reallocation in the test process. The death tests run PokeExpectingFault in a child process,
 * which stores the address it expects to fault, installs OnFault and then writes one byte. The
 * child's exit code tells the parent whether the write faulted, and whether it did so at that
 * address.
 */
#include <gtest/gtest.h>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <unistd.h>
#include "Runtime/Allocator/DebugAllocator.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
// Writes through a volatile pointer so the store is not optimised away.
void Poke(void* p, size_t offset)
{
    static_cast<volatile uint8_t*>(p)[offset] = 0x42;
}
uint8_t Peek(const void* p, size_t offset)
{
    return static_cast<const volatile uint8_t*>(p)[offset];
}

// Exit codes of a death-test child that pokes a byte: only a memory fault at that very byte
// gives kFaultAtTheByte, so a test tells the guard page's fault from any other death.
enum
{
    kNoFault = 40,
    kFaultAtTheByte = 41,
    kFaultElsewhere = 42
};
// Read inside the signal handler, so it has to be set before the poke. It is volatile to keep the
// store from being dropped or moved past the other volatile access.
void* volatile s_ExpectedFault = nullptr;

void OnFault(int, siginfo_t* info, void*)
{
    // _exit may be called from a signal handler, while exit would run atexit handlers and flush
    // streams. Returning instead would run the faulting store again.
    _exit(info->si_addr == s_ExpectedFault ? kFaultAtTheByte : kFaultElsewhere);
}

[[noreturn]] void PokeExpectingFault(void* p, size_t offset)
{
    s_ExpectedFault = static_cast<uint8_t*>(p) + offset;
    struct sigaction action = {};
    action.sa_sigaction = OnFault;
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    sigaction(SIGSEGV, &action, nullptr);
    // Some platforms, macOS among them, can report a write to a protected page as SIGBUS.
    sigaction(SIGBUS, &action, nullptr);
    Poke(p, offset);
    _exit(kNoFault);
}
} // namespace

TEST(DebugAllocator, BlocksEndRightBeforeTheGuardPage)
{
    DebugAllocator allocator("ALLOC_DEBUG", DebugAllocator::kGuardNoAccess);
    const size_t page = allocator.GetPageSize();
    for (size_t size : {1u, 16u, 100u, 4096u, 10000u})
    {
        void* p = allocator.Allocate(size, 16);
        ASSERT_NE(nullptr, p);
        EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(p) % 16);
        // The block ends within the alignment of the guard page's start.
        const uintptr_t end = reinterpret_cast<uintptr_t>(p) + size;
        // Rounds the end up to a page boundary. With 4096-byte pages, a block of 100 bytes aligned
        // to 16 starts at 3984 in its page and ends at 4084, leaving a gap of 12. An end already
        // on the boundary leaves 0.
        const uintptr_t guard = (end + page - 1) / page * page;
        EXPECT_LT(guard - end, 16u);
        EXPECT_EQ(size, allocator.GetPtrSize(p));
        EXPECT_TRUE(allocator.Contains(p));
        memset(p, 0x11, size);
        allocator.Deallocate(p);
    }
    EXPECT_EQ(0, allocator.GetNumberOfAllocations());
    EXPECT_EQ(0u, allocator.GetReservedMemorySize());
}

TEST(DebugAllocator, AddressesAreNeverReused)
{
    DebugAllocator allocator("ALLOC_DEBUG");
    void* first = allocator.Allocate(64, 16);
    allocator.Deallocate(first);
    void* second = allocator.Allocate(64, 16);
    // Strictly greater, so a stale pointer to the first block cannot point into the second.
    EXPECT_GT(reinterpret_cast<uintptr_t>(second), reinterpret_cast<uintptr_t>(first));
    allocator.Deallocate(second);
}

TEST(DebugAllocator, ReallocateCopiesAndAlignsAndRefusesHugeAlignment)
{
    DebugAllocator allocator("ALLOC_DEBUG");
    void* p = allocator.Allocate(100, 16);
    for (int i = 0; i < 100; ++i)
        static_cast<uint8_t*>(p)[i] = static_cast<uint8_t>(i);
    // Shrinks the block while raising its alignment, so only the first 50 bytes have to carry
    // over.
    void* q = allocator.Reallocate(p, 50, 256);
    ASSERT_NE(nullptr, q);
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(q) % 256);
    for (int i = 0; i < 50; ++i)
        ASSERT_EQ(i, static_cast<uint8_t*>(q)[i]);
    LogCapture capture;
    // An alignment of 1 MiB is refused with a message and a null result, so there is nothing to
    // free.
    EXPECT_EQ(nullptr, allocator.Allocate(10, 1 << 20));
    EXPECT_TRUE(capture.Contains("too large"));
    allocator.Deallocate(q);
}

TEST(DebugAllocatorDeathTest, OverrunPastTheEndFaultsWithNoAccessGuard)
{
    DebugAllocator allocator("ALLOC_DEBUG", DebugAllocator::kGuardNoAccess);
    // Size a multiple of 16: the byte after the block is the guard page's first byte.
    void* p = allocator.Allocate(48, 16);
    Poke(p, 47);
    EXPECT_EXIT(PokeExpectingFault(p, 48), testing::ExitedWithCode(kFaultAtTheByte), "");
    allocator.Deallocate(p);
}

TEST(DebugAllocatorDeathTest, ReadOnlyGuardAllowsReadsAndCatchesWrites)
{
    DebugAllocator allocator("ALLOC_DEBUG", DebugAllocator::kGuardReadOnly);
    void* p = allocator.Allocate(32, 16);
    // The guard page can be read and holds zero, so an overrunning read goes unnoticed in this
    // mode.
    EXPECT_EQ(0, Peek(p, 32));
    EXPECT_EXIT(PokeExpectingFault(p, 32), testing::ExitedWithCode(kFaultAtTheByte), "");
    allocator.Deallocate(p);
}

TEST(DebugAllocatorDeathTest, WritableGuardLetsTheOverrunThrough)
{
    DebugAllocator allocator("ALLOC_DEBUG", DebugAllocator::kGuardWritable);
    void* p = allocator.Allocate(32, 16);
    Poke(p, 32);
    EXPECT_EQ(0x42, Peek(p, 32));
    allocator.Deallocate(p);
}

TEST(DebugAllocatorDeathTest, UseAfterFreeFaults)
{
    DebugAllocator allocator("ALLOC_DEBUG");
    void* p = allocator.Allocate(32, 16);
    allocator.Deallocate(p);
    // Address 0 of the block itself must fault, not just the guard page: the block's own memory is
    // inaccessible once freed.
    EXPECT_EXIT(PokeExpectingFault(p, 0), testing::ExitedWithCode(kFaultAtTheByte), "");
}
