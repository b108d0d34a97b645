// The threaded client's immediate mode, compute and draws without vertex buffers: the same calls
// reach the real device alike in every mode, handles are usable at once, and reads wait for the
// render thread.
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>
#include "Runtime/GfxDevice/threaded/Tests/DeviceWorkLog.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/GfxDevice/PluginCustomTextureUpdate.h"
#include "Runtime/GfxDevice/SharedCallbackData.h"
#include "Runtime/Graphics/Textures/SharedTextureData.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
typedef std::vector<std::pair<std::string, uint64_t>> CallLog;

// The device of a mode: the real device itself in mode 0, else a client in front of it, with a
// render thread in mode 2.
struct ModeDevice
{
    // The ring size matters only when a client is made; mode 0 ignores it. `client` stays null in
    // mode 0, and the destructor goes by that to decide what to delete.
    ModeDevice(int mode, size_t ringSize) : real(TEVRA_NEW(NullGfxDevice, kMemGfxDevice)())
    {
        if (mode == 0)
        {
            device = real;
            return;
        }
        client = CreateGfxDeviceClient(real, mode == 2, ringSize);
        EXPECT_NE(nullptr, client);
        device = client;
    }
    ~ModeDevice()
    {
        if (client != nullptr)
            TEVRA_DELETE(client, kMemGfxDevice);
        else
            TEVRA_DELETE(real, kMemGfxDevice);
    }
    // The log is read straight from the real device on the calling thread. With a render thread,
    // call FinishRendering first, or commands may still be on their way.
    CallLog Log() const { return DeviceWorkLog(*real); }
    NullGfxDevice* real;
    GfxDeviceClient* client = nullptr;
    GfxDevice* device = nullptr;
};

// The first run, straight on the real device, is the reference for the others. The last one
// repeats the render thread with a 4096-byte ring, so that long scripts and large blocks have to
// go through it in parts.
const std::pair<int, size_t> kRuns[] = {
    {0, 0}, {1, GfxDeviceClient::kMainRingSize}, {2, GfxDeviceClient::kMainRingSize}, {2, 4096}};

// Each run gets a fresh device, and the logs of the later runs are compared call by call with the
// first. A script must therefore pass the same values every time, including any address that
// enters a digest. `minimumCalls` keeps the test from passing on logs that are equal only because
// hardly anything was recorded.
template <typename Script>
void ExpectTheSameLogInEveryMode(Script script, size_t minimumCalls)
{
    std::vector<CallLog> logs;
    for (auto [mode, ringSize] : kRuns)
    {
        ModeDevice setup(mode, ringSize);
        setup.device->BeginFrame();
        script(*setup.device, *setup.real);
        setup.device->FinishRendering();
        logs.push_back(setup.Log());
        EXPECT_GE(logs.back().size(), minimumCalls) << "mode " << mode;
    }
    for (size_t run = 1; run < logs.size(); ++run)
    {
        // Comparing the common part first shows which call is the first to differ. The lengths are
        // checked separately below, so a missing or extra call at the end is still found.
        for (size_t i = 0; i < std::min(logs[0].size(), logs[run].size()); ++i)
            EXPECT_EQ(logs[0][i], logs[run][i]) << "mode " << kRuns[run].first << ", run " << run << ", call " << i;
        EXPECT_EQ(logs[0].size(), logs[run].size()) << "mode " << kRuns[run].first << ", run " << run;
    }
}

TEST(GfxDeviceClientImmediateTest, ImmediateDrawingReachesTheRealDeviceAlikeInEveryMode)
{
    ExpectTheSameLogInEveryMode(
        [](GfxDevice& device, NullGfxDevice& real) {
            device.ImmediateColor(0, 0, 1, 1);
            device.ImmediateBegin(kPrimitiveTriangles, 0);
            for (int i = 0; i < 3; ++i)
            {
                device.ImmediateColor(float(i), 0, 0, 1);
                device.ImmediateVertex(float(i), 1, 2);
            }
            device.ImmediateEnd();
            device.ImmediateBegin(kPrimitiveTriangleStrip, 0x1B);
            device.ImmediateNormal(0, 0, 1);
            device.ImmediateTexCoord(1, 0.5f, 0.5f, 0);
            device.ImmediateTexCoord(5, 9, 9, 9);
            // These 1000 turns send 2000 commands. At 4 bytes for each id alone that is 8000
            // bytes, so in the run with the 4096-byte ring the client can only finish if the
            // render thread reads along. They also account for the minimum of 2000 logged calls.
            for (int i = 0; i < 1000; ++i)
            {
                device.ImmediateTexCoordAll(float(i) / 1000.0f, 0, 0);
                device.ImmediateVertex(float(i), float(i % 2), 0);
            }
            device.ImmediateEnd();
            device.ImmediateEnd(); // nothing open
            // The draws are looked up on the real device, so the render thread must have caught up
            // first. The count of two then also shows that the ImmediateEnd with nothing open
            // added no draw.
            device.FinishRendering();
            ASSERT_EQ(2u, real.GetDraws().size());
            EXPECT_EQ(3u, real.GetDraws()[0].vertices.size());
            EXPECT_EQ(1000u, real.GetDraws()[1].vertices.size());
        },
        2000);
}

// A compute buffer's bytes, 0, 1, 2, ...
std::vector<uint8_t> Pattern(size_t size, uint8_t start)
{
    // The cast makes the values wrap at 256: with a start of 10, byte 245 is 255 and byte 246 is
    // 0.
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = uint8_t(start + i);
    return bytes;
}

void ComputeScript(GfxDevice& device)
{
    GfxBufferDesc desc;
    desc.size = 256;
    desc.stride = 4;
    desc.target = kGfxBufferTargetCompute;
    device.FinishRendering(); // the buffer is made on this thread: keep its place in the log
    GfxBuffer* buffer = device.CreateBuffer(desc);
    GfxBuffer* other = device.CreateBuffer(desc);
    const std::vector<uint8_t> bytes = Pattern(256, 10);
    device.UpdateBuffer(buffer, bytes.data(), 0);
    device.SetComputeBufferData(buffer, bytes.data(), 64, 32);
    uint8_t read[64] = {};
    device.GetComputeBufferData(buffer, read, 64, 32);
    EXPECT_EQ(0, memcmp(read, bytes.data() + 32, 64)) << "the data is there when the read returns";
    device.SetComputeBufferCounter(buffer, 5);
    device.CopyComputeBufferCount(buffer, other, 8);
    device.CopyBuffer(buffer, other);
    device.SetRandomWriteTargetTexture(1, 90001);
    device.SetRandomWriteTargetBuffer(2, buffer->GetComputeBufferID());

    const std::vector<uint8_t> code = Pattern(6000, 1); // larger than a 4 KiB ring
    // The handles are filled in when the call returns, although the render thread may not have
    // reached the command. The 6000 bytes of code exceed even the whole small ring, so the block
    // has to pass through in pieces.
    ComputeProgramHandle named = device.CreateComputeProgram(code.data(), uint32_t(code.size()), "Blur");
    ComputeProgramHandle anonymous = device.CreateComputeProgram(code.data(), 16, nullptr);
    EXPECT_TRUE(named.IsValid());
    EXPECT_TRUE(anonymous.IsValid());
    int uniforms = 0, blocks = 0, resources = 0;
    device.ResolveComputeProgramResources(named, &uniforms, &blocks, &resources, true);

    const uint32_t sizes[3] = {16, 32, 64};
    ComputeConstantBufferHandle constants[3];
    device.CreateComputeConstantBuffers(3, sizes, constants);
    for (const ComputeConstantBufferHandle& handle : constants)
        EXPECT_TRUE(handle.IsValid());
    // The values of all three buffers lie in one block. With sizes of 16, 32 and 64 they start at
    // 0, 16 and 48, and the last one ends at 48 + 64 = 112, the size of the block.
    const std::vector<uint8_t> values = Pattern(112, 50);
    const uint32_t offsets[3] = {0, 16, 48};
    const int bindPoints[3] = {0, -1, 2};
    device.UpdateComputeConstantBuffers(3, constants, 5, values.size(), values.data(), sizes, offsets, bindPoints);

    // The bindings point at separate arrays and do not hold one record per binding. Every array
    // has two entries, which is the largest count set below, so no count reaches past its array.
    const uint32_t a[2] = {1, 2}, b[2] = {3, 4}, c[2] = {5, 6}, d[2] = {7, 8};
    const uint64_t wide[2] = {0x1111222233334444ull, 0x5555666677778888ull};
    const uint8_t flags[2] = {1, 0};
    ComputeResourceBindings resourceBindings;
    resourceBindings.textureCount = 2;
    resourceBindings.textureValues[0] = a;
    resourceBindings.textureValues[1] = b;
    resourceBindings.textureValues[2] = c;
    resourceBindings.textureValues[3] = d;
    resourceBindings.bufferCount = 1;
    resourceBindings.bufferValues[0] = a;
    resourceBindings.bufferValues[1] = b;
    resourceBindings.constantCount = 2;
    resourceBindings.constantValues[0] = c;
    resourceBindings.constantValues[1] = d;
    resourceBindings.constantWideValues = wide;
    resourceBindings.imageCount = 2;
    resourceBindings.imageValues[0] = a;
    resourceBindings.imageValues[1] = b;
    resourceBindings.imageValues[2] = c;
    resourceBindings.imageFlags = flags;
    resourceBindings.imageMoreValues = d;
    resourceBindings.imageWideValues = wide;
    device.UpdateComputeResources(resourceBindings);
    // Bindings with nothing filled in are sent too, so that the form without any arrays is
    // compared across the modes as well.
    device.UpdateComputeResources(ComputeResourceBindings());

    device.SetComputeProgramActive(named);
    device.DispatchComputeProgram(named, 8, 4, 1);
    device.DispatchComputeProgramIndirect(anonymous, other->GetComputeBufferID(), 12);
    ComputeProgramHandle none;
    device.SetComputeProgramActive(none); // nothing, in every mode
    device.DispatchComputeProgram(none, 1, 1, 1);
    device.ExecuteCommandBufferQueue(1);
    device.DrawNullGeometry(kPrimitiveTriangles, 3, 2);
    device.DrawNullGeometryIndirect(kPrimitivePoints, other->GetComputeBufferID(), 4);
    device.DrawProceduralIndexed(kPrimitiveLines, buffer, 6, 1, 2);
    device.DrawProceduralIndexedIndirect(kPrimitiveTriangleStrip, buffer, other->GetComputeBufferID(), 16);
    device.ClearRandomWriteTargets();

    // Destroying takes effect on the caller's handles at once: they are invalid on return, before
    // the render thread is known to have run the command.
    device.DestroyComputeConstantBuffers(3, constants);
    for (const ComputeConstantBufferHandle& handle : constants)
        EXPECT_FALSE(handle.IsValid());
    device.DestroyComputeProgram(named);
    device.DestroyComputeProgram(anonymous);
    device.DestroyComputeProgram(none);
    EXPECT_FALSE(named.IsValid());
    // The draws and copies above still name these buffers. The render thread has to be done with
    // them before they are deleted.
    device.FinishRendering();
    device.DeleteBuffer(buffer);
    device.DeleteBuffer(other);
}

TEST(GfxDeviceClientComputeTest, ComputeAndProceduralDrawsReachTheRealDeviceAlikeInEveryMode)
{
    ExpectTheSameLogInEveryMode([](GfxDevice& device, NullGfxDevice&) { ComputeScript(device); }, 30);
}

TEST(GfxDeviceClientComputeTest, OperationsOnANullProgramSendNothing)
{
    // This runs with a render thread, where a command wrongly sent for a null program would reach
    // the real device and show up in the log.
    ModeDevice setup(2, GfxDeviceClient::kMainRingSize);
    setup.device->BeginFrame();
    ComputeProgramHandle none;
    setup.device->DestroyComputeProgram(none);
    setup.device->SetComputeProgramActive(none);
    setup.device->DispatchComputeProgram(none, 1, 1, 1);
    setup.device->DispatchComputeProgramIndirect(none, 1, 0);
    int output = 0;
    setup.device->ResolveComputeProgramResources(none, &output, &output, &output, false);
    ComputeConstantBufferHandle constants[1];
    const uint32_t sizes[1] = {16};
    const uint32_t offsets[1] = {0};
    const int bindPoints[1] = {0};
    // A count of 0 is treated like a null program: the call sends nothing, so the null data
    // pointer is never needed.
    setup.device->UpdateComputeConstantBuffers(0, constants, 1, 16, nullptr, sizes, offsets, bindPoints);
    setup.device->FinishRendering();
    const CallLog log = setup.Log();
    // BeginFrame and FinishRendering come from the test itself. Exactly these two entries mean
    // that none of the calls in between got through.
    ASSERT_EQ(2u, log.size());
    EXPECT_EQ("BeginFrame", log[0].first);
    EXPECT_EQ("FinishRendering", log[1].first);
}

TEST(GfxDeviceClientComputeTest, ARandomWriteTargetIsActiveOnlyWhereTheDeviceHasThem)
{
    ModeDevice setup(2, GfxDeviceClient::kMainRingSize);
    GraphicsCaps& caps = GetGraphicsCaps();
    // The capabilities are shared by the whole process, so the flags are saved here and put back
    // on the last line. The checks are EXPECT and not ASSERT, so a failing one does not skip the
    // restore.
    const uint32_t saved = caps.shaderCapsFlags;
    caps.shaderCapsFlags |= kShaderCapsRandomWrite;
    // The device is asked right after each change, with no FinishRendering in between, so the
    // answer may not depend on how far the render thread has got.
    EXPECT_FALSE(setup.device->HasActiveRandomWriteTarget());
    setup.device->SetRandomWriteTargetTexture(0, 5);
    EXPECT_TRUE(setup.device->HasActiveRandomWriteTarget());
    setup.device->ClearRandomWriteTargets();
    EXPECT_FALSE(setup.device->HasActiveRandomWriteTarget());
    setup.device->SetRandomWriteTargetBuffer(0, 5);
    EXPECT_TRUE(setup.device->HasActiveRandomWriteTarget());
    caps.shaderCapsFlags &= ~kShaderCapsRandomWrite;
    // The same call that made a target active above no longer does so once the capability bit is
    // cleared.
    setup.device->SetRandomWriteTargetTexture(0, 5);
    EXPECT_FALSE(setup.device->HasActiveRandomWriteTarget());
    caps.shaderCapsFlags = saved;
}

TEST(GfxDeviceClientComputeTest, TooManyConstantBuffersAreRefused)
{
    ModeDevice setup(1, GfxDeviceClient::kMainRingSize);
    // 17 is one more than the limit named in the message. The request is refused as a whole: not
    // even the first 16 handles are filled, and the real device never hears of it.
    uint32_t sizes[17] = {};
    ComputeConstantBufferHandle handles[17];
    LogCapture log;
    setup.device->CreateComputeConstantBuffers(17, sizes, handles);
    EXPECT_NE(std::string::npos, log.Text().find("at most 16"));
    for (const ComputeConstantBufferHandle& handle : handles)
        EXPECT_FALSE(handle.IsValid());
    EXPECT_EQ(0u, setup.real->CountCalls("CreateComputeConstantBuffers"));
}
} // namespace

namespace
{
// What the last callback saw.
struct CallbackSeen
{
    void* data = nullptr;
    uint8_t bytes[16] = {};
    int eventId = 0;
};
// The callback is a plain function that receives only an event id and a data pointer, so what it
// saw goes into a static. The tests read it after FinishRendering, when the render thread has left
// the callback.
CallbackSeen s_Seen;

int RememberCallback(int eventId, void* data)
{
    s_Seen.eventId = eventId;
    s_Seen.data = data;
    // It reads 16 bytes from any pointer that is not null, so whoever passes data has to provide
    // at least that many.
    if (data != nullptr)
        memcpy(s_Seen.bytes, data, sizeof(s_Seen.bytes));
    return 1;
}

TEST(GfxDeviceClientPluginTest, CallbackDataIsCopiedWhenSizedAndPassedByAddressOtherwise)
{
    ModeDevice setup(2, GfxDeviceClient::kMainRingSize);
    uint8_t data[16];
    for (uint8_t i = 0; i < 16; ++i)
        data[i] = i;
    s_Seen = CallbackSeen();
    setup.device->ExecuteCallback(RememberCallback, 7, data, sizeof(data));
    memset(data, 0xEE, sizeof(data)); // the caller reuses its memory at once
    setup.device->FinishRendering();
    EXPECT_EQ(7, s_Seen.eventId);
    EXPECT_NE(static_cast<void*>(data), s_Seen.data) << "the render thread's copy";
    for (uint8_t i = 0; i < 16; ++i)
        EXPECT_EQ(i, s_Seen.bytes[i]);

    s_Seen = CallbackSeen();
    // With a size of 0 there is no length to copy by, so the callback gets `data` itself and sees
    // the 0xEE written earlier. Memory passed this way has to stay valid and unchanged until the
    // callback has run.
    setup.device->ExecuteCallback(RememberCallback, 8, data, 0);
    setup.device->FinishRendering();
    EXPECT_EQ(static_cast<void*>(data), s_Seen.data) << "the caller's own memory";
    EXPECT_EQ(0xEE, s_Seen.bytes[0]);
}

TEST(GfxDeviceClientPluginTest, NamesStereoBatchesAndIndirectDrawsReachTheRealDeviceAlikeInEveryMode)
{
    // The lambda below captures nothing, so it can use these arrays only because they are static.
    // That also gives them the same addresses in every run.
    static const float triangle[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    static const uint16_t indices[3] = {0, 1, 2};
    ExpectTheSameLogInEveryMode(
        [](GfxDevice& device, NullGfxDevice& real) {
            GfxBufferDesc desc;
            desc.size = 64;
            desc.target = kGfxBufferTargetVertex;
            // The buffer is created on this thread and not through the stream. Draining the stream
            // first gives the creation the same place in every log.
            device.FinishRendering();
            GfxBuffer* buffer = device.CreateBuffer(desc);
            device.SetBufferName(buffer, "abc");  // 4 bytes with the zero
            device.SetBufferName(buffer, "abcd"); // 5, padded to 8
            device.SetBufferName(buffer, "");
            device.SetGpuProgramName(nullptr, "Program");
            device.SetStereoRenderTarget(3, 4);
            device.SetSinglePassStereo(1);
            const uint32_t strides[1] = {12};
            device.DrawBuffersIndirect(buffer, 2, &buffer, strides, 1, nullptr, 9, 16);
            // The second draw has neither an index buffer nor strides, so it covers the short form
            // in which only the vertex-buffer addresses follow the fixed record.
            device.DrawBuffersIndirect(nullptr, 0, &buffer, nullptr, 1, nullptr, 9, 0);
            device.ReserveSharedGeometryBuffer(1, 300, 2);
            // Room is asked for 6 vertices and 6 indices of a 12-byte stride: two meshes of one
            // triangle each, at three floats per vertex. Both go into the same batch, which is why
            // one dynamic batch is counted at the end and not two.
            device.BeginDynamicBatching(1, 1, 12, nullptr, 6, 6, kPrimitiveTriangles);
            for (int i = 0; i < 2; ++i)
            {
                Matrix4x4f world;
                world.SetIdentity();
                device.DynamicBatchMesh(world, reinterpret_cast<const uint8_t*>(triangle), 0, 3, indices, 3,
                                        uint64_t(12) << 48, 0, 0);
            }
            device.EndDynamicBatching(0);
            device.AddBatchingStats();
            device.FinishRendering();
            EXPECT_EQ(1u, real.GetFrameStats().draws.dynamicBatches);
            EXPECT_EQ(1u, real.GetFrameStats().draws.batchedDrawCalls);
            device.DeleteBuffer(buffer);
        },
        15);
}

// Releases are counted and not just flagged, so that a callback run twice would fail the test as
// well.
struct ReleasedCallback
{
    int calls = 0;
    void* a = nullptr;
};
ReleasedCallback s_Released;

TEST(GfxDeviceClientPluginTest, TheClientsOwnStereoStateFollowsPushPopAndScissorsInEveryMode)
{
    for (auto [mode, ringSize] : kRuns)
    {
        ModeDevice setup(mode, ringSize);
        GfxDevice& device = *setup.device;
        device.BeginFrame();
        Matrix4x4f a, b, out;
        a.SetIdentity();
        a[12] = 2;
        b.SetIdentity();
        b[12] = 5;
        device.SetStereoMatrix(1, kStereoMatrixView, a);
        // The push saves the globals with 2 in element 12, and only then is 5 set. After the pop
        // the two sides differ on purpose: the mirror still answers 5, while the real device's
        // globals are back at 2.
        device.PushStereoGlobals();
        device.SetStereoMatrix(1, kStereoMatrixView, b);
        device.PopStereoGlobals();
        device.GetStereoMatrix(1, kStereoMatrixView, out);
        EXPECT_FLOAT_EQ(5.0f, out[12]) << "mode " << mode << ": the mirror answers the matrix last set";
        device.FinishRendering();
        float restored;
        // The matrices lie one after the other at 64 bytes each, so the 64 steps over the first to
        // reach the one at index 1. Element 12 is then 12 * 4 = 48 bytes into it.
        memcpy(&restored, setup.real->GetStereoSupport().GetImage(1) + kStereoGlobalsView + 64 + 12 * 4,
               sizeof(restored));
        EXPECT_FLOAT_EQ(2.0f, restored) << "mode " << mode << ": the real device's pop puts the pushed globals back";
        const Rectf rects[2] = {Rectf(0, 0, 8, 8), Rectf(8, 0, 8, 8)};
        device.SetStereoScissor(rects);
        EXPECT_FLOAT_EQ(8.0f, device.GetStereoSupport().scissorRects[1].x) << "mode " << mode;
        device.FinishRendering();
    }
}

TEST(GfxDeviceClientPluginTest, StereoPlatformContextsAndSharedReleasesReachTheRealDeviceAlikeInEveryMode)
{
    ExpectTheSameLogInEveryMode(
        [](GfxDevice& device, NullGfxDevice& real)
        {
            Matrix4x4f m;
            m.SetIdentity();
            m[12] = 3;
            device.SetStereoMatrix(1, kStereoMatrixView, m);
            device.UpdateStereoViewProjection(1);
            device.SetStereoViewport(0, Rectf(1, 2, 3, 4));
            {
                // The caller's array is gone before the render thread reads the command.
                Rectf rects[2] = {Rectf(0, 0, 8, 8), Rectf(8, 0, 8, 8)};
                device.SetStereoScissor(rects);
                rects[0] = rects[1] = Rectf(-1, -1, -1, -1);
            }
            device.BindStereoConstantBuffers(1, 2, 3, uint64_t(1) << 40);
            device.PushStereoGlobals();
            device.PopStereoGlobals();
            device.SetStereoBackBuffer(1);
            device.DiscardBackBuffer(0);
            // Static: the addresses are digested and must be the same in every run.
            static int contextA = 0, contextB = 0;
            device.SetPlatformContext(&contextA);
            device.SetPlatformContextData(&contextA, &contextB);
            {
                // The array is overwritten as soon as the call returns, so the command has to
                // carry its own copy of the pointers. What they point at is static and outlives
                // the command.
                void* contexts[2] = {&contextA, &contextB};
                device.ExecutePlatformContexts(contexts, 2, 11, 12, 13, 14, 15, 16);
                contexts[0] = contexts[1] = nullptr;
            }
            device.ReleasePlatformContext(&contextA);
            device.IssuePluginEventForAllPlugins(5);
            {
                // The message is logged when the real device runs the command. FinishRendering
                // therefore stands inside this scope, while the capture is still listening.
                LogCapture capture;
                PluginCustomTextureUpdateParams parameters;
                parameters.eventId = 7;
                parameters.width = 64;
                parameters.userData = &contextB;
                device.IssuePluginCustomTextureUpdate(nullptr, parameters);
                parameters.width = 0; // the render thread reads its own copy
                device.FinishRendering();
                EXPECT_TRUE(capture.Contains("IssuePluginCustomTextureUpdate is not supported by this GfxDevice"))
                    << capture.Text();
            }
            EXPECT_EQ(nullptr, device.CreateAndSetPlatformContext()) << "no device here makes contexts";

            // From here the results are read from both sides. The scissor rectangles on the real
            // device must be the ones passed in, not the -1 values written over the array
            // afterwards.
            device.FinishRendering();
            Matrix4x4f out;
            device.GetStereoMatrix(1, kStereoMatrixView, out);
            EXPECT_EQ(3.0f, out[12]) << "answered from the client's mirror";
            EXPECT_EQ(Rectf(1, 2, 3, 4), device.GetStereoSupport().viewports[0]);
            EXPECT_EQ(Rectf(8, 0, 8, 8), real.GetStereoSupport().scissorRects[1]);
        },
        16);
}

TEST(GfxDeviceClientPluginTest, SharedRecordsAreReleasedAfterTheCommandsBeforeThemInEveryMode)
{
    for (auto [mode, ringSize] : kRuns)
    {
        ModeDevice setup(mode, ringSize);
        GfxDevice& device = *setup.device;
        int contextB = 0;
        ShaderPropertySheet* sheet = ShaderPropertySheet::Create(kMemShader);
        // The second reference is the one the device gives up. The first stays with the test,
        // which keeps the sheet alive so that its count can still be read after the release.
        sheet->AddRef();
        device.ReleaseSharedPropertySheet(sheet);
        s_Released = ReleasedCallback();
        SharedCallbackData* data = SharedCallbackData::Create(kMemGfxDevice,
                                                              [](void* a, void*, void*)
                                                              {
                                                                  ++s_Released.calls;
                                                                  s_Released.a = a;
                                                              });
        // No extra reference was taken here, so the device's release is the last one and runs the
        // callback, with `contextB` as its first argument.
        device.ReleaseSharedCallbackData(data, &contextB, nullptr, nullptr);
        device.FinishRendering();
        EXPECT_EQ(1, sheet->GetRefCount()) << "mode " << mode << ": the device dropped its reference";
        sheet->Release();
        EXPECT_EQ(1, s_Released.calls) << "mode " << mode;
        EXPECT_EQ(static_cast<void*>(&contextB), s_Released.a) << "mode " << mode;
        EXPECT_EQ(1u, setup.real->CountCalls("ReleaseSharedPropertySheet")) << "mode " << mode;
    }
}

TEST(GfxDeviceClientPluginTest, TexturePixelBlocksAreReleasedAfterTheUploadsBeforeThemInEveryMode)
{
    for (auto [mode, ringSize] : kRuns)
    {
        ModeDevice setup(mode, ringSize);
        GfxDevice& device = *setup.device;
        SharedTextureData* data = SharedTextureData::Create(kMemTexture, 4, 4, kTexFormatRGBA32, 64, 1, 1, true);
        // The test keeps one reference and the device drops the other. The upload reads its 64
        // bytes (4 by 4 texels of 4 bytes) from this block, so the release has to stay behind it
        // in the stream.
        data->AddRef();
        device.UploadTexture2D(77, 2, data->GetData(), 64, 4, 4, kFormatRGBA8_UNorm, 1, 0);
        device.ReleaseSharedTextureData(data);
        device.FinishRendering();
        EXPECT_EQ(1, data->GetRefCount()) << "mode " << mode << ": the device dropped its reference";
        EXPECT_EQ(1u, setup.real->CountCalls("UploadTexture2D")) << "mode " << mode;
        data->Release();
        // A null block is accepted in every mode, with or without a client.
        device.ReleaseSharedTextureData(nullptr);
        device.FinishRendering();
    }
}

TEST(GfxDeviceClientPluginTest, TheRealDeviceHearsOfItsClientAndOfItsRenderThread)
{
    for (int mode : {1, 2})
    {
        NullGfxDevice* real = TEVRA_NEW(NullGfxDevice, kMemGfxDevice)();
        GfxDeviceClient* client = CreateGfxDeviceClient(real, mode == 2, GfxDeviceClient::kMainRingSize);
        ASSERT_NE(nullptr, client);
        EXPECT_EQ(1, real->GetCreatedForClientCount(false)) << "mode " << mode;
        EXPECT_EQ(mode == 2 ? 1 : 0, real->GetCreatedForClientCount(true)) << "mode " << mode;
        TEVRA_DELETE(client, kMemGfxDevice);
    }
}

struct RecordSeen
{
    // -1 is not the event the test expects, so a callback that never ran is noticed. This matters
    // most for the null record, where `data` would look right without any call.
    int event = -1;
    uint64_t fields[4] = {};
    const void* data = nullptr;
};
RecordSeen s_RecordSeen;

TEST(GfxDeviceClientPluginTest, ACallbackWithDataHearsACopyOfItsRecordNamingTheDevicesSurface)
{
    for (auto [mode, ringSize] : kRuns)
    {
        ModeDevice setup(mode, ringSize);
        GfxDevice& device = *setup.device;
        RenderSurfaceBase* surface =
            device.CreateRenderColorSurface(device.AllocTextureID(), 8, 8, 1, 1, -1, 2, kFormatNone, 0);
        ASSERT_NE(nullptr, surface);
        device.FinishRendering();
        // The second field names the surface as the caller knows it. The other three are plain
        // numbers and have to arrive unchanged, while the surface is replaced by the real device's
        // own.
        uint64_t record[4] = {11, reinterpret_cast<uintptr_t>(surface), 33, 44};
        s_RecordSeen = RecordSeen();
        device.ExecuteCallbackWithData(
            [](int event, void* data)
            {
                s_RecordSeen.event = event;
                s_RecordSeen.data = data;
                memcpy(s_RecordSeen.fields, data, sizeof(s_RecordSeen.fields));
                return 1;
            },
            record);
        // Without a client the callback has already run inside the call above, so clearing the
        // record cannot reach the copied fields. With a client it is the copy that protects them.
        record[0] = record[2] = 0; // the caller's record is its own again at once
        device.FinishRendering();
        EXPECT_EQ(6, s_RecordSeen.event) << "mode " << mode;
        EXPECT_EQ(11u, s_RecordSeen.fields[0]) << "mode " << mode;
        EXPECT_EQ(33u, s_RecordSeen.fields[2]) << "mode " << mode;
        EXPECT_EQ(44u, s_RecordSeen.fields[3]) << "mode " << mode;
        // The surface the real device made: its own active-target record once bound.
        GfxRenderTargetSetup setupTargets;
        setupTargets.colorCount = 1;
        setupTargets.color[0] = surface;
        // Binding the surface makes the real device report its own object for it, which gives the
        // test something to compare the second field with.
        device.SetRenderTargets(setupTargets);
        device.FinishRendering();
        EXPECT_EQ(reinterpret_cast<uintptr_t>(setup.real->GetActiveRenderColorSurface(0)), s_RecordSeen.fields[1])
            << "mode " << mode;
        // Only mode 0 passes the caller's record itself. Behind a client, with or without a render
        // thread, the callback gets another address.
        EXPECT_EQ(mode != 0, s_RecordSeen.data != static_cast<const void*>(record)) << "mode " << mode;

        s_RecordSeen = RecordSeen();
        device.ExecuteCallbackWithData(
            [](int event, void* data)
            {
                s_RecordSeen.event = event;
                s_RecordSeen.data = data;
                return 0;
            },
            nullptr);
        device.FinishRendering();
        EXPECT_EQ(6, s_RecordSeen.event) << "mode " << mode;
        EXPECT_EQ(nullptr, s_RecordSeen.data) << "mode " << mode << ": no record, none made up";
        device.DestroyRenderSurface(surface);
    }
}
} // namespace

namespace
{
// With a render thread, a buffer that programs read is made while the client holds the device
// (its clearing and its place in the device's list are the device's own state); a vertex buffer
// is made without a hand-over.
TEST(GfxDeviceClientComputeTest, ABufferProgramsReadIsMadeWhileTheClientHoldsTheDevice)
{
    const struct
    {
        int32_t target;
        bool heldWhileMade;
    } cases[] = {{kGfxBufferTargetCompute, true}, {kGfxBufferTargetCounter, true}, {kGfxBufferTargetVertex, false}};
    for (const auto& c : cases)
    {
        ModeDevice setup(2, GfxDeviceClient::kMainRingSize);
        // Starting the device may already have caused hand-overs, so only the increase from here
        // on is counted.
        const size_t handoversBefore = setup.real->CountCalls("ReleaseThreadOwnership");
        GfxBufferDesc desc;
        desc.size = 64;
        desc.stride = 16;
        desc.target = c.target;
        GfxBuffer* buffer = setup.device->CreateBuffer(desc);
        ASSERT_NE(nullptr, buffer);
        // The raw calls are needed here, because DeviceWorkLog leaves out the very hand-overs
        // under test.
        const auto& calls = setup.real->GetCalls();
        // The size of the list stands for "not found": if no CreateBuffer call was recorded,
        // `made` keeps it and the ASSERT_LT below stops the test. If there are several, the last
        // one counts.
        size_t made = calls.size();
        for (size_t i = 0; i < calls.size(); ++i)
            if (std::string(calls[i].name) == "CreateBuffer")
                made = i;
        ASSERT_LT(made, calls.size()) << c.target;
        // Held means that the creation has an acquire directly before it and a release directly
        // after it. The two bounds checks come first so that a creation at either end of the list
        // reads nothing outside it.
        const bool held = made > 0 && std::string(calls[made - 1].name) == "AcquireThreadOwnership" &&
                          made + 1 < calls.size() && std::string(calls[made + 1].name) == "ReleaseThreadOwnership";
        EXPECT_EQ(c.heldWhileMade, held) << c.target;
        // The render thread gives the device up and the client gives it back: no hand-over at all
        // for a buffer the client makes without holding it.
        EXPECT_EQ(c.heldWhileMade ? 2u : 0u, setup.real->CountCalls("ReleaseThreadOwnership") - handoversBefore);
        setup.device->DeleteBuffer(buffer);
        setup.device->FinishRendering();
    }
}
} // namespace
