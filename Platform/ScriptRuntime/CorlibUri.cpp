// System.Uri over the small parser of UriParser.
#include "Platform/ScriptRuntime/ClassLibrary.h"
#include "Platform/ScriptRuntime/ClassLibraryParts.h"
#include "Platform/ScriptRuntime/ClassRegistry.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Platform/ScriptRuntime/Invoker.h"
#include "Platform/ScriptRuntime/ScriptException.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "Platform/ScriptRuntime/UriParser.h"

namespace osk
{
namespace
{
constexpr uint16_t kInstance = kMethodAttributePublic;
constexpr uint16_t kStatic = kMethodAttributePublic | kMethodAttributeStatic;
constexpr uint16_t kVirtual = kMethodAttributePublic | kMethodAttributeVirtual;

Class* s_UriFormatException;

struct UriObject : Object
{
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

void Uri_ctor(UriObject* self, String* text)
{
    if (text == nullptr)
        RaiseArgumentNullException("uriString");
    UriParts parts;
    if (!ParseUri(ToUtf8(text), parts))
    {
        Exception* exception = static_cast<Exception*>(AllocateObject(s_UriFormatException));
        StoreReference(&exception->message, NewString("Invalid URI: The format of the URI could not be determined."));
        Raise(exception);
    }
    StoreReference(&self->scheme, NewString(parts.scheme));
    StoreReference(&self->userInfo, NewString(parts.userInfo));
    StoreReference(&self->host, NewString(parts.host));
    StoreReference(&self->path, NewString(parts.path));
    StoreReference(&self->query, NewString(parts.query));
    StoreReference(&self->fragment, NewString(parts.fragment));
    self->port = parts.port;
    self->defaultPort = parts.defaultPort;
}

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

String* Uri_get_Scheme(UriObject* self)
{
    return self->scheme;
}
String* Uri_get_Host(UriObject* self)
{
    return self->host;
}
int32_t Uri_get_Port(UriObject* self)
{
    return self->port;
}
bool Uri_get_IsDefaultPort(UriObject* self)
{
    return self->defaultPort;
}
String* Uri_get_AbsolutePath(UriObject* self)
{
    return self->path;
}
String* Uri_get_Query(UriObject* self)
{
    return self->query;
}
String* Uri_get_Fragment(UriObject* self)
{
    return self->fragment;
}
String* Uri_get_AbsoluteUri(UriObject* self)
{
    return NewString(FormatUri(PartsOf(self)));
}
String* Uri_EscapeDataString(String* text)
{
    if (text == nullptr)
        RaiseArgumentNullException("stringToEscape");
    return NewString(EscapeDataString(ToUtf8(text)));
}
String* Uri_UnescapeDataString(String* text)
{
    if (text == nullptr)
        RaiseArgumentNullException("stringToUnescape");
    return NewString(UnescapeDataString(ToUtf8(text)));
}
} // namespace

void DefineCorlibUri(Image& image)
{
    const CorlibClasses& c = Corlib();
    s_UriFormatException =
        ClassBuilder(image, "System", "UriFormatException", sizeof(Exception)).Parent(c.formatException).Done();
    Class* string = c.string;
    ClassBuilder(image, "System", "Uri", sizeof(UriObject))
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
        .Method("get_Scheme", &InstanceInvoker<&Uri_get_Scheme>::Invoke, ByVal(string), {}, kInstance)
        .Method("get_Host", &InstanceInvoker<&Uri_get_Host>::Invoke, ByVal(string), {}, kInstance)
        .Method("get_Port", &InstanceInvoker<&Uri_get_Port>::Invoke, ByVal(c.int32), {}, kInstance)
        .Method("get_IsDefaultPort", &InstanceInvoker<&Uri_get_IsDefaultPort>::Invoke, ByVal(c.boolean), {}, kInstance)
        .Method("get_AbsolutePath", &InstanceInvoker<&Uri_get_AbsolutePath>::Invoke, ByVal(string), {}, kInstance)
        .Method("get_Query", &InstanceInvoker<&Uri_get_Query>::Invoke, ByVal(string), {}, kInstance)
        .Method("get_Fragment", &InstanceInvoker<&Uri_get_Fragment>::Invoke, ByVal(string), {}, kInstance)
        .Method("get_AbsoluteUri", &InstanceInvoker<&Uri_get_AbsoluteUri>::Invoke, ByVal(string), {}, kInstance)
        .Method("ToString", &InstanceInvoker<&Uri_get_AbsoluteUri>::Invoke, ByVal(string), {}, kVirtual)
        .Method("EscapeDataString", &StaticInvoker<&Uri_EscapeDataString>::Invoke, ByVal(string),
                {{"stringToEscape", ByVal(string)}}, kStatic)
        .Method("UnescapeDataString", &StaticInvoker<&Uri_UnescapeDataString>::Invoke, ByVal(string),
                {{"stringToUnescape", ByVal(string)}}, kStatic)
        .Done();
}
} // namespace osk
