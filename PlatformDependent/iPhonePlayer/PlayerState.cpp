#include "PlatformDependent/iPhonePlayer/PlayerState.h"
#include "PlatformDependent/iPhonePlayer/ScreenManager.h"
#include "PlatformDependent/iPhonePlayer/TouchInput.h"
#include "Runtime/Scripting/CoreScriptMethods.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/BaseClasses/IAudio.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/ModuleInterfaces.h"
#include "Runtime/Director/Core/DirectorPauseHook.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/PreloadManager/PreloadManager.h"
#include "Runtime/SceneManager/SceneManager.h"

namespace
{
int s_PlayerState = kPlayerRunning;
int s_Focus = 0;

CallbackArray1<bool> s_PauseStateCallbacks;
CallbackArray s_LowMemoryCallbacks;

void BroadcastBool(const MessageIdentifier& message, bool value)
{
    MessageData data;
    data.SetData(value, TypeOf<bool>());
    SendMessageToAllActiveGameObjects(message, data);
}
} // namespace

int PlayerGetState()
{
    return s_PlayerState;
}

void PlayerSetStateDirect(int state)
{
    s_PlayerState = state;
}

CallbackArray1<bool>& GetPlayerPauseStateCallbacks()
{
    return s_PauseStateCallbacks;
}

void PlayerSetState(int newState, bool notify)
{
    if (newState == s_PlayerState)
        return;
    // Paused cannot go straight to the intermediate state.
    if (newState == kPlayerStateOne && s_PlayerState == kPlayerPaused)
        return;
    if (GetBuildSettingsPtr() == nullptr)
        return;
    // The sounds and the playable graphs pause and resume with the player. The screen manager
    // hides the cursor and suppresses its lock while paused.
    const bool resuming = newState == kPlayerRunning;
    const bool paused = !resuming;
    if (IAudio* audio = GetIAudio())
        audio->SetApplicationPause(paused);
    SetDirectorPaused(paused);
    if (ScreenManager* screen = GetScreenManagerPtr())
    {
        if (newState == kPlayerPaused)
            screen->SetCursorShown(false);
        screen->SetCursorLockSuppressed(resuming, kCursorLockSuppressedWhilePaused);
    }
    s_PlayerState = newState;
    // The time spent paused is not a frame step.
    if (TimeManager* time = GetTimeManagerPtr())
        time->RestartFrameTiming();
    if (notify && (newState == kPlayerRunning || newState == kPlayerPaused))
        s_PauseStateCallbacks.Invoke(newState == kPlayerPaused);
}

void PlayerSetFocus(bool focused, bool force)
{
    if (ScreenManager* screen = GetScreenManagerPtr())
        screen->SetCursorLockSuppressed(focused, kCursorLockSuppressedWithoutFocus);
    if (GetBuildSettingsPtr() == nullptr)
        return;
    if (int(focused) == s_Focus && !force)
        return;
    s_Focus = int(focused);
    // Fingers down when focus goes are never lifted as far as the engine can tell.
    if (!focused)
        ResetTouchInput();
    // The scripts' focus handlers hear of the change before the game objects' messages.
    InvokeApplicationFocusChanged(focused);
    BroadcastBool(kOnApplicationFocus, focused);
}

int PlayerGetFocus()
{
    return s_Focus;
}

CallbackArray& GetPlayerLowMemoryCallbacks()
{
    return s_LowMemoryCallbacks;
}

void PlayerLowMemory()
{
    s_LowMemoryCallbacks.Invoke();
    // Then the scripts' low-memory handlers, when a scripting host runs them.
    InvokeApplicationLowMemory();
}

bool PlayerHandleQuit(bool force)
{
    if (GetPlayerSettings() == nullptr)
        return true;
    InputManager* input = GetInputManagerPtr();
    if (input != nullptr)
    {
        input->SetShouldQuit(true);
        input->SetShouldUnload(true);
        input->SetExitCode(0);
    }
    {
        MessageData data;
        SendMessageToAllActiveGameObjects(kOnApplicationQuit, data);
    }
    // The scripts' quit handlers may cancel a quit that is not forced; without a scripting host
    // nothing cancels, so the requests stay set.
    bool allowed = true;
    InvokeApplicationWantsToQuit(allowed);
    if (!allowed && !force && input != nullptr)
    {
        input->SetShouldQuit(false);
        input->SetShouldUnload(false);
    }
    const bool goesAhead = force || input == nullptr || input->GetShouldQuit() || input->GetShouldUnload();
    if (!goesAhead)
        return false;
    // The scripts hear that the quit goes ahead; the audio output shuts down. The cursor is given
    // back; loading stops, then every loaded scene goes.
    InvokeApplicationQuit();
    if (IAudio* audio = GetIAudio())
        audio->ShutdownOutput();
    if (ScreenManager* screen = GetScreenManagerPtr())
    {
        screen->ApplyCursorShown(true);
        screen->SetCursorShown(false);
        screen->SetCursorLockRequested(0);
        screen->SetCursorLockSuppressed(false, kCursorLockSuppressedWhilePaused);
    }
    StopPreloadManager();
    if (RuntimeSceneManager* scenes = GetSceneManagerPtr())
    {
        scenes->UnloadLoadingScenes();
        scenes->RemoveUnloadedScenes();
    }
    return true;
}
