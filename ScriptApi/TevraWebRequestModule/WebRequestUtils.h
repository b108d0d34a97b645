#pragma once
// TevraEngineInternal.WebRequestUtils: the resolution of a redirect's "Location" against the URL
// of the request that received it, called by the engine by name.
#include "Platform/ScriptRuntime/ScriptObject.h"

namespace TevraEngineInternal
{
struct WebRequestUtils : osk::Object
{
    OSK_CLASS(osk::Object);

    // Built by the static initialisation; read by nothing in this build.
    static osk::Object* domainRegex;

    static void StaticConstructor();
    // An absolute location in its absolute form, whatever the base; anything else (an empty
    // location included) resolved against the base. A null location raises
    // System.NullReferenceException; a base that is no absolute URI System.UriFormatException.
    static osk::String* RedirectTo(osk::String* baseUri, osk::String* redirectUri);
};
} // namespace TevraEngineInternal
