#include <cstring>
#include <string>
#include <vector>
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/metal/BufferMetal.h"
#include "Runtime/GfxDevice/metal/Tests/MetalDeviceTest.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
// A kernel writing 2 * i at each thread's index.
const char kMetalComputeDoublingSource[] =
    "#include <metal_stdlib>\n"
    "using namespace metal;\n"
    "kernel void computeMain(device uint* data [[buffer(0)]], uint i [[thread_position_in_grid]]) { data[i] = 2 * i; }\n";

// Program data: the source followed by the thread-group size.
std::vector<uint8_t> MetalComputeProgramData(const char* source, uint32_t x, uint32_t y, uint32_t z)
{
    std::vector<uint8_t> data(source, source + strlen(source));
    const uint32_t group[3] = {x, y, z};
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(group);
    data.insert(data.end(), bytes, bytes + sizeof(group));
    return data;
}

class MetalComputeTest : public MetalDeviceTest
{
protected:
    void TearDown() override
    {
        for (GfxBuffer* buffer : m_Buffers)
            m_Device->DeleteBuffer(buffer);
        MetalDeviceTest::TearDown();
    }
    ComputeProgramHandle MakeComputeProgram(const char* source, uint32_t x, uint32_t y, uint32_t z, const char* name)
    {
        const std::vector<uint8_t> data = MetalComputeProgramData(source, x, y, z);
        return m_Device->CreateComputeProgram(data.data(), uint32_t(data.size()), name);
    }
    BufferMetal* MakeArgumentsBuffer(const uint32_t (&groups)[3])
    {
        GfxBufferDesc desc;
        desc.size = sizeof(groups);
        desc.target = kGfxBufferTargetCompute;
        desc.usage = kGfxBufferUsageStatic;
        GfxBuffer* buffer = m_Device->CreateBuffer(desc);
        m_Buffers.push_back(buffer);
        m_Device->UpdateBuffer(buffer, groups, 0);
        return static_cast<BufferMetal*>(buffer);
    }
    std::vector<std::string> ComputeSelectors() const
    {
        std::vector<std::string> selectors;
        for (const MTLCall& call : m_Shell.device->journal())
            if (call.receiver == "MTLComputeCommandEncoder")
                selectors.push_back(call.selector + (call.arguments.empty() ? "" : " " + call.arguments));
        return selectors;
    }

    std::vector<GfxBuffer*> m_Buffers;
};

TEST_F(MetalComputeTest, RandomWriteTargetsKeepOneResourcePerIndexAndRefuseIndicesPastSeven)
{
    EXPECT_FALSE(m_Device->HasActiveRandomWriteTarget());
    {
        LogCapture capture;
        m_Device->SetRandomWriteTargetTexture(8, 5);
        m_Device->SetRandomWriteTargetBuffer(-1, 6);
        EXPECT_TRUE(capture.Contains("Random write target index out of bounds")) << capture.Text();
    }
    EXPECT_FALSE(m_Device->HasActiveRandomWriteTarget()) << "a refused index changes nothing";

    m_Device->SetRandomWriteTargetTexture(7, 5);
    EXPECT_TRUE(m_Device->HasActiveRandomWriteTarget());
    EXPECT_EQ(m_Device->GetRandomWriteTexture(7), 5u);

    // A buffer where a texture was clears the texture, and the other way round.
    m_Device->SetRandomWriteTargetBuffer(7, 9);
    EXPECT_EQ(m_Device->GetRandomWriteTexture(7), 0u);
    EXPECT_EQ(m_Device->GetRandomWriteBuffer(7), 9u);
    m_Device->SetRandomWriteTargetTexture(7, 3);
    EXPECT_EQ(m_Device->GetRandomWriteBuffer(7), 0u);
    EXPECT_EQ(m_Device->GetRandomWriteTexture(7), 3u);

    m_Device->SetRandomWriteTargetBuffer(0, 4);
    m_Device->ClearRandomWriteTargets();
    EXPECT_FALSE(m_Device->HasActiveRandomWriteTarget());
    EXPECT_EQ(m_Device->GetRandomWriteTexture(7), 0u);
    EXPECT_EQ(m_Device->GetRandomWriteBuffer(0), 0u);
}

TEST_F(MetalComputeTest, DispatchRecordsThePipelineAndGroupsOnTheFrameEncoderAndEndsIt)
{
    NSAutoreleasePool pool;
    m_Device->BeginFrame();
    ComputeProgramHandle program = MakeComputeProgram(kMetalComputeDoublingSource, 64, 1, 1, "Doubling");
    ASSERT_TRUE(program.IsValid());
    m_Shell.device->setJournalEnabled(true);
    m_Device->SetComputeProgramActive(program);
    m_Device->DispatchComputeProgram(program, 4, 1, 1);
    const std::vector<std::string> calls = ComputeSelectors();
    ASSERT_EQ(calls.size(), 3u) << MTLFormatCalls(m_Shell.device->journal());
    EXPECT_EQ(calls[0].rfind("setComputePipelineState:", 0), 0u) << calls[0];
    EXPECT_EQ(calls[1], "dispatchThreadgroups:threadsPerThreadgroup: 4 1 1 64 1 1");
    EXPECT_EQ(calls[2], "endEncoding");
    EXPECT_EQ(m_Device->GetCommandContext().GetOpenComputeEncoder(), nullptr);
    m_Device->DestroyComputeProgram(program);
    EXPECT_FALSE(program.IsValid());
    m_Device->PresentFrame();
}

TEST_F(MetalComputeTest, ProgramDataIsRefusedWithTheReasonAndOversizedGroupsOnlyWarn)
{
    struct Case
    {
        std::string source;
        uint32_t size; // 0: the whole data
        bool created;
        const char* message;
    };
    const Case cases[] = {
        {kMetalComputeDoublingSource, 5, false, "Metal: Failed to create compute library"},
        {"kernel void otherMain(uint i [[thread_position_in_grid]]) {}\n", 0, false,
         "Metal: Failed to get shader entry point"},
    };
    for (const Case& c : cases)
    {
        std::vector<uint8_t> data = MetalComputeProgramData(c.source.c_str(), 8, 8, 1);
        LogCapture capture;
        ComputeProgramHandle program =
            m_Device->CreateComputeProgram(data.data(), c.size != 0 ? c.size : uint32_t(data.size()), "Case");
        EXPECT_EQ(program.IsValid(), c.created) << c.source;
        EXPECT_TRUE(capture.Contains(c.message)) << capture.Text();
        m_Device->DestroyComputeProgram(program);
    }

    LogCapture capture;
    ComputeProgramHandle big = MakeComputeProgram(kMetalComputeDoublingSource, 1024, 2, 1, "Wide");
    EXPECT_TRUE(big.IsValid()) << "an oversized group is still created";
    EXPECT_TRUE(capture.Contains("Metal: Compute shader (Wide) has 2048 threads in a threadgroup which is more than the "
                                 "supported max of 512 in this device"))
        << capture.Text();
    m_Device->DestroyComputeProgram(big);
}

TEST_F(MetalComputeTest, IndirectDispatchReadsCountsOnTheCpuAndSkipsZeroGroupsButEndsTheEncoder)
{
    GetGraphicsCaps().metalCaps.hasIndirectArguments = false;
    NSAutoreleasePool pool;
    m_Device->BeginFrame();
    ComputeProgramHandle program = MakeComputeProgram(kMetalComputeDoublingSource, 64, 1, 1, "Doubling");
    ASSERT_TRUE(program.IsValid());
    const uint32_t none[3] = {0, 0, 0};
    const uint32_t some[3] = {2, 3, 1};
    const ComputeBufferID noneID = MakeArgumentsBuffer(none)->GetComputeBufferID();
    const ComputeBufferID someID = MakeArgumentsBuffer(some)->GetComputeBufferID();
    m_Shell.device->setJournalEnabled(true);

    m_Device->SetComputeProgramActive(program);
    m_Device->DispatchComputeProgramIndirect(program, noneID, 0);
    std::vector<std::string> calls = ComputeSelectors();
    ASSERT_FALSE(calls.empty());
    for (const std::string& call : calls)
        EXPECT_EQ(call.find("dispatch"), std::string::npos) << call;
    EXPECT_EQ(calls.back(), "endEncoding");
    EXPECT_EQ(m_Device->GetCommandContext().GetOpenComputeEncoder(), nullptr);

    m_Shell.device->clearJournal();
    m_Device->SetComputeProgramActive(program);
    m_Device->DispatchComputeProgramIndirect(program, someID, 0);
    calls = ComputeSelectors();
    ASSERT_EQ(calls.size(), 3u) << MTLFormatCalls(m_Shell.device->journal());
    EXPECT_EQ(calls[1], "dispatchThreadgroups:threadsPerThreadgroup: 2 3 1 64 1 1");

    // An ID no buffer has dispatches nothing and still ends the encoder.
    m_Shell.device->clearJournal();
    m_Device->SetComputeProgramActive(program);
    m_Device->DispatchComputeProgramIndirect(program, someID + 1000, 0);
    calls = ComputeSelectors();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back(), "endEncoding");
    m_Device->DestroyComputeProgram(program);
    m_Device->PresentFrame();
}
} // namespace
