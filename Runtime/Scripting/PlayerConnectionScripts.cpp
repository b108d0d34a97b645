#include "Runtime/Scripting/PlayerConnectionScripts.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Network/PlayerConnection/PlayerConnection.h"
#include "Runtime/Scripting/CoreScriptMethodCalls.h"
#include "Runtime/Scripting/ScriptingManager.h"

namespace
{
namespace Proxy = Scripting::TevraEngine::Networking::PlayerConnection::PlayerConnectionProxy;

// Reports to the scripts while their assemblies are loaded; before that (and after) the events
// only reach the log.
class ScriptPlayerConnectionListener final : public PlayerConnectionListener
{
public:
    void OnPlayerConnected(int32_t playerId) override
    {
        if (ScriptsAreLoaded())
            Proxy::ConnectedCallbackInternal(playerId);
    }
    void OnPlayerDisconnected(int32_t playerId) override
    {
        if (ScriptsAreLoaded())
            Proxy::DisconnectedCallback(playerId);
    }
    void OnPlayerMessage(const PlayerConnectionMessageId& id, const uint8_t* payload, size_t size,
                         int32_t playerId) override
    {
        if (ScriptsAreLoaded())
            Proxy::MessageCallbackInternal(payload, size, playerId, FormatPlayerConnectionMessageId(id));
    }

private:
    static bool ScriptsAreLoaded() { return GetScriptingManagerPtr() != nullptr; }
};

ScriptPlayerConnectionListener s_ScriptListener;
} // namespace

bool InstallPlayerConnection()
{
    if (GetPlayerConnectionPtr() != nullptr)
        return GetPlayerConnectionPtr()->IsListening();
    PlayerConnection& connection = CreatePlayerConnection();
    if (!connection.ListenFromBootConfig())
    {
        DestroyPlayerConnection();
        return false;
    }
    connection.SetListener(&s_ScriptListener);
    SetPlayerLoopSystemFunction("EarlyUpdate/PollPlayerConnection", &PollPlayerConnection);
    return true;
}

void CleanupPlayerConnection()
{
    if (GetPlayerConnectionPtr() == nullptr)
        return;
    SetPlayerLoopSystemFunction("EarlyUpdate/PollPlayerConnection", nullptr);
    DestroyPlayerConnection();
}

PlayerConnectionListener& GetScriptPlayerConnectionListener()
{
    return s_ScriptListener;
}

void PollPlayerConnection()
{
    if (PlayerConnection* connection = GetPlayerConnectionPtr())
        connection->Poll(0);
}
