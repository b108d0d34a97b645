/*
 * Holds one flag each for a display change, a pause and a resume, set by the Mark functions and
 * emptied by DeliverPlatformEvents. A flag does not count, so two pauses marked between frames
 * reach scripts as one. The flags have no lock.
 */
#include "PlatformDependent/iPhonePlayer/PlatformEvents.h"
#include "PlatformDependent/iPhonePlayer/ScreenShellHooks.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/Misc/GameObjectUtility.h"

namespace
{
bool s_DisplaysChanged = false;
bool s_PausePending = false;
bool s_ResumePending = false;
} // namespace

void MarkDisplaysChanged()
{
    s_DisplaysChanged = true;
}

void MarkPausePending()
{
    s_PausePending = true;
}

void MarkResumePending()
{
    s_ResumePending = true;
}

// A pause that is still pending stays and is delivered.
void CancelResumePending()
{
    s_ResumePending = false;
}

bool IsDisplaysChangedPending()
{
    return s_DisplaysChanged;
}

bool IsPausePending()
{
    return s_PausePending;
}

bool IsResumePending()
{
    return s_ResumePending;
}

namespace
{
void SendPause(bool paused)
{
    MessageData data;
    data.SetData(paused, TypeOf<bool>());
    SendMessageToAllActiveGameObjects(kOnApplicationPause, data);
}
} // namespace

void DeliverPlatformEvents()
{
    // Each is cleared before it is sent, so that a handler that marks again is heard next frame.
    if (s_DisplaysChanged)
    {
        s_DisplaysChanged = false;
        ShellHookDisplaysChanged();
    }
    if (s_PausePending)
    {
        s_PausePending = false;
        SendPause(true);
    }
    // Tested only after the pause went out: with both pending, scripts get true, then false, in
    // one call. A resume marked by a pause handler also goes out here.
    if (s_ResumePending)
    {
        s_ResumePending = false;
        SendPause(false);
    }
}
