/*
 * Vets playable handles that come from script code before the object behind them is touched. The
 * address test and the version test come first, the null handle is then let through or refused as
 * the caller needs, and a failure goes into the exception slot when one is given. The type query
 * resolves its handle only after the strictest of these checks has passed.
 */
#include "Runtime/Director/Core/PlayableHandleScripting.h"
#include "Runtime/Director/Core/DirectorManager.h"
#include "Runtime/Director/Core/Playable.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/ScriptingBackend/Oskrel/ScriptingApi_Oskrel.h"

bool IsValidScriptHandle(const void* record, uint32_t version)
{
    // Handles come from script code: a record address the pools never gave out is not read.
    const DirectorManager* director = GetDirectorManagerIfExists();
    if (director == nullptr || !director->IsKnownHandleRecord(record))
        return false;
    // For a handle of version 4 or 5 the compare value is 4; once the record is released it holds
    // 6 and both fail.
    return static_cast<const DirectorHandleRecord*>(record)->version == static_cast<int32_t>(version & ~1u);
}

bool CheckPlayableHandle(const HPlayable& handle, ScriptingExceptionPtr* exception)
{
    if (handle.IsNull() || IsValidScriptHandle(handle.m_Handle, handle.m_Version))
        return true;
    if (exception != nullptr)
        *exception = Scripting::CreateArgumentException(
            "The Playable is invalid. It has either been Disposed or was never created.");
    return false;
}

bool CheckPlayableHandleNotNull(const HPlayable& handle, ScriptingExceptionPtr* exception)
{
    if (!CheckPlayableHandle(handle, exception))
        return false;
    if (handle.IsNull())
    {
        if (exception != nullptr)
            *exception = Scripting::CreateException("System", "ArgumentNullException", "The Playable is null.");
        return false;
    }
    return true;
}

namespace PlayableHandleScripting
{
bool IsValid(const HPlayable& handle)
{
    return IsValidScriptHandle(handle.m_Handle, handle.m_Version);
}

ScriptingObjectPtr GetPlayableType(const HPlayable* handle, ScriptingExceptionPtr* exception)
{
    // A null pointer becomes the null handle, so both end in the same ArgumentNullException.
    const HPlayable value = handle != nullptr ? *handle : HPlayable::Null();
    if (!CheckPlayableHandleNotNull(value, exception))
        return SCRIPTING_NULL;
    ScriptingClassPtr klass = value.Resolve()->GetScriptType();
    return klass != nullptr ? Scripting::GetSystemTypeObject(klass) : SCRIPTING_NULL;
}
} // namespace PlayableHandleScripting
