/*
 * Turns a format text and an array of arguments into a new script string: the format is converted
 * to UTF-8, filled in by the runtime's composite formatting, and the result converted back.
 */
#include "ScriptApi/SharedInternalsModule/StringFormatting.h"
#include <string>
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Platform/ScriptRuntime/ScriptException.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "Platform/ScriptRuntime/TextFormatting.h"
#include "ScriptApi/SharedInternalsModule/SharedInternalsModuleImage.h"

namespace TevraEngine
{
osk::String* StringFormatting::Format(osk::String* format, osk::Array* arguments)
{
    // Tested before the conversion below reads the text. The argument array is passed on
    // unchecked.
    if (format == nullptr)
        osk::RaiseArgumentNullException("format");
    // The runtime's composite formatting is the invariant culture's: no provider to pass.
    return osk::NewString(osk::FormatComposite(osk::ToUtf8(format), arguments));
}

OSK_DEFINE_CLASS(StringFormatting, kSharedInternalsModuleImageName, "TevraEngine")
{
    d.StaticClass();
    OSK_METHOD(Format, "format", "args");
}
} // namespace TevraEngine
