/*
 * Checks how draw state becomes Metal pipeline states and encoder calls. The first tests build a
 * key from programs, attachment formats, a blend record, a vertex declaration and strides, and
 * read the descriptor of the pipeline it yields. The later ones send draws through the device and
 * compare the test shell's call journal or draw log with the expected calls. Such a test begins a
 * frame, sets the programs, turns recording on and draws, and it presents the frame before it
 * deletes the buffers that the draws used. A fixture shared by all the tests owns the programs and
 * the blend state that the keys point to.
 */
#include <gtest/gtest.h>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>
#include "Platform/Foundation/NSAutoreleasePool.h"
#include "Platform/Metal/MTLDevice.h"
#include "Platform/Metal/MTLFence.h"
#include "Platform/Metal/MTLStates.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Platform/Metal/MTLCommandEncoder.h"
#include "Platform/Metal/MTLCommandQueue.h"
#include "Platform/Metal/MTLBuffer.h"
#include "Runtime/GfxDevice/metal/BufferMetal.h"
#include "Runtime/GfxDevice/DrawBuffersRange.h"
#include "Runtime/GfxDevice/GfxBatchDescription.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GfxRenderStateDescriptions.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/metal/GpuProgramMetal.h"
#include "Runtime/GfxDevice/metal/MetalPipelineCache.h"
#include "Runtime/GfxDevice/metal/RenderPipelineCacheMetal.h"
#include "Runtime/GfxDevice/metal/VertexDeclarationMetal.h"
#include "Runtime/GfxDevice/metal/Tests/MetalDeviceTest.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
// Both shaders return constants and read no buffers, so a test can bind them without parameters.
// The entry names must match those that SetUp passes to MakeProgram.
const char kPipelineTestVertex[] = "vertex float4 vmain(uint id [[vertex_id]]) { return float4(0); }\n";
const char kPipelineTestFragment[] = "fragment half4 fmain(float4 p [[position]]) { return half4(1.0h); }\n";

// The search resumes one character after each match, so overlapping matches count too: "aa" is
// found twice in "aaa".
size_t PipelineTestOccurrences(const std::string& text, const std::string& what)
{
    size_t count = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++count;
    return count;
}

// The pipeline cache belongs to the vertex program, not to the device. SetUp makes a new vertex
// program for each test, so a test starts with an empty cache and can check exact entry counts.
class RenderPipelineCacheTest : public MetalDeviceTest
{
protected:
    void SetUp() override
    {
        MetalDeviceTest::SetUp();
        // A fatal failure in the base SetUp only returns from that function. Without this check
        // the code below would go on to use a device that may not exist.
        if (HasFatalFailure())
            return;
        m_Vertex = MakeProgram(kGpuProgramMetalVertex, "vmain", kPipelineTestVertex);
        m_Fragment = MakeProgram(kGpuProgramMetalFragment, "fmain", kPipelineTestFragment);
        // A failed assertion here keeps the test body from running with a program that did not
        // compile, which would show up later as a confusing null pipeline.
        ASSERT_TRUE(m_Vertex->IsSupported());
        ASSERT_TRUE(m_Fragment->IsSupported());
        MetalAttachmentFormats formats;
        formats.color[0] = 80; // BGRA8Unorm
        formats.colorCount = 1;
        // This depth format has no stencil part: the stencil test below expects a stencil format
        // of 0 for 252.
        formats.depth = 252;
        // A key stores the small index that interning returns, not the formats themselves. Tests
        // that need other targets intern their own record and pass that index to Key.
        m_Formats = m_Device->InternAttachmentFormats(formats);
    }
    void TearDown() override
    {
        // The list is walked instead of the two named pointers because it also holds programs made
        // inside a test, and because TearDown runs even when SetUp stopped halfway. The programs
        // go first, while the device set up by the base class is still there.
        for (GpuProgramMetal* program : m_Programs)
            TEVRA_DELETE(program, kMemGfxDevice);
        MetalDeviceTest::TearDown();
    }
    // The fixture owns the result and deletes it in TearDown, so callers must not. A source that
    // fails to compile still gives a program object; callers check IsSupported or GetPatchKernel
    // before they rely on it.
    GpuProgramMetal* MakeProgram(int type, const char* entry, const char* source)
    {
        GpuProgramMetal* program = TEVRA_NEW(GpuProgramMetal, kMemGfxDevice)();
        program->CreateFromShaderLabSource(type, entry, source, strlen(source));
        m_Programs.push_back(program);
        return program;
    }
    // A vertex program of triangle patches with its patch kernel, on a device that tessellates.
    GpuProgramMetal* MakeTessellatedProgram()
    {
        // The capability is switched on before the program is created, so that the source is
        // handled as a tessellated program and its kernel becomes the patch kernel.
        GetGraphicsCaps().metalCaps.hasTessellation = true;
        // The patch attribute declares three control points, which is why tests that draw six
        // vertices expect two patches.
        const char source[] = "[[patch(triangle, 3)]]\n"
                              "vertex float4 vmain(uint id [[patch_id]]) { return float4(0); }\n"
                              "kernel void patchKernel(uint id [[thread_position_in_grid]]) {}\n";
        return MakeProgram(kGpuProgramMetalVertex, "vmain", source);
    }
    // The key borrows the address of m_Blend and of the two programs. A change to m_Blend after
    // the call is seen when the pipeline is created, but it leaves the key itself the same. The
    // declaration and strides keep the values of MakePipeKey until a test sets them.
    metal::PipeKey Key(uint16_t formats) const
    {
        metal::PipeKey key = metal::MakePipeKey();
        key.vertexProgram = m_Vertex;
        key.fragmentProgram = m_Fragment;
        key.attachmentFormatIndex = formats;
        key.blendState = &m_Blend;
        return key;
    }
    // The lookup goes through the cache, so the returned descriptor belongs to a cached state and
    // must not be used after that cache is flushed. Null means that the pipeline could not be
    // created.
    const MTLRenderPipelineValues* Values(const metal::PipeKey& key)
    {
        MTLRenderPipelineState* state = GetPipelineState(key.vertexProgram, key);
        return state != nullptr ? &state->descriptor() : nullptr;
    }

    // Binds the fixture's vertex and fragment programs, without parameters.
    void UseTestPrograms()
    {
        // The array is indexed by shader type, vertex first and fragment second. The remaining
        // stages are value-initialised to null, which leaves them unbound.
        const GpuProgram* programs[kShaderTypeCount] = {m_Vertex, m_Fragment};
        const GpuProgramParameters* parameters[kShaderTypeCount] = {};
        const uint8_t* values[kShaderTypeCount] = {};
        m_Device->SetShadersThreadable(programs, parameters, values);
    }
    // One triangle drawn from a buffer of positions (three floats a vertex, stream 0).
    VertexDeclaration* TriangleDeclaration()
    {
        VertexChannelsInfo layout = {};
        // The four numbers are stream, byte offset, format and component count: three floats at
        // the start of stream 0.
        layout.channels[0] = {0, 0, 0, 3};
        // The declaration comes from the device, and the tests do not delete it.
        return m_Device->GetVertexDeclaration(layout);
    }
    // Positions for vertexCount vertices (three floats each).
    GfxBuffer* MakeTriangleBuffer(uint32_t vertexCount = 3)
    {
        GfxBufferDesc desc;
        // Three floats are 12 bytes, so the default three vertices need 36 bytes. The stride has
        // to agree with the layout of TriangleDeclaration.
        desc.size = 12 * vertexCount;
        desc.stride = 12;
        GfxBuffer* buffer = m_Device->CreateBuffer(desc);
        m_Device->UpdateBuffer(buffer, nullptr, 0); // storage, no contents
        return buffer;
    }
    // The instance count keeps its default, and a plain draw of this range is expected to reach
    // Metal with one instance.
    static DrawBuffersRange TriangleRange()
    {
        DrawBuffersRange range;
        range.topology = kPrimitiveTriangles;
        range.vertexCount = 3;
        return range;
    }

    // Owns every program of the test. m_Vertex and m_Fragment point into this list and are not
    // deleted on their own.
    std::vector<GpuProgramMetal*> m_Programs;
    GpuProgramMetal* m_Vertex = nullptr;
    GpuProgramMetal* m_Fragment = nullptr;
    // Keys hold this object's address, so tests edit it in place and flush the cache before they
    // expect new contents to count.
    DeviceBlendState m_Blend;
    uint16_t m_Formats = 0;
};

TEST_F(RenderPipelineCacheTest, KeysDifferingInOneStrideByteGiveTwoStates)
{
    metal::PipeKey a = Key(m_Formats);
    // The two keys agree on stream 0 and differ on stream 1, 12 against 16 bytes. A comparison or
    // hash that skipped the later strides would hand back the first state for both.
    const uint32_t strides[2] = {24, 12};
    metal::SetPipeKeyStrides(a, strides, 2);
    metal::PipeKey b = a;
    b.strides[1] = 16;
    MTLRenderPipelineState* first = GetPipelineState(m_Vertex, a);
    MTLRenderPipelineState* second = GetPipelineState(m_Vertex, b);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    EXPECT_EQ(GetPipelineState(m_Vertex, a), first) << "a hit returns the cached state";
    // Three lookups leave two entries, since the repeated key was found and added nothing.
    EXPECT_EQ(m_Vertex->GetPipelineCache().GetCount(), 2u);
    // Two strides were given, so stream 2 must carry the unused marker. A plain 0 would not do,
    // because a stride of 0 means a constant stream.
    EXPECT_EQ(a.strides[2], metal::kPipeKeyUnusedStream);
}

TEST_F(RenderPipelineCacheTest, DepthFormatsThatCarryStencilSetTheStencilFormat)
{
    struct Case
    {
        uint16_t depth;
        uint32_t stencil;
    };
    // Formats 260, 253 and 261 are repeated as the stencil format, while 252 and 0 leave it at 0.
    // Each pair has its own interned index and so its own key, which is why this loop needs no
    // flush between cases.
    const Case cases[] = {{260, 260}, {252, 0}, {253, 253}, {261, 261}, {0, 0}};
    for (const Case& c : cases)
    {
        MetalAttachmentFormats formats;
        formats.depth = c.depth;
        const MTLRenderPipelineValues* values = Values(Key(m_Device->InternAttachmentFormats(formats)));
        ASSERT_NE(values, nullptr) << c.depth;
        EXPECT_EQ(static_cast<uint32_t>(values->depthAttachmentPixelFormat), c.depth);
        EXPECT_EQ(static_cast<uint32_t>(values->stencilAttachmentPixelFormat), c.stencil) << c.depth;
    }
}

TEST_F(RenderPipelineCacheTest, BlendRecordsSetTheAttachmentAsTheyAsk)
{
    // The format and the first group of numbers are what the record asks for. From the blending
    // flag on, the fields are what the descriptor must contain, with factors and operations in
    // Metal's numbering.
    struct Case
    {
        const char* what;
        uint16_t format;
        uint8_t writeMask, src, dst, op;
        bool blending;
        uint32_t mask, srcFactor, dstFactor, operation;
        bool message;
    };
    // Blending is off only for the full pass-through record or a target that cannot blend; mask 7
    // alone turns it on. Record factors 5 and 10 become Metal factors 4 and 5, and operation 30,
    // which is outside the table, falls back to 0. The integer target drops its factors to 1 and 0
    // and logs a message, but it keeps the colour mask, even a mask of 0.
    const Case cases[] = {
        {"pass-through", 80, 15, 1, 0, 0, false, 15, 1, 0, 0, false},
        {"mask 7, pass-through factors", 80, 7, 1, 0, 0, true, 7, 1, 0, 0, false},
        {"alpha blending", 80, 15, 5, 10, 0, true, 15, 4, 5, 0, false},
        {"reverse subtract", 80, 15, 1, 1, 2, true, 15, 1, 1, 2, false},
        {"operation out of table", 80, 15, 1, 1, 30, true, 15, 1, 1, 0, false},
        {"integer target, alpha blending", 73, 15, 5, 10, 0, false, 15, 1, 0, 0, true},
        {"integer target, colour mask 0", 73, 0, 5, 10, 0, false, 0, 1, 0, 0, true},
    };
    for (const Case& c : cases)
    {
        MetalAttachmentFormats formats;
        formats.color[0] = c.format;
        formats.colorCount = 1;
        // Starting from a default record keeps the factors and mask of the previous case from
        // leaking into this one, and leaves the fields not set below at their defaults.
        m_Blend = DeviceBlendState();
        GfxBlendTargetState& record = m_Blend.sourceState.renderTarget[0];
        record.writeMask = c.writeMask;
        // Colour and alpha get the same factors, so the checks below can read the source factor
        // from the colour half and the destination factor from the alpha half and still cover
        // both.
        record.srcBlend = record.srcBlendAlpha = c.src;
        record.dstBlend = record.dstBlendAlpha = c.dst;
        record.blendOp = c.op;
        // A new capture for each case means that a message logged by an earlier case cannot
        // satisfy this one.
        LogCapture log;
        const MTLRenderPipelineValues* values = Values(Key(m_Device->InternAttachmentFormats(formats)));
        ASSERT_NE(values, nullptr) << c.what;
        const MTLRenderPipelineColorAttachmentValues& attachment = values->colorAttachments[0];
        EXPECT_EQ(attachment.blendingEnabled, c.blending) << c.what;
        EXPECT_EQ(attachment.writeMask, c.mask) << c.what;
        EXPECT_EQ(static_cast<uint32_t>(attachment.sourceRGBBlendFactor), c.srcFactor) << c.what;
        EXPECT_EQ(static_cast<uint32_t>(attachment.destinationAlphaBlendFactor), c.dstFactor) << c.what;
        EXPECT_EQ(static_cast<uint32_t>(attachment.rgbBlendOperation), c.operation) << c.what;
        EXPECT_EQ(log.Contains("Metal: Blending not supported for format 73"), c.message) << c.what;
        // Most cases share a format, and all of them share the address of m_Blend, so their keys
        // are equal. Without the flush the next case would get the pipeline built from the
        // previous record. The callback releases each state that the cache held.
        m_Vertex->GetPipelineCache().Flush([](MTLRenderPipelineState*& state) { MTLRelease(state); });
    }
}

TEST_F(RenderPipelineCacheTest, SeparateBlendingGivesEachAttachmentItsOwnRecord)
{
    MetalAttachmentFormats formats;
    formats.colorCount = 3;
    formats.color[0] = formats.color[1] = formats.color[2] = 80;
    const uint16_t formatIndex = m_Device->InternAttachmentFormats(formats);
    // Record 1 stays at its default, which is pass-through with mask 15. The three targets thus
    // ask for three different results and a mix-up between them shows.
    GfxBlendState& blend = m_Blend.sourceState;
    blend.renderTarget[0].writeMask = 3;
    blend.renderTarget[2].srcBlend = 5;  // source alpha
    blend.renderTarget[2].dstBlend = 10; // one minus source alpha
    blend.renderTarget[2].writeMask = 8;

    struct Case
    {
        uint8_t separate;
        uint32_t masks[3];
        bool blending[3];
    };
    // With separate blending, target 1 follows its own default record, so it has mask 15 and no
    // blending. Without it all three targets take mask 3 from record 0, and that partial mask is
    // enough to turn blending on.
    const Case cases[] = {
        {1, {3, 15, 8}, {true, false, true}},
        {0, {3, 3, 3}, {true, true, true}}, // record 0 stands for all; records 1 and 2 are ignored
    };
    for (const Case& c : cases)
    {
        blend.separateMRTBlend = c.separate;
        const MTLRenderPipelineValues* values = Values(Key(formatIndex));
        ASSERT_NE(values, nullptr);
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_EQ(values->colorAttachments[i].writeMask, c.masks[i]) << int(c.separate) << " target " << i;
            EXPECT_EQ(values->colorAttachments[i].blendingEnabled, c.blending[i]) << int(c.separate) << " target " << i;
        }
        // Only the contents of the blend state change between the cases, not the key, so the
        // cached pipeline has to go first.
        m_Vertex->GetPipelineCache().Flush([](MTLRenderPipelineState*& state) { MTLRelease(state); });
    }
    // The last case left separate blending off. It is turned on again, with the cache empty, to
    // check that the factors of record 2 reach target 2: 5 becomes 4 and 10 becomes 5.
    blend.separateMRTBlend = 1;
    const MTLRenderPipelineValues* values = Values(Key(formatIndex));
    ASSERT_NE(values, nullptr);
    EXPECT_EQ(static_cast<uint32_t>(values->colorAttachments[2].sourceRGBBlendFactor), 4u);
    EXPECT_EQ(static_cast<uint32_t>(values->colorAttachments[2].destinationRGBBlendFactor), 5u);
}

TEST_F(RenderPipelineCacheTest, AlphaToCoverageNeedsMultisampling)
{
    m_Blend.sourceState.alphaToMask = 1;
    MetalAttachmentFormats formats;
    formats.colorCount = 1;
    formats.color[0] = 80;
    // With the default sample count the request for alpha to coverage is dropped, although the
    // blend state still asks for it.
    EXPECT_FALSE(Values(Key(m_Device->InternAttachmentFormats(formats)))->alphaToCoverageEnabled);
    // The new sample count gives the formats another index and so the key another value. The
    // second lookup therefore builds a pipeline and needs no flush.
    formats.sampleCount = 4;
    const MTLRenderPipelineValues* values = Values(Key(m_Device->InternAttachmentFormats(formats)));
    EXPECT_TRUE(values->alphaToCoverageEnabled);
    EXPECT_EQ(values->sampleCount, 4u);
}

TEST_F(RenderPipelineCacheTest, DeclarationsGiveAttributesAndStreamLayouts)
{
    // Position (3 floats) in stream 0, colour (4 bytes) in stream 1, which the key marks constant.
    VertexChannelsInfo layout = {};
    layout.channels[0] = {0, 0, 0, 3};
    // The colour sits at byte 4 of stream 1 and takes four one-byte components, so the stream's
    // data ends at byte 8. The layout check below expects that number.
    layout.channels[2] = {1, 4, 2, 4};
    VertexDeclarationMetal declaration(layout);
    // This maps shader channels to attribute indices, with -1 for channels the shader does not
    // read. Channel 2 goes to attribute 3, so code that confused the two numbers would fill the
    // wrong attribute.
    int32_t inputs[kShaderChannelCount];
    for (int32_t& input : inputs)
        input = -1;
    inputs[0] = 0;
    inputs[2] = 3;
    // The mask has one bit for each channel in use, here bits 0 and 2, and must agree with the
    // entries of the array that are not -1.
    m_Vertex->SetVertexInputs((1 << 0) | (1 << 2), inputs);
    metal::PipeKey key = Key(m_Formats);
    // The key borrows the declaration, a local object, so it must stay alive until the pipeline
    // has been created.
    key.declaration = &declaration;
    // Vertex streams start at buffer slot 2, so stream 0 is found at slot 2 and stream 1 at slot
    // 3, both in the attributes and in the layouts.
    key.firstVertexBufferIndex = 2;
    // A stride of 0 marks stream 1 as constant, meaning that every vertex reads the same data.
    const uint32_t strides[2] = {12, 0};
    metal::SetPipeKeyStrides(key, strides, 2);
    const MTLRenderPipelineValues* values = Values(key);
    ASSERT_NE(values, nullptr);
    EXPECT_EQ(values->vertexDescriptor.attributes[0].bufferIndex, 2u);
    EXPECT_EQ(values->vertexDescriptor.attributes[3].bufferIndex, 3u);
    EXPECT_EQ(values->vertexDescriptor.attributes[3].offset, 4u);
    EXPECT_EQ(values->vertexDescriptor.layouts[2].stride, 12u);
    EXPECT_EQ(values->vertexDescriptor.layouts[2].stepFunction, MTLVertexStepFunctionPerVertex);
    // A constant stream still needs a real stride in the layout, so it is derived from the
    // channels: offset 4 plus 4 bytes gives 8.
    EXPECT_EQ(values->vertexDescriptor.layouts[3].stride, 8u) << "the largest channel end of the constant stream";
    EXPECT_EQ(values->vertexDescriptor.layouts[3].stepFunction, MTLVertexStepFunctionConstant);
    // Metal requires a step rate of 0 together with the constant step function; another rate would
    // make the descriptor invalid.
    EXPECT_EQ(values->vertexDescriptor.layouts[3].stepRate, 0u);
}

TEST_F(RenderPipelineCacheTest, AFailedCreationIsReportedOnceAndNotRetried)
{
    // A "vertex" program whose entry is a fragment function: the layer refuses the pipeline.
    GpuProgramMetal* wrong = MakeProgram(kGpuProgramMetalVertex, "fmain", kPipelineTestFragment);
    // The name is set before the first lookup because the error message has to contain it.
    m_Device->SetGpuProgramName(wrong, "Broken/Shader");
    metal::PipeKey key = Key(m_Formats);
    key.vertexProgram = wrong;
    LogCapture log;
    // The first call fails and logs, and the cache keeps the null result. The second call finds
    // that entry, so nothing is created again and the message appears once. A draw repeated every
    // frame therefore cannot flood the log.
    EXPECT_EQ(GetPipelineState(wrong, key), nullptr);
    EXPECT_EQ(GetPipelineState(wrong, key), nullptr);
    EXPECT_EQ(PipelineTestOccurrences(log.Text(), "Metal: Error creating pipeline state (Broken/Shader): "), 1u)
        << log.Text();
    key.fragmentProgram = nullptr;
    // CreatePipelineState is called directly, past the cache, so this null comes from the creation
    // and not from a remembered failure.
    EXPECT_EQ(CreatePipelineState(key), nullptr) << "no fragment program, no state";
}
} // namespace

namespace
{
TEST_F(RenderPipelineCacheTest, DrawsSetThePipelineOfTheCurrentProgramsOncePerEncoder)
{
    m_Device->BeginFrame();
    UseTestPrograms();
    // Recording starts after the programs are set, so the journal holds what the draw preparation
    // itself sends.
    m_Shell.device->setJournalEnabled(true);
    // BeforeDrawCall brings the encoder up to date without issuing a draw. Nothing changes before
    // the second call, so it must recognise that the pipeline is already set on this encoder.
    m_Device->BeforeDrawCall();
    m_Device->BeforeDrawCall();
    size_t sets = 0;
    for (const MTLCall& call : m_Shell.device->journal())
        sets += call.selector == "setRenderPipelineState:" ? 1 : 0;
    EXPECT_EQ(sets, 1u) << MTLFormatCalls(m_Shell.device->journal());
    EXPECT_EQ(m_Vertex->GetPipelineCache().GetCount(), 1u);
    m_Device->PresentFrame();
}
} // namespace

namespace
{
TEST_F(RenderPipelineCacheTest, BufferDrawsGoThroughThePipelineOrAreSkipped)
{
    VertexDeclaration* declaration = TriangleDeclaration();
    GfxBuffer* vertices = MakeTriangleBuffer();
    DrawBuffersRange range = TriangleRange();
    m_Device->BeginFrame();
    // The counters are cleared inside the frame, so the totals checked below come from this test's
    // draws alone.
    m_Device->ResetFrameStats();

    // No programs yet: nothing drawn, nothing counted.
    m_Shell.device->setJournalEnabled(true);
    m_Device->DrawBuffers(nullptr, 0, &vertices, nullptr, 1, &range, 1, declaration);
    EXPECT_EQ(m_Device->GetFrameStats().draws.drawCalls, 0u);

    UseTestPrograms();
    m_Device->DrawBuffers(nullptr, 0, &vertices, nullptr, 1, &range, 1, declaration);
    // The journal covers both draws. A count of one for each kind of call therefore also shows
    // that the draw without programs bound no pipeline and no stream.
    const std::vector<MTLCall> journal = m_Shell.device->journal();
    size_t pipelines = 0, streams = 0, draws = 0;
    for (const MTLCall& call : journal)
    {
        pipelines += call.selector == "setRenderPipelineState:" ? 1 : 0;
        streams += call.selector == "setVertexBuffer:offset:atIndex:" ? 1 : 0;
        // Both forms of the call count as a draw, with or without a base instance.
        draws += call.selector == "drawPrimitives:vertexStart:vertexCount:instanceCount:baseInstance:" ||
                         call.selector == "drawPrimitives:vertexStart:vertexCount:instanceCount:"
                     ? 1
                     : 0;
    }
    EXPECT_EQ(pipelines, 1u) << MTLFormatCalls(journal);
    EXPECT_EQ(streams, 1u) << MTLFormatCalls(journal);
    EXPECT_EQ(draws, 1u) << MTLFormatCalls(journal);
    EXPECT_EQ(m_Device->GetFrameStats().draws.drawCalls, 1u);
    // Three vertices of a triangle list make one triangle.
    EXPECT_EQ(m_Device->GetFrameStats().draws.triangles, 1u);
    // The frame is presented before the vertex buffer is deleted, because its commands refer to
    // that buffer.
    m_Device->PresentFrame();
    m_Device->DeleteBuffer(vertices);
}
} // namespace

namespace
{
TEST_F(RenderPipelineCacheTest, StereoModesShapeTheBufferDraws)
{
    struct Case
    {
        int mode;
        size_t draws;
        const char* arguments; // type, first vertex, count, instances, base instance
    };
    // Instancing doubles the instance count of one draw, from 1 to 2. Side by side keeps one
    // instance and repeats the draw for each eye. Multiview leaves the call as it is without
    // stereo.
    const Case cases[] = {
        {kSinglePassStereoNone, 1, "3 0 3 1 0"},
        {kSinglePassStereoInstancing, 1, "3 0 3 2 0"},
        {kSinglePassStereoSideBySide, 2, "3 0 3 1 0"},
        {kSinglePassStereoMultiview, 1, "3 0 3 1 0"},
    };
    VertexDeclaration* declaration = TriangleDeclaration();
    GfxBuffer* vertices = MakeTriangleBuffer();
    DrawBuffersRange range = TriangleRange();
    m_Device->BeginFrame();
    UseTestPrograms();
    m_Shell.device->setJournalEnabled(true);
    for (const Case& c : cases)
    {
        m_Device->SetSinglePassStereo(c.mode);
        // Clearing after the mode is set leaves only the calls of this case's draw in the journal.
        m_Shell.device->clearJournal();
        m_Device->DrawBuffers(nullptr, 0, &vertices, nullptr, 1, &range, 1, declaration);
        std::vector<std::string> draws;
        for (const MTLCall& call : m_Shell.device->journal())
            if (call.selector == "drawPrimitives:vertexStart:vertexCount:instanceCount:baseInstance:")
                draws.push_back(call.arguments);
        // The count is asserted first, because the loop below would pass without checking anything
        // if no draw had been recorded.
        ASSERT_EQ(draws.size(), c.draws) << "mode " << c.mode;
        for (const std::string& arguments : draws)
            EXPECT_EQ(arguments, c.arguments) << "mode " << c.mode;
    }
    m_Device->SetSinglePassStereo(kSinglePassStereoNone);
    m_Device->PresentFrame();
    m_Device->DeleteBuffer(vertices);
}
} // namespace

namespace
{
// The arguments of the last call of a message in the journal ("" when none).
std::string DrawTestLastArguments(const std::vector<MTLCall>& journal, const char* selector)
{
    // Later calls overwrite earlier ones, since the last value sent is the one in force when the
    // encoder draws. Several tests rely on the empty result to show that a state was not sent at
    // all.
    std::string found;
    for (const MTLCall& call : journal)
        if (call.selector == selector)
            found = call.arguments;
    return found;
}

TEST_F(RenderPipelineCacheTest, RangesDrawOneInstanceAtLeastAndMoveStreamsByTheirBaseVertex)
{
    VertexDeclaration* declaration = TriangleDeclaration();
    GfxBufferDesc desc;
    // The buffer holds 16 vertices of 32 bytes. The stride passed to the draw is 32 as well, wider
    // than the 12 bytes that the declaration reads, so the offset below shows which of the two is
    // used.
    desc.size = 32 * 16;
    desc.stride = 32;
    GfxBuffer* vertices = m_Device->CreateBuffer(desc);
    m_Device->UpdateBuffer(vertices, nullptr, 0);
    DrawBuffersRange ranges[2] = {TriangleRange(), TriangleRange()};
    // An instance count of 0 in a range is drawn as one instance and does not skip the draw.
    ranges[0].instanceCount = 0;
    // The base vertex is applied by moving the stream: 10 vertices of 32 bytes give an offset of
    // 320. The start vertex in the draw call stays 0.
    ranges[1].baseVertex = 10;
    ranges[1].instanceCount = 3;
    const uint32_t strides[1] = {32};
    m_Device->BeginFrame();
    UseTestPrograms();
    m_Shell.device->setJournalEnabled(true);
    m_Device->DrawBuffers(nullptr, 0, &vertices, strides, 1, ranges, 2, declaration);
    const std::vector<MTLCall> journal = m_Shell.device->journal();
    std::vector<std::string> draws;
    std::vector<std::string> offsets;
    for (const MTLCall& call : journal)
    {
        // Searching backwards from position 0 matches only at the start of the string, so this is
        // a prefix test that accepts every form of the draw call.
        if (call.selector.rfind("drawPrimitives:", 0) == 0)
            draws.push_back(call.arguments);
        if (call.selector == "setVertexBuffer:offset:atIndex:" || call.selector == "setVertexBufferOffset:atIndex:")
            offsets.push_back(call.selector + " " + call.arguments);
    }
    ASSERT_EQ(draws.size(), 2u) << MTLFormatCalls(journal);
    // type, start, count, instances, base instance
    EXPECT_EQ(draws[0], "3 0 3 1 0");
    EXPECT_EQ(draws[1], "3 0 3 3 0");
    ASSERT_EQ(offsets.size(), 2u) << MTLFormatCalls(journal);
    EXPECT_NE(offsets[0].find(" 0 "), std::string::npos) << offsets[0];
    // The second range reads the same buffer, so only its offset is sent and the buffer is not
    // bound again.
    EXPECT_EQ(offsets[1].rfind("setVertexBufferOffset:atIndex: 320 ", 0), 0u) << offsets[1];
    // Every range counts as a draw call of its own, although one DrawBuffers call issued both.
    EXPECT_EQ(m_Device->GetFrameStats().draws.drawCalls, 2u);
    m_Device->PresentFrame();
    m_Device->DeleteBuffer(vertices);
}

TEST_F(RenderPipelineCacheTest, WindingFollowsMirroringProjectionAndFlip)
{
    struct Case
    {
        bool oddNegativeScale;
        bool invertProjection;
        bool invertFrontFace;
        // The winding turns once for each flag that is set, so an odd number of flags gives "1"
        // and an even number gives "0". Mirroring together with an inverted projection cancels
        // out; adding the front face flip gives "1" again.
        const char* winding;
    } cases[] = {
        {false, false, false, "0"}, {true, true, false, "0"}, {true, false, false, "1"},
        {false, true, false, "1"},  {false, false, true, "1"}, {true, true, true, "1"},
    };
    GfxRasterState rasterDesc;
    const DeviceRasterState* raster = m_Device->CreateRasterState(rasterDesc);
    m_Device->BeginFrame();
    UseTestPrograms();
    m_Device->SetRasterState(raster);
    m_Shell.device->setJournalEnabled(true);
    for (const Case& c : cases)
    {
        // Each case must find the winding in a fresh journal. The second case expects "0" like the
        // first, so changed flags send the value again even when it comes out the same.
        m_Shell.device->clearJournal();
        m_Device->SetBackfaceMode(c.oddNegativeScale);
        m_Device->SetInvertProjectionMatrix(c.invertProjection);
        m_Device->SetUserBackfaceMode(c.invertFrontFace);
        m_Device->BeforeDrawCall();
        EXPECT_EQ(DrawTestLastArguments(m_Shell.device->journal(), "setFrontFacingWinding:"), c.winding)
            << c.oddNegativeScale << c.invertProjection << c.invertFrontFace;
    }
    // The three flags go back to false so that the cull mode checks start from a plain state.
    m_Device->SetBackfaceMode(false);
    m_Device->SetInvertProjectionMatrix(false);
    m_Device->SetUserBackfaceMode(false);

    // A forced cull mode wins until it is -1 again; nothing changed sends nothing.
    m_Shell.device->clearJournal();
    // Mode 0 is sent while it is forced. Setting -1 brings back the mode of the bound raster
    // state, which is "2" here and comes from the default description.
    m_Device->SetForceCullMode(0);
    m_Device->BeforeDrawCall();
    EXPECT_EQ(DrawTestLastArguments(m_Shell.device->journal(), "setCullMode:"), "0");
    m_Device->SetForceCullMode(-1);
    m_Device->BeforeDrawCall();
    EXPECT_EQ(DrawTestLastArguments(m_Shell.device->journal(), "setCullMode:"), "2");
    // With the journal cleared and no state touched since the last preparation, the empty result
    // shows that the cull mode is compared with what the encoder already has.
    m_Shell.device->clearJournal();
    m_Device->BeforeDrawCall();
    EXPECT_EQ(DrawTestLastArguments(m_Shell.device->journal(), "setCullMode:"), "");
    m_Device->PresentFrame();
}

TEST_F(RenderPipelineCacheTest, TargetsWithoutDepthGetTheStencilReferenceOnly)
{
    GfxDepthState depthDesc;
    GfxStencilState stencilDesc;
    m_Device->BeginFrame();
    UseTestPrograms();
    m_Device->SetDepthState(m_Device->CreateDepthState(depthDesc));
    // The reference value 5 travels with the stencil state but reaches Metal through a separate
    // call, so the two can be checked apart.
    m_Device->SetStencilState(m_Device->CreateStencilState(stencilDesc), 5);
    m_Shell.device->setJournalEnabled(true);
    m_Device->BeforeDrawCall();
    const std::vector<MTLCall> journal = m_Shell.device->journal();
    // The frame's target has no depth buffer here, so the depth-stencil object is held back
    // although both states were set. The reference value is still sent.
    EXPECT_EQ(DrawTestLastArguments(journal, "setDepthStencilState:"), "") << MTLFormatCalls(journal);
    EXPECT_EQ(DrawTestLastArguments(journal, "setStencilReferenceValue:"), "5") << MTLFormatCalls(journal);
    m_Device->PresentFrame();
}

// The player's screen: a draw on the back buffer of a display with a depth buffer is depth tested,
// through a pipeline made for that depth format.
TEST_F(RenderPipelineCacheTest, BackBufferDrawsOfADisplayWithDepthAreDepthTested)
{
    // The display gets its depth buffer before BeginFrame, so that the back buffer of this frame
    // already includes it.
    m_Shell.GiveDisplayDepth(64, 32);
    VertexDeclaration* declaration = TriangleDeclaration();
    GfxBuffer* vertices = MakeTriangleBuffer();
    DrawBuffersRange range = TriangleRange();
    GfxDepthState depthDesc;
    m_Device->BeginFrame();
    UseTestPrograms();
    m_Device->SetDepthState(m_Device->CreateDepthState(depthDesc));
    // The draw log is used instead of the journal because it records which pipeline and
    // depth-stencil state were in force at the draw.
    m_Shell.device->setDrawLogEnabled(true);
    m_Device->DrawBuffers(nullptr, 0, &vertices, nullptr, 1, &range, 1, declaration);
    const std::vector<MTLDrawRecord> draws = m_Shell.device->drawLog();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_NE(draws[0].depthStencil, nullptr);
    ASSERT_NE(draws[0].pipeline, nullptr);
    // Depth and stencil share one combined format, so both attachments of the pipeline must name
    // it. A pipeline made for other formats than those of the pass would not be valid with it.
    EXPECT_EQ(draws[0].pipeline->descriptor().depthAttachmentPixelFormat, MTLPixelFormatDepth32Float_Stencil8);
    EXPECT_EQ(draws[0].pipeline->descriptor().stencilAttachmentPixelFormat, MTLPixelFormatDepth32Float_Stencil8);
    m_Shell.device->setDrawLogEnabled(false);
    m_Device->PresentFrame();
    m_Device->DeleteBuffer(vertices);
}
} // namespace

namespace
{
TEST_F(RenderPipelineCacheTest, IndirectDrawsTakeTheirArgumentsFromTheBufferOrTheCpu)
{
    VertexDeclaration* declaration = TriangleDeclaration();
    GfxBuffer* vertices = MakeTriangleBuffer();
    GfxBufferDesc desc;
    desc.size = 16;
    // The compute target gives the buffer an ID, which the indirect draw uses to find it.
    desc.target = kGfxBufferTargetCompute;
    GfxBuffer* arguments = m_Device->CreateBuffer(desc);
    // The fourth value is the base instance. The direct call lists the same numbers in another
    // order, type, first vertex, count, instances and base instance, so these four become "3 3 6 2
    // 0".
    const uint32_t values[4] = {6, 2, 3, 0}; // vertex count, instances, first vertex
    m_Device->UpdateBuffer(arguments, values, 0);
    m_Device->BeginFrame();
    UseTestPrograms();
    m_Shell.device->setJournalEnabled(true);

    for (bool gpuArguments : {true, false})
    {
        // With the capability on, Metal reads the arguments from the buffer when the draw runs.
        // With it off, the device reads them on the CPU and issues an ordinary draw, so the
        // buffer's contents must already be known there.
        GetGraphicsCaps().metalCaps.hasIndirectArguments = gpuArguments;
        m_Shell.device->clearJournal();
        m_Device->DrawBuffersIndirect(nullptr, 0, &vertices, nullptr, 1, declaration, arguments->GetComputeBufferID(), 0);
        const std::vector<MTLCall> journal = m_Shell.device->journal();
        if (gpuArguments)
            EXPECT_NE(DrawTestLastArguments(journal, "drawPrimitives:indirectBuffer:indirectBufferOffset:"), "")
                << MTLFormatCalls(journal);
        else
            EXPECT_EQ(DrawTestLastArguments(journal, "drawPrimitives:vertexStart:vertexCount:instanceCount:baseInstance:"),
                      "3 3 6 2 0")
                << MTLFormatCalls(journal);
    }
    // An ID of no registered buffer draws nothing; null geometry draws its count.
    m_Shell.device->clearJournal();
    m_Device->DrawBuffersIndirect(nullptr, 0, &vertices, nullptr, 1, declaration, 0x7FFFFFF0u, 0);
    // Nine vertices are drawn without any vertex buffer, and the instance count of 0 is again
    // raised to one.
    m_Device->DrawNullGeometry(kPrimitiveTriangles, 9, 0);
    const std::vector<MTLCall> journal = m_Shell.device->journal();
    size_t draws = 0;
    for (const MTLCall& call : journal)
        draws += call.selector.rfind("drawPrimitives", 0) == 0 ? 1 : 0;
    // The single draw is the null geometry, so the unknown ID was passed over without a draw.
    EXPECT_EQ(draws, 1u) << MTLFormatCalls(journal);
    EXPECT_EQ(DrawTestLastArguments(journal, "drawPrimitives:vertexStart:vertexCount:instanceCount:baseInstance:"),
              "3 0 9 1 0");
    m_Device->PresentFrame();
    m_Device->DeleteBuffer(arguments);
    m_Device->DeleteBuffer(vertices);
}
} // namespace

namespace
{
TEST_F(RenderPipelineCacheTest, TessellatedDrawsRunTheirPrePassBeforeTheFramesPatchDraw)
{
    GpuProgramMetal* tessellated = MakeTessellatedProgram();
    ASSERT_NE(tessellated->GetPatchKernel(), nullptr);
    VertexDeclaration* declaration = TriangleDeclaration();
    // Six vertices of three control points each make the two patches that the draw call must show
    // at the end of the test.
    GfxBuffer* vertices = MakeTriangleBuffer(6);
    DrawBuffersRange range = TriangleRange();
    range.vertexCount = 6; // two patches

    std::vector<int> completed;
    // Completion handlers may run on another thread, so they share this mutex when they append to
    // the list.
    std::mutex completedMutex;
    {
        // The pool covers the frame, and its scope closes before the wait. The encoder pointers
        // fetched inside must not be used after it.
        NSAutoreleasePool pool;
        m_Device->BeginFrame();
        const GpuProgram* programs[kShaderTypeCount] = {tessellated, m_Fragment};
        const GpuProgramParameters* parameters[kShaderTypeCount] = {};
        const uint8_t* values[kShaderTypeCount] = {};
        m_Device->SetShadersThreadable(programs, parameters, values);
        m_Shell.device->setJournalEnabled(true);
        m_Device->DrawBuffers(nullptr, 0, &vertices, nullptr, 1, &range, 1, declaration);
        // Both encoders are fetched after the draw, which opens them, and before PresentFrame,
        // which ends them. The pre-pass and the patch draw are encoded side by side, not one after
        // the other on a single encoder.
        MTLComputeCommandEncoder* compute = m_Device->GetCommandContext().GetOpenComputeEncoder();
        MTLRenderCommandEncoder* render = m_Device->GetCommandContext().GetRenderEncoder();
        ASSERT_NE(compute, nullptr);
        ASSERT_NE(render, nullptr);
        EXPECT_NE(compute->commandBuffer(), render->commandBuffer()) << "the pre-pass is on the compute buffer";
        EXPECT_EQ(compute->calls().count("dispatchThreadgroups:threadsPerThreadgroup:"), 1u);
        EXPECT_EQ(render->calls().count(
                      "drawPatches:patchStart:patchCount:patchIndexBuffer:patchIndexBufferOffset:instanceCount:baseInstance:"),
                  1u);
        // The handlers are added before the frame is presented, because Metal does not accept a
        // completion handler on a command buffer that has been committed.
        for (MTLCommandBuffer* buffer : {compute->commandBuffer(), render->commandBuffer()})
        {
            // The number identifies the buffer in the result: 0 for compute, 1 for render.
            const int which = buffer == compute->commandBuffer() ? 0 : 1;
            buffer->addCompletedHandler([&completed, &completedMutex, which](MTLCommandBuffer*) {
                std::lock_guard<std::mutex> lock(completedMutex);
                completed.push_back(which);
            });
        }
        m_Device->PresentFrame();
    }
    // Waiting until the device is idle ensures that both handlers have run, so the list can then
    // be read without the lock.
    m_Shell.device->waitUntilIdle();
    ASSERT_EQ(completed.size(), 2u);
    EXPECT_EQ(completed[0], 0) << "the compute buffer completes first";
    const std::string patches =
        DrawTestLastArguments(m_Shell.device->journal(),
                              "drawPatches:patchStart:patchCount:patchIndexBuffer:patchIndexBufferOffset:instanceCount:baseInstance:");
    // Three control points per patch, first patch 0, two patches. Only the start of the text is
    // compared, since the arguments that follow do not matter here.
    EXPECT_EQ(patches.rfind("3 0 2 ", 0), 0u) << patches;
    m_Device->DeleteBuffer(vertices);
}
} // namespace

namespace
{
// Without heap fencing the pre-passes and the patch draws are ordered by the tessellation fences:
// each pass's draws wait for the frame's pre-passes, a later pre-pass for the pass before it.
TEST_F(RenderPipelineCacheTest, TessellationPrePassesAndPatchDrawsAreOrderedByFences)
{
    // The fence capability is needed in addition to tessellation. It is set before the frame
    // begins and anything is encoded.
    GetGraphicsCaps().metalCaps.hasFences = true;
    GpuProgramMetal* tessellated = MakeTessellatedProgram();
    ASSERT_NE(tessellated->GetPatchKernel(), nullptr);
    VertexDeclaration* declaration = TriangleDeclaration();
    GfxBuffer* vertices = MakeTriangleBuffer();
    DrawBuffersRange range = TriangleRange();
    NSAutoreleasePool pool;
    m_Device->BeginFrame();
    MetalCommandContext& context = m_Device->GetCommandContext();
    // Heap fencing would order the passes by itself, so it is switched off to make the
    // tessellation fences do the work.
    context.SetHeapFencing(false);
    const GpuProgram* programs[kShaderTypeCount] = {tessellated, m_Fragment};
    const GpuProgramParameters* parameters[kShaderTypeCount] = {};
    const uint8_t* values[kShaderTypeCount] = {};
    m_Device->SetShadersThreadable(programs, parameters, values);

    m_Device->DrawBuffers(nullptr, 0, &vertices, nullptr, 1, &range, 1, declaration);
    // The first tessellated draw creates the current fence. The cast drops const because retain
    // changes the object.
    MTLFence* first = const_cast<MTLFence*>(context.TessellationFences().current);
    ASSERT_NE(first, nullptr);
    // Held here, so that a later fence can never be made at the address of a freed first one.
    first->retain();
    // The label carries the frame number, so in frame 12 it reads "[12]TessFence".
    EXPECT_EQ(first->label(), "[" + std::to_string(GetMetalCurrentFrame()) + "]TessFence");
    ASSERT_NE(context.GetOpenComputeEncoder(), nullptr);
    EXPECT_EQ(context.GetOpenComputeEncoder()->calls().count("waitForFence:"), 0u) << "nothing drew before";
    // The render encoder waits once, so its patch draws cannot read the outputs before the
    // pre-pass has written them.
    EXPECT_EQ(context.GetRenderEncoder()->calls().count("waitForFence:beforeStages:"), 1u);
    // A second draw in the same pass shares the fence.
    m_Device->DrawBuffers(nullptr, 0, &vertices, nullptr, 1, &range, 1, declaration);
    // The fence stays the same object and the wait count stays at 1, because an encoder that
    // already waits for this fence need not wait again.
    EXPECT_EQ(context.TessellationFences().current, first);
    EXPECT_EQ(context.GetRenderEncoder()->calls().count("waitForFence:beforeStages:"), 1u);

    // The pass ends: its draws update the fence, which the next pre-pass waits for.
    m_Device->EndCurrentPass(true);
    // Ending the pass moves the fence from current to previous. The empty current slot makes the
    // next tessellated draw create a new one.
    EXPECT_EQ(context.TessellationFences().previous, first);
    EXPECT_EQ(context.TessellationFences().current, nullptr);
    m_Device->DrawBuffers(nullptr, 0, &vertices, nullptr, 1, &range, 1, declaration);
    ASSERT_NE(context.GetOpenComputeEncoder(), nullptr);
    // The third draw starts a new pre-pass, which must not overwrite outputs that the patch draws
    // of the finished pass may still read. It waits for the old fence once, and the previous slot
    // is then cleared.
    EXPECT_EQ(context.GetOpenComputeEncoder()->calls().count("waitForFence:"), 1u);
    EXPECT_EQ(context.TessellationFences().previous, nullptr);
    ASSERT_NE(context.TessellationFences().current, nullptr);
    EXPECT_NE(context.TessellationFences().current, first);
    // The new pass has an encoder with its own call log, so this single wait is the one for the
    // new fence.
    EXPECT_EQ(context.GetRenderEncoder()->calls().count("waitForFence:beforeStages:"), 1u);
    // Balances the retain above, after the last comparison that uses the pointer.
    first->release();
    m_Device->PresentFrame();
    m_Device->DeleteBuffer(vertices);
}
} // namespace

namespace
{
// The vertex program's wireframe mode: 1 draws the patches as lines, 2 draws them filled and then
// as an additive line overlay that ignores depth; the device's own states come back afterwards.
TEST_F(RenderPipelineCacheTest, TessellatedWireframeModesDrawLinesOrALineOverlay)
{
    GpuProgramMetal* tessellated = MakeTessellatedProgram();
    ASSERT_NE(tessellated->GetPatchKernel(), nullptr);
    VertexDeclaration* declaration = TriangleDeclaration();
    GfxBuffer* vertices = MakeTriangleBuffer();
    DrawBuffersRange range = TriangleRange();
    struct Case
    {
        int mode;
        size_t patchDraws;
        std::vector<std::string> fillModes;
    };
    // The three values are the mode, the number of patch draws and the fill modes sent, where "1"
    // is lines and "0" is filled. Mode 1 switches to lines and the next draw switches back. Mode 2
    // switches to lines for its second draw, so it sends the same two values with one patch draw
    // more.
    const Case cases[] = {{0, 1, {}}, {1, 1, {"1", "0"}}, {2, 2, {"1", "0"}}};
    const char* const drawPatches =
        "drawPatches:patchStart:patchCount:patchIndexBuffer:patchIndexBufferOffset:instanceCount:baseInstance:";
    NSAutoreleasePool pool;
    m_Device->BeginFrame();
    const GpuProgram* programs[kShaderTypeCount] = {tessellated, m_Fragment};
    const GpuProgramParameters* parameters[kShaderTypeCount] = {};
    const uint8_t* values[kShaderTypeCount] = {};
    m_Device->SetShadersThreadable(programs, parameters, values);
    m_Device->SetRasterState(m_Device->CreateRasterState(GfxRasterState()));
    // The blend and depth states are set explicitly, so that there is something definite for the
    // overlay to replace and for the next draw to return to.
    const DeviceBlendState* blend = m_Device->CreateBlendState(GfxBlendState());
    const DeviceDepthState* depth = m_Device->CreateDepthState(GfxDepthState());
    m_Device->SetBlendState(blend);
    m_Device->SetDepthState(depth);
    m_Shell.device->setJournalEnabled(true);
    m_Shell.device->setDrawLogEnabled(true);
    for (const Case& c : cases)
    {
        // The mode belongs to the program, not to the device, so it takes effect on the next draw
        // without any device state being set.
        tessellated->SetWireframeMode(c.mode);
        m_Device->DrawBuffers(nullptr, 0, &vertices, nullptr, 1, &range, 1, declaration);
        // The next draw without a wireframe mode is filled again, with the device's own states.
        tessellated->SetWireframeMode(0);
        m_Device->DrawBuffers(nullptr, 0, &vertices, nullptr, 1, &range, 1, declaration);
        const std::vector<MTLCall> journal = m_Shell.device->journal();
        const std::vector<MTLDrawRecord> draws = m_Shell.device->drawLog();
        std::vector<std::string> fillModes;
        for (const MTLCall& call : journal)
            if (call.selector == "setTriangleFillMode:")
                fillModes.push_back(call.arguments);
        size_t patches = 0;
        for (const MTLCall& call : journal)
            patches += call.selector == drawPatches ? 1 : 0;
        // The additional draw is the plain one that follows each case: modes 0 and 1 give two
        // patch draws and mode 2 gives three.
        EXPECT_EQ(patches, c.patchDraws + 1) << "mode " << c.mode << MTLFormatCalls(journal);
        if (c.mode != 0)
            EXPECT_EQ(fillModes, c.fillModes) << "mode " << c.mode << MTLFormatCalls(journal);
        else
            EXPECT_TRUE(fillModes.empty() || fillModes.back() == "0") << MTLFormatCalls(journal);
        // The device's own wireframe flag must be off again, or later draws with other programs
        // would come out as lines.
        EXPECT_FALSE(m_Device->GetWireframe()) << "mode " << c.mode;
        // In mode 2 the log holds the filled patches first, the overlay second and the plain draw
        // after them.
        if (c.mode == 2 && draws.size() >= 2)
        {
            ASSERT_NE(draws[1].pipeline, nullptr);
            const MTLRenderPipelineColorAttachmentValues& overlay = draws[1].pipeline->descriptor().colorAttachments[0];
            EXPECT_TRUE(overlay.blendingEnabled);
            // Source alpha with a destination factor of one adds the lines to the colours below
            // and does not replace them.
            EXPECT_EQ(overlay.sourceRGBBlendFactor, MTLBlendFactorSourceAlpha);
            EXPECT_EQ(overlay.destinationRGBBlendFactor, MTLBlendFactorOne);
            EXPECT_NE(draws[1].depthStencil, draws[0].depthStencil) << "the overlay ignores depth";
            EXPECT_EQ(draws[2].pipeline, draws[0].pipeline) << "the next draw is back to the device's states";
            EXPECT_EQ(draws[2].depthStencil, draws[0].depthStencil);
        }
        // The journal and the draw log keep growing, so both are emptied to let the next case
        // count from zero.
        m_Shell.device->clearJournal();
        m_Shell.device->clearDrawLog();
    }
    m_Shell.device->setDrawLogEnabled(false);
    m_Device->PresentFrame();
    m_Device->DeleteBuffer(vertices);
}
} // namespace

namespace
{
TEST_F(RenderPipelineCacheTest, IndexedIndirectDrawsWithoutVertexBuffersNeedTheirIndicesAndArguments)
{
    GfxBufferDesc argumentsDesc;
    // An indexed indirect draw takes five 32-bit values, 20 bytes in all, one more than the draw
    // without indices.
    argumentsDesc.size = 20;
    argumentsDesc.target = kGfxBufferTargetCompute;
    GfxBuffer* arguments = m_Device->CreateBuffer(argumentsDesc);
    // After the index count and the instances come the first index, the base vertex and the base
    // instance, all 0.
    const uint32_t values[5] = {6, 2, 0, 0, 0}; // index count, instances
    m_Device->UpdateBuffer(arguments, values, 0);
    GfxBufferDesc indexDesc;
    // Six indices of two bytes each. The stride of 2 is what marks them as 16-bit.
    indexDesc.size = 12;
    indexDesc.stride = 2;
    indexDesc.target = kGfxBufferTargetIndex;
    GfxBuffer* indices = m_Device->CreateBuffer(indexDesc);
    const uint16_t triangles[6] = {0, 1, 2, 0, 2, 3};
    m_Device->UpdateBuffer(indices, triangles, 0);
    m_Device->BeginFrame();
    UseTestPrograms();
    m_Shell.device->setJournalEnabled(true);
    GfxDevice& device = *m_Device;

    for (bool gpuArguments : {true, false})
    {
        // The same buffer serves both paths: Metal reads it during the draw, or the device reads
        // it beforehand and passes 3 for the primitive type and 6 for the index count to a direct
        // call.
        GetGraphicsCaps().metalCaps.hasIndirectArguments = gpuArguments;
        m_Shell.device->clearJournal();
        device.DrawProceduralIndexedIndirect(kPrimitiveTriangles, indices, arguments->GetComputeBufferID(), 0);
        const std::vector<MTLCall> journal = m_Shell.device->journal();
        if (gpuArguments)
            EXPECT_NE(DrawTestLastArguments(
                          journal, "drawIndexedPrimitives:indexType:indexBuffer:indexBufferOffset:indirectBuffer:indirectBufferOffset:"),
                      "")
                << MTLFormatCalls(journal);
        else
            EXPECT_EQ(DrawTestLastArguments(journal, "drawIndexedPrimitives:indexCount:indexType:indexBuffer:"
                                                     "indexBufferOffset:instanceCount:baseVertex:baseInstance:")
                          .substr(0, 4),
                      "3 6 ")
                << MTLFormatCalls(journal);
    }
    // Without indices or with an ID of no registered buffer nothing is drawn.
    m_Shell.device->clearJournal();
    device.DrawProceduralIndexedIndirect(kPrimitiveTriangles, nullptr, arguments->GetComputeBufferID(), 0);
    device.DrawProceduralIndexedIndirect(kPrimitiveTriangles, indices, 0x7FFFFFF0u, 0);
    const std::vector<MTLCall> journal = m_Shell.device->journal();
    // The prefix "draw" covers indexed, plain and patch draws, so neither of the two calls may
    // have produced any kind of draw.
    for (const MTLCall& call : journal)
        EXPECT_NE(call.selector.rfind("draw", 0), 0u) << MTLFormatCalls(journal);
    m_Device->PresentFrame();
    m_Device->DeleteBuffer(arguments);
    m_Device->DeleteBuffer(indices);
}
} // namespace

namespace
{
// The buffer slots a stage's calls of an encoder's log bound, from single and ranged bindings.
std::vector<uint64_t> TessellationTestBoundSlots(const MTLCallLog& log, const std::string& single, const std::string& ranged)
{
    // A single binding has its slot as the last number of the arguments. A ranged one ends with a
    // location and a length, so "(2, 3)" adds slots 2, 3 and 4. Slots keep the order of the calls,
    // and repeats are not removed.
    std::vector<uint64_t> slots;
    for (const MTLCall& call : log.calls())
    {
        unsigned long long location = 0, length = 0;
        if (call.selector == single)
        {
            const size_t last = call.arguments.rfind(' ');
            slots.push_back(std::stoull(call.arguments.substr(last + 1)));
        }
        else if (call.selector == ranged &&
                 std::sscanf(call.arguments.c_str() + call.arguments.rfind('('), "(%llu, %llu)", &location, &length) == 2)
            for (unsigned long long i = 0; i < length; ++i)
                slots.push_back(location + i);
    }
    return slots;
}

TEST_F(RenderPipelineCacheTest, TessellatedStageInputLaysOutThePrePassOutputsTheDrawBindsOnBothSides)
{
    // The flag is set here because this test compiles a source of its own and does not go through
    // MakeTessellatedProgram.
    GetGraphicsCaps().metalCaps.hasTessellation = true;
    // Control points: a float4 and a float2 (stride 32 after rounding to the float4); per patch a float.
    const char source[] = "// mtl-stage-input: vmain 0 float4 control\n"
                          "// mtl-stage-input: vmain 1 float2 control\n"
                          "// mtl-stage-input: vmain 2 float patch\n"
                          "[[patch(triangle, 3)]]\n"
                          "vertex float4 vmain(uint id [[patch_id]]) { return float4(0); }\n"
                          "kernel void patchKernel(uint id [[thread_position_in_grid]]) {}\n";
    GpuProgramMetal* tessellated = MakeProgram(kGpuProgramMetalVertex, "vmain", source);
    ASSERT_NE(tessellated->GetPatchKernel(), nullptr);
    VertexDeclaration* declaration = TriangleDeclaration();
    GfxBuffer* vertices = MakeTriangleBuffer(6);
    DrawBuffersRange range = TriangleRange();
    range.vertexCount = 6; // two patches
    {
        NSAutoreleasePool pool;
        m_Device->BeginFrame();
        const GpuProgram* programs[kShaderTypeCount] = {tessellated, m_Fragment};
        const GpuProgramParameters* parameters[kShaderTypeCount] = {};
        const uint8_t* values[kShaderTypeCount] = {};
        m_Device->SetShadersThreadable(programs, parameters, values);
        m_Device->DrawBuffers(nullptr, 0, &vertices, nullptr, 1, &range, 1, declaration);
        // The float4 takes bytes 0 to 15 and the float2 bytes 16 to 23. The total of 24 is rounded
        // up to a multiple of 16, which gives 32, so that the next control point's float4 is
        // aligned.
        EXPECT_EQ(tessellated->GetControlPointDataStride(), 32u);
        EXPECT_EQ(tessellated->GetPatchDataStride(), 4u);

        MTLRenderCommandEncoder* render = m_Device->GetCommandContext().GetRenderEncoder();
        MTLComputeCommandEncoder* compute = m_Device->GetCommandContext().GetOpenComputeEncoder();
        ASSERT_NE(render, nullptr);
        ASSERT_NE(compute, nullptr);
        // The pipeline's vertex descriptor reads the outputs: control points at slot 0, patches at 1.
        const long at = render->calls().find("setRenderPipelineState:");
        // The search gives a negative number when no such call was logged, and that number would
        // be a wrong index into the calls below.
        ASSERT_GE(at, 0);
        void* pointer = nullptr;
        // The log stores the pipeline as printed pointer text. Reading it back gives the very
        // object that was set on the encoder, so the check covers the pipeline in use and not one
        // looked up separately.
        ASSERT_EQ(std::sscanf(render->calls().calls()[size_t(at)].arguments.c_str(), "%p", &pointer), 1);
        const MTLVertexDescriptorValues& layout = static_cast<MTLRenderPipelineState*>(pointer)->descriptor().vertexDescriptor;
        EXPECT_EQ(layout.attributes[0].format, MTLVertexFormatFloat4);
        EXPECT_EQ(layout.attributes[0].offset, 0u);
        EXPECT_EQ(layout.attributes[1].format, MTLVertexFormatFloat2);
        EXPECT_EQ(layout.attributes[1].offset, 16u);
        // Both control point attributes read from slot 0, with the second at offset 16, while the
        // per-patch float has slot 1 to itself.
        EXPECT_EQ(layout.attributes[1].bufferIndex, 0u);
        EXPECT_EQ(layout.attributes[2].format, MTLVertexFormatFloat);
        EXPECT_EQ(layout.attributes[2].bufferIndex, 1u);
        EXPECT_EQ(layout.layouts[0].stride, 32u);
        // Control point data advances with each control point and patch data once per patch. The
        // stride and step of each slot must match what the kernel writes, or the draw would read
        // its outputs at wrong places.
        EXPECT_EQ(layout.layouts[0].stepFunction, MTLVertexStepFunctionPerPatchControlPoint);
        EXPECT_EQ(layout.layouts[1].stride, 4u);
        EXPECT_EQ(layout.layouts[1].stepFunction, MTLVertexStepFunctionPerPatch);

        // The pre-pass binds both outputs, the factors, the patch record and the stream (slots 0 to
        // 4); the patch draw reads the outputs at vertex slots 0 and 1.
        std::vector<uint64_t> computeSlots =
            TessellationTestBoundSlots(compute->calls(), "setBuffer:offset:atIndex:", "setBuffers:offsets:withRange:");
        // Slots may be bound in any order and more than once, so the list is sorted and repeats
        // are removed before it is compared as a set.
        std::sort(computeSlots.begin(), computeSlots.end());
        computeSlots.erase(std::unique(computeSlots.begin(), computeSlots.end()), computeSlots.end());
        EXPECT_EQ(computeSlots, (std::vector<uint64_t>{0, 1, 2, 3, 4}));
        const std::vector<uint64_t> vertexSlots = TessellationTestBoundSlots(
            render->calls(), "setVertexBuffer:offset:atIndex:", "setVertexBuffers:offsets:withRange:");
        // Only the presence of slots 0 and 1 is checked here, since the draw may bind other vertex
        // slots as well.
        EXPECT_NE(std::find(vertexSlots.begin(), vertexSlots.end(), 0u), vertexSlots.end());
        EXPECT_NE(std::find(vertexSlots.begin(), vertexSlots.end(), 1u), vertexSlots.end());
        m_Device->PresentFrame();
    }
    m_Shell.device->waitUntilIdle();
    m_Device->DeleteBuffer(vertices);
}
} // namespace

namespace
{
TEST_F(RenderPipelineCacheTest, BatchesBindEachDrawsConstantsAtItsOwnPlaceAndDrawItsMesh)
{
    VertexDeclaration* declaration = TriangleDeclaration();
    // Each mesh gets its own vertex and index buffers, so the index buffer seen in the draw log
    // tells which mesh was drawn.
    GfxBuffer* vertices[2] = {MakeTriangleBuffer(), MakeTriangleBuffer()};
    GfxBuffer* indices[2] = {};
    const uint16_t triangle[3] = {0, 1, 2};
    for (GfxBuffer*& buffer : indices)
    {
        GfxBufferDesc desc;
        desc.size = sizeof(triangle);
        desc.stride = 2;
        desc.target = kGfxBufferTargetIndex;
        buffer = m_Device->CreateBuffer(desc);
        m_Device->UpdateBuffer(buffer, triangle, 0);
    }
    GfxBatchMesh meshes[2];
    for (int i = 0; i < 2; ++i)
    {
        meshes[i].declaration = declaration;
        meshes[i].indexBuffer = indices[i];
        meshes[i].streamCount = 1;
        meshes[i].vertexBuffers[0] = vertices[i];
    }
    DrawBuffersRange ranges[3];
    for (DrawBuffersRange& range : ranges)
    {
        range.topology = kPrimitiveTriangles;
        // The ranges are indexed and name three indices each, so every draw consumes one range and
        // yields one entry in the draw log.
        range.indexCount = 3;
        range.vertexCount = 3;
    }
    // Three draws: the first mesh, then the second (mirrored), then the second again.
    const GfxBatchDraw draws[3] = {{0, 1, 0}, {kGfxBatchDrawNextMesh | kGfxBatchDrawOddNegativeScale, 1, 0}, {0, 1, 0}};
    // The 48 bytes hold the values 1 to 48, so no two draws have equal constants and a block bound
    // at the wrong place fails the comparison.
    uint8_t constants[3 * 16];
    for (size_t i = 0; i < sizeof(constants); ++i)
        constants[i] = uint8_t(i + 1);
    GfxBatchDescription batch;
    batch.drawCount = 3;
    batch.draws = draws;
    batch.ranges = ranges;
    batch.rangeCount = 3;
    batch.meshes = meshes;
    batch.meshCount = 2;
    batch.perDrawData = constants;
    batch.perDrawSize = 16;
    batch.perDrawCoveredSize = 16;
    // This asks for the constants at buffer slot 3 of the vertex stage, the slot that the journal
    // is searched for below.
    batch.perDrawStageMask = GfxBatchStageSlot(kShaderVertex, 3);

    NSAutoreleasePool pool;
    m_Device->BeginFrame();
    UseTestPrograms();
    m_Device->SetRasterState(m_Device->CreateRasterState(GfxRasterState()));
    m_Shell.device->setJournalEnabled(true);
    m_Shell.device->setDrawLogEnabled(true);
    GfxDevice& device = *m_Device;
    device.DrawBatch(batch);
    const std::vector<MTLDrawRecord> log = m_Shell.device->drawLog();
    ASSERT_EQ(log.size(), 3u);
    // The next-mesh flag moves on to the second mesh at draw 1. Draw 2 lacks the flag and so stays
    // on that mesh.
    const MTLBuffer* drawn[3] = {log[0].indexBuffer, log[1].indexBuffer, log[2].indexBuffer};
    EXPECT_EQ(drawn[0], static_cast<BufferMetal*>(indices[0])->GetMTLBuffer());
    EXPECT_EQ(drawn[1], static_cast<BufferMetal*>(indices[1])->GetMTLBuffer());
    EXPECT_EQ(drawn[2], static_cast<BufferMetal*>(indices[1])->GetMTLBuffer());

    // Vertex slot 3 takes each draw's block, 64 bytes apart, holding that draw's 16 bytes.
    const std::vector<MTLCall> journal = m_Shell.device->journal();
    // A full binding supplies both the buffer and the offset. A call that only moves the offset
    // keeps the buffer bound before, so the pointer is taken from the previous entry.
    std::vector<std::pair<const MTLBuffer*, uint64_t>> blocks;
    for (const MTLCall& call : journal)
    {
        void* buffer = nullptr;
        unsigned long long offset = 0, index = 0;
        if (call.selector == "setVertexBuffer:offset:atIndex:" &&
            std::sscanf(call.arguments.c_str(), "%p %llu %llu", &buffer, &offset, &index) == 3 && index == 3)
            blocks.push_back({static_cast<const MTLBuffer*>(buffer), offset});
        else if (call.selector == "setVertexBufferOffset:atIndex:" &&
                 std::sscanf(call.arguments.c_str(), "%llu %llu", &offset, &index) == 2 && index == 3 && !blocks.empty())
            blocks.push_back({blocks.back().first, offset});
    }
    ASSERT_EQ(blocks.size(), 3u) << MTLFormatCalls(journal);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(blocks[i].first, blocks[0].first);
        // The data of a draw is 16 bytes, but the blocks start 64 bytes apart: at the first
        // offset, then 64 and 128 bytes after it, all in one buffer.
        EXPECT_EQ(blocks[i].second, blocks[0].second + 64u * i);
        const uint8_t* bytes = static_cast<const uint8_t*>(const_cast<MTLBuffer*>(blocks[i].first)->contents());
        // The source is packed at 16 bytes per draw, unlike the bound blocks. Draw 2 therefore
        // compares the bytes at source offset 32 with those 128 bytes past the first block.
        EXPECT_EQ(0, memcmp(bytes + blocks[i].second, constants + 16 * i, 16)) << i;
    }
    std::vector<std::string> windings;
    for (const MTLCall& call : journal)
        if (call.selector == "setFrontFacingWinding:")
            windings.push_back(call.arguments);
    // The first entry belongs to the plain draw and the second to the mirrored one, so at least
    // two must exist before they are compared.
    ASSERT_GE(windings.size(), 2u) << MTLFormatCalls(journal);
    EXPECT_NE(windings[0], windings[1]) << "the mirrored draw turns the winding";

    // A record naming more ranges than the batch holds ends it with an error.
    m_Shell.device->clearDrawLog();
    LogCapture capture;
    // The three draws still name one range each, but only two are now available. The first two are
    // drawn, and the third stops the batch before it can read past the array.
    batch.rangeCount = 2;
    device.DrawBatch(batch);
    EXPECT_EQ(m_Shell.device->drawLog().size(), 2u);
    EXPECT_TRUE(capture.Contains("names ranges or textures past the batch's")) << capture.Text();
    m_Device->PresentFrame();
    for (int i = 0; i < 2; ++i)
    {
        m_Device->DeleteBuffer(indices[i]);
        m_Device->DeleteBuffer(vertices[i]);
    }
}
} // namespace

namespace
{
// The release callbacks below capture nothing, so they count in a variable at namespace scope.
int s_BatchBlockReleases = 0;

// The buffer and byte offset each setVertexBuffer: of the journal bound at that slot, in order.
std::vector<std::pair<const MTLBuffer*, uint64_t>> BatchVertexSlotBindings(const std::vector<MTLCall>& journal,
                                                                           unsigned long long slot)
{
    // Moves of the offset are turned into complete pairs by reusing the buffer of the previous
    // entry. A move before the first full binding at the slot has no known buffer and is left out.
    std::vector<std::pair<const MTLBuffer*, uint64_t>> bound;
    for (const MTLCall& call : journal)
    {
        void* buffer = nullptr;
        unsigned long long offset = 0, index = 0;
        if (call.selector == "setVertexBuffer:offset:atIndex:" &&
            std::sscanf(call.arguments.c_str(), "%p %llu %llu", &buffer, &offset, &index) == 3 && index == slot)
            bound.push_back({static_cast<const MTLBuffer*>(buffer), offset});
        else if (call.selector == "setVertexBufferOffset:atIndex:" &&
                 std::sscanf(call.arguments.c_str(), "%llu %llu", &offset, &index) == 2 && index == slot && !bound.empty())
            bound.push_back({bound.back().first, offset});
    }
    return bound;
}

TEST_F(RenderPipelineCacheTest, BatchesBindRecordsOwnBuffersAndDrawInstanceDataWithItsCount)
{
    VertexDeclaration* declaration = TriangleDeclaration();
    GfxBuffer* vertices = MakeTriangleBuffer();
    GfxBufferDesc ownDesc;
    ownDesc.size = 32;
    ownDesc.target = kGfxBufferTargetConstant;
    GfxBuffer* own = m_Device->CreateBuffer(ownDesc);
    // The values run from 200 to 231, which keeps them apart from the instance bytes 1 to 48.
    uint8_t ownBytes[32];
    for (int i = 0; i < 32; ++i)
        ownBytes[i] = uint8_t(200 + i);
    m_Device->UpdateBuffer(own, ownBytes, 0);
    GfxBatchMesh mesh;
    mesh.declaration = declaration;
    mesh.streamCount = 1;
    mesh.vertexBuffers[0] = vertices;
    // The ranges ask for one instance. Draws 1 and 2 must nevertheless come out with three,
    // because an instance block's count takes the place of the range's.
    DrawBuffersRange ranges[3];
    for (DrawBuffersRange& range : ranges)
    {
        range.topology = kPrimitiveTriangles;
        range.vertexCount = 3;
        range.instanceCount = 1;
    }
    // Draw 0 has a buffer of its own; draws 1 and 2 share one block of three 16-byte instances.
    GfxBatchDraw draws[3];
    for (GfxBatchDraw& draw : draws)
        draw.rangeCount = 1;
    // The flag and the pointer go together: the flag tells the batch to bind this draw's own
    // buffer at the slot named by the extra stage mask.
    draws[0].flags = kGfxBatchDrawExtraBuffer;
    draws[0].extraBuffer = own;
    uint8_t instanceBytes[48];
    for (int i = 0; i < 48; ++i)
        instanceBytes[i] = uint8_t(i + 1);
    // The block points at bytes on the stack, and its reference count equals the number of draws
    // that name it. Each draw drops one reference, and the callback runs when the last one is
    // gone.
    GfxBatchInstanceBlock block;
    block.data = instanceBytes;
    block.instanceSize = 16;
    block.instanceCount = 3;
    block.references = 2;
    block.release = [](GfxBatchInstanceBlock*) { ++s_BatchBlockReleases; };
    // The array runs parallel to the draws, with null for a draw that has no instance data.
    GfxBatchInstanceBlock* blocks[3] = {nullptr, &block, &block};
    GfxBatchDescription batch;
    batch.drawCount = 3;
    batch.draws = draws;
    batch.ranges = ranges;
    batch.rangeCount = 3;
    batch.meshes = &mesh;
    batch.meshCount = 1;
    batch.extraStageMask = GfxBatchStageSlot(kShaderVertex, 5);
    batch.instanceBlocks = blocks;
    batch.instanceStageMask = GfxBatchStageSlot(kShaderVertex, 6);

    // The counter outlives a single test run, so it is reset before the first batch.
    s_BatchBlockReleases = 0;
    NSAutoreleasePool pool;
    m_Device->BeginFrame();
    UseTestPrograms();
    m_Shell.device->setJournalEnabled(true);
    m_Shell.device->setDrawLogEnabled(true);
    static_cast<GfxDevice&>(*m_Device).DrawBatch(batch);
    const std::vector<MTLDrawRecord> log = m_Shell.device->drawLog();
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0].instanceCount, 1u);
    EXPECT_EQ(log[1].instanceCount, 3u);
    EXPECT_EQ(log[2].instanceCount, 3u);
    // Two references were dropped but the callback ran once. Releasing after the first draw would
    // have taken the data away from the second.
    EXPECT_EQ(s_BatchBlockReleases, 1) << "the last reference released the block once";

    const std::vector<MTLCall> journal = m_Shell.device->journal();
    const auto ownBound = BatchVertexSlotBindings(journal, 5);
    ASSERT_FALSE(ownBound.empty()) << MTLFormatCalls(journal);
    EXPECT_EQ(ownBound[0].first, static_cast<BufferMetal*>(own)->GetMTLBuffer());
    // The buffer's data need not start at the beginning of its Metal buffer, so the binding has to
    // include the base offset.
    EXPECT_EQ(ownBound[0].second, static_cast<BufferMetal*>(own)->GetBaseOffset());
    // Each instanced draw's chunk at its own 64-byte aligned place, holding the block's bytes.
    const auto chunks = BatchVertexSlotBindings(journal, 6);
    // The two draws share one block, yet each gets a copy of its own. A copy is 3 times 16, or 48
    // bytes, and the next one starts at the following multiple of 64.
    ASSERT_EQ(chunks.size(), 2u) << MTLFormatCalls(journal);
    EXPECT_EQ(chunks[1].second, chunks[0].second + 64u);
    for (const auto& chunk : chunks)
    {
        const uint8_t* bytes = static_cast<const uint8_t*>(const_cast<MTLBuffer*>(chunk.first)->contents());
        EXPECT_EQ(0, memcmp(bytes + chunk.second, instanceBytes, sizeof(instanceBytes)));
    }

    // A block of zero-byte instances is refused; its reference is still dropped.
    LogCapture capture;
    m_Shell.device->clearDrawLog();
    // The instance size is left at its default, so the block asks for four instances without any
    // data.
    GfxBatchInstanceBlock empty;
    empty.instanceCount = 4;
    empty.release = [](GfxBatchInstanceBlock*) { ++s_BatchBlockReleases; };
    GfxBatchInstanceBlock* emptyBlocks[1] = {&empty};
    batch.drawCount = 1;
    // The batch starts at the second record, which has no buffer of its own, so the instance block
    // is the only thing that can be refused.
    batch.draws = draws + 1;
    batch.instanceBlocks = emptyBlocks;
    static_cast<GfxDevice&>(*m_Device).DrawBatch(batch);
    EXPECT_TRUE(m_Shell.device->drawLog().empty());
    EXPECT_TRUE(capture.Contains("instances of 0 bytes")) << capture.Text();
    // One more release than before shows that the refused draw gave up its reference too.
    // Otherwise the owner of such a block would never learn that it may free it.
    EXPECT_EQ(s_BatchBlockReleases, 2);
    m_Shell.device->setDrawLogEnabled(false);
    m_Device->PresentFrame();
    m_Device->DeleteBuffer(own);
    m_Device->DeleteBuffer(vertices);
}
} // namespace
