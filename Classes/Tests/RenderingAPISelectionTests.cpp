/*
 * Checks which rendering interface is chosen from a build's ordered renderer list when the device
 * can create only some of them. Fake back ends consult the fixture's device description through a
 * global pointer and log every attempt, so tests compare the result as well as the attempts that
 * led to it. The selection and the build settings are global state: the fixture clears them around
 * each test, and the table test does so again for each case.
 */
#include <gtest/gtest.h>
#include <vector>
#include "Classes/LibEntryPoint.h"
#include "Classes/RenderingAPISelection.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Testing/ObjectModelTestRuntime.h"

namespace
{
// What the fake device can create, and what the selection tried.
struct FakeDevice
{
    std::vector<int> creatableGLES;
    bool hasMetal = false;
    // Attempts in order, failed ones included; Metal is logged under its interface number, which
    // the table writes as 4.
    std::vector<int> tried;
};
// The back ends are plain functions without captures, so they find the current test's device here.
FakeDevice* s_Device = nullptr;
int s_MetalDevice = 0;

const RenderingBackends kFakeBackends = {
    [](int api)
    {
        // Logged before the outcome is known, so that refusals show up too.
        s_Device->tried.push_back(api);
        for (int creatable : s_Device->creatableGLES)
            if (creatable == api)
                return true;
        return false;
    },
    []() -> void*
    {
        s_Device->tried.push_back(kTevraRenderingAPIMetal);
        return s_Device->hasMetal ? &s_MetalDevice : nullptr;
    },
};

class RenderingAPISelectionTest : public testing::Test
{
protected:
    void SetUp() override
    {
        StartObjectModelForTests();
        ResetRenderingAPISelection();
        s_Device = &m_Device;
    }
    void TearDown() override
    {
        ResetRenderingAPISelection();
        s_Device = nullptr;
        // The context lets go of the settings before they are destroyed, so it never holds a
        // dangling pointer.
        SetManagerInContext(ManagerContext::kBuildSettings, nullptr);
        if (m_Settings != nullptr)
            DestroySingleObject(m_Settings);
    }

    // Renderer ids: 8 OpenGL ES 2, 11 OpenGL ES 3, 16 Metal.
    void InstallBuildSettings(std::vector<int32_t> rendererIds)
    {
        m_Settings = NewObjectUnregistered<BuildSettings>();
        Object::AllocateInstanceIDAndRegister(m_Settings);
        m_Settings->Reset();
        for (int32_t id : rendererIds)
            m_Settings->m_GraphicsAPIs.push_back(id);
        ASSERT_TRUE(SetManagerInContext(ManagerContext::kBuildSettings, m_Settings));
    }

    FakeDevice m_Device;
    BuildSettings* m_Settings = nullptr;
};

TEST_F(RenderingAPISelectionTest, FirstRequestedInterfaceTheDeviceCanCreateIsChosen)
{
    struct Case
    {
        const char* name;
        std::vector<int32_t> rendererIds;
        std::vector<int> creatableGLES;
        bool hasMetal;
        int expected;
        std::vector<int> tried;
    };
    // Renderer ids 16, 11, 8 become interfaces 4, 3, 2. In the second case Metal is refused and 3
    // succeeds, so the attempts are {4, 3} and 2 is never tried. In the last, 2 succeeds at once,
    // so Metal goes untried although the device has it.
    const Case cases[] = {
        {"metal first with metal", {16, 11, 8}, {2, 3}, true, 4, {4}},
        {"metal first without metal falls back", {16, 11, 8}, {2, 3}, false, 3, {4, 3}},
        {"only es2 creatable", {16, 11, 8}, {2}, false, 2, {4, 3, 2}},
        {"nothing creatable", {16, 11, 8}, {}, false, 0, {4, 3, 2}},
        {"no settings ask for es2", {}, {2}, true, 2, {2}},
        {"order of the build is kept", {8, 16}, {2}, true, 2, {2}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ResetRenderingAPISelection();
        SetManagerInContext(ManagerContext::kBuildSettings, nullptr);
        if (m_Settings != nullptr)
            DestroySingleObject(m_Settings);
        // A case without ids installs nothing, so a pointer left here would be destroyed a second
        // time later.
        m_Settings = nullptr;
        if (!c.rendererIds.empty())
            InstallBuildSettings(c.rendererIds);
        // Assigned in place: s_Device keeps pointing at the same object, and the log of attempts
        // starts empty.
        m_Device = FakeDevice{c.creatableGLES, c.hasMetal, {}};

        EXPECT_EQ(SelectRenderingAPI(kFakeBackends), c.expected);
        EXPECT_EQ(TevraSelectedRenderingAPI(), c.expected);
        EXPECT_EQ(RenderingAPI(), c.expected);
        EXPECT_EQ(m_Device.tried, c.tried);
        EXPECT_EQ(ShellMetalDevice(), c.expected == 4 ? &s_MetalDevice : nullptr)
            << "the Metal device is kept only when Metal was chosen";
    }
}

TEST_F(RenderingAPISelectionTest, ThisPlatformHasNoBackEndSoTheChoiceIsNone)
{
    InstallBuildSettings({16, 11, 8});
    EXPECT_EQ(SelectRenderingAPI(GetPlatformRenderingBackends()), kTevraRenderingAPINone);
    // Ending with no interface still counts as a selection made, so the value alone cannot tell it
    // from one not yet made.
    EXPECT_TRUE(IsRenderingAPISelected());
    EXPECT_EQ(TevraSelectedRenderingAPI(), kTevraRenderingAPINone);
}

TEST_F(RenderingAPISelectionTest, SelectingTwiceOrAskingBeforeIsRefused)
{
    InstallBuildSettings({11});
    m_Device.creatableGLES = {3};
    {
        LogCapture capture;
        EXPECT_EQ(RenderingAPI(), kTevraRenderingAPINone);
        EXPECT_TRUE(capture.Contains(
            "[TevraAppController renderingAPI] called before [TevraAppController selectRenderingApi]"));
    }
    ASSERT_EQ(SelectRenderingAPI(kFakeBackends), 3);
    // With the log emptied and nothing creatable any more, a real second selection would log an
    // attempt and lose the 3.
    m_Device.tried.clear();
    m_Device.creatableGLES = {};
    LogCapture capture;
    EXPECT_EQ(SelectRenderingAPI(kFakeBackends), 3) << "the first choice stays";
    EXPECT_TRUE(capture.Contains("[TevraAppController selectRenderingApi] called twice"));
    EXPECT_TRUE(m_Device.tried.empty()) << "nothing is created again";
    EXPECT_EQ(TevraSelectedRenderingAPI(), 3);
}
} // namespace
