/*
 * Ties the JSON transfer kinds to the module phases and to script class loading. A static callback
 * node runs the registration, which puts an empty record and three phase functions into the module
 * registry. The initialise phase then registers the script class callbacks, which create the
 * routine tables, and the cache hook, which builds command lists from them. Two flags guard these
 * steps, and cleanup resets the one for initialisation.
 */
#include "Modules/JSONSerialize/Public/JSONSerializeModule.h"
#include "Modules/JSONSerialize/Public/JSONScriptingTraits.h"
#include "Runtime/Managed/SerializationBackend_DirectMemoryAccess/SerializationCache.h"
#include "Runtime/Managed/SerializationBackend_DirectMemoryAccess/TransferFunctionScriptingTraits.h"
#include "Runtime/Modules/ModuleRegistry.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Utilities/StaticCallbackNode.h"

namespace
{
const ModuleRegistrationInfo s_JSONSerializeModule = {nullptr, 0};
bool s_Registered = false;
bool s_Initialized = false;

// Reading table first, then writing.
void CreateJSONScriptingTraits()
{
    RegisterScriptingTraits(GetTransferKindIndex(kTransferKindJSONRead), CreateJSONReadScriptingTraits());
    RegisterScriptingTraits(GetTransferKindIndex(kTransferKindJSONWrite), CreateJSONWriteScriptingTraits());
}

// The tables go with the others when the script classes are cleared.
void ReleaseJSONScriptingTraits() {}

void BuildJSONCommandLists(ScriptingClassPtr klass, SerializationCacheEntry& entry, bool& depthWarning)
{
    // Outside the span between initialise and cleanup the hook adds nothing. Each kind is tested
    // by itself, so an entry gets a command list just for a kind whose table is registered.
    if (!s_Initialized)
        return;
    if (HasScriptingTraits(kTransferKindJSONRead))
        AddCommandList(kTransferKindJSONRead, klass, entry, depthWarning);
    if (HasScriptingTraits(kTransferKindJSONWrite))
        AddCommandList(kTransferKindJSONWrite, klass, entry, depthWarning);
}

void JSONSerializeSecondPhase() {}

void StartJSONSerializeModule(void*)
{
    JSONSerializeModuleRegistration();
}

StaticCallbackNode s_StartNode(&StartJSONSerializeModule, nullptr, kStaticCallbackOrderDefault);
} // namespace

void JSONSerializeModuleRegistration()
{
    // The static node and direct callers can both arrive here; the flag keeps the record and the
    // phase functions from being added twice.
    if (s_Registered)
        return;
    s_Registered = true;
    ModuleRegistry& registry = GetModuleRegistry();
    registry.AddModuleRecord(&s_JSONSerializeModule);
    registry.GetInitializePhase().Register(&JSONSerializeModuleInitialize);
    registry.GetSecondPhase().Register(&JSONSerializeSecondPhase);
    registry.GetCleanupPhase().Register(&JSONSerializeModuleCleanup);
}

void JSONSerializeModuleInitialize()
{
    if (s_Initialized)
        return;
    s_Initialized = true;
    RegisterScriptingClassesCallbacks(&CreateJSONScriptingTraits, &ReleaseJSONScriptingTraits);
    RegisterSerializationCacheHook(&BuildJSONCommandLists);
}

void JSONSerializeModuleCleanup()
{
    if (!s_Initialized)
        return;
    // Cleared so that a later initialise call registers the hook again.
    s_Initialized = false;
    UnregisterSerializationCacheHook(&BuildJSONCommandLists);
}

bool IsJSONSerializeModuleInitialized()
{
    return s_Initialized;
}
