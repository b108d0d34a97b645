#include "Runtime/Director/Core/PlayableHandleScripting.h"
#include "Runtime/Scripting/Scripting.h"

namespace PlayableHandleScripting
{
bool IsValid(const HPlayable&)
{
    return false;
}

ScriptingObjectPtr GetPlayableType(const HPlayable* handle, ScriptingExceptionPtr* exception)
{
    if (handle == nullptr || handle->m_Handle == nullptr)
        *exception = Scripting::CreateException("System", "ArgumentNullException", "The Playable is null.");
    else if (!IsValid(*handle))
        *exception = Scripting::CreateArgumentException(
            "The Playable is invalid. It has either been Disposed or was never created.");
    return SCRIPTING_NULL;
}
} // namespace PlayableHandleScripting
