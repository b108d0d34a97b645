/*
 * Carries the script-side connection interface over to the engine's internal calls. An instance
 * method checks or converts its arguments, turning identifiers into text, then calls a static
 * extern, which resolves its internal call by name and runs it. The object itself holds no state,
 * so any instance serves as well as another. The class declarations at the end of each part tell
 * the script runtime about the interface and its implementation.
 */
#include "ScriptApi/CoreModule/PlayerConnectionInternal.h"
#include "Platform/ScriptRuntime/ScriptException.h"
#include "ScriptApi/CoreModule/BindingFrame.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"

namespace TevraEngine
{
namespace
{
// The strings name each engine function with its full script signature and are what the lookup
// goes by, so a change to a name or parameter list must be matched on the engine side. Boolean
// results come back as int32_t and are compared with 0 by the callers.
InternalCall<int32_t (*)()> s_IsConnected("TevraEngine.PlayerConnectionInternal::IsConnected()");
InternalCall<void (*)()> s_Initialize("TevraEngine.PlayerConnectionInternal::Initialize()");
InternalCall<void (*)(osk::String*)>
    s_Register("TevraEngine.PlayerConnectionInternal::RegisterInternal(System.String)");
InternalCall<void (*)(osk::String*)>
    s_Unregister("TevraEngine.PlayerConnectionInternal::UnregisterInternal(System.String)");
InternalCall<void (*)(osk::String*, osk::Array*, int32_t)>
    s_SendMessage("TevraEngine.PlayerConnectionInternal::SendMessage(System.String,System.Byte[],System.Int32)");
InternalCall<int32_t (*)(osk::String*, osk::Array*, int32_t)>
    s_TrySendMessage("TevraEngine.PlayerConnectionInternal::TrySendMessage(System.String,System.Byte[],System.Int32)");
InternalCall<void (*)()> s_Poll("TevraEngine.PlayerConnectionInternal::PollInternal()");
InternalCall<void (*)()> s_DisconnectAll("TevraEngine.PlayerConnectionInternal::DisconnectAll()");

constexpr const char kEmptyMessageId[] = "Cannot send a message with an empty message identifier.";

// Guards both send paths for callers that use the interface directly; PlayerConnection::Send and
// TrySend have already refused the empty identifier by then.
void RequireSendableMessageId(const osk::Guid& messageId)
{
    if (messageId.IsEmpty())
        osk::RaiseArgumentException(kEmptyMessageId);
}

osk::Class* MessageDataClass()
{
    return osk::GetArrayClass(osk::Corlib().byte, 1);
}
} // namespace

OSK_DEFINE_CLASS(PlayerConnectionNative, kCoreModuleImageName, "TevraEngine")
{
    // The interface methods are declared in slot order, so moving a line here moves its slot.
    d.Interface();
    OSK_ABSTRACT(Initialize);
    OSK_ABSTRACT(IsConnected);
    OSK_ABSTRACT(SendMessage, "messageId", osk::Param("data", MessageDataClass), "playerId");
    OSK_ABSTRACT(TrySendMessage, "messageId", osk::Param("data", MessageDataClass), "playerId");
    OSK_ABSTRACT(Poll);
    OSK_ABSTRACT(Register, "messageId");
    OSK_ABSTRACT(Unregister, "messageId");
    OSK_ABSTRACT(DisconnectAll);
}

PlayerConnectionInternal* PlayerConnectionInternal::New()
{
    return static_cast<PlayerConnectionInternal*>(osk::AllocateObject(GetClass()));
}

void PlayerConnectionInternal::Initialize()
{
    InitializeInternal();
}

bool PlayerConnectionInternal::IsConnected()
{
    // Any nonzero value from the engine counts as connected.
    return IsConnectedInternal() != 0;
}

void PlayerConnectionInternal::SendMessage(osk::Guid messageId, osk::Array* data, int32_t playerId)
{
    RequireSendableMessageId(messageId);
    // The check above must stay ahead of this conversion, since the engine receives only text and
    // the empty identifier would be passed on like any other.
    SendMessageInternal(osk::GuidToString(messageId), data, playerId);
}

bool PlayerConnectionInternal::TrySendMessage(osk::Guid messageId, osk::Array* data, int32_t playerId)
{
    RequireSendableMessageId(messageId);
    return TrySendMessageInternal(osk::GuidToString(messageId), data, playerId) != 0;
}

void PlayerConnectionInternal::Poll()
{
    PollInternal();
}

void PlayerConnectionInternal::Register(osk::Guid messageId)
{
    // No check for the empty identifier is made here; PlayerConnection::Register does that before
    // calling.
    RegisterInternal(osk::GuidToString(messageId));
}

void PlayerConnectionInternal::Unregister(osk::Guid messageId)
{
    UnregisterInternal(osk::GuidToString(messageId));
}

void PlayerConnectionInternal::DisconnectAll()
{
    DisconnectAllInternal();
}

int32_t PlayerConnectionInternal::IsConnectedInternal()
{
    // Resolve runs on each call and yields the function pointer, which the second pair of
    // parentheses invokes. The other externs follow the same pattern.
    return s_IsConnected.Resolve()();
}

// Here the C++ name differs from the engine's plain "Initialize", because C++ does not allow a
// static and an instance method with the same name and parameters in one class.
void PlayerConnectionInternal::InitializeInternal()
{
    s_Initialize.Resolve()();
}

void PlayerConnectionInternal::RegisterInternal(osk::String* messageId)
{
    s_Register.Resolve()(messageId);
}

void PlayerConnectionInternal::UnregisterInternal(osk::String* messageId)
{
    s_Unregister.Resolve()(messageId);
}

void PlayerConnectionInternal::SendMessageInternal(osk::String* messageId, osk::Array* data, int32_t playerId)
{
    s_SendMessage.Resolve()(messageId, data, playerId);
}

int32_t PlayerConnectionInternal::TrySendMessageInternal(osk::String* messageId, osk::Array* data, int32_t playerId)
{
    return s_TrySendMessage.Resolve()(messageId, data, playerId);
}

void PlayerConnectionInternal::PollInternal()
{
    s_Poll.Resolve()();
}

void PlayerConnectionInternal::DisconnectAllInternal()
{
    s_DisconnectAll.Resolve()();
}

OSK_DEFINE_CLASS(PlayerConnectionInternal, kCoreModuleImageName, "TevraEngine")
{
    using osk::kPrivate;
    using osk::kVirtual;
    d.Sealed();
    // This declaration is what makes calls through PlayerConnectionNative reach the methods below;
    // the C++ structs have no inheritance between them. Each interface method needs its virtual
    // counterpart here, with the same name and parameters.
    d.Implements<PlayerConnectionNative>();
    OSK_METHOD(Initialize, kVirtual);
    OSK_METHOD(IsConnected, kVirtual);
    OSK_METHOD(SendMessage, "messageId", osk::Param("data", MessageDataClass), "playerId", kVirtual);
    OSK_METHOD(TrySendMessage, "messageId", osk::Param("data", MessageDataClass), "playerId", kVirtual);
    OSK_METHOD(Poll, kVirtual);
    OSK_METHOD(Register, "messageId", kVirtual);
    OSK_METHOD(Unregister, "messageId", kVirtual);
    OSK_METHOD(DisconnectAll, kVirtual);
    // The bare externs whose names no instance method takes.
    OSK_METHOD(RegisterInternal, "messageId", kPrivate);
    OSK_METHOD(UnregisterInternal, "messageId", kPrivate);
    OSK_METHOD(PollInternal, kPrivate);
}
} // namespace TevraEngine
