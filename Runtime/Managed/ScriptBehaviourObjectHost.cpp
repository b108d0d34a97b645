/*
 * Answers the loading code's questions about script behaviours through one stateless object. Each
 * method first checks that the host is a ScriptBehaviour and gives an empty answer or does nothing
 * for other objects. The rest comes from the behaviour's managed reference, which holds the
 * script's instance ID, its class cache and its kind.
 */
#include "Runtime/Managed/ScriptBehaviourObjectHost.h"
#include "Runtime/BaseClasses/IManagedObjectHost.h"
#include "Runtime/Managed/ScriptAsset.h"
#include "Runtime/Managed/ScriptAssetCache.h"
#include "Runtime/Managed/ScriptBehaviour.h"
#include "Runtime/ScriptingBackend/Oskrel/ScriptingApi_Oskrel.h"

namespace
{
class ScriptBehaviourObjectHost final : public IManagedObjectHost
{
public:
    bool IsScriptType(const TypeRecord* type) const override
    {
        // Types derived from ScriptAsset count too, and a null type is simply not a script.
        return type != nullptr && type->IsDerivedFrom(TypeOf<ScriptAsset>());
    }

    void SetupScript(Object& host, int32_t scriptInstanceID, Object* script) const override
    {
        // The instance ID is handed over even when the script pointer is null or not a
        // ScriptAsset, so the reference still learns which script is meant.
        if (ScriptBehaviour* behaviour = DynamicObjectCast<ScriptBehaviour>(&host))
            behaviour->GetManagedReference().SetScriptWhileLoading(host, scriptInstanceID,
                                                                    DynamicObjectCast<ScriptAsset>(script));
    }

    core::string GetLoadedScriptClassName(const Object& host) const override
    {
        if (!host.Is<ScriptBehaviour>())
            return core::string();
        const ScriptBehaviour* behaviour = static_cast<const ScriptBehaviour*>(&host);
        const int32_t scriptID = behaviour->GetManagedReference().GetScriptInstanceID();
        // Looks only among objects already in memory. An ID of 0 or a script that is not there
        // gives an empty name instead of starting a load.
        const ScriptAsset* script = scriptID != 0 ? DynamicObjectCast<ScriptAsset>(Object::IDToPointer(scriptID)) : nullptr;
        return script != nullptr ? script->GetScriptFullClassName() : core::string();
    }

    int32_t GetScriptInstanceID(const Object& host) const override
    {
        return host.Is<ScriptBehaviour>()
                   ? static_cast<const ScriptBehaviour&>(host).GetManagedReference().GetScriptInstanceID()
                   : 0;
    }

    bool IsStandAloneScriptObject(const Object& host) const override
    {
        if (!host.Is<ScriptBehaviour>())
            return false;
        const ScriptBehaviour& behaviour = static_cast<const ScriptBehaviour&>(host);
        const ManagedScriptBehaviourRef& reference = behaviour.GetManagedReference();
        // Read on the loading thread, a behaviour has its instance but no class cache yet.
        int32_t kind = reference.GetKind();
        // Without a cache the stored kind cannot be used, so it is worked out from the instance's
        // class. With no instance either it becomes -1, which makes the answer false.
        if (reference.GetCache() == nullptr)
        {
            ScriptingObjectPtr instance = behaviour.GetInstance();
            kind = instance != SCRIPTING_NULL ? ScriptAssetCache::DecideKind(Scripting::GetObjectClass(instance)) : -1;
        }
        return kind == 1 || kind == 2;
    }
};
} // namespace

const IManagedObjectHost& GetScriptBehaviourObjectHost()
{
    // Built on the first call and kept until the program ends, so callers may hold on to the
    // reference.
    static const ScriptBehaviourObjectHost s_Host;
    return s_Host;
}
