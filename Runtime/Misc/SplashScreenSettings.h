#pragma once
// The splash screen that the player shows while the first scene loads, as the project
// configures it: a record embedded in PlayerSettings and stored inline in its stored form.
//
//   const SplashScreenSettings& splash = GetPlayerSettings()->GetSplashScreenSettings();
//   if (splash.GetShowSplashScreen())
//       for (const SplashScreenLogo& logo : splash.m_SplashScreenLogos) ...
//
// Stored form (17 fields, in order): m_SplashScreenBackgroundColor, m_ShowTevraSplashScreen,
// m_ShowTevraSplashLogo (align), m_SplashScreenOverlayOpacity, m_SplashScreenAnimation,
// m_SplashScreenLogoStyle, m_SplashScreenDrawMode (align), the two animation zooms, the two
// background aspects, the landscape and portrait UV rectangles, m_SplashScreenLogos (align),
// the landscape and portrait backgrounds and m_VirtualRealitySplashScreen. Data of
// PlayerSettings version 12 or lower holding the former default background colour reads as the
// current default.
#include <cstdint>
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Serialize/SerializeTraits.h"

class PlayerSettings;
class Sprite;
class Texture2D;

// The default background colour (35, 31, 32) / 255, and the one older projects stored as
// default (34, 44, 54) / 255.
inline constexpr ColorRGBAf kSplashScreenDefaultBackgroundColor(0.13725491f, 0.12156863f, 0.1254902f, 1.0f);
inline constexpr ColorRGBAf kSplashScreenFormerDefaultBackgroundColor(0.13333334f, 0.17254902f, 0.21176471f, 1.0f);

// One logo of the splash screen and how long it is shown. Stored as "SplashScreenLogo".
struct SplashScreenLogo
{
    PPtr<Sprite> logo;
    float duration = 0.0f; // seconds

    static const char* GetTypeString() { return "SplashScreenLogo"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

template <>
struct SerializeTraits<SplashScreenLogo>
{
    // logo (m_FileID 4 + m_PathID 8) and duration.
    static constexpr size_t kMinStoredSize = 16;
    static const char* GetTypeString() { return "SplashScreenLogo"; }
    template <class TransferFunction>
    static void Transfer(SplashScreenLogo& data, TransferFunction& transfer)
    {
        data.Transfer(transfer);
    }
};

class SplashScreenSettings
{
    PlayerSettings* m_Owner; // back pointer, set by the constructor

public:
    // Logo array empty, UV rectangles and texture references zero; the other values are zero
    // until Reset (which the owner's construction runs) or loading.
    explicit SplashScreenSettings(PlayerSettings* owner);
    SplashScreenSettings(const SplashScreenSettings&) = delete;
    SplashScreenSettings& operator=(const SplashScreenSettings&) = delete;

    // The defaults: splash screen and logo shown, logo style and animation 1, draw mode 0, the
    // default background colour, zooms, aspects and overlay opacity 1, UVs (0, 0, 1, 1), no
    // logos (their memory freed), no background or VR images.
    void Reset();

    // The 17 stored fields, inline in the owner's stored form.
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    PlayerSettings* GetOwner() const { return m_Owner; }

    bool GetShowSplashScreen() const { return m_ShowTevraSplashScreen; }
    bool GetShowSplashLogo() const { return m_ShowTevraSplashLogo; }
    float GetBackgroundLandscapeAspect() const { return m_SplashScreenBackgroundLandscapeAspect; }
    float GetBackgroundPortraitAspect() const { return m_SplashScreenBackgroundPortraitAspect; }
    // A negative stored opacity answers 0.
    float GetOverlayOpacity() const
    {
        return m_SplashScreenOverlayOpacity < 0.0f ? 0.0f : m_SplashScreenOverlayOpacity;
    }
    const Rectf& GetBackgroundLandscapeUvs() const { return m_SplashScreenBackgroundLandscapeUvs; }
    const Rectf& GetBackgroundPortraitUvs() const { return m_SplashScreenBackgroundPortraitUvs; }
    // Instance IDs of the background images; 0 for none.
    int32_t GetBackgroundLandscape() const { return m_SplashScreenBackgroundLandscape.GetInstanceID(); }
    int32_t GetBackgroundPortrait() const { return m_SplashScreenBackgroundPortrait.GetInstanceID(); }

    // Read directly by the splash screen: logo style, animation, zooms, logos, background colour.
    bool m_ShowTevraSplashScreen;
    bool m_ShowTevraSplashLogo;
    int32_t m_SplashScreenLogoStyle;
    int32_t m_SplashScreenAnimation;
    int32_t m_SplashScreenDrawMode;
    float m_SplashScreenBackgroundAnimationZoom;
    float m_SplashScreenLogoAnimationZoom;
    float m_SplashScreenBackgroundLandscapeAspect;
    float m_SplashScreenBackgroundPortraitAspect;
    float m_SplashScreenOverlayOpacity;
    Rectf m_SplashScreenBackgroundLandscapeUvs;
    Rectf m_SplashScreenBackgroundPortraitUvs;
    dynamic_array<SplashScreenLogo> m_SplashScreenLogos;
    PPtr<Texture2D> m_SplashScreenBackgroundLandscape;
    PPtr<Texture2D> m_SplashScreenBackgroundPortrait;
    ColorRGBAf m_SplashScreenBackgroundColor;
    PPtr<Texture2D> m_VirtualRealitySplashScreen;
};
