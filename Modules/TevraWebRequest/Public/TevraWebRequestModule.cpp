// The web request module's registration: its initialisation starts the request manager, its
// cleanup aborts the requests still running and stops it.
#include "Modules/TevraWebRequest/Public/CertificateHandler.h"
#include "Modules/TevraWebRequest/Public/TevraWebRequest.h"
#include "Modules/TevraWebRequest/Public/WebRequestScriptRedirect.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Modules/ModuleRegistry.h"
#include "Runtime/Utilities/GlobalCallbacks.h"
#include "Runtime/Utilities/StaticCallbackNode.h"

namespace
{
// Hooked into the player loop's early update, so the manager gets its turn once per pass of that
// loop.
void WebRequestModuleFrameUpdate()
{
    GetTevraWebRequestManager().Update();
}

const ModuleRegistrationInfo s_WebRequestModuleRecord = {nullptr, 0};
bool s_WebRequestModuleRegistered = false;
bool s_WebRequestModuleInitialized = false;

// The flag turns a repeated call into a no-op, so the callbacks are not registered twice. Cleanup
// clears it, after which a new initialisation runs in full.
void WebRequestModuleInitialize()
{
    if (s_WebRequestModuleInitialized)
        return;
    s_WebRequestModuleInitialized = true;
    // Redirects resolve through the script side once its assemblies are loaded.
    SetWebRequestRedirectResolver(&ResolveWebRequestRedirectInScripts);
    GlobalCallbacks::Get().scriptingAssembliesLoaded.Register(&CaptureWebRequestRedirectMethod);
    GlobalCallbacks::Get().beforeDomainUnload.Register(&ForgetWebRequestRedirectMethod);
    GetTevraWebRequestManager().Initialize();
    // Comes last, so the first frame update finds a manager that is already initialised.
    SetPlayerLoopSystemFunction("EarlyUpdate/TevraWebRequestUpdate", &WebRequestModuleFrameUpdate);
}

// Does nothing unless an initialisation came before, so it can follow a start-up that never
// reached that phase.
void WebRequestModuleCleanup()
{
    if (!s_WebRequestModuleInitialized)
        return;
    s_WebRequestModuleInitialized = false;
    GetTevraWebRequestManager().Shutdown();
    GlobalCallbacks::Get().scriptingAssembliesLoaded.Unregister(&CaptureWebRequestRedirectMethod);
    GlobalCallbacks::Get().beforeDomainUnload.Unregister(&ForgetWebRequestRedirectMethod);
    // With the unload callback gone, nothing else here would drop the captured script method, so
    // it is forgotten by hand.
    ForgetWebRequestRedirectMethod();
}

// Only records the module and queues its two phases; the manager is not touched until the
// initialise phase runs. Unlike the initialised flag, this one is never cleared.
void RegisterWebRequestModule(void*)
{
    if (s_WebRequestModuleRegistered)
        return;
    s_WebRequestModuleRegistered = true;
    ModuleRegistry& registry = GetModuleRegistry();
    registry.AddModuleRecord(&s_WebRequestModuleRecord);
    registry.GetInitializePhase().Register(&WebRequestModuleInitialize);
    registry.GetCleanupPhase().Register(&WebRequestModuleCleanup);
    RegisterCertificateHandlerBindings();
}

// Constructed during static initialisation, which is how the registration gets queued without any
// direct call to it.
StaticCallbackNode s_WebRequestModuleNode(&RegisterWebRequestModule, nullptr, kStaticCallbackOrderDefault);
} // namespace
