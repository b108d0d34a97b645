#pragma once
// System.Uri for compiled script code: the constructors and the two queries that resolving a
// location needs. Each raises exactly as the script class does.
#include <cstdint>
#include "Platform/ScriptRuntime/ScriptObject.h"

namespace osk
{
// System.UriKind.
enum : int32_t
{
    kUriKindRelativeOrAbsolute = 0,
    kUriKindAbsolute = 1,
    kUriKindRelative = 2,
};

// new Uri(text, kind): System.UriFormatException for text that does not fit the kind.
Object* NewUri(String* text, int32_t kind);
// new Uri(baseUri, relativeUri): the reference resolved against the absolute base.
Object* NewUri(Object* baseUri, Object* relativeUri);
bool IsAbsoluteUri(Object* uri);
// Uri.AbsoluteUri: System.InvalidOperationException for a relative URI.
String* GetAbsoluteUri(Object* uri);
} // namespace osk
