/*
 * Composes the texts of failed checks in layers. ComposeEquality makes a failure sentence and a
 * relation, ComposeExpected puts them on two lines, and Compose adds the common prefix. Each layer
 * fills a fixed format through the local Format helper, so the order of the arguments has to match
 * the numbers in the format constants.
 */
#include "ScriptApi/CoreModule/AssertionMessages.h"
#include <initializer_list>
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "Platform/ScriptRuntime/Invoke.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "Platform/ScriptRuntime/TextFormatting.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"

namespace TevraEngine
{
namespace
{
// The class library's line separator of the environment.
constexpr const char* kLineSeparator = "\n";

// The format applied to the arguments under the invariant culture.
osk::String* Format(const char* format, std::initializer_list<osk::Object*> arguments)
{
    osk::Array* array = osk::NewArray(osk::Corlib().object, static_cast<int64_t>(arguments.size()));
    int64_t index = 0;
    for (osk::Object* argument : arguments)
        osk::SetArrayElement(array, index++, argument);
    return osk::NewString(osk::FormatComposite(format, array));
}

osk::Object* Text(const char* text)
{
    return osk::NewString(text);
}

} // namespace

osk::String* AssertionMessages::Compose(osk::String* failureMessage)
{
    return Format(kAssertionComposeFormat, {Text(kAssertionFailureText), failureMessage});
}

osk::String* AssertionMessages::ComposeExpected(osk::String* failureMessage, osk::String* expected)
{
    return Compose(Format(kAssertionExpectedFormat,
                          {failureMessage, Text(kLineSeparator), Text(kAssertionExpectedText), expected}));
}

// With actual 3, expected 5 and expectEqual true, the failure is "Values are not equal." and the
// relation "3 == 5", giving "Assertion failure. Values are not equal.", a line break and
// "Expected: 3 == 5".
osk::String* AssertionMessages::ComposeEquality(osk::Object* actual, osk::Object* expected, bool expectEqual)
{
    // The word tells what was found and the sign below what was wanted, so the two choices run
    // opposite ways.
    osk::String* failure =
        Format(kAssertionEqualityFormat, {Text(expectEqual ? kAssertionNotEqualWord : kAssertionEqualWord)});
    osk::String* relation =
        Format(kAssertionRelationFormat,
               {actual, expected, Text(!expectEqual ? kAssertionNotEqualSign : kAssertionEqualSign)});
    return ComposeExpected(failure, relation);
}

OSK_DEFINE_CLASS(AssertionMessages, kCoreModuleImageName, "TevraEngine")
{
    d.StaticClass();
    OSK_METHOD(Compose, "failureMessage");
    // Scripts see both composers as overloads of Compose; only the C++ names differ.
    OSK_METHOD_NAMED("Compose", ComposeExpected, "failureMessage", "expected");
    OSK_METHOD(ComposeEquality, "actual", "expected", "expectEqual");
}
} // namespace TevraEngine
