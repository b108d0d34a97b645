#pragma once
// TevraEngine.Networking.PlayerConnection: the script side of the debug connection between the
// running player and a development host. Scripts subscribe handlers to messages by 128-bit
// identifier, send payloads, wait for a message and follow the connected players; the engine
// calls the three static callbacks from its polls, on the main thread. One instance, made on
// first need and hidden (hide flags 61).
#include <cstdint>
#include "Platform/ScriptRuntime/Collections.h"
#include "Platform/ScriptRuntime/Guid.h"
#include "ScriptApi/CoreModule/PlayerConnectionInternal.h"
#include "ScriptApi/CoreModule/ScriptableObject.h"
#include "ScriptApi/CoreModule/TevraEvent.h"

namespace TevraEngine::Networking::PlayerConnection
{
// What a message handler receives: the sender and the payload (null for an empty message).
struct PlayerMessageArgs : osk::Object
{
    OSK_CLASS(osk::Object);
    int32_t playerId;
    osk::Ref<osk::Array> data;

    static PlayerMessageArgs* New(int32_t playerId, osk::Array* data);
};

// The handlers of one message identifier, and how many registrations hold it.
struct MessageSubscribers : osk::Object
{
    OSK_CLASS(osk::Object);
    osk::Ref<osk::String> m_MessageTypeId; // the identifier's text form
    int32_t m_SubscriberCount;
    osk::Ref<Events::TevraEvent> m_MessageEvent; // TevraEvent<PlayerMessageArgs>

    static MessageSubscribers* New(osk::Guid messageId);
    // The identifier, read from its text on every call, written as text.
    static osk::Guid get_MessageTypeId(MessageSubscribers* self);
    static void set_MessageTypeId(MessageSubscribers* self, osk::Guid value);
};

struct PlayerConnectionEvents : osk::Object
{
    OSK_CLASS(osk::Object);
    osk::Ref<osk::ListObject> m_Subscribers;          // List<MessageSubscribers>
    osk::Ref<Events::TevraEvent> m_ConnectedEvent;    // TevraEvent<int>
    osk::Ref<Events::TevraEvent> m_DisconnectedEvent; // TevraEvent<int>

    static PlayerConnectionEvents* New();
    static void DispatchMessage(PlayerConnectionEvents* self, osk::Guid messageId, osk::Array* data, int32_t playerId);
    // The message event of the identifier's record (made when missing), its count raised by one.
    static Events::TevraEvent* AddSubscriber(PlayerConnectionEvents* self, osk::Guid messageId);
    static void RemoveSubscriber(PlayerConnectionEvents* self, osk::Guid messageId, osk::Delegate* callback);
    static bool HasSubscriber(PlayerConnectionEvents* self, osk::Guid messageId);
};

// The captured flag of a wait for one message.
struct MessageWait : osk::Object
{
    OSK_CLASS(osk::Object);
    bool msgReceived;

    void OnMessage(PlayerMessageArgs* args);
};

struct PlayerConnection : ScriptableObject
{
    OSK_CLASS(ScriptableObject);
    osk::Ref<PlayerConnectionEvents> m_Events;
    osk::Ref<osk::ListObject> m_ConnectedPlayers; // List<int>, in connection order
    bool m_IsInitialized;

    static PlayerConnectionNative* s_NativeConnection; // nothing in the program sets it
    static PlayerConnection* s_Instance;

    static void Ctor(PlayerConnection* self);
    static PlayerConnection* GetInstance();
    static PlayerConnection* CreateInstance();
    static PlayerConnectionNative* GetNativeConnection();

    static bool IsConnected(PlayerConnection* self);
    void OnEnable();
    static void Register(PlayerConnection* self, osk::Guid messageId, osk::Delegate* callback);
    static void Unregister(PlayerConnection* self, osk::Guid messageId, osk::Delegate* callback);
    static void RegisterConnectedHandler(PlayerConnection* self, osk::Delegate* callback);
    static void RegisterDisconnectedHandler(PlayerConnection* self, osk::Delegate* callback);
    static void Send(PlayerConnection* self, osk::Guid messageId, osk::Array* data);
    static bool TrySend(PlayerConnection* self, osk::Guid messageId, osk::Array* data);
    static bool WaitForMessage(PlayerConnection* self, osk::Guid messageId, int32_t timeoutMs);
    static void DisconnectAll(PlayerConnection* self);

    // Called by the engine.
    static void MessageCallbackInternal(intptr_t data, uint64_t size, int32_t playerId, osk::String* messageId);
    static void ConnectedCallbackInternal(int32_t playerId);
    static void DisconnectedCallback(int32_t playerId);
};
static_assert(sizeof(PlayerConnection) > sizeof(ScriptableObject), "the fields follow the engine object's");
} // namespace TevraEngine::Networking::PlayerConnection
