#include "PlatformDependent/iPhonePlayer/PlayerInitialization.h"
#include "PlatformDependent/iPhonePlayer/PlayerStopGraphicsThread.h"
#include <cstdlib>
#include "PlatformDependent/iPhonePlayer/DebuggerWaits.h"
#include "PlatformDependent/iPhonePlayer/PlayerPrefs.h"
#include "PlatformDependent/iPhonePlayer/PlayerState.h"
#include "PlatformDependent/iPhonePlayer/TouchInput.h"
#include "PlatformDependent/iPhonePlayer/ScreenManagerIPhone.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/File/FileUtilities.h"
#include "Runtime/GfxDevice/GfxDeviceInterface.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Logging/ConsolePrint.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/BuiltinResourceTable.h"
#include "Runtime/Misc/EngineInitialization.h"
#include "Runtime/PreloadManager/LoadSceneOperation.h"
#include "Runtime/PreloadManager/PreloadManager.h"
#include "Runtime/SceneManager/LoadSceneParameters.h"
#include "Runtime/SceneManager/SceneManager.h"
#include "Runtime/Utilities/CommandLine.h"
#include "Runtime/Utilities/GlobalCallbacks.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/Word.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"

namespace
{
CallbackArray s_AfterNoGraphicsInit;
const char kManagersFile[] = "globalgamemanagers";
const char kManagerAssetsFile[] = "globalgamemanagers.assets";

// The managers loaded before graphics start, left out when the others are loaded.
uint32_t EarlyManagerMask()
{
    return (1u << ManagerContext::kPlayerSettings) | (1u << ManagerContext::kInputManager) |
           (1u << ManagerContext::kBuildSettings) | (1u << ManagerContext::kGraphicsSettings) |
           (1u << ManagerContext::kQualitySettings) | (1u << ManagerContext::kRuntimeInitializeOnLoadManager);
}
} // namespace

// "-job-worker-count <n>": the job system's worker threads (1 to 128); without it, one fewer
// than the usable cores. A bad value is reported and the default kept.
static int JobWorkerCountFromSwitch()
{
    if (!HasARGV("job-worker-count"))
        return -1;
    const core::string value = GetValueForARG("job-worker-count");
    char* end = nullptr;
    const long count = value.empty() ? 0 : strtol(value.c_str(), &end, 10);
    if (value.empty() || end == nullptr || *end != '\0' || count < 1 || count > 128)
    {
        ConsolePrintf("-job-worker-count needs a number from 1 to 128, not \"%s\"; the default is kept\n",
                      value.c_str());
        return -1;
    }
    return static_cast<int>(count);
}

bool PlayerInitEngineNoGraphics(const core::string& dataPath, const core::string& applicationPath)
{
    WaitForNativeDebugger();
    // The player's files are named relative to its data folder.
    VirtualFileSystem::SetCurrentFolder(dataPath.c_str());
    // The player's own step of the engine's start-up: its screen manager, which the shell
    // reports its view to from the launch on.
    EngineInitializationOptions options;
    options.callerSteps = []
    {
        CreateScreenManager();
        return true;
    };
    options.callerCleanup = &DestroyScreenManager;
    options.jobWorkerCount = JobWorkerCountFromSwitch();
    options.startModules = true;
    if (!InitializeEngineNoGraphics(options))
    {
        ConsolePrintf("PlayerInitEngineNoGraphics: InitializeEngine failed\n");
        return false;
    }
    // The built-in resource files, once the persistent manager exists.
    SetBuiltinResourcePathRedirects(applicationPath);

    const core::string archivePath = AppendPathName(dataPath, core::string("data.tevra3d"));
    GetVirtualFileSystem().InstallPlayerDataArchive(dataPath.c_str(), archivePath.c_str());

    const core::string managersPath = AppendPathName(dataPath, core::string(kManagersFile));
    if (!IsFileCreated(managersPath))
    {
        ConsolePrintf("No GlobalGameManagers file was found at %s, quitting player!\n", dataPath.c_str());
        return false;
    }
    const core::string error = LoadEarlyGlobalManagers(kManagersFile);
    if (!error.empty())
    {
        ConsolePrintf("PlayerInitEngineNoGraphics settings: %s\n", error.c_str());
        return false;
    }
    s_AfterNoGraphicsInit.Invoke();
    return true;
}

CallbackArray& GetPlayerAfterNoGraphicsInitCallbacks()
{
    return s_AfterNoGraphicsInit;
}

bool PlayerInitEngineGraphics()
{
    if (!InitializeEngineGraphics())
    {
        ConsolePrintf("PlayerInitEngineGraphics: InitializeEngineGraphics failed\n");
        return false;
    }
    if (IsGfxDevice())
    {
        const char* unsupported = GetGfxDevice().CheckMinimumAPI();
        if (unsupported != nullptr && unsupported[0] != '\0')
        {
            ConsolePrintf("PlayerInitEngineGraphics: GPU not supported; %s\n", unsupported);
            return false;
        }
    }
    WaitForManagedDebugger();
    const core::string error = LoadGlobalManagersAndPreloadData(kManagersFile, kManagerAssetsFile,
                                                                kAllGlobalManagerSlots & ~EarlyManagerMask());
    if (!error.empty())
    {
        ConsolePrintf("PlayerInitEngineGraphics: %s\n", error.c_str());
        return false;
    }
    // Linear colour space: the device writes sRGB, so that shaders work in linear values.
    if (IsGfxDevice())
    {
        const PlayerSettings* settings = GetPlayerSettings();
        GetGfxDevice().SetSRGBWrite(settings != nullptr && settings->GetDesiredColorSpace() == 1);
    }
    GlobalCallbacks::Get().afterPlayerGraphicsInit.Invoke();
    return true;
}

namespace
{
core::string& FirstSceneName()
{
    static core::string name;
    return name;
}
} // namespace

void PlayerSetFirstSceneName(const core::string& name)
{
    FirstSceneName() = name;
}

const core::string& PlayerGetFirstSceneName()
{
    return FirstSceneName();
}

int PlayerGetFirstSceneIndex()
{
    const BuildSettings* build = GetBuildSettingsPtr();
    if (build == nullptr || build->scenes.empty())
        return -1;
    if (FirstSceneName().empty())
        return 0;
    return build->GetSceneIndex(FirstSceneName());
}

bool PlayerLoadFirstScene(bool async, LoadSceneOperation** outOperation)
{
    if (outOperation != nullptr)
        *outOperation = nullptr;
    GlobalCallbacks::Get().beforeFirstSceneLoad.Invoke();
    const BuildSettings* build = GetBuildSettingsPtr();
    FAIL_IF_V(build == nullptr, false, "PlayerLoadFirstScene: no build settings are loaded");
    // A build without scenes cannot start; its list is not read past its end.
    FAIL_IF_V(build->scenes.empty(), false, "PlayerLoadFirstScene: the build settings list no scene");
    const int index = PlayerGetFirstSceneIndex();
    FAIL_IF_V(index < 0 || static_cast<size_t>(index) >= build->scenes.size(), false,
              "PlayerLoadFirstScene: the build settings list no scene \"%s\"", FirstSceneName().c_str());
    const core::string& path = build->scenes[static_cast<size_t>(index)];
    const core::string level = FormatString("level%d", index);
    const core::string sharedAssets = FormatString("sharedassets%d.assets", index);

    // The game starts its clock with its first scene.
    if (TimeManager* time = GetTimeManagerPtr())
        time->ResetTime(true);

    LoadSceneParameters parameters;
    parameters.loadMode = kLoadSceneFirstScene;
    RuntimeSceneManager& scenes = GetSceneManager();
    if (!async)
    {
        const bool loaded = scenes.LoadSceneSync(path, level, sharedAssets, GUID(), index, parameters) != nullptr;
        FAIL_IF_V(!loaded, false, "PlayerLoadFirstScene: the first scene \"%s\" could not be loaded", path.c_str());
        return true;
    }
    LoadSceneOperation* operation =
        scenes.CreateSceneAndLoadOperation(path, level, sharedAssets, GUID(), index, parameters, nullptr);
    FAIL_IF_V(operation == nullptr, false, "PlayerLoadFirstScene: the first scene \"%s\" could not be queued",
              path.c_str());
    if (outOperation != nullptr)
        *outOperation = operation;
    else
        operation->Release();
    return true;
}

bool PlayerCleanup(bool force)
{
    if (!IsEngineInitialized())
        return false;
    PlayerSetStateDirect(kPlayerPaused);
    // The quit stops loading and unloads the scenes when it goes ahead.
    if (!PlayerHandleQuit(force))
    {
        PlayerSetStateDirect(kPlayerRunning);
        return false;
    }
    ReleasePreloadManager();
    // A replacement tree installed by scripts does not outlive the player.
    ResetToDefaultLoop();
    PlayerPrefs::Sync();
    ShutdownPlatformInput();
    // From here on the graphics clean-up runs on this thread, which then owns the device.
    PlayerStopGraphicsThread();
    // The caller stops the scripting runtime after this (it belongs to the layer above).
    CleanupEngine();
    return true;
}
