#pragma once
// TevraEngine.SendMessageOptions: whether a message sent by name must find a receiver (the engine's message sending reports none either way).
#include <cstdint>
#include "Platform/ScriptRuntime/DeclaredEnum.h"
#include "Platform/ScriptRuntime/ScriptClass.h"

namespace TevraEngine
{
enum class SendMessageOptions : int32_t
{
    RequireReceiver = 0,
    DontRequireReceiver = 1,
};
OSK_ENUM(SendMessageOptions);

osk::Class* GetSendMessageOptionsClass();
} // namespace TevraEngine
