#pragma once
// Internal-call bodies of TevraEngine.PlayerConnectionInternal. This build has no player
// connection: the bodies only take their arguments, nothing is sent or received, and the
// queries answer false.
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
