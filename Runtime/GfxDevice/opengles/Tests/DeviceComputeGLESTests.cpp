// Compute shader assets dispatched by the OpenGL ES device on Mesa at OpenGL ES 3.2: the kernel
// description reflected from the program, storage writes read back, values reaching uniform
// blocks and plain uniforms, indirect dispatch, random-write slots and buffer copies.
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include <vector>
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/opengles/ComputeBuffersGLES.h"
#include "Runtime/GfxDevice/opengles/ContextLevelGLES.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/MemoryBarriersGLES.h"
#include "Runtime/Shaders/ComputeShader.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Testing/ObjectModelTestRuntime.h"

namespace
{
// Each invocation writes twice its index.
const char* const kDoubleKernel = "#version 310 es\nlayout(local_size_x = 64) in;\n"
                                  "layout(std430, binding = 0) buffer Result { uint values[]; };\n"
                                  "void main(){ uint i = gl_GlobalInvocationID.x; values[i] = 2u * i; }\n";
// Scale from a uniform block, offset from a plain uniform.
const char* const kScaleKernel = "#version 310 es\nlayout(local_size_x = 8) in;\n"
                                 "layout(std140, binding = 0) uniform Params { uint _Scale; };\n"
                                 "uniform uint _Offset;\n"
                                 "layout(std430, binding = 1) buffer Scaled { uint scaled[]; };\n"
                                 "void main(){ uint i = gl_GlobalInvocationID.x; scaled[i] = _Scale * i + _Offset; }\n";

// Resources and parameters are identified by the index of their name, so the tests turn text into
// that index before binding or comparing.
int32_t GlName(const char* text)
{
    return FastPropertyName::FromName(text).index;
}

// Runs compute shader assets on a device that is installed as the global one, since calls such as
// Dispatch are not handed a device. Shaders and buffers made by the helpers are remembered and
// released in TearDown.
class DeviceComputeGLESTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The object model has to be running before a shader object can be created and registered.
        StartObjectModelForTests();
        m_SavedCaps = GetGraphicsCaps();
        SetRenderingInterfaceGLES(0); // OpenGL ES 3.2
        m_Device = GfxDeviceGLES::Create(kGfxRendererOpenGLES3x);
        // SetUp does not fail when no device could be made; each test checks for that itself
        // before using it.
        if (m_Device != nullptr)
            SetGfxDevice(m_Device);
    }
    void TearDown() override
    {
        // Shaders and buffers are released while the device is alive and still the global one.
        // Only then is the global pointer cleared and the device deleted, so the pointer never
        // refers to a deleted device. Without a device no test gets as far as making a buffer, so
        // the loop over buffers does not run.
        for (int32_t id : m_Made)
            DestroySingleObject(Object::IDToPointer(id));
        for (GfxBuffer* buffer : m_Buffers)
            m_Device->DeleteBuffer(buffer);
        SetGfxDevice(nullptr);
        TEVRA_DELETE(m_Device, kMemGfxDevice);
        SetRenderingInterfaceGLES(3);
        GetGraphicsCaps() = m_SavedCaps;
    }
    // An asset with one OpenGL ES 3.1 variant whose kernels are the given texts, as DataBuilder
    // leaves them: resources for the device to reflect.
    ComputeShader* MakeShader(const std::vector<std::pair<const char*, const char*>>& kernels)
    {
        ComputeShader* shader = NewObjectUnregistered<ComputeShader>();
        // Registration gives the shader its instance ID, which is the form in which TearDown keeps
        // track of it.
        Object::AllocateInstanceIDAndRegister(shader);
        m_Made.push_back(shader->GetInstanceID());
        shader->SetName("Test");
        ComputeShaderVariant variant;
        variant.targetRenderer = kGfxRendererOpenGLES3x;
        variant.targetLevel = kGLES31;
        for (const auto& k : kernels)
        {
            ComputeShaderKernel kernel;
            kernel.name = FastPropertyName::FromName(k.first);
            // The source is stored as bytes of exactly the text's length, without the terminating
            // zero.
            kernel.code.assign(reinterpret_cast<const uint8_t*>(k.second),
                               reinterpret_cast<const uint8_t*>(k.second) + std::strlen(k.second));
            variant.kernels.push_back(kernel);
        }
        shader->GetVariants().push_back(variant);
        // Loading is finished only once the variant is in place, because this is when the program
        // is reflected. The tests can read group sizes and resources straight after MakeShader,
        // before any dispatch.
        shader->AwakeFromLoad(kAwakeFromLoadFromFile);
        return shader;
    }
    GfxBuffer* MakeBuffer(uint64_t size)
    {
        GfxBufferDesc desc;
        desc.size = size;
        desc.stride = 4;
        desc.target = kGfxBufferTargetCompute;
        GfxBuffer* buffer = m_Device->CreateBuffer(desc);
        m_Buffers.push_back(buffer);
        // The buffer is zeroed so that words a kernel did not write read back as 0; the indirect
        // dispatch test depends on it.
        std::vector<uint8_t> zeros(size, 0);
        m_Device->SetComputeBufferData(buffer, zeros.data(), uint32_t(size), 0);
        return buffer;
    }
    std::vector<uint32_t> Read(GfxBuffer* buffer, size_t count)
    {
        // The filler keeps a readback that delivered nothing from being mistaken for a buffer of
        // zeros.
        std::vector<uint32_t> out(count, 0xDEADu);
        m_Device->GetComputeBufferData(buffer, out.data(), uint32_t(count * 4), 0);
        return out;
    }

    GraphicsCaps m_SavedCaps;
    GfxDeviceGLES* m_Device = nullptr;
    std::vector<int32_t> m_Made;
    std::vector<GfxBuffer*> m_Buffers;
};
} // namespace

TEST_F(DeviceComputeGLESTest, AKernelWritingTwiceItsIndexReadsBackExactly)
{
    ASSERT_NE(nullptr, m_Device);
    ComputeShader* shader = MakeShader({{"Double", kDoubleKernel}});
    ASSERT_EQ(kGLES31, shader->GetVariant(ComputeShader::kRunningDeviceRenderer, 0).targetLevel)
        << "the level 3 variant serves the level 5 device";
    const ComputeShaderKernel& kernel = shader->GetVariants()[0].kernels[0];
    EXPECT_EQ(64u, kernel.threadGroupSize[0]) << "the work-group size comes from the program";
    ASSERT_EQ(1u, kernel.inBuffers.size()) << "the storage block was reflected";
    EXPECT_EQ(GlName("Result"), kernel.inBuffers[0].name.index);

    // The buffer has room for 256 values, just what four groups of 64 invocations write.
    GfxBuffer* result = MakeBuffer(256 * 4);
    const int index = shader->FindKernel("Double");
    ASSERT_EQ(0, index);
    // The capture starts after the shader was built, so the empty log at the end speaks for
    // binding, dispatch and readback.
    LogCapture capture;
    ASSERT_TRUE(shader->SetBufferParam(index, GlName("Result"), result->GetComputeBufferID()));
    ASSERT_TRUE(shader->Dispatch(index, 4, 1, 1)) << capture.Text();
    const std::vector<uint32_t> values = Read(result, 256);
    for (uint32_t i = 0; i < 256; ++i)
        ASSERT_EQ(2 * i, values[i]) << i;
    EXPECT_EQ("", capture.Text());
}

TEST_F(DeviceComputeGLESTest, BlockValuesAndPlainUniformsReachTheKernel)
{
    ASSERT_NE(nullptr, m_Device);
    ComputeShader* shader = MakeShader({{"Scale", kScaleKernel}});
    const ComputeShaderVariant& variant = shader->GetVariants()[0];
    ASSERT_EQ(1u, variant.constantBuffers.size()) << "the uniform block became the variant's buffer";
    EXPECT_EQ(GlName("Params"), variant.constantBuffers[0].name.index);
    ASSERT_EQ(1u, variant.constantBuffers[0].params.size());
    // Reflection makes the parameter known but gives it no value; it counts as unset until
    // SetValueParam is called.
    EXPECT_TRUE(shader->IsValueUnset(GlName("_Scale")));
    // _Offset lies outside the uniform block, so it is kept with the kernel's plain uniforms and
    // not in the constant buffer. The two values therefore reach the program by different routes.
    ASSERT_EQ(1u, shader->GetKernelRuntime(0)->reflectedParams.size()) << "the plain uniform";

    GfxBuffer* out = MakeBuffer(8 * 4);
    shader->SetBufferParam(0, GlName("Scaled"), out->GetComputeBufferID());
    const uint32_t scale = 3, offset = 5;
    shader->SetValueParam(GlName("_Scale"), 4, &scale);
    shader->SetValueParam(GlName("_Offset"), 4, &offset);
    // One group of 8 fills the buffer with 3 * i + 5, from 5 at index 0 to 26 at index 7.
    ASSERT_TRUE(shader->Dispatch(0, 1, 1, 1));
    std::vector<uint32_t> values = Read(out, 8);
    for (uint32_t i = 0; i < 8; ++i)
        EXPECT_EQ(3 * i + 5, values[i]) << i;

    // A new scale after the buffer was uploaded reaches the next dispatch (the buffer is dirty again).
    const uint32_t seven = 7;
    // Only the scale is set again. The offset must keep its 5, so the last value becomes 7 * 7 + 5
    // = 54.
    shader->SetValueParam(GlName("_Scale"), 4, &seven);
    ASSERT_TRUE(shader->Dispatch(0, 1, 1, 1));
    values = Read(out, 8);
    EXPECT_EQ(7u * 7 + 5, values[7]);
}

TEST_F(DeviceComputeGLESTest, IndirectDispatchTakesItsGroupsFromTheBuffer)
{
    ASSERT_NE(nullptr, m_Device);
    ComputeShader* shader = MakeShader({{"Double", kDoubleKernel}});
    GfxBuffer* result = MakeBuffer(256 * 4);
    GfxBufferDesc desc;
    // The arguments are three 32-bit group counts, for x, y and z, which makes 12 bytes.
    desc.size = 12;
    desc.stride = 4;
    desc.target = kGfxBufferTargetCompute;
    GfxBuffer* arguments = m_Device->CreateBuffer(desc);
    m_Buffers.push_back(arguments);
    const uint32_t groups[3] = {2, 1, 1};
    m_Device->SetComputeBufferData(arguments, groups, 12, 0);
    shader->SetBufferParam(0, GlName("Result"), result->GetComputeBufferID());
    // The last argument is the offset of the counts within the buffer, here its start.
    ASSERT_TRUE(shader->DispatchIndirect(0, arguments->GetComputeBufferID(), 0));
    const std::vector<uint32_t> values = Read(result, 256);
    // Two groups of 64 write indices 0 to 127. The last one written holds 2 * 127 = 254, and index
    // 128 keeps the zero from MakeBuffer.
    EXPECT_EQ(254u, values[127]);
    EXPECT_EQ(0u, values[128]) << "two groups of 64";
    // An unknown arguments buffer dispatches nothing.
    EXPECT_TRUE(shader->DispatchIndirect(0, 9999, 0));
}

TEST_F(DeviceComputeGLESTest, RandomWriteSlotsAndBufferCopies)
{
    ASSERT_NE(nullptr, m_Device);
    LogCapture capture;
    EXPECT_FALSE(m_Device->HasActiveRandomWriteTarget());
    // Slot 8 is beyond the last one. The call must log that and leave no target active, as the
    // check after it confirms.
    m_Device->SetRandomWriteTargetBuffer(8, 1);
    EXPECT_TRUE(capture.Contains("Random write target index out of bounds"));
    EXPECT_FALSE(m_Device->HasActiveRandomWriteTarget());
    // No texture with ID 5 is made in this test; filling a slot is enough to count as an active
    // target.
    m_Device->SetRandomWriteTargetTexture(2, 5);
    EXPECT_TRUE(m_Device->HasActiveRandomWriteTarget());
    m_Device->ClearRandomWriteTargets();
    EXPECT_FALSE(m_Device->HasActiveRandomWriteTarget());

    GfxBuffer* a = MakeBuffer(256);
    GfxBuffer* b = MakeBuffer(256);
    GfxBuffer* big = MakeBuffer(512);
    std::vector<uint32_t> source(64);
    for (uint32_t i = 0; i < 64; ++i)
        source[i] = i + 100;
    m_Device->SetComputeBufferData(a, source.data(), 256, 0);
    m_Device->CopyBuffer(a, b);
    EXPECT_EQ(source, Read(b, 64));
    // 256 bytes into 512 is refused entirely, not copied in part: the first word would otherwise
    // be 100.
    m_Device->CopyBuffer(a, big);
    EXPECT_EQ(0u, Read(big, 64)[0]) << "buffers of other sizes are not copied";
}

TEST_F(DeviceComputeGLESTest, AStorageBlockADispatchMayWriteNeedsABarrierBeforeItIsRead)
{
    ASSERT_NE(nullptr, m_Device);
    // The reflected storage block comes in the kernel's read list; GLSL lets the kernel write it.
    ComputeShader* shader = MakeShader({{"Double", kDoubleKernel}});
    GfxBuffer* result = MakeBuffer(256 * 4);
    Read(result, 1); // the upload's barrier is spent here
    // The record carries the time of the buffer's last write. The barrier tracker compares it with
    // the time of the last barrier of a given kind to decide whether another is due.
    const ComputeBufferRecordGLES* record = m_Device->GetComputeBuffers().FindRecord(result->GetComputeBufferID());
    ASSERT_NE(nullptr, record);
    MemoryBarriersGLES& barriers = m_Device->GetMemoryBarriers();
    // This is the starting point: with nothing left to wait for, the need found after the dispatch
    // must come from the dispatch.
    EXPECT_FALSE(barriers.NeedsBarrier(record->writeTime, GL_BUFFER_UPDATE_BARRIER_BIT));
    shader->SetBufferParam(0, GlName("Result"), result->GetComputeBufferID());
    ASSERT_TRUE(shader->Dispatch(0, 4, 1, 1));
    EXPECT_TRUE(barriers.NeedsBarrier(record->writeTime, GL_BUFFER_UPDATE_BARRIER_BIT))
        << "the dispatch counts as a write";
    // The time is taken before the readback. A later one afterwards shows that the readback issued
    // the barrier itself, without the caller asking.
    const uint64_t before = barriers.GetLastBarrierTime(GL_BUFFER_UPDATE_BARRIER_BIT);
    EXPECT_EQ(254u, Read(result, 128)[127]);
    EXPECT_GT(barriers.GetLastBarrierTime(GL_BUFFER_UPDATE_BARRIER_BIT), before) << "the read waited for it";
}

TEST_F(DeviceComputeGLESTest, ResolvedResourcesAreUpdatedByNameFromTheProgram)
{
    ASSERT_NE(nullptr, m_Device);
    // A variant whose lists are final: the program's bindings replace the stored ones by name,
    // a texture the program no longer has goes, and nothing is appended.
    ComputeShader* shader = NewObjectUnregistered<ComputeShader>();
    Object::AllocateInstanceIDAndRegister(shader);
    m_Made.push_back(shader->GetInstanceID());
    shader->SetName("Resolved");
    ComputeShaderVariant variant;
    variant.targetRenderer = kGfxRendererOpenGLES3x;
    variant.targetLevel = kGLES31;
    // MakeShader leaves this flag alone and gives the kernel empty lists to be filled by
    // reflection. Here the lists are supplied, so the variant is put together by hand.
    variant.resourcesResolved = true;
    ComputeShaderKernel kernel;
    kernel.name = FastPropertyName::FromName("Double");
    kernel.code.assign(reinterpret_cast<const uint8_t*>(kDoubleKernel),
                       reinterpret_cast<const uint8_t*>(kDoubleKernel) + std::strlen(kDoubleKernel));
    ComputeShaderResource stored;
    stored.name = FastPropertyName::FromName("Result");
    // The stored bind point differs from the source's binding = 0 on purpose, so that the
    // replacement can be seen.
    stored.bindPoint = 5;
    // A stored counter binding of 3 has to become -1, as the program has no counter for this
    // buffer.
    stored.runtimeWords[0] = 3;
    kernel.inBuffers.push_back(stored);
    ComputeShaderResource gone;
    // The kernel's source declares no texture at all, so this entry has nothing to match by name.
    gone.name = FastPropertyName::FromName("_Gone");
    gone.bindPoint = 2;
    kernel.textures.push_back(gone);
    variant.kernels.push_back(kernel);
    shader->GetVariants().push_back(variant);
    shader->AwakeFromLoad(kAwakeFromLoadFromFile);

    const ComputeShaderKernel& resolved = shader->GetVariants()[0].kernels[0];
    ASSERT_EQ(1u, resolved.inBuffers.size()) << "updated, not appended";
    EXPECT_EQ(0, resolved.inBuffers[0].bindPoint) << "the program's binding";
    EXPECT_EQ(-1, resolved.inBuffers[0].runtimeWords[0]) << "no counter binding";
    EXPECT_TRUE(resolved.textures.empty()) << "a texture the program lacks is removed";

    GfxBuffer* result = MakeBuffer(256 * 4);
    shader->SetBufferParam(0, GlName("Result"), result->GetComputeBufferID());
    // The dispatch shows that the corrected binding is really used: with the buffer bound at 5 the
    // kernel's writes to binding 0 would not reach it.
    ASSERT_TRUE(shader->Dispatch(0, 4, 1, 1));
    // The last of the 256 values is 2 * 255 = 510.
    EXPECT_EQ(510u, Read(result, 256)[255]);
}

TEST_F(DeviceComputeGLESTest, APlainUniformSetWithTheWrongSizeIsReportedByTheDevice)
{
    ASSERT_NE(nullptr, m_Device);
    // The kernel copies the uniform into the buffer, which makes visible the value the program
    // really received.
    const char* const kTintKernel = "#version 310 es\nlayout(local_size_x = 1) in;\nuniform vec4 _Tint;\n"
                                    "layout(std430, binding = 0) buffer Tinted { vec4 tinted[]; };\n"
                                    "void main(){ tinted[0] = _Tint; }\n";
    ComputeShader* shader = MakeShader({{"Tint", kTintKernel}});
    GfxBuffer* out = MakeBuffer(16);
    shader->SetBufferParam(0, GlName("Tinted"), out->GetComputeBufferID());
    // The number of bytes handed over, the message this must log and the red value the kernel must
    // see afterwards.
    struct Case
    {
        uint32_t bytes;
        const char* message;
        float expected;
    } const kCases[] = {
        {16, "", 1.5f},
        {20,
         "ComputeShader: Trying to set uniform with 5 elements whereas only 4 were expected. The excess data is "
         "being discarded.",
         2.5f},
        {12, "ComputeShader: Trying to set uniform with 3 elements whereas 4 were expected. Could not set uniform.",
         2.5f},
    };
    // The cases share one shader and their order matters. 16 bytes set 1.5; 20 bytes set 2.5 and
    // drop the fifth float; 12 bytes are refused, so the kernel still sees the 2.5 of the case
    // before.
    for (const Case& c : kCases)
    {
        const float values[5] = {c.expected, 0, 0, 1, 9};
        LogCapture capture;
        // The 12-byte case passes 0, 0, 1 by starting one float later. Had the short write been
        // taken, the kernel would see 0 and not 2.5.
        shader->SetValueParam(GlName("_Tint"), c.bytes, c.bytes == 12 ? values + 1 : values);
        // The log is read before the dispatch, so the report has to come from setting the value.
        // Only its beginning is compared, which allows for text after the message.
        EXPECT_EQ(std::string(c.message), capture.Text().substr(0, std::strlen(c.message))) << c.bytes;
        ASSERT_TRUE(shader->Dispatch(0, 1, 1, 1));
        float tinted[4] = {};
        m_Device->GetComputeBufferData(out, tinted, 16, 0);
        EXPECT_EQ(c.expected, tinted[0]) << c.bytes << " bytes: what the kernel saw";
    }
}
