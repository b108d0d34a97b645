#include <gtest/gtest.h>
#include <string>
#include "Platform/Foundation/NSBundle.h"
#include "Platform/Foundation/NSLog.h"
#include "Platform/Foundation/NSNotificationCenter.h"
#include "Platform/Foundation/NSPropertyList.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Testing/TemporaryFolderTest.h"

TEST(NSPropertyList, JsonValuesKeepTheirKinds)
{
    const std::string text = R"({"b": false, "i": -3, "d": 2.5, "e": 1e3, "s": "x", "a": [1, "y"], "o": {"k": true}})";
    NSPropertyListValue value;
    std::string error;
    ASSERT_TRUE(NSPropertyListFromJSON(text.data(), text.size(), value, error)) << error;
    EXPECT_EQ(NSPropertyListValue::Bool(false), *value.Find("b"));
    EXPECT_STREQ("c", value.Find("b")->objCType());
    EXPECT_STREQ("q", value.Find("i")->objCType());
    EXPECT_STREQ("d", value.Find("d")->objCType());
    EXPECT_STREQ("d", value.Find("e")->objCType());
    EXPECT_EQ(nullptr, value.Find("s")->objCType());
    EXPECT_EQ(2u, value.Find("a")->array.size());
    EXPECT_EQ(NSPropertyListValue::Bool(true), *value.Find("o")->Find("k"));
    EXPECT_EQ(nullptr, value.Find("missing"));

    const std::string zeros = "[-0e-99999, 0.0e300, 1e-400]";
    ASSERT_TRUE(NSPropertyListFromJSON(zeros.data(), zeros.size(), value, error)) << error;
    for (const NSPropertyListValue& zero : value.array)
        EXPECT_EQ(0.0, zero.real);

    const char* const bad[] = {"",        "{",        "{\"a\": null}", "[1, 2",      "{\"a\": 18446744073709551615}",
                               "[1e999]", "[-1e999]", "[NaN]",         "[Infinity]", "[0e8888]"};
    for (const char* text : bad)
    {
        EXPECT_FALSE(NSPropertyListFromJSON(text, strlen(text), value, error)) << text;
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(NSPropertyListValue::kNone, value.kind);
    }
}

TEST(NSPropertyList, XmlValues)
{
    const std::string text = "<?xml version=\"1.0\"?><!-- profile --><plist version=\"1.0\"><dict>"
                             "<key>n</key><integer>-12</integer><key>r</key><real>0.5</real>"
                             "<key>t</key><true/><key>s</key><string>a &lt;&amp;&gt; &#x263A;</string>"
                             "<key>e</key><string/><key>a</key><array><date>2020-01-01T00:00:00Z</date></array>"
                             "</dict></plist>";
    NSPropertyListValue value;
    std::string error;
    ASSERT_TRUE(NSPropertyListFromXML(text.data(), text.size(), value, error)) << error;
    EXPECT_EQ(NSPropertyListValue::Integer(-12), *value.Find("n"));
    EXPECT_EQ(NSPropertyListValue::Double(0.5), *value.Find("r"));
    EXPECT_EQ(NSPropertyListValue::Bool(true), *value.Find("t"));
    EXPECT_EQ(NSPropertyListValue::String("a <&> \xe2\x98\xba"), *value.Find("s"));
    EXPECT_EQ(NSPropertyListValue::String(""), *value.Find("e"));
    EXPECT_EQ(1u, value.Find("a")->array.size());

    const char* const bad[] = {
        "",
        "<plist>",
        "<plist><dict><key>a</key></dict></plist>",
        "<plist><dict><string>a</string></dict></plist>",
        "<plist><integer>12x</integer></plist>",
        "<plist><integer>99999999999999999999</integer></plist>",
        "<plist><string>&bogus;</string></plist>",
        "<plist><string>&#0;</string></plist>",
        "<plist><unknown/></plist>",
        "<plist><true/><true/></plist>",
        "<plist><array><true/></plist>",
        "<plist><string>unterminated",
    };
    for (const char* bytes : bad)
    {
        EXPECT_FALSE(NSPropertyListFromXML(bytes, strlen(bytes), value, error)) << bytes;
        EXPECT_FALSE(error.empty()) << bytes;
    }
}

namespace
{
class NSBundleTest : public TemporaryFolderTest
{
protected:
    void TearDown() override
    {
        NSBundle::SetMainBundlePath(nullptr);
        TemporaryFolderTest::TearDown();
    }
};
} // namespace

TEST_F(NSBundleTest, InformationDictionaryAndResources)
{
    MakeFolder("Game.app");
    MakeFolder("Game.app/Settings.bundle");
    WriteFile("Game.app/Info.plist", R"({"CFBundleIdentifier": "com.example.mechs", "UIStatusBarHidden": true})");
    ASSERT_TRUE(NSBundle::SetMainBundlePath(PathOf("Game.app").c_str()));
    NSBundle* bundle = NSBundle::mainBundle();
    EXPECT_EQ("com.example.mechs", bundle->bundleIdentifier());
    NSPropertyListValue value;
    ASSERT_TRUE(bundle->objectForInfoDictionaryKey("UIStatusBarHidden", value));
    EXPECT_EQ(NSPropertyListValue::Bool(true), value);
    EXPECT_FALSE(bundle->objectForInfoDictionaryKey("Missing", value));
    EXPECT_EQ(PathOf("Game.app/Settings.bundle"), bundle->pathForResource("Settings", "bundle"));
    EXPECT_EQ("", bundle->pathForResource("Missing", "bundle"));
    EXPECT_EQ("", bundle->pathForResource("../Game.app/Info", "plist"));
    EXPECT_NE(nullptr, NSBundle::bundleWithPath(PathOf("Game.app/Settings.bundle")));
    EXPECT_EQ(nullptr, NSBundle::bundleWithPath(PathOf("Game.app/Info.plist")));

    // A dictionary that does not read is reported and counts as empty.
    WriteFile("Game.app/Info.plist", "{\"CFBundleIdentifier\": ");
    ASSERT_TRUE(NSBundle::SetMainBundlePath(PathOf("Game.app").c_str()));
    LogCapture capture;
    EXPECT_EQ("", bundle->bundleIdentifier());
    EXPECT_TRUE(capture.Contains("Info.plist' is unreadable"));
}

namespace
{
struct Received
{
    std::vector<std::string> names;
    uint64_t removeOnFirst = 0;
};

void Observe(const NSNotification& notification, void* userData)
{
    Received* received = static_cast<Received*>(userData);
    received->names.push_back(notification.name);
    if (received->removeOnFirst != 0)
    {
        NSNotificationCenter::defaultCenter()->removeObserver(received->removeOnFirst);
        received->removeOnFirst = 0;
    }
}
} // namespace

TEST(NSNotificationCenter, ObserversByNameAndForEveryName)
{
    NSNotificationCenter* center = NSNotificationCenter::defaultCenter();
    Received one;
    Received every;
    const uint64_t oneToken = center->addObserver("kTevraOnOpenURL", Observe, &one);
    const uint64_t everyToken = center->addObserver(nullptr, Observe, &every);
    every.removeOnFirst = everyToken; // removes itself while the post runs
    center->postNotificationName("kTevraOnOpenURL", nullptr);
    center->postNotificationName("kTevraViewWillAppear", nullptr);
    EXPECT_EQ((std::vector<std::string>{"kTevraOnOpenURL"}), one.names);
    EXPECT_EQ((std::vector<std::string>{"kTevraOnOpenURL"}), every.names);
    center->removeObserver(oneToken);
    center->postNotificationName("kTevraOnOpenURL", nullptr);
    EXPECT_EQ(1u, one.names.size());
    EXPECT_EQ(0u, center->addObserver("x", nullptr, nullptr));
}

TEST(NSLog, OneStampedLineOnStandardError)
{
    testing::internal::CaptureStderr();
    NSLog("Uncaught exception: %s: %d\n", "name", 7);
    const std::string line = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(testing::internal::RE::FullMatch(
        line,
        testing::internal::RE("[0-9-]+ [0-9:]+\\.[0-9]+ PlayerTests\\[[0-9]+:[0-9]+\\] Uncaught exception: name: 7\n")))
        << line;
}
