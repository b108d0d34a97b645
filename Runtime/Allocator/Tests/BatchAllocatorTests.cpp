/*
 * Declares arrays with BatchAllocator, commits them as one block and checks where each array
 * lands. AllocateRoot, AllocateField and AddArray each return the entry's index, or -1 when the
 * declaration is refused. Commit then allocates the block and writes each array's address into the
 * pointer that was named for it. That pointer is either a variable of the caller, with parent -1,
 * or a field at a byte offset inside a parent entry. The whole batch is one allocation, so freeing
 * the block frees every array in it.
 */
#include <gtest/gtest.h>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include "Runtime/Allocator/BatchAllocator.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
struct alignas(16) Vec4
{
    float x, y, z, w;
};

struct Node
{
    int count;
    int* indices;
    float* weights;
};
} // namespace

TEST(BatchAllocatorTests, ArraysArePlacedAtTheirAlignment)
{
    BatchAllocator batch;
    float* floats = nullptr;
    Vec4* vectors = nullptr;
    EXPECT_EQ(0, batch.AddArray(&floats, -1, sizeof(float), 3, 8));
    EXPECT_EQ(1, batch.AllocateRoot(vectors, 2));
    EXPECT_EQ(0u, batch.GetEntryOffset(0));
    // Three floats end at byte 12, which is rounded up to 16 for Vec4. Two vectors of 16 bytes
    // then bring the total to 48.
    EXPECT_EQ(16u, batch.GetEntryOffset(1));
    EXPECT_EQ(48u, batch.GetTotalSize());
    EXPECT_EQ(16u, batch.GetAlignment());

    void* block = batch.Commit(kMemDefault);
    ASSERT_NE(nullptr, block);
    EXPECT_EQ(block, floats);
    EXPECT_EQ(static_cast<char*>(block) + 16, reinterpret_cast<char*>(vectors));
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(block) % 16);
    TEVRA_FREE(kMemDefault, block);
}

TEST(BatchAllocatorTests, ChildArraysArePointedToFromInsideTheirParent)
{
    BatchAllocator batch;
    Node* nodes = nullptr;
    const int root = batch.AllocateRoot(nodes, 2);
    const int indices0 = batch.AllocateField<int>(root, offsetof(Node, indices), 5);
    // The offset counts from the start of the parent's whole array, not from one element, so
    // adding sizeof(Node) reaches the field of nodes[1].
    const int weights1 = batch.AllocateField<float>(root, sizeof(Node) + offsetof(Node, weights), 3);
    ASSERT_GE(indices0, 0);
    ASSERT_GE(weights1, 0);

    void* block = batch.Commit(kMemDefault);
    ASSERT_EQ(block, nodes);
    char* base = static_cast<char*>(block);
    EXPECT_EQ(reinterpret_cast<int*>(base + batch.GetEntryOffset(indices0)), nodes[0].indices);
    EXPECT_EQ(reinterpret_cast<float*>(base + batch.GetEntryOffset(weights1)), nodes[1].weights);
    for (int i = 0; i < 5; ++i)
        nodes[0].indices[i] = i; // the arrays lie inside the block (checked by the sanitizer)
    for (int i = 0; i < 3; ++i)
        nodes[1].weights[i] = 1.0f;
    EXPECT_LE(batch.GetEntryOffset(weights1) + 3 * sizeof(float), batch.GetTotalSize());
    TEVRA_FREE(kMemDefault, block);
}

TEST(BatchAllocatorTests, CopySizeMovesTheOldContents)
{
    int old[4] = {10, 20, 30, 40};
    int* values = old;
    BatchAllocator batch;
    // The pointer is the source as well as the destination: Commit copies 16 bytes from where it
    // points, then redirects it to the new array of 8 ints. Only the first four values are defined
    // afterwards.
    batch.AddArray(&values, -1, sizeof(int), 8, 4, sizeof(old));
    void* block = batch.Commit(kMemDefault);
    ASSERT_EQ(block, values);
    EXPECT_EQ(0, memcmp(values, old, sizeof(old)));
    TEVRA_FREE(kMemDefault, block);
}

TEST(BatchAllocatorTests, RefusedDeclarationsRefuseTheCommit)
{
    // Each row breaks one rule against a batch that holds only entry 0. In the third row an 8-byte
    // pointer at offset 8 would end at 16, past the root's 12 bytes. In the last, 100 bytes are to
    // be copied into an array of 16.
    const struct
    {
        int parent;
        size_t offset;
        size_t alignment;
        size_t copy;
        const char* message;
    } cases[] = {
        {-1, 0, 3, 0, "not a power of two"},
        {1, 0, 4, 0, "does not exist"},
        {0, 8, 4, 0, "outside its parent"},
        {-1, 0, 4, 100, "copies"},
    };
    for (const auto& c : cases)
    {
        LogCapture capture;
        BatchAllocator batch;
        int* root = nullptr;
        int* child = nullptr;
        ASSERT_EQ(0, batch.AllocateRoot(root, 3)); // 12 bytes
        // For a child entry the destination parameter carries the byte offset itself, cast to a
        // pointer.
        void* destination = c.parent < 0 ? static_cast<void*>(&child) : reinterpret_cast<void*>(c.offset);
        EXPECT_EQ(-1, batch.AddArray(destination, c.parent, sizeof(int), 4, c.alignment, c.copy)) << c.message;
        EXPECT_TRUE(capture.Contains(c.message)) << capture.Text();
        // One refused declaration fails the whole batch, so even the valid root stays null.
        EXPECT_EQ(nullptr, batch.Commit(kMemDefault));
        EXPECT_EQ(nullptr, root);
    }
}

TEST(BatchAllocatorTests, EntryTableHasAFixedSize)
{
    LogCapture capture;
    BatchAllocator batch;
    int* pointers[BatchAllocator::kMaxEntries + 1] = {};
    for (int i = 0; i < BatchAllocator::kMaxEntries; ++i)
        EXPECT_EQ(i, batch.AllocateRoot(pointers[i]));
    EXPECT_EQ(-1, batch.AllocateRoot(pointers[BatchAllocator::kMaxEntries]));
    // The entries that did fit are not committed either.
    EXPECT_EQ(nullptr, batch.Commit(kMemDefault));
}
