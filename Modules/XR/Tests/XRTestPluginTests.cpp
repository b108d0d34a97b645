/*
 * Loads a real plug-in library from a temporary bundle and follows its devices, samples, commands
 * and statistics through the engine. The main fixture's SetUp builds the bundle, Load has the
 * subsystem manager open the library and looks up its exported control functions, and the tests
 * steer the plug-in through those pointers. Frame runs the XR events of one frame by hand, so a
 * sample set before it can be read from the joysticks and the input system after it. Once Unload
 * has run, the pointers must not be called. A second, smaller fixture checks which files in the
 * folder are loaded at all.
 */
#include <gtest/gtest.h>
#include <filesystem>
#include <string>
#include <vector>
#include "Modules/XR/Stats/XRStats.h"
#include "Modules/XR/Subsystems/Input/XRInputListeners.h"
#include "Modules/XR/Subsystems/Input/XRToISXDevice.h"
#include "Modules/XR/Tests/XRTestDevices.h"
#include "Modules/XR/XRFrameEvents.h"
#include "Modules/XR/XRSubsystemManager.h"
#include "Modules/XR/XRModule.h"
#include "Platform/Foundation/NSBundle.h"
#include "PlatformDependent/iPhonePlayer/PlayerHooks.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/JoystickNames.h"
#include "Runtime/Input/KeyNames.h"
#include "Runtime/Input/NativeInputRuntime.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Misc/Plugins.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Testing/TemporaryFolderTest.h"
#include "Runtime/Testing/ObjectModelTestRuntime.h"
#include "Runtime/Testing/TestManagerSlot.h"

namespace
{
// These signatures must match the plug-in's exports. The functions are looked up by name and cast,
// so the compiler cannot notice a difference.
typedef void (*SetSampleFunc)(uint32_t, float, float, float, uint8_t, uint8_t);
typedef void (*SetConnectedFunc)(uint32_t, bool);
typedef uint32_t (*IndexFunc)();
typedef uint32_t (*LastCommandFunc)(uint64_t*, uint32_t*);
typedef void (*StartPublisherFunc)(uint32_t);
typedef uint32_t (*JoinPublisherFunc)();
typedef uint32_t (*StatIdFunc)(uint32_t);

// A bundle whose XR plug-in folder holds the test plug-in, loaded by the subsystem manager; the
// engine's listeners see its devices. Each test loads its own copy of the library.
class XRTestPluginTest : public TemporaryFolderTest
{
protected:
    void SetUp() override
    {
        TemporaryFolderTest::SetUp();
        std::filesystem::create_directories(PathOf("App/Plugins/XR"));
        std::filesystem::copy_file(TEVRA_TEST_XR_PLUGIN_PATH, PathOf("App/Plugins/XR/libTestXRPlugin.so"));
        ASSERT_TRUE(NSBundle::SetMainBundlePath(PathOf("App").c_str()));
        StartObjectModelForTests();
        JoystickNames::Clear();
        m_Input.Install();
        // What earlier tests left queued for the script side goes first.
        GetXRInputListeners()->devices.OnUpdate(kXRInputUpdateDynamic);
        m_Settings.Install().enableNativePlatformBackendsForNewInputSystem = true;
        std::vector<uint8_t> events;
        // Takes out what earlier tests left in the runtime and drops it, so that later counts from
        // TakeEvents are this test's own.
        GetNativeInputRuntime().TakeEvents(events);
    }
    void TearDown() override
    {
        // The library goes first, while its folder and the installed managers still exist. A test
        // may have called Unload itself, so this must also work with nothing loaded.
        Unload();
        JoystickNames::Clear();
        NSBundle::SetMainBundlePath(nullptr);
        TemporaryFolderTest::TearDown();
    }
    void Load()
    {
        ASSERT_EQ(XRSubsystemManager::Get().LoadPlugins(), 1u);
        ASSERT_EQ(XRSubsystemManager::Get().GetLibraries().size(), 1u);
        void* library = XRSubsystemManager::Get().GetLibraries()[0]->library.handle;
        // Looked up again on every Load, because each test opens its own copy of the library and
        // pointers into an earlier copy are of no use.
        setSample = reinterpret_cast<SetSampleFunc>(FindPluginFunction(library, "TestXRPluginSetSample"));
        setConnected = reinterpret_cast<SetConnectedFunc>(FindPluginFunction(library, "TestXRPluginSetConnected"));
        subsystemIndex = reinterpret_cast<IndexFunc>(FindPluginFunction(library, "TestXRPluginSubsystemIndex"));
        lastCommand = reinterpret_cast<LastCommandFunc>(FindPluginFunction(library, "TestXRPluginLastCommand"));
        startPublisher = reinterpret_cast<StartPublisherFunc>(FindPluginFunction(library, "TestXRPluginStartPublisher"));
        joinPublisher = reinterpret_cast<JoinPublisherFunc>(FindPluginFunction(library, "TestXRPluginJoinPublisher"));
        statId = reinterpret_cast<StatIdFunc>(FindPluginFunction(library, "TestXRPluginStatId"));
        // A missing export shows up here by a failed check instead of a call through null later
        // on.
        ASSERT_TRUE(setSample && setConnected && subsystemIndex && lastCommand && startPublisher && joinPublisher &&
                    statId);
    }
    void Unload()
    {
        // Instances are destroyed before the libraries are let go, since the code that serves them
        // lives in the library.
        XRSubsystemManager::Get().DestroyInstances();
        XRSubsystemManager::Get().Shutdown();
    }
    // Builds the id as the registry knows it, with the subsystem index in the upper half. It calls
    // into the plug-in, so the library must be loaded; an id needed after Unload has to be saved
    // before.
    uint64_t Id(uint32_t number) { return (static_cast<uint64_t>(subsystemIndex()) << 32) | number; }
    // What the player loop runs of the XR frame events in one frame.
    void Frame()
    {
        // Of these calls, RunUpdate and RunFrameStarted each update the subsystem, so a device is
        // read twice per frame. The input manager's frame is closed last, after both.
        XRFrameEvents::RunEarlyUpdate();
        XRFrameEvents::RunUpdate();
        XRFrameEvents::RunFrameStarted();
        XRFrameEvents::RunFrameComplete();
        GetInputManagerPtr()->InputEndFrame();
    }

    TestManagerSlot<InputManager> m_Input{ManagerContext::kInputManager};
    TestManagerSlot<PlayerSettings> m_Settings{ManagerContext::kPlayerSettings};
    // The pointers are null until Load has filled them; a test that starts the plug-in another way
    // cannot use them or Id.
    SetSampleFunc setSample = nullptr;
    SetConnectedFunc setConnected = nullptr;
    IndexFunc subsystemIndex = nullptr;
    LastCommandFunc lastCommand = nullptr;
    StartPublisherFunc startPublisher = nullptr;
    JoinPublisherFunc joinPublisher = nullptr;
    StatIdFunc statId = nullptr;
};

TEST_F(XRTestPluginTest, DevicesConnectAndDisconnectWithTheirEventsInOrder)
{
    // Created before Load, so it hears each connection as it happens.
    RecordingListener listener;
    Load();
    EXPECT_EQ(listener.log, (std::vector<std::string>{"+1", "+2", "+3"})) << "headset, left hand, right hand";
    EXPECT_TRUE(XRSubsystemManager::Get().IsStarted());
    ASSERT_EQ(XRSubsystemManager::Get().GetInstances().size(), 1u);

    XRInputListeners& engine = *GetXRInputListeners();
    const auto& queue = engine.devices.GetQueue();
    ASSERT_EQ(queue.size(), 3u);
    EXPECT_EQ(queue[0].deviceId, Id(1));
    EXPECT_EQ(queue[2].deviceId, Id(3));
    // The headset yields center-eye and head nodes, each controller one node.
    ASSERT_EQ(engine.tracking.GetNodes().size(), 4u);
    // The headset's two nodes come first, so index 2 is the left controller's node and index 3 the
    // right one's.
    EXPECT_EQ(std::string(engine.tracking.GetNodes()[0].displayName.c_str()), "Test Headset - Center Eye");
    EXPECT_EQ(engine.tracking.GetNodes()[2].nodeType, 4u);

    // Leaves and returns with no frame in between, so both events must reach the listener at once,
    // from within the calls.
    setConnected(2, false);
    setConnected(2, true);
    EXPECT_EQ(listener.log.size(), 5u);
    EXPECT_EQ(listener.log[3], "-2");
    EXPECT_EQ(listener.log[4], "+2");
    EXPECT_EQ(engine.disconnectedDevices.Find(Id(2)), nullptr) << "it came back";

    Frame();
    EXPECT_TRUE(engine.devices.GetQueue().empty()) << "delivered at the dynamic update";

    listener.log.clear();
    // Saved now because Id asks the plug-in, which is gone after Unload.
    const uint64_t right = Id(3);
    Unload();
    // Device 2 left and came back, so it stands behind 3 in the registry: the order is 1, 3, 2.
    EXPECT_EQ(listener.log, (std::vector<std::string>{"-1", "-3", "-2"})) << "in the registry's order";
    EXPECT_TRUE(XRInputRegistry::Get().GetConnectedDevices().empty());
    EXPECT_NE(engine.disconnectedDevices.Find(right), nullptr);
    EXPECT_TRUE(XRSubsystemManager::Get().GetLibraries().empty());
}

// The module's start-up loads the plug-in, and the player loop's XR system and frame-started
// hook drive its subsystem: once for the dynamic update, once before rendering.
TEST_F(XRTestPluginTest, TheModuleLoadsThePluginAndThePlayerLoopUpdatesIt)
{
    // The module may be running from before this test's bundle was set. Only a new start looks
    // into the folder and finds the plug-in.
    XRModuleCleanup();
    XRModuleInitialize();
    ASSERT_TRUE(IsXRModuleInitialized());
    ASSERT_EQ(XRSubsystemManager::Get().GetLibraries().size(), 1u) << "loaded from the bundle's XR plug-in folder";
    void* library = XRSubsystemManager::Get().GetLibraries()[0]->library.handle;
    auto updates = reinterpret_cast<IndexFunc>(FindPluginFunction(library, "TestXRPluginUpdateCount"));
    ASSERT_NE(updates, nullptr);
    // Taken as a base, so updates the plug-in may have received while loading do not matter.
    const uint32_t before = updates();
    // Fetched from the player loop's slot instead of called by name, so the test fails if the hook
    // is not installed there.
    PlayerLoopNativeFunction xrUpdate = GetPlayerLoopSystemFunction(FindPlayerLoopSystemSlot("EarlyUpdate/XRUpdate"));
    ASSERT_NE(xrUpdate, nullptr);
    xrUpdate();
    ASSERT_NE(GetPlayerHooks().frameStarted, nullptr);
    GetPlayerHooks().frameStarted();
    // One update from the player loop's function and one from the frame-started hook.
    EXPECT_EQ(updates(), before + 2);
    XRModuleCleanup();
    EXPECT_TRUE(XRSubsystemManager::Get().GetLibraries().empty()) << "the module's cleanup shut the plug-in down";
    EXPECT_TRUE(XRInputRegistry::Get().GetConnectedDevices().empty());
    // The bundle is still set, so this start loads the plug-in once more. TearDown's Unload takes
    // it out, and the module stays initialised for later tests.
    XRModuleInitialize();
}

TEST_F(XRTestPluginTest, FeatureBlocksReachTheLegacyJoysticksAndTheInputSystem)
{
    Load();
    setSample(2, 1.0f, 0.5f, 0.25f, 0, 1);
    setSample(3, 0.5f, 0.0f, 0.0f, 1, 1);
    Frame();
    InputManager& input = *GetInputManagerPtr();
    // Joystick numbers start at 1, one above the index in the name list. A lookup that fails with
    // -1 gives 0, which the asserts below catch.
    const int left = JoystickNames::IndexOf("Test Controller (Left)", false) + 1;
    const int right = JoystickNames::IndexOf("Test Controller (Right)", false) + 1;
    ASSERT_GT(left, 0);
    ASSERT_GT(right, 0);
    EXPECT_EQ(input.GetJoystickAxis(left, 8), 1.0f);
    EXPECT_EQ(input.GetJoystickAxis(left, 0), 0.5f);
    // The vertical stick value arrives with its sign turned: 0.25 was set and -0.25 is read.
    EXPECT_EQ(input.GetJoystickAxis(left, 1), -0.25f);
    EXPECT_EQ(input.GetJoystickAxis(right, 9), 0.5f);
    // The right trigger is seen twice: as it is on axis 9, and with its sign turned on axis 2.
    EXPECT_EQ(input.GetJoystickAxis(right, 2), -0.5f);
    EXPECT_TRUE(input.GetKey(JoystickButtonToKey(right, 0)));

    // Three bridged devices; the first frame sent each one's state (twice: both updates ran,
    // but the second found nothing changed).
    XRInputListeners& engine = *GetXRInputListeners();
    ASSERT_EQ(engine.inputSystem.GetDevices().size(), 3u);
    std::vector<uint8_t> events;
    EXPECT_EQ(GetNativeInputRuntime().TakeEvents(events), 3u);
    // Bridged devices stand in the order of connection, so index 1 is the left controller.
    const XRToISXDevice& bridged = *engine.inputSystem.GetDevices()[1];
    const std::vector<NativeInputRuntime::Device> devices = GetNativeInputRuntime().GetDevices();
    // Stays false as well when the runtime lists no device with the bridged id. The text searched
    // for has backslashes before its quotes because the description holds one JSON text as a
    // string inside another.
    bool described = false;
    for (const auto& device : devices)
        if (device.id == bridged.GetInputDeviceId())
            described = device.description.find("\\\"deviceName\\\":\\\"Test Controller (Left)\\\"") != std::string::npos;
    EXPECT_TRUE(described);
    float trigger = 0.0f;
    // The trigger is the first value of the state and so sits right behind the event header. The
    // bytes are copied out because the buffer promises no alignment for a float.
    memcpy(&trigger, bridged.GetEventBuffer().data() + kXRStateEventHeaderSize, 4);
    EXPECT_EQ(trigger, 1.0f);

    Frame();
    EXPECT_EQ(GetNativeInputRuntime().TakeEvents(events), 0u) << "nothing changed";
    // Only the left controller's trigger changes, from 1 to 0, so one event is due and the other
    // two devices stay silent.
    setSample(2, 0.0f, 0.5f, 0.25f, 0, 1);
    Frame();
    EXPECT_EQ(GetNativeInputRuntime().TakeEvents(events), 1u);
}

TEST_F(XRTestPluginTest, DeviceCommandsReachThePlugin)
{
    Load();
    uint8_t impulse[12] = {};
    EXPECT_EQ(XRInputRegistry::Get().SendDeviceCommand(0x58484930, Id(2), impulse, 12), kXRInputCommandDone);
    uint64_t device = 0;
    uint32_t count = 0;
    EXPECT_EQ(lastCommand(&device, &count), 0x58484930u);
    EXPECT_EQ(device, Id(2));
    EXPECT_EQ(XRInputRegistry::Get().SendDeviceCommand(0x58484930, Id(1), impulse, 12), kXRInputCommandFailed)
        << "the headset has no haptics";
    // Through the input system's device of the right controller.
    XRToISXDevice& bridged = *GetXRInputListeners()->inputSystem.GetDevices()[2];
    // Goes in by the input system's device id, and the bridge has to turn it into the plug-in's
    // own id, which the next checks read back.
    EXPECT_EQ(GetNativeInputRuntime().SendDeviceCommand(bridged.GetInputDeviceId(), 0x58484930, impulse, 12), 1);
    EXPECT_EQ(lastCommand(&device, &count), 0x58484930u);
    EXPECT_EQ(device, Id(3));
    // Three commands were sent in all; the one the headset refused is counted too.
    EXPECT_EQ(count, 3u);
}

TEST_F(XRTestPluginTest, PluginStatisticsAreDrainedEachFrame)
{
    Load();
    // The plug-in's thread publishes; each step is one of its frames.
    startPublisher(2);
    // Joining before the first drain means both frames are already queued, so the result does not
    // depend on timing.
    EXPECT_EQ(joinPublisher(), 2u);
    ASSERT_NE(XRStats::GetIfCreated(), nullptr);
    // The publisher's frames were 0 and 1: each drain of the store applies one.
    XRStats::Get().Drain();
    // The first statistic carries the number of the publisher's frame: 0 after the first drain, 1
    // after the second. An id must be asked for while the plug-in is still loaded.
    EXPECT_EQ(XRStats::Get().GetValues().Get(statId(0)), 0.0f);
    XRStats::Get().Drain();
    EXPECT_EQ(XRStats::Get().GetValues().Get(statId(0)), 1.0f);
    EXPECT_EQ(XRStats::Get().GetValues().Get(statId(1)), 0.01f);
    Unload();
    EXPECT_EQ(XRStats::GetIfCreated(), nullptr) << "its last source went with the plug-in";
}

// The plug-in's own thread sets samples and statistics while the main thread runs frames: the
// samples cross under the plug-in's lock, the statistics through the lock-free queue.
TEST_F(XRTestPluginTest, PublishingFromThePluginThreadWhileTheMainThreadUpdates)
{
    Load();
    startPublisher(2000);
    // How many of the 2000 steps these frames see depends on timing, so nothing is compared inside
    // the loop.
    for (int frame = 0; frame < 300; ++frame)
        Frame();
    // The thread must have ended before the last frame below; only then is that frame sure to read
    // the final sample.
    EXPECT_EQ(joinPublisher(), 2000u);
    Frame();
    const int left = JoystickNames::IndexOf("Test Controller (Left)", false) + 1;
    EXPECT_EQ(GetInputManagerPtr()->GetJoystickAxis(left, 8), 0.99f) << "the last sample arrived";
}

// Puts no plug-in into the folder, unlike the fixture above, because the test below expects a
// count of 0.
class XRPluginFolderTest : public TemporaryFolderTest
{
protected:
    void TearDown() override
    {
        // Also runs after a failed assert, so no later test is left with a main bundle whose
        // folder is deleted.
        NSBundle::SetMainBundlePath(nullptr);
        TemporaryFolderTest::TearDown();
    }
};

TEST_F(XRPluginFolderTest, LoadsOnlyRegularLibrariesOfTheXRFolder)
{
    std::filesystem::create_directories(PathOf("App/Plugins/XR"));
    std::filesystem::create_directories(PathOf("Elsewhere"));
    std::filesystem::copy_file(TEVRA_TEST_XR_PLUGIN_PATH, PathOf("Elsewhere/libTestXRPlugin.so"));
    // The link leads to a complete plug-in, so following it would load one library and the count
    // below would be 1.
    std::filesystem::create_symlink(PathOf("Elsewhere/libTestXRPlugin.so"), PathOf("App/Plugins/XR/libLinked.so"));
    // A library without the entry point is opened, reported and let go.
    std::filesystem::copy_file(TEVRA_TEST_PLUGIN_PATH, PathOf("App/Plugins/XR/libOther.so"));
    ASSERT_TRUE(NSBundle::SetMainBundlePath(PathOf("App").c_str()));
    LogCapture capture;
    // The folder has two entries and neither counts: the link is passed over, and the other
    // library is opened but lacks the entry point.
    EXPECT_EQ(XRSubsystemManager::Get().LoadPlugins(), 0u);
    EXPECT_TRUE(capture.Contains("has no entry point XRSDKPluginLoad")) << capture.Text();
    EXPECT_TRUE(XRSubsystemManager::Get().GetLibraries().empty()) << "the link to a library outside was not followed";
    NSBundle::SetMainBundlePath(nullptr);
    EXPECT_EQ(XRSubsystemManager::Get().LoadPlugins(), 0u) << "no bundle, no plug-in folder";
}
} // namespace
