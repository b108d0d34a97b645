// The null device's record of calls: each operation with a digest of its arguments.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "Runtime/GfxDevice/NullGfxDevice.h"

namespace
{
// Drops the digests, so a comparison depends only on which calls were made and in what order.
std::vector<std::string> Names(const NullGfxDevice& device)
{
    std::vector<std::string> names;
    for (const NullGfxDevice::CallRecord& call : device.GetCalls())
        names.push_back(call.name);
    return names;
}

TEST(NullGfxDeviceCallLog, RecordsTheFramesCallsInOrder)
{
    NullGfxDevice device;
    // Made before BeginFrame, which starts the record afresh, so this call must be absent from the
    // expected list.
    device.SetViewport(Rectf(0, 0, 8, 8));
    device.BeginFrame();
    const ColorRGBAf black(0, 0, 0, 1);
    device.Clear(kGfxClearAll, &black, 1.0f, 0);
    device.SetProjectionMatrix(Matrix4x4f::identity);
    // One call gives two entries, its own and the PresentFrame it leads to. CountCalls matches the
    // whole name, so the count below is 1 and not 2.
    device.PresentFrameWithParam(-1);
    device.EndFrame();
    const std::vector<std::string> expected = {
        "BeginFrame", "Clear", "SetProjectionMatrix", "PresentFrameWithParam", "PresentFrame", "EndFrame"};
    EXPECT_EQ(expected, Names(device)) << "the frame's calls; the one before it was forgotten";
    EXPECT_EQ(1u, device.CountCalls("PresentFrame"));
}

TEST(NullGfxDeviceCallLog, DigestsFollowTheArguments)
{
    NullGfxDevice device;
    device.BeginFrame();
    device.SetDepthBias(1.0f, 2.0f);
    device.SetDepthBias(1.0f, 2.0f);
    // The same two numbers in the other order, so a digest that merely summed its arguments would
    // fail here.
    device.SetDepthBias(2.0f, 1.0f);
    device.SetTextureName(3, "albedo");
    device.SetTextureName(3, "normal");
    device.SetTextureName(3, "albedo");
    const dynamic_array<NullGfxDevice::CallRecord>& calls = device.GetCalls();
    // BeginFrame takes index 0, the depth biases 1 to 3 and the texture names 4 to 6. The size is
    // asserted first because the checks below index the list.
    ASSERT_EQ(7u, calls.size());
    EXPECT_EQ(calls[1].digest, calls[2].digest) << "equal arguments";
    EXPECT_NE(calls[1].digest, calls[3].digest) << "swapped arguments";
    // Both calls name slot 3, so only the text can make the digests differ.
    EXPECT_NE(calls[4].digest, calls[5].digest) << "texts by their characters";
    EXPECT_EQ(calls[4].digest, calls[6].digest);
}

TEST(NullGfxDeviceCallLog, OperationsWithBaseBehaviourAreRecordedToo)
{
    NullGfxDevice device;
    device.BeginFrame();
    device.IssuePluginEventAndData(nullptr, 1);
    // This query answers 1 and leaves no entry in the list below.
    EXPECT_EQ(1u, device.GetRenderJobCount(5000));
    // Both halves of the bracket are followed by an InvalidateState, even with a null first
    // argument.
    const std::vector<std::string> expected = {"BeginFrame",      "IssuePluginEventAndData", "BeginPluginEvent",
                                               "InvalidateState", "EndPluginEvent",          "InvalidateState"};
    EXPECT_EQ(expected, Names(device));
}
} // namespace
