/*
 * Fills composite-format patterns with integers and returns the text as a new script string. The
 * single-value overload forwards to the list overload, which boxes the numbers into an object
 * array for the script runtime's formatter. A null pattern, or a script exception raised while
 * formatting, ends in a logged error and a null result, so callers test the result before showing
 * it.
 */
#include "Game/Units/Common/PatternText.h"
#include <string>
#include "Platform/ScriptRuntime/ClassLibrary.h"
#include "Platform/ScriptRuntime/Invoke.h"
#include "Platform/ScriptRuntime/ScriptException.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "Platform/ScriptRuntime/TextFormatting.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/Object.h"

namespace Game
{
namespace te = TevraEngine;

namespace
{
void ReportPattern(te::Component* owner, const char* kind, const std::string& fault)
{
    te::Debug::LogError(osk::NewString(std::string(kind) + " on \"" + osk::ToUtf8(te::Object::get_name(owner)) +
                                       "\" " + fault + "; the text is left as it was"));
}
} // namespace

osk::String* FillPattern(te::Component* owner, const char* kind, osk::String* pattern, int32_t value)
{
    // The braces select the list overload; a bare value would call this same function again
    // without end.
    return FillPattern(owner, kind, pattern, {value});
}

osk::String* FillPattern(te::Component* owner, const char* kind, osk::String* pattern,
                         std::initializer_list<int32_t> values)
{
    if (pattern == nullptr)
    {
        ReportPattern(owner, kind, "has no pattern");
        return nullptr;
    }
    const std::string format = osk::ToUtf8(pattern);
    osk::Array* arguments = osk::NewArray(osk::Corlib().object, static_cast<int64_t>(values.size()));
    std::string shown;
    int32_t index = 0;
    for (int32_t value : values)
    {
        // Position decides the placeholder: values {3, 10} turn "{0} of {1}" into "3 of 10".
        osk::SetArrayElement(arguments, index++, osk::Box(osk::Corlib().int32, &value));
        // Used in the error text alone, where the same values read "3, 10".
        shown += (shown.empty() ? "" : ", ") + std::to_string(value);
    }
    try
    {
        return osk::NewString(osk::FormatComposite(format, arguments));
    }
    catch (const osk::ScriptException& raised)
    {
        ReportPattern(owner, kind,
                      "cannot fill its pattern \"" + format + "\" with " + shown + " (" +
                          osk::GetExceptionMessage(raised.GetException()) + ")");
        return nullptr;
    }
}
} // namespace Game
