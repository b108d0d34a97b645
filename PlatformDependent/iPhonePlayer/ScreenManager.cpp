/*
 * Holds the platform-neutral half of the screen manager: the pending resolution request, the
 * auto-rotation mask, the cursor state and the blit texture, with plain defaults for what a
 * platform class may override. A resolution change has two stages: RequestResolution stores it,
 * and ApplyRequestedResolution later fills the gaps and passes it to SetResolutionImmediate.
 * Cursor lock changes all go through UpdateCursorLock, which calls the platform only when the
 * effective lock differs. The global manager pointer and the size-changed callback are also kept
 * here.
 */
#include "PlatformDependent/iPhonePlayer/ScreenManager.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/CommandLine.h"

namespace
{
// Not an owning pointer: SetScreenManager replaces it without deleting the previous manager.
ScreenManager* s_ScreenManager = nullptr;

// The class of the blit texture, a texture of the graphics layer reached by its class ID.
constexpr int32_t kLowerResBlitTextureClassID = 1480428607;
// HideAndDontSave: out of the hierarchy, never saved, never unloaded as unused.
constexpr uint32_t kBlitTextureHideFlags = 61;
} // namespace

ScreenManager::~ScreenManager()
{
    if (m_BlitTexture == 0)
        return;
    // The engine's shutdown may have destroyed every object already.
    if (Object* texture = Object::IDToPointer(m_BlitTexture))
        DestroySingleObject(texture);
    m_BlitTexture = 0;
}

// The texture is remembered by instance ID, not by pointer, so one destroyed elsewhere is noticed
// by the failed lookup and built anew.
PPtr<Texture> ScreenManager::GetBlitTexture()
{
    if (m_BlitTexture != 0 && Object::IDToPointer(m_BlitTexture) != nullptr)
        return PPtr<Texture>::FromInstanceID(m_BlitTexture);
    m_BlitTexture = 0;
    const TypeRecord* type = TypeManager::Get().FindTypeByClassID(kLowerResBlitTextureClassID);
    FAIL_IF_V(type == nullptr || type->factory == nullptr, PPtr<Texture>(),
              "The blit texture cannot be created: class LowerResBlitTexture is not part of this program");
    Object* texture = Object::CreateByType(TypeOf<Object>(), type, 0, kMemTexture, kCreateObjectDefault);
    FAIL_IF_V(texture == nullptr, PPtr<Texture>(), "The blit texture could not be created");
    // An object made in code has not been through loading, so it is reset and awakened here before
    // anyone receives it.
    texture->Reset();
    texture->AwakeFromLoad(kAwakeFromLoadFromCode);
    texture->SetHideFlags(kBlitTextureHideFlags);
    // Recorded last: a creation that fails above leaves the ID at 0, and the next call tries
    // again.
    m_BlitTexture = texture->GetInstanceID();
    return PPtr<Texture>::FromInstanceID(m_BlitTexture);
}

// Dereferences without a check; code that may run before creation or after deletion must use
// GetScreenManagerPtr.
ScreenManager& GetScreenManager()
{
    return *s_ScreenManager;
}

ScreenManager* GetScreenManagerPtr()
{
    return s_ScreenManager;
}

void SetScreenManager(ScreenManager* manager)
{
    s_ScreenManager = manager;
}

// Replaces the whole previous request, so a -1 here also drops a value that an earlier call had
// set.
void ScreenManager::RequestResolution(int width, int height, int fullScreenMode, int refreshRate)
{
    m_RequestedWidth = width;
    m_RequestedHeight = height;
    m_RequestedFullScreenMode = fullScreenMode;
    m_RequestedRefreshRate = refreshRate;
}

bool ScreenManager::HasPendingResolutionRequest() const
{
    return m_RequestedWidth != -1 || m_RequestedHeight != -1 || m_RequestedFullScreenMode != -1 ||
           m_RequestedRefreshRate != -1;
}

// With a request of (960, -1, -1, -1) and a current height of 640, SetResolutionImmediate receives
// 960, 640, the current mode and rate 0. True means that a request was handed over, whatever
// SetResolutionImmediate answered.
bool ScreenManager::ApplyRequestedResolution()
{
    if (!CanApplyResolution() || !HasPendingResolutionRequest())
        return false;
    const int width = m_RequestedWidth != -1 ? m_RequestedWidth : GetWidth();
    const int height = m_RequestedHeight != -1 ? m_RequestedHeight : GetHeight();
    const int mode = m_RequestedFullScreenMode != -1 ? m_RequestedFullScreenMode : GetFullScreenMode();
    const int rate = m_RequestedRefreshRate != -1 ? m_RequestedRefreshRate : 0;
    SetResolutionImmediate(width, height, mode, rate);
    // Cleared after the call, so a request made from inside SetResolutionImmediate is wiped as
    // well.
    m_RequestedWidth = m_RequestedHeight = m_RequestedFullScreenMode = m_RequestedRefreshRate = -1;
    return true;
}

bool ScreenManager::SetResolutionImmediate(int, int, int, int)
{
    return false;
}

void ScreenManager::OnDisplayFrame(int) {}

void ScreenManager::GetResolutions(dynamic_array<ScreenResolution>& resolutions) const
{
    resolutions.clear();
}

ScreenResolution ScreenManager::GetResolution() const
{
    ScreenResolution resolution;
    resolution.width = GetWidth();
    resolution.height = GetHeight();
    return resolution;
}

Rectf ScreenManager::GetSafeArea() const
{
    return Rectf(0.0f, 0.0f, float(GetWidth()), float(GetHeight()));
}

void ScreenManager::GetCutouts(dynamic_array<Rectf>& cutouts) const
{
    cutouts.clear();
}

// Leaves a request pending even when there was none, because the current size fills the unset
// sides. It calls the virtual RequestResolution, so a platform override sees the values too.
void ScreenManager::ReissueResolutionRequest()
{
    RequestResolution(m_RequestedWidth != -1 ? m_RequestedWidth : GetWidth(),
                      m_RequestedHeight != -1 ? m_RequestedHeight : GetHeight(),
                      m_RequestedFullScreenMode != -1 ? m_RequestedFullScreenMode : GetFullScreenMode(),
                      m_RequestedRefreshRate != -1 ? m_RequestedRefreshRate : 0);
}

// Mode -1, the initial value, counts as full screen; 3 and above do not.
bool ScreenManager::IsFullScreen() const
{
    const int mode = GetFullScreenMode();
    return mode >= -1 && mode <= 2;
}

void ScreenManager::SetAutorotationAllowed(int mask, bool allowed)
{
    if (allowed)
        m_AllowedAutorotationMask |= mask;
    else
        m_AllowedAutorotationMask &= ~mask;
}

// Landscape left (3) tests bit 1 << 2 = 4. The range check keeps 0 from becoming a negative shift
// and refuses automatic rotation (5), which has no bit.
bool ScreenManager::IsAutorotationAllowed(int orientation) const
{
    if (orientation < kScreenPortrait || orientation > kScreenLandscapeRight)
        return false;
    return (m_AllowedAutorotationMask & (1 << (orientation - 1))) != 0;
}

void ScreenManager::SetCursorShown(bool shown)
{
    m_CursorShown = shown;
    // The platform's setter may touch the flag bytes; the first stays as it was.
    const uint8_t firstFlag = m_CursorFlags[0];
    ApplyCursorShown(GetCursorAllowed() && m_RequestedCursorLock != 1);
    m_CursorFlags[0] = firstFlag;
}

void ScreenManager::SetCursorLockRequested(int mode)
{
    m_RequestedCursorLock = IsBatchmode() ? 0 : mode;
    UpdateCursorLock();
}

// The reasons add up: with bits 1 and 4 both set, clearing 1 leaves 4, and the lock stays
// suppressed until that is cleared too.
void ScreenManager::SetCursorLockSuppressed(bool on, int bit)
{
    if (on)
        m_CursorLockSuppression &= ~bit;
    else
        m_CursorLockSuppression |= bit;
    UpdateCursorLock();
}

// While the platform overrides the lock, only a release (0) goes through; a wanted lock returns
// early and leaves the effective one as it is.
void ScreenManager::UpdateCursorLock()
{
    const bool suppressed = m_CursorLockSuppression != 0;
    int candidate;
    if (!CursorLockOverridden())
        candidate = suppressed ? 0 : m_RequestedCursorLock;
    else if (suppressed || m_RequestedCursorLock == 0)
        candidate = 0;
    else
        return;
    if (candidate == m_EffectiveCursorLock)
        return;
    // Stored before the platform call, so a query made during ApplyCursorLock already reads the
    // new lock.
    m_EffectiveCursorLock = candidate;
    ApplyCursorLock(candidate);
}

namespace
{
ScreenSizeChangedCallback s_ScreenSizeChanged = nullptr;
} // namespace

void SetScreenSizeChangedCallback(ScreenSizeChangedCallback callback)
{
    s_ScreenSizeChanged = callback;
}

ScreenSizeChangedCallback GetScreenSizeChangedCallback()
{
    return s_ScreenSizeChanged;
}

void NotifyScreenSizeChanged()
{
    if (s_ScreenSizeChanged != nullptr)
        s_ScreenSizeChanged();
}
