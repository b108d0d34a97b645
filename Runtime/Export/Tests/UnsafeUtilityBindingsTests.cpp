// Native memory of script containers released by allocator kind.
#include <gtest/gtest.h>
#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Export/Unsafe/UnsafeUtilityBindings.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
TEST(UnsafeUtilityFree, PersistentAndTemporaryJobMemoryGoBackUnderTheirLabels)
{
    // Freed under the wrong label or not at all, the allocator's checks and the leak check fail.
    UnsafeUtility_Free(TEVRA_MALLOC(kMemNativeArray, 64), kScriptAllocatorPersistent);
    UnsafeUtility_Free(TEVRA_MALLOC(kMemTempJobAlloc, 64), kScriptAllocatorTempJob);
}

TEST(UnsafeUtilityFree, OtherKindsFreeNothingAndAudioKernelMemoryReportsTheMissingModule)
{
    void* memory = TEVRA_MALLOC(kMemNativeArray, 64);
    LogCapture capture;
    UnsafeUtility_Free(memory, 2);
    EXPECT_EQ(capture.Text(), "");
    UnsafeUtility_Free(memory, kScriptAllocatorAudioKernel);
    EXPECT_TRUE(capture.Contains("DSPGraph module is no longer loaded"));
    // Still ours: neither call released it.
    FreeWithLabel(memory, kMemNativeArray);
}
} // namespace
