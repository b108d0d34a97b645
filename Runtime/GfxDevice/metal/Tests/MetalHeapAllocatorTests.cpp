/*
 * Checks which size class a request falls into, when a buffer shares an existing heap, and when an
 * emptied heap is dropped. Tests that run frames use the device's own allocator, because
 * RunDeviceFrames has to reach it, while others build a local one. Heap support is a global
 * capability flag that the fixture turns on before each test, since allocation returns null
 * without it.
 */
#include <gtest/gtest.h>
#include "Platform/Foundation/NSAutoreleasePool.h"
#include "Platform/Metal/MTLBuffer.h"
#include "Platform/Metal/MTLDevice.h"
#include "Platform/Metal/MTLHeap.h"
#include "Platform/Metal/MTLTexture.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/metal/MetalHeapAllocator.h"
#include "Runtime/GfxDevice/metal/MetalScratchBuffer.h"
#include "Runtime/GfxDevice/metal/Tests/MetalDeviceTest.h"
#include "Runtime/Shaders/GraphicsCaps.h"

namespace
{
class MetalHeapTest : public MetalDeviceTest
{
protected:
    void SetUp() override
    {
        MetalDeviceTest::SetUp();
        // A failed ASSERT in the base SetUp only returns from that function, so the failure has to
        // be checked here before going on.
        if (HasFatalFailure())
            return;
        // Set again for each test, because one test below clears this global flag.
        GetGraphicsCaps().metalCaps.hasHeaps = true;
    }

};

// First argument of the heap lookups below; MTLStorageModePrivate is 2, so this is 4.
constexpr int kHeapPrivate = 2 * MTLStorageModePrivate;

TEST_F(MetalHeapTest, SizeClassesFollowTheirLimits)
{
    struct Case
    {
        uint64_t size;
        int sizeClass;
    };
    // Upper limits are inclusive: 16384 bytes is still class 0 and one byte more is class 1; 64
    // MiB is class 6 and one byte more is class 7.
    const Case cases[] = {{1, 0}, {16384, 0}, {16385, 1}, {20480, 1}, {262144, 2}, {1 << 20, 3},
                          {(4 << 20) + 1, 5}, {64ull << 20, 6}, {(64ull << 20) + 1, 7}};
    for (const Case& c : cases)
        EXPECT_EQ(MetalHeapAllocator::SizeClass(c.size), c.sizeClass) << c.size;
}

TEST_F(MetalHeapTest, APrivateBufferPrefersARoomyHeapOfTheNextClass)
{
    // A local allocator starts with no heaps, so the counts below come from these two buffers
    // alone.
    MetalHeapAllocator heaps(m_Shell.device);
    MTLBuffer* big = heaps.AllocateHeapBuffer(100 * 1024, MTLResourceStorageModePrivate, nullptr, false);
    ASSERT_NE(big, nullptr);
    ASSERT_EQ(heaps.GetBufferHeaps(kHeapPrivate, 2, 0).size(), 1u);
    ScratchAllocation record;
    MTLBuffer* small = heaps.AllocateHeapBuffer(20 * 1024, MTLResourceStorageModePrivate, &record, false);
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(small->heap(), big->heap()) << "the class-2 heap had room";
    // 20 KiB is class 1 by size, so an empty class 1 list shows that no new heap was made for it.
    EXPECT_TRUE(heaps.GetBufferHeaps(kHeapPrivate, 1, 0).empty());
    EXPECT_EQ(record.buffer, small);
    EXPECT_EQ(record.contents, nullptr) << "private storage has no contents";
    EXPECT_EQ(record.size, 20u * 1024);
    record.Release();
    small->release();
    big->release();
}

TEST_F(MetalHeapTest, OtherStorageModesAndNoHeapSupportGetNoHeap)
{
    MetalHeapAllocator heaps(m_Shell.device);
    // Heaps are still enabled here, so the null comes from the managed mode; the second call uses
    // private mode to isolate the flag.
    EXPECT_EQ(heaps.AllocateHeapBuffer(4096, MTLResourceStorageModeManaged, nullptr, false), nullptr);
    GetGraphicsCaps().metalCaps.hasHeaps = false;
    EXPECT_EQ(heaps.AllocateHeapBuffer(4096, MTLResourceStorageModePrivate, nullptr, false), nullptr);
}

TEST_F(MetalHeapTest, TransientBuffersBecomeAliasableAtTheEndOfTheirFrame)
{
    MetalHeapAllocator& heaps = m_Device->GetHeapAllocator();
    MTLBuffer* transient = heaps.AllocateHeapBuffer(8192, MTLResourceStorageModePrivate, nullptr, true);
    ASSERT_NE(transient, nullptr);
    EXPECT_FALSE(transient->isAliasable());
    EXPECT_EQ(heaps.GetTransientCount(), 1u);
    RunDeviceFrames(1);
    // The test's own reference keeps the buffer object alive past its frame, so its state can
    // still be read.
    EXPECT_TRUE(transient->isAliasable());
    EXPECT_EQ(heaps.GetTransientCount(), 0u);
    transient->release();
}

TEST_F(MetalHeapTest, AnEmptyTextureHeapGoesAfterSixtyIdleFrames)
{
    MetalHeapAllocator& heaps = m_Device->GetHeapAllocator();
    MTLTextureDescriptor* descriptor = MTLTextureDescriptor::texture2DDescriptorWithPixelFormat(MTLPixelFormatRGBA8Unorm, 16, 16, false);
    descriptor->storageMode = MTLStorageModePrivate;
    MTLTexture* texture = heaps.AllocateHeapTexture(descriptor, false);
    ASSERT_NE(texture, nullptr);
    ASSERT_NE(texture->heap(), nullptr);
    // Taken from the size the device reports for a heap texture, which can exceed the 16 * 16 * 4
    // = 1024 bytes of texels.
    const int sizeClass = MetalHeapAllocator::SizeClass(m_Shell.device->heapTextureSizeAndAlignWithDescriptor(descriptor).size);
    heaps.ForgetHeapTexture(texture);
    texture->release();
    RunDeviceFrames(1); // the frame that used it
    RunDeviceFrames(10);
    EXPECT_EQ(heaps.GetTextureHeaps(kHeapPrivate, sizeClass, 0).size(), 1u) << "10 idle frames keep the heap";
    // 10 + 51 = 61 idle frames, just past the limit of sixty; the single frame run first is not
    // counted as idle.
    RunDeviceFrames(51);
    EXPECT_TRUE(heaps.GetTextureHeaps(kHeapPrivate, sizeClass, 0).empty()) << "61 idle frames release it";
}

TEST_F(MetalHeapTest, AHugeBufferHasItsOwnHeapUntilItIsGone)
{
    MetalHeapAllocator& heaps = m_Device->GetHeapAllocator();
    MTLBuffer* huge = heaps.AllocateHeapBuffer(100ull << 20, MTLResourceStorageModePrivate, nullptr, false);
    ASSERT_NE(huge, nullptr);
    EXPECT_EQ(huge->heap()->size(), m_Shell.device->heapBufferSizeAndAlignWithLength(100ull << 20, MTLResourceStorageModePrivate).size);
    heaps.CollectHeaps();
    EXPECT_EQ(heaps.GetBufferHeaps(kHeapPrivate, 7, 0).size(), 1u) << "in use: kept";
    huge->release();
    // No frame runs between the release and this call, so an empty class 7 heap goes at once,
    // without the idle wait of the texture heap above.
    heaps.CollectHeaps();
    EXPECT_TRUE(heaps.GetBufferHeaps(kHeapPrivate, 7, 0).empty());
}
} // namespace
