/*
 * Relays between script handlers and the engine's player connection. Register files a handler
 * under its message identifier in PlayerConnectionEvents and tells the engine only when the
 * identifier has no record yet. Incoming traffic runs the other way: the static callbacks fetch
 * the shared instance, MessageCallbackInternal copies the raw payload into a script array, and
 * DispatchMessage or a player event runs the handlers. Outgoing calls go through the
 * PlayerConnectionNative interface. WaitForMessage joins both directions: it registers a temporary
 * handler and polls until that handler has run or the time is up.
 */
#include "ScriptApi/CoreModule/PlayerConnection.h"
#include <algorithm>
#include <chrono>
#include <cstring>
#include <limits>
#include "Platform/ScriptRuntime/Collector.h"
#include "Platform/ScriptRuntime/ScriptException.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"
#include "ScriptApi/CoreModule/Debug.h"

namespace TevraEngine::Networking::PlayerConnection
{
namespace
{
constexpr const char kPlayerConnectionNamespace[] = "TevraEngine.Networking.PlayerConnection";
constexpr int32_t kInstanceHideFlags = 61;
constexpr const char kEmptyIdMessage[] = "Cannot register a handler for an empty message identifier.";
constexpr const char kEmptyIdParameter[] = "messageId";
constexpr const char kNoSubscriberText[] = "No actions found for messageId: ";

// Serves both the field declarations and the event allocation in PlayerConnectionEvents::New, so
// the declared type and the allocated one cannot drift apart.
osk::Class* PlayerEventClass()
{
    return Events::GetTevraEventClass({osk::Corlib().int32});
}
osk::Class* MessageEventClass()
{
    return Events::GetTevraEventClass({PlayerMessageArgs::GetClass()});
}
// The handlers: TevraAction<int> for players, TevraAction<PlayerMessageArgs> for messages.
osk::Class* PlayerActionClass()
{
    return Events::GetListenerActionClass({osk::Corlib().int32});
}
osk::Class* MessageActionClass()
{
    return Events::GetListenerActionClass({PlayerMessageArgs::GetClass()});
}
osk::Class* PlayerIdListClass()
{
    return osk::GetListClass(osk::Corlib().int32);
}
osk::Class* SubscriberListClass()
{
    return osk::GetListClass(MessageSubscribers::GetClass());
}
osk::Class* PayloadArrayClass()
{
    return osk::GetArrayClass(osk::Corlib().byte, 1);
}

// Register, Send and TrySend call this first, so an empty identifier raises before a record is
// made or the engine is reached.
void RequireListenableMessageId(const osk::Guid& messageId)
{
    if (messageId.IsEmpty())
        osk::RaiseArgumentException(kEmptyIdMessage, kEmptyIdParameter);
}

MessageSubscribers* SubscriberAt(osk::ListObject* list, int32_t index)
{
    // The list slot holds a reference, so the slot address needs one more dereference to give the
    // record. Callers keep the index within the list's size.
    return *static_cast<MessageSubscribers**>(osk::ListElementAddress(list, index));
}

// The first record of the identifier, or -1.
int32_t FindSubscriber(PlayerConnectionEvents* events, const osk::Guid& messageId)
{
    osk::ListObject* list = events->m_Subscribers;
    for (int32_t i = 0; i < list->size; ++i)
    {
        // The record's identifier is parsed from text at each step, so a lookup costs one parse
        // for every record up to the match.
        if (MessageSubscribers::get_MessageTypeId(SubscriberAt(list, i)) == messageId)
            return i;
    }
    return -1;
}

void InvokePlayerEvent(Events::TevraEvent* event, int32_t playerId)
{
    // Event arguments are passed as an array of pointers. A value type such as this int goes in by
    // address, while an object reference goes in as itself, as in DispatchMessage.
    void* arguments[] = {&playerId};
    Events::TevraEvent::Invoke(event, arguments);
}

// Gives the calls below a connection that is known not to be null, raising the script's null
// reference exception otherwise.
PlayerConnectionNative* NativeConnection()
{
    PlayerConnectionNative* native = PlayerConnection::GetNativeConnection();
    if (native == nullptr)
        osk::RaiseNullReferenceException();
    return native;
}

PlayerConnection* ConnectionInstance()
{
    PlayerConnection* instance = PlayerConnection::GetInstance();
    if (instance == nullptr)
        osk::RaiseNullReferenceException();
    return instance;
}
} // namespace

PlayerMessageArgs* PlayerMessageArgs::New(int32_t playerId, osk::Array* data)
{
    auto* args = static_cast<PlayerMessageArgs*>(osk::AllocateObject(GetClass()));
    args->playerId = playerId;
    args->data = data;
    return args;
}

OSK_DEFINE_CLASS(PlayerMessageArgs, kCoreModuleImageName, kPlayerConnectionNamespace)
{
    OSK_FIELD(playerId);
    OSK_FIELD(data, osk::TypeIs(PayloadArrayClass));
}

MessageSubscribers* MessageSubscribers::New(osk::Guid messageId)
{
    auto* record = static_cast<MessageSubscribers*>(osk::AllocateObject(GetClass()));
    set_MessageTypeId(record, messageId);
    // The count starts at 0 because AddSubscriber raises it right after creation, for a new record
    // and a found one alike.
    record->m_SubscriberCount = 0;
    record->m_MessageEvent = Events::NewTevraEvent(MessageEventClass());
    return record;
}

osk::Guid MessageSubscribers::get_MessageTypeId(MessageSubscribers* self)
{
    return osk::ParseGuid(self->m_MessageTypeId);
}

void MessageSubscribers::set_MessageTypeId(MessageSubscribers* self, osk::Guid value)
{
    // Text is the only stored form of the identifier; get_MessageTypeId must be able to parse back
    // whatever is written here.
    self->m_MessageTypeId = osk::GuidToString(value);
}

OSK_DEFINE_CLASS(MessageSubscribers, kCoreModuleImageName, kPlayerConnectionNamespace)
{
    using osk::kPrivate;
    d.NestedIn<PlayerConnectionEvents>();
    OSK_FIELD(m_MessageTypeId, kPrivate);
    OSK_FIELD(m_SubscriberCount);
    // The C++ field type does not name the event's argument, so the closed generic type is given
    // to the declaration separately.
    OSK_FIELD(m_MessageEvent, osk::TypeIs(MessageEventClass));
    OSK_METHOD(get_MessageTypeId, osk::kReceiverFirst);
    OSK_METHOD(set_MessageTypeId, osk::kReceiverFirst, "value");
}

PlayerConnectionEvents* PlayerConnectionEvents::New()
{
    auto* events = static_cast<PlayerConnectionEvents*>(osk::AllocateObject(GetClass()));
    events->m_Subscribers = osk::NewList(SubscriberListClass());
    events->m_ConnectedEvent = Events::NewTevraEvent(PlayerEventClass());
    events->m_DisconnectedEvent = Events::NewTevraEvent(PlayerEventClass());
    return events;
}

void PlayerConnectionEvents::DispatchMessage(PlayerConnectionEvents* self, osk::Guid messageId, osk::Array* data,
                                             int32_t playerId)
{
    osk::ListObject* list = self->m_Subscribers;
    // The matching records, taken before any handler runs (a handler may change the list).
    osk::ListObject* selected = osk::NewList(SubscriberListClass());
    for (int32_t i = 0; i < list->size; ++i)
    {
        MessageSubscribers* record = SubscriberAt(list, i);
        // ListAdd takes the address of the element, here the address of the local reference and
        // not the record itself.
        if (MessageSubscribers::get_MessageTypeId(record) == messageId)
            osk::ListAdd(selected, &record);
    }
    // A message without a matching record is logged as an error and dropped; nothing is raised to
    // the caller, and no argument object is made.
    if (selected->size == 0)
    {
        const std::string text = std::string(kNoSubscriberText) + osk::ToUtf8(osk::GuidToString(messageId));
        Debug::LogError(osk::NewString(text.c_str()));
        return;
    }
    // One argument object is shared by all handlers of the message, so a change one handler makes
    // to it is seen by those that run later.
    PlayerMessageArgs* args = PlayerMessageArgs::New(playerId, data);
    for (int32_t i = 0; i < selected->size; ++i)
    {
        void* arguments[] = {args};
        // The record comes from the selected list, so it is still invoked when an earlier handler
        // has removed it from m_Subscribers.
        Events::TevraEvent::Invoke(SubscriberAt(selected, i)->m_MessageEvent, arguments);
    }
}

Events::TevraEvent* PlayerConnectionEvents::AddSubscriber(PlayerConnectionEvents* self, osk::Guid messageId)
{
    // Reusing the first matching record keeps one record per identifier on this path; a second
    // registration only raises the count.
    const int32_t found = FindSubscriber(self, messageId);
    MessageSubscribers* record = found >= 0 ? SubscriberAt(self->m_Subscribers, found) : nullptr;
    if (record == nullptr)
    {
        record = MessageSubscribers::New(messageId);
        osk::ListAdd(self->m_Subscribers, &record);
    }
    record->m_SubscriberCount += 1;
    return record->m_MessageEvent;
}

void PlayerConnectionEvents::RemoveSubscriber(PlayerConnectionEvents* self, osk::Guid messageId,
                                              osk::Delegate* callback)
{
    const int32_t found = FindSubscriber(self, messageId);
    if (found < 0)
        return;
    MessageSubscribers* record = SubscriberAt(self->m_Subscribers, found);
    // The count follows registrations, not distinct handlers. With two registrations the first
    // removal leaves 1 and keeps the record; the second brings it to 0 and the record goes.
    record->m_SubscriberCount -= 1;
    Events::TevraEvent::Unsubscribe(record->m_MessageEvent, callback);
    // The index found above is still valid here because nothing in between adds to or removes from
    // m_Subscribers.
    if (record->m_SubscriberCount <= 0)
        osk::ListRemoveAt(self->m_Subscribers, found);
}

// Register asks this before adding and Unregister after removing, which is how each detects the
// change between no record and one.
bool PlayerConnectionEvents::HasSubscriber(PlayerConnectionEvents* self, osk::Guid messageId)
{
    return FindSubscriber(self, messageId) >= 0;
}

OSK_DEFINE_CLASS(PlayerConnectionEvents, kCoreModuleImageName, kPlayerConnectionNamespace)
{
    d.Serializable();
    OSK_FIELD(m_Subscribers, osk::TypeIs(SubscriberListClass));
    OSK_FIELD(m_ConnectedEvent, osk::TypeIs(PlayerEventClass));
    OSK_FIELD(m_DisconnectedEvent, osk::TypeIs(PlayerEventClass));
    OSK_METHOD(DispatchMessage, osk::kReceiverFirst, "messageId", osk::Param("data", PayloadArrayClass), "playerId");
    OSK_METHOD(AddSubscriber, osk::kReceiverFirst, "messageId", osk::TypeIs(MessageEventClass));
    OSK_METHOD(RemoveSubscriber, osk::kReceiverFirst, "messageId", osk::Param("callback", MessageActionClass));
}

void MessageWait::OnMessage(PlayerMessageArgs*)
{
    // The message content is ignored; WaitForMessage only needs to know that one arrived. Nothing
    // sets the flag back, so further messages during the same poll do no harm.
    msgReceived = true;
}

OSK_DEFINE_CLASS(MessageWait, kCoreModuleImageName, kPlayerConnectionNamespace)
{
    d.NestedIn<PlayerConnection>();
    d.Sealed();
    OSK_FIELD(msgReceived);
    OSK_METHOD(OnMessage, "args");
}

PlayerConnectionNative* PlayerConnection::s_NativeConnection = nullptr;
PlayerConnection* PlayerConnection::s_Instance = nullptr;

void PlayerConnection::Ctor(PlayerConnection* self)
{
    // The events and the player list are created before the base constructor runs, so they already
    // exist for whatever that constructor sets off.
    self->m_Events = PlayerConnectionEvents::New();
    self->m_ConnectedPlayers = osk::NewList(PlayerIdListClass());
    ScriptableObject::Ctor(self);
}

PlayerConnection* PlayerConnection::GetInstance()
{
    // The comparison goes through the engine object's own equality operator and not a bare pointer
    // test, so that operator decides when a new instance is needed.
    if (Object::op_Equality(s_Instance, nullptr))
        return CreateInstance();
    return s_Instance;
}

PlayerConnection* PlayerConnection::CreateInstance()
{
    // The static is set before the flags are applied, and the null check then covers a creation
    // that yielded nothing.
    osk::StoreReference(&s_Instance, ScriptableObject::CreateInstance<PlayerConnection>());
    if (s_Instance == nullptr)
        osk::RaiseNullReferenceException();
    Object::set_hideFlags(s_Instance, kInstanceHideFlags);
    return s_Instance;
}

PlayerConnectionNative* PlayerConnection::GetNativeConnection()
{
    if (s_NativeConnection != nullptr)
        return s_NativeConnection;
    // With the static null, each call makes a new object. That loses nothing, since
    // PlayerConnectionInternal has no fields and forwards to the engine. The cast is a
    // reinterpret_cast because the two structs are unrelated in C++; only the class declaration
    // states that one implements the other.
    return reinterpret_cast<PlayerConnectionNative*>(PlayerConnectionInternal::New());
}

bool PlayerConnection::IsConnected(PlayerConnection*)
{
    return osk::CallVirtual<&PlayerConnectionNative::IsConnected>(NativeConnection());
}

void PlayerConnection::OnEnable()
{
    if (m_IsInitialized)
        return;
    // The flag is set before the engine call, so an OnEnable that arrives during initialization
    // returns at once instead of initializing again.
    m_IsInitialized = true;
    osk::CallVirtual<&PlayerConnectionNative::Initialize>(NativeConnection());
}

void PlayerConnection::Register(PlayerConnection* self, osk::Guid messageId, osk::Delegate* callback)
{
    RequireListenableMessageId(messageId);
    // This test must come before AddSubscriber, which creates the record and would make it true
    // every time. Two registrations of one identifier thus reach the engine once and leave a count
    // of 2.
    if (!PlayerConnectionEvents::HasSubscriber(self->m_Events, messageId))
        osk::CallVirtual<&PlayerConnectionNative::Register>(NativeConnection(), messageId);
    Events::TevraEvent* event = PlayerConnectionEvents::AddSubscriber(self->m_Events, messageId);
    Events::TevraEvent::Subscribe(event, callback);
}

void PlayerConnection::Unregister(PlayerConnection* self, osk::Guid messageId, osk::Delegate* callback)
{
    // The removal comes first so that the test below sees the result: while other registrations
    // hold the record, the engine keeps delivering the identifier.
    PlayerConnectionEvents::RemoveSubscriber(self->m_Events, messageId, callback);
    if (!PlayerConnectionEvents::HasSubscriber(self->m_Events, messageId))
        osk::CallVirtual<&PlayerConnectionNative::Unregister>(NativeConnection(), messageId);
}

void PlayerConnection::RegisterConnectedHandler(PlayerConnection* self, osk::Delegate* callback)
{
    // Players already connected are replayed to the new handler before it is subscribed, so it
    // learns of them without waiting for another connection. With players 3 and 5 in the list it
    // is called with 3, then 5.
    osk::ListObject* players = self->m_ConnectedPlayers;
    for (int32_t i = 0; i < players->size; ++i)
    {
        // The null check sits inside the loop, so a null callback raises here only when at least
        // one player is connected; with an empty list it goes on to Subscribe.
        if (callback == nullptr)
            osk::RaiseNullReferenceException();
        int32_t playerId = *static_cast<int32_t*>(osk::ListElementAddress(players, i));
        void* arguments[] = {&playerId};
        osk::InvokeDelegate(callback, arguments, nullptr);
    }
    Events::TevraEvent::Subscribe(self->m_Events->m_ConnectedEvent, callback);
}

void PlayerConnection::RegisterDisconnectedHandler(PlayerConnection* self, osk::Delegate* callback)
{
    Events::TevraEvent::Subscribe(self->m_Events->m_DisconnectedEvent, callback);
}

void PlayerConnection::Send(PlayerConnection*, osk::Guid messageId, osk::Array* data)
{
    RequireListenableMessageId(messageId);
    osk::CallVirtual<&PlayerConnectionNative::SendMessage>(NativeConnection(), messageId, data, 0);
}

bool PlayerConnection::TrySend(PlayerConnection*, osk::Guid messageId, osk::Array* data)
{
    RequireListenableMessageId(messageId);
    // Unlike Send, this hands the engine's verdict back to the caller.
    return osk::CallVirtual<&PlayerConnectionNative::TrySendMessage>(NativeConnection(), messageId, data, 0);
}

bool PlayerConnection::WaitForMessage(PlayerConnection* self, osk::Guid messageId, int32_t timeoutMs)
{
    auto* wait = static_cast<MessageWait*>(osk::AllocateObject(MessageWait::GetClass()));
    // The same delegate object is kept for both Register and Unregister, so the removal names
    // exactly the handler that was added.
    osk::Delegate* handler =
        osk::NewDelegate(MessageActionClass(), wait, osk::detail::HandlerMethod<&MessageWait::OnMessage>());
    const auto start = std::chrono::system_clock::now();
    // The handler is registered before the first poll; a message delivered by that poll would
    // otherwise find no record for this wait.
    Register(self, messageId, handler);
    for (;;)
    {
        // Ticks of 100 ns, as milliseconds, clamped as the class library's time spans are.
        const int64_t ticks = (std::chrono::system_clock::now() - start) / std::chrono::nanoseconds(100);
        // One tick is 0.0001 ms, so 25,000,000 ticks give 2500 ms.
        const double elapsed = std::clamp(static_cast<double>(ticks) * 0.0001, -922337203685477.0, 922337203685477.0);
        // Reaching the limit exactly counts as timed out. The test comes before the poll, so a
        // message delivered by the last poll still makes the result true even if the time ran out
        // meanwhile. A timeout of 0 or less normally ends the wait without polling.
        if (!(static_cast<double>(timeoutMs) > elapsed) || wait->msgReceived)
        {
            Unregister(self, messageId, handler);
            return wait->msgReceived;
        }
        // Polling is what lets the engine call back into MessageCallbackInternal on this thread,
        // and so what can set the flag. The loop does not sleep between polls.
        osk::CallVirtual<&PlayerConnectionNative::Poll>(NativeConnection());
    }
}

void PlayerConnection::DisconnectAll(PlayerConnection*)
{
    osk::CallVirtual<&PlayerConnectionNative::DisconnectAll>(NativeConnection());
}

void PlayerConnection::MessageCallbackInternal(intptr_t data, uint64_t size, int32_t playerId, osk::String* messageId)
{
    PlayerConnection* instance = ConnectionInstance();
    osk::Array* payload = nullptr;
    // An empty message leaves the payload null, so handlers must test data before reading its
    // length.
    if (size != 0)
    {
        // The array length is signed, so a size above 2^63 - 1 is refused before the cast could
        // turn it negative.
        if (size > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))
            osk::RaiseOverflowException();
        payload = osk::NewArray(osk::Corlib().byte, static_cast<int64_t>(size));
        // The handlers get a copy and so do not depend on how long the engine keeps its buffer.
        memcpy(osk::ArrayElements<uint8_t>(payload), reinterpret_cast<const void*>(data), size);
    }
    PlayerConnectionEvents::DispatchMessage(instance->m_Events, osk::ParseGuid(messageId), payload, playerId);
}

void PlayerConnection::ConnectedCallbackInternal(int32_t playerId)
{
    PlayerConnection* instance = ConnectionInstance();
    // The player is listed before the event fires, so handlers find the list up to date, and one
    // registered from inside a handler has this player replayed to it.
    osk::ListAdd(instance->m_ConnectedPlayers, &playerId);
    InvokePlayerEvent(instance->m_Events->m_ConnectedEvent, playerId);
}

void PlayerConnection::DisconnectedCallback(int32_t playerId)
{
    PlayerConnection* instance = ConnectionInstance();
    osk::ListObject* players = instance->m_ConnectedPlayers;
    for (int32_t i = 0; i < players->size; ++i)
    {
        if (*static_cast<int32_t*>(osk::ListElementAddress(players, i)) == playerId)
        {
            // Only the first matching entry is removed, and the loop stops there, as the later
            // entries have moved down by one.
            osk::ListRemoveAt(players, i);
            break;
        }
    }
    // The event fires whether or not the player was found in the list.
    InvokePlayerEvent(instance->m_Events->m_DisconnectedEvent, playerId);
}

OSK_DEFINE_CLASS(PlayerConnection, kCoreModuleImageName, kPlayerConnectionNamespace)
{
    using osk::kPrivate;
    using osk::kReceiverFirst;
    OSK_FIELD(m_Events, kPrivate);
    OSK_FIELD(m_ConnectedPlayers, kPrivate, osk::TypeIs(PlayerIdListClass));
    OSK_FIELD(m_IsInitialized, kPrivate);
    OSK_FIELD(s_NativeConnection, kPrivate);
    OSK_FIELD(s_Instance, kPrivate);
    OSK_METHOD_NAMED(".ctor", Ctor, kReceiverFirst);
    OSK_METHOD(GetInstance, kPrivate);
    OSK_METHOD(CreateInstance, kPrivate);
    OSK_METHOD(GetNativeConnection, kPrivate);
    OSK_METHOD(IsConnected, kReceiverFirst);
    OSK_MESSAGE(OnEnable);
    OSK_METHOD(Register, kReceiverFirst, "messageId", osk::Param("callback", MessageActionClass));
    OSK_METHOD(Unregister, kReceiverFirst, "messageId", osk::Param("callback", MessageActionClass));
    OSK_METHOD(RegisterConnectedHandler, kReceiverFirst, osk::Param("callback", PlayerActionClass));
    OSK_METHOD(RegisterDisconnectedHandler, kReceiverFirst, osk::Param("callback", PlayerActionClass));
    OSK_METHOD(Send, kReceiverFirst, "messageId", osk::Param("data", PayloadArrayClass));
    OSK_METHOD(TrySend, kReceiverFirst, "messageId", osk::Param("data", PayloadArrayClass));
    // Scripts see this parameter as "timeout"; its unit is milliseconds.
    OSK_METHOD(WaitForMessage, kReceiverFirst, "messageId", "timeout");
    OSK_METHOD(DisconnectAll, kReceiverFirst);
    // The buffer address is a plain integer in C++, so its script type is named explicitly as
    // IntPtr.
    OSK_METHOD(MessageCallbackInternal, osk::Param("data", osk::IntPtrClass), "size", "playerId", "messageId",
               kPrivate);
    OSK_METHOD(ConnectedCallbackInternal, "playerId", kPrivate);
    OSK_METHOD(DisconnectedCallback, "playerId", kPrivate);
}
} // namespace TevraEngine::Networking::PlayerConnection
