#pragma once
// The playable-handle queries that script code reaches through internal calls. A handle names a
// node of a playable graph by address and version; this build has no playable graphs yet, so no
// handle names a live node: the null handle is refused as null and every other as invalid. The
// director core's graphs take the place of this file with the same entry points.
#include <cstdint>
#include "Runtime/Scripting/ScriptingTypes.h"

// The script value TevraEngine.Playables.PlayableHandle: the node's address, then its version.
struct HPlayable
{
    void* m_Handle;
    uint32_t m_Version;
};

namespace PlayableHandleScripting
{
// Whether the handle names a live node of a live graph.
bool IsValid(const HPlayable& handle);
// The type object of the playable's script class; a null handle sets the slot to
// ArgumentNullException "The Playable is null.", an invalid one to ArgumentException "The Playable
// is invalid. It has either been Disposed or was never created."; both answer null.
ScriptingObjectPtr GetPlayableType(const HPlayable* handle, ScriptingExceptionPtr* exception);
} // namespace PlayableHandleScripting
