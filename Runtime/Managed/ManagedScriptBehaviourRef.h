#pragma once
// The script holder of a script behaviour (or a scriptable asset): the script asset by instance
// ID ("m_Script"), the class's shared cache of message methods (the holder's class description),
// a copy of the cache's method array for one-step access, and the answers the holder machinery
// asks of behaviours: which script kinds a host accepts, which texts describe an unusable class,
// and what to do around a rebuild. The instance itself is the host's script wrapper (Object's
// script handle).
//
//   ManagedScriptBehaviourRef& ref = behaviour.GetManagedReference();
//   ref.SetScript(behaviour, script->GetInstanceID());   // refused kinds leave no script
//   if (ScriptingMethodPtr update = ref.GetMethod(kScriptMessageUpdate)) ...
//
// Main thread only, except that caches are shared through atomic reference counts and that a
// loading thread reads a host's stored form (the holder's transfers).
#include <cstdint>
#include "Runtime/Core/CoreString.h"
#include "Runtime/Scripting/ManagedReference/ObjectStoredSerializableManagedRef.h"
#include "Runtime/Scripting/ScriptingTypes.h"

class Object;
class ScriptAsset;
class ScriptBehaviour;
struct ScriptAssetCache;

class ManagedScriptBehaviourRef : public ObjectStoredSerializableManagedRef
{
public:
    ManagedScriptBehaviourRef() = default;
    ~ManagedScriptBehaviourRef() override;

    // --- The script ---
    using SerializableManagedRef::SetScript;
    // Assigns a script (CanAssignScript decides; a refusal stores 0) and rebuilds the instance.
    void SetScript(ScriptBehaviour& host, int32_t scriptInstanceID);
    // Stores the ID as read from stored data, without rebuilding (the host rebuilds after).
    void SetScriptInstanceIDRaw(int32_t scriptInstanceID) { m_Script = scriptInstanceID; }

    // --- The class cache ---
    ScriptAssetCache* GetCache() const { return m_Description; }
    // Retains the new cache (null allowed), releases the old one and takes the method array.
    void SetClassDescription(ScriptAssetCache* cache) override;
    // The cache's methods (null without a cache or for an unusable class).
    const ScriptingMethodPtr* GetMethods() const { return m_Methods; }
    // One entry of the method array; null when absent or without an array.
    ScriptingMethodPtr GetMethod(int32_t index) const;
    // The kind of the cache: 0 behaviour, 1 and 2 scriptable object, negative unusable; -1
    // without a cache.
    int32_t GetKind() const;
    bool IsScriptableObjectKind() const;
    bool IsStateMachineScript() const;
    bool IsSharedBetweenAnimators() const;
    int32_t GetExecutionOrder() const;

    // --- The instance ---
    // An instance that exists and whose native pointer is still set (not destroyed).
    static bool IsInstanceAlive(const Object& host);
    // The host's name, or "(null)".
    static core::string GetHostName(const Object* host);

    // Releases the old instance and cache, takes the cache of the script's class and, for a
    // usable class, binds `existing` or creates a new instance; around it an added behaviour
    // leaves and rejoins its managers. Warnings while playing name what is missing. False when
    // script code run here destroyed the host (then neither it nor this reference may be touched).
    bool Rebuild(ScriptBehaviour& host, ScriptingObjectPtr existing = SCRIPTING_NULL);
    bool RebuildInstance(Object& owner, ScriptingClassPtr klass, ScriptingObjectPtr object) override;
    // Detaches the instance and releases the cache (and the method array with it).
    void Release(Object& host) { ReleaseInstance(host); }

    // Invokes a parameterless method on the host's instance with the host as log context.
    // False when there is no instance or method, or when an exception escaped (logged).
    static bool CallMethod(Object& host, ScriptingMethodPtr method);
    // OnDisable then OnDisableINTERNAL for scriptable-object kinds and for state-machine scripts
    // that are shared between animators or not persistent; whether the instance is alive after.
    bool DisableInstance(Object& host);

    // --- The rules ---
    // Logs "The referenced script ... is missing!" while playing when there is no class.
    void ReportMissingScript(const Object& host) const override;
    core::string GetMissingScriptMessage() const override { return GetKindErrorText(); }
    // The text of the cache's kind with the class name; empty for usable kinds.
    core::string GetKindErrorText() const;
    // Whether the host may take the script (a refusal makes m_Script 0).
    bool CanAssignScript(const ScriptBehaviour& host, int32_t scriptInstanceID) const;
    bool CanSetScript(const Object& owner, int32_t scriptInstanceID, ScriptingObjectPtr object) const override;
    // Whether an instance of the class may be created for a scriptable object (errors logged).
    static bool CanCreateInstance(const ScriptAsset* script, ScriptingClassPtr klass);
    bool CanInstantiateClass(const ScriptAsset* script, ScriptingClassPtr klass) const override
    {
        return CanCreateInstance(script, klass);
    }
    static bool IsValidKind(int32_t kind) { return kind >= 0 && kind <= 2; }
    bool IsValidScriptCheck(const Object&, int32_t result) const override { return IsValidKind(result); }

private:
    const ScriptingMethodPtr* m_Methods = nullptr;
};

// The kind of a script's cache; -1 when it has none.
int32_t GetScriptKind(const ScriptAsset* script);
// Whether the behaviour's script is of a scriptable-object kind (asset bundles collect these).
bool IsScriptableObjectBehaviour(const ScriptBehaviour& behaviour);
