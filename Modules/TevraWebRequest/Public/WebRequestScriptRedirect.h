#pragma once
// Redirect locations resolved by the script-side TevraEngineInternal.WebRequestUtils.RedirectTo
// once the script assemblies are loaded (on the resolving worker, inside a thread-attach scope);
// without a scripting runtime the same resolution runs natively.
#include "Runtime/Core/CoreString.h"

// Looks the script method up (main thread, after the assemblies load) or forgets it (null domain
// or before the domain unloads).
void CaptureWebRequestRedirectMethod();
void ForgetWebRequestRedirectMethod();
// The resolver the web request module installs. A script exception is logged with the prefix
// "TevraWebRequest redirect failed: " and gives an empty target.
bool ResolveWebRequestRedirectInScripts(const core::string& url, const core::string& location, core::string& target);
