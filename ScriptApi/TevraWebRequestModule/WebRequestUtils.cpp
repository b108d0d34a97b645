/*
 * Resolves a redirect's location to an absolute URL with the script library's URI type. RedirectTo
 * does the work from its two arguments alone, while the static constructor separately builds a
 * Regex object and keeps it in domainRegex.
 */
#include "ScriptApi/TevraWebRequestModule/WebRequestUtils.h"
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "Platform/ScriptRuntime/ClassLibrary.h"
#include "Platform/ScriptRuntime/ClassRegistry.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Platform/ScriptRuntime/Invoke.h"
#include "Platform/ScriptRuntime/LibraryUri.h"
#include "Platform/ScriptRuntime/Reflection.h"
#include "Platform/ScriptRuntime/ScriptException.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "ScriptApi/TevraWebRequestModule/TevraWebRequestModuleImage.h"

namespace TevraEngineInternal
{
osk::Object* WebRequestUtils::domainRegex = nullptr;

namespace
{
// A scheme and an authority at the start of a URL.
constexpr const char* kWebRequestUtilsDomainPattern = "^\\w+://[^/?#]+";
} // namespace

// Finds Regex and its one-string constructor by name at run time, and raises a script exception
// naming the missing piece if either lookup gives null.
void WebRequestUtils::StaticConstructor()
{
    osk::Class* regexClass = osk::FindClass(osk::GetCorlibImage(), "System.Text.RegularExpressions", "Regex");
    if (regexClass == nullptr)
        osk::RaiseSystemException("TypeLoadException", "System.Text.RegularExpressions.Regex is missing");
    const osk::Method* constructor = osk::FindConstructor(regexClass, {osk::Corlib().string});
    if (constructor == nullptr)
        osk::RaiseSystemException("MissingMethodException", "Regex(String) is missing");
    osk::Object* regex = osk::AllocateObject(regexClass);
    void* arguments[] = {osk::NewString(kWebRequestUtilsDomainPattern)};
    osk::Object* raised = nullptr;
    osk::Invoke(constructor, regex, arguments, &raised);
    // Invoke hands back a script exception through its last argument instead of raising it, so it
    // is raised here. Without this test a Regex whose constructor failed would be stored as if it
    // were complete.
    if (raised != nullptr)
        osk::Raise(raised);
    // Stored last, so a failure in any earlier step leaves domainRegex null.
    osk::StoreReference(&domainRegex, regex);
}

// With a base whose path is /a/b, the location "/c" gives the path /c, "c" gives /a/c, and an
// empty one gives /a/b again. The null test comes first because the choice of kind reads the
// string's length, and the length test in turn keeps the first character of an empty string from
// being read.
osk::String* WebRequestUtils::RedirectTo(osk::String* baseUri, osk::String* redirectUri)
{
    if (redirectUri == nullptr)
        osk::RaiseNullReferenceException();
    // A rooted path is a relative reference, never a file name taken for an absolute URI. An
    // empty location has no first character: it is a relative reference (the base itself).
    const int32_t kind = redirectUri->length > 0 && osk::ToView(redirectUri)[0] == u'/'
                             ? osk::kUriKindRelative
                             : osk::kUriKindRelativeOrAbsolute;
    osk::Object* location = osk::NewUri(redirectUri, kind);
    // An absolute location returns before the base is parsed, so a malformed base raises only when
    // the location is relative.
    if (osk::IsAbsoluteUri(location))
        return osk::GetAbsoluteUri(location);
    osk::Object* base = osk::NewUri(baseUri, osk::kUriKindAbsolute);
    return osk::GetAbsoluteUri(osk::NewUri(base, location));
}

OSK_DEFINE_CLASS(WebRequestUtils, TevraEngine::kTevraWebRequestModuleImageName, "TevraEngineInternal")
{
    d.StaticClass();
    OSK_FIELD(domainRegex, osk::kPrivate);
    d.ClassConstructor(&WebRequestUtils::StaticConstructor);
    OSK_METHOD(RedirectTo, "baseUri", "redirectUri");
}
} // namespace TevraEngineInternal
