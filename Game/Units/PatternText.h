#pragma once
// Texts made from a pattern of the scene or the scripts filled with one number ("{0}", "{0}%",
// "{0:N0} credits") or two, as the scripts' composite formatting does it.
#include <cstdint>
#include "Platform/ScriptRuntime/ScriptObject.h"
#include "ScriptApi/CoreModule/Component.h"

namespace Game
{
// The pattern filled with value; null when the pattern is missing or does not take one number
// (a malformed placeholder, an index other than 0), reported as an error naming the owner's
// kind and object, so that the caller keeps what it showed.
osk::String* FillPattern(TevraEngine::Component* owner, const char* kind, osk::String* pattern, int32_t value);
// The same with two numbers ("{0} / {1}"), for patterns of indices 0 and 1.
osk::String* FillPattern(TevraEngine::Component* owner, const char* kind, osk::String* pattern, int32_t first,
                         int32_t second);
} // namespace Game
