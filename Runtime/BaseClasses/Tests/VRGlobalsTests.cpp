// The VR code's globals: made on first use under the label "VR", their nodes freed with them.
#include <gtest/gtest.h>
#include <cstdint>
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/VRGlobals.h"
#include "Runtime/Testing/RecordingAllocator.h"

// Nodes are allocated with the stack's own label because the stack frees them under it. The inner
// scope ends the stack's life before the final counts are read.
TEST(VRGlobalsTest, TheFreeNodeStackFreesItsNodesWithItsLabelWhenDestroyed)
{
    RecordingAllocator recorder;
    {
        VRFreeNodeStack stack(recorder.Label());
        for (int i = 0; i < 3; ++i)
            stack.Push(static_cast<AtomicNode*>(TEVRA_MALLOC(stack.GetLabel(), sizeof(AtomicNode))));
        // Popping hands the node over without freeing it, so after pushing it back there are still
        // 3 live blocks.
        AtomicNode* reused = stack.Pop();
        ASSERT_NE(reused, nullptr);
        stack.Push(reused);
        EXPECT_EQ(recorder.LiveBlocks(), 3u);
    }
    EXPECT_EQ(recorder.LiveBlocks(), 0u) << "every node still on the stack is freed";
    EXPECT_EQ(recorder.Frees(), 3);
}

// Equal addresses on repeated calls show a single instance. The zero count and empty list hold as
// long as nothing earlier in the process has filled the shared record.
TEST(VRGlobalsTest, TheGlobalsAreMadeOnceUnderTheVRLabel)
{
    VRFreeNodeStack& stack = GetVRFreeNodeStack();
    EXPECT_EQ(&stack, &GetVRFreeNodeStack());
    EXPECT_EQ(stack.GetLabel().identifier, kMemVR.identifier);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(&stack) % 16, 0u);

    VRRecord& record = GetVRRecord();
    EXPECT_EQ(&record, &GetVRRecord());
    EXPECT_EQ(reinterpret_cast<uintptr_t>(&record) % 16, 0u);
    EXPECT_EQ(record.m_Count, 0);
    EXPECT_TRUE(record.m_InstanceIDs.empty());
    EXPECT_EQ(record.m_InstanceIDs.get_memory_label().identifier, kMemVR.identifier);
}
