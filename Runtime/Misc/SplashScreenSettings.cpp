/*
 * Holds the project's splash screen configuration and moves it to and from stored data. A new
 * record is all zeros until Reset gives it usable defaults or Transfer fills it from a stream. One
 * Transfer template serves writing, reading, reference remapping and type tree generation, so its
 * sequence of calls is the stored format. Old type tree data also gets its background colour
 * updated on the way in.
 */
#include "Runtime/Misc/SplashScreenSettings.h"
#include "Runtime/Misc/PlayerSettingsTransfer.h"

using namespace settings_transfer;

namespace
{
// Projects saved before the default background colour changed stored the former default;
// those are read as the current default so that they keep the look they had.
const int16_t kLastVersionWithFormerDefaultColor = 12;
} // namespace

// A reference of 12 bytes and a float of 4 make the 16 bytes that SerializeTraits gives as the
// smallest stored size.
template <class TransferFunction>
void SplashScreenLogo::Transfer(TransferFunction& transfer)
{
    TransferReference(transfer, logo, "logo");
    transfer.Transfer(duration, "duration");
    transfer.Align();
}

// These zeros are placeholders rather than defaults: until Reset or a load, the splash screen
// counts as not shown and the UV rectangles have no area.
SplashScreenSettings::SplashScreenSettings(PlayerSettings* owner)
    : m_Owner(owner),
      m_ShowTevraSplashScreen(false),
      m_ShowTevraSplashLogo(false),
      m_SplashScreenLogoStyle(0),
      m_SplashScreenAnimation(0),
      m_SplashScreenDrawMode(0),
      m_SplashScreenBackgroundAnimationZoom(0.0f),
      m_SplashScreenLogoAnimationZoom(0.0f),
      m_SplashScreenBackgroundLandscapeAspect(0.0f),
      m_SplashScreenBackgroundPortraitAspect(0.0f),
      m_SplashScreenOverlayOpacity(0.0f),
      m_SplashScreenBackgroundLandscapeUvs(0.0f, 0.0f, 0.0f, 0.0f),
      m_SplashScreenBackgroundPortraitUvs(0.0f, 0.0f, 0.0f, 0.0f),
      m_SplashScreenLogos(kMemDynamicArray),
      m_SplashScreenBackgroundColor(0.0f, 0.0f, 0.0f, 0.0f)
{
}

// Sets every stored field, so nothing of an earlier configuration survives. The owner pointer is
// left alone.
void SplashScreenSettings::Reset()
{
    m_SplashScreenLogoStyle = 1;
    m_SplashScreenAnimation = 1;
    m_SplashScreenBackgroundColor = kSplashScreenDefaultBackgroundColor;
    m_SplashScreenBackgroundAnimationZoom = 1.0f;
    m_SplashScreenLogoAnimationZoom = 1.0f;
    m_SplashScreenBackgroundLandscapeAspect = 1.0f;
    m_SplashScreenBackgroundPortraitAspect = 1.0f;
    m_SplashScreenBackgroundLandscapeUvs = Rectf(0.0f, 0.0f, 1.0f, 1.0f);
    m_SplashScreenBackgroundPortraitUvs = Rectf(0.0f, 0.0f, 1.0f, 1.0f);
    m_SplashScreenOverlayOpacity = 1.0f;
    m_ShowTevraSplashScreen = true;
    m_ShowTevraSplashLogo = true;
    m_SplashScreenDrawMode = 0;
    m_SplashScreenBackgroundLandscape = nullptr;
    m_SplashScreenBackgroundPortrait = nullptr;
    m_VirtualRealitySplashScreen = nullptr;
    // Releases the array's memory as well as its elements.
    m_SplashScreenLogos.clear_dealloc();
}

// Fields may not be reordered or renamed here without changing the format, and the Align calls are
// part of it too.
template <class TransferFunction>
void SplashScreenSettings::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_SplashScreenBackgroundColor, "m_SplashScreenBackgroundColor");
    // Decided at compile time, so the other transfers contain none of this. It has to follow the
    // colour's own transfer, because it inspects the value just read. Data of version 12 with the
    // former default is changed; data of version 13 with the same colour keeps it.
    if constexpr (kIsTypeTreeRead<TransferFunction>)
    {
        // The record is inline in the owner's stored form: the current stored node is the
        // owner's, and its version is the owner's class version.
        if (transfer.IsVersionSmallerOrEqual(kLastVersionWithFormerDefaultColor) &&
            m_SplashScreenBackgroundColor == kSplashScreenFormerDefaultBackgroundColor)
            m_SplashScreenBackgroundColor = kSplashScreenDefaultBackgroundColor;
    }
    transfer.Transfer(m_ShowTevraSplashScreen, "m_ShowTevraSplashScreen");
    transfer.Transfer(m_ShowTevraSplashLogo, "m_ShowTevraSplashLogo");
    // The two bools take 2 bytes, and this pads them to 4 so that the opacity float starts
    // aligned.
    transfer.Align();
    transfer.Transfer(m_SplashScreenOverlayOpacity, "m_SplashScreenOverlayOpacity");
    TransferEnum(transfer, m_SplashScreenAnimation, "m_SplashScreenAnimation");
    TransferEnum(transfer, m_SplashScreenLogoStyle, "m_SplashScreenLogoStyle");
    TransferEnum(transfer, m_SplashScreenDrawMode, "m_SplashScreenDrawMode");
    transfer.Align();
    transfer.Transfer(m_SplashScreenBackgroundAnimationZoom, "m_SplashScreenBackgroundAnimationZoom");
    transfer.Transfer(m_SplashScreenLogoAnimationZoom, "m_SplashScreenLogoAnimationZoom");
    transfer.Transfer(m_SplashScreenBackgroundLandscapeAspect, "m_SplashScreenBackgroundLandscapeAspect");
    transfer.Transfer(m_SplashScreenBackgroundPortraitAspect, "m_SplashScreenBackgroundPortraitAspect");
    TransferWrapped<StoredRect>(transfer, m_SplashScreenBackgroundLandscapeUvs, "m_SplashScreenBackgroundLandscapeUvs");
    TransferWrapped<StoredRect>(transfer, m_SplashScreenBackgroundPortraitUvs, "m_SplashScreenBackgroundPortraitUvs");
    transfer.Transfer(m_SplashScreenLogos, "m_SplashScreenLogos");
    transfer.Align();
    TransferReference(transfer, m_SplashScreenBackgroundLandscape, "m_SplashScreenBackgroundLandscape");
    TransferReference(transfer, m_SplashScreenBackgroundPortrait, "m_SplashScreenBackgroundPortrait");
    TransferReference(transfer, m_VirtualRealitySplashScreen, "m_VirtualRealitySplashScreen");
}

// The template's body is visible only in this source file, so each transfer type used by the owner
// is instantiated here. A new transfer type needs its own line, or its users fail to link.
template void SplashScreenSettings::Transfer<BinaryWrite>(BinaryWrite&);
template void SplashScreenSettings::Transfer<BinaryRead>(BinaryRead&);
template void SplashScreenSettings::Transfer<PPtrRemapTransfer>(PPtrRemapTransfer&);
template void SplashScreenSettings::Transfer<TypeTreeGenerate>(TypeTreeGenerate&);
template void SplashScreenSettings::Transfer<SafeBinaryRead>(SafeBinaryRead&);
