#pragma once
// TevraEngine._Scripting.APIUpdating.APIUpdaterRuntimeHelpers: what the engine asks when a stored
// script class name no longer names a class: where a class says it came from (its one
// moved-from attribute), and where an obsolete class says its replacement lives (the text after
// the marker in its one obsolete attribute's message: "[Assembly] Name.Space.Class", the
// assembly and the namespace optional).
#include "Platform/ScriptRuntime/ScriptObject.h"

namespace TevraEngine
{
// What precedes the replacement in an obsolete class's message.
inline constexpr const char* kObsoleteRedirectionMarker = "(TevraUpgradable) -> ";

struct APIUpdaterRuntimeHelpers : osk::Object
{
    OSK_CLASS(osk::Object);
    // The three outputs are null unless the answer is true. A null type raises
    // NullReferenceException.
    static bool GetMovedFromAttributeDataForType(osk::Object* type, osk::String*& assembly, osk::String*& nameSpace,
                                                 osk::String*& className);
    static bool GetObsoleteTypeRedirection(osk::Object* type, osk::String*& assembly, osk::String*& nameSpace,
                                           osk::String*& className);
};
} // namespace TevraEngine
