// The analytics module's internal calls, registered with every other one at the static start-up
// walk. No call creates a native remote config record for a script object, so the destroy call
// is registered and idle.
#include "Modules/TevraAnalytics/RemoteConfigSettings.h"
#include "Runtime/Scripting/InternalCallRegistration.h"
#include "Runtime/Scripting/ScriptingBindingTypes.h"
#include "Runtime/ScriptingBackend/Oskrel/ScriptingApi_Oskrel.h"
#include "Runtime/Utilities/StaticCallbackNode.h"

namespace
{
void RegisterTevraAnalyticsBindings(void*)
{
    const InternalCallEntry binding = MakeInternalCallEntry("TevraEngine.RemoteConfigSettings::Internal_Destroy",
                                                            &RemoteConfigSettings_CUSTOM_Internal_Destroy);
    Scripting::RegisterInternalCall(binding.name, binding.function, binding.type);
}

StaticCallbackNode s_TevraAnalyticsBindingsNode(&RegisterTevraAnalyticsBindings, nullptr, kStaticCallbackOrderDefault);
} // namespace
