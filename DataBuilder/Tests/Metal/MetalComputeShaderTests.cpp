// Compute shaders compiled by DataBuilder, stored and read back as the player loads them, then
// dispatched by the Metal device on the recording layer. The layer runs no kernels, so what is
// checked is what the device sends: the kernel's pipeline, the buffers and constants bound at the
// slots the compiler reflected, and the thread groups.
#include <gtest/gtest.h>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>
#include "DataBuilder/ShaderCompiler.h"
#include "DataBuilder/Tests/StoredComputeShaderForTests.h"
#include "Platform/Foundation/NSAutoreleasePool.h"
#include "Platform/Metal/MTLDevice.h"
#include "Platform/Metal/MTLLibrary.h"
#include "Platform/Metal/MTLStates.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/metal/BufferBindingsMetal.h"
#include "Runtime/GfxDevice/metal/BufferMetal.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/metal/Tests/MetalDeviceTest.h"
#include "Runtime/Serialize/TransferFunctions.h"
#include "Runtime/Shaders/ComputeShader.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Testing/ObjectModelTestRuntime.h"

namespace
{
// Compiles small GLSL kernels, loads the result as a ComputeShader asset and compares the journal
// of the recording Metal layer with the calls a dispatch should make. The fixture opens a frame on
// the device, makes buffers and assets for the tests and keeps track of them for teardown. Slots
// and constant offsets come from the compiler's reflection, so the expectations follow the
// compiler's own layout. The last test skips the asset and hands each shipped kernel's code
// straight to the device.
const char* const kMetalDoubleComputeFile =
    "#pragma kernel Double\nlayout(local_size_x = 64) in;\n"
    "layout(std430) writeonly buffer Result { uint values[]; };\n"
    "void main(){ uint i = gl_GlobalInvocationID.x; values[i] = 2u * i; }\n";

// Two loose uniforms, a read-only buffer and a write-only buffer give the kernel one constant
// block, one input and one output, which the test checks before it relies on them. The local size
// has a second dimension so that a mix-up of x and y would show in the dispatch call.
const char* const kMetalScaleComputeFile =
    "#pragma kernel Scale\nlayout(local_size_x = 32, local_size_y = 2) in;\n"
    "uniform uint g_Scale;\nuniform uint g_Bias;\n"
    "layout(std430) readonly buffer Inputs { uint inputs[]; };\n"
    "layout(std430) writeonly buffer Outputs { uint outputs[]; };\n"
    "void main(){ uint i = gl_GlobalInvocationID.x + 32u * gl_GlobalInvocationID.y;\n"
    "  outputs[i] = inputs[i] * g_Scale + g_Bias; }\n";

// Owns what its helpers create: assets and buffers are noted in m_Made and m_Buffers and destroyed
// in TearDown, so tests don't free them.
class MetalComputeShaderTest : public MetalDeviceTest
{
protected:
    void SetUp() override
    {
        MetalDeviceTest::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so it has to be asked
        // for here before the device is used.
        if (HasFatalFailure())
            return;
        StartObjectsOnThisDevice();
        m_Device->BeginFrame();
    }
    void TearDown() override
    {
        // Shaders go first, then the buffers they were given, all while the frame begun in SetUp
        // is still open. PresentFrame then closes it before the device is handed back.
        for (int32_t id : m_Made)
            DestroySingleObject(Object::IDToPointer(id));
        for (GfxBuffer* buffer : m_Buffers)
            m_Device->DeleteBuffer(buffer);
        m_Device->PresentFrame();
        RestorePreviousDevice();
        MetalDeviceTest::TearDown();
    }
    // Both compiled variants written in the stored form, read into a new asset and awakened on
    // the Metal device (which takes the Metal variant).
    ComputeShader* LoadCompiled(const ComputeCompileResult& compiled, const char* name)
    {
        ComputeShader* shader = ReadStoredComputeShaderForTests(compiled, name, 0);
        // The id is noted before the asset is awakened, so teardown finds the shader even if a
        // later check ends the test early.
        m_Made.push_back(shader->GetInstanceID());
        shader->SetName(name);
        shader->AwakeFromLoad(kAwakeFromLoadFromFile);
        return shader;
    }
    // Makes a structured buffer of count 32-bit values holding 1, 2, 3 and so on. For 256 elements
    // that is 1024 bytes with a stride of 4.
    BufferMetal* MakeComputeBuffer(uint32_t count)
    {
        GfxBufferDesc desc;
        desc.size = count * 4;
        desc.stride = 4;
        desc.target = kGfxBufferTargetCompute;
        GfxBuffer* buffer = m_Device->CreateBuffer(desc);
        m_Buffers.push_back(buffer);
        std::vector<uint32_t> values(count);
        for (uint32_t i = 0; i < count; ++i)
            values[i] = i + 1;
        m_Device->SetComputeBufferData(buffer, values.data(), count * 4, 0);
        return static_cast<BufferMetal*>(buffer);
    }
    // The compute encoder's calls, each as "selector arguments".
    std::vector<std::string> ComputeCalls() const
    {
        // Calls on other receivers, such as blit encoders or the device, are dropped. The space is
        // added only when there are arguments, so a call without them reads just "endEncoding".
        std::vector<std::string> calls;
        for (const MTLCall& call : m_Shell.device->journal())
            if (call.receiver == "MTLComputeCommandEncoder")
                calls.push_back(call.selector + (call.arguments.empty() ? "" : " " + call.arguments));
        return calls;
    }
    // Spells the call the way the journal does, so that strings can be compared directly. The
    // offset is cast because uint64_t is not the same type as unsigned long long on every
    // platform, and %llu needs the latter.
    static std::string SetBufferCall(const MTLBuffer* buffer, uint64_t offset, int slot)
    {
        char text[128];
        snprintf(text, sizeof(text), "setBuffer:offset:atIndex: %p %llu %d", static_cast<const void*>(buffer),
                 static_cast<unsigned long long>(offset), slot);
        return text;
    }
    static std::string PipelineCall(const MTLComputePipelineState* state)
    {
        char text[96];
        snprintf(text, sizeof(text), "setComputePipelineState: %p", static_cast<const void*>(state));
        return text;
    }

    // Instance ids rather than pointers; TearDown looks each object up again through
    // Object::IDToPointer.
    std::vector<int32_t> m_Made;
    std::vector<GfxBuffer*> m_Buffers;
};

TEST_F(MetalComputeShaderTest, TheDoublingKernelDispatchesFourGroupsOfSixtyFourWithItsResultBound)
{
    ComputeCompileResult compiled;
    ASSERT_TRUE(CompileComputeShaderSource("double.compute", kMetalDoubleComputeFile, compiled))
        << (compiled.errors.empty() ? "" : compiled.errors[0]);
    ASSERT_EQ(compiled.metal.kernels.size(), 1u);
    ASSERT_EQ(compiled.metal.kernels[0].outBuffers.size(), 1u);
    // The slot is the compiler's choice, so it is read from the reflection instead of being
    // written as a number.
    const int resultSlot = compiled.metal.kernels[0].outBuffers[0].bindPoint;

    LogCapture capture;
    ComputeShader* shader = LoadCompiled(compiled, "Double");
    const int kernel = shader->FindKernel("Double");
    ASSERT_EQ(kernel, 0);
    const ComputeProgramHandle program = shader->GetKernelRuntime(kernel)->program;
    uint32_t group[3] = {};
    // Besides returning the pipeline, the call fills group with the threads per group. They must
    // match the source's local size, where the y and z left out count as 1.
    MTLComputePipelineState* pipeline = m_Device->GetComputeProgramPipeline(program, group);
    ASSERT_NE(pipeline, nullptr) << capture.Text();
    ASSERT_NE(pipeline->descriptor().computeFunction, nullptr);
    // The kernel is called Double in the asset, but its Metal function has the name computeMain.
    EXPECT_EQ(pipeline->descriptor().computeFunction->name(), "computeMain");
    EXPECT_EQ(group[0], 64u);
    EXPECT_EQ(group[1], 1u);
    EXPECT_EQ(group[2], 1u);

    // Four groups of 64 threads write indices 0 to 255, which is exactly the 256 elements made
    // here.
    BufferMetal* result = MakeComputeBuffer(256);
    ASSERT_NE(result->GetMTLBuffer(), nullptr);
    ASSERT_TRUE(shader->SetBufferParam(kernel, FastPropertyName::FromName("Result").index, result->GetComputeBufferID()));
    // Recording starts after the pipeline, the upload and the parameters are done, right before
    // the dispatch whose calls are compared.
    m_Shell.device->setJournalEnabled(true);
    ASSERT_TRUE(shader->Dispatch(kernel, 4, 1, 1)) << capture.Text();

    // The whole list is compared, so an extra, missing or reordered encoder call fails. In the
    // dispatch line the first three numbers are the groups and the last three the threads in each
    // group.
    const std::vector<std::string> expected = {
        PipelineCall(pipeline),
        SetBufferCall(result->GetMTLBuffer(), result->GetBaseOffset(), resultSlot),
        "dispatchThreadgroups:threadsPerThreadgroup: 4 1 1 64 1 1",
        "endEncoding",
    };
    EXPECT_EQ(ComputeCalls(), expected) << MTLFormatCalls(m_Shell.device->journal());
    EXPECT_NE(result->m_Writer, nullptr) << "the written buffer waits for the dispatch's command buffer";
    // The writer must be the command buffer that the context holds at this point, the one the
    // dispatch was encoded into.
    EXPECT_EQ(result->m_Writer, m_Device->GetCommandContext().GetCommandBuffer(false));
    EXPECT_TRUE(result->m_GpuWritten);
    EXPECT_EQ(capture.Text(), "");
}

TEST_F(MetalComputeShaderTest, ValuesReachTheConstantBufferAndReadBuffersAreNotMarkedWritten)
{
    ComputeCompileResult compiled;
    ASSERT_TRUE(CompileComputeShaderSource("scale.compute", kMetalScaleComputeFile, compiled))
        << (compiled.errors.empty() ? "" : compiled.errors[0]);
    ASSERT_EQ(compiled.metal.kernels.size(), 1u);
    const ComputeShaderKernel& stored = compiled.metal.kernels[0];
    ASSERT_EQ(stored.inBuffers.size(), 1u);
    ASSERT_EQ(stored.outBuffers.size(), 1u);
    ASSERT_EQ(stored.cbs.size(), 1u);
    ASSERT_EQ(compiled.metal.constantBuffers.size(), 1u);
    // An offset of 0 is valid, so -1 marks a parameter that was not found.
    int scaleOffset = -1, biasOffset = -1;
    // The conditional picks which variable is assigned: g_Scale's offset goes to scaleOffset, and
    // any other parameter's goes to biasOffset. That works because the block comes from a source
    // with just these two uniforms.
    for (const ComputeShaderParam& param : compiled.metal.constantBuffers[0].params)
        (param.name == FastPropertyName::FromName("g_Scale") ? scaleOffset : biasOffset) = param.offset;
    ASSERT_GE(scaleOffset, 0);
    ASSERT_GE(biasOffset, 0);

    LogCapture capture;
    ComputeShader* shader = LoadCompiled(compiled, "Scale");
    const int kernel = shader->FindKernel("Scale");
    ASSERT_EQ(kernel, 0);
    BufferMetal* inputs = MakeComputeBuffer(128);
    BufferMetal* outputs = MakeComputeBuffer(128);
    ASSERT_TRUE(shader->SetBufferParam(kernel, FastPropertyName::FromName("Inputs").index, inputs->GetComputeBufferID()));
    ASSERT_TRUE(shader->SetBufferParam(kernel, FastPropertyName::FromName("Outputs").index, outputs->GetComputeBufferID()));
    // Two different values, neither of them zero, so that swapped offsets or an unfilled block
    // would show.
    const uint32_t scale = 3, bias = 7;
    ASSERT_TRUE(shader->SetValueParam(FastPropertyName::FromName("g_Scale").index, 4, &scale));
    ASSERT_TRUE(shader->SetValueParam(FastPropertyName::FromName("g_Bias").index, 4, &bias));
    m_Shell.device->setJournalEnabled(true);
    ASSERT_TRUE(shader->Dispatch(kernel, 2, 1, 1)) << capture.Text();

    // The values landed in the constant buffer the binding state holds for the compute stage, and
    // that block is what the encoder has at the reflected slot.
    const BufferBindingsMetal& bindings = m_Device->GetCommandContext().Bindings();
    const int cbSlot = stored.cbs[0].bindPoint;
    int entry = -1;
    // Entries are searched by their compute-stage index, since an entry carries a separate bind
    // index for each stage.
    for (int e = 0; e < bindings.GetEntryCount(); ++e)
        if (bindings.GetEntry(e).bindIndex[kMetalStageCompute] == cbSlot)
            entry = e;
    ASSERT_GE(entry, 0);
    const uint8_t* bytes = bindings.GetEntryBytes(entry);
    ASSERT_NE(bytes, nullptr);
    uint32_t sent[2] = {};
    // Each value is read at its reflected offset, so the check holds whichever uniform the
    // compiler placed first. With memcpy the byte pointer needs no particular alignment.
    memcpy(&sent[0], bytes + scaleOffset, 4);
    memcpy(&sent[1], bytes + biasOffset, 4);
    EXPECT_EQ(sent[0], scale);
    EXPECT_EQ(sent[1], bias);

    // One ranged call binds the three slots (the encoder's mirror is gone once the dispatch ended
    // its encoder, so the journal is what shows them).
    const ConstantBufferArena& arena = bindings.GetArena(int(bindings.GetEntry(entry).arena));
    const MTLBuffer* bySlot[3] = {};
    uint64_t offsets[3] = {};
    const int inSlot = stored.inBuffers[0].bindPoint, outSlot = stored.outBuffers[0].bindPoint;
    // Three different slots below 3 fill the arrays completely, which is what lets a single range
    // starting at 0 cover them. The check also guards the array writes that follow.
    ASSERT_TRUE(cbSlot < 3 && inSlot < 3 && outSlot < 3 && cbSlot != inSlot && inSlot != outSlot && cbSlot != outSlot);
    bySlot[cbSlot] = arena.allocation.buffer;
    offsets[cbSlot] = bindings.GetEntryGpuOffset(entry);
    bySlot[inSlot] = inputs->GetMTLBuffer();
    offsets[inSlot] = inputs->GetBaseOffset();
    bySlot[outSlot] = outputs->GetMTLBuffer();
    offsets[outSlot] = outputs->GetBaseOffset();
    std::string bound = "setBuffers:offsets:withRange:";
    // Adds one " pointer@offset" item per slot in rising slot order, whatever role each slot has.
    // The closing "(0, 3)" is the range: first slot 0, length 3.
    for (int slot = 0; slot < 3; ++slot)
    {
        char text[64];
        snprintf(text, sizeof(text), " %p@%llu", static_cast<const void*>(bySlot[slot]),
                 static_cast<unsigned long long>(offsets[slot]));
        bound += text;
    }
    bound += " (0, 3)";
    const std::vector<std::string> calls = ComputeCalls();
    // The four calls are the pipeline, the ranged bind, the dispatch and the end of the encoder. A
    // count above four would mean that something was bound separately.
    ASSERT_EQ(calls.size(), 4u) << MTLFormatCalls(m_Shell.device->journal());
    EXPECT_EQ(calls[1], bound);
    // Two groups along x, each of 32 by 2 by 1 threads as the kernel's local size declares.
    EXPECT_EQ(calls[2], "dispatchThreadgroups:threadsPerThreadgroup: 2 1 1 32 2 1");
    EXPECT_EQ(calls[3], "endEncoding");
    // The readonly and writeonly qualifiers in the source decide this: Outputs was reflected into
    // outBuffers and Inputs into inBuffers.
    EXPECT_TRUE(outputs->m_GpuWritten);
    EXPECT_FALSE(inputs->m_GpuWritten) << "a read buffer keeps no GPU writer";
    EXPECT_EQ(capture.Text(), "");
}

// Every compute file the bundle ships: each kernel's Metal variant becomes a compute program of
// its own thread-group size, with no compile, entry-point or pipeline message.
TEST_F(MetalComputeShaderTest, EveryContentKernelBecomesAComputeProgram)
{
    int kernels = 0;
    for (const char* file : {"Internal-Skinning.compute", "Internal-BlendShape.compute"})
    {
        ComputeCompileResult compiled;
        ASSERT_TRUE(CompileComputeShaderFile(std::string(TEVRA_METAL_SHADERS_FOLDER) + "/" + file, compiled))
            << file << ": " << (compiled.errors.empty() ? "" : compiled.errors[0]);
        for (const ComputeShaderKernel& kernel : compiled.metal.kernels)
        {
            // A capture for each kernel ties any message to the kernel that caused it.
            LogCapture capture;
            ComputeProgramHandle program =
                m_Device->CreateComputeProgram(kernel.code.data(), uint32_t(kernel.code.size()), kernel.name.GetName());
            ASSERT_TRUE(program.IsValid()) << file << " " << kernel.name.GetName() << ": " << capture.Text();
            uint32_t group[3] = {};
            ASSERT_NE(m_Device->GetComputeProgramPipeline(program, group), nullptr);
            // The pipeline's group size must agree with the size the compiler stored for the
            // kernel, in all three dimensions.
            for (int i = 0; i < 3; ++i)
                EXPECT_EQ(group[i], kernel.threadGroupSize[i]) << file << " " << kernel.name.GetName();
            EXPECT_FALSE(capture.Contains("Metal")) << capture.Text();
            // These programs belong to no ComputeShader asset, so the fixture's teardown doesn't
            // know them and each is destroyed here.
            m_Device->DestroyComputeProgram(program);
            ++kernels;
        }
    }
    // The total over both files, 19, catches a kernel that drops out of the compiled result, which
    // the loop alone would pass over. It has to be updated when a kernel is added or removed.
    EXPECT_EQ(kernels, 16 + 3);
}
} // namespace
