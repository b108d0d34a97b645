/*
 * Answers two questions about a script class by reading the attributes declared on it: where it
 * was moved from, and which class replaces it. Both answers start with OwnAttribute, which finds
 * and counts the matching attributes, and both refuse unless there is exactly one. The moved-from
 * answer copies three names out of the attribute; the obsolete answer parses them from the message
 * text and fills gaps from the obsolete class itself.
 */
#include "ScriptApi/CoreModule/APIUpdaterRuntimeHelpers.h"
#include <string>
#include <string_view>
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "ScriptApi/CoreModule/BindingFrame.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"
#include "ScriptApi/CoreModule/EngineAttributes.h"

namespace TevraEngine
{
namespace
{
// The attributes of that class (or a class derived from it) declared on the class itself, made
// as the reflection makes them. Their count is all the callers need besides the first.
osk::Object* OwnAttribute(osk::Class* klass, osk::Class* attributeClass, size_t& count)
{
    count = 0;
    osk::Object* first = nullptr;
    for (const osk::CustomAttribute& entry : klass->customAttributes.entries)
    {
        if (!osk::IsSubclassOf(entry.klass, attributeClass, false))
            continue;
        // Further matches are counted but not created: with two matches the first object comes
        // back with a count of 2, which both callers turn down.
        if (++count > 1)
            continue;
        first = osk::AllocateObject(entry.klass);
        // The entry's initializer fills the new object; an entry without one leaves it as
        // allocated.
        if (entry.initialize != nullptr)
            entry.initialize(first);
    }
    return first;
}

// A fixed set of UTF-16 units, independent of locale; the range from tab to carriage return also
// covers line feed, vertical tab and form feed.
bool IsWhiteSpace(char16_t c)
{
    return c == u' ' || (c >= u'\t' && c <= u'\r') || c == u'\x85' || c == u'\xa0' || c == u'\x1680' ||
           (c >= u'\x2000' && c <= u'\x200a') || c == u'\x2028' || c == u'\x2029' || c == u'\x202f' || c == u'\x205f' ||
           c == u'\x3000';
}

// The result is a view into the same characters, so it must not outlive the text; text of white
// space alone gives an empty view.
std::u16string_view Trim(std::u16string_view text)
{
    while (!text.empty() && IsWhiteSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsWhiteSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

osk::String* NewText(std::u16string_view text)
{
    return osk::NewStringUtf16(text.data(), text.size());
}

// Both queries call this before their first return of false, so a refusal leaves no old values in
// the caller's variables.
void ClearOutputs(osk::String*& assembly, osk::String*& nameSpace, osk::String*& className)
{
    osk::StoreReference(&assembly, static_cast<osk::String*>(nullptr));
    osk::StoreReference(&nameSpace, static_cast<osk::String*>(nullptr));
    osk::StoreReference(&className, static_cast<osk::String*>(nullptr));
}
} // namespace

bool APIUpdaterRuntimeHelpers::GetMovedFromAttributeDataForType(osk::Object* type, osk::String*& assembly,
                                                                osk::String*& nameSpace, osk::String*& className)
{
    ClearOutputs(assembly, nameSpace, className);
    size_t count = 0;
    MovedFromAttribute* attribute = static_cast<MovedFromAttribute*>(
        OwnAttribute(NullChecked(ClassFromTypeObject(NullChecked(type))), MovedFromAttribute::GetClass(), count));
    // With no match the attribute is null, so this test has to come before its fields are read.
    if (count != 1)
        return false;
    osk::StoreReference(&assembly, attribute->m_AssemblyName.Get());
    osk::StoreReference(&nameSpace, attribute->m_NameSpace.Get());
    osk::StoreReference(&className, attribute->m_ClassName.Get());
    return true;
}

bool APIUpdaterRuntimeHelpers::GetObsoleteTypeRedirection(osk::Object* type, osk::String*& assembly,
                                                          osk::String*& nameSpace, osk::String*& className)
{
    osk::Class* klass = NullChecked(ClassFromTypeObject(NullChecked(type)));
    size_t count = 0;
    osk::ObsoleteAttribute* attribute =
        static_cast<osk::ObsoleteAttribute*>(OwnAttribute(klass, osk::Corlib().obsoleteAttribute, count));
    ClearOutputs(assembly, nameSpace, className);
    if (count != 1)
        return false;
    const std::u16string_view message = osk::ToView(NullChecked(attribute->_message));
    const std::string markerUtf8(kObsoleteRedirectionMarker);
    // The marker is plain ASCII, so widening each char gives its UTF-16 form.
    const std::u16string marker(markerUtf8.begin(), markerUtf8.end());
    const size_t at = message.find(marker);
    if (at == std::u16string_view::npos)
        return false;
    // For a message ending in "(TevraUpgradable) -> [Game.Core] Game.Units.Tank", rest is
    // "[Game.Core] Game.Units.Tank". The steps below give the assembly "Game.Core", the namespace
    // "Game.Units" and the class "Tank".
    std::u16string_view rest = Trim(message.substr(at + marker.size()));
    if (rest.empty())
        return false;
    osk::String* assemblyName = nullptr;
    if (rest.front() == u'[')
    {
        const size_t close = rest.find(u']');
        if (close == std::u16string_view::npos)
            return false;
        // The bracket opens at 0, so close - 1 is the length between the brackets: with close at
        // 10, nine characters from index 1.
        assemblyName = NewText(rest.substr(1, close - 1));
        rest = Trim(rest.substr(close + 1));
    }
    else
    {
        // Without brackets the replacement is taken to be in the obsolete class's own assembly.
        assemblyName = osk::NewString(klass->image->assemblyName);
    }
    // The last dot splits the name, since a namespace may contain dots itself.
    const size_t dot = rest.rfind(u'.');
    std::u16string_view candidate;
    osk::String* name = NewText(dot == std::u16string_view::npos ? rest : rest.substr(dot + 1));
    if (dot != std::u16string_view::npos)
        candidate = rest.substr(0, dot);
    // A bare class name such as "Tank" keeps the obsolete class's namespace.
    osk::String* space = candidate.empty() ? osk::NewString(klass->namespaze) : NewText(candidate);
    // The outputs are written only after the last return of false, so a message that fails to
    // parse leaves all three null.
    osk::StoreReference(&assembly, assemblyName);
    osk::StoreReference(&nameSpace, space);
    osk::StoreReference(&className, name);
    return true;
}

namespace
{
// The C++ parameter is a plain osk::Object, so the declarations below need this to state its
// script type, System.Type.
osk::Class* SystemTypeClass()
{
    return osk::Corlib().type;
}
} // namespace

OSK_DEFINE_CLASS(APIUpdaterRuntimeHelpers, kCoreModuleImageName, "TevraEngine._Scripting.APIUpdating")
{
    d.StaticClass();
    OSK_METHOD(GetMovedFromAttributeDataForType, osk::kPrivate, osk::kOut, osk::Param("sourceType", SystemTypeClass),
               "assembly", "nsp", "klass");
    OSK_METHOD(GetObsoleteTypeRedirection, osk::kPrivate, osk::kOut, osk::Param("sourceType", SystemTypeClass),
               "assemblyName", "nsp", "klass");
}
} // namespace TevraEngine
