#include "Classes/UI/AVKitVideoPlayback.h"

#include <algorithm>
#include <vector>
#include "Classes/LibEntryPoint.h"
#include "Classes/TevraAppController.h"
#include "Platform/Foundation/NSRunLoop.h"
#include "Platform/UIKit/UIScreen.h"
#include "Runtime/BaseClasses/IAudio.h"
#include "Runtime/BaseClasses/ModuleInterfaces.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceInterface.h"
#include "PlatformDependent/iPhonePlayer/ScreenManager.h"
#include "Runtime/Graphics/PlayerRendering.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPassContext.h"

const char kVideoGravityResizeAspect[] = "AVLayerVideoGravityResizeAspect";
const char kVideoGravityResizeAspectFill[] = "AVLayerVideoGravityResizeAspectFill";
const char kVideoGravityResize[] = "AVLayerVideoGravityResize";

namespace
{
AVKitVideoPlayback* s_Current = nullptr;
// Playbacks that finished while one of their own calls ran; freed at the next safe point.
std::vector<AVKitVideoPlayback*> s_Finished;
}

void AVKitVideoPlayback::ReleaseFinished()
{
    std::vector<AVKitVideoPlayback*> finished;
    finished.swap(s_Finished);
    for (AVKitVideoPlayback* playback : finished)
        delete playback;
}

AVKitVideoPlayback::AVKitVideoPlayback(const ColorRGBAf& bgColor, bool showControls, const char* videoGravity, bool cancelOnTouch)
    : m_BgColor(bgColor), m_VideoGravity(videoGravity), m_ShowControls(showControls), m_CancelOnTouch(cancelOnTouch)
{
}

AVKitVideoPlayback::~AVKitVideoPlayback()
{
    finish();
    if (m_Material != nullptr)
        DestroySingleObject(m_Material);
}

AVKitVideoPlayback* AVKitVideoPlayback::initAndPlay(const std::string& url, const ColorRGBAf& bgColor, bool showControls, const char* videoGravity,
                                                    bool cancelOnTouch)
{
    FinishCurrent();
    AVKitVideoPlayback* playback = new AVKitVideoPlayback(bgColor, showControls, videoGravity, cancelOnTouch);
    s_Current = playback;
    TevraPause(true);
    playback->m_URL = url;
    NSRunLoop* runLoop = NSRunLoop::mainRunLoop();
    runLoop->addTimer(runLoop->currentTime(), 0.0, &StartTimer, playback);
    return playback;
}

void AVKitVideoPlayback::StartTimer(void* userData)
{
    AVKitVideoPlayback* playback = static_cast<AVKitVideoPlayback*>(userData);
    if (playback == s_Current)
        playback->actuallyStartTheMovie();
}

bool AVKitVideoPlayback::IsFullScreenMoviePlaying()
{
    return s_Current != nullptr;
}

AVKitVideoPlayback* AVKitVideoPlayback::Current()
{
    return s_Current;
}

void AVKitVideoPlayback::TryResumeFullScreenMovie()
{
    if (s_Current != nullptr)
        s_Current->onPlayerTryResume();
}

void AVKitVideoPlayback::FinishCurrent()
{
    if (s_Current != nullptr)
        s_Current->finish();
    ReleaseFinished();
}

void AVKitVideoPlayback::actuallyStartTheMovie()
{
    m_View.reset(new VideoPlayerView());
    m_VideoPlayer.reset(new VideoPlayer());
    m_VideoPlayer->delegate = this;
    if (!m_VideoPlayer->loadVideo(m_URL))
        finish();
}

void AVKitVideoPlayback::onPlayerReady()
{
    if (!m_VideoPlayer)
        return;
    m_View->setPlayer(m_VideoPlayer->player());
    const UIScreen* screen = UIScreen::mainScreen();
    const double width = screen != nullptr ? screen->bounds().width : 0.0;
    const double height = screen != nullptr ? screen->bounds().height : 0.0;
    if (VideoPlayer::CheckScalingModeAspectFill(m_VideoPlayer->videoWidth(), m_VideoPlayer->videoHeight(), width, height) &&
        m_VideoGravity == kVideoGravityResizeAspect)
        m_VideoGravity = kVideoGravityResizeAspectFill;
    // The player's view shows the pictures through a texture of the engine.
    if (!m_VideoPlayer->playToTexture())
    {
        finish();
        return;
    }
    m_Presented = true;
}

void AVKitVideoPlayback::onPlayerDidFinishPlayingVideo()
{
    finish();
}

void AVKitVideoPlayback::onPlayerError(const std::string*)
{
    finish();
}

void AVKitVideoPlayback::onPlayerTryResume()
{
    if (m_VideoPlayer && !m_VideoPlayer->isPlaying())
        m_VideoPlayer->resume();
}

bool AVKitVideoPlayback::handleTouchBegan()
{
    if (m_CancelOnTouch)
    {
        finish();
        return true;
    }
    // Without cancel-on-touch the touch goes to the player's own controls.
    return m_ShowControls;
}

void AVKitVideoPlayback::dismissedByPlatform()
{
    finish();
}

void AVKitVideoPlayback::finish()
{
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    m_Presented = false;
    if (m_VideoPlayer)
    {
        // The player may be the caller (its delegate answers end here): it is unloaded now and
        // goes with this playback, once the call has returned.
        m_RetiredPlayer = std::move(m_VideoPlayer);
        m_RetiredPlayer->delegate = nullptr;
        m_RetiredPlayer->unloadPlayer();
    }
    m_View.reset();
    const bool wasCurrent = s_Current == this;
    if (wasCurrent)
    {
        s_Current = nullptr;
        s_Finished.push_back(this);
    }
    if (wasCurrent && TevraIsPaused())
        TevraPause(false);
}

void AVKitVideoPlayback::Draw()
{
    if (m_VideoPlayer)
        m_VideoPlayer->Update();
    // The engine's loop stands still: the movie's sound, just fed to its track providers, is
    // mixed to the output here.
    if (IAudio* audio = GetIAudio())
        audio->UpdateOutput();
    // The player's turn may have ended the playback.
    if (!m_Presented || !m_VideoPlayer || !IsGfxDevice())
        return;
    Texture2D* texture = m_VideoPlayer->curFrameTexture();
    GfxDevice& device = GetGfxDevice();
    if (!device.IsValidState())
        return;
    if (!device.IsInsideFrame())
        device.BeginFrame();
    device.Clear(kGfxClearAll, &m_BgColor, 1.0f, 0);
    // The view's size in pixels, as the screen manager has it (the device's display size is the
    // default screen's).
    float width = static_cast<float>(device.GetDisplayWidth());
    float height = static_cast<float>(device.GetDisplayHeight());
    if (const ScreenManager* screen = GetScreenManagerPtr(); screen != nullptr && screen->GetWidth() > 0 && screen->GetHeight() > 0)
    {
        width = static_cast<float>(screen->GetWidth());
        height = static_cast<float>(screen->GetHeight());
    }
    if (texture != nullptr && width > 0.0f && height > 0.0f)
    {
        if (m_Material == nullptr)
        {
            Shader* shader = FindShaderByName("Hidden/Internal-GUITexture");
            if (shader != nullptr)
            {
                m_Material = Material::CreateMaterial(shader, 61);
                m_Material->SetName("FullScreenMovie");
            }
        }
        if (m_Material != nullptr)
        {
            // Where the picture goes: the whole view (resize), or the largest rectangle of the
            // picture's shape that fits (aspect) or covers it (aspect fill).
            const float videoWidth = static_cast<float>(texture->GetDataWidth());
            const float videoHeight = static_cast<float>(texture->GetDataHeight());
            float w = width;
            float h = height;
            if (m_VideoGravity != kVideoGravityResize && videoWidth > 0.0f && videoHeight > 0.0f)
            {
                const float fit = m_VideoGravity == kVideoGravityResizeAspectFill ? std::max(width / videoWidth, height / videoHeight)
                                                                                    : std::min(width / videoWidth, height / videoHeight);
                w = videoWidth * fit;
                h = videoHeight * fit;
            }
            const float x = (width - w) * 0.5f;
            const float y = (height - h) * 0.5f;
            const Rectf viewport = device.GetViewport();
            const Matrix4x4f projection = device.GetProjectionMatrix();
            const Matrix4x4f view = device.GetViewMatrix();
            device.SetViewport(Rectf(0.0f, 0.0f, width, height));
            Matrix4x4f pixels;
            pixels.SetOrtho(0.0f, width, 0.0f, height, -1.0f, 100.0f);
            device.SetProjectionMatrix(pixels);
            Matrix4x4f identity;
            identity.SetIdentity();
            device.SetViewMatrix(identity);
            // Whatever object the engine drew last leaves its world matrix behind.
            device.SetWorldMatrix(identity);
            static const FastPropertyName s_MainTex = FastPropertyName::FromName("_MainTex");
            m_Material->SetTexture(s_MainTex, texture);
            // The material's own values, not what the last GUI draw left in the shader: the whole
            // texture, and in a linear colour space the texels encoded back to gamma, as the
            // view is drawn straight into the gamma-encoded target.
            static const FastPropertyName s_MainTexST = FastPropertyName::FromName("_MainTex_ST");
            static const FastPropertyName s_ManualTex2SRGB = FastPropertyName::FromName("_ManualTex2SRGB");
            m_Material->SetVector(s_MainTexST, Vector4f(1.0f, 1.0f, 0.0f, 0.0f));
            const PlayerSettings* settings = GetPlayerSettings();
            m_Material->SetFloat(s_ManualTex2SRGB, settings != nullptr && settings->GetDesiredColorSpace() == 1 ? 1.0f : 0.0f);
            if (ShaderPassContext* context = GetGlobalShaderPassContextPtr())
                m_Material->SetPass(0, *context);
            else
            {
                ShaderPassContext local;
                m_Material->SetPass(0, local);
            }
            // The GUI texture shader multiplies by the tint: white shows the picture as it is.
            device.ImmediateBegin(kPrimitiveQuads, 0);
            device.ImmediateColor(1.0f, 1.0f, 1.0f, 1.0f);
            device.ImmediateTexCoordAll(0.0f, 0.0f, 0.0f);
            device.ImmediateVertex(x, y, 0.0f);
            device.ImmediateTexCoordAll(0.0f, 1.0f, 0.0f);
            device.ImmediateVertex(x, y + h, 0.0f);
            device.ImmediateTexCoordAll(1.0f, 1.0f, 0.0f);
            device.ImmediateVertex(x + w, y + h, 0.0f);
            device.ImmediateTexCoordAll(1.0f, 0.0f, 0.0f);
            device.ImmediateVertex(x + w, y, 0.0f);
            device.ImmediateEnd();
            device.SetViewport(viewport);
            device.SetProjectionMatrix(projection);
            device.SetViewMatrix(view);
        }
    }
    device.EndFrame();
    PlayerPresent();
    ++m_FramesDrawn;
}
