#pragma once
// The playable-handle checks and queries that script code reaches through internal calls. A
// handle is valid while its record's version equals the handle's with bit 0 cleared.
#include <cstdint>
#include "Runtime/Director/Core/PlayableHandle.h"
#include "Runtime/Scripting/ScriptingTypes.h"

// A handle of script code names a live object: its record is one of the manager's pools (an
// address it never gave out is not read) and the versions match with bit 0 ignored.
bool IsValidScriptHandle(const void* record, uint32_t version);
// True for a valid handle and for the null handle; otherwise, when a slot is given, it gets
// ArgumentException "The Playable is invalid. It has either been Disposed or was never created."
bool CheckPlayableHandle(const HPlayable& handle, ScriptingExceptionPtr* exception);
// CheckPlayableHandle, and the null handle sets ArgumentNullException "The Playable is null.".
bool CheckPlayableHandleNotNull(const HPlayable& handle, ScriptingExceptionPtr* exception);

namespace PlayableHandleScripting
{
// Whether the handle names a live node of a live graph.
bool IsValid(const HPlayable& handle);
// The type object of the playable's script class (null when it has none); a null or invalid
// handle sets the slot as the checks above and answers null.
ScriptingObjectPtr GetPlayableType(const HPlayable* handle, ScriptingExceptionPtr* exception);
} // namespace PlayableHandleScripting
