/*
 * Checks the XR start-up pieces through their outer entry points: the frame-event lists, the
 * pre-init queries, the trace and device-descriptor tables, and the module's start and cleanup.
 * Interface tables are fetched from the plug-in registry by their GUID halves, the route a plug-in
 * takes. Much of the state is in process-wide singletons, so callbacks and providers put there are
 * taken out again before the next test runs. Log output is compared through a LogCapture opened
 * shortly before the call under test.
 */
#include <gtest/gtest.h>
#include <cstring>
#include <filesystem>
#include <string>
#include "Modules/XR/PreInit/XRPreInit.h"
#include "Modules/XR/Tracing/XRTrace.h"
#include "Modules/XR/VRDeviceDescriptorRegistry.h"
#include "Modules/XR/XRFrameEvents.h"
#include "Modules/XR/XRModule.h"
#include "Platform/Foundation/NSBundle.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/PluginInterface/PluginInterfaceRegistry.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Testing/ScopedBootOption.h"
#include "Runtime/Testing/TemporaryFolderTest.h"
#include "Runtime/Testing/ObjectModelTestRuntime.h"
#include "Runtime/Testing/TestManagerSlot.h"
#include "Runtime/Utilities/GlobalCallbacks.h"

namespace
{
// Call log shared by the two callbacks below. Each pushes the number the test uses for its list,
// so the vector shows which lists ran and in what order. The test clears it before each run.
std::vector<int> s_Order;
void First()
{
    s_Order.push_back(9);
}
void Second()
{
    s_Order.push_back(4);
}

TEST(XRFrameEvents, SitInThePlayerLoopAndRunTheirLists)
{
    // Installing comes first, so the slot lookups that follow have the XR functions to find.
    XRFrameEvents::InstallPlayerLoopHooks();
    EXPECT_EQ(GetPlayerLoopSystemFunction(FindPlayerLoopSystemSlot("EarlyUpdate/XRUpdate")), &XRFrameEvents::RunUpdate);
    EXPECT_EQ(GetPlayerLoopSystemFunction(FindPlayerLoopSystemSlot("Initialization/XREarlyUpdate")),
              &XRFrameEvents::RunEarlyUpdate);
    EXPECT_EQ(GetPlayerLoopSystemFunction(FindPlayerLoopSystemSlot("FixedUpdate/XRFixedUpdate")),
              &XRFrameEvents::RunFixedUpdate);

    XRFrameEvents& events = XRFrameEvents::Get();
    // The list that runs later is filled first, so the order 9, 4 in the second run cannot come
    // from the order of registration.
    events.GetList(XRFrameEvents::kBeforeRender).Register(&Second);
    s_Order.clear();
    XRFrameEvents::RunFrameStarted();
    EXPECT_EQ(s_Order, std::vector<int>{4}) << "list 9 empty: list 4 only";
    events.GetList(XRFrameEvents::kBeforeRenderGPUWait).Register(&First);
    s_Order.clear();
    XRFrameEvents::RunFrameStarted();
    EXPECT_EQ(s_Order, (std::vector<int>{9, 4}));
    // The lists belong to a singleton; a callback left in them would be called by every later
    // RunFrameStarted in the process.
    events.GetList(XRFrameEvents::kBeforeRenderGPUWait).Unregister(&First);
    events.GetList(XRFrameEvents::kBeforeRender).Unregister(&Second);
}

TEST(XRPreInit, QueriesWithoutAProviderGiveTheDefaults)
{
    // A local object instead of the singleton, so no provider set elsewhere can answer.
    XRPreInit preInit;
    // Starts at 7, so reading 0 afterwards proves that the query wrote its output and did not just
    // return.
    uint64_t value = 7;
    EXPECT_EQ(preInit.PreInitQuery1(&value), 1u);
    EXPECT_EQ(value, 0u);
    value = 7;
    EXPECT_EQ(preInit.PreInitQuery2(1, 2, &value), 0u);
    EXPECT_EQ(value, 0u);
    char text[16] = "xxxx";
    uint32_t count = 9;
    // With room for 16 the default answer is one character, the terminator, so count drops from 9
    // to 1. With room for 0 it is 0.
    EXPECT_EQ(preInit.PreInitQuery3(16, &count, text), 1u);
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(text[0], '\0');
    EXPECT_EQ(preInit.PreInitQuery4(0, &count, text), 1u);
    EXPECT_EQ(count, 0u);

    XRPreInitProvider provider = {};
    provider.userData = &value;
    // The lambda captures nothing and so converts to a plain function pointer; its state arrives
    // through userData.
    provider.preInitQuery1 = [](void* user, uint64_t* out) -> uint32_t {
        *out = *static_cast<uint64_t*>(user) + 1;
        return 5;
    };
    preInit.SetProvider(provider);
    // Set after SetProvider on purpose: userData holds the address of value, which is read when
    // the query runs, so 41 + 1 gives 42. The provider's return code 5 comes through unchanged.
    value = 41;
    uint64_t answer = 0;
    EXPECT_EQ(preInit.PreInitQuery1(&answer), 5u);
    EXPECT_EQ(answer, 42u);
}

TEST(XRPreInit, RunsBeforeTheDeviceAndWithoutTheOptionLoadsNothing)
{
    // Nothing in this test registers RunXRPreInit; start-up code must have done it already.
    EXPECT_TRUE(GlobalCallbacks::Get().beforeGfxDeviceCreated.Contains(&RunXRPreInit));
    LogCapture capture;
    GlobalCallbacks::Get().beforeGfxDeviceCreated.Invoke();
    EXPECT_NE(GetPluginInterfaceRegistry()->FindInterfaceByHalves(kXRPreInitInterfaceGUIDHigh, kXRPreInitInterfaceGUIDLow),
              nullptr);
    EXPECT_EQ(capture.Text(), "");
}

TEST(XRPreInit, ALibraryOutsideThePluginFolderIsRefused)
{
    ScopedBootOption option("xrsdk-pre-init-library", "../../etc/libnothing.so");
    LogCapture capture;
    RunXRPreInit();
    EXPECT_FALSE(capture.Text().empty()) << "the loader reports the refusal";
}

// Gives each test a temporary bundle with an empty plug-in folder and makes it the main bundle, so
// a library named by the option is looked for among the files the test copies in.
class XRPreInitLibraryTest : public TemporaryFolderTest
{
protected:
    void SetUp() override
    {
        TemporaryFolderTest::SetUp();
        std::filesystem::create_directories(PathOf("App/Plugins"));
        ASSERT_TRUE(NSBundle::SetMainBundlePath(PathOf("App").c_str()));
    }
    void TearDown() override
    {
        // Replaces the provider that an opened library may have set in the singleton, so later
        // queries fall back to the defaults. The folder goes last, after nothing refers to it as
        // the main bundle.
        XRPreInit::Get().SetProvider(XRPreInitProvider{});
        NSBundle::SetMainBundlePath(nullptr);
        TemporaryFolderTest::TearDown();
    }
};

// The option names a bundle in the plug-in folder: the library is opened and its entry registers
// the provider that answers the queries.
TEST_F(XRPreInitLibraryTest, TheNamedBundleIsOpenedAndItsEntryCalled)
{
    // The file is copied under a .bundle name while the option gives the name alone, so the loader
    // has to find the extension itself.
    std::filesystem::copy_file(TEVRA_TEST_XR_PLUGIN_PATH, PathOf("App/Plugins/PreInitXR.bundle"));
    ScopedBootOption option("xrsdk-pre-init-library", "PreInitXR");
    LogCapture capture;
    RunXRPreInit();
    uint64_t answer = 0;
    // The default answer would be return code 1 and value 0, so 0 and 42 can only come from the
    // library's provider.
    EXPECT_EQ(XRPreInit::Get().PreInitQuery1(&answer), 0u);
    EXPECT_EQ(answer, 42u);
    EXPECT_EQ(capture.Text(), "");
}

TEST_F(XRPreInitLibraryTest, ALibraryWithoutTheEntryIsOpenedSilently)
{
    // Here the option carries the full file name with its extension. The missing entry leaves no
    // log text, unlike in the XR plug-in folder, where it is reported.
    std::filesystem::copy_file(TEVRA_TEST_PLUGIN_PATH, PathOf("App/Plugins/libTestPlugin.so"));
    ScopedBootOption option("xrsdk-pre-init-library", "libTestPlugin.so");
    LogCapture capture;
    RunXRPreInit();
    EXPECT_EQ(capture.Text(), "");
    uint64_t answer = 5;
    EXPECT_EQ(XRPreInit::Get().PreInitQuery1(&answer), 1u) << "no provider";
    EXPECT_EQ(answer, 0u);
}

TEST(XRTrace, PrintsWithThePrefixAndTheCallersType)
{
    auto* table = static_cast<XRTraceInterface*>(
        GetPluginInterfaceRegistry()->FindInterfaceByHalves(kXRTraceInterfaceGUIDHigh, kXRTraceInterfaceGUIDLow));
    ASSERT_NE(table, nullptr);
    LogCapture capture;
    table->XRTraceMessage(3, "value %d", 2);
    const auto prints = capture.Prints();
    ASSERT_EQ(prints.size(), 1u);
    EXPECT_EQ(prints[0].text, "[XR] value 2");
    EXPECT_EQ(prints[0].outputType, 3);
    capture.Clear();
    // The prefix "[XR] " is 5 characters and the formatted message is cut to 1023, so 2000 letters
    // come out as 1028 characters.
    const std::string tooLong(2000, 'x');
    XRTraceMessage(0, "%s", tooLong.c_str());
    EXPECT_EQ(capture.Prints()[0].text.size(), 5u + 1023u);
}

TEST(VRDeviceDescriptorRegistry, KeepsEnabledDevicesReplacedByIdentifier)
{
    StartObjectModelForTests();
    TestManagerSlot<BuildSettings> build{ManagerContext::kBuildSettings};
    build.Install().enabledVRDevices.push_back(core::string("TestVR"));
    auto* table = static_cast<VRDeviceDescriptorInterface*>(GetPluginInterfaceRegistry()->FindInterfaceByHalves(
        kVRDeviceDescriptorInterfaceGUIDHigh, kVRDeviceDescriptorInterfaceGUIDLow));
    ASSERT_NE(table, nullptr);
    VRDeviceDescriptorRegistry& registry = VRDeviceDescriptorRegistry::Get();
    // The registry is a singleton that may already hold descriptors, so the counts below are
    // relative to this one.
    const size_t before = registry.GetDescriptors().size();
    VRDeviceDescriptor descriptor = {};
    strcpy(reinterpret_cast<char*>(descriptor.bytes), "testvr");
    // Byte 100 lies beyond the identifier and its terminator; it marks which of the two
    // registrations the registry holds.
    descriptor.bytes[100] = 1;
    table->RegisterDeviceDescriptor(&descriptor);
    ASSERT_EQ(registry.GetDescriptors().size(), before + 1) << "enabled, letter case aside";
    descriptor.bytes[100] = 2;
    strcpy(reinterpret_cast<char*>(descriptor.bytes), "TESTVR");
    table->RegisterDeviceDescriptor(&descriptor);
    ASSERT_EQ(registry.GetDescriptors().size(), before + 1) << "the same identifier replaces the first copy";
    EXPECT_EQ(registry.GetDescriptors().back().bytes[100], 2);
    // This name is not in enabledVRDevices, so Register returns false and the list keeps its size.
    strcpy(reinterpret_cast<char*>(descriptor.bytes), "Other");
    EXPECT_FALSE(registry.Register(descriptor));
    EXPECT_EQ(registry.GetDescriptors().size(), before + 1);
}

TEST(XRModule, InitialisesWithoutPluginsAndCleansUp)
{
    XRModuleInitialize();
    EXPECT_TRUE(IsXRModuleInitialized());
    XRModuleCleanup();
    EXPECT_FALSE(IsXRModuleInitialized());
    // Starts the module again, so the process is left with it running for the tests that follow.
    XRModuleInitialize();
}
} // namespace
