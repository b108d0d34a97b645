// Compute buffers on the null device: target flags by type, data in
// and out with ranges checked, counters only for append and counter buffers, counter copies, the
// list of live buffers; and the start-up keys of the engine's own constant buffers.
#include <gtest/gtest.h>
#include <vector>
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Shaders/BuiltinConstantBufferKeys.h"
#include "Runtime/Shaders/ComputeBuffer.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/Tests/ShaderTestEngine.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
// Installs a null device that counts the calls reaching it, and turns compute support on, without
// which a buffer gets no device object. Both are process-wide, so they are undone after each test.
class ComputeBufferTest : public ShaderTestEngine
{
protected:
    void SetUp() override
    {
        ShaderTestEngine::SetUp();
        // Saved before the compute bit is added, so that TearDown also undoes what a test itself
        // clears.
        m_SavedFlags = GetGraphicsCaps().shaderCapsFlags;
        GetGraphicsCaps().shaderCapsFlags |= kShaderCapsCompute;
        SetGfxDevice(&m_Device);
    }
    void TearDown() override
    {
        // The device is a member of the fixture, so the global pointer must be cleared before the
        // fixture goes away.
        SetGfxDevice(nullptr);
        GetGraphicsCaps().shaderCapsFlags = m_SavedFlags;
        ShaderTestEngine::TearDown();
    }
    NullGfxDevice m_Device;
    uint32_t m_SavedFlags = 0;
};
} // namespace

// Append is 0x40 and counter 0x80, and each also gets the structured bit 0x10 unless raw is asked
// for: append alone is 0x50, raw with append 0x60. Constant and indirect buffers stand without it;
// indirect has it when the type names it, as 0x110.
TEST(ComputeBufferFlags, TypesGiveTheirTargetsWithStructuredAsTheDefault)
{
    struct Case
    {
        uint32_t type;
        uint32_t target;
    } const kCases[] = {
        {ComputeBuffer::kTypeDefault, 0x10},
        {ComputeBuffer::kTypeRaw, 0x20},
        {ComputeBuffer::kTypeAppend, 0x50},
        {ComputeBuffer::kTypeCounter, 0x90},
        {ComputeBuffer::kTypeConstant, 0x200},
        {ComputeBuffer::kTypeStructured, 0x10},
        {ComputeBuffer::kTypeIndirectArguments, 0x100},
        {ComputeBuffer::kTypeRaw | ComputeBuffer::kTypeAppend, 0x60},
        {ComputeBuffer::kTypeIndirectArguments | ComputeBuffer::kTypeStructured, 0x110},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(c.target, ComputeBuffer::GetTargetFlags(c.type)) << c.type;
}

TEST_F(ComputeBufferTest, DataGoesInAndOutWithinTheBuffer)
{
    // 16 elements of 4 bytes make the 64 bytes that the ranges below are checked against.
    ComputeBuffer buffer(16, 4, ComputeBuffer::kTypeDefault, 0);
    ASSERT_NE(nullptr, buffer.GetGfxBuffer());
    EXPECT_NE(0u, buffer.GetBufferID());
    EXPECT_EQ(64u, buffer.GetGfxBuffer()->GetSize());
    std::vector<uint32_t> values(16);
    for (uint32_t i = 0; i < 16; ++i)
        values[i] = i * 11;
    buffer.SetData(values.data(), 64, 0);
    std::vector<uint32_t> back(16, 0);
    buffer.GetData(back.data(), 64, 0);
    EXPECT_EQ(1u, m_Device.CountCalls("SetComputeBufferData"));
    EXPECT_EQ(1u, m_Device.CountCalls("GetComputeBufferData"));

    LogCapture capture;
    // The offset alone is inside the buffer, but 60 + 8 = 68 passes its end at 64.
    buffer.SetData(values.data(), 8, 60);
    EXPECT_TRUE(capture.Contains("8 bytes at 60 are outside the buffer of 64 bytes")) << capture.Text();
    // Adding 4 to this offset in 64 bits wraps around to 3, which would look like a valid end. The
    // range check has to refuse it all the same.
    buffer.GetData(back.data(), 4, UINT64_MAX);
    EXPECT_TRUE(capture.Contains("ComputeBuffer.GetData"));
    EXPECT_EQ(1u, m_Device.CountCalls("SetComputeBufferData")) << "refused ranges reach no device";
    EXPECT_EQ(1u, m_Device.CountCalls("GetComputeBufferData"));
}

TEST_F(ComputeBufferTest, CountersBelongToAppendAndCounterBuffers)
{
    ComputeBuffer plain(4, 4, ComputeBuffer::kTypeDefault, 0);
    ComputeBuffer append(4, 4, ComputeBuffer::kTypeAppend, 0);
    ComputeBuffer target(4, 4, ComputeBuffer::kTypeRaw, 0);
    // A buffer without a counter ignores the call before it reaches the device, so the count stays
    // 0.
    plain.SetCounterValue(3);
    EXPECT_EQ(0u, m_Device.CountCalls("SetComputeBufferCounter"));
    append.SetCounterValue(3);
    EXPECT_EQ(1u, m_Device.CountCalls("SetComputeBufferCounter"));

    LogCapture capture;
    // An offset of 6 is reported but not refused, unlike a bad data range: the device still
    // receives the copy.
    ComputeBuffer::CopyCount(&append, &target, 6);
    EXPECT_TRUE(capture.Contains("dstOffsetBytes must be a multiple of 4"));
    EXPECT_EQ(1u, m_Device.CountCalls("CopyComputeBufferCount")) << "the copy still happens";
    ComputeBuffer::CopyCount(&plain, &target, 0);
    EXPECT_EQ(1u, m_Device.CountCalls("CopyComputeBufferCount")) << "a buffer without a counter copies nothing";
}

TEST_F(ComputeBufferTest, LiveBuffersAreListedAndNoneIsMadeWithoutCompute)
{
    // Walks the list that live buffers are linked into.
    auto count = []
    {
        int n = 0;
        for (ComputeBuffer* b = ComputeBuffer::GetFirst(); b != nullptr; b = b->GetNext())
            ++n;
        return n;
    };
    // Buffers made elsewhere may already be in the list, so the checks compare with this count and
    // not with 0.
    const int before = count();
    {
        ComputeBuffer a(1, 4, 0, 0);
        // On the heap, so that it can be destroyed between its neighbours. The other two must stay
        // reachable after it is unlinked: before + 3 becomes before + 2.
        ComputeBuffer* b = new ComputeBuffer(1, 4, 0, 0);
        ComputeBuffer c(1, 4, 0, 0);
        EXPECT_EQ(before + 3, count());
        delete b;
        EXPECT_EQ(before + 2, count()) << "a buffer in the middle leaves the list";
    }
    EXPECT_EQ(before, count());

    // Clears just the compute bit; TearDown puts the saved flags back. The object can still be
    // constructed, but it has no device buffer and its ID is 0.
    GetGraphicsCaps().shaderCapsFlags &= ~uint32_t(kShaderCapsCompute);
    ComputeBuffer none(4, 4, 0, 0);
    EXPECT_EQ(nullptr, none.GetGfxBuffer());
    EXPECT_EQ(0u, none.GetBufferID());
    none.SetData(&before, 4, 0); // nothing to write into
}

TEST_F(ComputeBufferTest, TheEngineConstantBufferKeysHoldNameAndSize)
{
    struct Case
    {
        int which;
        const char* name;
        uint32_t size;
    } const kCases[] = {
        {kBuiltinCBStereoGlobals, "TevraStereoGlobals", 1088},
        {kBuiltinCBStereoGlobalsLeftRight, "TevraStereoGlobals_LeftRight", 1088},
        {kBuiltinCBStereoEyeIndex, "TevraStereoEyeIndex", 16},
        {kBuiltinCBEyeIndexLeft, "TevraEyeIndex_Left", 16},
        {kBuiltinCBEyeIndexRight, "TevraEyeIndex_Right", 16},
        {kBuiltinCBStereoEyeIndices, "TevraStereoEyeIndices", 32},
        {kBuiltinCBStereoEyeIndicesLeftRight, "TevraStereoEyeIndices_LeftRight", 32},
        {kBuiltinCBDrawCallInfo, "TevraDrawCallInfo", 16},
    };
    for (const Case& c : kCases)
    {
        // A key packs two values: the size in bytes in the upper 32 bits and the name's index in
        // the lower 32. For the stereo globals, key >> 32 is 1088. The index depends on the name
        // table, so it is looked up and not written as a number.
        const uint64_t key = GetBuiltinConstantBufferKey(c.which);
        EXPECT_EQ(c.size, uint32_t(key >> 32)) << c.name;
        EXPECT_EQ(FastPropertyName::FromName(c.name).index, int32_t(uint32_t(key))) << c.name;
    }
    // An index just past the last buffer and a negative one both give key 0, which no row above
    // has, since their sizes are above zero.
    EXPECT_EQ(0u, GetBuiltinConstantBufferKey(kBuiltinConstantBufferCount));
    EXPECT_EQ(0u, GetBuiltinConstantBufferKey(-1));
}
