/*
 * Checks the compute side of the Metal graphics device against a shell Metal device whose journal
 * records the calls it receives. The dispatch tests build a program from a doubling kernel, make
 * it current, set constants or resources and dispatch, then compare the journalled encoder calls
 * and the device's binding tables with the inputs. They count and index those calls, so the
 * journal has to be enabled or cleared before the step under test. Stage-input layouts use a
 * second fixture that needs no device, and the pipeline cache is driven directly with keys built
 * in its test.
 */
#include <cstring>
#include <string>
#include <vector>
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Platform/Metal/MTLLibrary.h"
#include "Platform/Metal/MTLStateDescriptors.h"
#include "Platform/Metal/MTLStates.h"
#include "Runtime/GfxDevice/metal/BufferBindingsMetal.h"
#include "Runtime/GfxDevice/metal/BufferMetal.h"
#include "Runtime/GfxDevice/metal/TexturesMetal.h"
#include "Platform/Metal/MTLTexture.h"
#include <cstdio>
#include "Runtime/GfxDevice/metal/ComputePipelineCacheMetal.h"
#include "Runtime/GfxDevice/metal/GpuProgramMetal.h"
#include "Runtime/GfxDevice/metal/VertexDeclarationMetal.h"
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
    // strlen leaves out the terminating null, so the group sizes follow the last source character
    // directly and the result is strlen(source) + 12 bytes long.
    std::vector<uint8_t> data(source, source + strlen(source));
    const uint32_t group[3] = {x, y, z};
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(group);
    data.insert(data.end(), bytes, bytes + sizeof(group));
    return data;
}

// Owns the buffers made through MakeArgumentsBuffer. Programs, textures and the frame stay with
// each test, which destroys them and calls PresentFrame itself.
class MetalComputeTest : public MetalDeviceTest
{
protected:
    void TearDown() override
    {
        // Deletion goes through m_Device, so it has to come before the base fixture's teardown.
        for (GfxBuffer* buffer : m_Buffers)
            m_Device->DeleteBuffer(buffer);
        MetalDeviceTest::TearDown();
    }
    // The caller must hand the returned handle to DestroyComputeProgram. The name matters to tests
    // that read the log, since the device puts it into its messages.
    ComputeProgramHandle MakeComputeProgram(const char* source, uint32_t x, uint32_t y, uint32_t z, const char* name)
    {
        const std::vector<uint8_t> data = MetalComputeProgramData(source, x, y, z);
        return m_Device->CreateComputeProgram(data.data(), uint32_t(data.size()), name);
    }
    // Makes a 12-byte buffer of three group counts, the layout an indirect dispatch reads at
    // offset 0. Taking the array by reference accepts exactly three values and keeps
    // sizeof(groups) the size of the array, not of a pointer. Tests that only need some buffer
    // with an ID use it too.
    BufferMetal* MakeArgumentsBuffer(const uint32_t (&groups)[3])
    {
        GfxBufferDesc desc;
        desc.size = sizeof(groups);
        desc.target = kGfxBufferTargetCompute;
        desc.usage = kGfxBufferUsageStatic;
        GfxBuffer* buffer = m_Device->CreateBuffer(desc);
        // The fixture now owns the buffer, so a test must not delete it.
        m_Buffers.push_back(buffer);
        m_Device->UpdateBuffer(buffer, groups, 0);
        return static_cast<BufferMetal*>(buffer);
    }
    // Gives one string for each compute encoder call in call order: the selector, then a space and
    // the arguments if there are any. Calls on other receivers drop out, which lets tests expect
    // exact counts.
    std::vector<std::string> ComputeSelectors() const
    {
        std::vector<std::string> selectors;
        for (const MTLCall& call : m_Shell.device->journal())
            if (call.receiver == "MTLComputeCommandEncoder")
                selectors.push_back(call.selector + (call.arguments.empty() ? "" : " " + call.arguments));
        return selectors;
    }

    // Reads the device's own binding table instead of the journal, so it also shows a binding
    // whose encoder call has not gone out yet. An empty slot gives null.
    MTLBuffer* BoundComputeBuffer(int slot)
    {
        return m_Device->GetCommandContext().Bindings().GetBoundBuffer(kMetalStageCompute, slot);
    }

    std::vector<GfxBuffer*> m_Buffers;
};

// Valid indices run from 0 to 7, so 8 and -1 are the nearest refused values on either side. A slot
// holds a texture or a buffer, never both, and asking it for the other kind gives 0.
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

    // With a texture at 7 and a buffer at 0, the clear has to empty both kinds and both ends of
    // the range.
    m_Device->SetRandomWriteTargetBuffer(0, 4);
    m_Device->ClearRandomWriteTargets();
    EXPECT_FALSE(m_Device->HasActiveRandomWriteTarget());
    EXPECT_EQ(m_Device->GetRandomWriteTexture(7), 0u);
    EXPECT_EQ(m_Device->GetRandomWriteBuffer(0), 0u);
}

TEST_F(MetalComputeTest, DispatchRecordsThePipelineAndGroupsOnTheFrameEncoderAndEndsIt)
{
    // Declared first so that it is destroyed last, after the frame has been presented and the
    // other locals are gone.
    NSAutoreleasePool pool;
    m_Device->BeginFrame();
    ComputeProgramHandle program = MakeComputeProgram(kMetalComputeDoublingSource, 64, 1, 1, "Doubling");
    ASSERT_TRUE(program.IsValid());
    // Enabled only after the program exists, so the journal starts with the activation and the
    // dispatch.
    m_Shell.device->setJournalEnabled(true);
    m_Device->SetComputeProgramActive(program);
    m_Device->DispatchComputeProgram(program, 4, 1, 1);
    const std::vector<std::string> calls = ComputeSelectors();
    ASSERT_EQ(calls.size(), 3u) << MTLFormatCalls(m_Shell.device->journal());
    // rfind with position 0 matches only at the start of the string, so this is a prefix test. The
    // pipeline argument differs from run to run and is left out.
    EXPECT_EQ(calls[0].rfind("setComputePipelineState:", 0), 0u) << calls[0];
    // The first three numbers are the group counts given to the dispatch, the last three the group
    // size stored behind the kernel source: 4 groups of 64 threads, 256 in all.
    EXPECT_EQ(calls[1], "dispatchThreadgroups:threadsPerThreadgroup: 4 1 1 64 1 1");
    EXPECT_EQ(calls[2], "endEncoding");
    EXPECT_EQ(m_Device->GetCommandContext().GetOpenComputeEncoder(), nullptr);
    m_Device->DestroyComputeProgram(program);
    // Destroying a program also resets the caller's handle.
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
    // A size of 5 is less than the 12 bytes of group sizes alone, so no source can be split off
    // and library creation fails. The second source compiles, but it has no computeMain, the entry
    // point the device looks up.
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
        // Both cases leave the handle invalid, so destroying an invalid handle has to be accepted.
        m_Device->DestroyComputeProgram(program);
    }

    LogCapture capture;
    // 1024 * 2 * 1 gives the 2048 threads named in the warning, above the device's limit of 512.
    // Unlike the cases above, this leaves a usable program.
    ComputeProgramHandle big = MakeComputeProgram(kMetalComputeDoublingSource, 1024, 2, 1, "Wide");
    EXPECT_TRUE(big.IsValid()) << "an oversized group is still created";
    EXPECT_TRUE(capture.Contains("Metal: Compute shader (Wide) has 2048 threads in a threadgroup which is more than the "
                                 "supported max of 512 in this device"))
        << capture.Text();
    m_Device->DestroyComputeProgram(big);
}

TEST_F(MetalComputeTest, IndirectDispatchReadsCountsOnTheCpuAndSkipsZeroGroupsButEndsTheEncoder)
{
    // Without indirect arguments the device cannot hand the buffer to the encoder. It reads the
    // counts itself and issues a direct dispatch, which is what the selectors below show.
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
    // back() on an empty vector is undefined, so the test stops here if nothing was recorded.
    ASSERT_FALSE(calls.empty());
    for (const std::string& call : calls)
        EXPECT_EQ(call.find("dispatch"), std::string::npos) << call;
    EXPECT_EQ(calls.back(), "endEncoding");
    EXPECT_EQ(m_Device->GetCommandContext().GetOpenComputeEncoder(), nullptr);

    m_Shell.device->clearJournal();
    // The previous dispatch ended its encoder, so the program is made current again and the
    // pipeline goes out anew. That makes three calls: pipeline, dispatch, end.
    m_Device->SetComputeProgramActive(program);
    m_Device->DispatchComputeProgramIndirect(program, someID, 0);
    calls = ComputeSelectors();
    ASSERT_EQ(calls.size(), 3u) << MTLFormatCalls(m_Shell.device->journal());
    // The counts 2 3 1 come from the buffer's contents, the size 64 1 1 from the program.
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

// Four entries go through one call, each taking a different path. A bind point with its top bit
// set names a caller's buffer, while a plain slot number copies a range of the values into an
// arena of the device.
TEST_F(MetalComputeTest, ConstantBuffersTakeTheirValuesAndCallerBuffersBindAtOnce)
{
    NSAutoreleasePool pool;
    m_Device->BeginFrame();
    ComputeProgramHandle program = MakeComputeProgram(kMetalComputeDoublingSource, 64, 1, 1, "Doubling");
    ASSERT_TRUE(program.IsValid());
    const uint32_t groups[3] = {1, 1, 1};
    BufferMetal* own = MakeArgumentsBuffer(groups);
    float values[16];
    for (int i = 0; i < 16; ++i)
        values[i] = float(i);
    // Entry 0 skipped, 1 the caller's buffer at slot 5, 2 reaching past the values, 3 a
    // constant buffer at slot 4 from byte 16.
    ComputeConstantBufferHandle handles[4] = {};
    // The object field carries the buffer's ID as an integer, not an address, so it must not be
    // dereferenced.
    handles[1].object = reinterpret_cast<void*>(uintptr_t(own->GetComputeBufferID()));
    // Sizes, offsets and bind points are parallel arrays indexed by entry. Entry 2 covers bytes 48
    // to 80 of 64 and is refused, while entry 3 covers 16 to 32 and fits.
    const uint32_t sizes[4] = {16, 16, 32, 16};
    const uint32_t offsets[4] = {0, 8, 48, 16};
    const int bindPoints[4] = {-1, static_cast<int>(0x80000005u), 3, 4};
    m_Device->SetComputeProgramActive(program);
    m_Shell.device->setJournalEnabled(true);
    LogCapture capture;
    m_Device->UpdateComputeConstantBuffers(4, handles, 0xF, sizeof(values), reinterpret_cast<const uint8_t*>(values),
                                           sizes, offsets, bindPoints);
    EXPECT_TRUE(capture.Contains("Metal: compute constant buffer 2 (32 bytes at 48) lies outside its 64 bytes of values"))
        << capture.Text();

    const BufferBindingsMetal& bindings = m_Device->GetCommandContext().Bindings();
    // An entry's key holds its index in the low 32 bits and its size in the high 32, so index 3
    // with 16 bytes is 3 | (16 << 32).
    EXPECT_EQ(bindings.FindConstantBuffer(0 | (uint64_t(16) << 32)), -1) << "a skipped entry declares nothing";
    EXPECT_EQ(bindings.FindConstantBuffer(2 | (uint64_t(32) << 32)), -1) << "a refused entry declares nothing";
    const int entry = bindings.FindConstantBuffer(3 | (uint64_t(16) << 32));
    ASSERT_GE(entry, 0);
    EXPECT_EQ(bindings.GetEntry(entry).bindIndex[kMetalStageCompute], 4);
    ASSERT_NE(bindings.GetEntryBytes(entry), nullptr);
    // Byte 16 is the fifth float, so the entry must hold 4, 5, 6 and 7.
    EXPECT_EQ(memcmp(bindings.GetEntryBytes(entry), values + 4, 16), 0);

    // The caller's buffer went out at once, at its offset; the constant buffer waits for the
    // resources' flush.
    const std::vector<std::string> calls = ComputeSelectors();
    char expected[96];
    // The buffer may sit inside a larger allocation, so the encoder gets its base offset plus the
    // entry's own 8 bytes.
    snprintf(expected, sizeof(expected), "setBuffer:offset:atIndex: %p %u 5", static_cast<void*>(own->GetMTLBuffer()),
             own->GetBaseOffset() + 8);
    ASSERT_EQ(calls.size(), 1u) << MTLFormatCalls(m_Shell.device->journal());
    EXPECT_EQ(calls[0], expected);
    // The table already names the arena's buffer at slot 4 although the journal holds no call for
    // it.
    EXPECT_EQ(bindings.GetBoundBuffer(kMetalStageCompute, 4), bindings.GetArena(int(bindings.GetEntry(entry).arena)).allocation.buffer);
    m_Device->DispatchComputeProgram(program, 1, 1, 1);
    m_Device->DestroyComputeProgram(program);
    m_Device->PresentFrame();
}

// One set of bindings mixes valid IDs with a texture ID of 0 and an unknown buffer ID, to show
// that bad entries are passed over while their neighbours still bind.
TEST_F(MetalComputeTest, ResourcesBindTexturesImagesAndBuffersSkippingUnknownIDs)
{
    NSAutoreleasePool pool;
    m_Device->BeginFrame();
    ComputeProgramHandle program = MakeComputeProgram(kMetalComputeDoublingSource, 64, 1, 1, "Doubling");
    ASSERT_TRUE(program.IsValid());
    const TextureID sampled = 901, written = 902;
    // 2048 bytes cover the larger upload: three levels of a 16x16 RGBA8 texture take 1024 + 256 +
    // 64 = 1344.
    std::vector<uint8_t> pixels(16 * 16 * 4 * 2, 0x40);
    m_Device->UploadTexture2D(sampled, 2, pixels.data(), int(pixels.size()), 16, 16, kFormatRGBA8_UNorm, 1, 0);
    m_Device->UploadTexture2D(written, 2, pixels.data(), int(pixels.size()), 16, 16, kFormatRGBA8_UNorm, 3, 0);
    const uint32_t groups[3] = {1, 1, 1};
    BufferMetal* readBuffer = MakeArgumentsBuffer(groups);
    BufferMetal* writeBuffer = MakeArgumentsBuffer(groups);

    // The tables below are read by column: index i in each array of a group describes one binding.
    // Column 0 of the textures is the sampled texture at texture slot 1 with sampler slot 0.
    const uint32_t textureIDs[2] = {sampled, 0};
    const int32_t textureDims[2] = {2, 2};
    const int32_t textureSlots[2] = {1, 6};
    const int32_t samplerSlots[2] = {0, 6};
    const uint32_t readHandles[2] = {readBuffer->GetComputeBufferID(), 77777};
    const int32_t readSlots[2] = {2, 3};
    const uint32_t imageBuffers[2] = {0, writeBuffer->GetComputeBufferID()};
    const uint32_t imageTextures[2] = {written, 0};
    const int32_t imageDims[2] = {2, 0};
    const uint8_t imageMips[2] = {1, 0};
    // Image 0 is a texture, has the top bit set and lands in texture slot 2. Image 1 is a buffer
    // and lands in buffer slot 0.
    const uint32_t imageSlots[2] = {0x80000002u, 0};
    // The struct stores pointers into the arrays above, so they have to stay alive until the last
    // UpdateComputeResources call. Signed tables pass through uint32_t pointers of the same width.
    ComputeResourceBindings r;
    r.textureCount = 2;
    r.textureValues[0] = textureIDs;
    r.textureValues[1] = reinterpret_cast<const uint32_t*>(textureDims);
    r.textureValues[2] = reinterpret_cast<const uint32_t*>(textureSlots);
    r.textureValues[3] = reinterpret_cast<const uint32_t*>(samplerSlots);
    r.constantCount = 2;
    r.constantValues[0] = readHandles;
    r.constantValues[1] = reinterpret_cast<const uint32_t*>(readSlots);
    r.imageCount = 2;
    r.imageValues[0] = imageBuffers;
    r.imageValues[1] = imageTextures;
    r.imageValues[2] = reinterpret_cast<const uint32_t*>(imageDims);
    r.imageFlags = imageMips;
    r.imageMoreValues = imageSlots;

    // Without a current program nothing is bound.
    m_Shell.device->setJournalEnabled(true);
    m_Device->UpdateComputeResources(r);
    EXPECT_TRUE(ComputeSelectors().empty());

    m_Device->SetComputeProgramActive(program);
    // Cleared after the activation, so the pipeline call checked below must come from
    // UpdateComputeResources itself.
    m_Shell.device->clearJournal();
    LogCapture capture;
    m_Device->UpdateComputeResources(r);
    const TexturesMetal& textures = m_Device->GetTextures();
    MTLTexture* sampledTexture = textures.GetBoundTexture(kMetalStageCompute, 1);
    MTLTexture* image = textures.GetBoundTexture(kMetalStageCompute, 2);
    ASSERT_NE(sampledTexture, nullptr);
    EXPECT_EQ(sampledTexture->width(), 16u);
    EXPECT_NE(textures.GetBoundSampler(kMetalStageCompute, 0), nullptr);
    EXPECT_EQ(textures.GetBoundTexture(kMetalStageCompute, 6), nullptr) << "texture ID 0 binds nothing";
    ASSERT_NE(image, nullptr);
    // The entry asks for mip 1. A view of that level alone would report one level, but the whole
    // texture reports 3.
    EXPECT_EQ(image->mipmapLevelCount(), 3u) << "a texture the GPU cannot write is bound whole";
    EXPECT_NE(image, sampledTexture);

    const std::vector<std::string> calls = ComputeSelectors();
    std::string all;
    for (const std::string& call : calls)
        all += call + "\n";
    // The pipeline has to reach the encoder ahead of the resources.
    EXPECT_EQ(calls.front().rfind("setComputePipelineState:", 0), 0u) << all;
    EXPECT_NE(all.find("setTexture"), std::string::npos) << all;
    EXPECT_EQ(BoundComputeBuffer(0), writeBuffer->GetMTLBuffer());
    EXPECT_EQ(BoundComputeBuffer(2), readBuffer->GetMTLBuffer());
    EXPECT_EQ(BoundComputeBuffer(3), nullptr) << "an unknown buffer ID is skipped";
    // Only the buffer bound through the image list counts as written by the GPU. The one from the
    // constant list is read only and must stay unmarked.
    EXPECT_TRUE(writeBuffer->m_GpuWritten);
    EXPECT_FALSE(readBuffer->m_GpuWritten);
    // Skipped IDs leave no message in the log.
    EXPECT_EQ(capture.Text(), "");
    m_Device->DispatchComputeProgram(program, 1, 1, 1);
    m_Device->DeleteTexture(sampled);
    m_Device->DeleteTexture(written);
    m_Device->DestroyComputeProgram(program);
    m_Device->PresentFrame();
}

// Position (3 floats, stream 0) read as attribute 0, colour (4 bytes, stream 1) as attribute 3;
// stream 2 has no channel the program reads.
class MetalComputeStageInputTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        VertexChannelsInfo layout = {};
        // Each channel gives its stream, byte offset, format and component count, so channel 2 is
        // four components at byte 4 of stream 1.
        layout.channels[0] = {0, 0, 0, 3};
        layout.channels[2] = {1, 4, 2, 4};
        layout.channels[3] = {2, 0, 0, 2};
        m_Declaration = new VertexDeclarationMetal(layout);
        // Indexed by channel, with the attribute number as value; -1 marks a channel the program
        // does not read. The mask passed below must name the same channels, here 0 and 2.
        int32_t inputs[kShaderChannelCount];
        for (int32_t& input : inputs)
            input = -1;
        inputs[0] = 0;
        inputs[2] = 3;
        m_Program.SetVertexInputs((1 << 0) | (1 << 2), inputs);
    }
    void TearDown() override { delete m_Declaration; }
    // The kernel is null because the layout depends only on the other fields. The key points at
    // the fixture's program and declaration, so it must not outlive the test. Streams without a
    // listed stride keep the default of MakeComputePipelineKeyMetal.
    ComputePipelineKeyMetal Key(int32_t indexType, std::initializer_list<uint8_t> strides) const
    {
        ComputePipelineKeyMetal key = MakeComputePipelineKeyMetal(nullptr);
        key.vertexProgram = &m_Program;
        key.declaration = m_Declaration;
        key.indexType = indexType;
        // Stream s is bound at buffer 5 + s, so streams 0, 1 and 2 land in slots 5, 6 and 7, and
        // slot 4 is left for the indices.
        key.firstBufferIndex = 5;
        int i = 0;
        for (uint8_t stride : strides)
            key.strides[i++] = stride;
        return key;
    }

    GpuProgramMetal m_Program;
    VertexDeclarationMetal* m_Declaration = nullptr;
};

TEST_F(MetalComputeStageInputTest, StreamLayoutsFollowStrideAndIndexing)
{
    struct Case
    {
        int32_t indexType;
        uint8_t stride0;
        uint64_t wantStride;
        MTLStepFunction wantStep;
        uint64_t wantRate;
    };
    // An index type is the index size in bytes, with 0 for no indices. Indexing changes only the
    // step function. A zero stride gives a constant step with rate 0, so all threads read the same
    // element, and the layout still gets a stride of 16.
    const Case cases[] = {
        {0, 12, 12, MTLStepFunctionThreadPositionInGridX, 1},
        {2, 12, 12, MTLStepFunctionThreadPositionInGridXIndexed, 1},
        {4, 12, 12, MTLStepFunctionThreadPositionInGridXIndexed, 1},
        {0, 0, 16, MTLStepFunctionConstant, 0},
    };
    for (const Case& c : cases)
    {
        MTLStageInputOutputValues values;
        BuildComputeStageInputMetal(Key(c.indexType, {c.stride0, 4, 8}), values);
        const MTLBufferLayoutValues& layout = values.layouts[5];
        EXPECT_EQ(layout.stride, c.wantStride) << c.indexType << " " << int(c.stride0);
        EXPECT_EQ(layout.stepFunction, c.wantStep) << c.indexType << " " << int(c.stride0);
        EXPECT_EQ(layout.stepRate, c.wantRate) << c.indexType << " " << int(c.stride0);
        EXPECT_EQ(values.attributes[0].bufferIndex, 5u);
        EXPECT_EQ(values.attributes[3].bufferIndex, 6u);
        EXPECT_EQ(values.attributes[3].offset, 4u);
        EXPECT_EQ(values.layouts[6].stride, 4u);
        // Stream 2 is bound but no channel the program reads lies in it.
        EXPECT_EQ(values.layouts[7].stride, 0u);
        if (c.indexType == 4)
        {
            EXPECT_EQ(values.indexType, MTLIndexTypeUInt32);
            EXPECT_EQ(values.indexBufferIndex, 4u) << "the index buffer sits one slot below the streams";
        }
        else if (c.indexType == 2)
            EXPECT_EQ(values.indexType, MTLIndexTypeUInt16);
        else
            EXPECT_EQ(values.indexBufferIndex, 0u);
    }

    MTLStageInputOutputValues unbound;
    // The program reads channel 2 from stream 1, yet the unused marker in that stream's stride
    // wins and slot 6 stays empty.
    BuildComputeStageInputMetal(Key(0, {12, kComputePipelineUnusedStream}), unbound);
    EXPECT_EQ(unbound.layouts[6].stride, 0u) << "an unbound stream gets no layout";
}

// The whole key selects the state, so a change in any tested field gives a new entry, and a null
// result is an entry like the others.
TEST_F(MetalComputeTest, PipelineCacheMakesOneStatePerKeyAndCachesAFailure)
{
    NSAutoreleasePool pool;
    MTLLibrary* library =
        CreateLibraryFromSource(kMetalComputeDoublingSource, strlen(kMetalComputeDoublingSource), kMetalIdentityRemapKey);
    ASSERT_NE(library, nullptr);
    MTLFunction* kernel = library->newFunctionWithName("computeMain");
    ASSERT_NE(kernel, nullptr);
    ComputePipelineCacheMetal cache;
    ComputePipelineKeyMetal key = MakeComputePipelineKeyMetal(kernel);
    MTLComputePipelineState* plain = cache.Get(m_Device->GetMTLDevice(), key);
    ASSERT_NE(plain, nullptr);
    EXPECT_FALSE(plain->descriptor().hasStageInputDescriptor) << "a kernel alone has no stage input";
    EXPECT_EQ(cache.Get(m_Device->GetMTLDevice(), key), plain);
    // The kernel stays the same; only the stride differs from the first key.
    key.strides[0] = 12;
    MTLComputePipelineState* strided = cache.Get(m_Device->GetMTLDevice(), key);
    EXPECT_NE(strided, plain) << "a different stride is a different pipeline";
    EXPECT_EQ(cache.Size(), 2u);
    // Erasing goes by state, not by key, and leaves the strided entry in place.
    cache.EraseState(plain);
    EXPECT_EQ(cache.Size(), 1u);

    // A function that is no kernel: printed once, cached as null.
    const char vertexSource[] = "vertex float4 vmain() { return float4(0); }\n";
    MTLLibrary* vertexLibrary = CreateLibraryFromSource(vertexSource, strlen(vertexSource), kMetalIdentityRemapKey);
    ASSERT_NE(vertexLibrary, nullptr);
    MTLFunction* notKernel = vertexLibrary->newFunctionWithName("vmain");
    ASSERT_NE(notKernel, nullptr);
    LogCapture capture;
    // A vertex function compiles and can be fetched from its library, so the failure comes only
    // when the pipeline is made.
    const ComputePipelineKeyMetal bad = MakeComputePipelineKeyMetal(notKernel);
    EXPECT_EQ(cache.Get(m_Device->GetMTLDevice(), bad), nullptr);
    EXPECT_EQ(cache.Get(m_Device->GetMTLDevice(), bad), nullptr);
    EXPECT_TRUE(capture.Contains("Metal: Error creating compute pipeline state: ")) << capture.Text();
    const std::string text = capture.Text();
    // The first and last match are at the same position only if the text occurs once, so the
    // second Get came from the cache.
    EXPECT_EQ(text.find("Error creating"), text.rfind("Error creating")) << "the failure is not retried";
    // newFunctionWithName returns an owned reference, which the test has to give back.
    kernel->release();
    notKernel->release();
    cache.Clear();
}
} // namespace
