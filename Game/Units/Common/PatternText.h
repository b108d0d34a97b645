#pragma once
// Texts made from a pattern of the scene or the scripts filled with numbers ("{0}", "{0}%",
// "{0:N0} credits", "{0} of {1}"), as the scripts' composite formatting does it.
#include <cstdint>
#include <initializer_list>
#include "Platform/ScriptRuntime/ScriptObject.h"
#include "ScriptApi/CoreModule/Component.h"

namespace Game
{
// The pattern filled with value; null when the pattern is missing or does not take one number
// (a malformed placeholder, an index other than 0), reported as an error naming the owner's
// kind and object, so that the caller keeps what it showed.
osk::String* FillPattern(TevraEngine::Component* owner, const char* kind, osk::String* pattern, int32_t value);
// The same with the values as {0}, {1}, ... in order; an index past them is refused alike.
osk::String* FillPattern(TevraEngine::Component* owner, const char* kind, osk::String* pattern,
                         std::initializer_list<int32_t> values);
} // namespace Game
