// The threaded client in its three modes: the same calls reach the real device the same way,
// state queries answer on the calling thread, surfaces and targets follow the client's records,
// and waits for a stuck render thread are reported.
#include <gtest/gtest.h>
#include <atomic>
#include <chrono>
#include <cstring>
#include <set>
#include <string>
#include <thread>
#include <vector>
#include "Runtime/GfxDevice/threaded/Tests/DeviceWorkLog.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuSkinning.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"
#include "Runtime/Graphics/Format/GraphicsFormat.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderImpl/ShaderSubProgram.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Threads/Semaphore.h"
#include "Runtime/Threads/Thread.h"

namespace
{
// A null device whose FlushCommands blocks the render thread until the test lets it go.
class BlockingNullDevice : public NullGfxDevice
{
public:
    // Both semaphores are created in the constructor because FlushCommands and the test thread use
    // them without any check of their own; they must exist before the device is handed to a
    // client.
    BlockingNullDevice()
    {
        entered.Create();
        release.Create();
    }
    // The base call comes first, so the flush is already recorded when the thread stops. The
    // entered signal then tells the test that the render thread is inside this call, and the
    // thread stays here until one release signal arrives. The flag is read once, before the
    // signal, so a test may clear it while the thread is held without changing this call.
    void FlushCommands() override
    {
        NullGfxDevice::FlushCommands();
        if (block)
        {
            entered.Signal();
            release.WaitForSignal(-1);
        }
    }
    // A test sets this before it sends the flush that is to block. Once it is cleared, later
    // flushes pass straight through, which matters because no further release signal is sent for
    // them.
    bool block = false;
    PlatformSemaphore entered;
    PlatformSemaphore release;
};

// A null device that builds a program of every type and notes the thread it was asked on, and
// whether it held the device then.
class ProgramMakingNullDevice : public NullGfxDevice
{
public:
    // The base call keeps the call record that CountCalls reads, and a dummy program is returned
    // so that the caller has something non-null to check. The mask is set to the number of source
    // bytes, a value the caller can predict: a source of 3 bytes must come back as 3, which shows
    // that the caller's own output record was filled.
    GpuProgram* CreateGpuProgram(int programType, const dynamic_array<uint8_t>& source,
                                 CreateGpuProgramOutput& output) override
    {
        NullGfxDevice::CreateGpuProgram(programType, source, output);
        creatingThread = GetCurrentGfxThreadID();
        createdHoldingDevice = IsGfxThread();
        output.vertexInputSourceMask = int32_t(source.size());
        return TEVRA_NEW(GpuProgramDummyMetal, kMemGfxDevice)();
    }
    // These two are atomic because the creation may run on the render thread or a loader thread
    // while the test thread reads them.
    std::atomic<uint64_t> creatingThread{0};
    std::atomic<bool> createdHoldingDevice{false};
};

// The device in a threading mode: the real device itself in mode 0, else a client in front of
// it, with a render thread in mode 2.
struct DeviceInMode
{
    // Takes over realDevice: the destructor disposes of it, directly or by way of the client. The
    // ring size has no effect in mode 0, where no client is made. Modes 1 and 2 differ only in the
    // flag that asks for a render thread.
    DeviceInMode(int mode, NullGfxDevice* realDevice, size_t ringSize = GfxDeviceClient::kMainRingSize)
        : real(realDevice)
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
    // Deletes one object only. With a client in front, the real device is not deleted here but
    // left to the client, so a second delete would free it twice. Tests must therefore read their
    // results from the real device before this object goes out of scope.
    ~DeviceInMode()
    {
        if (client != nullptr)
            TEVRA_DELETE(client, kMemGfxDevice);
        else
            TEVRA_DELETE(real, kMemGfxDevice);
    }
    // Everything sent so far has been carried out when this returns.
    void Finish() { device->FinishRendering(); }

    // Kept as the null device type so that tests can look past the client at the recorded calls
    // and the state the real device ended up with.
    NullGfxDevice* real;
    GfxDeviceClient* client = nullptr;
    // The device under test: the same object as real in mode 0 and as client otherwise, so it is
    // never deleted through this pointer.
    GfxDevice* device = nullptr;
};

// The offsets land in the fourth column, which is where the tests read them back: Translation(7,
// 8, 9) gives 7 at Get(0, 3), and Translation(0, 0, -5) gives -5 at Get(2, 3).
Matrix4x4f Translation(float x, float y, float z)
{
    Matrix4x4f m;
    m.SetTranslate(Vector3f(x, y, z));
    return m;
}

// The block lives on this function's stack and is gone on return, perhaps before a render thread
// gets to the update. The same bytes can arrive in each mode only if the client takes them during
// the call. Three bytes are given and the other 21 are zero.
void ConstantBufferUpdate(GfxDevice& device)
{
    const uint8_t block[24] = {1, 2, 3};
    device.UpdateConstantBuffer(77, block, sizeof(block));
}

int32_t PropertyId(const char* name)
{
    return FastPropertyName::FromName(name).index;
}

// Texture bindings, sampler settings and property sheets, one of them larger than a 4 KiB ring.
void ShaderBindingCalls(GfxDevice& device)
{
    const GfxTextureParam textures[2] = {{0, 0, 0, 90001}, {3, 1, 1, 90002}};
    device.SetTextures(kShaderFragment, 2, textures);
    // A count of zero with a null pointer is a valid empty list. It is a null pointer with a count
    // above zero that the client refuses, as BindingListsThatCannotBeReadAreRefused checks.
    device.SetTextures(kShaderVertex, 0, nullptr);
    const uint64_t bindings[3] = {7, 8, 9};
    device.SetExtraShaderBindings(kShaderVertex, 3, bindings);
    GfxTextureSamplerSettings sampler;
    sampler.filterMode = 2;
    sampler.anisoLevel = 8;
    sampler.wrapV = 1;
    sampler.mipBias = -0.5f;
    device.SetTextureParams(90001, sampler);
    // This sheet and the large one below are local objects. They go through the copying call
    // because they are destroyed when this function returns, whether or not the render thread has
    // applied them by then.
    ShaderPropertySheet sheet(kMemShader);
    const float tint[4] = {1, 0.5f, 0.25f, 1};
    sheet.SetVector(PropertyId("_Tint"), tint, 0);
    sheet.SetTextureByID(PropertyId("_MainTex"), 90001, 2, 0);
    device.SetShaderPropertiesCopied(sheet);
    ShaderPropertySheet large(kMemShader);
    // 200 matrices of 16 floats are 3200 floats or 12800 bytes, over three times a ring of 4096
    // bytes. Each float has its own value, so a piece that was lost or arrived in the wrong place
    // would leave different contents.
    std::vector<float> bones(16 * 200);
    for (size_t i = 0; i < bones.size(); ++i)
        bones[i] = float(i);
    large.SetArrayProperty(PropertyId("_Bones"), kShaderPropMatrix, bones.data(), 200);
    device.SetShaderPropertiesCopied(large);
    // A sheet to be shared is made with Create and counted by reference, unlike the two above. The
    // call passes on the sheet itself, so it has to be able to outlive this function, which a
    // local object could not.
    ShaderPropertySheet* shared = ShaderPropertySheet::Create(kMemShader);
    shared->SetFloat(PropertyId("_Gloss"), 0, 0.75f);
    device.SetShaderPropertiesShared(*shared);
    shared->Release(); // the render thread may still hold it
    // Static for two reasons: the address stays valid until the render thread reaches the command,
    // and it is the same address in each run, so the logs of the runs can be compared.
    static int s_SubProgramData = 0;
    device.DestroySubProgram(&s_SubProgramData);
}

// A buffer made, filled whole, written through a mapped range and by gathered and by-address
// ranges, and deleted; one of its writes is larger than a 4 KiB ring.
void BufferCalls(GfxDevice& device)
{
    GfxBufferDesc desc;
    desc.size = 6000;
    desc.stride = 16;
    desc.target = kGfxBufferTargetVertex | kGfxBufferTargetCompute;
    desc.usage = kGfxBufferUsageDynamic;
    // A client makes the buffer on this thread at once: the render thread catches up first, so
    // that the creation has the same place in the device's log in every mode.
    device.FinishRendering();
    GfxBuffer* buffer = device.CreateBuffer(desc);
    // The contents follow a pattern, i * 7 modulo 256, instead of one constant, so a shifted or
    // missing piece shows up as different bytes. The 6000 bytes do not fit a ring of 4096 in one
    // go.
    std::vector<uint8_t> contents(6000);
    for (size_t i = 0; i < contents.size(); ++i)
        contents[i] = uint8_t(i * 7);
    device.UpdateBuffer(buffer, contents.data(), 0);
    device.UploadBuffer(buffer, nullptr, 0);
    // The returned memory is written on this thread between the begin and the end of the write. It
    // is filled with another pattern than UpdateBuffer used, so the two whole-buffer writes cannot
    // be mistaken for each other.
    uint8_t* whole = static_cast<uint8_t*>(device.BeginBufferWriteAll(buffer));
    for (size_t i = 0; i < 6000; ++i)
        whole[i] = uint8_t(i * 3);
    device.EndBufferWrite(buffer, 6000);
    // Offset 100 and size 8 cover bytes 100 to 107. The end names the same 8 bytes, so the whole
    // mapped range counts as written.
    uint8_t* part = static_cast<uint8_t*>(device.BeginBufferWrite(buffer, 100, 8));
    memset(part, 0xAB, 8);
    device.EndBufferWrite(buffer, 8);
    // The bytes and the list of ranges are static so that they are still there after this function
    // returns, also for the form that passes ranges by address and may be read later on the render
    // thread.
    static const uint8_t first[3] = {1, 2, 3}, second[5] = {4, 5, 6, 7, 8};
    static const GfxBufferRange ranges[2] = {{0, 3, first}, {10, 5, second}};
    // Range offsets count from the start of the span, here 64: the 3 bytes go to 64 to 66 and the
    // 5 bytes to 74 to 78, inside the span that ends before 96. The next call places the same
    // ranges at 200 to 202 and 210 to 214.
    device.UpdateBufferSubRanges(buffer, ranges, 2, 64, 96, 0);
    device.UpdateBufferSubRanges(buffer, ranges, 2, 200, 232, 1);
    // No ranges and an empty span: the case with nothing to write has to behave alike in every
    // mode too.
    device.UpdateBufferSubRanges(buffer, nullptr, 0, 0, 0, 0);
    device.DeleteBuffer(buffer);
}

// One frame of calls of every kind that travels as a command.
void RunCallScript(GfxDevice& device)
{
    // The order and the values of these calls are fixed, since the logs of the runs are compared
    // position by position. A call whose effect depended on timing or on an earlier run would make
    // equal devices look different.
    device.BeginFrame();
    device.InvalidateState();
    device.SetDeviceSetting(3);
    device.SetViewport(Rectf(1, 2, 300, 200));
    device.SetScissorRect(Rectf(5, 6, 70, 80));
    device.DisableScissor();
    device.SetWorldMatrix(Translation(1, 2, 3));
    device.SetViewMatrix(Translation(0, 0, -10));
    device.SetProjectionMatrix(Translation(4, 5, 6));
    device.UpdateViewProjectionMatrix();
    // The value has to differ from the initial false: a client sends nothing for an unchanged
    // switch, as UnchangedSwitchesSendNothing checks, and then the call would not travel as a
    // command.
    device.SetInvertProjectionMatrix(true);
    device.SetBackfaceMode(true);
    device.SetUserBackfaceMode(true);
    device.SetForceCullMode(2);
    device.SetSRGBWrite(true);
    device.SetWireframe(true);
    device.SetStereoActiveEyes(1);
    device.SetSinglePassStereo(2);
    device.SetDepthBias(0.5f, 1.5f);
    // One field of the blend, stencil and raster descriptions is changed so that they are not
    // plain defaults. The depth state further down is created from an untouched description, so
    // both kinds pass through creation.
    GfxBlendState blend;
    blend.renderTarget[0].dstBlend = 10;
    GfxStencilState stencil;
    stencil.enabled = 1;
    GfxRasterState raster;
    raster.cullMode = 0;
    // Each description created once: a client answers a repeated one from its cache.
    const DeviceBlendState* blendState = device.CreateBlendState(blend);
    device.SetBlendState(blendState);
    device.SetDepthState(device.CreateDepthState(GfxDepthState()));
    device.SetStencilState(device.CreateStencilState(stencil), 3);
    device.SetRasterState(device.CreateRasterState(raster));
    // The blend record is bound a second time without being created again. This shows that a
    // record stays usable after other states have been set.
    device.SetBlendState(blendState);
    const uint64_t userValue = 0x1122334455667788ull;
    device.SetDeviceUserValue(&userValue);
    const ColorRGBAf color(0.1f, 0.2f, 0.3f, 0.4f);
    device.Clear(kGfxClearAll, &color, 1.0f, 5);
    ConstantBufferUpdate(device);
    // Three vertices between begin and end form one triangle. This is the single draw the test
    // expects from GetDraws. Colour, texture coordinate and normal are set in between, so they
    // have to keep their place among the vertices.
    device.ImmediateBegin(kPrimitiveTriangles, 0);
    device.ImmediateColor(1, 0, 0, 1);
    device.ImmediateTexCoordAll(0.5f, 0.25f, 0);
    device.ImmediateVertex(0, 0, 0);
    device.ImmediateNormal(0, 1, 0);
    device.ImmediateVertex(1, 0, 0);
    device.ImmediateVertex(0, 1, 0);
    device.ImmediateEnd();
    // 5000 bytes exceed a ring of 4096, so with the small ring the upload cannot travel as one
    // block. The second upload takes just 16 bytes from the same memory and covers the small case.
    std::vector<uint8_t> texels(5000);
    for (size_t i = 0; i < texels.size(); ++i)
        texels[i] = uint8_t(i);
    device.UploadTexture2D(90001, 2, texels.data(), int(texels.size()), 50, 25, kFormatNone, 1, 0);
    device.UploadTextureSubData2D(90001, texels.data(), 16, 0, 1, 1, 2, 2, kFormatNone, 0);
    device.CopyTexture(90001, 90002);
    device.CopyTextureRect(90001, 0, 0, 1, 2, 3, 4, 90002, 0, 0, 5, 6);
    device.DeleteTexture(90002);
    device.SetTextureName(90001, "Ground");
    device.BlendBarrier();
    device.ResetFrameStats();
    device.EndGeometryJobs(0);
    device.ClearRandomWriteTargets();
    // The first key is the same in both lists while the second and third differ, so the call
    // carries an unchanged entry as well as changed ones.
    const uint64_t keys[3] = {1, 2, 3}, previous[3] = {1, 5, 6};
    device.SetConstantBufferBindings(keys, previous, 3, 1);
    ShaderBindingCalls(device);
    BufferCalls(device);
    device.EndFrame();
    device.BeforeFramePresent();
    // Two presents, one of each kind, give the present count of 2 that the test checks for each
    // run.
    device.PresentFrame();
    device.PresentFrameWithParam(2);
    // The wait at the end makes the log complete before the test thread reads it. It also means
    // that colour, texels, keys and the other locals of this function outlive the commands that
    // were given their addresses.
    device.FinishRendering();
}

// The run in mode 0 has no client and so provides the reference. The logs hold the name and digest
// of the calls the real device received, and the other runs have to match it entry by entry.
TEST(GfxDeviceClientTest, OneCallScriptGivesTheSameDeviceLogInEveryMode)
{
    // The last run goes through a ring of 4 KiB: commands wrap at its end over and over, and
    // the texture is streamed through it in pieces.
    std::vector<std::vector<std::pair<std::string, uint64_t>>> logs;
    // Each pair is a threading mode and a ring size. The ring size of 0 in the first run is never
    // used, because mode 0 makes no client.
    const std::pair<int, size_t> runs[] = {{0, 0}, {1, 0}, {2, GfxDeviceClient::kMainRingSize}, {2, 4096}};
    for (auto [mode, ringSize] : runs)
    {
        DeviceInMode setup(mode, TEVRA_NEW(NullGfxDevice, kMemGfxDevice)(), ringSize);
        RunCallScript(*setup.device);
        const std::vector<std::pair<std::string, uint64_t>> log = DeviceWorkLog(*setup.real);
        // This guards the comparison itself: logs that were all empty would be equal and prove
        // nothing.
        EXPECT_GT(log.size(), 40u) << mode;
        EXPECT_EQ(1u, setup.real->GetDraws().size()) << mode;
        EXPECT_EQ(2u, setup.real->GetPresentCount()) << mode;
        logs.push_back(log);
    }
    for (size_t run = 1; run < logs.size(); ++run)
    {
        const int mode = runs[run].first;
        // The common part is compared first, so a failure names the first call that differs. The
        // sizes are checked afterwards, which catches a log that is merely longer or shorter.
        for (size_t i = 0; i < std::min(logs[0].size(), logs[run].size()); ++i)
            EXPECT_EQ(logs[0][i], logs[run][i]) << "mode " << mode << ", run " << run << ", call " << i;
        EXPECT_EQ(logs[0].size(), logs[run].size()) << "mode " << mode << ", run " << run;
    }
}

// The render thread is parked inside a flush, so nothing set afterwards can have reached the real
// device. A query that had to wait for the render thread would hang here, since this same thread
// sends the release further down.
TEST(GfxDeviceClientTest, StateQueriesAnswerWhileTheRenderThreadIsBusy)
{
    BlockingNullDevice* real = TEVRA_NEW(BlockingNullDevice, kMemGfxDevice)();
    DeviceInMode setup(2, real);
    GfxDevice& device = *setup.device;
    // The flag must be set before the flush is sent. After the wait on entered, the render thread
    // is known to be inside FlushCommands and carries out no later command until it is released.
    real->block = true;
    device.FlushCommands();
    real->entered.WaitForSignal(-1);

    // The render thread is stuck in a command: every answer must come from the client itself.
    EXPECT_FALSE(device.IsScissorEnabled()) << "neither enabled nor disabled yet";
    device.SetViewport(Rectf(10, 20, 30, 40));
    device.SetScissorRect(Rectf(1, 2, 3, 4));
    device.SetSRGBWrite(true);
    device.SetWireframe(true);
    device.SetViewMatrix(Translation(0, 0, -5));
    device.SetDepthBias(2.0f, 3.0f);
    EXPECT_EQ(Rectf(10, 20, 30, 40), device.GetViewport());
    EXPECT_TRUE(device.IsScissorEnabled());
    EXPECT_EQ(Rectf(1, 2, 3, 4), device.GetScissorRect());
    EXPECT_TRUE(device.GetSRGBWrite());
    EXPECT_TRUE(device.GetWireframe());
    // Row 2, column 3 holds the z offset of the translation that was just set.
    EXPECT_FLOAT_EQ(-5.0f, device.GetViewMatrix().Get(2, 3));
    float bias = 0, slope = 0;
    device.GetDepthBias(bias, slope);
    EXPECT_EQ(2.0f, bias);
    EXPECT_EQ(3.0f, slope);
    device.DisableScissor();
    EXPECT_FALSE(device.IsScissorEnabled());

    // The flag is cleared before the release, so a flush that follows does not stop again and wait
    // for a signal nobody sends. After Finish the queued calls have been carried out, and the real
    // device must show the same viewport and scissor state the client reported earlier.
    real->block = false;
    real->release.Signal();
    setup.Finish();
    EXPECT_EQ(Rectf(10, 20, 30, 40), real->GetViewport()) << "and the render thread got them in order";
    EXPECT_FALSE(real->IsScissorEnabled());
    EXPECT_TRUE(real->GetSRGBWrite());
}

// The client compares descriptions by value: additive is passed twice and yields one record, while
// a default description yields another. Creation returns a usable record at once, and the real
// state object is made later on the render thread.
TEST(GfxDeviceClientTest, EqualStateDescriptionsGiveOneRecordAndOneCommand)
{
    DeviceInMode setup(2, TEVRA_NEW(NullGfxDevice, kMemGfxDevice)());
    GfxDevice& device = *setup.device;
    device.BeginFrame();
    GfxBlendState additive;
    additive.renderTarget[0].dstBlend = 1;
    const DeviceBlendState* first = device.CreateBlendState(additive);
    const DeviceBlendState* again = device.CreateBlendState(additive);
    const DeviceBlendState* other = device.CreateBlendState(GfxBlendState());
    EXPECT_EQ(first, again);
    EXPECT_NE(first, other);
    EXPECT_EQ(1, first->sourceState.renderTarget[0].dstBlend) << "the record holds its description at once";
    const DeviceDepthState* depth = device.CreateDepthState(GfxDepthState());
    // The two depth descriptions are separate temporaries, so the match must come from their
    // contents and not from their address.
    EXPECT_EQ(depth, device.CreateDepthState(GfxDepthState()));
    device.SetBlendState(again);
    device.SetStencilState(device.CreateStencilState(GfxStencilState()), 9);
    setup.Finish();

    // Three blend requests lead to two creations, because one repeated an earlier description. Two
    // depth requests lead to one.
    EXPECT_EQ(2u, setup.real->CountCalls("CreateBlendState"));
    EXPECT_EQ(1u, setup.real->CountCalls("CreateDepthState"));
    // Two blend states, one depth state and one stencil state make 4 objects.
    EXPECT_EQ(4u, setup.real->GetStateObjectCount());
    // The real device is handed its own object, never the client's record.
    ASSERT_NE(nullptr, setup.real->GetBlendState());
    EXPECT_EQ(RealStateOf(first), setup.real->GetBlendState());
    EXPECT_NE(static_cast<const void*>(first), setup.real->GetBlendState());
    EXPECT_EQ(1, setup.real->GetBlendState()->sourceState.renderTarget[0].dstBlend);
    EXPECT_NE(nullptr, setup.real->GetStencilState());
}

// Collects what a registered callback was told. The callback is a plain function without a user
// pointer, so the record has to be static. The test reads the list only after Finish, when the
// render thread has made its entries.
struct CallbackLog
{
    // Whether the thread holds the device is asked inside the callback, since the answer belongs
    // to the thread that is running it and cannot be found out later.
    static void Record(GfxDevice* device, int phase) { calls.push_back({device, phase, IsGfxThread()}); }
    struct Call
    {
        GfxDevice* device;
        int phase;
        bool onDeviceThread;
    };
    // Static, so entries stay from one use to the next; the test clears the list before it
    // registers anything.
    static inline std::vector<Call> calls;
};

// The same function is registered twice on purpose: registrations are not merged, so two of them
// times two phases give 4 calls. Entries 0 and 1 must be phase 0 with the client, entries 2 and 3
// phase 1 with the real device.
TEST(GfxDeviceClientTest, RegisteredCallbacksHearPhaseZeroHereAndPhaseOneOnTheRenderThread)
{
    DeviceInMode setup(2, TEVRA_NEW(NullGfxDevice, kMemGfxDevice)());
    CallbackLog::calls.clear();
    setup.device->RegisterDeviceCallback(&CallbackLog::Record);
    setup.device->RegisterDeviceCallback(&CallbackLog::Record);
    setup.device->InvokeRegisteredDeviceCallbacks();
    setup.Finish();
    // Phase 0 of each on the calling thread with the client, then phase 1 of each on the render
    // thread with the real device.
    ASSERT_EQ(4u, CallbackLog::calls.size());
    for (size_t i = 0; i < 4; ++i)
    {
        const bool first = i < 2;
        EXPECT_EQ(first ? static_cast<GfxDevice*>(setup.client) : setup.real, CallbackLog::calls[i].device) << i;
        EXPECT_EQ(first ? 0 : 1, CallbackLog::calls[i].phase) << i;
        EXPECT_EQ(!first, CallbackLog::calls[i].onDeviceThread) << i;
    }
    EXPECT_FALSE(IsGfxThread());
}

// The client compares a switch with the value it already has and drops the call if they agree. The
// stereo eye is set to its own current value, so the test does not depend on what the initial
// value is.
TEST(GfxDeviceClientTest, UnchangedSwitchesSendNothing)
{
    DeviceInMode setup(2, TEVRA_NEW(NullGfxDevice, kMemGfxDevice)());
    GfxDevice& device = *setup.device;
    device.BeginFrame();
    device.SetInvertProjectionMatrix(false);
    device.SetStereoActiveEyes(device.GetStereoActiveEyes());
    // The reference bits are kept by the client alone: it answers 6 afterwards, while the real
    // device still has 0.
    device.SetStencilRefBits(6);
    setup.Finish();
    EXPECT_EQ(0u, setup.real->CountCalls("SetInvertProjectionMatrix"));
    EXPECT_EQ(0u, setup.real->CountCalls("SetStereoActiveEyes"));
    EXPECT_EQ(6, device.GetStencilRefBits());
    EXPECT_EQ(0, setup.real->GetStencilRefBits()) << "callers combine the bits themselves";
}

// Source and destination are the same object. A copy that first reset its destination would wipe
// its own source, so one switch and one matrix are checked to have survived.
TEST(GfxDeviceClientTest, CopyingTheRenderStateFromItselfChangesNothing)
{
    DeviceInMode setup(1, TEVRA_NEW(NullGfxDevice, kMemGfxDevice)());
    GfxDevice& device = *setup.device;
    device.SetSRGBWrite(true);
    device.SetWorldMatrix(Translation(7, 8, 9));
    device.CopyRenderStateFrom(device);
    EXPECT_TRUE(device.GetSRGBWrite());
    EXPECT_FLOAT_EQ(7.0f, device.GetWorldMatrix().Get(0, 3));
}

// ---- surfaces and render targets ---------------------------------------------------------

RenderSurfaceBase* MakeColorSurface(GfxDevice& device, int width, int height)
{
    // AllocTextureID gives each surface an ID of its own. The caller has to pass the surface to
    // DestroyRenderSurface, and the tests unbind it first if it was a render target.
    return device.CreateRenderColorSurface(device.AllocTextureID(), width, height, 1, 1, -1, 2, kFormatNone, 0);
}

RenderSurfaceBase* MakeDepthSurface(GfxDevice& device, int width, int height)
{
    return device.CreateRenderDepthSurface(device.AllocTextureID(), width, height, 1, 1, 2, 1, 0);
}

// Null entries are counted like others: {color, nullptr} gives a colorCount of 2 with an empty
// second slot. Targets({nullptr}, nullptr) therefore binds one missing colour and no depth, which
// the tests use to unbind their own surfaces. The list must not be longer than the colour array of
// the setup.
GfxRenderTargetSetup Targets(std::initializer_list<RenderSurfaceBase*> colors, RenderSurfaceBase* depth)
{
    GfxRenderTargetSetup setup;
    for (RenderSurfaceBase* color : colors)
        setup.color[setup.colorCount++] = color;
    setup.depth = depth;
    return setup;
}

// The client answers queries with its own records, while the real device must be given the records
// it made itself. The test binds a pair of surfaces and looks at both sides.
TEST(GfxDeviceClientTest, BoundTargetsReachTheRealDeviceAsItsOwnRecords)
{
    for (int mode : {1, 2})
    {
        DeviceInMode setup(mode, TEVRA_NEW(NullGfxDevice, kMemGfxDevice)());
        GfxDevice& device = *setup.device;
        RenderSurfaceBase* color = MakeColorSurface(device, 64, 32);
        RenderSurfaceBase* depth = MakeDepthSurface(device, 64, 32);
        EXPECT_EQ(sizeof(ClientRenderSurface), device.GetRenderSurfaceRecordSize(false));
        // In mode 1 the real record exists as soon as the creation returns. In mode 2 the render
        // thread makes it later, so RealSurfaceOf is read there only after Finish.
        if (mode == 1)
        {
            EXPECT_NE(nullptr, RealSurfaceOf(color)) << "made at once without a render thread";
        }
        device.SetRenderTargets(Targets({color, nullptr}, depth));
        EXPECT_EQ(color, device.GetActiveRenderColorSurface(0));
        EXPECT_EQ(nullptr, device.GetActiveRenderColorSurface(1));
        EXPECT_EQ(depth, device.GetActiveRenderDepthSurface());
        EXPECT_EQ(2, device.GetActiveRenderTargetCount());
        setup.Finish();

        const GfxRenderTargetSetup& bound = setup.real->GetActiveRenderTargetSetup();
        ASSERT_NE(nullptr, RealSurfaceOf(color)) << mode;
        EXPECT_EQ(RealSurfaceOf(color), bound.color[0]) << mode;
        EXPECT_EQ(nullptr, bound.color[1]) << "a missing entry is the back buffer";
        EXPECT_EQ(RealSurfaceOf(depth), bound.depth) << mode;
        EXPECT_EQ(64, RealSurfaceOf(color)->width) << "the real record took the description";
        EXPECT_EQ(2u, bound.colorCount);

        // The surfaces are unbound before they are destroyed, so neither the client nor the real
        // device is left with a destroyed surface as its target.
        device.SetRenderTargets(Targets({nullptr}, nullptr));
        device.DestroyRenderSurface(color);
        device.DestroyRenderSurface(depth);
        setup.Finish();
    }
}

// The per-surface switches, contents discards, program destruction, skinning and asynchronous
// uploads reach the real device with the same arguments in every mode; surfaces are named by
// their texture IDs, buffers by their compute handles.
TEST(GfxDeviceClientTest, SurfaceOptionsProgramsSkinningAndUploadsReachTheRealDeviceAlikeInEveryMode)
{
    // The logs are reduced to these 12 names, because creation and frame calls around them are not
    // the subject here. The script makes each call once, so each log must have 12 entries. A
    // discard sent for the null surface would make it 13.
    const std::set<std::string> forwarded = {"SetRenderSurfaceColorOption",
                                             "SetRenderSurfaceDepthOption",
                                             "SetRenderSurfaceSampler",
                                             "SetRenderDepthSurfaceSampler",
                                             "SetRenderSurfaceUsage",
                                             "DiscardContents",
                                             "DestroyGpuProgram",
                                             "UpdateSkinBonePoses",
                                             "SkinOnGPU",
                                             "ApplyBlendShape",
                                             "AsyncUploadBegin",
                                             "SetComputeBufferData"};
    // The buffers are made once, outside the loop, and have fixed handles 41 to 44. All three
    // modes name the same buffers, and the buffers outlive each device that is given their
    // addresses.
    GfxBuffer vertices(41, 4096), skin(42, 4096), bones(43, 640), destination(44, 4096);
    std::vector<std::vector<std::pair<std::string, uint64_t>>> logs;
    for (int mode : {0, 1, 2})
    {
        DeviceInMode setup(mode, TEVRA_NEW(NullGfxDevice, kMemGfxDevice)());
        GfxDevice& device = *setup.device;
        // Fixed texture IDs are used here instead of AllocTextureID, because surfaces are
        // identified by them in the log and the IDs must agree between the modes.
        RenderSurfaceBase* color = device.CreateRenderColorSurface(91001, 16, 16, 4, 1, -1, 2, kFormatNone, 0);
        RenderSurfaceBase* depth = device.CreateRenderDepthSurface(91002, 16, 16, 4, 1, 2, 1, 0);
        // The render thread reads the new records' descriptions while it creates the surfaces.
        setup.Finish();
        device.SetRenderSurfaceColorOption(color, true);
        device.SetRenderSurfaceDepthOption(depth, false);
        device.SetRenderSurfaceSampler(color, 2, 8, true, -0.5f);
        device.SetRenderDepthSurfaceSampler(depth, true, 1, 4, false, 0.25f);
        device.SetRenderSurfaceUsage(color, 4);
        device.DiscardContents(color);
        RenderSurfaceBase* none = nullptr;
        // Leaving out a null surface is something the client does, so the call is made only when
        // there is a client in front of the real device.
        if (mode != 0)
            device.DiscardContents(none); // the client sends nothing for no surface
        device.DestroyGpuProgram(nullptr);
        device.UpdateSkinBonePoses(nullptr, nullptr);
        const uint8_t boneBytes[40] = {9, 8, 7};
        device.SetComputeBufferData(&bones, boneBytes, sizeof(boneBytes), 16);
        device.SkinOnGPU(GpuSkinningSources{&vertices, &skin}, nullptr, &bones, &destination, 10, 4, 1);
        device.ApplyBlendShape(&destination, &vertices, 2, 8, 1, 0.5f);
        // The pointer starts with its own address, simply to be non-null. The check for null below
        // then proves that the call wrote to it.
        void* uploadRecord = &uploadRecord;
        EXPECT_FALSE(device.AsyncUploadBegin(91003, 2, 4, 4, 1, &uploadRecord));
        EXPECT_EQ(nullptr, uploadRecord) << "the null device has no upload queue";
        setup.Finish();
        // In mode 0 the surface is the real device's own record and not a ClientRenderSurface, so
        // the cast below would be wrong there.
        if (mode != 0)
        {
            EXPECT_EQ(kLoadActionDontCare, color->loadAction) << "the client record is marked at once";
            EXPECT_EQ(uint32_t(kClientSurfaceNothingPending), static_cast<ClientRenderSurface*>(color)->loadState);
        }
        std::vector<std::pair<std::string, uint64_t>> log;
        // Reading the call records from this thread has to come after the Finish above, since the
        // render thread adds to them in mode 2.
        for (const NullGfxDevice::CallRecord& call : setup.real->GetCalls())
            if (forwarded.count(call.name) != 0)
                log.emplace_back(call.name, call.digest);
        EXPECT_EQ(forwarded.size(), log.size()) << "mode " << mode;
        logs.push_back(log);
        device.DestroyRenderSurface(color);
        device.DestroyRenderSurface(depth);
        setup.Finish();
    }
    EXPECT_EQ(logs[0], logs[1]);
    EXPECT_EQ(logs[0], logs[2]);
}

namespace
{
// A null device with a second display whose back buffer it makes current on SetDisplayTarget(1);
// it answers false, as a device that cannot tell does.
class TwoDisplayNullDevice : public NullGfxDevice
{
public:
    // The second display's records come from the null device's own allocator and go back to it in
    // the destructor, so the client never has to own or free them.
    TwoDisplayNullDevice()
    {
        second[0] = NullGfxDevice::AllocRenderSurface(true);
        second[1] = NullGfxDevice::AllocRenderSurface(false);
    }
    ~TwoDisplayNullDevice() override
    {
        NullGfxDevice::DeallocRenderSurface(second[0]);
        NullGfxDevice::DeallocRenderSurface(second[1]);
    }
    // Only notes the index; the two getters below choose by it. The constant false lets the test
    // show that the client's answer does not depend on what the real device returns.
    bool SetDisplayTarget(int displayIndex) override
    {
        display = displayIndex;
        return false;
    }
    RenderSurfaceBase* GetBackBufferColorSurface() override
    {
        return display == 1 ? second[0] : NullGfxDevice::GetBackBufferColorSurface();
    }
    RenderSurfaceBase* GetBackBufferDepthSurface() override
    {
        return display == 1 ? second[1] : NullGfxDevice::GetBackBufferDepthSurface();
    }
    RenderSurfaceBase* second[2];
    // Display 1 selects the second pair of records; any other index falls back to the null
    // device's own back buffer.
    int display = 0;
};
} // namespace

// The two back-buffer records are fetched once, before the display changes, and stay the same
// objects throughout. What changes is the real record they lead to.
TEST(GfxDeviceClientTest, ChangingTheDisplayPointsTheBackBufferRecordsAtItsBackBuffer)
{
    for (int mode : {1, 2})
    {
        TwoDisplayNullDevice* real = TEVRA_NEW(TwoDisplayNullDevice, kMemGfxDevice)();
        DeviceInMode setup(mode, real);
        GfxDevice& device = *setup.device;
        RenderSurfaceBase* colorProxy = device.GetBackBufferColorSurface();
        RenderSurfaceBase* depthProxy = device.GetBackBufferDepthSurface();
        EXPECT_TRUE(device.SetDisplayTarget(1)) << "whatever the real device answers";
        // In mode 2 the records are pointed elsewhere when the render thread carries out the
        // display change, so the test must wait before it follows them.
        setup.Finish();
        EXPECT_EQ(real->second[0], RealSurfaceOf(colorProxy)) << mode;
        EXPECT_EQ(real->second[1], RealSurfaceOf(depthProxy)) << mode;
        device.SetRenderTargets(Targets({colorProxy}, depthProxy));
        setup.Finish();
        EXPECT_EQ(real->second[0], real->GetActiveRenderTargetSetup().color[0]) << mode;
        EXPECT_TRUE(device.SetDisplayTarget(0));
        setup.Finish();
        // The qualified call reads the null device's own back buffer and bypasses the override, so
        // the expected value does not depend on the display index.
        EXPECT_EQ(real->NullGfxDevice::GetBackBufferColorSurface(), RealSurfaceOf(colorProxy)) << mode;
        device.SetRenderTargets(Targets({nullptr}, nullptr));
        setup.Finish();
    }
}

namespace
{
// Two displays whose back buffers differ in size (320 x 200 and 640 x 360), and a render thread
// that can be held inside FlushCommands.
class TwoSizedDisplaysDevice : public BlockingNullDevice
{
public:
    // Display 0 gets 320 x 200 and display 1 gets 640 x 360. Width and height both differ, so a
    // size kept from the other display is noticed in either query.
    TwoSizedDisplaysDevice()
    {
        const int sizes[2][2] = {{320, 200}, {640, 360}};
        for (int display = 0; display < 2; ++display)
        {
            buffers[display] = NullGfxDevice::AllocRenderSurface(true);
            buffers[display]->width = sizes[display][0];
            buffers[display]->height = sizes[display][1];
        }
    }
    ~TwoSizedDisplaysDevice() override
    {
        for (RenderSurfaceBase* buffer : buffers)
            NullGfxDevice::DeallocRenderSurface(buffer);
    }
    // The index picks an entry of a two-element array, so it has to be 0 or 1.
    bool SetDisplayTarget(int displayIndex) override
    {
        display = displayIndex;
        return true;
    }
    RenderSurfaceBase* GetBackBufferColorSurface() override { return buffers[display]; }
    RenderSurfaceBase* buffers[2];
    int display = 0;
};
} // namespace

// The bound back buffer's size is the real back buffer's, which the render thread re-points as
// it carries out the display change: the query answers for the display chosen last, even while
// the render thread has not caught up, and asks the render thread again only after a change.
TEST(GfxDeviceClientTest, TheBackBuffersSizeFollowsTheDisplayChosenLast)
{
    for (int mode : {1, 2})
    {
        TwoSizedDisplaysDevice* real = TEVRA_NEW(TwoSizedDisplaysDevice, kMemGfxDevice)();
        DeviceInMode setup(mode, real);
        GfxDevice& device = *setup.device;
        RenderSurfaceBase* colorProxy = device.GetBackBufferColorSurface();
        ASSERT_EQ(0, colorProxy->width) << "the record does not describe the back buffer itself";
        device.SetRenderTargets(Targets({colorProxy}, nullptr));
        EXPECT_EQ(320, device.GetActiveRenderTargetWidth()) << mode;
        EXPECT_EQ(200, device.GetActiveRenderTargetHeight()) << mode;
        // The count of ReleaseThreadOwnership calls on the real device shows how often the client
        // borrowed the device to ask for the size. If the count is unchanged after another query,
        // the client answered from the size it had kept.
        const size_t handovers = real->CountCalls("ReleaseThreadOwnership");
        EXPECT_EQ(320, device.GetActiveRenderTargetWidth()) << mode;
        EXPECT_EQ(handovers, real->CountCalls("ReleaseThreadOwnership")) << mode << ": the size is kept";

        // The render thread is held before it reaches the display change.
        std::thread releaser;
        // Only mode 2 has a separate thread to hold up. In mode 1 the flush would run on this
        // thread and block the test itself.
        if (mode == 2)
        {
            real->block = true;
            device.FlushCommands();
            // A second thread has to do the release, because the size query below waits for the
            // render thread and this thread cannot signal while it waits. The pause of 20 ms gives
            // the display change and the query time to be made while the render thread is still
            // held.
            releaser = std::thread(
                [real]
                {
                    real->entered.WaitForSignal(-1);
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
                    real->release.Signal();
                });
        }
        EXPECT_TRUE(device.SetDisplayTarget(1));
        EXPECT_EQ(640, device.GetActiveRenderTargetWidth()) << mode;
        EXPECT_EQ(360, device.GetActiveRenderTargetHeight()) << mode;
        // In mode 1 the thread was never started and is not joinable. In mode 2 the join makes
        // sure that the release has been sent before the flag is cleared.
        if (releaser.joinable())
            releaser.join();
        real->block = false;
        // Changing back must drop the kept 640 x 360 as well: the width is 320 again, and after
        // the state has been restored the height is still 200.
        EXPECT_TRUE(device.SetDisplayTarget(0));
        EXPECT_EQ(320, device.GetActiveRenderTargetWidth()) << mode;
        device.RestoreDeviceState("test");
        EXPECT_EQ(200, device.GetActiveRenderTargetHeight()) << mode;
        device.SetRenderTargets(Targets({nullptr}, nullptr));
        setup.Finish();
    }
}

TEST(GfxDeviceClientTest, AViewBindsTheSurfaceItStandsFor)
{
    for (int mode : {1, 2})
    {
        DeviceInMode setup(mode, TEVRA_NEW(NullGfxDevice, kMemGfxDevice)());
        GfxDevice& device = *setup.device;
        RenderSurfaceBase* surface = MakeColorSurface(device, 48, 24);
        RenderSurfaceBase* view = device.AllocRenderSurfaceView();
        ASSERT_NE(nullptr, view) << "a client hands out records of its own";
        // A new view already has sensible values before it is pointed at a surface: one sample and
        // dimension 2.
        EXPECT_EQ(1, view->samples);
        EXPECT_EQ(2u, view->dimension);
        // Set up before the render thread has made the surface's real record.
        device.InitRenderSurfaceView(view, surface, 7);
        RenderSurfaceBase* viewOfView = device.AllocRenderSurfaceView();
        // A view of a view leads to the surface at the end of the chain: viewOfView stands for
        // view, which stands for surface. Binding it must give the real device the surface's own
        // real record.
        device.InitRenderSurfaceView(viewOfView, view, 3);
        EXPECT_EQ(48, view->width);
        EXPECT_EQ(7u, static_cast<ClientRenderSurface*>(view)->viewWord);
        device.SetRenderTargets(Targets({viewOfView}, nullptr));
        setup.Finish();
        ASSERT_NE(nullptr, RealSurfaceOf(surface));
        EXPECT_EQ(RealSurfaceOf(surface), RealSurfaceOf(view)) << mode;
        EXPECT_EQ(RealSurfaceOf(surface), setup.real->GetActiveRenderTargetSetup().color[0]) << mode;
        device.SetRenderTargets(Targets({nullptr}, nullptr));
        // The views are released in the reverse order of their making, and before the surface they
        // stand for. The release also clears the caller's pointer, which the next check relies on.
        device.ReleaseRenderSurfaceView(viewOfView);
        device.ReleaseRenderSurfaceView(view);
        EXPECT_EQ(nullptr, view);
        device.DestroyRenderSurface(surface);
        setup.Finish();
    }
}

// Three kinds of record take part: the client's surfaces, the client's two back-buffer records,
// and the real device's own records for both. The test checks that they stay apart while the
// description passes between them.
TEST(GfxDeviceClientTest, BackBufferRecordsAreTheClientsOwnAndBindTheRealBackBuffer)
{
    for (int mode : {1, 2})
    {
        DeviceInMode setup(mode, TEVRA_NEW(NullGfxDevice, kMemGfxDevice)());
        GfxDevice& device = *setup.device;
        RenderSurfaceBase* color = MakeColorSurface(device, 64, 32);
        RenderSurfaceBase* depth = MakeDepthSurface(device, 64, 32);
        RenderSurfaceBase* colorProxy = device.GetBackBufferColorSurface();
        RenderSurfaceBase* depthProxy = device.GetBackBufferDepthSurface();
        ASSERT_NE(nullptr, colorProxy);
        ASSERT_NE(nullptr, depthProxy);
        EXPECT_EQ(1, colorProxy->backBuffer);

        // The back-buffer records take over the size of the given surfaces, 64 x 32, but keep what
        // makes them a back buffer: the backBuffer mark and their role as colour or depth. The
        // given surfaces do not become back buffers.
        device.SetBackBufferColorDepthSurface(color, depth);
        EXPECT_EQ(colorProxy, device.GetBackBufferColorSurface()) << "the records stay, re-described";
        EXPECT_EQ(64, colorProxy->width) << "described at once on the calling thread";
        EXPECT_EQ(32, depthProxy->height);
        EXPECT_EQ(1, colorProxy->backBuffer);
        EXPECT_EQ(1, colorProxy->colorSurface);
        EXPECT_EQ(0, depthProxy->colorSurface);
        EXPECT_EQ(0, color->backBuffer) << "the given surface is left as it is";
        device.SetRenderTargets(Targets({colorProxy}, depthProxy));
        EXPECT_TRUE(device.IsRenderingToBackBuffer());
        setup.Finish();

        RenderSurfaceBase* realColor = setup.real->GetBackBufferColorSurface();
        ASSERT_NE(nullptr, realColor) << mode;
        EXPECT_EQ(realColor, RealSurfaceOf(colorProxy)) << mode;
        EXPECT_EQ(setup.real->GetBackBufferDepthSurface(), RealSurfaceOf(depthProxy)) << mode;
        EXPECT_NE(RealSurfaceOf(color), realColor) << "the real device keeps its own back-buffer record";
        EXPECT_EQ(64, realColor->width);
        EXPECT_EQ(1, realColor->backBuffer);
        EXPECT_EQ(realColor, setup.real->GetActiveRenderTargetSetup().color[0]) << mode;

        // Restoring the state may not leave the client's record pointing at an outdated real
        // record, so the link is checked once more.
        device.RestoreDeviceState("test");
        setup.Finish();
        EXPECT_EQ(setup.real->GetBackBufferColorSurface(), RealSurfaceOf(colorProxy)) << mode;

        device.SetRenderTargets(Targets({nullptr}, nullptr));
        device.DestroyRenderSurface(color);
        device.DestroyRenderSurface(depth);
        setup.Finish();
    }
}

// Programs are made by the real device on the thread that holds it: the render thread in mode 2,
// whichever thread asks; the caller gets the program and the filled output back.
TEST(GfxDeviceClientTest, ProgramsAreCreatedByTheRealDeviceOnTheThreadThatHoldsIt)
{
    for (int mode : {1, 2})
    {
        ProgramMakingNullDevice* real = TEVRA_NEW(ProgramMakingNullDevice, kMemGfxDevice)();
        DeviceInMode setup(mode, real);
        GfxDevice& device = *setup.device;
        device.SetDepthBias(1, 2); // written before the request: carried out before it
        // Three source bytes lead to a mask of 3 in the output record, because
        // ProgramMakingNullDevice stores the length of the source there.
        dynamic_array<uint8_t> source(kMemTempAlloc);
        source.push_back(1);
        source.push_back(2);
        source.push_back(3);
        CreateGpuProgramOutput output;
        GpuProgram* program = device.CreateGpuProgram(5, source, output);
        ASSERT_NE(nullptr, program) << mode;
        EXPECT_EQ(3, output.vertexInputSourceMask) << "the caller's output record was filled";
        EXPECT_TRUE(real->createdHoldingDevice) << mode;
        // Both sides are true or false together: in mode 2 the program must have been made on
        // another thread, in mode 1 on this one.
        EXPECT_EQ(mode == 2, real->creatingThread != GetCurrentGfxThreadID()) << mode;
        // There was no Finish before this check. That the depth bias has been recorded shows that
        // the creation request waited for what was written before it.
        EXPECT_EQ(1u, real->CountCalls("SetDepthBias")) << mode;

        // From another thread while the writing thread is idle.
        GpuProgram* fromOtherThread = nullptr;
        CreateGpuProgramOutput otherOutput;
        // This thread does nothing but join, so no commands are written to the client while the
        // loader thread asks for its program.
        std::thread loader([&] { fromOtherThread = device.CreateGpuProgram(7, source, otherOutput); });
        loader.join();
        ASSERT_NE(nullptr, fromOtherThread) << mode;
        if (mode == 2)
        {
            EXPECT_TRUE(real->createdHoldingDevice) << "served by the render thread, not the asking one";
        }
        // Without a render thread nothing serves the request: it reaches the device on the asking
        // thread, which a real context could not take, and the null device says so.
        EXPECT_EQ(mode == 1 ? 1u : 0u, NullGfxDevice::TakeThreadViolationCount()) << mode;
        // Two requests, one from each thread, must give two creations on the real device,
        // whichever thread served them.
        EXPECT_EQ(2u, real->CountCalls("CreateGpuProgram")) << mode;

        device.DestroyGpuProgram(program);
        device.DestroyGpuProgram(fromOtherThread);
        setup.Finish();
        EXPECT_EQ(2u, real->CountCalls("DestroyGpuProgram")) << mode;
    }
}

// A null device called directly with size 0 provides the expected digest. The client is given a
// null pointer with a size of 64, and its update must arrive looking like that one, since there
// are no bytes to send.
TEST(GfxDeviceClientTest, AConstantBufferUpdateWithoutDataSendsNoBytes)
{
    NullGfxDevice direct;
    direct.UpdateConstantBuffer(9, nullptr, 0);
    DeviceInMode setup(2, TEVRA_NEW(NullGfxDevice, kMemGfxDevice)());
    setup.device->UpdateConstantBuffer(9, nullptr, 64);
    setup.Finish();
    ASSERT_EQ(1u, setup.real->CountCalls("UpdateConstantBuffer"));
    uint64_t digest = 0;
    for (const NullGfxDevice::CallRecord& call : setup.real->GetCalls())
        if (std::string(call.name) == "UpdateConstantBuffer")
            digest = call.digest;
    EXPECT_EQ(direct.GetCalls()[direct.GetCalls().size() - 1].digest, digest) << "the update arrives with size 0";
}

// The job's data is the array of block pointers itself. The lengths 32 and 80 must match the sizes
// the test asks for, and the two fill values differ so that exchanged blocks would be noticed.
void FillUpdateBlocks(void* data)
{
    void** blocks = static_cast<void**>(data);
    std::memset(blocks[0], 0x31, 32);
    std::memset(blocks[1], 0x47, 80);
}

// Blocks a job fills for UpdateConstantBuffers are made on the calling thread and freed on the
// render thread after their update: the same values arrive in every mode.
TEST(GfxDeviceClientTest, JobFilledConstantBufferBlocksArriveInEveryMode)
{
    std::vector<uint64_t> digests[3];
    for (int mode = 0; mode < 3; ++mode)
    {
        DeviceInMode setup(mode, TEVRA_NEW(NullGfxDevice, kMemGfxDevice)());
        for (int frame = 0; frame < 3; ++frame)
        {
            // The pointers live in this frame's array, which the job reads while it runs. It must
            // not go out of scope or change before the job is done.
            void* blocks[2] = {};
            const uint64_t keys[2] = {5, 6}, sizes[2] = {32, 80};
            setup.device->AllocateConstantBufferUpdates(blocks, sizes, 2);
            ASSERT_NE(nullptr, blocks[0]);
            ASSERT_NE(nullptr, blocks[1]);
            // The fence orders the steps: the blocks are allocated, the job fills them, and the
            // update is given the fence along with the blocks. Waiting here first keeps the fence
            // in place for UpdateConstantBuffers, after which it no longer has a group.
            JobFence filled;
            ScheduleJob(filled, &FillUpdateBlocks, blocks);
            // The job reads the block pointers; they stay put until it is done.
            SyncFenceNoClear(filled);
            setup.device->UpdateConstantBuffers(filled, blocks, keys, sizes, 2);
            EXPECT_FALSE(filled.HasGroup());
        }
        setup.Finish();
        for (const NullGfxDevice::CallRecord& call : setup.real->GetCalls())
            if (std::string(call.name) == "UpdateConstantBuffer")
                digests[mode].push_back(call.digest);
        // Three frames with two blocks each make 6 updates.
        EXPECT_EQ(6u, digests[mode].size()) << "mode " << mode;
    }
    EXPECT_EQ(digests[0], digests[1]);
    EXPECT_EQ(digests[0], digests[2]);
}

// The creation call still returns a record when the native part fails; the failure shows as a flag
// in it. In mode 2 that flag is set by the render thread, so it is read after Finish. A failed
// surface still has to be destroyed.
TEST(GfxDeviceClientTest, AFailedNativeCreationIsMarkedInTheClientRecord)
{
    for (int mode : {1, 2})
    {
        NullGfxDevice* real = TEVRA_NEW(NullGfxDevice, kMemGfxDevice)();
        real->SetFailSurfaceCreation(true);
        DeviceInMode setup(mode, real);
        RenderSurfaceBase* color = MakeColorSurface(*setup.device, 16, 16);
        setup.Finish();
        EXPECT_NE(0u, color->flags & kSurfaceCreateFailed) << mode;
        setup.device->DestroyRenderSurface(color);
        setup.Finish();
    }
}

// A null device noting the flags the native creation of a depth surface sees.
class DepthFlagsNullDevice : public NullGfxDevice
{
public:
    // The flags are noted before the base call, so they are what the back end is given and not
    // what it may have changed.
    bool CreateDepthRenderSurfacePlatform(RenderSurfaceBase* surface, int depthFormat) override
    {
        seenFlags = surface->flags;
        return NullGfxDevice::CreateDepthRenderSurfacePlatform(surface, depthFormat);
    }
    uint32_t seenFlags = 0;
};

TEST(GfxDeviceClientTest, TheNoTextureFlagReachesTheBackEndAndIsNoFailure)
{
    // A depth-less render texture asks for a depth record without a texture (0x40 | 0x1000).
    const uint32_t kNoTexture = 0x40, kNoDepth = 0x1000;
    for (int mode : {0, 1, 2})
    {
        DepthFlagsNullDevice* real = TEVRA_NEW(DepthFlagsNullDevice, kMemGfxDevice)();
        DeviceInMode setup(mode, real);
        // The texture ID is 0, in keeping with the request for no texture. Both request bits,
        // together 0x1040, must reach the native creation, and the failure bit must be absent
        // there and in the record the caller holds.
        RenderSurfaceBase* depth = setup.device->CreateRenderDepthSurface(0, 16, 16, 1, 1, 2, 0, kNoTexture | kNoDepth);
        setup.Finish();
        ASSERT_NE(nullptr, depth) << mode;
        EXPECT_EQ(kNoTexture | kNoDepth, real->seenFlags & (kNoTexture | kNoDepth)) << mode;
        EXPECT_EQ(0u, depth->flags & kSurfaceCreateFailed) << mode;
        EXPECT_EQ(0u, real->seenFlags & kSurfaceCreateFailed) << mode;
        setup.device->DestroyRenderSurface(depth);
        setup.Finish();
    }
}

TEST(GfxDeviceClientTest, TheRenderThreadDescribesANewSurfaceAsItWasWhenCreated)
{
    // The engine goes on writing its records after creating them (the scale registry sets the
    // scaled size); the render thread, held up here, must not see those writes.
    BlockingNullDevice* real = TEVRA_NEW(BlockingNullDevice, kMemGfxDevice)();
    DeviceInMode setup(2, real);
    GfxDevice& device = *setup.device;
    // The render thread is held before the surfaces are requested. Their creation is therefore
    // still waiting in the ring while the records are changed below.
    real->block = true;
    device.FlushCommands();
    real->entered.WaitForSignal(-1);
    RenderSurfaceBase* color = MakeColorSurface(device, 16, 8);
    RenderSurfaceBase* depth = MakeDepthSurface(device, 16, 8);
    // The third surface is also aliased to another texture while the render thread is held, so
    // that the alias path is covered as well as the two creations.
    RenderSurfaceBase* alias = MakeColorSurface(device, 16, 8);
    device.AliasRenderSurfacePlatform(alias, 91010);
    // The width goes from 16 to 99 in the client's records while the height stays 8. If the render
    // thread read the live record instead of the values at creation, it would see 99.
    for (RenderSurfaceBase* surface : {color, depth, alias})
    {
        surface->scaledWidth = 99;
        surface->width = 99;
    }
    real->block = false;
    real->release.Signal();
    setup.Finish();
    for (RenderSurfaceBase* surface : {color, depth, alias})
    {
        EXPECT_EQ(16, RealSurfaceOf(surface)->width);
        EXPECT_EQ(16, RealSurfaceOf(surface)->scaledWidth);
        EXPECT_EQ(8, RealSurfaceOf(surface)->height);
    }
    for (RenderSurfaceBase* surface : {color, depth, alias})
        device.DestroyRenderSurface(surface);
    setup.Finish();
}

// The description of b is copied into a, which must not take over b's link to a real record.
// Otherwise a would lead to b's surface. The first Finish is needed so that a has a real record to
// compare with.
TEST(GfxDeviceClientTest, CopyingADescriptionKeepsTheRealRecord)
{
    DeviceInMode setup(2, TEVRA_NEW(NullGfxDevice, kMemGfxDevice)());
    GfxDevice& device = *setup.device;
    RenderSurfaceBase* a = MakeColorSurface(device, 8, 8);
    RenderSurfaceBase* b = MakeColorSurface(device, 32, 16);
    setup.Finish();
    RenderSurfaceBase* realA = RealSurfaceOf(a);
    device.CopyRenderSurfaceDesc(a, b);
    EXPECT_EQ(32, a->width);
    EXPECT_EQ(realA, RealSurfaceOf(a));
    // The real record is changed by a command, so its new width of 32 can be relied on only after
    // the wait.
    setup.Finish();
    EXPECT_EQ(32, realA->width);
    device.DestroyRenderSurface(a);
    device.DestroyRenderSurface(b);
}

TEST(GfxDeviceClientTest, MismatchedColourAndDepthSizesAreReportedAndStillBound)
{
    DeviceInMode setup(2, TEVRA_NEW(NullGfxDevice, kMemGfxDevice)());
    GfxDevice& device = *setup.device;
    RenderSurfaceBase* color = MakeColorSurface(device, 256, 256);
    RenderSurfaceBase* depth = MakeDepthSurface(device, 128, 128);
    // The capture starts before the targets are bound and is checked before Finish, so the message
    // has to be logged by the time SetRenderTargets returns. A mismatch is only reported: the
    // depth surface must still be bound.
    LogCapture capture;
    device.SetRenderTargets(Targets({color}, depth));
    EXPECT_TRUE(capture.Contains("Dimensions of color surface does not match dimensions of depth surface"));
    setup.Finish();
    EXPECT_EQ(RealSurfaceOf(depth), setup.real->GetActiveRenderTargetSetup().depth);
    device.SetRenderTargets(Targets({nullptr}, nullptr));
    device.DestroyRenderSurface(color);
    device.DestroyRenderSurface(depth);
}

TEST(GfxDeviceClientTest, LoadStatesFollowClearsAndUnbindingWhileTheStatisticsTimerRuns)
{
    DeviceInMode setup(2, TEVRA_NEW(NullGfxDevice, kMemGfxDevice)());
    GfxDevice& device = *setup.device;
    RenderSurfaceBase* surfaces[4] = {MakeColorSurface(device, 8, 8), MakeColorSurface(device, 8, 8),
                                      MakeColorSurface(device, 8, 8), MakeColorSurface(device, 8, 8)};
    // These states exist only in the client's record, so the lambda needs surfaces that a client
    // created.
    auto loadState = [](RenderSurfaceBase* s) { return static_cast<ClientRenderSurface*>(s)->loadState; };
    const ColorRGBAf black(0, 0, 0, 1);

    // The pass without the timer comes first, because it expects the states to stay 0 and the
    // timed pass leaves other values behind. With the timer, the checks expect 1 after a colour
    // clear, 2 after a draw and 3 once a surface with contents is unbound.
    for (bool timing : {false, true})
    {
        if (timing)
            device.BeginFrameStats();
        device.SetRenderTargets(Targets({surfaces[0], surfaces[1], surfaces[2], surfaces[3]}, nullptr));
        device.Clear(kGfxClearDepth, &black, 1.0f, 0);
        EXPECT_EQ(0u, loadState(surfaces[0])) << "a depth clear leaves the colours alone";
        device.Clear(kGfxClearColor, &black, 1.0f, 0);
        EXPECT_EQ(timing ? 1u : 0u, loadState(surfaces[0]));
        // Binding two surfaces instead of four drops the last two. Surface 3 goes from 1 to 3 in
        // the timed pass, while surface 0 is still bound and keeps 1.
        device.SetRenderTargets(Targets({surfaces[0], surfaces[1]}, nullptr));
        EXPECT_EQ(nullptr, device.GetActiveRenderColorSurface(3));
        EXPECT_EQ(timing ? 3u : 0u, loadState(surfaces[3])) << "unbound while holding contents";
        EXPECT_EQ(timing ? 1u : 0u, loadState(surfaces[0])) << "still bound";
        device.BeforeDrawCall();
        EXPECT_EQ(timing ? 2u : 0u, loadState(surfaces[1]));
        if (timing)
            device.EndFrameStats();
    }
    device.SetRenderTargets(Targets({nullptr}, nullptr));
    for (RenderSurfaceBase*& surface : surfaces)
        device.DestroyRenderSurface(surface);
}

// ---- textures, shader properties and pass programs -------------------------------------

namespace
{
// A null device that keeps the prepared values of each stage it is given, as many bytes as the
// test expects there.
class PassRecordingNullDevice : public NullGfxDevice
{
public:
    // The values come as bare pointers without a length, so the test has to set expectedSize
    // beforehand. The bytes are copied here because the pointers are not assumed to be valid after
    // the call. The change flags are read here too, since the test later finds them back at 0.
    void SetShadersThreadable(const GpuProgram* const programs[kShaderTypeCount],
                              const GpuProgramParameters* const parameters[kShaderTypeCount],
                              const uint8_t* const values[kShaderTypeCount]) override
    {
        NullGfxDevice::SetShadersThreadable(programs, parameters, values);
        matrixFlagsWhenBound = GetMatrixChangeFlags();
        for (int stage = 0; stage < kShaderTypeCount; ++stage)
        {
            boundPrograms[stage] = programs[stage];
            hadValues[stage] = values[stage] != nullptr;
            received[stage].clear();
            if (values[stage] != nullptr)
                received[stage].assign(values[stage], values[stage] + expectedSize[stage]);
        }
    }
    // Must be the exact number of prepared bytes for a stage. If it is left at 0, nothing is kept
    // for that stage even when values arrive.
    size_t expectedSize[kShaderTypeCount] = {};
    const GpuProgram* boundPrograms[kShaderTypeCount] = {};
    bool hadValues[kShaderTypeCount] = {};
    std::vector<uint8_t> received[kShaderTypeCount];
    uint32_t matrixFlagsWhenBound = 0;
};

// Only sets the protected kind, so that the test can have a linked program and a plain one without
// compiling anything.
class ProgramOfKind : public GpuProgram
{
public:
    explicit ProgramOfKind(int kind) { m_Kind = kind; }
};

// Prepares the parameters directly, with reset built-in values and no second sheet, to obtain the
// bytes a stage should receive. It returns a std::vector so that it can be compared with what the
// device recorded.
std::vector<uint8_t> Prepared(const GpuProgramParameters& params, const ShaderPropertySheet* first)
{
    BuiltinShaderValues builtins;
    builtins.Reset();
    dynamic_array<uint8_t> out;
    params.PrepareValues(first, nullptr, builtins, out, 0, nullptr, nullptr);
    return std::vector<uint8_t>(out.begin(), out.end());
}
} // namespace

TEST(GfxDeviceClientTest, APassIsPreparedOnTheCallingThreadAndBoundWithItsValues)
{
    // The two parameter sets differ in layout: the first has only the tint, the second has the
    // gloss value and then the tint. If the stages were exchanged, the received bytes would not
    // match.
    GpuProgramParameters tinted, glossy;
    tinted.AddVectorParam("_Tint", 0, 0, 0, 4, -1, -1, nullptr);
    tinted.MakeReady();
    glossy.AddVectorParam("_Gloss", 0, 0, 0, 1, -1, -1, nullptr);
    glossy.AddVectorParam("_Tint", 1, 0, 0, 4, -1, -1, nullptr);
    glossy.MakeReady();
    ShaderPropertySheet sheet(kMemShader);
    const float tint[4] = {0.25f, 0.5f, 0.75f, 1};
    sheet.SetVector(PropertyId("_Tint"), tint, 0);
    sheet.SetFloat(PropertyId("_Gloss"), 0, 0.125f);
    ProgramOfKind linked(kGpuProgramLinkedStages), plain(-1);
    const ShaderSubProgram vertex{&tinted, nullptr, &linked};
    const ShaderSubProgram hull{&glossy, nullptr, &plain};
    const ShaderSubProgram withoutProgram{&glossy, nullptr, nullptr};
    // The entries are in stage order: vertex with the linked program, hull with the plain one, and
    // in the last place a sub-program that has parameters but no program. The last one checks that
    // parameters alone do not make a stage active.
    const ShaderSubProgram* pass[kShaderTypeCount] = {&vertex, nullptr, nullptr, &hull, nullptr, &withoutProgram};
    const ShaderSubProgram* none[kShaderTypeCount] = {};

    for (int mode : {1, 2})
    {
        PassRecordingNullDevice* real = TEVRA_NEW(PassRecordingNullDevice, kMemGfxDevice)();
        real->expectedSize[kShaderVertex] = Prepared(tinted, &sheet).size();
        real->expectedSize[kShaderHull] = Prepared(glossy, &sheet).size();
        DeviceInMode setup(mode, real);
        GfxDevice& device = *setup.device;
        // Changing the view matrix just before the pass gives it a matrix change to consume.
        // Without it the check on the flags would have nothing to show.
        device.SetViewMatrix(Translation(0, 0, -3));
        device.SetShadersMainThread(pass, &sheet, nullptr);
        // A linked program makes the fragment and geometry stages active; a stage without its
        // program is not.
        const bool active[kShaderTypeCount] = {true, true, true, true, false, false};
        for (int stage = 0; stage < kShaderTypeCount; ++stage)
            EXPECT_EQ(active[stage], device.IsShaderActive(ShaderType(stage))) << "mode " << mode << " stage " << stage;
        setup.Finish();
        EXPECT_EQ(Prepared(tinted, &sheet), real->received[kShaderVertex]) << mode;
        EXPECT_EQ(Prepared(glossy, &sheet), real->received[kShaderHull]) << mode;
        EXPECT_EQ(&linked, real->boundPrograms[kShaderVertex]);
        EXPECT_EQ(nullptr, real->boundPrograms[kShaderDomain]);
        EXPECT_FALSE(real->hadValues[kShaderRayTracing]) << "a stage without its program has no values";
        EXPECT_NE(0u, real->matrixFlagsWhenBound) << "the view matrix changed before the pass";
        EXPECT_EQ(0u, real->GetMatrixChangeFlags()) << "binding a pass consumes the matrix changes";
        EXPECT_TRUE(real->IsShaderActive(kShaderGeometry));

        // Binding a pass without programs still reaches the real device, which makes the second
        // SetShadersThreadable call. It has to switch off the stages the first pass turned on.
        device.SetShadersMainThread(none, &sheet, nullptr);
        for (int stage = 0; stage < kShaderTypeCount; ++stage)
            EXPECT_FALSE(device.IsShaderActive(ShaderType(stage))) << "mode " << mode << " stage " << stage;
        setup.Finish();
        EXPECT_EQ(2u, real->CountCalls("SetShadersThreadable")) << mode;
        for (int stage = 0; stage < kShaderTypeCount; ++stage)
            EXPECT_FALSE(real->hadValues[stage]) << "no program, no values: stage " << stage;
        EXPECT_FALSE(real->IsShaderActive(kShaderVertex));
    }

    // A device that runs on the render thread refuses a pass it would have to prepare itself.
    NullGfxDevice direct;
    LogCapture capture;
    direct.SetShadersMainThread(pass, &sheet, nullptr);
    EXPECT_TRUE(capture.Contains("Don't call SetShadersMainThread on threadable device! Use GraphicsHelper instead"));
    EXPECT_EQ(0u, direct.CountCalls("SetShadersThreadable"));
}

TEST(GfxDeviceClientTest, ASharedSheetIsHeldByTheRenderThreadUntilItHasBeenApplied)
{
    BlockingNullDevice* real = TEVRA_NEW(BlockingNullDevice, kMemGfxDevice)();
    DeviceInMode setup(2, real);
    GfxDevice& device = *setup.device;
    // Create gives the test one reference to each sheet. While the command is waiting the filled
    // sheet has 2, the test's and the render thread's, and it is back at 1 once applied.
    ShaderPropertySheet* sheet = ShaderPropertySheet::Create(kMemShader);
    sheet->SetFloat(PropertyId("_Gloss"), 0, 0.5f);
    ShaderPropertySheet* empty = ShaderPropertySheet::Create(kMemShader);
    real->block = true;
    device.FlushCommands();
    real->entered.WaitForSignal(-1);
    device.SetShaderPropertiesShared(*sheet);
    // An empty sheet has nothing to apply, so it is not sent and its count stays 1. The same holds
    // for the empty sheet passed to the copying call.
    device.SetShaderPropertiesShared(*empty);
    ShaderPropertySheet emptyCopy(kMemShader);
    device.SetShaderPropertiesCopied(emptyCopy);
    EXPECT_EQ(2, sheet->GetRefCount()) << "the render thread's reference";
    EXPECT_EQ(1, empty->GetRefCount()) << "an empty sheet is not sent";
    real->block = false;
    real->release.Signal();
    setup.Finish();
    EXPECT_EQ(1, sheet->GetRefCount());
    EXPECT_EQ(1u, real->CountCalls("SetShaderPropertiesShared"));
    EXPECT_EQ(0u, real->CountCalls("SetShaderPropertiesCopied"));
    sheet->Release();
    empty->Release();
}

TEST(GfxDeviceClientTest, WhileTheDeviceIsHeldBindingsReachItOnTheHoldingThread)
{
    // The render thread goes on reading the ring while another thread holds the device: anything
    // written then would reach the device from two threads at once.
    DeviceInMode setup(2, TEVRA_NEW(NullGfxDevice, kMemGfxDevice)());
    GfxDevice& device = *setup.device;
    const GfxTextureParam texture = {0, 0, 0, 90001};
    // From here to the release this thread holds the device, so the binding calls must show up on
    // the real device at once, without a Finish in between.
    device.AcquireThreadOwnership();
    device.SetTextures(kShaderFragment, 1, &texture);
    device.SetTextureParams(90001, GfxTextureSamplerSettings());
    EXPECT_EQ(1u, setup.real->CountCalls("SetTextures"));
    EXPECT_EQ(1u, setup.real->CountCalls("SetTextureParams"));
    device.ReleaseThreadOwnership();
    // After the release the calls go through the ring again, so this one needs the wait. It brings
    // the count from 1 to 2.
    device.SetTextureParams(90001, GfxTextureSamplerSettings());
    setup.Finish();
    EXPECT_EQ(2u, setup.real->CountCalls("SetTextureParams"));
}

TEST(GfxDeviceClientTest, BindingListsThatCannotBeReadAreRefused)
{
    DeviceInMode setup(2, TEVRA_NEW(NullGfxDevice, kMemGfxDevice)());
    GfxDevice& device = *setup.device;
    LogCapture capture;
    // A negative count, a null list with a count of 2 and a null list of bindings: each is
    // reported on the calling thread and dropped, because there is nothing that could be copied
    // into the ring.
    device.SetTextures(kShaderFragment, -1, nullptr);
    device.SetTextures(kShaderFragment, 2, nullptr);
    device.SetExtraShaderBindings(kShaderVertex, 1, nullptr);
    // The number of entries is chosen so that the list by itself takes up the ring. Together with
    // the rest of its command it can never fit, however long the writer waits, so the call has to
    // be refused.
    std::vector<GfxTextureParam> tooMany(GfxDeviceClient::kMainRingSize / sizeof(GfxTextureParam));
    device.SetTextures(kShaderFragment, int(tooMany.size()), tooMany.data());
    EXPECT_TRUE(capture.Contains("SetTextures: -1 textures"));
    EXPECT_TRUE(capture.Contains("SetExtraShaderBindings: 1 bindings"));
    EXPECT_TRUE(capture.Contains("do not fit the command ring"));
    setup.Finish();
    EXPECT_EQ(0u, setup.real->CountCalls("SetTextures"));
    EXPECT_EQ(0u, setup.real->CountCalls("SetExtraShaderBindings"));
}

// ---- GPU buffers --------------------------------------------------------------------------

namespace
{
// A null device that maps buffer writes for any thread when asked to.
class MappingNullDevice : public NullGfxDevice
{
public:
    // A null result tells the client that this thread cannot map the buffer, and it stages the
    // write instead. The scope covers the base call because it runs on the calling thread and not
    // on the one that holds the device.
    void* BeginBufferWriteThreadSafe(GfxBuffer* buffer, uint32_t offset, uint32_t size) override
    {
        AnyThreadScope anyThread;
        return mapForAnyThread ? NullGfxDevice::BeginBufferWrite(buffer, offset, size) : nullptr;
    }
    void EndBufferWriteThreadSafe(GfxBuffer* buffer, uint32_t bytesWritten) override
    {
        AnyThreadScope anyThread;
        ++threadSafeEnds;
        NullGfxDevice::EndBufferWrite(buffer, bytesWritten);
    }
    bool mapForAnyThread = false;
    // Counts the ends of writes that were mapped directly. The staged writes end through the
    // ordinary call and leave it unchanged.
    int threadSafeEnds = 0;
};

GfxBuffer* MakeBuffer(GfxDevice& device, uint64_t size)
{
    GfxBufferDesc desc;
    desc.size = size;
    return device.CreateBuffer(desc);
}
} // namespace

TEST(GfxDeviceClientTest, ABufferIsTheRealDevicesAtOnceAndItsWritesArriveInOrder)
{
    MappingNullDevice* real = TEVRA_NEW(MappingNullDevice, kMemGfxDevice)();
    DeviceInMode setup(2, real);
    GfxDevice& device = *setup.device;
    GfxBuffer* buffer = MakeBuffer(device, 64);
    ASSERT_NE(nullptr, buffer);
    EXPECT_EQ(1u, real->CountCalls("CreateBuffer")) << "made on the calling thread";
    EXPECT_NE(nullptr, buffer->GetClientRecord());

    // Staged: the whole buffer for offset and size 0; nothing reaches the device before the end.
    uint8_t* staged = static_cast<uint8_t*>(device.BeginBufferWrite(buffer, 0, 0));
    ASSERT_NE(nullptr, staged);
    // The byte at position i is i + 1, so byte 0 is 1 and byte 59 is 60. Byte 63 would be 64 but
    // is overwritten by the write to 60 to 63 below.
    for (int i = 0; i < 64; ++i)
        staged[i] = uint8_t(i + 1);
    device.EndBufferWrite(buffer, 64);
    // A write that ends with nothing written sends nothing (and frees its staging memory).
    device.BeginBufferWrite(buffer, 8, 8);
    device.EndBufferWrite(buffer, 0);
    // An end that claims more than was begun sends only what was staged.
    memset(device.BeginBufferWrite(buffer, 60, 4), 0xEE, 4);
    device.EndBufferWrite(buffer, 400);
    device.UpdateBuffer(buffer, nullptr, 0);
    setup.Finish();
    // Three writes were begun, but the one that ended with 0 bytes sent nothing, so the real
    // device saw two ends.
    EXPECT_EQ(2u, real->CountCalls("EndBufferWrite"));
    // The pointer goes to the null device's own storage, so it also shows the direct write further
    // down without being fetched again.
    const uint8_t* bytes = NullGfxDevice::GetBufferBytes(buffer);
    EXPECT_EQ(1, bytes[0]);
    EXPECT_EQ(60, bytes[59]);
    EXPECT_EQ(0xEE, bytes[63]);
    EXPECT_EQ(1u, real->CountCalls("UpdateBuffer")) << "the header alone, without data";
    EXPECT_EQ(60, bytes[59]) << "no data, no change";

    // A device that maps for this thread takes the write directly: no command.
    real->mapForAnyThread = true;
    // The device now maps for this thread, and the bytes go straight into its storage. They are
    // visible before any Finish, and the end is counted as the third one.
    memset(device.BeginBufferWrite(buffer, 0, 4), 0x55, 4);
    device.EndBufferWrite(buffer, 4);
    EXPECT_EQ(1, real->threadSafeEnds);
    EXPECT_EQ(0x55, bytes[3]);
    setup.Finish();
    EXPECT_EQ(3u, real->CountCalls("EndBufferWrite")) << "the mapped write's end only";

    device.DeleteBuffer(buffer);
    setup.Finish();
    EXPECT_EQ(1u, real->CountCalls("DeleteBuffer"));
}

TEST(GfxDeviceClientTest, WithoutARenderThreadABufferIsDeletedAtOnce)
{
    DeviceInMode setup(1, TEVRA_NEW(NullGfxDevice, kMemGfxDevice)());
    // Starts as a non-null value so that the check below proves the call set it to null.
    void* sideRecord = &sideRecord;
    GfxBuffer* buffer = setup.device->CreateSizedBuffer(sideRecord, 32, kGfxBufferTargetIndex, 0);
    ASSERT_NE(nullptr, buffer);
    EXPECT_EQ(nullptr, sideRecord);
    EXPECT_EQ(kGfxBufferTargetIndex, buffer->GetDesc().target);
    EXPECT_NE(nullptr, buffer->GetClientRecord()) << "sized buffers carry the client's record too";
    setup.device->DeleteBuffer(buffer);
    // There is no Finish before this check: in mode 1 the deletion must have happened when
    // DeleteBuffer returned.
    EXPECT_EQ(1u, setup.real->CountCalls("DeleteBuffer"));
}

TEST(GfxDeviceClientTest, GatheredRangesOnEitherSideOfTheStackLimitArriveWhole)
{
    // 8 bytes per range plus the ranges' bytes: 1999 gathered on the stack, 2000 in a heap block.
    for (uint32_t gathered : {1999u, 2000u})
    {
        DeviceInMode setup(2, TEVRA_NEW(NullGfxDevice, kMemGfxDevice)());
        GfxBuffer* buffer = MakeBuffer(*setup.device, 4096);
        // Two ranges cost 16 bytes of headers, the first has 1000 bytes, and the second takes the
        // rest: 983 bytes for a total of 1999 and 984 for 2000.
        std::vector<uint8_t> a(1000, 0x11), b(gathered - 16 - 1000, 0x22);
        const GfxBufferRange ranges[2] = {{0, uint32_t(a.size()), a.data()}, {1500, uint32_t(b.size()), b.data()}};
        setup.device->UpdateBufferSubRanges(buffer, ranges, 2, 100, 100 + 1500 + b.size(), 0);
        setup.Finish();
        const uint8_t* bytes = NullGfxDevice::GetBufferBytes(buffer);
        // With the span starting at 100, the first range fills 100 to 1099 and the second starts
        // at 1600. Byte 1100 lies in the gap and must still be 0, which shows that the gap was not
        // written.
        EXPECT_EQ(0x11, bytes[100]) << gathered;
        EXPECT_EQ(0x11, bytes[1099]) << gathered;
        EXPECT_EQ(0, bytes[1100]) << gathered;
        EXPECT_EQ(0x22, bytes[1600]) << gathered;
        EXPECT_EQ(0x22, bytes[1600 + b.size() - 1]) << gathered;
        setup.device->DeleteBuffer(buffer);
    }
}

TEST(GfxDeviceClientTest, RangesOutsideTheWrittenSpanAreRefused)
{
    DeviceInMode setup(2, TEVRA_NEW(NullGfxDevice, kMemGfxDevice)());
    GfxBuffer* buffer = MakeBuffer(*setup.device, 64);
    const uint8_t data[16] = {9};
    // The range covers 10 to 25 counted from the start of the span. In the first call the span has
    // 20 bytes, so the range runs past its end. In the second the range would fit, but the span up
    // to 128 exceeds the buffer's 64 bytes.
    const GfxBufferRange outside[1] = {{10, 16, data}};
    LogCapture capture;
    setup.device->UpdateBufferSubRanges(buffer, outside, 1, 0, 20, 0);
    setup.device->UpdateBufferSubRanges(buffer, outside, 1, 32, 128, 0);
    setup.Finish();
    EXPECT_TRUE(capture.Contains("lies outside the 20 bytes written"));
    EXPECT_TRUE(capture.Contains("span [32, 128)"));
    EXPECT_EQ(0u, setup.real->CountCalls("BeginBufferWrite"));
    // 60 + 8 is 68, past the end of a 64-byte buffer, so there is no memory to write to and the
    // result is null.
    EXPECT_EQ(nullptr, setup.device->BeginBufferWrite(buffer, 60, 8));
    setup.device->DeleteBuffer(buffer);
}

// ---- frames, fences, ownership and shutdown ----------------------------------------------

TEST(GfxDeviceClientTest, ResultsComeBackFromTheRenderThread)
{
    DeviceInMode setup(2, TEVRA_NEW(NullGfxDevice, kMemGfxDevice)());
    GfxDevice& device = *setup.device;
    // An unthreaded device is asked the same question to get the expected answer. It uses another
    // ID, which must not influence the result.
    NullGfxDevice reference;
    EXPECT_EQ(reference.CreateExternalTexture(90011, 0, 0, 64, 32), device.CreateExternalTexture(90010, 0, 0, 64, 32));
    EXPECT_TRUE(device.HandleInvalidState());
    EXPECT_TRUE(device.SetDisplayTarget(1));
    // Fence numbers rise by one. Waiting for the second covers the first as well, while a number
    // that was never inserted must not count as passed.
    const uint32_t first = device.InsertCPUFence();
    const uint32_t second = device.InsertCPUFence();
    EXPECT_EQ(first + 1, second);
    device.WaitOnCPUFence(second);
    EXPECT_TRUE(device.HasCPUFencePassed(first));
    EXPECT_TRUE(device.HasCPUFencePassed(second));
    EXPECT_FALSE(device.HasCPUFencePassed(second + 1));
}

TEST(GfxDeviceClientTest, ThePresentIsWaitedForAtTheNextFrame)
{
    DeviceInMode setup(2, TEVRA_NEW(NullGfxDevice, kMemGfxDevice)());
    GfxDevice& device = *setup.device;
    // Three frames with two presents each give 6. The BeginFrame after the loop covers the wait
    // for the last frame's present, so a signal that was never sent would leave the test hanging
    // there.
    for (int frame = 0; frame < 3; ++frame)
    {
        device.BeginFrame();
        device.EndFrame();
        device.PresentFrame();
        device.PresentFrame(); // a second present in a row does not ask for a signal
    }
    device.BeginFrame();
    setup.Finish();
    EXPECT_EQ(6u, setup.real->GetPresentCount());
}

TEST(GfxDeviceClientTest, HoldingTheDeviceForwardsOnTheCallingThread)
{
    DeviceInMode setup(2, TEVRA_NEW(NullGfxDevice, kMemGfxDevice)());
    GfxDevice& device = *setup.device;
    device.SetViewport(Rectf(0, 0, 5, 5));
    // Acquiring first waits for the commands already sent, so the viewport of 5 x 5 is in place.
    // From then on the client forwards calls directly instead of writing them to the ring.
    device.AcquireThreadOwnership();
    EXPECT_TRUE(IsGfxThread());
    EXPECT_FALSE(setup.client->IsSerializing());
    EXPECT_EQ(Rectf(0, 0, 5, 5), setup.real->GetViewport()) << "what was sent before is carried out";
    device.SetViewport(Rectf(0, 0, 6, 6));
    EXPECT_EQ(Rectf(0, 0, 6, 6), setup.real->GetViewport()) << "at once while held";
    device.ReleaseThreadOwnership();
    EXPECT_TRUE(setup.client->IsSerializing());
    device.SetViewport(Rectf(0, 0, 7, 7));
    setup.Finish();
    EXPECT_EQ(Rectf(0, 0, 7, 7), setup.real->GetViewport());
}

TEST(GfxDeviceClientTest, AfterStoppingTheWorkerEveryOperationIsForwarded)
{
    DeviceInMode setup(2, TEVRA_NEW(NullGfxDevice, kMemGfxDevice)());
    // Stopping the worker hands the device to this thread for good. The client stays usable
    // without a render thread, and the viewport arrives without a Finish.
    setup.client->StopWorkerThread();
    EXPECT_FALSE(setup.client->IsThreaded());
    EXPECT_TRUE(IsGfxThread());
    setup.device->SetViewport(Rectf(0, 0, 9, 9));
    EXPECT_EQ(Rectf(0, 0, 9, 9), setup.real->GetViewport());
}

// A render thread stuck in a command until the client's wait has been reported: the stall
// reports come every 20 ms, and the device lets the render thread go once `report` is logged.
class StuckRenderThreadTest : public testing::Test
{
protected:
    // The interval is a setting shared by the whole process. The old value is read in the
    // initialiser list, before the body changes it, and the destructor puts it back so that other
    // tests are not affected.
    StuckRenderThreadTest() : m_Interval(GfxDeviceWorker::GetStallReportInterval())
    {
        GfxDeviceWorker::SetStallReportInterval(20);
    }
    ~StuckRenderThreadTest() override { GfxDeviceWorker::SetStallReportInterval(m_Interval); }

    // Runs calls(device) on a device whose render thread is stuck from the start until `report`
    // is logged, then check(real device) once everything is carried out; returns the log.
    template <typename Calls, typename Check>
    std::string RunStuck(size_t ringSize, const char* report, Calls&& calls, Check&& check)
    {
        // The order matters here: the flag is set and the capture begun before the helper thread
        // starts, because that thread uses both.
        BlockingNullDevice* real = TEVRA_NEW(BlockingNullDevice, kMemGfxDevice)();
        DeviceInMode setup(2, real, ringSize);
        real->block = true;
        LogCapture capture;
        std::thread unblock(
            [&]
            {
                real->entered.WaitForSignal(-1);
                // The render thread is released only once the expected report is in the log, so
                // getting past this point proves that the stall was reported while it lasted.
                while (!capture.Contains(report))
                    Thread::Sleep(0.001);
                real->block = false;
                real->release.Signal();
            });
        // This flush is what gets the render thread stuck. The calls that follow are made while it
        // is held, until the report has been logged.
        setup.device->FlushCommands();
        calls(*setup.device);
        setup.Finish();
        // The helper refers to locals of this function, so it must have ended before they go away.
        // The check comes after that and before the device is deleted with the setup.
        unblock.join();
        check(*real);
        return capture.Text();
    }

private:
    int m_Interval;
};

TEST_F(StuckRenderThreadTest, AWaitForAnAcknowledgementIsReportedInsteadOfHangingSilently)
{
    // The count of 2 is made up of the call in the test and the one RunStuck makes through Finish.
    const std::string log = RunStuck(
        GfxDeviceClient::kMainRingSize, "The render thread has not answered",
        [](GfxDevice& device) { device.FinishRendering(); },
        [](NullGfxDevice& real) { EXPECT_EQ(2u, real.CountCalls("FinishRendering")); });
    EXPECT_NE(std::string::npos, log.find("waiting for an acknowledgement; last command carried out:")) << log;
}

TEST_F(StuckRenderThreadTest, AWriterWaitingForRoomInTheRingReportsTheStall)
{
    // Far more than 4 KiB of plain commands: the writer fills the ring and waits for room; the
    // render thread then carries every one out, in order.
    RunStuck(
        4096, "waiting for room in the command ring",
        [](GfxDevice& device)
        {
            // The rectangles alone are 2000 times 16 bytes, or 32000, so a ring of 4096 bytes
            // fills up long before the loop ends. The width carries the loop index, and the last
            // one, 1999, shows that the order was kept.
            for (int i = 0; i < 2000; ++i)
                device.SetViewport(Rectf(0, 0, float(i), 1));
        },
        [](NullGfxDevice& real)
        {
            EXPECT_EQ(2000u, real.CountCalls("SetViewport"));
            EXPECT_EQ(Rectf(0, 0, 1999, 1), real.GetViewport());
        });
}

TEST(GfxDeviceClientTest, CreationInTheClientModes)
{
    struct Case
    {
        int mode;
        bool client;
        bool threaded;
    } cases[] = {{0, false, false}, {1, true, false}, {2, true, true},
                 {3, true, true},   {4, true, true},  {5, false, false}};
    // Modes 1 to 4 give a client, which is threaded from 2 on; modes 0 and 5 give the real device
    // itself. Without a render thread, the calling thread holds the device as soon as it has been
    // created.
    for (const Case& c : cases)
    {
        SetGfxThreadingMode(c.mode);
        GfxDevice* device = CreateClientGfxDevice(kGfxRendererNull);
        ASSERT_NE(nullptr, device) << c.mode;
        EXPECT_EQ(c.client, device->IsThreadedClient()) << c.mode;
        if (c.client)
        {
            EXPECT_EQ(c.threaded, static_cast<GfxDeviceClient*>(device)->IsThreaded()) << c.mode;
        }
        EXPECT_EQ(c.threaded, !IsGfxThread()) << c.mode;
        // A client is deleted like any object and takes the real device with it, while a real
        // device created directly goes through its own destroy function. After either, no real
        // device may be registered, or the next case would start with the old one.
        if (c.client)
            TEVRA_DELETE(device, kMemGfxDevice);
        else
            DestroyRealGfxDevice();
        EXPECT_FALSE(IsRealGfxDevice()) << c.mode;
    }
    // The threading mode is global, so it is set back to direct for the tests that come later.
    SetGfxThreadingMode(kGfxThreadingModeDirect);
}
} // namespace

namespace
{
// A pass of a colour and a depth attachment and two sub-passes, the second reading the first's colour.
RenderPassSetup ClientTestRenderPass(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    RenderPassSetup setup;
    // The same local is pushed twice with a different surface, so the depth attachment also has
    // the clear action. Attachment 0 is the colour and attachment 1 the depth, the index noted in
    // depthAttachment.
    RenderPassSetup::Attachment attachment = {};
    attachment.surface = color;
    attachment.loadAction = kLoadActionClear;
    setup.attachments.push_back(attachment);
    attachment.surface = depth;
    setup.attachments.push_back(attachment);
    setup.depthAttachment = 1;
    RenderPassSetup::SubPass first = {};
    first.colorCount = 1;
    first.colors[0] = 0;
    // The second sub-pass starts as a copy of the first and so writes attachment 0 too. The input
    // added below makes it read that same attachment.
    RenderPassSetup::SubPass second = first;
    second.inputCount = 1;
    second.inputs[0] = 0;
    setup.subPasses.push_back(first);
    setup.subPasses.push_back(second);
    return setup;
}

TEST(GfxDeviceClientTest, NativeRenderPassesReachTheRealDeviceAsPasses)
{
    // The capability is a global the test switches on and off, so the old value is kept and
    // restored at the end.
    const bool saved = GetGraphicsCaps().hasNativeRenderPass;
    for (bool native : {true, false})
        for (int mode : {1, 2})
        {
            // Set before the device is created, so that the client and the real device work with
            // the same answer from the start.
            GetGraphicsCaps().hasNativeRenderPass = native;
            DeviceInMode setup(mode, TEVRA_NEW(NullGfxDevice, kMemGfxDevice)());
            GfxDevice& device = *setup.device;
            RenderSurfaceBase* color = MakeColorSurface(device, 16, 16);
            RenderSurfaceBase* depth = MakeDepthSurface(device, 16, 16);
            device.BeginRenderPass(ClientTestRenderPass(color, depth));
            device.NextSubPass();
            device.EndRenderPass();
            setup.Finish();
            // With native passes the real device receives one begin and one end. Without them none
            // of the three calls may reach it, so all the counts are 0.
            EXPECT_EQ(native ? 1u : 0u, setup.real->CountCalls("BeginRenderPassImpl")) << mode;
            // The first sub-pass begins with the pass, the second with NextSubPass.
            EXPECT_EQ(native ? 2u : 0u, setup.real->CountCalls("NextSubPassImpl")) << mode;
            EXPECT_EQ(native ? 1u : 0u, setup.real->CountCalls("EndRenderPassImpl")) << mode;
            if (native)
            {
                // The real device met its own records of the attachments.
                const GfxRenderTargetSetup& bound = setup.real->GetActiveRenderTargetSetup();
                EXPECT_EQ(RealSurfaceOf(color), bound.color[0]) << mode;
                EXPECT_EQ(RealSurfaceOf(depth), bound.depth) << mode;
            }
            device.SetRenderTargets(Targets({nullptr}, nullptr));
            device.DestroyRenderSurface(color);
            device.DestroyRenderSurface(depth);
            setup.Finish();
        }
    GetGraphicsCaps().hasNativeRenderPass = saved;
}
} // namespace
