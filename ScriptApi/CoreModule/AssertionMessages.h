#pragma once
// TevraEngine.AssertionMessages: the texts of failed checks, composed from fixed texts under the
// invariant culture.
//
//   Compose(failure)                 "Assertion failure. <failure>"
//   Compose(failure, expected)       Compose("<failure>\nExpected: <expected>")
//   ComposeEquality(a, e, true)      Compose("Values are not equal.", "<a> == <e>")
//   ComposeEquality(a, e, false)     Compose("Values are equal.", "<a> != <e>")
#include "Platform/ScriptRuntime/ScriptObject.h"

namespace TevraEngine
{
inline constexpr const char* kAssertionFailureText = "Assertion failure.";
inline constexpr const char* kAssertionComposeFormat = "{0} {1}";
inline constexpr const char* kAssertionExpectedText = "Expected:";
inline constexpr const char* kAssertionExpectedFormat = "{0}{1}{2} {3}";
inline constexpr const char* kAssertionEqualityFormat = "Values are {0}.";
inline constexpr const char* kAssertionRelationFormat = "{0} {2} {1}";
inline constexpr const char* kAssertionEqualWord = "equal";
inline constexpr const char* kAssertionNotEqualWord = "not equal";
inline constexpr const char* kAssertionEqualSign = "==";
inline constexpr const char* kAssertionNotEqualSign = "!=";

struct AssertionMessages : osk::Object
{
    OSK_CLASS(osk::Object);
    static osk::String* Compose(osk::String* failureMessage);
    static osk::String* ComposeExpected(osk::String* failureMessage, osk::String* expected);
    // The values are formatted as text; a null value gives an empty text.
    static osk::String* ComposeEquality(osk::Object* actual, osk::Object* expected, bool expectEqual);
};
} // namespace TevraEngine
