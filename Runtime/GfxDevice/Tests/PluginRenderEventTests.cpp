// A render event reaches each native plug-in that takes one, in list order, inside the device's
// save and restore of its state.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Misc/Plugins.h"

namespace
{
// The plug-in callbacks are plain functions with no object to write to, so what they note has to
// be at file scope.
std::vector<std::string> s_Calls;
// Only compared with the pointer a callback receives, never dereferenced. SetUp does not reset it,
// so each test sets it before the events it checks.
const void* s_DeviceState = nullptr;
// Only its address matters: it is a pointer that can't equal the device's own state.
int s_ReplacementState = 0;

void* FirstRenderEvent(int32_t data, void* state)
{
    // The suffix appears only when the pointers match, so "first 42 with the device state" checks
    // the plug-in, the event number and the state in one comparison.
    s_Calls.push_back("first " + std::to_string(data) + (state == s_DeviceState ? " with the device state" : ""));
    return state;
}
void* SecondRenderEvent(int32_t data, void* state)
{
    s_Calls.push_back("second " + std::to_string(data) + (state == s_DeviceState ? " with the device state" : ""));
    // A plug-in may hand back a state of its own.
    return &s_ReplacementState;
}

class PluginRenderEventTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The plug-in list is global, so it is emptied both before and after each test.
        ClearNativePlugins();
        s_Calls.clear();
    }
    void TearDown() override
    {
        ClearNativePlugins();
        // Done here so that the device also goes when an assertion ends a test early; a test that
        // never created one is fine too.
        DestroyGfxDevice();
    }
};
} // namespace

TEST_F(PluginRenderEventTest, EachPluginWithARenderEventRunsInsideTheDeviceStateBracket)
{
    PluginRecord first;
    first.renderEvent = &FirstRenderEvent;
    PluginRecord silent; // no render event: skipped, the device state untouched for it
    PluginRecord second;
    second.renderEvent = &SecondRenderEvent;
    RegisterNativePlugin(first);
    RegisterNativePlugin(silent);
    RegisterNativePlugin(second);

    // The plug-ins are already registered, so only the absence of a device can keep them from
    // being called.
    SendRenderEventToPlugins(3);
    EXPECT_TRUE(s_Calls.empty()) << "nothing without a graphics device";

    ASSERT_TRUE(CreateNullGfxDevice());
    NullGfxDevice& device = static_cast<NullGfxDevice&>(GetRealGfxDevice());
    // Taken before the event, because the callbacks compare against it while the event runs.
    s_DeviceState = device.GetPluginState();
    SendRenderEventToPlugins(42);
    EXPECT_EQ(s_Calls, (std::vector<std::string>{"first 42 with the device state", "second 42 with the device state"}));
    // Three plug-ins are registered but two take events, so a save made for the silent one would
    // give 3.
    EXPECT_EQ(device.GetPluginState()->saves, 2u) << "saved once for each plug-in called";
    ASSERT_EQ(device.GetRestoredPluginStates().size(), 2u);
    // The first callback returned the pointer it was given, so that same pointer is what gets
    // restored.
    EXPECT_EQ(device.GetRestoredPluginStates()[0], s_DeviceState);
    EXPECT_EQ(device.GetRestoredPluginStates()[1], &s_ReplacementState) << "the state the plug-in handed back";
}

TEST_F(PluginRenderEventTest, TheDevicesEventForAllPluginsBracketsEachPluginThatTakesOne)
{
    PluginRecord first;
    first.renderEvent = &FirstRenderEvent;
    PluginRecord silent;
    PluginRecord second;
    second.renderEvent = &SecondRenderEvent;
    RegisterNativePlugin(first);
    RegisterNativePlugin(silent);
    RegisterNativePlugin(second);
    {
        // This device exists but is not installed as the main one, so its event reaches no
        // plug-in.
        NullGfxDevice uninstalled;
        uninstalled.IssuePluginEventForAllPlugins(3);
        EXPECT_TRUE(s_Calls.empty()) << "nothing without a graphics device";
    }
    ASSERT_TRUE(CreateNullGfxDevice());
    NullGfxDevice& device = static_cast<NullGfxDevice&>(GetRealGfxDevice());
    // With null as the expected pointer, the suffix now appears only if a callback receives a null
    // state. This path brackets the callbacks with the begin and end events counted below.
    s_DeviceState = nullptr;
    device.IssuePluginEventForAllPlugins(7);
    EXPECT_EQ(s_Calls, (std::vector<std::string>{"first 7 with the device state", "second 7 with the device state"}));
    // Two brackets for three plug-ins: one for each that takes the event, not one around them all.
    EXPECT_EQ(2u, device.CountCalls("BeginPluginEvent"));
    EXPECT_EQ(2u, device.CountCalls("EndPluginEvent"));
}
