/*
 * Exercises the memory manager from the labelled entry points down to the allocators behind them.
 * The fixture tests share the process-wide manager, so they measure against counts taken
 * beforehand and return the blocks and custom labels they took. Tests of start-up, shutdown and
 * modes build a separate manager in its own arena instead. Where a refusal is expected, its log
 * text is caught in a LogCapture, and fatal paths run as death tests. Ownership is mostly proved
 * by asking which allocator contains a pointer, both after allocating and after freeing.
 */
#include <gtest/gtest.h>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>
#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/DebugAllocator.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/StackAllocator.h"
#include "Runtime/Allocator/TLSAllocator.h"
#include "Runtime/Allocator/TevraDefaultAllocator.h"
#include "Runtime/Allocator/Tests/BlockPattern.h"
#include "Runtime/Testing/AllocationPeakProbe.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Utilities/CommandLine.h"

namespace
{
// A manager of its own, in its own arena, for tests of start-up, shutdown and modes.
struct PrivateManager
{
    // Raw storage for the manager, which the constructor builds with placement new. The manager
    // pointer and the arena address handed to it both point into this object, so a copied or moved
    // PrivateManager would refer to the storage of the old one.
    alignas(64) unsigned char memory[sizeof(MemoryManager)];
    alignas(64) unsigned char arena[MemoryManager::kStaticArenaSize];
    MemoryManager* manager;

    PrivateManager() { manager = new (memory) MemoryManager(arena, sizeof(arena)); }
    // Placement new needs this explicit destructor call. The members go away only after this body,
    // so the arena is still there while the manager shuts down.
    ~PrivateManager() { manager->~MemoryManager(); }
    // With a unique_ptr to this struct, `manager->` reaches the wrapper and `(*manager)->` goes on
    // to the MemoryManager. That is how the tests choose between Initialize here and the manager's
    // own methods.
    MemoryManager* operator->() { return manager; }

    // Initialises with the options; the second temporary allocator of the process
    // reports itself, which is expected here.
    void Initialize(const MemoryManager::InitOptions& options = {})
    {
        LogCapture capture;
        manager->InitializeMemory(options);
    }
};

// Keeps the storage and the whole arena on the heap, not in the stack frame of the test.
std::unique_ptr<PrivateManager> MakePrivateManager()
{
    return std::make_unique<PrivateManager>();
}

// Gives a printable name even when nothing owns the pointer. Callers store the result in a
// std::string or compare it as a C string, and neither can cope with null.
const char* OwnerName(MemoryManager& manager, const void* ptr)
{
    BaseAllocator* owner = manager.GetAllocatorContainingPtr(ptr);
    return owner != nullptr ? owner->GetName() : "(none)";
}

// An allocator that never has memory: drives the out-of-memory paths.
class FailingAllocator : public BaseAllocator
{
public:
    FailingAllocator() : BaseAllocator("ALLOC_FAILING", false) {}
    void* Allocate(size_t, size_t) override { return nullptr; }
    void* Reallocate(void*, size_t, size_t) override { return nullptr; }
    void Deallocate(void*) override {}
    // Claims no pointer, so a lookup by ownership can never end at this allocator.
    bool Contains(const void*) const override { return false; }
    size_t GetPtrSize(const void*) const override { return 0; }
};

class MemoryManagerTest : public testing::Test
{
protected:
    // Runs before each fixture test on the one shared manager, so repeating the call on a manager
    // that is already up has to be harmless.
    void SetUp() override { InitializeMemory(); }
    MemoryManager& Manager() { return GetMemoryManager(); }
};
} // namespace

TEST_F(MemoryManagerTest, LabelsReachTheirAllocators)
{
    struct Case
    {
        int32_t label;
        const char* allocator;
    };
    // Pairs of label number and expected allocator name. Several labels share one allocator, such
    // as 3 and 6 on the four-frame one, so a change of routing shows up here as a changed name.
    const Case cases[] = {
        {1, "ALLOC_TEMP_THREAD"},
        {2, "ALLOC_DEFAULT"},
        {3, "ALLOC_TEMP_JOB_4_FRAMES"},
        {4, "ALLOC_TEMP_JOB_1_FRAME"},
        {5, "ALLOC_TEMP_JOB_2_FRAMES"},
        {6, "ALLOC_TEMP_JOB_4_FRAMES"},
        {7, "ALLOC_TEMP_JOB_ASYNC"},
        {8, "ALLOC_TEMP_JOB_ASYNC"},
        {10, "ALLOC_DEFAULT"},
        {11, "ALLOC_DEFAULT"},
        {13, "IOS new_delete"},
        {15, "ALLOC_DEFAULT"},
        {17, "ALLOC_DEFAULT"},
        {18, "ALLOC_GFX"},
        {19, "ALLOC_GFX"},
        {20, "ALLOC_GFX"},
        {21, "ALLOC_GFX"},
        {22, "ALLOC_GFX"},
        {25, "ALLOC_GFX"},
        {23, "ALLOC_DEFAULT"},
        {56, "ALLOC_GAMEOBJECT"},
        {72, "ALLOC_DEFAULT"},
        {73, "ALLOC_DEFAULT"},
        {75, "ALLOC_DEFAULT"},
        {81, "ALLOC_DEFAULT"},
        {141, "IOS new_delete"},
        {155, "ALLOC_DEFAULT"},
    };
    for (const Case& c : cases)
    {
        BaseAllocator* allocator = Manager().GetAllocator(MemLabelId{c.label});
        // Stops the test here, because the next line reads the name through this pointer.
        ASSERT_NE(nullptr, allocator) << c.label;
        EXPECT_STREQ(c.allocator, allocator->GetName()) << "label " << c.label;
    }
    // "NewDelete" has its own registered allocator; "Bootstrap" keeps the bootstrap one.
    EXPECT_EQ(Manager().GetBootstrapAllocator(), Manager().GetAllocator(kMemBootstrap));
    EXPECT_NE(Manager().GetBootstrapAllocator(), Manager().GetAllocator(kMemNewDelete));
    EXPECT_EQ(nullptr, Manager().GetAllocator(MemLabelId{-3}));

    // Registration order, which reports follow.
    const char* const order[] = {
        "ALLOC_DEFAULT",        "ALLOC_TEMP_JOB_1_FRAME", "ALLOC_TEMP_JOB_2_FRAMES", "ALLOC_TEMP_JOB_4_FRAMES",
        "ALLOC_TEMP_JOB_ASYNC", "IOS new_delete",         "ALLOC_GAMEOBJECT",        "ALLOC_GFX",
        "ALLOC_TEMP_THREAD"};
    // The loop below dereferences nine entries, so a wrong count has to end the test first.
    ASSERT_EQ(9, Manager().GetAllocatorCount());
    for (int i = 0; i < 9; ++i)
        EXPECT_STREQ(order[i], Manager().GetAllocatorByIndex(i)->GetName());
    // Custom allocators are indexed after the registered ones, so 9 + 511 + 1 = 521 means custom
    // slot 512. Both this index and a negative one must give null.
    EXPECT_EQ(nullptr, Manager().GetAllocatorByIndex(9 + 511 + 1));
    EXPECT_EQ(nullptr, Manager().GetAllocatorByIndex(-1));
}

TEST_F(MemoryManagerTest, OnlyTempAllocHasASubstitute)
{
    EXPECT_EQ(kMemTempJobAlloc, Manager().GetSubstituteLabel(kMemTempAlloc));
    // Any label without a substitute comes back as it went in, with no check that it has an
    // allocator.
    for (int32_t id : {0, 2, 3, 4, 10, 13, 56, 155, 156, 700})
        EXPECT_EQ(id, Manager().GetSubstituteLabel(MemLabelId{id}).identifier);
}

TEST_F(MemoryManagerTest, SizeZeroAndAlignments)
{
    // One label for each of several kinds of allocator, since the promises about size zero and
    // alignment must not depend on which one serves the request.
    for (int32_t id : {1, 4, 10, 13, 56, 25})
    {
        const MemLabelId label{id};
        void* a = TEVRA_MALLOC(label, 0);
        void* b = TEVRA_MALLOC(label, 0);
        ASSERT_NE(nullptr, a);
        ASSERT_NE(nullptr, b);
        // Both zero-size blocks are live at this point, so equal addresses would mean that one
        // block was given out twice.
        EXPECT_NE(a, b) << "label " << id;
        for (size_t alignment : {4u, 8u, 16u, 64u, 256u})
        {
            void* p = TEVRA_MALLOC_ALIGNED(label, 24, alignment);
            ASSERT_NE(nullptr, p);
            // Alignments below 16 are raised to 16: requests for 4 and 8 are checked against 16,
            // while 64 and 256 are checked as asked.
            EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(p) % (alignment < 16 ? 16 : alignment))
                << "label " << id << " alignment " << alignment;
            memset(p, 0xEE, 24);
            TEVRA_FREE(label, p);
        }
        // An alignment that is not a power of two is raised to the next one.
        void* odd = TEVRA_MALLOC_ALIGNED(label, 24, 48);
        EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(odd) % 64);
        TEVRA_FREE(label, odd);
        // Blocks go back newest first, which for label 1 is the order in which a stack unwinds.
        TEVRA_FREE(label, b);
        TEVRA_FREE(label, a);
    }
}

TEST_F(MemoryManagerTest, ReallocateOfNullAllocatesAndToZeroFrees)
{
    void* p = TEVRA_REALLOC(kMemDefault, nullptr, 40);
    ASSERT_NE(nullptr, p);
    BaseAllocator* allocator = Manager().GetAllocator(kMemDefault);
    EXPECT_TRUE(allocator->Contains(p));
    // The reported size is the 40 bytes requested, not a rounded-up block size.
    EXPECT_EQ(40u, allocator->GetPtrSize(p));
    EXPECT_EQ(nullptr, TEVRA_REALLOC(kMemDefault, p, 0));
    // The null result alone would not prove that the block was released, so the allocator is asked
    // as well.
    EXPECT_FALSE(allocator->Contains(p));
}

TEST_F(MemoryManagerTest, ReallocateUnderAnotherLabelMovesAndCopiesTheSmallerSize)
{
    void* p = TEVRA_MALLOC(kMemDefault, 100);
    FillPattern(p, 100, 1);
    // Shrinking into another allocator copies only what fits.
    void* q = TEVRA_REALLOC(kMemBaseObject, p, 40);
    EXPECT_STREQ("ALLOC_GAMEOBJECT", OwnerName(Manager(), q));
    EXPECT_TRUE(HoldsPattern(q, 40, 1));
    // Moving must also free the source block, in the allocator it came from.
    EXPECT_FALSE(Manager().GetAllocator(kMemDefault)->Contains(p));
    // Growing copies all of the old block.
    void* r = TEVRA_REALLOC(kMemNewDelete, q, 3000);
    EXPECT_STREQ("IOS new_delete", OwnerName(Manager(), r));
    // Only the 40 bytes that q held are defined; the rest of the 3000 is new memory and is not
    // checked.
    EXPECT_TRUE(HoldsPattern(r, 40, 1));
    EXPECT_FALSE(Manager().GetAllocator(kMemBaseObject)->Contains(q));
    TEVRA_FREE(kMemNewDelete, r);
}

TEST_F(MemoryManagerTest, ReallocateOfAnUnknownBlockIsRefused)
{
    // Static storage belongs to no allocator. It is aligned to 16 so that the address looks like a
    // possible block and only the ownership lookup can reject it.
    alignas(16) static char notAHeapBlock[64];
    LogCapture capture;
    EXPECT_EQ(nullptr, TEVRA_REALLOC(kMemDefault, notAHeapBlock, 128));
    EXPECT_TRUE(capture.Contains("no allocator owns"));
}

TEST_F(MemoryManagerTest, FreeUnderAWrongRegularLabelStillFreesThroughTheOwner)
{
    void* p = TEVRA_MALLOC(kMemBaseObject, 64);
    BaseAllocator* gameObjects = Manager().GetAllocator(kMemBaseObject);
    ASSERT_TRUE(gameObjects->Contains(p));
    // The label passed here leads to ALLOC_DEFAULT, but the block belongs to ALLOC_GAMEOBJECT. The
    // free has to find the owner by address, or the block would stay in the owner's books.
    TEVRA_FREE(kMemDefault, p);
    EXPECT_FALSE(gameObjects->Contains(p));
}

// The entry points reach the labels' default allocators without the manager's dispatch: the
// label's own allocator serves and frees, with its books, and a pointer it does not own still
// goes to its owner or back to the system.
TEST_F(MemoryManagerTest, DefaultAllocatorLabelsThroughTheEntryPointsKeepTheirBooks)
{
    for (MemLabelId label : {kMemDefault, kMemBaseObject, kMemTexture})
    {
        BaseAllocator* allocator = Manager().GetAllocator(label);
        // These allocators are shared with the rest of the process, so the checks below use
        // differences from this point and not absolute counts.
        const int countBefore = allocator->GetNumberOfAllocations();
        const size_t bytesBefore = allocator->GetAllocatedMemorySize();
        void* plain = TEVRA_MALLOC(label, 100);
        void* aligned = TEVRA_MALLOC_ALIGNED(label, 100, 64);
        EXPECT_TRUE(allocator->Contains(plain)) << label.identifier;
        EXPECT_TRUE(allocator->Contains(aligned)) << label.identifier;
        EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(aligned) % 64);
        EXPECT_EQ(countBefore + 2, allocator->GetNumberOfAllocations());
        // The books count requested bytes: two blocks of 100 add exactly 200, and the padding for
        // the 64-byte alignment is left out.
        EXPECT_EQ(bytesBefore + 200, allocator->GetAllocatedMemorySize());
        TEVRA_FREE(label, plain);
        TEVRA_FREE(label, aligned);
        EXPECT_FALSE(allocator->Contains(plain));
        EXPECT_EQ(countBefore, allocator->GetNumberOfAllocations());
        EXPECT_EQ(bytesBefore, allocator->GetAllocatedMemorySize());
    }
    // Of another default allocator, and of the system heap.
    void* texture = TEVRA_MALLOC(kMemTexture, 48);
    TEVRA_FREE(kMemDefault, texture);
    EXPECT_FALSE(Manager().GetAllocator(kMemTexture)->Contains(texture));
    TEVRA_FREE(kMemDefault, malloc(48));
}

TEST_F(MemoryManagerTest, MainThreadTempOverflowGoesToTheFourFrameAllocator)
{
    void* small = TEVRA_MALLOC(kMemTempAlloc, 256);
    EXPECT_STREQ("ALLOC_TEMP_THREAD", OwnerName(Manager(), small));
    // Two megabytes do not fit the main thread's stack allocator, so the request is passed on
    // although the label stays the same.
    void* big = TEVRA_MALLOC(kMemTempAlloc, 2 * 1024 * 1024);
    BaseAllocator* job4 = Manager().GetAllocator(kMemTempJob4Frame);
    ASSERT_TRUE(job4->Contains(big));
    // Taken while the big block is live, which is why the count after the free is expected to be
    // one lower.
    const int liveBefore = job4->GetNumberOfAllocations();
    memset(big, 0x33, 2 * 1024 * 1024);
    // The caller still uses the temporary label and need not know that the block overflowed; the
    // free must reach the four-frame allocator by itself.
    TEVRA_FREE(kMemTempAlloc, big);
    EXPECT_EQ(liveBefore - 1, job4->GetNumberOfAllocations());
    TEVRA_FREE(kMemTempAlloc, small);
}

// The labelled entry points serve label 1 from the thread's stack allocator directly; its
// statistics, alignment and out-of-order frees are what the allocator itself gives.
TEST_F(MemoryManagerTest, TempLabelThroughTheEntryPointsKeepsTheStackAllocatorsBooks)
{
    // Works on the stack allocator of the calling thread, so no other thread can disturb the
    // counts between the two readings.
    StackAllocator* stack = Manager().GetTempAllocator()->GetCurrentAllocator();
    ASSERT_NE(nullptr, stack);
    const int countBefore = stack->GetNumberOfAllocations();
    const size_t bytesBefore = stack->GetAllocatedMemorySize();
    void* a = TEVRA_MALLOC_ALIGNED(kMemTempAlloc, 40, 64);
    void* b = TEVRA_MALLOC(kMemTempAlloc, 0); // a zero-byte request still gets a block
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(a) % 64);
    EXPECT_EQ(b, stack->GetTop());
    EXPECT_EQ(countBefore + 2, stack->GetNumberOfAllocations());
    // 40 bytes for a and 1 for b: a request for zero bytes is booked as one byte.
    EXPECT_EQ(bytesBefore + 41, stack->GetAllocatedMemorySize());
    TEVRA_FREE(kMemTempAlloc, a); // below the top: reclaimed with it
    // Freeing a lower block does not move the top, because b above it is still in use. The space
    // of a becomes available only when b goes too.
    EXPECT_EQ(b, stack->GetTop());
    TEVRA_FREE(kMemTempAlloc, b);
    EXPECT_EQ(countBefore, stack->GetNumberOfAllocations());
    EXPECT_EQ(bytesBefore, stack->GetAllocatedMemorySize());
    void* c = TEVRA_MALLOC_ALIGNED(kMemTempAlloc, 40, 64);
    // The same request gets the same address only if the top fell back past both blocks.
    EXPECT_EQ(a, c); // the whole range came back
    TEVRA_FREE(kMemTempAlloc, c);
}

TEST_F(MemoryManagerTest, WorkerThreadsTempMemoryOverflowsToLabel2)
{
    struct Case
    {
        // Whether the worker calls ThreadInitialize and so gets a stack allocator of its own.
        bool initialize;
        const char* smallOwner;
    };
    // A thread with its own stack allocator overflows to label 2; a thread without one is
    // served by label 2 throughout.
    const Case cases[] = {{true, "ALLOC_TEMP_THREAD"}, {false, "ALLOC_DEFAULT"}};
    for (const Case& c : cases)
    {
        // The worker only records what it sees. The checks run after join, when its writes are
        // complete and visible to this thread.
        std::string smallOwner, bigOwner, grownOwner;
        bool bigFreed = false, smallFreed = false, contentKept = false;
        std::thread worker(
            [&]
            {
                MemoryManager& manager = GetMemoryManager();
                if (c.initialize)
                    manager.ThreadInitialize(0x10000);
                void* small = TEVRA_MALLOC(kMemTempAlloc, 100);
                smallOwner = OwnerName(manager, small);
                // Far more than the 0x10000 = 65536 bytes of the worker's own allocator, so both
                // cases end at label 2.
                void* big = TEVRA_MALLOC(kMemTempAlloc, 2 * 1024 * 1024);
                bigOwner = OwnerName(manager, big);
                BaseAllocator* overflow = manager.GetAllocator(kMemTempOverflow);
                TEVRA_FREE(kMemTempAlloc, big);
                bigFreed = !overflow->Contains(big);

                FillPattern(small, 100, 9);
                // 100000 is also above 65536. In the first case the block has to leave the stack
                // allocator, and its first 100 bytes must come along; in the second it is owned by
                // label 2 before and after.
                void* grown = TEVRA_REALLOC(kMemTempAlloc, small, 100000);
                grownOwner = OwnerName(manager, grown);
                contentKept = HoldsPattern(grown, 100, 9);
                TEVRA_FREE(kMemTempAlloc, grown);
                // Asks the whole manager and not just one allocator, so a block left behind
                // anywhere would be noticed.
                smallFreed = manager.GetAllocatorContainingPtr(grown) == nullptr;
                if (c.initialize)
                    manager.ThreadCleanup();
            });
        worker.join();
        EXPECT_EQ(c.smallOwner, smallOwner);
        EXPECT_EQ("ALLOC_DEFAULT", bigOwner);
        EXPECT_EQ("ALLOC_DEFAULT", grownOwner);
        EXPECT_TRUE(bigFreed);
        EXPECT_TRUE(contentKept);
        EXPECT_TRUE(smallFreed);
    }
}

TEST_F(MemoryManagerTest, FailedTempReallocationMovesTheBlockToLabel2)
{
    // The frame allocator refuses an 8 MB alignment; the retry must not hand its block to
    // the default allocator's realloc, but move it.
    void* p = TEVRA_MALLOC(kMemTempJob1Frame, 300);
    FillPattern(p, 300, 4);
    BaseAllocator* job1 = Manager().GetAllocator(kMemTempJob1Frame);
    // Counts p as live, so a proper move leaves exactly one block fewer here.
    const int liveBefore = job1->GetNumberOfAllocations();
    void* q;
    {
        // Takes up whatever the refused first attempt logs; the scope ends before the second
        // capture below begins.
        LogCapture capture;
        q = TEVRA_REALLOC_ALIGNED(kMemTempJob1Frame, p, 500, 8 * 1024 * 1024);
    }
    ASSERT_NE(nullptr, q);
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(q) % (8 * 1024 * 1024));
    EXPECT_STREQ("ALLOC_DEFAULT", OwnerName(Manager(), q));
    // The block grew from 300 to 500 bytes, so the pattern covers only the first 300.
    EXPECT_TRUE(HoldsPattern(q, 300, 4));
    EXPECT_EQ(liveBefore - 1, job1->GetNumberOfAllocations());
    // Freed with the label the caller knows, it still reaches its owner.
    LogCapture capture;
    // The caller still holds the one-frame label while the block lives in the default allocator.
    // The free must go by the owner and must not report the pointer as invalid.
    TEVRA_FREE(kMemTempJob1Frame, q);
    EXPECT_FALSE(Manager().GetAllocator(kMemTempOverflow)->Contains(q));
    EXPECT_FALSE(capture.Contains("Invalid memory pointer"));
}

TEST_F(MemoryManagerTest, CustomLabels)
{
    // Both allocators are locals, so their labels have to be removed before the test returns, or
    // the shared manager would keep pointers to dead objects.
    TevraDefaultAllocator<LowLevelAllocator> first("ALLOC_CUSTOM_A");
    TevraDefaultAllocator<LowLevelAllocator> second("ALLOC_CUSTOM_B");
    const MemLabelId a = Manager().AddCustomAllocator(&first);
    const MemLabelId b = Manager().AddCustomAllocator(&second);
    ASSERT_GE(a.identifier, kMemFirstCustomLabelId);
    ASSERT_NE(a, b);
    EXPECT_STREQ("Custom", GetMemLabelName(a));
    EXPECT_EQ(&first, Manager().GetAllocator(a));
    // The count covers only the fixed allocators; a custom one is found at the count plus its
    // slot. If a has the first custom id, its slot is 0 and its index equals the count.
    EXPECT_EQ(&first,
              Manager().GetAllocatorByIndex(Manager().GetAllocatorCount() + a.identifier - kMemFirstCustomLabelId));

    void* p = TEVRA_MALLOC(a, 80);
    EXPECT_TRUE(first.Contains(p));
    EXPECT_EQ(&first, Manager().GetAllocatorContainingPtr(p));
    TEVRA_FREE(a, p);
    EXPECT_EQ(0, first.GetNumberOfAllocations());

    // A released slot is the next one handed out.
    Manager().RemoveCustomAllocator(a);
    EXPECT_EQ(nullptr, Manager().GetAllocator(a));
    {
        LogCapture capture;
        // A label whose slot has been released gives null and a log line, and no longer reaches
        // the allocator once registered there.
        EXPECT_EQ(nullptr, TEVRA_MALLOC(a, 10));
        EXPECT_TRUE(capture.Contains("has no allocator"));
        Manager().RemoveCustomAllocator(a);
        EXPECT_TRUE(capture.Contains("has no allocator"));
    }
    const MemLabelId again = Manager().AddCustomAllocator(&first);
    // Labels are reused along with their slots: the old value a is valid again and names the new
    // registration. A label kept after its removal can therefore come to mean another allocator.
    EXPECT_EQ(a, again);
    Manager().RemoveCustomAllocator(again);
    Manager().RemoveCustomAllocator(b);
}

TEST_F(MemoryManagerTest, OverflowingSizesAreRefused)
{
    LogCapture capture;
    // The size is only 100 below the largest size_t, so the allocator's own additions would wrap
    // round to a small number. Overflow is logged even though this form returns null.
    EXPECT_EQ(nullptr, TEVRA_MALLOC_NULL(kMemDefault, SIZE_MAX - 100));
    EXPECT_TRUE(capture.Contains("Overflow in memory allocator."));
    void* p = TEVRA_MALLOC(kMemDefault, 16);
    // A refused reallocation returns null and leaves the old block alone. The caller still owns p
    // and must free it.
    EXPECT_EQ(nullptr, ReallocateAligned(p, SIZE_MAX - 20, 16, kMemDefault, kAllocateOptionReturnNullIfOutOfMemory,
                                         __FILE__, __LINE__));
    EXPECT_TRUE(Manager().GetAllocator(kMemDefault)->Contains(p));
    TEVRA_FREE(kMemDefault, p);
}

TEST_F(MemoryManagerTest, MayFailAllocationReturnsNullWithoutReport)
{
    FailingAllocator failing;
    const MemLabelId label = Manager().AddCustomAllocator(&failing);
    LogCapture capture;
    EXPECT_EQ(nullptr, AllocateAligned(100, 16, label, kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__));
    // Running out of memory stays silent when the caller accepts null, unlike the overflow case
    // above, which logs.
    EXPECT_EQ("", capture.Text());
    Manager().RemoveCustomAllocator(label);
}

using MemoryManagerDeathTest = MemoryManagerTest;

// The alias gives these tests a suite name ending in DeathTest, which GoogleTest runs ahead of the
// other suites. EXPECT_DEATH matches only the stderr of the child process, so dup2 first sends
// stdout there too.
TEST_F(MemoryManagerDeathTest, OverflowingSizeWithoutMayFailIsFatal)
{
    EXPECT_DEATH(
        {
            dup2(STDERR_FILENO, STDOUT_FILENO);
            TEVRA_MALLOC(kMemDefault, SIZE_MAX - 100);
        },
        "Overflow in memory allocator\\.");
}

TEST_F(MemoryManagerDeathTest, OutOfMemoryReportListsEveryAllocator)
{
    FailingAllocator failing;
    const MemLabelId label = Manager().AddCustomAllocator(&failing);
    // The request asks for an alignment of 8 and the report says 16, since smaller alignments are
    // raised. The overview follows registration order, with the custom allocator last; the `.*`
    // gaps span entries not spelled out, such as ALLOC_GAMEOBJECT before ALLOC_GFX.
    EXPECT_DEATH(
        {
            dup2(STDERR_FILENO, STDOUT_FILENO);
            AllocateAligned(100, 8, label, kAllocateOptionNone, "SomeFile.cpp", 77);
        },
        "Could not allocate memory: System out of memory!\nTrying to allocate: 100B with 16 alignment\\. MemoryLabel: "
        "Custom\n"
        "Allocation happened at: Line:77 in SomeFile\\.cpp\nMemory overview\n\n"
        "\\[ ALLOC_DEFAULT \\] used: [0-9]+B \\| peak: [0-9]+B \\| reserved: [0-9]+B \n"
        "\\[ ALLOC_TEMP_JOB_1_FRAME \\].*\\[ ALLOC_TEMP_JOB_ASYNC \\].*\\[ IOS new_delete \\].*\\[ ALLOC_GFX \\].*"
        "\\[ ALLOC_TEMP_THREAD \\].*\\[ ALLOC_FAILING \\]");
    // The allocation died in a child process, so the registration in this process still stands and
    // has to be undone before the allocator goes out of scope.
    Manager().RemoveCustomAllocator(label);
}

TEST(MemoryManagerStartup, BlocksFromBeforeStartupAreFreedByTheNewDeleteAllocator)
{
    auto manager = MakePrivateManager();
    EXPECT_FALSE((*manager)->IsActive());
    // Before initialization every label used here is served by the bootstrap allocator, whatever
    // it will mean later.
    void* early = (*manager)->Allocate(48, 16, kMemDefault, 0, __FILE__, __LINE__);
    void* earlyTemp = (*manager)->Allocate(48, 16, kMemTempAlloc, 0, __FILE__, __LINE__);
    EXPECT_TRUE((*manager)->GetBootstrapAllocator()->Contains(early));
    EXPECT_TRUE((*manager)->GetBootstrapAllocator()->Contains(earlyTemp));
    // Only the temporary block is counted, not the one under the default label; the count returns
    // to zero once it is freed.
    EXPECT_EQ(1, (*manager)->GetPreStartupTempAllocationCount());
    (*manager)->Deallocate(earlyTemp, kMemTempAlloc);
    EXPECT_EQ(0, (*manager)->GetPreStartupTempAllocationCount());

    manager->Initialize();
    EXPECT_TRUE((*manager)->IsActive());
    // The same address now has a different owner: after start-up the lookup names the new/delete
    // allocator for blocks handed out earlier.
    BaseAllocator* owner = (*manager)->GetAllocatorContainingPtr(early);
    ASSERT_NE(nullptr, owner);
    EXPECT_STREQ("IOS new_delete", owner->GetName());
    EXPECT_NE((*manager)->GetBootstrapAllocator(), owner);
    (*manager)->Deallocate(early, kMemDefault);
    // The bootstrap allocator must drop its claim too, although the lookup now names another
    // owner.
    EXPECT_FALSE((*manager)->GetBootstrapAllocator()->Contains(early));
}

TEST(MemoryManagerStartup, DebugAllocatorServesEveryFixedLabel)
{
    auto manager = MakePrivateManager();
    MemoryManager::InitOptions options;
    options.debugAllocator = true;
    options.debugGuardMode = 0;
    manager->Initialize(options);
    EXPECT_TRUE((*manager)->IsDebugAllocatorOnly());
    // Covers ids from 0 up to the label count, so no fixed label may keep its regular allocator in
    // this mode.
    for (int32_t id = 0; id < kMemLabelCount; ++id)
        ASSERT_STREQ("ALLOC_DEBUG", (*manager)->GetAllocator(MemLabelId{id})->GetName()) << id;

    // No stack allocators in this mode: label 1 is served by the debug allocator as label 2.
    (*manager)->ThreadInitialize(0x10000);
    // The temporary allocator object exists in this mode, but ThreadInitialize leaves the thread
    // without a stack allocator.
    EXPECT_EQ(nullptr, (*manager)->GetTempAllocator()->GetCurrentAllocator());
    for (int32_t id : {1, 4, 10, 13, 56})
    {
        void* p = (*manager)->Allocate(100, 16, MemLabelId{id}, 0, __FILE__, __LINE__);
        ASSERT_NE(nullptr, p);
        EXPECT_STREQ("ALLOC_DEBUG", OwnerName(*manager->manager, p));
        (*manager)->Deallocate(p, MemLabelId{id});
        // All fixed labels share one debug allocator, so a block leaked under any label tried so
        // far would show in this count.
        EXPECT_EQ(0, (*manager)->GetAllocator(kMemDefault)->GetNumberOfAllocations());
    }
}

TEST(MemoryManagerStartup, DebugAllocatorSwitchSelectsTheGuardMode)
{
    struct Case
    {
        std::vector<const char*> arguments;
        bool debug;
        int guardMode;
    };
    // The switch is matched without regard to case. Values 0 and 1 are taken as given; a larger
    // value such as 7, a missing value, or another switch in its place all give mode 2. The guard
    // mode of the first row is not compared, since debug is false there.
    const Case cases[] = {
        {{"player"}, false, 0},
        {{"player", "-debugallocator", "0"}, true, 0},
        {{"player", "-DebugAllocator", "1"}, true, 1},
        {{"player", "-debugallocator", "7"}, true, 2},
        {{"player", "-debugallocator"}, true, 2},
        {{"player", "-debugallocator", "-other"}, true, 2},
    };
    // The command line belongs to the whole process, so it is saved here and put back after the
    // last case.
    const int savedArgc = GetArgc();
    const char* const* savedArgv = GetArgv();
    for (const Case& c : cases)
    {
        SetupArgv(static_cast<int>(c.arguments.size()), c.arguments.data());
        {
            // A new manager for each case, because the switch takes effect during initialization.
            // InitializeMemory gets no options, which leaves the command line to decide.
            auto manager = MakePrivateManager();
            {
                LogCapture capture;
                (*manager)->InitializeMemory();
            }
            EXPECT_EQ(c.debug, (*manager)->IsDebugAllocatorOnly());
            if (c.debug)
            {
                auto* debug = static_cast<DebugAllocator*>((*manager)->GetAllocatorByIndex(0));
                EXPECT_STREQ("ALLOC_DEBUG", debug->GetName());
                EXPECT_EQ(c.guardMode, debug->GetGuardMode());
            }
        }
    }
    SetupArgv(savedArgc, savedArgv);
}

TEST(MemoryManagerStartup, MainThreadCleanupShutsTheManagerDown)
{
    auto manager = MakePrivateManager();
    manager->Initialize();
    (*manager)->ThreadInitialize(MemoryManager::kMainThreadTempBlockSize);
    StackAllocator* stack = (*manager)->GetTempAllocator()->GetCurrentAllocator();
    ASSERT_NE(nullptr, stack);
    // With the main thread's block size, overflow goes to the temporary job label, whereas the
    // workers tested above overflow to label 2.
    EXPECT_EQ(kMemTempJobAlloc, stack->GetOverflowLabel());
    EXPECT_EQ(static_cast<size_t>(MemoryManager::kMainThreadTempBlockSize), stack->GetBlockSize());

    void* temp = (*manager)->Allocate(64, 16, kMemTempAlloc, 0, __FILE__, __LINE__);
    EXPECT_STREQ("ALLOC_TEMP_THREAD", OwnerName(*manager->manager, temp));
    (*manager)->Deallocate(temp, kMemTempAlloc);
    // Deliberately left live across the shutdown, to be freed at the end.
    void* survivor = (*manager)->Allocate(64, 16, kMemNewDelete, 0, __FILE__, __LINE__);
    (*manager)->FrameMaintenance(false);
    (*manager)->ThreadTempAllocMaintenance();

    (*manager)->ThreadCleanup();
    // ThreadCleanup on the main thread ends more than the thread's own memory: the manager becomes
    // inactive, its allocators are gone and the labels fall back to the bootstrap allocator.
    EXPECT_FALSE((*manager)->IsActive());
    EXPECT_EQ(0, (*manager)->GetAllocatorCount());
    EXPECT_EQ(nullptr, (*manager)->GetTempAllocator());
    EXPECT_EQ((*manager)->GetBootstrapAllocator(), (*manager)->GetAllocator(kMemDefault));
    // A block of the new/delete allocator is still freed after it is gone.
    EXPECT_TRUE((*manager)->GetBootstrapAllocator()->Contains(survivor));
    (*manager)->Deallocate(survivor, kMemNewDelete);
    EXPECT_FALSE((*manager)->GetBootstrapAllocator()->Contains(survivor));
    // Afterwards everything is served by the bootstrap allocator again.
    void* late = (*manager)->Allocate(64, 16, kMemTempAlloc, 0, __FILE__, __LINE__);
    EXPECT_TRUE((*manager)->GetBootstrapAllocator()->Contains(late));
    (*manager)->Deallocate(late, kMemTempAlloc);
}

// Eight threads allocate, reallocate and free under every kind of label at once and check
// that no block's contents are disturbed.
TEST_F(MemoryManagerTest, ConcurrentAllocateReallocateFree)
{
    constexpr int kThreads = 8;
    constexpr int kOperations = 6000;
    constexpr int kSlots = 32;
    const MemLabelId labels[] = {kMemDefault,       kMemNewDelete,    kMemBaseObject, kMemTempAlloc,
                                 kMemTempJob4Frame, kMemTempOverflow, kMemTexture,    kMemTempJobAsync};
    std::atomic<int> corrupted{0};
    std::atomic<int> failed{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
    {
        // t is captured by value because the loop changes it while the thread runs. The counters
        // are shared by reference, which is why they are atomic.
        threads.emplace_back(
            [&, t]
            {
                MemoryManager& manager = GetMemoryManager();
                // Even threads get their own stack allocator and odd ones go without, so both
                // routes of the temporary label run side by side.
                const bool ownTempAllocator = t % 2 == 0;
                if (ownTempAllocator)
                    manager.ThreadInitialize(0x10000);
                struct Block
                {
                    void* ptr = nullptr;
                    size_t size = 0;
                    uint32_t seed = 0;
                    MemLabelId label{0};
                };
                Block blocks[kSlots];
                // Fixed seeds, different for each thread: thread 0 starts at 12345 and thread 1 at
                // 20264. Each thread's sequence of requests is the same on every run, though the
                // interleaving is not.
                uint32_t random = 12345u + static_cast<uint32_t>(t) * 7919u;
                auto next = [&random] { return random = random * 1664525u + 1013904223u; };
                for (int op = 0; op < kOperations; ++op)
                {
                    Block& block = blocks[next() % kSlots];
                    // Checked before the block is touched again, so damage done by another thread
                    // since the last visit is caught here.
                    if (block.ptr != nullptr && !HoldsPattern(block.ptr, block.size, block.seed))
                        corrupted++;
                    const uint32_t action = next() % 3;
                    // Sizes run from 16 to 4095. They are never zero, because a reallocation to
                    // zero frees the block and returns null, which would look like a failure.
                    const size_t size = 16 + next() % 4080;
                    if (block.ptr == nullptr || action == 0)
                    {
                        if (block.ptr != nullptr)
                            TEVRA_FREE(block.label, block.ptr);
                        // The label is kept with the block, so later calls pass the one it was
                        // allocated under. The 8 matches the number of entries in labels.
                        block.label = labels[next() % 8];
                        block.ptr = TEVRA_MALLOC_ALIGNED(block.label, size, next() % 4 == 0 ? 64 : 16);
                    }
                    else if (action == 1)
                    {
                        void* moved = TEVRA_REALLOC(block.label, block.ptr, size);
                        // Only the part common to both sizes survives: going from 3000 to 1000
                        // bytes, the first 1000 are compared.
                        if (moved == nullptr || !HoldsPattern(moved, std::min(size, block.size), block.seed))
                            corrupted++;
                        block.ptr = moved;
                    }
                    else
                    {
                        TEVRA_FREE(block.label, block.ptr);
                        block.ptr = nullptr;
                        continue;
                    }
                    if (block.ptr == nullptr)
                    {
                        failed++;
                        continue;
                    }
                    block.size = size;
                    // A new seed for each filling, so that data left from an earlier use of the
                    // memory does not pass for the current contents.
                    block.seed = next();
                    FillPattern(block.ptr, block.size, block.seed);
                }
                // The remaining blocks are freed before ThreadCleanup, since some may lie in the
                // thread's own stack allocator.
                for (Block& block : blocks)
                {
                    if (block.ptr == nullptr)
                        continue;
                    if (!HoldsPattern(block.ptr, block.size, block.seed))
                        corrupted++;
                    TEVRA_FREE(block.label, block.ptr);
                }
                if (ownTempAllocator)
                    manager.ThreadCleanup();
            });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(0, corrupted.load());
    EXPECT_EQ(0, failed.load());
}

TEST_F(MemoryManagerTest, GlobalNewAndDeleteUseTheNewDeleteLabel)
{
    BaseAllocator* newDelete = Manager().GetAllocator(kMemNewDelete);
    int* value = new int(5);
    EXPECT_TRUE(newDelete->Contains(value));
    // The reported size is exactly the size passed to operator new.
    EXPECT_EQ(sizeof(int), newDelete->GetPtrSize(value));
    delete value;
    EXPECT_FALSE(newDelete->Contains(value));

    // Size 0 still gives distinct blocks, of 4 bytes.
    char* first = new char[0];
    char* second = new char[0];
    EXPECT_NE(first, second);
    EXPECT_EQ(4u, newDelete->GetPtrSize(first));
    delete[] first;
    delete[] second;

    // The alignment is above what plain new guarantees, so the aligned form of operator new is
    // used. The 300 bytes are padded to a size of 512, a multiple of 256.
    struct alignas(256) Wide
    {
        char bytes[300];
    };
    Wide* wide = new Wide();
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(wide) % 256);
    EXPECT_TRUE(newDelete->Contains(wide));
    delete wide;

    std::vector<std::string> strings(100, std::string(200, 'x'));
    // The vector takes its element array through std::allocator, so library containers end up
    // under the same label.
    EXPECT_TRUE(newDelete->Contains(strings.data()));
}

// A check of the memory a run needs measures that run's own peak, however high an earlier run of
// the process went: large blocks, and small ones that the threads' caches count.
TEST(PeakAllocationGrowthTest, EachCheckMeasuresItsOwnPeakAfterAHigherOne)
{
    for (const size_t block : {size_t(1) << 20, size_t(1024)})
    {
        const size_t earlier = size_t(8) << 20, later = size_t(2) << 20;
        // Holds all blocks at once before freeing any, so the peak of a run is at least its byte
        // count: 8 blocks of 1 MB or 8192 of 1 KB for the earlier run.
        auto run = [&](size_t bytes) {
            std::vector<void*> blocks;
            for (size_t held = 0; held < bytes; held += block)
                blocks.push_back(TEVRA_MALLOC(kMemDefault, block));
            for (void* p : blocks)
                TEVRA_FREE(kMemDefault, p);
        };
        // The caches re-read the total every 16 KB of a thread's growth.
        const size_t slack = 64 * 1024;
        // The slack is added on the left, which avoids an unsigned subtraction. It lets the probe
        // read up to 64 KB low, four times the caches' 16 KB step.
        EXPECT_GE(PeakAllocationGrowth([&] { run(earlier); }) + slack, earlier) << block;
        const size_t grown = PeakAllocationGrowth([&] { run(later); });
        EXPECT_GE(grown + slack, later) << block;
        // If the peak of the first run were still in force, this would read about 8 MB instead of
        // about 2 MB.
        EXPECT_LT(grown, earlier) << block;
    }
}
