#include <gtest/gtest.h>
#include <cstring>
#include <thread>
#include "Platform/ScriptRuntime/ScriptException.h"
#include "Runtime/Allocator/StackAllocator.h"
#include "Runtime/Scripting/Marshalling/ManagedTempMemScope.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Testing/ThreadTestHelpers.h"

namespace
{
TEST(ManagedTempMemScope, NestedScopesTakeTheirOwnAllocatorAndRestoreTheOuterOne)
{
    ASSERT_EQ(ManagedTempMemScope::GetCurrent(), nullptr);
    {
        ManagedTempMemScope outer(true);
        EXPECT_EQ(ManagedTempMemScope::GetCurrent(), &outer);
        EXPECT_STREQ(outer.GetAllocator()->GetName(), "ManagedTempMem");
        {
            ManagedTempMemScope inner(true);
            EXPECT_EQ(ManagedTempMemScope::GetCurrent(), &inner);
            EXPECT_EQ(inner.GetPrevious(), &outer);
            EXPECT_NE(inner.GetAllocator(), outer.GetAllocator());
        }
        EXPECT_EQ(ManagedTempMemScope::GetCurrent(), &outer);
    }
    EXPECT_EQ(ManagedTempMemScope::GetCurrent(), nullptr);
}

TEST(ManagedTempMemScope, ClosingAScopeReturnsItsAllocatorForReuse)
{
    StackAllocator* first;
    {
        ManagedTempMemScope scope(true);
        first = scope.GetAllocator();
    }
    const size_t records = GetManagedTempMemRecordCount();
    for (int i = 0; i < 10; ++i)
    {
        ManagedTempMemScope scope(true);
        EXPECT_EQ(scope.GetAllocator(), first);
    }
    EXPECT_EQ(GetManagedTempMemRecordCount(), records);
}

// Every block is given back when the scope ends, whichever way it ends: small blocks in the
// allocator's own 16 KB and large ones that went to the overflow label alike.
TEST(ManagedTempMemScope, BlocksAreFreedOnEveryExitPath)
{
    StackAllocator* allocator = nullptr;
    auto fill = [&allocator](bool fail)
    {
        ManagedTempMemScope scope(true);
        allocator = scope.GetAllocator();
        void* small = scope.Allocate(100, 16);
        void* large = scope.Allocate(64 * 1024, 16);
        EXPECT_TRUE(allocator->Contains(small));
        EXPECT_FALSE(allocator->InBlock(large));
        memset(small, 1, 100);
        memset(large, 2, 64 * 1024);
        if (fail)
            Scripting::RaiseInvalidOperationException("script exception passing through");
    };
    fill(false);
    EXPECT_EQ(allocator->GetTop(), nullptr);
    EXPECT_THROW(fill(true), osk::ScriptException);
    EXPECT_EQ(allocator->GetTop(), nullptr);
    EXPECT_EQ(ManagedTempMemScope::GetCurrent(), nullptr);
}

TEST(ManagedTempMemScope, FreeGivesBackOnlyItsOwnBlocks)
{
    ManagedTempMemScope outer(true);
    void* outerBlock = outer.Allocate(32, 16);
    ManagedTempMemScope inner(true);
    void* innerBlock = inner.Allocate(32, 16);
    inner.Free(innerBlock);
    EXPECT_EQ(inner.GetAllocator()->GetTop(), nullptr);
    LogCapture capture;
    inner.Free(outerBlock);
    EXPECT_TRUE(capture.Contains("not allocated in this marshalling scope"));
    EXPECT_EQ(outer.GetAllocator()->GetTop(), outerBlock);
}

TEST(ManagedTempMemScope, ThreadsKeepTheirOwnCurrentScope)
{
    ManagedTempMemScope mine(true);
    threadtests::RunConcurrently(4,
                                 [](int)
                                 {
                                     EXPECT_EQ(ManagedTempMemScope::GetCurrent(), nullptr);
                                     for (int i = 0; i < 200; ++i)
                                     {
                                         ManagedTempMemScope scope(true);
                                         EXPECT_EQ(ManagedTempMemScope::GetCurrent(), &scope);
                                         void* block = scope.Allocate(48, 16);
                                         memset(block, i, 48);
                                     }
                                     EXPECT_EQ(ManagedTempMemScope::GetCurrent(), nullptr);
                                 });
    EXPECT_EQ(ManagedTempMemScope::GetCurrent(), &mine);
}

TEST(ManagedTempMemScope, AnEmptyPoolMakesRecordsAndShutdownDestroysThemAll)
{
    DestroyManagedTempMemPool();
    ASSERT_EQ(GetManagedTempMemRecordCount(), 0u);
    {
        ManagedTempMemScope a(true);
        ManagedTempMemScope b(true);
        ManagedTempMemScope c(true);
        EXPECT_EQ(GetManagedTempMemRecordCount(), 3u);
    }
    EXPECT_EQ(GetManagedTempMemRecordCount(), 3u);
    DestroyManagedTempMemPool();
    EXPECT_EQ(GetManagedTempMemRecordCount(), 0u);
    ManagedTempMemScope again(true);
    EXPECT_NE(again.Allocate(16, 16), nullptr);
}
} // namespace
