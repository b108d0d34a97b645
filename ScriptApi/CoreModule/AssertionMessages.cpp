#include "ScriptApi/CoreModule/AssertionMessages.h"
#include <initializer_list>
#include "Platform/ScriptRuntime/ClassLibrary.h"
#include "Platform/ScriptRuntime/ClassRegistry.h"
#include "Platform/ScriptRuntime/Invoke.h"
#include "Platform/ScriptRuntime/Invoker.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "Platform/ScriptRuntime/TextFormatting.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"
#include "ScriptApi/CoreModule/StaticClass.h"

namespace TevraEngine
{
namespace
{
osk::Class* s_AssertionMessagesClass = nullptr;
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

void DefineAssertionMessages(osk::Image& image)
{
    const osk::CorlibClasses& c = osk::Corlib();
    const osk::Type* string = osk::ByVal(c.string);
    constexpr uint16_t kPublicStatic = osk::kMethodAttributePublic | osk::kMethodAttributeStatic;
    typedef AssertionMessages M;
    s_AssertionMessagesClass = StaticClassBuilder(image, "AssertionMessages")
                                   .Method("Compose", &osk::StaticInvoker<&M::Compose>::Invoke, string,
                                           {{"failureMessage", string}}, kPublicStatic)
                                   .Method("Compose", &osk::StaticInvoker<&M::ComposeExpected>::Invoke, string,
                                           {{"failureMessage", string}, {"expected", string}}, kPublicStatic)
                                   .Method("ComposeEquality", &osk::StaticInvoker<&M::ComposeEquality>::Invoke, string,
                                           {{"actual", osk::ByVal(c.object)},
                                            {"expected", osk::ByVal(c.object)},
                                            {"expectEqual", osk::ByVal(c.boolean)}},
                                           kPublicStatic)
                                   .Done();
}
osk::ImageRegistration s_AssertionMessagesPart(kCoreModuleImageName, &DefineAssertionMessages, kCoreModuleServicesPart);
} // namespace

osk::Class* AssertionMessages::GetClass()
{
    return s_AssertionMessagesClass;
}

osk::String* AssertionMessages::Compose(osk::String* failureMessage)
{
    return Format(kAssertionComposeFormat, {Text(kAssertionFailureText), failureMessage});
}

osk::String* AssertionMessages::ComposeExpected(osk::String* failureMessage, osk::String* expected)
{
    return Compose(Format(kAssertionExpectedFormat,
                          {failureMessage, Text(kLineSeparator), Text(kAssertionExpectedText), expected}));
}

osk::String* AssertionMessages::ComposeEquality(osk::Object* actual, osk::Object* expected, bool expectEqual)
{
    osk::String* failure =
        Format(kAssertionEqualityFormat, {Text(expectEqual ? kAssertionNotEqualWord : kAssertionEqualWord)});
    osk::String* relation =
        Format(kAssertionRelationFormat,
               {actual, expected, Text(!expectEqual ? kAssertionNotEqualSign : kAssertionEqualSign)});
    return ComposeExpected(failure, relation);
}
} // namespace TevraEngine
