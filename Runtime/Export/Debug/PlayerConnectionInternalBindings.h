#pragma once
// Internal-call bodies of TevraEngine.PlayerConnectionInternal, over the player's connection
// (Runtime/Network/PlayerConnection). While the connection is off (no connection made) they take
// their arguments and do nothing, and the queries answer false. A message identifier that is not
// a GUID text is refused with an error and nothing is sent or registered.
#include <cstdint>
#include "Platform/ScriptRuntime/ScriptObject.h"

int32_t PlayerConnectionInternal_IsConnected();
void PlayerConnectionInternal_Initialize();
void PlayerConnectionInternal_RegisterInternal(osk::String* messageId);
void PlayerConnectionInternal_UnregisterInternal(osk::String* messageId);
void PlayerConnectionInternal_SendMessage(osk::String* messageId, osk::Array* data, int32_t playerId);
int32_t PlayerConnectionInternal_TrySendMessage(osk::String* messageId, osk::Array* data, int32_t playerId);
void PlayerConnectionInternal_PollInternal();
void PlayerConnectionInternal_DisconnectAll();
