#include "Runtime/Export/Debug/PlayerConnectionInternalBindings.h"

int32_t PlayerConnectionInternal_IsConnected()
{
    return 0;
}

void PlayerConnectionInternal_Initialize() {}

void PlayerConnectionInternal_RegisterInternal(osk::String*) {}

void PlayerConnectionInternal_UnregisterInternal(osk::String*) {}

void PlayerConnectionInternal_SendMessage(osk::String*, osk::Array*, int32_t) {}

int32_t PlayerConnectionInternal_TrySendMessage(osk::String*, osk::Array*, int32_t)
{
    return 0;
}

void PlayerConnectionInternal_PollInternal() {}

void PlayerConnectionInternal_DisconnectAll() {}
