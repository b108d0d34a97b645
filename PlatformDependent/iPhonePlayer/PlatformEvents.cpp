#include "PlatformDependent/iPhonePlayer/PlatformEvents.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/Misc/GameObjectUtility.h"

namespace
{
bool s_PausePending = false;
bool s_ResumePending = false;
} // namespace

void MarkPausePending()
{
    s_PausePending = true;
}

void MarkResumePending()
{
    s_ResumePending = true;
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
    // Cleared before sending, so that a handler that marks again is heard next frame.
    if (s_PausePending)
    {
        s_PausePending = false;
        SendPause(true);
    }
    if (s_ResumePending)
    {
        s_ResumePending = false;
        SendPause(false);
    }
}
