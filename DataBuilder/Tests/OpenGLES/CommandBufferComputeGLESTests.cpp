// A kernel compiled by DataBuilder, bound and dispatched by a command buffer on the OpenGL ES
// device: the kernel's writes read back, and a value parameter the buffer sets reaches it.
#include <gtest/gtest.h>
#include <vector>
#include "DataBuilder/ShaderCompiler.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Graphics/CommandBuffer/RenderingCommandBuffer.h"
#include "Runtime/Graphics/CommandBuffer/RenderingCommandBufferExecution.h"
#include "Runtime/Serialize/TransferFunctions.h"
#include "Runtime/Shaders/ComputeShader.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Testing/ObjectModelTestRuntime.h"

namespace
{
// A group runs 64 invocations, and std430 packs the uints 4 bytes apart, so invocation i writes at
// byte 4 * i.
const char* const kCommandBufferScaleKernel = "#pragma kernel Scale\nlayout(local_size_x = 64) in;\n"
                                              "uniform uint Factor;\n"
                                              "layout(std430) writeonly buffer Result { uint values[]; };\n"
                                              "void main(){ uint i = gl_GlobalInvocationID.x; values[i] = Factor * i; }\n";

// Created through the object system because the command buffer refers to the shader by its
// instance ID.
ComputeShader* MakeCommandBufferComputeShader()
{
    return static_cast<ComputeShader*>(Object::CreateByType(TypeOf<ComputeShader>(), TypeOf<ComputeShader>(), 0,
                                                            kMemBaseObject, kCreateObjectDefault));
}

TEST(CommandBufferComputeGLES, ADispatchedKernelWritesWhatTheBufferAskedFor)
{
    StartObjectModelForTests();
    const GraphicsCaps savedCaps = GetGraphicsCaps();
    SetRenderingInterfaceGLES(0);
    GfxDeviceGLES* device = GfxDeviceGLES::Create(kGfxRendererOpenGLES3x);
    ASSERT_NE(nullptr, device);
    SetGfxDevice(device);
    {
        ComputeCompileResult compiled;
        ASSERT_TRUE(CompileComputeShaderSource("scale.compute", kCommandBufferScaleKernel, compiled));
        // Written in the stored form and read back into the asset the buffer names, as a load does.
        ComputeShader* written = MakeCommandBufferComputeShader();
        written->SetName("Scale");
        // Both back ends' variants are stored, so the loaded asset has to pick the one that fits
        // this device.
        written->GetVariants().push_back(compiled.gles);
        written->GetVariants().push_back(compiled.metal);
        BinaryWrite writer;
        written->VirtualTransfer(writer);
        DestroySingleObject(written);
        ComputeShader* shader = MakeCommandBufferComputeShader();
        BinaryRead reader(writer.GetData(), writer.GetSize());
        shader->VirtualTransfer(reader);
        ASSERT_FALSE(reader.HasError());
        // Capturing starts before the load is finished, so messages from there through to the
        // dispatch are caught by the empty-log check at the end.
        LogCapture capture;
        shader->AwakeFromLoad(kAwakeFromLoadFromFile);
        const int kernel = shader->FindKernel("Scale");
        ASSERT_EQ(0, kernel) << capture.Text();

        GfxBufferDesc desc;
        // 256 values of 4 bytes, one for each of the invocations dispatched below.
        desc.size = 256 * 4;
        desc.stride = 4;
        desc.target = kGfxBufferTargetCompute;
        GfxBuffer* result = device->CreateBuffer(desc);
        // Zeros make a kernel that never ran fail at index 1, where 3 is expected.
        std::vector<uint32_t> zeros(256, 0);
        device->SetComputeBufferData(result, zeros.data(), 256 * 4, 0);

        RenderingCommandBuffer* buffer = RenderingCommandBuffer::Create(kMemRenderer, "Compute");
        const uint32_t factor = 3;
        // The value is set by shader ID and name index, with its size in bytes; the shader must
        // therefore stay alive until the buffer has been executed.
        buffer->SetComputeParam(shader->GetInstanceID(), FastPropertyName::FromName("Factor").index, &factor, 4);
        buffer->SetComputeBufferParam(shader->GetInstanceID(), kernel, FastPropertyName::FromName("Result").index,
                                      result->GetComputeBufferID());
        // 4 groups of 64 make 256 invocations, which fill the buffer exactly; the last one writes
        // 3 * 255 = 765.
        buffer->DispatchCompute(shader->GetInstanceID(), kernel, 4, 1, 1);
        ShaderPassContext context;
        // Up to here the commands were only recorded; this call binds the parameters and runs the
        // kernel.
        ExecuteCommandBuffer(*buffer, context, 0, RenderingCommandBuffer::kGraphicsQueue);

        // The filler differs from the expected 0 at index 0, so a readback that copied nothing
        // fails at once.
        std::vector<uint32_t> values(256, 0xDEADu);
        device->GetComputeBufferData(result, values.data(), 256 * 4, 0);
        for (uint32_t i = 0; i < 256; ++i)
            ASSERT_EQ(3 * i, values[i]) << i;
        EXPECT_EQ("", capture.Text());
        // The command buffer, the compute buffer and the shader are released while the device
        // still exists.
        buffer->Release();
        device->DeleteBuffer(result);
        DestroySingleObject(shader);
    }
    // The global pointer is cleared before the device is deleted, so it never refers to freed
    // memory.
    SetGfxDevice(nullptr);
    TEVRA_DELETE(device, kMemGfxDevice);
    SetRenderingInterfaceGLES(3);
    GetGraphicsCaps() = savedCaps;
}
} // namespace
