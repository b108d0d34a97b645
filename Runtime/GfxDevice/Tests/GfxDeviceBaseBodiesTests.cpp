// The bodies the device base gives the operations a back end does not replace: the values they
// store, the calls they forward and the refusals they report. The OpenGL ES device keeps most of
// them, so they are that device's behaviour as much as the null device's.
#include <gtest/gtest.h>
#include <functional>
#include <string>
#include <vector>
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/GfxDevice/PluginCustomTextureUpdate.h"
#include "Runtime/GfxDevice/Tests/MinimalGfxDevice.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
// Notes what the base forwards to.
class ForwardingDevice : public MinimalGfxDevice
{
public:
    // Keeps a copy of the descriptor and makes no buffer. The null result is enough, since
    // CreateSizedBuffer is judged by the descriptor it passes on.
    GfxBuffer* CreateBuffer(const GfxBufferDesc& desc) override
    {
        created.push_back(desc);
        return nullptr;
    }
    // Returns the address of writeTarget, so a test can tell that the pointer it got back came
    // through this override.
    void* BeginBufferWrite(GfxBuffer* buffer, uint32_t offset, uint32_t size) override
    {
        writes.push_back({buffer, offset, size});
        return &writeTarget;
    }
    // Notes the call before running the inherited body. The body must still run, or the device
    // would no longer mark its state dirty.
    void InvalidateState() override
    {
        calls.push_back("InvalidateState");
        MinimalGfxDevice::InvalidateState();
    }

    struct Write
    {
        GfxBuffer* buffer;
        uint32_t offset;
        uint32_t size;
    };
    std::vector<GfxBufferDesc> created;
    std::vector<Write> writes;
    int writeTarget = 0;
};

TEST(GfxDeviceBaseBodies, StoreTheirValuesInTheDevice)
{
    // Setter and getter are kept apart so that one loop can check both the stored value and the
    // dirty flag.
    struct Case
    {
        const char* what;
        std::function<void(GfxDevice&)> set;
        // Signed 64 bits hold all three kinds of value: -3 keeps its sign, and 0x1122334455667788
        // stays below the sign bit.
        std::function<int64_t(const GfxDevice&)> get;
        int64_t expected;
    };
    const Case cases[] = {
        {"SetDeviceSetting", [](GfxDevice& d) { d.SetDeviceSetting(0x12345678); },
         [](const GfxDevice& d) { return int64_t(d.GetDeviceSetting()); }, 0x12345678},
        {"SetStencilRefBits", [](GfxDevice& d) { d.SetStencilRefBits(-3); },
         [](const GfxDevice& d) { return int64_t(d.GetStencilRefBits()); }, -3},
        {"SetDeviceUserValue (the pointed-to value)",
         [](GfxDevice& d)
         {
             // This local is gone when the setter returns, so the getter can give the value back
             // only if the device copied it and did not keep the pointer.
             const uint64_t value = 0x1122334455667788ull;
             d.SetDeviceUserValue(&value);
         },
         [](const GfxDevice& d) { return int64_t(d.GetDeviceUserValue()); }, 0x1122334455667788ll},
    };
    for (const Case& c : cases)
    {
        ForwardingDevice device;
        // A new device starts out dirty, so the flag has to be lowered before the setter runs.
        // Without this the check below would fail whatever the setter did.
        device.MarkStateApplied();
        c.set(device);
        EXPECT_EQ(c.expected, c.get(device)) << c.what;
        EXPECT_FALSE(device.IsStateDirty()) << c.what << " changes no render state";
    }

    ForwardingDevice device;
    device.MarkStateApplied();
    device.SetDepthBias(-1.5f, 2.25f);
    float bias = 0, slope = 0;
    device.GetDepthBias(bias, slope);
    // Both numbers are exact in binary floating point, so they can be compared without a
    // tolerance.
    EXPECT_EQ(-1.5f, bias);
    EXPECT_EQ(2.25f, slope);
    EXPECT_TRUE(device.IsStateDirty()) << "the raster state adds the global bias when it is applied next";
}

TEST(GfxDeviceBaseBodies, ForwardToTheOperationsTheyStandFor)
{
    ForwardingDevice device;
    // The pointer is only stored and compared. Nothing on this path may dereference it.
    GfxBuffer* const buffer = reinterpret_cast<GfxBuffer*>(uintptr_t(0x1000));

    // The base turns this into the virtual BeginBufferWrite with offset 0 and size 0, where a size
    // of 0 means the whole buffer.
    EXPECT_EQ(&device.writeTarget, device.BeginBufferWriteAll(buffer));
    ASSERT_EQ(1u, device.writes.size());
    EXPECT_EQ(buffer, device.writes[0].buffer);
    EXPECT_EQ(0u, device.writes[0].offset);
    EXPECT_EQ(0u, device.writes[0].size) << "the whole buffer";

    // Starts as a non-null pointer, so finding null afterwards proves that the call wrote to it.
    void* side = &device;
    device.CreateSizedBuffer(side, 4096, kGfxBufferTargetIndex, kGfxBufferUsageDynamic);
    EXPECT_EQ(nullptr, side) << "no side record on this device";
    ASSERT_EQ(1u, device.created.size());
    EXPECT_EQ(4096u, device.created[0].size);
    EXPECT_EQ(0u, device.created[0].stride);
    EXPECT_EQ(kGfxBufferTargetIndex, device.created[0].target);
    EXPECT_EQ(kGfxBufferUsageDynamic, device.created[0].usage);

    // Static, because the callback captures nothing and could not reach an ordinary local.
    static int s_Heard[2];
    const GfxDevice::PluginCallback callback = [](int event, void* data)
    {
        s_Heard[0] = event;
        s_Heard[1] = int(reinterpret_cast<intptr_t>(data));
        return event * 1000 + int(reinterpret_cast<intptr_t>(data));
    };
    // The callback returns event * 1000 + data, so one number shows that both arguments arrived: 9
    // * 1000 + 42 = 9042.
    EXPECT_EQ(9042, device.ExecuteCallback(callback, 9, reinterpret_cast<void*>(intptr_t(42)), 0));
    EXPECT_EQ(6042, device.ExecuteCallbackWithData(callback, reinterpret_cast<void*>(intptr_t(42))))
        << "with a value, the event is 6";
    EXPECT_EQ(6, s_Heard[0]);
    EXPECT_EQ(42, s_Heard[1]);

    // The results are read straight after the call, so the function must have run before
    // InvokeOnDeviceThread returns.
    static GfxDevice* s_Device = nullptr;
    static bool s_OnDeviceThread = false;
    device.InvokeOnDeviceThread(
        [](GfxDevice* d, bool onDeviceThread)
        {
            s_Device = d;
            s_OnDeviceThread = onDeviceThread;
        });
    EXPECT_EQ(&device, s_Device);
    EXPECT_TRUE(s_OnDeviceThread);

    // A plug-in's event bracket invalidates the cached state on both sides, so neither the
    // plug-in nor the device trusts state the other may have changed.
    device.calls.clear();
    // The qualified names run the base bodies, since MinimalGfxDevice notes these two calls under
    // their own names. Inside them InvalidateState is still dispatched virtually and reaches the
    // override above.
    device.GfxDevice::BeginPluginEvent();
    device.GfxDevice::EndPluginEvent();
    EXPECT_EQ((std::vector<std::string>{"InvalidateState", "InvalidateState"}), device.calls);

    device.calls.clear();
    // The parameter leaves no trace: the base passes the call on as a plain PresentFrame.
    device.PresentFrameWithParam(3);
    EXPECT_EQ((std::vector<std::string>{"PresentFrame"}), device.calls);

    // The view goes from null to the surface and back to null. The surface lives on the stack, so
    // releasing the view must only clear the pointer and never free what it points to.
    RenderSurfaceBase surface{};
    RenderSurfaceBase* view = device.AllocRenderSurfaceView();
    EXPECT_EQ(nullptr, view) << "a direct device makes no view records";
    device.InitRenderSurfaceView(view, &surface, 1);
    EXPECT_EQ(&surface, view) << "the surface stands for itself";
    device.ReleaseRenderSurfaceView(view);
    EXPECT_EQ(nullptr, view);
}

TEST(GfxDeviceBaseBodies, UnsupportedOperationsSaySoAndDoNothingElse)
{
    struct Case
    {
        const char* message;
        std::function<void(GfxDevice&)> call;
    };
    // Null arguments will do, because these bodies report the refusal without touching what they
    // were given.
    const Case cases[] = {
        {"IssuePluginCustomTextureUpdate is not supported by this GfxDevice",
         [](GfxDevice& d) { d.IssuePluginCustomTextureUpdate(nullptr, PluginCustomTextureUpdateParams()); }},
        {"CopyBuffer is not supported by this GfxDevice", [](GfxDevice& d) { d.CopyBuffer(nullptr, nullptr); }},
    };
    for (const Case& c : cases)
    {
        // Each case gets its own device and log, so a report or a noted call from one case cannot
        // decide the next.
        ForwardingDevice device;
        device.MarkStateApplied();
        // Has to exist before the call, or the message would be printed without being captured.
        LogCapture log;
        c.call(device);
        EXPECT_TRUE(log.Contains(c.message)) << log.Text();
        EXPECT_TRUE(log.Contains("GfxDevice")) << "reported from the device interface: " << log.Text();
        EXPECT_TRUE(device.calls.empty()) << c.message;
        EXPECT_TRUE(device.created.empty() && device.writes.empty()) << c.message;
        EXPECT_FALSE(device.IsStateDirty()) << c.message;
    }
}

TEST(GfxDeviceBaseBodies, AThreadableDeviceRefusesMainThreadShadersAndBindsNothing)
{
    NullGfxDevice device;
    LogCapture log;
    // One null program per shader stage.
    const ShaderSubProgram* programs[kShaderTypeCount] = {};
    device.SetShadersMainThread(programs, nullptr, nullptr);
    EXPECT_TRUE(log.Contains("Don't call SetShadersMainThread on threadable device! Use GraphicsHelper instead"))
        << log.Text();
    for (int stage = 0; stage < kShaderTypeCount; ++stage)
        EXPECT_FALSE(device.IsShaderActive(ShaderType(stage))) << stage;
    // The refusal must not fall through to the threadable way of setting shaders.
    EXPECT_EQ(0u, device.CountCalls("SetShadersThreadable")) << "nothing is bound in its place";

    // The qualified call through this reference runs the body of GfxThreadableDevice itself, even
    // where the null device overrides it.
    GfxThreadableDevice& threadable = device;
    int buffer = 0;
    EXPECT_EQ(nullptr, threadable.GfxThreadableDevice::BeginBufferWriteThreadSafe(
                           reinterpret_cast<GfxBuffer*>(&buffer), 0, 16))
        << "no thread-side writing: the client stages the write itself";
    // The count is static and not tied to this device. None of the calls above may have added to
    // it.
    EXPECT_EQ(0u, NullGfxDevice::TakeThreadViolationCount());
}
} // namespace
