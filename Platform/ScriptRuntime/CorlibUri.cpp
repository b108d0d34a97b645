// System.Uri over the small parser of UriParser: absolute URIs, and relative references kept as
// their text until they are resolved against an absolute base.
#include "Platform/ScriptRuntime/LibraryUri.h"
#include "Platform/ScriptRuntime/ClassLibrary.h"
#include "Platform/ScriptRuntime/ClassLibraryParts.h"
#include "Platform/ScriptRuntime/ClassRegistry.h"
#include "Platform/ScriptRuntime/EnumUtilities.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Platform/ScriptRuntime/Invoker.h"
#include "Platform/ScriptRuntime/ScriptException.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "Platform/ScriptRuntime/UriParser.h"

namespace osk
{
namespace
{
// Backs the script class System.Uri with native functions that keep a URI as separate managed
// strings and rebuild its text on demand. The constructors parse or resolve the input into a
// UriParts, and StoreParts copies that into the object; PartsOf does the reverse when the text has
// to be formatted again. Getters for single parts first check that the URI is absolute. NewUri,
// IsAbsoluteUri and GetAbsoluteUri offer the same behaviour to native callers. DefineCorlibUri
// must run first, as it sets the classes that allocation and error reporting use.
constexpr uint16_t kInstance = kMethodAttributePublic;
constexpr uint16_t kStatic = kMethodAttributePublic | kMethodAttributeStatic;
constexpr uint16_t kVirtual = kMethodAttributePublic | kMethodAttributeVirtual;

Class* s_UriFormatException;
Class* s_UriClass;
// Storage for the UriKind constants: DefineCorlibUri registers the address of each element, so the
// array has to live as long as the class. The order must match kindNames there.
const int32_t kUriKindValues[] = {kUriKindRelativeOrAbsolute, kUriKindAbsolute, kUriKindRelative};

// The absolute flag decides which members mean anything. For a relative reference only original is
// set, and the parts stay as allocation left them, so read them only after checking the flag.
struct UriObject : Object
{
    String* original; // the text the URI was made from (a relative reference's only form)
    bool absolute;
    String* scheme;
    String* userInfo;
    String* host;
    String* path;
    String* query;
    String* fragment;
    int32_t port;
    bool defaultPort;
};
OSK_SCRIPT_CLASS(UriObject);

// The exception is allocated and given its message directly, without running a script constructor.
// It needs s_UriFormatException to be set.
[[noreturn]] void RaiseUriFormat(const char* message)
{
    Exception* exception = static_cast<Exception*>(AllocateObject(s_UriFormatException));
    StoreReference(&exception->message, NewString(message));
    Raise(exception);
}

// Sets the flag together with the parts, so callers cannot store one without the other. A new
// member of UriParts has to be added both here and in PartsOf, or it is lost when the text is
// rebuilt.
void StoreParts(UriObject* self, const UriParts& parts)
{
    self->absolute = true;
    StoreReference(&self->scheme, NewString(parts.scheme));
    StoreReference(&self->userInfo, NewString(parts.userInfo));
    StoreReference(&self->host, NewString(parts.host));
    StoreReference(&self->path, NewString(parts.path));
    StoreReference(&self->query, NewString(parts.query));
    StoreReference(&self->fragment, NewString(parts.fragment));
    self->port = parts.port;
    self->defaultPort = parts.defaultPort;
}

void Uri_ctorKind(UriObject* self, String* text, int32_t kind)
{
    if (text == nullptr)
        RaiseArgumentNullException("uriString");
    // A range test is enough only while RelativeOrAbsolute is the lowest kind and Relative the
    // highest, with no gaps between.
    if (kind < kUriKindRelativeOrAbsolute || kind > kUriKindRelative)
        RaiseSystemException("ArgumentException", "The value of the URI kind is not valid.");
    StoreReference(&self->original, text);
    UriParts parts;
    // A failed parse is not an error by itself. Under RelativeOrAbsolute, text that ParseUri
    // rejects is accepted as a relative reference with no further check of its form; only the two
    // contradictions below raise: parsed but Relative was demanded, or not parsed but Absolute
    // was.
    const bool parsed = ParseUri(ToUtf8(text), parts);
    if (parsed && kind == kUriKindRelative)
        RaiseUriFormat("Invalid URI: A relative URI cannot be created because the 'uriString' parameter "
                       "represents an absolute URI.");
    if (!parsed && kind == kUriKindAbsolute)
        RaiseUriFormat("Invalid URI: The format of the URI could not be determined.");
    if (parsed)
        StoreParts(self, parts);
    else
        self->absolute = false;
}

void Uri_ctor(UriObject* self, String* text)
{
    // The constructor without a kind insists on an absolute URI, so a relative text raises here.
    Uri_ctorKind(self, text, kUriKindAbsolute);
}

// Undoes StoreParts, turning the managed strings back into UTF-8 parts. Call it only for an
// absolute URI, since a relative one has no parts stored.
UriParts PartsOf(const UriObject* self)
{
    UriParts parts;
    parts.scheme = ToUtf8(self->scheme);
    parts.userInfo = ToUtf8(self->userInfo);
    parts.host = ToUtf8(self->host);
    parts.path = ToUtf8(self->path);
    parts.query = ToUtf8(self->query);
    parts.fragment = ToUtf8(self->fragment);
    parts.port = self->port;
    parts.defaultPort = self->defaultPort;
    return parts;
}

void RequireAbsolute(const UriObject* self)
{
    if (!self->absolute)
        RaiseInvalidOperationException("This operation is not supported for a relative URI.");
}

// new Uri(baseUri, relativeUri): the reference resolved against the base (RFC 3986); an
// absolute reference stands as it is.
void Uri_ctorCombine(UriObject* self, UriObject* baseUri, UriObject* relativeUri)
{
    if (baseUri == nullptr)
        RaiseArgumentNullException("baseUri");
    if (relativeUri == nullptr)
        RaiseArgumentNullException("relativeUri");
    // An absolute reference wins before the base is examined, so the base may then be relative,
    // though not null. The original text is carried over along with the parts.
    if (relativeUri->absolute)
    {
        StoreReference(&self->original, relativeUri->original);
        StoreParts(self, PartsOf(relativeUri));
        return;
    }
    if (!baseUri->absolute)
        RaiseSystemException("ArgumentOutOfRangeException", "The base URI is not an absolute URI.");
    UriParts resolved;
    // The reference is resolved from its original text, the one thing a relative UriObject holds.
    // By the rules of RFC 3986, a base path of /a/b and a reference of c give /a/c.
    if (!ResolveUriReference(PartsOf(baseUri), ToUtf8(relativeUri->original), resolved))
        RaiseUriFormat("Invalid URI: The format of the URI could not be determined.");
    StoreParts(self, resolved);
    // OriginalString of a combined URI therefore reports the resolved text, not the reference that
    // was passed in.
    StoreReference(&self->original, NewString(FormatUri(resolved)));
}

bool Uri_get_IsAbsoluteUri(UriObject* self)
{
    // One of the members that also work on a relative URI, so callers can ask before using a
    // getter that would raise.
    return self->absolute;
}
String* Uri_get_OriginalString(UriObject* self)
{
    return self->original;
}
String* Uri_ToString(UriObject* self)
{
    // Never raises for a relative reference, unlike Uri_get_AbsoluteUri. For an absolute URI the
    // text is formatted from the stored parts, not taken from original.
    return self->absolute ? NewString(FormatUri(PartsOf(self))) : self->original;
}

String* Uri_get_Scheme(UriObject* self)
{
    // The check comes first in the getters for parts, so a relative reference raises
    // InvalidOperationException instead of exposing a part that was never set.
    RequireAbsolute(self);
    return self->scheme;
}
String* Uri_get_Host(UriObject* self)
{
    RequireAbsolute(self);
    return self->host;
}
int32_t Uri_get_Port(UriObject* self)
{
    RequireAbsolute(self);
    return self->port;
}
bool Uri_get_IsDefaultPort(UriObject* self)
{
    RequireAbsolute(self);
    return self->defaultPort;
}
String* Uri_get_AbsolutePath(UriObject* self)
{
    RequireAbsolute(self);
    return self->path;
}
String* Uri_get_Query(UriObject* self)
{
    RequireAbsolute(self);
    return self->query;
}
String* Uri_get_Fragment(UriObject* self)
{
    RequireAbsolute(self);
    return self->fragment;
}
String* Uri_get_AbsoluteUri(UriObject* self)
{
    RequireAbsolute(self);
    // The text is not cached: each call converts the parts and formats them again, so keep the
    // result when it is needed repeatedly.
    return NewString(FormatUri(PartsOf(self)));
}
String* Uri_EscapeDataString(String* text)
{
    if (text == nullptr)
        RaiseArgumentNullException("stringToEscape");
    // The escaper receives UTF-8, so a character outside ASCII reaches it as several bytes: é as
    // C3 and A9.
    return NewString(EscapeDataString(ToUtf8(text)));
}
String* Uri_UnescapeDataString(String* text)
{
    if (text == nullptr)
        RaiseArgumentNullException("stringToUnescape");
    return NewString(UnescapeDataString(ToUtf8(text)));
}
} // namespace

// Follows the path of the script constructor that takes a kind, so native callers get the same
// checks and the same exceptions.
Object* NewUri(String* text, int32_t kind)
{
    UriObject* uri = static_cast<UriObject*>(AllocateObject(s_UriClass));
    Uri_ctorKind(uri, text, kind);
    return uri;
}

Object* NewUri(Object* baseUri, Object* relativeUri)
{
    UriObject* uri = static_cast<UriObject*>(AllocateObject(s_UriClass));
    // The casts are unchecked, so both arguments must be Uri objects or null; Uri_ctorCombine
    // raises for null.
    Uri_ctorCombine(uri, static_cast<UriObject*>(baseUri), static_cast<UriObject*>(relativeUri));
    return uri;
}

bool IsAbsoluteUri(Object* uri)
{
    // Native code reaches this without the null check of a script call, so null is turned into a
    // NullReferenceException before the member is read.
    if (uri == nullptr)
        RaiseNullReferenceException();
    return static_cast<UriObject*>(uri)->absolute;
}

String* GetAbsoluteUri(Object* uri)
{
    if (uri == nullptr)
        RaiseNullReferenceException();
    // A relative URI raises InvalidOperationException here, so use IsAbsoluteUri first when the
    // kind is not known.
    return Uri_get_AbsoluteUri(static_cast<UriObject*>(uri));
}

void DefineCorlibUri(Image& image)
{
    const CorlibClasses& c = Corlib();
    // The size is that of a boxed value: the object header plus the 4 bytes of the Int32 beneath
    // the enumeration. The type is built before Uri because a Uri constructor names it as a
    // parameter.
    ClassBuilder kindBuilder(image, "System", "UriKind", sizeof(Object) + 4);
    kindBuilder.Enum(c.int32).Sealed();
    const Type* kindType = ByVal(kindBuilder.GetClass());
    const char* const kindNames[] = {"RelativeOrAbsolute", "Absolute", "Relative"};
    // The const_cast only satisfies the parameter type; the array is const, so nothing may write
    // through these addresses. Enum_GetValues reads the constants from them, in this order.
    for (size_t i = 0; i < 3; ++i)
        kindBuilder.StaticField(kindNames[i], kindType, const_cast<int32_t*>(&kUriKindValues[i]),
                                kEnumValueAttributes);
    kindBuilder.Done();
    // Deriving from FormatException lets a script that catches that type also catch malformed
    // URIs.
    s_UriFormatException =
        ClassBuilder(image, "System", "UriFormatException", sizeof(Exception)).Parent(c.formatException).Done();
    Class* string = c.string;
    ClassBuilder uriBuilder(image, "System", "Uri", sizeof(UriObject));
    // Taken before the methods are added, because the combining constructor has Uri parameters.
    // The three .ctor entries below differ only in their parameter lists.
    s_UriClass = uriBuilder.GetClass();
    const Type* uriType = ByVal(s_UriClass);
    uriBuilder.Field("m_OriginalString", ByVal(string), OffsetOf(&UriObject::original), kFieldAttributePrivate)
        .Field("m_IsAbsolute", ByVal(c.boolean), OffsetOf(&UriObject::absolute), kFieldAttributePrivate)
        .Field("m_Scheme", ByVal(string), OffsetOf(&UriObject::scheme), kFieldAttributePrivate)
        .Field("m_UserInfo", ByVal(string), OffsetOf(&UriObject::userInfo), kFieldAttributePrivate)
        .Field("m_Host", ByVal(string), OffsetOf(&UriObject::host), kFieldAttributePrivate)
        .Field("m_Path", ByVal(string), OffsetOf(&UriObject::path), kFieldAttributePrivate)
        .Field("m_Query", ByVal(string), OffsetOf(&UriObject::query), kFieldAttributePrivate)
        .Field("m_Fragment", ByVal(string), OffsetOf(&UriObject::fragment), kFieldAttributePrivate)
        .Field("m_Port", ByVal(c.int32), OffsetOf(&UriObject::port), kFieldAttributePrivate)
        .Field("m_DefaultPort", ByVal(c.boolean), OffsetOf(&UriObject::defaultPort), kFieldAttributePrivate)
        .Method(".ctor", &InstanceInvoker<&Uri_ctor>::Invoke, ByVal(c.voidClass), {{"uriString", ByVal(string)}},
                kInstance)
        .Method(".ctor", &InstanceInvoker<&Uri_ctorKind>::Invoke, ByVal(c.voidClass),
                {{"uriString", ByVal(string)}, {"uriKind", kindType}}, kInstance)
        .Method(".ctor", &InstanceInvoker<&Uri_ctorCombine>::Invoke, ByVal(c.voidClass),
                {{"baseUri", uriType}, {"relativeUri", uriType}}, kInstance)
        .Method("get_IsAbsoluteUri", &InstanceInvoker<&Uri_get_IsAbsoluteUri>::Invoke, ByVal(c.boolean), {}, kInstance)
        .Method("get_OriginalString", &InstanceInvoker<&Uri_get_OriginalString>::Invoke, ByVal(string), {},
                kInstance)
        .Method("get_Scheme", &InstanceInvoker<&Uri_get_Scheme>::Invoke, ByVal(string), {}, kInstance)
        .Method("get_Host", &InstanceInvoker<&Uri_get_Host>::Invoke, ByVal(string), {}, kInstance)
        .Method("get_Port", &InstanceInvoker<&Uri_get_Port>::Invoke, ByVal(c.int32), {}, kInstance)
        .Method("get_IsDefaultPort", &InstanceInvoker<&Uri_get_IsDefaultPort>::Invoke, ByVal(c.boolean), {}, kInstance)
        .Method("get_AbsolutePath", &InstanceInvoker<&Uri_get_AbsolutePath>::Invoke, ByVal(string), {}, kInstance)
        .Method("get_Query", &InstanceInvoker<&Uri_get_Query>::Invoke, ByVal(string), {}, kInstance)
        .Method("get_Fragment", &InstanceInvoker<&Uri_get_Fragment>::Invoke, ByVal(string), {}, kInstance)
        .Method("get_AbsoluteUri", &InstanceInvoker<&Uri_get_AbsoluteUri>::Invoke, ByVal(string), {}, kInstance)
        .Method("ToString", &InstanceInvoker<&Uri_ToString>::Invoke, ByVal(string), {}, kVirtual)
        .Method("EscapeDataString", &StaticInvoker<&Uri_EscapeDataString>::Invoke, ByVal(string),
                {{"stringToEscape", ByVal(string)}}, kStatic)
        .Method("UnescapeDataString", &StaticInvoker<&Uri_UnescapeDataString>::Invoke, ByVal(string),
                {{"stringToUnescape", ByVal(string)}}, kStatic)
        .Done();
}
} // namespace osk
