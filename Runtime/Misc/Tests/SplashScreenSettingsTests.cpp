#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include <vector>
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Misc/Tests/PlayerSettingsTestHelpers.h"
#include "Runtime/Testing/LogCapture.h"

using namespace settings_tests;

namespace
{
// Stored data holding only the splash screen's background colour.
struct StoredColorOnly
{
    float r, g, b, a;
    static const char* GetTypeString() { return "ColorRGBA"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(r, "r");
        transfer.Transfer(g, "g");
        transfer.Transfer(b, "b");
        transfer.Transfer(a, "a");
    }
};

OneField<StoredColorOnly> BackgroundColor(const ColorRGBAf& color)
{
    return OneField<StoredColorOnly>{StoredColorOnly{color.r, color.g, color.b, color.a},
                                     "m_SplashScreenBackgroundColor"};
}

class SplashScreenSettingsTest : public SettingsTest
{
};
} // namespace

TEST_F(SplashScreenSettingsTest, ResetGivesTheDefaults)
{
    PlayerSettings& settings = *CreateReset<PlayerSettings>();
    SplashScreenSettings& splash = settings.GetSplashScreenSettings();
    splash.m_SplashScreenLogos.push_back(SplashScreenLogo{PPtr<Sprite>::FromInstanceID(-8), 1.0f});
    splash.m_SplashScreenBackgroundLandscape = PPtr<Texture2D>::FromInstanceID(-10);
    splash.m_SplashScreenOverlayOpacity = 0.5f;
    splash.Reset();

    EXPECT_TRUE(splash.GetShowSplashScreen());
    EXPECT_TRUE(splash.GetShowSplashLogo());
    EXPECT_EQ(1, splash.m_SplashScreenLogoStyle);
    EXPECT_EQ(1, splash.m_SplashScreenAnimation);
    EXPECT_EQ(0, splash.m_SplashScreenDrawMode);
    EXPECT_EQ(ColorRGBAf(0.13725491f, 0.12156863f, 0.1254902f, 1.0f), splash.m_SplashScreenBackgroundColor);
    EXPECT_EQ(ColorRGBAf(35.0f / 255.0f, 31.0f / 255.0f, 32.0f / 255.0f, 1.0f), splash.m_SplashScreenBackgroundColor);
    EXPECT_EQ(1.0f, splash.m_SplashScreenBackgroundAnimationZoom);
    EXPECT_EQ(1.0f, splash.m_SplashScreenLogoAnimationZoom);
    EXPECT_EQ(1.0f, splash.GetBackgroundLandscapeAspect());
    EXPECT_EQ(1.0f, splash.GetBackgroundPortraitAspect());
    EXPECT_EQ(1.0f, splash.GetOverlayOpacity());
    EXPECT_EQ(Rectf(0.0f, 0.0f, 1.0f, 1.0f), splash.GetBackgroundLandscapeUvs());
    EXPECT_EQ(Rectf(0.0f, 0.0f, 1.0f, 1.0f), splash.GetBackgroundPortraitUvs());
    EXPECT_EQ(0, splash.GetBackgroundLandscape());
    EXPECT_EQ(0, splash.GetBackgroundPortrait());
    EXPECT_EQ(0, splash.m_VirtualRealitySplashScreen.GetInstanceID());
    EXPECT_TRUE(splash.m_SplashScreenLogos.empty());
    EXPECT_EQ(0u, splash.m_SplashScreenLogos.capacity());
    EXPECT_EQ(&settings, splash.GetOwner());

    // The former default differs from the current one.
    EXPECT_EQ(ColorRGBAf(34.0f / 255.0f, 44.0f / 255.0f, 54.0f / 255.0f, 1.0f),
              kSplashScreenFormerDefaultBackgroundColor);
    EXPECT_NE(kSplashScreenDefaultBackgroundColor, kSplashScreenFormerDefaultBackgroundColor);
}

TEST_F(SplashScreenSettingsTest, TypeTreeOfTheSplashFields)
{
    TypeTree tree;
    GenerateTree(*CreateReset<PlayerSettings>(), tree);
    const int color = tree.FindChild(0, "m_SplashScreenBackgroundColor");
    ASSERT_NE(TypeTree::kNone, color);
    EXPECT_EQ((std::vector<std::string>{"r", "g", "b", "a"}), ChildNames(tree, color));
    for (const char* name : {"m_SplashScreenBackgroundLandscapeUvs", "m_SplashScreenBackgroundPortraitUvs"})
    {
        const int rect = tree.FindChild(0, name);
        ASSERT_NE(TypeTree::kNone, rect) << name;
        EXPECT_EQ(2, tree.GetNode(rect).m_Version) << name;
        EXPECT_EQ((std::vector<std::string>{"x", "y", "width", "height"}), ChildNames(tree, rect));
    }
    const int logos = tree.FindChild(0, "m_SplashScreenLogos");
    const int array = tree.FindChild(logos, "Array");
    ASSERT_NE(TypeTree::kNone, array);
    const int element = tree.FindChild(array, "data");
    EXPECT_EQ("SplashScreenLogo", Str(core::string(tree.GetTypeName(element))));
    EXPECT_EQ((std::vector<std::string>{"logo", "duration"}), ChildNames(tree, element));
    EXPECT_EQ("PPtr<Sprite>", Str(core::string(tree.GetTypeName(tree.FindChild(element, "logo")))));
    EXPECT_TRUE(tree.GetNode(tree.FindChild(element, "duration")).m_MetaFlag & kMetaAlignAfter);
}

TEST_F(SplashScreenSettingsTest, TheFormerDefaultColourOfOldDataBecomesTheCurrentOne)
{
    const ColorRGBAf other(0.5f, 0.5f, 0.5f, 1.0f);
    const ColorRGBAf almostFormer(0.13333334f, 0.17254902f, 0.21176471f, 0.99f);
    struct Case
    {
        int16_t version;
        ColorRGBAf stored;
        ColorRGBAf expected;
    };
    const Case cases[] = {
        {12, kSplashScreenFormerDefaultBackgroundColor, kSplashScreenDefaultBackgroundColor},
        {5, kSplashScreenFormerDefaultBackgroundColor, kSplashScreenDefaultBackgroundColor},
        {13, kSplashScreenFormerDefaultBackgroundColor, kSplashScreenFormerDefaultBackgroundColor},
        {18, kSplashScreenFormerDefaultBackgroundColor, kSplashScreenFormerDefaultBackgroundColor},
        {12, other, other},
        {12, almostFormer, almostFormer},
    };
    for (const Case& c : cases)
    {
        PlayerSettings& settings = *Construct<PlayerSettings>();
        OneField<StoredColorOnly> stored = BackgroundColor(c.stored);
        ASSERT_TRUE(ReadStored(settings, stored, c.version));
        EXPECT_EQ(c.expected, settings.GetSplashScreenSettings().m_SplashScreenBackgroundColor)
            << "version " << c.version;
    }

    // The plain stream carries no version: the stored colour is kept.
    PlayerSettings& source = *CreateReset<PlayerSettings>();
    source.GetSplashScreenSettings().m_SplashScreenBackgroundColor = kSplashScreenFormerDefaultBackgroundColor;
    PlayerSettings& copy = *Construct<PlayerSettings>();
    ASSERT_TRUE(ReadPlain(copy, WritePlain(source)));
    EXPECT_EQ(kSplashScreenFormerDefaultBackgroundColor, copy.GetSplashScreenSettings().m_SplashScreenBackgroundColor);
}

TEST_F(SplashScreenSettingsTest, NegativeOverlayOpacityReadsAsZero)
{
    PlayerSettings& settings = *CreateReset<PlayerSettings>();
    SplashScreenSettings& splash = settings.GetSplashScreenSettings();
    const struct
    {
        float stored, answered;
    } cases[] = {{-0.5f, 0.0f}, {0.25f, 0.25f}, {0.0f, 0.0f}, {1.0f, 1.0f}, {-1e30f, 0.0f}};
    for (const auto& c : cases)
    {
        splash.m_SplashScreenOverlayOpacity = c.stored;
        EXPECT_EQ(c.answered, splash.GetOverlayOpacity()) << c.stored;
        EXPECT_EQ(c.stored, splash.m_SplashScreenOverlayOpacity);
    }
}

TEST_F(SplashScreenSettingsTest, LogosRoundTripInBothForms)
{
    for (size_t count : {size_t(0), size_t(1), size_t(3)})
    {
        PlayerSettings& source = *CreateReset<PlayerSettings>();
        SplashScreenSettings& splash = source.GetSplashScreenSettings();
        for (size_t i = 0; i < count; ++i)
            splash.m_SplashScreenLogos.push_back(SplashScreenLogo{
                PPtr<Sprite>::FromInstanceID(-100 - 2 * static_cast<int32_t>(i)), 0.5f + static_cast<float>(i)});
        splash.m_SplashScreenBackgroundPortrait = PPtr<Texture2D>::FromInstanceID(-300);

        PlayerSettings& plain = *Construct<PlayerSettings>();
        ASSERT_TRUE(ReadPlain(plain, WritePlain(source)));
        PlayerSettings& checked = *Construct<PlayerSettings>();
        // A logo already there is replaced, not kept.
        checked.GetSplashScreenSettings().m_SplashScreenLogos.push_back(
            SplashScreenLogo{PPtr<Sprite>::FromInstanceID(-7), 9.0f});
        ASSERT_TRUE(RoundTripWithTree(source, checked));
        for (PlayerSettings* copy : {&plain, &checked})
        {
            const SplashScreenSettings& read = copy->GetSplashScreenSettings();
            ASSERT_EQ(count, read.m_SplashScreenLogos.size());
            for (size_t i = 0; i < count; ++i)
            {
                EXPECT_EQ(-100 - 2 * static_cast<int32_t>(i), read.m_SplashScreenLogos[i].logo.GetInstanceID());
                EXPECT_EQ(0.5f + static_cast<float>(i), read.m_SplashScreenLogos[i].duration);
            }
            EXPECT_EQ(-300, read.GetBackgroundPortrait());
            EXPECT_EQ(0, read.GetBackgroundLandscape());
        }
    }
}

TEST_F(SplashScreenSettingsTest, AStoredLogoCountLargerThanTheStreamIsRefused)
{
    PlayerSettings& source = *CreateReset<PlayerSettings>();
    std::vector<uint8_t> bytes = WritePlain(source);
    // The logo count sits after the two UV rectangles; find it from the layout of the fields
    // before it: 16 GUID, 4 flags, 8 ints, 4 flag, 4 int, 4 + 4 empty strings, 12 cursor,
    // 8 hotspot, 16 colour, 4 flags, 16 floats and enums, 16 zooms and aspects, 32 UVs.
    const size_t countOffset = 16 + 4 + 8 + 4 + 4 + 4 + 4 + 12 + 8 + 16 + 4 + 16 + 16 + 32;
    ASSERT_LT(countOffset + 4, bytes.size());
    int32_t count = -1;
    memcpy(&count, bytes.data() + countOffset, 4);
    ASSERT_EQ(0, count);
    count = 0x10000000;
    memcpy(bytes.data() + countOffset, &count, 4);
    PlayerSettings& copy = *Construct<PlayerSettings>();
    LogCapture capture;
    EXPECT_FALSE(ReadPlain(copy, bytes));
    EXPECT_TRUE(capture.Contains("invalid element count")) << capture.Text();
    EXPECT_TRUE(copy.GetSplashScreenSettings().m_SplashScreenLogos.empty());
}
