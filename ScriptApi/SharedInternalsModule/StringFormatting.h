#pragma once
// TevraEngine.StringFormatting: composite formatting ("({0:F1}, {1:F1})" with an argument
// array) under the invariant culture, whatever the process locale. The text forms of the
// engine's value types all go through it, so they read the same on every machine.
#include "Platform/ScriptRuntime/ScriptObject.h"

namespace TevraEngine
{
struct StringFormatting : osk::Object
{
    OSK_CLASS(osk::Object);

    // A null format raises System.ArgumentNullException; a bad item System.FormatException.
    static osk::String* Format(osk::String* format, osk::Array* arguments);
};
} // namespace TevraEngine
