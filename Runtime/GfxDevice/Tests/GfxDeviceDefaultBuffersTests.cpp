// The buffers a device makes for itself: default vertex attributes grown by powers of two, and
// the quad index buffers.
#include <gtest/gtest.h>
#include <cstring>
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
// Counts are rounded up, 5 to 8 and 9 to 16, and a buffer is replaced only when a request no
// longer fits. The whole buffer is filled with one repeated default element, not just the part
// that was asked for.
TEST(GfxDeviceDefaultBuffers, DefaultVertexBuffersGrowToTheNextPowerOfTwo)
{
    NullGfxDevice device;
    GfxBuffer* five = device.GetDefaultVertexBuffer(0, 5);
    ASSERT_NE(nullptr, five);
    EXPECT_EQ(8u * 20u, five->GetSize()) << "8 elements of 20 bytes";
    EXPECT_EQ(20u, five->GetDesc().stride);
    EXPECT_EQ(five, device.GetDefaultVertexBuffer(0, 8)) << "room enough: the same buffer";
    // Nine elements do not fit in eight, so the buffer is made again with 16. The earlier pointer
    // is not used after this call.
    GfxBuffer* nine = device.GetDefaultVertexBuffer(0, 9);
    ASSERT_NE(nullptr, nine);
    EXPECT_EQ(16u * 20u, nine->GetSize());
    const uint8_t element0[20] = {0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00,
                                  0xFF, 0x00, 0xFF, 0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00, 0x00};
    const uint8_t* bytes = NullGfxDevice::GetBufferBytes(nine);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(0, std::memcmp(element0, bytes + i * 20, 20)) << "element " << i;

    // Kind 1 has elements of seven floats, 28 bytes, where kind 0 has 20.
    GfxBuffer* tangents = device.GetDefaultVertexBuffer(1, 0);
    ASSERT_NE(nullptr, tangents);
    EXPECT_EQ(28u, tangents->GetSize()) << "a count of 0 still makes one element";
    const float element1[7] = {0, 0, -1, 1, 0, 0, -1};
    EXPECT_EQ(0, std::memcmp(element1, NullGfxDevice::GetBufferBytes(tangents), sizeof(element1)));
    EXPECT_EQ(nullptr, device.GetDefaultVertexBuffer(2, 4)) << "no such kind";
}

TEST(GfxDeviceDefaultBuffers, FixedDefaultVertexBuffersAreNeverRebuilt)
{
    NullGfxDevice device;
    GfxBuffer* first = device.GetDefaultVertexBuffer(0, 0);
    // The caps are shared by the whole process, so the bit is set for one call only and cleared
    // before the expectations. With it set, even a request for 100 elements gets the one-element
    // buffer made earlier.
    GetGraphicsCaps().auxiliaryCapsValues[GraphicsCaps::kAuxiliaryFixedDefaultBuffers] |= 1;
    GfxBuffer* again = device.GetDefaultVertexBuffer(0, 100);
    GetGraphicsCaps().auxiliaryCapsValues[GraphicsCaps::kAuxiliaryFixedDefaultBuffers] &= ~1;
    EXPECT_EQ(first, again);
    EXPECT_EQ(20u, again->GetSize());
}

// A quad has 4 vertices and 6 indices forming two triangles that share the diagonal: quad 1 is 4,
// 5, 6, 4, 6, 7. Index must match the buffer's stride, or the wrong bytes are read.
template <typename Index>
void ExpectQuadPattern(const GfxBuffer* buffer, uint32_t quad)
{
    const Index* indices = reinterpret_cast<const Index*>(NullGfxDevice::GetBufferBytes(buffer)) + quad * 6;
    const uint32_t base = quad * 4;
    const uint32_t expected[6] = {base, base + 1, base + 2, base, base + 2, base + 3};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(expected[i], uint32_t(indices[i])) << "quad " << quad << ", index " << i;
}

TEST(GfxDeviceDefaultBuffers, QuadIndexBuffersAre16BitUpTo16384QuadsAnd32BitBeyond)
{
    NullGfxDevice device;
    // 16384 quads have 65536 vertices, so the last index is 65535, the largest that 16 bits hold.
    // The size is 16384 * 6 * 2 = 196608 bytes.
    GfxBuffer* small = device.GetQuadIndexBuffer(16384);
    ASSERT_NE(nullptr, small);
    EXPECT_EQ(196608u, small->GetSize());
    EXPECT_EQ(2u, small->GetDesc().stride);
    ExpectQuadPattern<uint16_t>(small, 0);
    ExpectQuadPattern<uint16_t>(small, 16383);
    EXPECT_EQ(small, device.GetQuadIndexBuffer(1)) << "built once";

    // One quad more reaches vertex 65539 and needs 32-bit indices. This buffer is separate from
    // the 16-bit one.
    GfxBuffer* large = device.GetQuadIndexBuffer(16385);
    ASSERT_NE(nullptr, large);
    EXPECT_EQ(4u, large->GetDesc().stride);
    EXPECT_EQ(16385u * 6u * 4u, large->GetSize()) << "exactly the quads asked for";
    ExpectQuadPattern<uint32_t>(large, 16384);
    EXPECT_EQ(large, device.GetQuadIndexBuffer(16385));
    GfxBuffer* larger = device.GetQuadIndexBuffer(20000);
    ASSERT_NE(nullptr, larger);
    EXPECT_EQ(20000u * 6u * 4u, larger->GetSize()) << "rebuilt when too small";
    ExpectQuadPattern<uint32_t>(larger, 19999);

    {
        // 0x40000000 quads times 4 vertices is 2^32, which wraps to 0 in 32 bits. The refusal must
        // come before the existing buffer is given up.
        LogCapture capture;
        EXPECT_EQ(nullptr, device.GetQuadIndexBuffer(0x40000000)) << "vertex numbers past 32 bits";
        EXPECT_TRUE(capture.Contains("GetQuadIndexBuffer: 1073741824 quads are more than 1073741823"))
            << capture.Text();
        EXPECT_EQ(larger, device.GetQuadIndexBuffer(20000)) << "the buffer made before stays";
    }
    // The refusal holds although a large enough 32-bit buffer was made earlier, while the 16-bit
    // one is still served. The flag is process-wide and is put back at the end for later tests.
    GetGraphicsCaps().has32BitIndexBuffer = false;
    EXPECT_EQ(nullptr, device.GetQuadIndexBuffer(16385)) << "no 32-bit indices";
    EXPECT_EQ(small, device.GetQuadIndexBuffer(16384));
    GetGraphicsCaps().has32BitIndexBuffer = true;
}
} // namespace
