/*
 * Runs the start-up splash as a small state machine over one clock and draws it with a full-screen
 * quad and sprites. Draw is called once a frame: IsFinished and AdvanceClock move the state on,
 * Start and SelectLogo choose the logo and its time, and DrawBackground and DrawForeground turn
 * the times into colours, texture areas and sizes. m_LogoStart and m_LogoDuration describe the
 * current step, be it a logo or the fade, while m_AnimationStart and m_TotalDuration span the
 * whole run of logos. The free functions at the end work on one process-wide instance.
 */
#include "Runtime/Graphics/SplashScreen.h"
#include <algorithm>
#include <cmath>
#include "Runtime/2D/Common/Sprite.h"
#include "Runtime/GfxDevice/GfxDeviceInterface.h"
#include "Runtime/GfxDevice/GfxProfileEventScope.h"
#include "Runtime/Graphics/Textures/GeneratedTextures.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Misc/BuiltinResourceTable.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Misc/SplashScreenSettings.h"
#include "Runtime/Profiler/ProfilerMarker.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Utilities/GlobalCallbacks.h"
#include "Runtime/Utilities/TimeSinceStartup.h"

namespace
{
const char* const kEngineLogoName = "TevraSplash-cube.png";
// Lower limit for a listed logo's time and for the whole run, and the time the engine logo gets
// when it is shown alone.
constexpr float kMinimumLogoDuration = 2.0f;
// DrawBackground multiplies by 2.0, the reciprocal of this, to get the fade's progress; the two
// must change together.
constexpr double kFadeDuration = 0.5;
constexpr float kLogoFadeSeconds = 0.8f;
constexpr uint32_t kSplashHideFlags = 61;
constexpr int kLinearColorSpace = 1;

const ColorRGBAf kWhite(1.0f, 1.0f, 1.0f, 1.0f);
const ColorRGBAf kBlack(0.0f, 0.0f, 0.0f, 1.0f);

ProfilerMarker s_RenderMarker(kProfilerCategoryRender, "SplashScreenRender");
ProfilerMarker s_BackgroundMarker(kProfilerCategoryRender, "SplashScreenRenderBackground");
ProfilerMarker s_ForegroundMarker(kProfilerCategoryRender, "SplashScreenRenderForeground");

// A profiler marker that the graphics device also sees as a profile event: the device's event
// ends first, inside the marker's sample (members end in reverse order).
class SplashMarkerScope
{
public:
    explicit SplashMarkerScope(const ProfilerMarker& marker) : m_Sample(marker), m_Gpu(marker) {}

private:
    ProfilerMarkerScope m_Sample;
    GfxProfileEventScope m_Gpu;
};

// Null without player settings. The result points into the settings object, so callers fetch it
// anew for each use and do not store it.
const SplashScreenSettings* GetSettings()
{
    const PlayerSettings* player = GetPlayerSettings();
    return player != nullptr ? &player->GetSplashScreenSettings() : nullptr;
}

bool IsLinearColorSpace()
{
    const PlayerSettings* player = GetPlayerSettings();
    return player != nullptr && player->GetDesiredColorSpace() == kLinearColorSpace;
}

float GammaToLinear(float c)
{
    if (c <= 0.04045f)
        return c / 12.92f;
    if (c < 1.0f)
        return std::pow((c + 0.055f) / 1.055f, 2.4f);
    if (c == 1.0f)
        return 1.0f;
    return std::pow(c, 2.2f);
}

// Alpha is coverage, not light, so it is passed on unchanged.
ColorRGBAf GammaToLinear(const ColorRGBAf& c)
{
    return ColorRGBAf(GammaToLinear(c.r), GammaToLinear(c.g), GammaToLinear(c.b), c.a);
}

float Clamp01(float v)
{
    return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
}

// Style 1 gives white; any other style, and missing settings, give black. The result refers to a
// namespace constant, so it stays valid for callers that keep it.
const ColorRGBAf& StyleColor(const SplashScreenSettings* settings)
{
    return settings != nullptr && settings->m_SplashScreenLogoStyle == 1 ? kWhite : kBlack;
}

// The shader for a splash material, or the error shader with a logged error.
Shader* FindSplashShader(const char* name)
{
    if (Shader* shader = FindShaderByName(name))
        return shader;
    TEVRA_LOG_ERROR("Could not find splash screen shader: '%s'", name);
    if (Shader* error = FindShaderByName("Hidden/InternalErrorShader"))
        return error;
    // Last resort when the error shader cannot be found by name either.
    return Shader::GetDefault();
}

// A reference that is still valid is left alone, so the material is made only when there is none.
void CreateSplashMaterial(PPtr<Material>& material, const char* shaderName, const char* materialName)
{
    if (material.IsValid())
        return;
    Material* created = Material::CreateMaterial(FindSplashShader(shaderName), kSplashHideFlags);
    created->SetName(materialName);
    material = created;
}

// The material's first pass with the global shader values (a context of its own before graphics
// start-up made the global one).
void ApplyFirstPass(Material& material)
{
    if (ShaderPassContext* context = GetGlobalShaderPassContextPtr())
    {
        material.SetPass(0, *context);
        return;
    }
    ShaderPassContext local;
    material.SetPass(0, local);
}

// The quad's corners bottom-left, top-left, top-right, bottom-right with their UVs.
void DrawScreenQuad(float width, float height, const Rectf& uv, const ColorRGBAf& color)
{
    // Positions go through the matrices that Draw has set, so they are in pixels from the
    // bottom-left corner. Colour and texture coordinates are current values that the next vertex
    // picks up, so each coordinate call must come before its vertex.
    GfxDevice& device = GetGfxDevice();
    device.ImmediateBegin(kPrimitiveQuads, 0);
    device.ImmediateColor(color.r, color.g, color.b, color.a);
    device.ImmediateTexCoordAll(uv.x, uv.y, 0.0f);
    device.ImmediateVertex(0.0f, 0.0f, 0.0f);
    device.ImmediateTexCoordAll(uv.x, uv.GetYMax(), 0.0f);
    device.ImmediateVertex(0.0f, height, 0.0f);
    device.ImmediateTexCoordAll(uv.GetXMax(), uv.GetYMax(), 0.0f);
    device.ImmediateVertex(width, height, 0.0f);
    device.ImmediateTexCoordAll(uv.GetXMax(), uv.y, 0.0f);
    device.ImmediateVertex(width, 0.0f, 0.0f);
    device.ImmediateEnd();
}

// Saves the device's viewport and matrices and restores them when it goes.
class DeviceMatrixScope
{
public:
    explicit DeviceMatrixScope(GfxDevice& device)
        : m_Device(device),
          m_Viewport(device.GetViewport()),
          m_Projection(device.GetProjectionMatrix()),
          m_View(device.GetViewMatrix())
    {
    }
    ~DeviceMatrixScope()
    {
        m_Device.SetViewport(m_Viewport);
        m_Device.SetProjectionMatrix(m_Projection);
        m_Device.SetViewMatrix(m_View);
    }
    // A copy would restore the same state a second time.
    DeviceMatrixScope(const DeviceMatrixScope&) = delete;
    DeviceMatrixScope& operator=(const DeviceMatrixScope&) = delete;

private:
    GfxDevice& m_Device;
    Rectf m_Viewport;
    Matrix4x4f m_Projection;
    Matrix4x4f m_View;
};
} // namespace

// Sets only the members without an initialiser in the class; the others start from the defaults
// there, which are the values Reset writes.
SplashScreen::SplashScreen(Clock clock) : m_Clock(clock), m_CurrentLogoColor(kWhite) {}

void SplashScreen::Reset()
{
    // Written directly and not through SetState, so listeners are not told about the reset.
    m_State = 0;
    m_Paused = false;
    m_PauseStart = 0.0;
    m_LogoStart = 0.0;
    m_AnimationStart = 0.0;
    m_LogoDuration = 0.0;
    m_TotalDuration = 0.0f;
    m_BackgroundZoom = 0.0f;
    m_LogoZoom = 0.0f;
    m_ShowEngineLogoBelow = false;
    m_EngineLogoDropped = false;
    m_LogoIndex = 0;
    m_CurrentLogo = PPtr<Sprite>();
    m_CurrentLogoColor = kWhite;
    m_EngineLogo = PPtr<Sprite>();
    // Only the references are let go here; the next Start makes new materials.
    m_BackgroundMaterial = PPtr<Material>();
    m_ForegroundMaterial = PPtr<Material>();
}

// The stored start times are absolute readings of this clock. Changing the clock during a splash
// would compare them with readings from another time base.
double SplashScreen::Now() const
{
    return m_Clock != nullptr ? m_Clock() : GetTimeSinceStartup();
}

// The state is stored before the callback, so a listener that asks sees the new one. Start and
// AdvanceClock fill in the logo, its time and its start only after this returns.
void SplashScreen::SetState(int state)
{
    m_State = state;
    GlobalCallbacks::Get().splashScreenStateChanged.Invoke(state);
}

Material* SplashScreen::GetBackgroundMaterial() const
{
    return m_BackgroundMaterial;
}

Material* SplashScreen::GetForegroundMaterial() const
{
    return m_ForegroundMaterial;
}

// Called by AdvanceClock in state 0 only. The settings may be null: the splash then has no logos
// and no zoom.
void SplashScreen::Start(const SplashScreenSettings* settings)
{
    SetState(1);
    // Mode 2 takes both zooms from the settings, mode 1 uses fixed ones, and any other mode keeps
    // the images still. Without settings the mode is 0, so the branch for mode 2 can read them
    // unchecked.
    const int animation = settings != nullptr ? settings->m_SplashScreenAnimation : 0;
    if (animation == 2)
    {
        m_BackgroundZoom = settings->m_SplashScreenBackgroundAnimationZoom;
        m_LogoZoom = settings->m_SplashScreenLogoAnimationZoom;
    }
    else if (animation == 1)
    {
        m_BackgroundZoom = 0.2f;
        m_LogoZoom = 0.6f;
    }
    else
    {
        m_BackgroundZoom = 0.0f;
        m_LogoZoom = 0.0f;
    }

    // A build without the engine logo shows the background and keeps the timing.
    BuiltinResourceTable& resources = GetBuiltinResources();
    m_EngineLogo = nullptr;
    // The id is looked up first so that the resource is requested only when the table has it.
    if (resources.GetResourceInstanceID(TypeOf<Sprite>(), kEngineLogoName) != 0)
        m_EngineLogo = static_cast<Sprite*>(resources.GetResource(TypeOf<Sprite>(), kEngineLogoName));

    CreateSplashMaterial(m_BackgroundMaterial, "Hidden/Internal-GUITexture", "SplashScreen-Background");
    CreateSplashMaterial(m_ForegroundMaterial, "Sprites/Default", "SplashScreen-Foreground");

    // 0 when there is no engine logo. The comparisons test for that first, or a listed entry with
    // an empty reference would count as the engine logo.
    const int32_t engineLogo = m_EngineLogo.GetInstanceID();
    float total = 0.0f;
    bool engineLogoListed = false;
    if (settings != nullptr)
    {
        for (const SplashScreenLogo& logo : settings->m_SplashScreenLogos)
        {
            // Uses the same lower limit as SelectLogo, so the total matches the times the logos
            // get: durations of 1 s and 3 s add up to 2 + 3 = 5 s.
            total += std::max(logo.duration, kMinimumLogoDuration);
            engineLogoListed = engineLogoListed || (engineLogo != 0 && logo.logo.GetInstanceID() == engineLogo);
        }
    }
    m_TotalDuration = std::max(total, kMinimumLogoDuration);
    const bool showEngineLogo = settings != nullptr && settings->m_ShowTevraSplashLogo;
    // An engine logo that the project lists itself takes its turn there and is not also drawn
    // beneath the others.
    m_ShowEngineLogoBelow = showEngineLogo && !engineLogoListed;

    // With no logos listed, the engine logo becomes the current logo instead of the one beneath.
    // If it is not wanted either, m_LogoDuration stays 0 and the AdvanceClock call that started
    // the splash goes straight on to the fade.
    if (!SelectLogo(settings, 0) && showEngineLogo)
    {
        m_ShowEngineLogoBelow = false;
        m_CurrentLogo = m_EngineLogo;
        m_CurrentLogoColor = StyleColor(settings);
        m_LogoDuration = kMinimumLogoDuration;
    }
    // Read last, so that the time spent on loading the sprite and making the materials does not
    // shorten the first logo. AdvanceClock later moves m_LogoStart from step to step, while
    // m_AnimationStart stays at the beginning of the run.
    m_LogoStart = m_AnimationStart = Now();
}

// Makes the logo at index current and returns true, or returns false when there is none, which
// AdvanceClock takes as the end of the list. On false the logo is cleared, but its time and colour
// are left for the caller to set.
bool SplashScreen::SelectLogo(const SplashScreenSettings* settings, int index)
{
    m_LogoIndex = index;
    if (settings == nullptr || index < 0 || size_t(index) >= settings->m_SplashScreenLogos.size())
    {
        m_CurrentLogo = nullptr;
        return false;
    }
    const SplashScreenLogo& logo = settings->m_SplashScreenLogos[size_t(index)];
    const int32_t engineLogo = m_EngineLogo.GetInstanceID();
    if (engineLogo != 0 && logo.logo.GetInstanceID() == engineLogo)
    {
        // The engine logo is tinted black or white to suit the logo style; the project's other
        // logos get white and so keep their own colours.
        m_CurrentLogo = m_EngineLogo;
        m_CurrentLogoColor = StyleColor(settings);
    }
    else
    {
        // A reference that does not resolve shows nothing for its time.
        m_CurrentLogo = static_cast<Sprite*>(logo.logo);
        m_CurrentLogoColor = kWhite;
    }
    m_LogoDuration = std::max(logo.duration, kMinimumLogoDuration);
    return true;
}

// Takes at most one step from one logo to the next, to the fade or to the end. The one call that
// starts the splash may also step on, when there is nothing to show.
void SplashScreen::AdvanceClock()
{
    // Comes before the start, so a splash paused in state 0 does not begin until it is released.
    if (m_Paused)
        return;
    if (m_State == 0)
        Start(GetSettings());
    if (m_State == 3)
        return;
    const double now = Now();
    if (now - m_LogoStart < m_LogoDuration)
        return;
    if (m_State == 1)
    {
        // The settings are read again at each step; an index past the end of the list means the
        // last logo has had its time.
        if (!SelectLogo(GetSettings(), m_LogoIndex + 1))
        {
            // The fade reuses the logo's timing fields: its length goes into m_LogoDuration and
            // its beginning into m_LogoStart below.
            SetState(2);
            m_LogoDuration = kFadeDuration;
        }
    }
    else if (m_State == 2)
        SetState(3);
    // The next step counts from now, not from when the last one was due to end, so a slow frame
    // does not eat into it. If a 2 s logo started at 0 and the next call comes at 5 s, the
    // following logo starts at 5 s and still gets its full time.
    m_LogoStart = now;
}

// Asking before the first draw does not start an enabled splash; it only settles a disabled one,
// which goes from state 0 straight to 3.
bool SplashScreen::IsFinished()
{
    if (m_State != 0)
        AdvanceClock();
    else if (!IsSplashScreenEnabled())
        SetState(3);
    return m_State == 3;
}

void SplashScreen::SetPaused(bool paused)
{
    if (paused == m_Paused)
        return;
    if (paused)
        m_PauseStart = Now();
    else
        m_LogoStart += Now() - m_PauseStart;
    m_Paused = paused;
}

void SplashScreen::Draw()
{
    if (IsFinished())
    {
        if (!m_EngineLogoDropped)
        {
            // Set once so that later finished frames return at once. The references are cleared
            // before the unload, so nothing here still names the sprite when its resource goes.
            m_EngineLogoDropped = true;
            m_CurrentLogo = nullptr;
            m_EngineLogo = nullptr;
            BuiltinResourceTable& resources = GetBuiltinResources();
            resources.UnloadResource(TypeOf<Sprite>(), kEngineLogoName);
            resources.UnloadResource(TypeOf<Texture2D>(), kEngineLogoName);
        }
        return;
    }
    SplashMarkerScope renderScope(s_RenderMarker);
    // While logos show, the splash owns the whole target and clears it. During the fade nothing is
    // cleared, so the background blends over what the game has drawn.
    const bool clear = m_State == 0 || m_State == 1;
    // Needed for the first frame: IsFinished has already advanced a running splash, but it does
    // not start one in state 0.
    AdvanceClock();
    // Tested after the clock has moved, so the splash still runs its course and finishes without a
    // graphics device.
    if (!IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    if (!device.IsValidState())
    {
        device.HandleInvalidState();
        return;
    }
    const bool openFrame = !device.IsInsideFrame();
    if (openFrame)
        device.BeginFrame();

    const SplashScreenSettings* settings = GetSettings();
    // Default settings for a player without any, so the drawing methods can take a reference and
    // need no null checks. Made when a frame first reaches this line.
    static const SplashScreenSettings s_NoSettings(nullptr);
    const SplashScreenSettings& shown = settings != nullptr ? *settings : s_NoSettings;
    if (clear)
    {
        ColorRGBAf color = shown.m_SplashScreenBackgroundColor;
        if (IsLinearColorSpace())
            color = GammaToLinear(color);
        device.Clear(kGfxClearAll, &color, 1.0f, 0);
    }
    {
        // Goes at the end of this block, so the caller's viewport and matrices are back before
        // EndFrame.
        DeviceMatrixScope matrices(device);
        const int width = device.GetDisplayWidth();
        const int height = device.GetDisplayHeight();
        device.SetViewport(Rectf(0.0f, 0.0f, float(width), float(height)));
        Matrix4x4f pixels;
        // One unit is one pixel, with y pointing up from the bottom. The depth range of -1 to 100
        // contains z = 0, where everything here is drawn.
        pixels.SetOrtho(0.0f, float(width), 0.0f, float(height), -1.0f, 100.0f);
        device.SetProjectionMatrix(pixels);
        Matrix4x4f identity;
        identity.SetIdentity();
        device.SetViewMatrix(identity);

        // One reading for both layers, so they show the same instant.
        const double now = Now();
        // The AdvanceClock call above may just have ended the splash; in state 3 neither layer is
        // drawn.
        if (m_State <= 2)
            DrawBackground(shown, now, width, height);
        if (m_State == 1)
            DrawForeground(shown, now, width, height);
    }
    if (openFrame)
        device.EndFrame();
}

// Chooses the image and its tint, applies the fade, works out which part of the image to show and
// draws one screen-sized quad.
void SplashScreen::DrawBackground(const SplashScreenSettings& settings, double now, int width, int height)
{
    SplashMarkerScope scope(s_BackgroundMarker);
    Material* material = m_BackgroundMaterial;
    if (material == nullptr)
        return;

    // The image: the landscape one, or the portrait one on a screen taller than wide.
    Texture2D* landscape = settings.m_SplashScreenBackgroundLandscape;
    Texture2D* portrait = settings.m_SplashScreenBackgroundPortrait;
    Texture2D* image = landscape;
    bool usePortrait = false;
    // The portrait image is used only when there is a landscape one too; alone it is ignored and
    // the plain colour is shown. A square screen takes the landscape image.
    if (landscape != nullptr && portrait != nullptr && height > width)
    {
        image = portrait;
        usePortrait = true;
    }

    ColorRGBAf color = settings.m_SplashScreenBackgroundColor;
    const float opacity = settings.GetOverlayOpacity();
    if (opacity > 0.0f)
    {
        // Behind white logos a bright colour is darkened, all channels by one factor so that the
        // hue stays. At full opacity the largest channel lands on 0.5: (0.8, 0.4, 0.2) gives k =
        // 0.375 and becomes (0.5, 0.25, 0.125). The test for more than 0.5 also keeps the divisor
        // away from zero.
        if (settings.m_SplashScreenLogoStyle == 1)
        {
            const float largest = std::max(color.r, std::max(color.g, color.b));
            if (largest > 0.5f)
            {
                const float k = (1.0f - 0.5f / largest) * opacity;
                color.r *= 1.0f - k;
                color.g *= 1.0f - k;
                color.b *= 1.0f - k;
            }
        }
        else if (settings.m_SplashScreenLogoStyle == 0)
        {
            // Behind black logos a dark colour is mixed with white until, at full opacity, its
            // smallest channel reaches 0.5. With a smallest channel of 0.2, k is 1 - 0.5 / 0.8 =
            // 0.375, so 0.2 becomes 0.5 and a channel of 0.6 becomes 0.75.
            const float smallest = std::min(color.r, std::min(color.g, color.b));
            if (smallest < 0.5f)
            {
                const float k = (1.0f - 0.5f / (1.0f - smallest)) * opacity;
                color.r = k + color.r * (1.0f - k);
                color.g = k + color.g * (1.0f - k);
                color.b = k + color.b * (1.0f - k);
            }
        }
    }
    // The alpha in the settings is ignored; only the fade makes the background transparent. An
    // image is drawn in its own colours, so the adjustment above matters for the plain colour
    // alone.
    color.a = 1.0f;
    if (image != nullptr)
        color = kWhite;
    if (IsLinearColorSpace())
        color = GammaToLinear(color);
    if (m_State == 2 && !m_Paused)
    {
        // A smooth step from 0 to 1 over the half second, slow at both ends. After 0.125 s, w is
        // 0.25 and the step 0.156, which leaves an alpha of about 0.84.
        const float w = Clamp01(float(std::min(now - m_LogoStart, kFadeDuration) * 2.0));
        color.a *= 1.0f - (3.0f * w * w - 2.0f * w * w * w);
    }

    Rectf uv(0.0f, 0.0f, 1.0f, 1.0f);
    // Without an image the white texture takes its place below, so a plain colour goes through the
    // same material and quad.
    Texture2D* texture = image;
    if (image != nullptr)
    {
        uv = usePortrait ? settings.GetBackgroundPortraitUvs() : settings.GetBackgroundLandscapeUvs();
        const float aspect =
            usePortrait ? settings.GetBackgroundPortraitAspect() : settings.GetBackgroundLandscapeAspect();
        // Taken before the cropping, which changes only the size; x and y are rebuilt from this
        // centre at the end.
        const float centerX = uv.x + uv.width * 0.5f, centerY = uv.y + uv.height * 0.5f;
        // Cropped to the screen's aspect, about the centre; a degenerate screen or aspect keeps
        // the stored area.
        if (width > 0 && height > 0 && aspect > 0.0f)
        {
            // Cuts only the side that is too long, so the image fills the screen undistorted. With
            // an aspect of 2, a 2000 by 500 screen keeps half the height, and a 1000 by 1000
            // screen half the width.
            if (float(width) > aspect * float(height))
                uv.height *= aspect * float(height) / float(width);
            else
                uv.width *= float(width) / (aspect * float(height));
        }
        // Shrunk about the centre as the splash goes on: the image slowly zooms in.
        const float z = m_BackgroundZoom, total = m_TotalDuration;
        const float t = float(now - m_AnimationStart);
        // 1 at the start and 1 / (0.05 * z * total + 1) when the total time is up. A zoom of 0.2
        // over 10 s ends at 1 / 1.1, about 0.91 of the area's width and height. A zoom of 0 keeps
        // it at 1.
        const float shrink = (0.05f * z * (total - t) + 1.0f) / (0.05f * z * total + 1.0f);
        uv.width *= shrink;
        uv.height *= shrink;
        uv.x = centerX - uv.width * 0.5f;
        uv.y = centerY - uv.height * 0.5f;
    }
    else
        texture = GetWhiteTexture();

    static const FastPropertyName s_MainTex = FastPropertyName::FromName("_MainTex");
    material->SetTexture(s_MainTex, texture);
    // The texture must be set before this, since applying the pass is what hands the material's
    // values to the device for the next draw.
    ApplyFirstPass(*material);
    const ColorRGBAf half(color.r * 0.5f, color.g * 0.5f, color.b * 0.5f, color.a * 0.5f);
    DrawScreenQuad(float(width), float(height), uv, half);
}

// Lays the logos out in a box halfway between the whole screen and the centred square with the
// screen's shorter side. At 1920 by 1080 the box starts at x = 210, is 1500 wide and has the full
// height of 1080.
void SplashScreen::DrawForeground(const SplashScreenSettings& settings, double now, int width, int height)
{
    SplashMarkerScope scope(s_ForegroundMarker);
    const float w = float(width), h = float(height);
    const float m = std::min(w, h);
    const float x = (w - m) / 4.0f, y = (h - m) / 4.0f;
    const float boxWidth = (w + m) / 2.0f, boxHeight = (h + m) / 2.0f;
    const float engineLogoHeight = 0.21f * m;
    const double logoEnd = m_LogoStart + m_LogoDuration;
    if (m_ShowEngineLogoBelow)
    {
        // The project's logo gets the upper half of the screen and stands on the lower edge of its
        // scaled box, just above the middle.
        DrawLogo(m_CurrentLogo.GetInstanceID(), x, h / 2.0f, boxWidth, h / 2.0f, m_CurrentLogoColor, true, true, 0.8f,
                 m_LogoStart, logoEnd, now);
        const float lower = boxHeight / 4.0f;
        // Timed over the whole run, so it fades in and out once while the logos above it change,
        // and it does not zoom. At 1920 by 1080 it is 226.8 high and centred at y = 162 + 135 =
        // 297, below the middle line at 540.
        DrawLogo(m_EngineLogo.GetInstanceID(), x, y + 0.15f * boxHeight + lower / 2.0f - engineLogoHeight / 2.0f,
                 boxWidth, engineLogoHeight, StyleColor(&settings), false, false, 1.0f, m_AnimationStart,
                 m_AnimationStart + m_TotalDuration, now);
        return;
    }
    const int32_t current = m_CurrentLogo.GetInstanceID();
    // On its own or listed, the engine logo keeps the height it has beneath the others and is
    // centred in the box. The test for 0 stops an empty logo from matching an absent engine logo.
    if (current != 0 && current == m_EngineLogo.GetInstanceID())
        DrawLogo(current, x, y + boxHeight / 2.0f - engineLogoHeight / 2.0f, boxWidth, engineLogoHeight,
                 m_CurrentLogoColor, true, false, 1.0f, m_LogoStart, logoEnd, now);
    else
        DrawLogo(current, x, y, boxWidth, boxHeight, m_CurrentLogoColor, true, false, 0.8f, m_LogoStart, logoEnd, now);
}

// Draws one sprite for the time from start to end, fitted into the given box. An id that no longer
// resolves draws nothing.
void SplashScreen::DrawLogo(int32_t spriteID, float x, float y, float width, float height, ColorRGBAf color, bool zoom,
                            bool anchorBottom, float scale, double start, double end, double now)
{
    Sprite* sprite = PPtr<Sprite>::FromInstanceID(spriteID);
    Material* material = m_ForegroundMaterial;
    if (sprite == nullptr || material == nullptr)
        return;
    const double remaining = end - now;
    const double elapsed = now - start;
    // Whichever end of the time is nearer sets the alpha. A logo of 2 s is at half strength after
    // 0.4 s, opaque from 0.8 s to 1.2 s and gone at 2 s; outside its time the value clamps to 0
    // and the draw is skipped.
    color.a = Clamp01(float(std::min(remaining, elapsed) / kLogoFadeSeconds));
    if (color.a <= 0.0f)
        return;
    if (zoom)
        scale = scale / (float(remaining) * 0.05f * m_LogoZoom + 1.0f);

    // The box scaled about its centre, the sprite fitted into it keeping its aspect.
    const float centerX = x + width * 0.5f, centerY = y + height * 0.5f;
    const float boxWidth = width * scale, boxHeight = height * scale;
    const AABB bounds = sprite->GetBounds(false, false, false);
    const Vector2f extents(bounds.m_Extent.x, bounds.m_Extent.y);
    // Both extents are divisors below.
    if (extents.x <= 0.0f || extents.y <= 0.0f)
        return;
    // Extents are half sizes, hence the doubling. A sprite with extents 5 by 1 in a box of 400 by
    // 200 gets min(40, 100) = 40 and comes out 400 by 80.
    const float fit = std::min(boxWidth / (2.0f * extents.x), boxHeight / (2.0f * extents.y));
    // Anchored, the sprite's centre sits half its fitted height above the lower edge of the scaled
    // box, so logos of different heights share a base line.
    const float positionY = anchorBottom ? centerY - boxHeight * 0.5f + extents.y * fit : centerY;

    static const FastPropertyName s_MainTex = FastPropertyName::FromName("_MainTex");
    static const FastPropertyName s_Color = FastPropertyName::FromName("_Color");
    material->SetTexture(s_MainTex, sprite->GetTexture());
    material->SetColor(s_Color, color);
    ApplyFirstPass(*material);
    // A sprite with geometry draws it through its own buffers; one without, its bounds as a quad.
    const Vector3f position(centerX, positionY, 0.0f);
    const ShaderChannelMask channels =
        ChannelBit(kShaderChannelVertex) | ChannelBit(kShaderChannelColor) | ChannelBit(kShaderChannelTexCoord0);
    if (!DrawSpriteDirect(*sprite, position, Vector2f(fit, fit), channels))
        DrawSpriteMesh(*sprite, position, Vector2f(fit, fit));
}

// Made on the first call, with the time since start-up as its clock until SetSplashScreenClock
// gives it another.
SplashScreen& GetSplashScreen()
{
    static SplashScreen s_Splash;
    return s_Splash;
}

void SetSplashScreenClock(SplashScreen::Clock clock)
{
    GetSplashScreen().SetClock(clock);
}

// IsFinished asks this only in state 0, so switching the splash off later does not stop one that
// is running.
bool IsSplashScreenEnabled()
{
    const SplashScreenSettings* settings = GetSettings();
    return settings != nullptr && settings->GetShowSplashScreen();
}

// Reports the state as last advanced without moving the clock, and stays true once the splash has
// finished.
bool IsSplashScreenFading()
{
    return GetSplashScreen().IsFading();
}

// Not a plain query: it can move a running splash to its next step and so raise the state
// callback.
bool IsSplashScreenFinished()
{
    return GetSplashScreen().IsFinished();
}

void SetSplashScreenPaused(bool paused)
{
    GetSplashScreen().SetPaused(paused);
}

void DrawSplashScreen()
{
    GetSplashScreen().Draw();
}
