#include "Classes/LibEntryPoint.h"
#include <cstdio>
#include <cstdlib>
#include "Classes/Devices/MotionSensors.h"
#include "Classes/DisplayList.h"
#include "Classes/Tevra/DisplayManager.h"
#include "Classes/Tevra/GlesHelper.h"
#include "Classes/Tevra/MetalHelper.h"
#include "Classes/TevraAppController.h"
#include "Classes/UI/KeyboardDelegate.h"
#include "Classes/WebRequestTransportShell.h"
#include "Modules/GameCenter/GameCenterModule.h"
#include "Modules/InputLegacy/InputLegacyModule.h"
#include "PlatformDependent/iPhonePlayer/AssetCatalogFileSystem.h"
#include "PlatformDependent/iPhonePlayer/DisplaySurface.h"
#include "PlatformDependent/iPhonePlayer/GraphicsContextGLES.h"
#include "PlatformDependent/iPhonePlayer/PlatformEvents.h"
#include "PlatformDependent/iPhonePlayer/PlayerHooks.h"
#include "PlatformDependent/iPhonePlayer/PlayerInitialization.h"
#include "PlatformDependent/iPhonePlayer/PlayerLoopSystems.h"
#include "PlatformDependent/iPhonePlayer/PlayerPrefs.h"
#include "PlatformDependent/iPhonePlayer/PlayerState.h"
#include "PlatformDependent/iPhonePlayer/PlayerStartup.h"
#include "PlatformDependent/iPhonePlayer/TouchInput.h"
#include "PlatformDependent/iPhonePlayer/ScreenEntries.h"
#include "PlatformDependent/iPhonePlayer/ScreenManager.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/Director/Core/DirectorManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/GfxDevice/GfxDeviceInterface.h"
#include "Runtime/GfxDevice/metal/MetalShellServices.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Classes/RenderingAPISelection.h"
#include "Platform/Foundation/NSLog.h"
#include "PlatformDependent/iPhonePlayer/PresentedFrameSink.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/PlayerRendering.h"
#include "Runtime/Graphics/SplashScreen.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/PreloadManager/LoadSceneOperation.h"
#include "Runtime/PreloadManager/PreloadManager.h"
#include "Runtime/Scripting/PlayerConnectionScripts.h"
#include "Runtime/Scripting/ScriptingNativeRelease.h"
#include "Runtime/Scripting/ScriptingRuntimeStartup.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/EngineInitialization.h"
#include "Runtime/Utilities/CommandLine.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"

namespace
{
// Launch state; main thread only.
struct LaunchState
{
    AssetCatalogFileSystemHandler* assetCatalog = nullptr;
};
LaunchState s_Launch;
} // namespace

int TevraGetRequestedRenderingAPIs(int max, int* out)
{
    if (max < 1 || out == nullptr)
        return 0;
    int written = 0;
    // The player's --shell-graphics metal puts Metal first, whatever the build asks for.
    if (GetShellGraphicsInterface() == kShellGraphicsMetal)
        out[written++] = kTevraRenderingAPIMetal;
    if (const BuildSettings* settings = GetBuildSettingsPtr())
    {
        const size_t considered =
            settings->m_GraphicsAPIs.size() < size_t(max) ? settings->m_GraphicsAPIs.size() : size_t(max);
        for (size_t i = 0; i < considered && written < max; ++i)
        {
            switch (settings->m_GraphicsAPIs[i])
            {
                case 8: out[written++] = kTevraRenderingAPIOpenGLES2; break;
                case 11: out[written++] = kTevraRenderingAPIOpenGLES3; break;
                case 16: out[written++] = kTevraRenderingAPIMetal; break;
                default: break;
            }
        }
    }
    if (written == 0)
        out[written++] = kTevraRenderingAPIOpenGLES2;
    return written;
}

bool TevraMountAssetCatalog(const char* bundlePath)
{
    if (s_Launch.assetCatalog != nullptr)
        return false;
    const core::string assets = AppendPathName(bundlePath != nullptr ? bundlePath : "", "Assets");
    s_Launch.assetCatalog = TEVRA_NEW(AssetCatalogFileSystemHandler, kMemFile)("res:", assets.c_str());
    GetVirtualFileSystem().MountHandler(s_Launch.assetCatalog);
    return true;
}

void TevraUnmountAssetCatalog()
{
    if (s_Launch.assetCatalog == nullptr)
        return;
    if (VirtualFileSystem* files = GetVirtualFileSystemIfExists())
        files->UnmountHandler(s_Launch.assetCatalog);
    TEVRA_DELETE(s_Launch.assetCatalog, kMemFile);
    s_Launch.assetCatalog = nullptr;
}

bool IsAssetCatalogMounted()
{
    return s_Launch.assetCatalog != nullptr;
}

namespace
{
// The launch steps that fail end the process as the shell expects: message, status 1, with the
// engine stopped when it was started.
[[noreturn]] void LaunchFailed(const char* what)
{
    printf("   %s\n", what);
    fflush(stdout);
    // The engine's services may be up (its threads among them): they stop before the process
    // ends, so no worker still runs while static data is torn down.
    if (IsEngineInitialized())
        CleanupEngine();
    CleanupScriptingRuntime();
    exit(1);
}

struct RunState
{
    bool launched = false;
    bool cleanedUp = false;
    bool firstSceneLoaded = false;
    // The first scene loading under the start-up splash, held back until the splash fades.
    LoadSceneOperation* firstSceneOperation = nullptr;
};
RunState s_Run;
// Puts the player's own frame steps in the player loop (below).
void InstallPlayerSystems();
} // namespace

namespace
{
// The scene loader's first step of a scene's integration: the on-screen keyboard loses its
// focus and touch input starts afresh.
void OnSceneIntegrationStarts()
{
    KeyboardDropFocus();
    ResetTouchInput();
}
} // namespace

void TevraStartScriptingRuntime(const char* bundlePath)
{
    // The assemblies and the runtime's configuration both live in the bundle's Managed folder.
    const core::string managed =
        core::string(bundlePath != nullptr ? bundlePath : "", kMemString) + "/Data" + "/Managed";
    if (!InitializeScriptingRuntime(managed.c_str(), managed.c_str(), 1, GetArgv()))
        LaunchFailed("OSKREL initialization failed");
}

void TevraLaunchNoGraphics(const char* bundlePath)
{
    if (s_Run.launched)
        return;
    const core::string bundle(bundlePath != nullptr ? bundlePath : "", kMemString);
    const core::string dataPath = bundle + "/Data";
    TevraStartScriptingRuntime(bundle.c_str());
    TevraMountAssetCatalog(bundle.c_str());
    LoadSceneOperation::SetIntegrationStartedHook(&OnSceneIntegrationStarts);
    s_Run.launched = true;
    if (!PlayerInitEngineNoGraphics(dataPath, bundle))
        LaunchFailed("engine initialization failed");
    ApplyLaunchOrientation();
    InstallPlayerSystems();
}

namespace
{
// Frames asked for (--shell-png) on a device whose frames cannot be read back: said once, and
// no file appears. The null device draws nothing; the Metal layer records draws without
// rasterising them and hands its drawables to no frame writer.
void ReportFramesNotWritten(const GfxDevice& device)
{
    static bool s_Reported = false;
    if (s_Reported || GetPresentedFrameSink() == nullptr)
        return;
    const char* reason = device.GetRenderer() == kGfxRendererNull    ? "the null device draws nothing"
                         : device.GetRenderer() == kGfxRendererMetal ? "the Metal layer rasterises no meshes"
                                                                     : nullptr;
    if (reason == nullptr)
        return;
    s_Reported = true;
    NSLog("TevraPlayer: --shell-png writes no frames: %s", reason);
}
} // namespace

void TevraLaunchGraphics()
{
    if (!TevraIsRunning())
        return;
    // The device of the rendering interface the shell chose; without one (headless) the null
    // device of renderer 4, which draws nothing. An OpenGL ES device that cannot be made leaves
    // the null device in its place.
    const int api = TevraSelectedRenderingAPI();
    const bool gles = api == kTevraRenderingAPIOpenGLES2 || api == kTevraRenderingAPIOpenGLES3;
    // The device's context joins the shell's share group, so the displays' buffers are its too.
    if (gles)
        SetMainContextShareGroupGLES(ShellSelectionContextGLES());
    // The Metal device reaches the displays through the shell's Metal services; the displays'
    // buffers are Metal textures from the first build on.
    if (api == kTevraRenderingAPIMetal)
    {
        SetMetalShellServices(&GetShellMetalServices());
        SetDisplaySurfaceBuilders(&GetMetalDisplaySurfaceBuilders());
    }
    GfxDevice* device = InitializeGfxDevice(api);
    if (device == nullptr && gles)
    {
        ReportOpenGLESFallback("the OpenGL ES device could not be created");
        device = InitializeGfxDevice(kTevraRenderingAPINone);
    }
    if (device == nullptr)
        LaunchFailed("gfx device intialization failed");
    // The displays' buffers are GL buffers once an OpenGL ES device draws into them.
    if (GetRunningDeviceGLES() != nullptr)
        SetDisplaySurfaceBuilders(&GetGLESDisplaySurfaceBuilders());
    ReportFramesNotWritten(*device);
    // The screen manager's blit texture exists before the engine's graphics half starts.
    if (ScreenManager* screen = GetScreenManagerPtr())
        screen->GetBlitTexture();
    if (!PlayerInitEngineGraphics())
        LaunchFailed("gfx intialization failed");
    const PlayerSettings* settings = GetPlayerSettings();
    const bool disableOldInput = settings != nullptr && settings->disableOldInputManagerSupport;
    if (!disableOldInput)
        StartMotionSensors();
    // The new input system's back end when the project asks for it; legacy touch tracking unless
    // the project turned the old input manager off.
    InitializePlatformInput(settings != nullptr && settings->enableNativePlatformBackendsForNewInputSystem,
                            disableOldInput);
}

void TevraLoadFirstScene()
{
    // Once loaded, or while it loads under the splash, the first scene is not asked for again.
    if (!TevraIsRunning() || s_Run.firstSceneLoaded || s_Run.firstSceneOperation != nullptr)
        return;
    // The scripts know the displays before the first scene's objects wake up.
    TevraSendDisplayListToScripts();
    // Without a start-up splash the first scene loads at once, so the first frame runs on it.
    if (!IsSplashScreenEnabled())
    {
        if (!PlayerLoadFirstScene(false))
            LaunchFailed("first scene load failed");
        s_Run.firstSceneLoaded = true;
        return;
    }
    // With it, the scene loads underneath and activates once the splash starts to fade.
    LoadSceneOperation* operation = nullptr;
    if (!PlayerLoadFirstScene(true, &operation) || operation == nullptr)
        LaunchFailed("first scene load failed");
    operation->SetAllowSceneActivation(false);
    s_Run.firstSceneOperation = operation;
}

bool TevraIsFirstSceneLoaded()
{
    return s_Run.firstSceneLoaded;
}

void TevraPollDevices()
{
    if (PlayerGetState() != 0 || !IsSplashScreenFinished())
        return;
    static bool s_TouchesReset = false;
    if (!s_TouchesReset)
    {
        s_TouchesReset = true;
        ResetTouchInput();
    }
    PollGyroAndMotion();
    PollAccelerometer();
    FinishTouchFrame();
}

void TevraFrame()
{
    TevraFrameEx(false);
}

namespace
{
void InstallPlayerSystems()
{
    PlayerRegisterLoopSystems();
    InstallPlayerRenderingSystems();
    // The director's ten systems (its manager installs them when it is made; a player started
    // again after a shutdown finds it made already).
    GetDirectorManager();
    InstallDirectorPlayerLoopSystems(true);
    // The main thread's work of the frame includes the native records that script finalisers
    // released (the scripting host sits above the player's own systems).
    GetPlayerHooks().mainThreadJobs = [] { RunPendingNativeReleases(); };
    // The legacy input module joins the engine's modules and puts its mouse-event step in.
    RegisterModule_InputLegacy();
    InputLegacyModuleInitialize();
    // Game Center's queued results reach scripts through its player-loop system.
    RegisterGameCenterModule();
    GameCenterModuleInitialize();
    // The debug connection with a development host, when the boot options turn it on.
    InstallPlayerConnection();
}
} // namespace

namespace
{
// After a frame: a quit or unload asked for during it ends the engine, then the shell quits or
// stops its frame pump.
void HandleQuitOrUnloadRequest()
{
    const InputManager* input = GetInputManagerPtr();
    if (input == nullptr)
        return;
    if (input->GetShouldQuit())
    {
        // The status the game quit with outlives the input manager, which the cleanup removes.
        const int exitStatus = input->GetExitCode();
        TevraCleanup();
        ShellQuitApplication(exitStatus);
    }
    else if (input->GetShouldUnload())
    {
        TevraCleanup();
        ShellStopFramePump();
    }
}

void RunFrame()
{
    if (s_Run.firstSceneLoaded)
    {
        PlayerLoop();
        return;
    }
    DeliverPlatformEvents();
    LoadSceneOperation* operation = s_Run.firstSceneOperation;
    if (operation != nullptr && IsSplashScreenFading())
    {
        // The splash stands still while the scene activates, so that its fade runs over the
        // game's first frames.
        if (!operation->GetAllowSceneActivation())
        {
            operation->SetAllowSceneActivation(true);
            SetSplashScreenPaused(true);
        }
        if (PreloadManager* preload = GetPreloadManagerPtr())
            preload->UpdatePreloading();
        if (operation->IsDone())
        {
            s_Run.firstSceneOperation = nullptr;
            operation->Release();
            s_Run.firstSceneLoaded = true;
            SetSplashScreenPaused(false);
            PlayerLoop();
            return;
        }
        PlayerRenderOnlyFrame(true);
        return;
    }
    // Before the first scene runs, a frame only pumps loading and draws the splash.
    if (PreloadManager* preload = GetPreloadManagerPtr())
        preload->UpdatePreloading();
    PlayerRenderOnlyFrame(true);
}
} // namespace

void TevraFrameEx(bool skipRendering)
{
    if (!TevraIsRunning())
        return;
    GetPlayerFrameFlags().renderingEnabled = !skipRendering;
    RunFrame();
    HandleQuitOrUnloadRequest();
}

bool TevraIsPaused()
{
    return TevraIsRunning() && PlayerGetState() == kPlayerPaused;
}

namespace
{
// Set when the pause message already went out (or will, with the next frame's platform events),
// so that the pause entry does not send it a second time.
bool s_PauseMessageSent = false;

void WarnUnlessMainThread()
{
    if (!Thread::IsMainThread())
    {
        std::printf("Warning: Calling TevraPause functions should be done on the main thread!");
        std::fflush(stdout);
    }
}
} // namespace

void TevraPause(bool paused)
{
    WarnUnlessMainThread();
    if (!s_PauseMessageSent)
    {
        MessageData data;
        data.SetData(paused, TypeOf<bool>());
        SendMessageToAllActiveGameObjects(kOnApplicationPause, data);
    }
    s_PauseMessageSent = false;
    PlayerSetState(paused ? kPlayerPaused : kPlayerRunning, true);
    PlayerPrefs::Sync();
}

void TevraPrepareToPause()
{
    WarnUnlessMainThread();
    if (PlayerGetState() == kPlayerPaused)
        return;
    s_PauseMessageSent = true;
    // Active again and resigning before a frame told scripts of the resume: they still believe
    // they are paused, so the resume is dropped and no second pause is sent.
    if (IsResumePending())
    {
        CancelResumePending();
        return;
    }
    MarkPausePending();
}

void TevraPrepareToResume()
{
    WarnUnlessMainThread();
    if (PlayerGetState() != kPlayerPaused)
        return;
    // A pause that no frame delivered yet (none ran, or only render-only ones) still goes out:
    // the resume follows it in the same frame, so scripts never stay believing they are paused.
    s_PauseMessageSent = true;
    MarkResumePending();
}

void TevraSetFocus(bool focused)
{
    PlayerSetFocus(focused, false);
}

void TevraLowMemory()
{
    PlayerLowMemory();
}

namespace
{
void (*s_BeforeShutdownHook)(void*) = nullptr;
void* s_BeforeShutdownUserData = nullptr;
} // namespace

void SetTevraBeforeShutdownHook(void (*hook)(void* userData), void* userData)
{
    s_BeforeShutdownHook = hook;
    s_BeforeShutdownUserData = hook != nullptr ? userData : nullptr;
}

void TevraCleanup()
{
    if (!s_Run.launched || s_Run.cleanedUp)
        return;
    s_Run.cleanedUp = true;
    if (LoadSceneOperation* operation = s_Run.firstSceneOperation)
    {
        s_Run.firstSceneOperation = nullptr;
        operation->Release();
    }
    TevraUnmountAssetCatalog();
    LoadSceneOperation::SetIntegrationStartedHook(nullptr);
    // Hosts are disconnected while the scripts are still there.
    CleanupPlayerConnection();
    PlayerCleanup(true);
    // The URL session's request threads end with the engine that started them: a request the
    // web request module aborted, or one that finished since the last start, still has its thread.
    JoinWebRequestTransportShellTasks();
    // The displays' engine wrappers go while the device that made them is still there.
    ShellReleaseAllEngineWrappers();
    // Last of the engine: nothing of it calls scripts any more. The device goes after it.
    CleanupScriptingRuntime();
    DestroyGfxDevice();
    SetMainContextShareGroupGLES(nullptr);
    // Nothing presents any more; the shell's threads end while the engine's memory is there.
    if (s_BeforeShutdownHook != nullptr)
        s_BeforeShutdownHook(s_BeforeShutdownUserData);
    TevraPlayerShutdown();
}

void TevraForgetLaunchForTests()
{
    LoadSceneOperation::SetIntegrationStartedHook(nullptr);
    GetSplashScreen().Reset();
    s_Run = RunState();
}

bool TevraIsRunning()
{
    return s_Run.launched && !s_Run.cleanedUp;
}
