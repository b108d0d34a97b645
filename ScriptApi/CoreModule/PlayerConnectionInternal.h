#pragma once
// The native side of the player connection as scripts reach it. PlayerConnectionNative is the
// interface of its eight operations, in slot order; TevraEngine.PlayerConnectionInternal
// implements it over the engine's internal calls, passing message identifiers as their text form.
// Sending with the empty identifier is refused before the engine is called.
#include <cstdint>
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "Platform/ScriptRuntime/Guid.h"

namespace TevraEngine
{
struct PlayerConnectionNative : osk::Object
{
    OSK_CLASS(osk::Object);

    void Initialize();
    bool IsConnected();
    void SendMessage(osk::Guid messageId, osk::Array* data, int32_t playerId);
    bool TrySendMessage(osk::Guid messageId, osk::Array* data, int32_t playerId);
    void Poll();
    void Register(osk::Guid messageId);
    void Unregister(osk::Guid messageId);
    void DisconnectAll();
};

struct PlayerConnectionInternal : osk::Object
{
    OSK_CLASS(osk::Object);

    static PlayerConnectionInternal* New();

    void Initialize();
    bool IsConnected();
    void SendMessage(osk::Guid messageId, osk::Array* data, int32_t playerId);
    bool TrySendMessage(osk::Guid messageId, osk::Array* data, int32_t playerId);
    void Poll();
    void Register(osk::Guid messageId);
    void Unregister(osk::Guid messageId);
    void DisconnectAll();

    // The bare externs of the internal calls.
    static int32_t IsConnectedInternal();
    static void InitializeInternal();
    static void RegisterInternal(osk::String* messageId);
    static void UnregisterInternal(osk::String* messageId);
    static void SendMessageInternal(osk::String* messageId, osk::Array* data, int32_t playerId);
    static int32_t TrySendMessageInternal(osk::String* messageId, osk::Array* data, int32_t playerId);
    static void PollInternal();
    static void DisconnectAllInternal();
};
} // namespace TevraEngine
