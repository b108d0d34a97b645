#include "PlatformDependent/iPhonePlayer/PlayerState.h"
#include "PlatformDependent/iPhonePlayer/ScreenManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/BaseClasses/MessageHandler.h"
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
    // The audio module and the director pause and resume with the player once they are part of
    // it. The screen manager hides the cursor and suppresses its lock while paused.
    const bool resuming = newState == kPlayerRunning;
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
    // Touch input is reset on losing focus, and scripts hear of the change first, once input
    // and scripts run in the player.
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
    // Scripts hear of it through their own callback once a scripting host runs them.
    s_LowMemoryCallbacks.Invoke();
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
    // Scripts may refuse a quit that is not forced; without a scripting host nothing refuses,
    // so the requests stay set.
    const bool goesAhead = force || input == nullptr || input->GetShouldQuit() || input->GetShouldUnload();
    if (!goesAhead)
        return false;
    // Scripts hear of the quit and the audio output shuts down once those run in the player. The
    // cursor is given back; loading stops, then every loaded scene goes.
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
