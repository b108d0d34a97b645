/*
 * Checks the plug-in loader and the list of native plug-ins against real files and recorded calls.
 * The loader tests build a bundle in a temporary folder, point the main bundle path at it and then
 * load, call and unload a shared object, or expect a refusal with a given message. The list tests
 * register records by hand and send device events through them; callbacks append to one shared
 * log, so a single comparison checks both content and order. The bundle path, the plug-in list and
 * the engine callbacks outlive a single test, so the fixtures set them up and undo them around
 * every test.
 */
#include <gtest/gtest.h>
#include <filesystem>
#include <string>
#include <vector>
#include "Platform/Foundation/NSBundle.h"
#include "Runtime/Misc/Plugins.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Testing/TemporaryFolderTest.h"

namespace
{
// Symbols come back untyped and are cast to these types, so they must match the signatures the
// test plug-in exports.
typedef int32_t (*AddFunc)(int32_t, int32_t);
typedef int32_t (*CountFunc)();

// A bundle "<tmp>/App" whose plug-in folder holds the test plug-in, and a copy of it outside.
class PluginLibraryTests : public TemporaryFolderTest
{
protected:
    // The directories come first because copy_file does not create a missing parent. A failed
    // assertion here makes the test framework skip the test body but still run TearDown.
    void SetUp() override
    {
        TemporaryFolderTest::SetUp();
        std::filesystem::create_directories(PathOf("App/Plugins"));
        std::filesystem::copy_file(TEVRA_TEST_PLUGIN_PATH, PathOf("App/Plugins/libTestPlugin.so"));
        std::filesystem::copy_file(TEVRA_TEST_PLUGIN_PATH, PathOf("Outside.so"));
        ASSERT_TRUE(NSBundle::SetMainBundlePath(PathOf("App").c_str()));
    }

    void TearDown() override
    {
        NSBundle::SetMainBundlePath(nullptr);
        TemporaryFolderTest::TearDown();
    }
};

TEST_F(PluginLibraryTests, PluginFolderIsInTheBundle)
{
    EXPECT_EQ(std::string(GetPluginFolder().c_str()), PathOf("App/Plugins"));
}

TEST_F(PluginLibraryTests, OpensAPluginOfTheBundleAndCallsIt)
{
    // The bare name is resolved against the plug-in folder. The third spelling leaves the folder
    // and comes back, so it must be judged by where it ends up, not by its text.
    const std::string paths[] = {"libTestPlugin.so", PathOf("App/Plugins/libTestPlugin.so"),
                                 PathOf("App/Plugins/../Plugins/libTestPlugin.so")};
    for (const std::string& path : paths)
    {
        SCOPED_TRACE(path);
        LogCapture capture;
        void* library = LoadPluginLibrary(path.c_str(), true);
        ASSERT_NE(library, nullptr);
        AddFunc add = reinterpret_cast<AddFunc>(FindPluginFunction(library, "TestPluginAdd"));
        CountFunc count = reinterpret_cast<CountFunc>(FindPluginFunction(library, "TestPluginCallCount"));
        ASSERT_NE(add, nullptr);
        ASSERT_NE(count, nullptr);
        // Compared with a starting value, not a fixed number, so calls counted in earlier rounds
        // do not matter.
        int32_t before = count();
        EXPECT_EQ(add(20, 22), 42);
        EXPECT_EQ(count(), before + 1) << "the call ran in the loaded library";
        EXPECT_EQ(FindPluginFunction(library, "NoSuchFunction"), nullptr);
        UnloadPluginLibrary(library);
        // The failed lookup of NoSuchFunction must stay silent too, although error reports were
        // asked for at loading.
        EXPECT_EQ(capture.Text(), "");
    }
}

TEST_F(PluginLibraryTests, RefusesLibrariesOutsideThePluginFolder)
{
    // The link's own path lies inside the folder and its target outside, so only resolving the
    // link reveals it.
    std::filesystem::create_symlink(PathOf("Outside.so"), PathOf("App/Plugins/libLinked.so"));
    struct Case
    {
        std::string path;
        const char* message;
    };
    // Outside.so is a copy of the plug-in that loads in the test above, so its refusal is due to
    // its place and not its content. From App/Plugins, "../../Outside.so" climbs to the temporary
    // folder.
    const Case cases[] = {
        {"../../Outside.so", "is outside the plug-in folder"},
        {PathOf("Outside.so"), "is outside the plug-in folder"},
        {"libLinked.so", "is outside the plug-in folder"},
        {"/bin/sh", "is outside the plug-in folder"},
        // A bare name is not looked up in the system's library paths.
        {"libm.so.6", "Plugins: Couldn't open libm.so.6, error: "},
        {"", "no library path given"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        LogCapture capture;
        void* library = LoadPluginLibrary(c.path.c_str(), true);
        EXPECT_EQ(library, nullptr);
        // The library is null here when the refusal worked, so unloading has to accept null.
        UnloadPluginLibrary(library);
        EXPECT_TRUE(capture.Contains(c.message)) << capture.Text();
    }
}

TEST_F(PluginLibraryTests, AFileThatIsNoLibraryIsReportedOnlyWhenAsked)
{
    // The file sits in the right folder and passes the location check, which leaves the failure to
    // the system's loader.
    WriteFile("App/Plugins/libBroken.so", "not a shared object");
    {
        LogCapture capture;
        EXPECT_EQ(LoadPluginLibrary("libBroken.so", true), nullptr);
        EXPECT_TRUE(capture.Contains("Plugins: Couldn't open libBroken.so, error: ")) << capture.Text();
        EXPECT_TRUE(capture.Contains("libBroken.so:")) << "the loader's reason follows: " << capture.Text();
    }
    {
        LogCapture capture;
        EXPECT_EQ(LoadPluginLibrary("libBroken.so", false), nullptr);
        EXPECT_EQ(LoadPluginLibrary("libMissing.so", false), nullptr);
        EXPECT_EQ(capture.Text(), "");
    }
}

// Records every call the plug-in list forwards, in order.
std::vector<std::string> g_Calls;

void FirstDeviceEvent(void*, int32_t data, int32_t type)
{
    g_Calls.push_back("first " + std::to_string(data) + "/" + std::to_string(type));
}
void SecondDeviceEvent(void*, int32_t data, int32_t type)
{
    g_Calls.push_back("second " + std::to_string(data) + "/" + std::to_string(type));
}
void EngineDeviceEvent(int32_t type)
{
    g_Calls.push_back("engine " + std::to_string(type));
}
// Just the address of this array matters; the tests compare pointers and do not read the elements.
int32_t g_Definitions[3];
int32_t ThreeEffects(void** definitions)
{
    *definitions = g_Definitions;
    return 3;
}

class PluginListTests : public testing::Test
{
protected:
    void SetUp() override
    {
        ClearNativePlugins();
        g_Calls.clear();
    }
    void TearDown() override
    {
        ClearNativePlugins();
        // Also runs after tests that did not register the callback, so removing an absent one must
        // be harmless.
        GetGfxDeviceEventCallbacks().Unregister(&EngineDeviceEvent);
    }
};

TEST_F(PluginListTests, DeviceEventsReachTheEngineThenEachPluginInListOrder)
{
    PluginRecord first;
    first.gfxDeviceEvent = &FirstDeviceEvent;
    PluginRecord silent; // no device callback: skipped
    PluginRecord second;
    second.gfxDeviceEvent = &SecondDeviceEvent;
    EXPECT_EQ(RegisterNativePlugin(first), 0u);
    EXPECT_EQ(RegisterNativePlugin(silent), 1u);
    EXPECT_EQ(RegisterNativePlugin(second), 2u);
    // Registered after the plug-ins, yet expected first in the log: the engine's place does not
    // depend on registration time.
    GetGfxDeviceEventCallbacks().Register(&EngineDeviceEvent);

    SendGfxDeviceEventToPlugins(nullptr, 17, 0);
    SendGfxDeviceEventToPlugins(nullptr, 5, 1);
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"engine 0", "first 17/0", "second 17/0", "engine 1", "first 5/1",
                                                 "second 5/1"}));
    EXPECT_EQ(GetLastPluginDeviceType(), 17) << "only the device-created event sets the type";
}

TEST_F(PluginListTests, WithoutPluginsDeviceEventsRunOnlyTheEngineCallbacks)
{
    GetGfxDeviceEventCallbacks().Register(&EngineDeviceEvent);
    SendGfxDeviceEventToPlugins(nullptr, 4, 0);
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"engine 0"}));
    EXPECT_EQ(GetPluginCount(), 0u);
    void* definitions = nullptr;
    EXPECT_EQ(GetPluginAudioEffectDefinitions(0, &definitions), 0);
}

TEST_F(PluginListTests, AudioEffectDefinitionsByIndex)
{
    PluginRecord effects;
    effects.audioEffectDefinitions = &ThreeEffects;
    RegisterNativePlugin(PluginRecord());
    RegisterNativePlugin(effects);
    ASSERT_EQ(GetPluginCount(), 2u);
    struct Case
    {
        size_t index;
        int32_t count;
    };
    // Index 2 is one past the end. SIZE_MAX catches a bounds check that adds one to the index,
    // which would wrap to 0 and pass.
    const Case cases[] = {{0, 0}, {1, 3}, {2, 0}, {SIZE_MAX, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.index);
        void* definitions = nullptr;
        EXPECT_EQ(GetPluginAudioEffectDefinitions(c.index, &definitions), c.count);
        EXPECT_EQ(definitions, c.count != 0 ? static_cast<void*>(g_Definitions) : nullptr);
    }
}
} // namespace
