#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include <thread>
#include <vector>
#include "Platform/UIKit/UIDevice.h"
#include "Platform/UIKit/UIScreen.h"
#include "PlatformDependent/iPhonePlayer/DeviceInfo.h"

namespace
{
class DeviceInfoTest : public testing::Test
{
protected:
    void SetUp() override { ResetDeviceInfoCaches(); }
    void TearDown() override
    {
        uikit::ResetDeviceFacts();
        uikit::ResetScreens();
        SetAdvertisingIdentifierSource(nullptr);
        ResetDeviceInfoCaches();
    }
};

std::string Text(const char* text)
{
    return text != nullptr ? text : "<null>";
}
} // namespace

TEST(DeviceGeneration, ModelIdentifiersMapThroughTheTable)
{
    struct Case
    {
        const char* identifier;
        int generation;
    };
    const Case cases[] = {
        {"iPhone10,3", 39},
        {"iPhone10,6", 39},
        {"iPhone10,7", 10001},
        {"iPad7,12", 52},
        {"iPad7,13", 10002},
        {"AppleTV6,2", 1002},
        {"AppleTV9,1", 0},
        {"x86_64", 0},
        {"iPhone10,3b", 10001},
        {"iPhone2,1", 3},
        {"iPhone3,2", 8},
        {"iPhone5,4", 17},
        {"iPhone5,2", 13},
        {"iPhone11,8", 42},
        {"iPhone12,5", 50},
        {"iPod9,1", 51},
        {"iPod8,1", 10003},
        {"iPad2,6", 15},
        {"iPad2,3", 10},
        {"iPad8,8", 44},
        {"iPad6,11", 34},
        {"iPhone10", 10001},
        {"iPhone", 10001},
        {"iPhone 10,3", 39},
        {"iPhone+10,3", 39},
        {"iPhone10,+3", 39},
        {"iPhone99999999999999999999,1", 10001},
        {"", 0},
        {"iPhone10;3", 39},
    };
    for (const Case& test : cases)
        EXPECT_EQ(test.generation, GenerationFromModelIdentifier(test.identifier)) << test.identifier;
    EXPECT_EQ(0, GenerationFromModelIdentifier(nullptr));
}

TEST(DeviceGeneration, AnswersKeyedOnTheGeneration)
{
    EXPECT_FALSE(SupportsUpsideDownForGeneration(39));
    EXPECT_EQ(26, OrientationMaskForGeneration(39));
    EXPECT_TRUE(SupportsUpsideDownForGeneration(37));
    EXPECT_EQ(30, OrientationMaskForGeneration(37));
    EXPECT_TRUE(SupportsUpsideDownForGeneration(10001));
    for (int generation : {27, 30, 35, 36})
        EXPECT_TRUE(SupportsStylusForGeneration(generation)) << generation;
    EXPECT_FALSE(SupportsStylusForGeneration(28));

    struct Case
    {
        int generation;
        float dpi;
    };
    const Case cases[] = {{46, 0.0f},      {10002, 264.0f}, {48, 326.0f},  {3, 163.0f}, {10, 132.0f},
                          {22, 401.0f},    {39, 458.0f},    {2, 0.0f},     {53, 0.0f},  {10000, 0.0f},
                          {10001, 326.0f}, {10003, 326.0f}, {10004, 0.0f}, {8, 326.0f}, {52, 326.0f}};
    for (const Case& test : cases)
        EXPECT_EQ(test.dpi, ScreenDpiForGeneration(test.generation)) << test.generation;
}

TEST_F(DeviceInfoTest, FactsFollowTheModelTheShellActsAs)
{
    uikit::SetModelIdentifier("iPhone10,3");
    uikit::SetDeviceName("Test Rig");
    uikit::SetSystemVersion("12.4");
    EXPECT_EQ("iPhone10,3", Text(QueryModelIdentifier()));
    EXPECT_EQ("Test Rig", Text(QueryDeviceName()));
    EXPECT_EQ("12.4", Text(QuerySystemVersion()));
    EXPECT_EQ(39, QueryDeviceGeneration());
    EXPECT_FALSE(QuerySupportsUpsideDown());
    EXPECT_EQ(26, QueryDeviceOrientationMask());
    EXPECT_EQ(458.0f, QueryScreenDpi());
    EXPECT_FALSE(QuerySupportsStylus());
    EXPECT_EQ("iPhone", UIDevice::currentDevice()->model());
    EXPECT_EQ(UIUserInterfaceIdiomPhone, UIDevice::currentDevice()->userInterfaceIdiom());

    // Answers are kept for the process: the same copy, even when the facts change.
    const char* model = QueryModelIdentifier();
    uikit::SetModelIdentifier("iPad6,7");
    EXPECT_EQ(model, QueryModelIdentifier());
    EXPECT_EQ(39, QueryDeviceGeneration());
    ResetDeviceInfoCaches();
    EXPECT_EQ(27, QueryDeviceGeneration());
    EXPECT_TRUE(QuerySupportsStylus());
    EXPECT_EQ(264.0f, QueryScreenDpi());
    EXPECT_EQ(UIUserInterfaceIdiomPad, UIDevice::currentDevice()->userInterfaceIdiom());
    EXPECT_EQ("iPad", UIDevice::currentDevice()->model());
    EXPECT_STREQ("iPhone10,3", model); // the old copy is still valid
}

TEST_F(DeviceInfoTest, TheMachinesOwnFactsByDefault)
{
    EXPECT_EQ(0, QueryDeviceGeneration()); // this machine is no known device
    EXPECT_EQ(0.0f, QueryScreenDpi());
    EXPECT_NE(nullptr, QuerySystemName());
    EXPECT_GE(QueryCpuCount(), 1);
    EXPECT_GT(QueryPhysicalMemoryMiB(), 0);
    EXPECT_EQ(1, QueryAbortOnScriptException());
    EXPECT_FALSE(QueryWideColorDisplay());
    UIScreenDescription wide;
    wide.displayGamut = UIDisplayGamutP3;
    ASSERT_TRUE(uikit::SetScreens({wide}));
    EXPECT_TRUE(QueryWideColorDisplay());
}

TEST_F(DeviceInfoTest, WithoutAnAdvertisingServiceThereIsNoIdentifier)
{
    EXPECT_EQ(nullptr, QueryAdvertisingId());
    EXPECT_FALSE(QueryAdTrackingEnabled());
}

namespace
{
const char* s_AdvertisingIdentifier = "";
bool TestAdvertisingSource(char* identifier, unsigned capacity, bool* trackingEnabled)
{
    snprintf(identifier, capacity, "%s", s_AdvertisingIdentifier);
    *trackingEnabled = true;
    return true;
}
} // namespace

TEST_F(DeviceInfoTest, AChangedAdvertisingIdentifierNeverFreesACopyCallersHold)
{
    SetAdvertisingIdentifierSource(TestAdvertisingSource);
    s_AdvertisingIdentifier = "11111111-1111-4111-8111-111111111111";
    const char* first = QueryAdvertisingId();
    EXPECT_EQ(first, QueryAdvertisingId()); // unchanged: the same copy
    s_AdvertisingIdentifier = "22222222-2222-4222-8222-222222222222";
    const char* second = QueryAdvertisingId();
    EXPECT_NE(first, second);
    // Under the address sanitizer a freed copy would fault here.
    EXPECT_STREQ("11111111-1111-4111-8111-111111111111", first);
    EXPECT_STREQ("22222222-2222-4222-8222-222222222222", second);
    EXPECT_TRUE(QueryAdTrackingEnabled());

    // The service going away keeps the last identifier.
    SetAdvertisingIdentifierSource(nullptr);
    EXPECT_EQ(second, QueryAdvertisingId());
    EXPECT_FALSE(QueryAdTrackingEnabled());
}

TEST_F(DeviceInfoTest, CachesFilledFromManyThreadsAgree)
{
    uikit::SetModelIdentifier("iPad7,11");
    std::vector<const char*> models(8, nullptr);
    std::vector<int> generations(8, 0);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < models.size(); ++i)
    {
        threads.emplace_back(
            [&, i]
            {
                models[i] = QueryModelIdentifier();
                generations[i] = QueryDeviceGeneration();
                QueryScreenDpi();
                QueryVendorId();
            });
    }
    for (std::thread& thread : threads)
        thread.join();
    for (size_t i = 0; i < models.size(); ++i)
    {
        EXPECT_EQ(models[0], models[i]);
        EXPECT_EQ(52, generations[i]);
    }
}
