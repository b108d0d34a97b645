/*
 * Gives scripts access to the player connection. Calls that name a message check its identifier
 * first and test the connection pointer afterwards, so a null or malformed identifier is reported
 * even while no connection exists. The two send calls share one helper and differ only in whether
 * its result reaches the script.
 */
#include "Runtime/Export/Debug/PlayerConnectionInternalBindings.h"
#include <string>
#include "Platform/ScriptRuntime/ScriptException.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Network/PlayerConnection/PlayerConnection.h"

namespace
{
// How long the script-side wait lets one poll sleep for the sockets.
constexpr int kScriptPollTimeoutMs = 1;

// Fills id and returns true, or logs an error and returns false for text that doesn't parse, so id
// may be used only after true. A null string raises instead of returning.
bool ReadMessageId(osk::String* messageId, PlayerConnectionMessageId& id)
{
    if (messageId == nullptr)
        osk::RaiseArgumentNullException("messageId");
    const std::string text = osk::ToUtf8(messageId);
    FAIL_IF_V(!ParsePlayerConnectionMessageId(text.data(), text.size(), id), false,
              "Player connection: \"%s\" is not a message identifier", text.c_str());
    return true;
}

// False covers a malformed identifier, a missing connection and a send that the connection itself
// turns down.
bool SendTo(osk::String* messageId, osk::Array* data, int32_t playerId)
{
    PlayerConnectionMessageId id;
    if (!ReadMessageId(messageId, id))
        return false;
    PlayerConnection* connection = GetPlayerConnectionPtr();
    if (connection == nullptr)
        return false;
    // A null array isn't an error: it is sent as a message without content, with a null pointer
    // and size 0.
    const uint8_t* bytes = data != nullptr ? osk::ArrayElements<uint8_t>(data) : nullptr;
    const size_t size = data != nullptr ? static_cast<size_t>(data->length) : 0;
    return connection->Send(id, bytes, size, playerId);
}
} // namespace

int32_t PlayerConnectionInternal_IsConnected()
{
    const PlayerConnection* connection = GetPlayerConnectionPtr();
    return connection != nullptr && connection->IsConnected() ? 1 : 0;
}

void PlayerConnectionInternal_Initialize()
{
    if (PlayerConnection* connection = GetPlayerConnectionPtr())
        connection->ListenFromBootConfig();
}

void PlayerConnectionInternal_RegisterInternal(osk::String* messageId)
{
    PlayerConnectionMessageId id;
    PlayerConnection* connection = GetPlayerConnectionPtr();
    // ReadMessageId stands first in the condition so that it runs, and can raise or log, even when
    // connection is null.
    if (ReadMessageId(messageId, id) && connection != nullptr)
        connection->Register(id);
}

void PlayerConnectionInternal_UnregisterInternal(osk::String* messageId)
{
    PlayerConnectionMessageId id;
    PlayerConnection* connection = GetPlayerConnectionPtr();
    if (ReadMessageId(messageId, id) && connection != nullptr)
        connection->Unregister(id);
}

void PlayerConnectionInternal_SendMessage(osk::String* messageId, osk::Array* data, int32_t playerId)
{
    // The result is dropped here; a script that has to know whether the message was accepted uses
    // the Try variant.
    SendTo(messageId, data, playerId);
}

int32_t PlayerConnectionInternal_TrySendMessage(osk::String* messageId, osk::Array* data, int32_t playerId)
{
    return SendTo(messageId, data, playerId) ? 1 : 0;
}

void PlayerConnectionInternal_PollInternal()
{
    if (PlayerConnection* connection = GetPlayerConnectionPtr())
        connection->Poll(kScriptPollTimeoutMs);
}

void PlayerConnectionInternal_DisconnectAll()
{
    if (PlayerConnection* connection = GetPlayerConnectionPtr())
        connection->DisconnectAll();
}
