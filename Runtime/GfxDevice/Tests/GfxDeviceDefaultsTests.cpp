// What a device gets from the base when it implements only the pure operations.
#include <gtest/gtest.h>
#include <functional>
#include "Runtime/GfxDevice/GfxAsyncReadbackData.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GfxDeviceAsyncCommand.h"
#include "Runtime/GfxDevice/PluginCustomTextureUpdate.h"
#include "Runtime/GfxDevice/SharedCallbackData.h"
#include "Runtime/GfxDevice/Tests/MinimalGfxDevice.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
// A table of the answers the base gives. Each is widened to int64_t, so a bool counts as 0 or 1,
// and pointers are compared with null inside the lambda.
TEST(GfxDeviceDefaults, AnswersOfTheBase)
{
    // One device answers all the rows, so a question that changed the device could upset the
    // answer of a later row.
    MinimalGfxDevice device;
    struct Case
    {
        const char* what;
        int64_t expected;
        std::function<int64_t(GfxDevice&)> answer;
    };
    // Several answers ignore what was passed: 10000 items still give one job, fence 7 has passed
    // though it was never inserted, and a 640 by 480 external texture yields 0x100000001, a 1 in
    // each 32-bit half.
    const Case cases[] = {
        {"GetRenderJobCount", 1, [](GfxDevice& d) { return d.GetRenderJobCount(10000); }},
        {"GetMinItemsPerRenderJob", 128, [](GfxDevice& d) { return d.GetMinItemsPerRenderJob(); }},
        {"GetDefaultFrameSyncPoint", 1, [](GfxDevice& d) { return d.GetDefaultFrameSyncPoint(); }},
        {"IsValidState", 1, [](GfxDevice& d) { return d.IsValidState(); }},
        {"HandleInvalidState", 1, [](GfxDevice& d) { return d.HandleInvalidState(); }},
        {"InsertCPUFence", 0, [](GfxDevice& d) { return d.InsertCPUFence(); }},
        {"HasCPUFencePassed", 1, [](GfxDevice& d) { return d.HasCPUFencePassed(7); }},
        {"HasGPUFencePassed", 1, [](GfxDevice& d) { return d.HasGPUFencePassed(7); }},
        {"CreateExternalTexture (1 x 1)", 0x100000001ll,
         [](GfxDevice& d) { return int64_t(d.CreateExternalTexture(5, 0, 0, 640, 480)); }},
        {"GetNativeApiLevel", 0, [](GfxDevice& d) { return d.GetNativeApiLevel(); }},
        {"SupportsStereoProjection", 1, [](GfxDevice& d) { return d.SupportsStereoProjection(); }},
        {"GetDeviceIdentity", 0, [](GfxDevice& d) { return d.GetDeviceIdentity(); }},
        {"IsSinglePassStereoSupported", 0, [](GfxDevice& d) { return d.IsSinglePassStereoSupported(); }},
        {"SetDisplayTarget", 0, [](GfxDevice& d) { return d.SetDisplayTarget(1); }},
        {"HasActiveRandomWriteTarget", 0, [](GfxDevice& d) { return d.HasActiveRandomWriteTarget(); }},
        {"IsThreadedGraphicsJobsDevice", 0, [](GfxDevice& d) { return d.IsThreadedGraphicsJobsDevice(); }},
        {"GetNativeGfxDevice is null", 1, [](GfxDevice& d) { return d.GetNativeGfxDevice() == nullptr; }},
        {"GetNativeTexturePointer is null", 1, [](GfxDevice& d) { return d.GetNativeTexturePointer(3) == nullptr; }},
        {"GetMaxStaticBatchIndices", 0x60000, [](GfxDevice&) { return GfxDevice::GetMaxStaticBatchIndices(); }},
        {"frame sync point at construction", 1, [](GfxDevice& d) { return d.GetFrameSyncPoint(); }},
        {"renderer", 4, [](GfxDevice& d) { return d.GetRenderer(); }},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, c.answer(device)) << c.what;
}

// The values a device holds before anything is set. It starts dirty, which is why other tests call
// MarkStateApplied before they look for a change.
TEST(GfxDeviceDefaults, StateAtConstruction)
{
    MinimalGfxDevice device;
    EXPECT_FALSE(device.IsInsideFrame());
    EXPECT_TRUE(device.IsStateDirty());
    EXPECT_EQ(-1, device.GetForceCullMode());
    EXPECT_EQ(3u, device.GetStereoActiveEyes());
    EXPECT_EQ(0, device.GetSinglePassStereo());
    EXPECT_FALSE(device.GetInvertProjectionMatrix());
    // Start at -1 so that the zeros below must have been written by GetDepthBias.
    float bias = -1, slope = -1;
    device.GetDepthBias(bias, slope);
    EXPECT_EQ(0.0f, bias);
    EXPECT_EQ(0.0f, slope);

    const BuiltinShaderValues& builtins = device.GetBuiltinShaderValues();
    EXPECT_FALSE(builtins.dirty);
    EXPECT_EQ(1.0f, builtins.projectionFlip);
    // The scale vectors come first in the array and start with 1 in their first component. The
    // vectors after them start with 0, and the second component is 0 throughout.
    for (int i = 0; i < BuiltinShaderValues::kVectorCount; ++i)
    {
        EXPECT_EQ(i < BuiltinShaderValues::kScaleVectorCount ? 1.0f : 0.0f, builtins.vectors[i][0]) << i;
        EXPECT_EQ(0.0f, builtins.vectors[i][1]) << i;
    }
    // Bound as a reference to an array of three, so the length of an entry stays part of its type.
    for (const uint64_t(&entry)[3] : builtins.textures)
    {
        EXPECT_EQ(0u, entry[0]);
        EXPECT_EQ(1u, entry[1]);
        EXPECT_EQ(0xFFFFFFFF00000000ull, entry[2]);
    }
}

TEST(GfxDeviceDefaults, InvalidatingTheStateDropsOverridesAndMarksItDirty)
{
    MinimalGfxDevice device;
    // Changing the stereo mode marks the state dirty itself, so MarkStateApplied has to come after
    // it. Only then does the flag below show what InvalidateState did.
    device.SetSinglePassStereo(1);
    device.MarkStateApplied();
    device.InvalidateState();
    EXPECT_TRUE(device.IsStateDirty());
    EXPECT_EQ(-1, device.GetForceCullMode());
    EXPECT_FALSE(device.GetUserBackfaceMode());
}

// The slot is passed by reference and -1 stands for an empty one. Ending slot 3 writes -1 back, so
// the caller cannot end the same slot twice by accident.
TEST(GfxDeviceDefaults, EndingTheEmptyGeometrySlotLeavesIt)
{
    MinimalGfxDevice device;
    uint32_t slot = static_cast<uint32_t>(-1);
    device.EndGeometryJob(slot);
    EXPECT_EQ(static_cast<uint32_t>(-1), slot);
    slot = 3;
    device.EndGeometryJob(slot);
    EXPECT_EQ(static_cast<uint32_t>(-1), slot) << "an ended slot is given up";
}

TEST(GfxDeviceDefaults, PresentWithTheDefaultParameterIsAPlainPresent)
{
    MinimalGfxDevice device;
    device.PresentFrameWithParam(-1);
    EXPECT_EQ(std::vector<std::string>{"PresentFrame"}, device.calls);
}

// The setter compares with the current mode, which is 0 at construction, and marks the state dirty
// only on a real change.
TEST(GfxDeviceDefaults, SinglePassStereoUnchangedChangesNothing)
{
    MinimalGfxDevice device;
    device.MarkStateApplied();
    device.SetSinglePassStereo(0);
    EXPECT_FALSE(device.IsStateDirty()) << "same mode";
    device.SetSinglePassStereo(2);
    EXPECT_EQ(2, device.GetSinglePassStereo());
    EXPECT_TRUE(device.IsStateDirty());
}

TEST(GfxDeviceDefaults, PluginEventsAreAlwaysBracketed)
{
    MinimalGfxDevice device;
    // Static, so that the callback, which captures nothing, can write to it.
    static int s_Heard = -1;
    // A null callback is skipped, but Begin and End still run around the gap. A back end that
    // opens something in Begin can therefore rely on End.
    device.IssuePluginEventAndData(nullptr, 3);
    device.IssuePluginEventAndData([](int id) { s_Heard = id; }, 9);
    EXPECT_EQ(9, s_Heard);
    const std::vector<std::string> expected = {"BeginPluginEvent", "EndPluginEvent", "BeginPluginEvent",
                                               "EndPluginEvent"};
    EXPECT_EQ(expected, device.calls) << "a callback that does nothing still ends the event";

    int value = 42;
    // Event 6 and the pointed-to 42 give 6 * 100 + 42 = 642.
    EXPECT_EQ(642, device.ExecuteCallbackWithData(
                       [](int event, void* data) { return event * 100 + *static_cast<int*>(data); }, &value))
        << "callbacks given data hear event 6";
}

// Each callback hears phase 0 and then phase 1 before the next one is called, in the order of
// registration. The order is a0, a1, b0, b1 and not a0, b0, a1, b1.
TEST(GfxDeviceDefaults, DeviceCallbacksHearBothPhasesInOrder)
{
    MinimalGfxDevice device;
    static std::vector<std::string> s_Heard;
    // A static outlives the test body, so entries from an earlier run in the same process would
    // otherwise remain.
    s_Heard.clear();
    device.RegisterDeviceCallback([](GfxDevice*, int phase) { s_Heard.push_back("a" + std::to_string(phase)); });
    device.RegisterDeviceCallback([](GfxDevice*, int phase) { s_Heard.push_back("b" + std::to_string(phase)); });
    device.InvokeRegisteredDeviceCallbacks();
    const std::vector<std::string> expected = {"a0", "a1", "b0", "b1"};
    EXPECT_EQ(expected, s_Heard);
}

// The base still hands out a record, already marked as failed. A request on it logs an error and
// sets the failed status again, so a caller that polls the status does not wait forever.
TEST(GfxDeviceDefaults, AsynchronousReadbackIsRefusedPerRequest)
{
    MinimalGfxDevice device;
    GfxAsyncReadbackData* data = device.CreateAsyncReadbackData();
    ASSERT_NE(nullptr, data);
    EXPECT_EQ(GfxAsyncReadbackData::kStatusFailed, data->status);
    {
        LogCapture capture;
        device.RequestAsyncReadbackData(nullptr, GfxReadbackDesc(), 1, 1);
        EXPECT_EQ("", capture.Text()) << "a null record is ignored";
        // Set by hand, so that the failed status checked at the end must come from the requests
        // and not from creation.
        data->status = GfxAsyncReadbackData::kStatusInFlight;
        device.RequestAsyncReadbackData(data, GfxReadbackDesc(), 1, 1);
        // The same request again: the refusal is reported each time, not just once per device.
        device.RequestAsyncReadbackData(data, GfxReadbackDesc(), 1, 1);
        size_t reports = 0;
        // Adds 1 for each print that holds the message, since the comparison yields a bool.
        for (const LogCapture::Print& print : capture.Prints())
            reports += print.text.find("This GfxDevice does not support asynchronous readback") != std::string::npos;
        EXPECT_EQ(2u, reports) << capture.Text();
    }
    // Checked as a plain number and not through the named constant.
    EXPECT_EQ(0x7FFFFFFF, data->status);
    // The record belongs to the caller until it is handed back here. Null is accepted as well.
    device.DeleteAsyncReadbackData(data);
    device.DeleteAsyncReadbackData(nullptr);
}

TEST(GfxDeviceDefaults, ThePreparedThreadedClientIsUnsupported)
{
    MinimalGfxDevice device;
    LogCapture capture;
    EXPECT_EQ(nullptr, device.GetPreparedThreadedDeviceClient());
    EXPECT_TRUE(capture.Contains("GetPreparedThreadedDeviceClient is not supported by this GfxDevice"));
}

// The second device continues where the first left off, so buffers of different devices cannot
// share a number. The exact + 1 holds only while nothing else takes a number between the two
// calls.
TEST(GfxDeviceDefaults, BufferUIDsAreUniqueAcrossDevices)
{
    MinimalGfxDevice a, b;
    const uint32_t first = a.GetNextBufferUID();
    EXPECT_NE(0u, first);
    EXPECT_EQ(first + 1, b.GetNextBufferUID()) << "one process-wide counter";
}
} // namespace

namespace
{
// Notes each constant buffer update: the key and the first word of the data.
class ConstantBufferDevice : public MinimalGfxDevice
{
public:
    // Reads the first word during the call, because the block is freed once the update returns.
    // Each block must therefore hold at least 4 bytes.
    void UpdateConstantBuffer(uint64_t key, const void* data, uint64_t size) override
    {
        updates.push_back({key, *static_cast<const uint32_t*>(data), size});
    }
    struct Update
    {
        uint64_t key;
        uint32_t firstWord;
        uint64_t size;
    };
    std::vector<Update> updates;
};

// The whole path of a deferred update: the device allocates the blocks, a job fills them, and
// UpdateConstantBuffers waits for the job, passes each block on under its key and frees it.
TEST(GfxDeviceDefaults, ConstantBufferUpdatesWaitForTheirJobAndFreeEachBlock)
{
    ConstantBufferDevice device;
    void* blocks[2] = {};
    const uint64_t sizes[2] = {16, 64};
    const uint64_t keys[2] = {11, 22};
    // Writes one pointer per size into blocks.
    device.AllocateConstantBufferUpdates(blocks, sizes, 2);
    ASSERT_NE(nullptr, blocks[0]);
    ASSERT_NE(nullptr, blocks[1]);
    // Both blocks must start on a 16-byte boundary, whatever their sizes.
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(blocks[0]) % 16);
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(blocks[1]) % 16);

    // A job fills the blocks; the update must not read them before the job is done.
    JobFence fence;
    // The job reads its targets from the blocks array itself. The array must stay alive and
    // unchanged until the job is done, so the entries may be set to null only after the wait.
    ScheduleJob(
        fence,
        [](void* data)
        {
            void** filled = static_cast<void**>(data);
            *static_cast<uint32_t*>(filled[0]) = 0xAAAA;
            *static_cast<uint32_t*>(filled[1]) = 0xBBBB;
        },
        blocks);
    device.UpdateConstantBuffers(fence, blocks, keys, sizes, 2);
    EXPECT_FALSE(fence.HasGroup()) << "the fence is cleared";
    // Asserted, because the lines below index into the list.
    ASSERT_EQ(2u, device.updates.size());
    EXPECT_EQ(11u, device.updates[0].key);
    EXPECT_EQ(0xAAAAu, device.updates[0].firstWord);
    EXPECT_EQ(22u, device.updates[1].key);
    EXPECT_EQ(0xBBBBu, device.updates[1].firstWord);
    EXPECT_EQ(64u, device.updates[1].size);
    EXPECT_EQ(nullptr, blocks[0]) << "each block is freed after its update";
    EXPECT_EQ(nullptr, blocks[1]);

    JobFence none;
    // Only the first block is allocated this time; the second entry stays null from the round
    // before.
    device.AllocateConstantBufferUpdates(blocks, sizes, 1);
    *static_cast<uint32_t*>(blocks[0]) = 7;
    device.UpdateConstantBuffers(none, blocks, keys, sizes, 1);
    // Index 2, because the two updates of the first round are still in the list.
    EXPECT_EQ(7u, device.updates[2].firstWord) << "an empty fence is not waited for";
}
} // namespace

namespace
{
struct CallbackHeard
{
    int calls = 0;
    void* values[3] = {};
};
// Lives outside the test so that the callback can reach it without a capture. The test resets it
// before use.
CallbackHeard s_CallbackHeard;

TEST(GfxDeviceDefaults, OnlyTheLastReleaseOfASharedCallbackCallsItOnce)
{
    MinimalGfxDevice device;
    s_CallbackHeard = CallbackHeard();
    // Create gives the first reference and AddRef the second, so the callback is due at the second
    // release.
    SharedCallbackData* data = SharedCallbackData::Create(kMemGfxDevice,
                                                          [](void* a, void* b, void* c)
                                                          {
                                                              ++s_CallbackHeard.calls;
                                                              s_CallbackHeard.values[0] = a;
                                                              s_CallbackHeard.values[1] = b;
                                                              s_CallbackHeard.values[2] = c;
                                                          });
    data->AddRef();
    int a = 0, b = 0, c = 0;
    device.ReleaseSharedCallbackData(data, &a, &b, &c);
    EXPECT_EQ(0, s_CallbackHeard.calls) << "another owner still holds it";
    // The pointers are passed in reverse order, so the values heard show which release made the
    // call: &c in the first place can only come from this one.
    device.ReleaseSharedCallbackData(data, &c, &b, &a);
    EXPECT_EQ(1, s_CallbackHeard.calls);
    EXPECT_EQ(&c, s_CallbackHeard.values[0]) << "the last release's values";
    EXPECT_EQ(&a, s_CallbackHeard.values[2]);
    // Null is ignored by both release functions.
    device.ReleaseSharedCallbackData(nullptr, nullptr, nullptr, nullptr);
    device.ReleaseSharedPropertySheet(nullptr);
}

// Reports its own end through a pointer to a counter that outlives it. The command fills in the
// other two fields, so they show where and when it ran.
struct CountingScratch : GfxDeviceAsyncScratch
{
    CountingScratch(int* inDestroyed) : GfxDeviceAsyncScratch(kMemGfxDevice), destroyed(inDestroyed) {}
    // Overrides a virtual destructor, so a release through the base pointer is counted too.
    ~CountingScratch() override { ++*destroyed; }
    int* destroyed;
    GfxDevice* seen = nullptr;
    int order = -1;
};

TEST(GfxDeviceDefaults, AsynchronousCommandsRunInOrderOnTheDeviceAndReleaseTheirScratch)
{
    MinimalGfxDevice device;
    int destroyed = 0;
    CountingScratch* scratches[3];
    for (CountingScratch*& scratch : scratches)
        scratch = TEVRA_NEW(CountingScratch, kMemGfxDevice)(&destroyed);
    scratches[2]->AddRef(); // the caller keeps the last one
    static int s_Next = 0;
    // Put back to 0 for a repeated run in the same process, where the static would keep its last
    // value.
    s_Next = 0;
    GfxDeviceAsyncArg arg;
    arg.kind = 5;
    JobFence none;
    // An array of derived pointers does not convert to an array of base pointers, so the pointers
    // are copied one by one.
    GfxDeviceAsyncScratch* bases[3] = {scratches[0], scratches[1], scratches[2]};
    device.ExecuteAsync(
        3,
        [](GfxDeviceAsyncScratch* scratch, const GfxDeviceAsyncArg* shared)
        {
            CountingScratch* counting = static_cast<CountingScratch*>(scratch);
            // ExecuteAsync must have set the scratch's device before it runs the command.
            counting->seen = scratch->device;
            // Puts position and shared argument into one number: the third command gives 2 * 10 +
            // 5 = 25.
            counting->order = s_Next++ * 10 + shared->kind;
        },
        bases, &arg, none);
    // The first two scratches had one reference each and are gone. Only the third, with the
    // reference added above, may still be read.
    EXPECT_EQ(2, destroyed) << "each scratch released once";
    EXPECT_EQ(&device, scratches[2]->seen);
    EXPECT_EQ(25, scratches[2]->order) << "third in order, with the shared argument";
    // Gives up the caller's reference, so the scratch must not be used after this line.
    scratches[2]->Release();
    EXPECT_EQ(3, destroyed);
}

// A callback that could be run makes no difference: the base reports the operation as unsupported
// all the same.
TEST(GfxDeviceDefaults, ACustomTextureUpdateIsReportedAsUnsupported)
{
    MinimalGfxDevice device;
    LogCapture capture;
    PluginCustomTextureUpdateParams parameters;
    device.IssuePluginCustomTextureUpdate([](int) {}, parameters);
    EXPECT_TRUE(capture.Contains("IssuePluginCustomTextureUpdate is not supported by this GfxDevice"))
        << capture.Text();
}
} // namespace
