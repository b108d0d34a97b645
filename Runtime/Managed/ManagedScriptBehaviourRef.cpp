/*
 * Ties a script behaviour to its script: it decides whether a script may be assigned, rebuilds the
 * host's script instance and answers questions about the class from the shared cache. SetScript
 * checks the script, stores the ID and calls Rebuild, which takes an added host out of its
 * managers, lets the base class renew cache and instance, and then puts the host back. Script code
 * can destroy the host on the way, so a caller that goes on to use the host must check Rebuild's
 * result first.
 */
#include "Runtime/Managed/ManagedScriptBehaviourRef.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Managed/ScriptAsset.h"
#include "Runtime/Managed/ScriptAssetCache.h"
#include "Runtime/Managed/ScriptBehaviour.h"
#include "Runtime/Managed/ScriptBehaviourMessages.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "Runtime/Scripting/ScriptingWrapperCreation.h"
#include "Runtime/ScriptingBackend/Oskrel/ScriptingApi_Oskrel.h"
#include "Runtime/Utilities/Word.h"

#define LOG_WARNING_OBJECT(instanceID, ...) \
    DebugStringToFileFormat(__FILE__, __LINE__, kLogModeWarning, (instanceID), __VA_ARGS__)

namespace
{
// Each text holds exactly one %s, which GetKindErrorText fills with the class name; a new text
// must do the same. Usable kinds have no text.
const char* KindText(int32_t kind)
{
    switch (kind)
    {
        case -7: return "The referenced script (%s) on this Behaviour is missing!";
        case -6: return "The class named '%s' is generic. Generic ScriptBehaviours are not supported!";
        case -5: return "The class named '%s' is an interface. The script can't be an interface!";
        case -4: return "The class named '%s' is abstract. The script class can't be abstract!";
        case -3: return "The class named '%s' does not exist!";
        case -2: return "The class named '%s' is not derived from ScriptBehaviour or ScriptableObject!";
        case -1: return "The class named '%s' is not yet initialized!";
        default: return nullptr;
    }
}
} // namespace

ManagedScriptBehaviourRef::~ManagedScriptBehaviourRef()
{
    SetClassDescription(nullptr);
}

void ManagedScriptBehaviourRef::SetScript(ScriptBehaviour& host, int32_t scriptInstanceID)
{
    // The check runs before m_Script changes, since it reads the current script and kind. A
    // refusal still rebuilds, with ID 0, so the host does not keep the instance of its former
    // script.
    m_Script = CanAssignScript(host, scriptInstanceID) ? scriptInstanceID : 0;
    Rebuild(host);
}

// --- The class cache ---

void ManagedScriptBehaviourRef::SetClassDescription(ScriptAssetCache* cache)
{
    SerializableManagedRef::SetClassDescription(cache);
    // The array belongs to the cache, so the pointer is taken again after each swap; an old one
    // could point into a released record.
    m_Methods = m_Description != nullptr ? m_Description->GetMethods() : nullptr;
}

ScriptingMethodPtr ManagedScriptBehaviourRef::GetMethod(int32_t index) const
{
    if (m_Methods == nullptr || index < 0 || static_cast<size_t>(index) >= m_Description->GetMethodCount())
        return nullptr;
    return m_Methods[index];
}

int32_t ManagedScriptBehaviourRef::GetKind() const
{
    // -1 is also the kind of a class that is not yet initialized, so a reference without a cache
    // reports that text.
    return m_Description != nullptr ? m_Description->GetKind() : -1;
}

bool ManagedScriptBehaviourRef::IsScriptableObjectKind() const
{
    const int32_t kind = GetKind();
    return kind == 1 || kind == 2;
}

bool ManagedScriptBehaviourRef::IsStateMachineScript() const
{
    return m_Description != nullptr && m_Description->isStateMachineBehaviour;
}

bool ManagedScriptBehaviourRef::IsSharedBetweenAnimators() const
{
    return m_Description != nullptr && m_Description->isSharedBetweenAnimators;
}

int32_t ManagedScriptBehaviourRef::GetExecutionOrder() const
{
    return m_Description != nullptr ? m_Description->GetExecutionOrder() : 0;
}

// --- The instance ---

bool ManagedScriptBehaviourRef::IsInstanceAlive(const Object& host)
{
    ScriptingObjectPtr instance = host.GetCachedScriptingObject();
    // The wrapper can outlive the native object, so a non-null wrapper alone does not prove that
    // the host still exists.
    return instance != SCRIPTING_NULL && Scripting::GetCachedPtrFromScriptingWrapper(instance) != nullptr;
}

core::string ManagedScriptBehaviourRef::GetHostName(const Object* host)
{
    const char* name = host != nullptr ? host->GetName() : nullptr;
    return core::string(name != nullptr ? name : "(null)");
}

bool ManagedScriptBehaviourRef::Rebuild(ScriptBehaviour& host, ScriptingObjectPtr existing)
{
    // Script code runs below (OnDisable, the constructor, OnEnable) and may destroy the host, and
    // this reference with it: then the instance's native pointer is cleared and nothing more of
    // either may be touched.
    const int32_t hostID = host.GetInstanceID();
    // Remembered at entry, so that the end of the method rejoins only a host that was taken out
    // here.
    const bool wasAdded = host.IsAddedToManager();
    if (wasAdded)
    {
        // Fetched before the removal, because afterwards the host may be gone and only the wrapper
        // can tell.
        ScriptingObjectPtr old = GetInstance(host);
        host.RemoveFromManager();
        if (old != SCRIPTING_NULL && Scripting::GetCachedPtrFromScriptingWrapper(old) == nullptr)
            return false;
    }
    // The qualified call runs the base version; an unqualified one would reach the override below
    // and come back here without end.
    if (!SerializableManagedRef::RebuildInstance(host, nullptr, existing))
        return false;
    // The messages the game object's components answer follow the new class.
    if (GameObject* gameObject = host.GetGameObjectPtr())
        gameObject->SetSupportedMessagesDirty();
    if (wasAdded && host.IsAddedToManager())
        host.AddToManager(); // OnEnable may destroy the host
    // Looked up by the saved ID, since AddToManager may have destroyed the host.
    return Object::IDToPointer(hostID) != nullptr;
}

bool ManagedScriptBehaviourRef::RebuildInstance(Object& owner, ScriptingClassPtr klass, ScriptingObjectPtr object)
{
    // A behaviour goes through Rebuild, which hands the base a null class, so klass counts only
    // for other owners.
    ScriptBehaviour* host = DynamicObjectCast<ScriptBehaviour>(&owner);
    return host != nullptr ? Rebuild(*host, object) : SerializableManagedRef::RebuildInstance(owner, klass, object);
}

bool ManagedScriptBehaviourRef::CanSetScript(const Object& owner, int32_t scriptInstanceID, ScriptingObjectPtr) const
{
    const ScriptBehaviour* host = owner.Is<ScriptBehaviour>() ? static_cast<const ScriptBehaviour*>(&owner) : nullptr;
    return host == nullptr || CanAssignScript(*host, scriptInstanceID);
}

bool ManagedScriptBehaviourRef::CallMethod(Object& host, ScriptingMethodPtr method)
{
    return InvokeMethodOn(host, host.GetCachedScriptingObject(), method);
}

bool ManagedScriptBehaviourRef::DisableInstance(Object& host)
{
    if (!HasInstance(host))
        return true;
    if (m_Description == nullptr)
        return IsInstanceAlive(host);
    // A state-machine script that is persistent and not shared gets no disable message through
    // this flag, and neither does an ordinary behaviour of kind 0; for those the method only
    // reports whether the instance is alive.
    const bool machine = IsStateMachineScript() && (IsSharedBetweenAnimators() || !host.IsPersistent());
    if (IsScriptableObjectKind() || machine)
    {
        if (ScriptingMethodPtr disable = GetMethod(kScriptMessageOnDisable))
            CallMethod(host, disable);
        if (ScriptingMethodPtr internalDisable = GetMethod(kScriptMessageOnDisableInternal);
            internalDisable && IsInstanceAlive(host))
            CallMethod(host, internalDisable);
    }
    return IsInstanceAlive(host);
}

// --- The rules ---

void ManagedScriptBehaviourRef::ReportMissingScript(const Object& owner) const
{
    const ScriptBehaviour* host = owner.Is<ScriptBehaviour>() ? static_cast<const ScriptBehaviour*>(&owner) : nullptr;
    if (host == nullptr || !IsPlaying() || GetClass() != nullptr)
        return;
    const GameObject* gameObject = host->GetGameObjectPtr();
    LOG_WARNING_OBJECT(host->GetInstanceID(), "The referenced script on this Behaviour (Game Object '%s') is missing!",
                       gameObject != nullptr ? gameObject->GetName() : "<null>");
}

core::string ManagedScriptBehaviourRef::GetKindErrorText() const
{
    const char* format = KindText(GetKind());
    if (format == nullptr)
        return core::string();
    core::string className = GetScriptClassName();
    if (className.empty())
        className = "Unknown";
    return FormatString(format, className.c_str());
}

bool ManagedScriptBehaviourRef::CanAssignScript(const ScriptBehaviour& host, int32_t scriptInstanceID) const
{
    const ScriptAsset* script = FindScript(scriptInstanceID);
    if (script == nullptr)
        return true;
    const int32_t newKind = GetScriptKind(script);
    // Without a game object, a host with no script yet takes any kind, and one whose current kind
    // is 1 or 2 takes all but 0. Every other host refuses just 1 and 2: for a behaviour on a game
    // object a script of kind 1 gives false, while an abstract class (-4) is accepted and its
    // error text stays available.
    if (host.GetGameObjectPtr() == nullptr)
    {
        if (m_Script == 0)
            return true;
        if (IsScriptableObjectKind())
            return newKind != 0;
    }
    return newKind != 1 && newKind != 2;
}

bool ManagedScriptBehaviourRef::CanCreateInstance(const ScriptAsset* script, ScriptingClassPtr klass)
{
    const char* className = klass != nullptr ? Scripting::GetClassName(klass) : "";
    // The decision rests on the script's kind; the class only supplies the name for the log. A
    // null script has kind -1 and is refused.
    const int32_t kind = GetScriptKind(script);
    if (kind == -4)
    {
        TEVRA_LOG_ERROR("Can not create instance of abstract class '%s'.", className);
        return false;
    }
    if (kind >= 0 && kind <= 2)
        return true;
    TEVRA_LOG_ERROR("Instance of %s couldn't be created. The the script class needs to derive from ScriptableObject.",
                    className);
    return false;
}

int32_t GetScriptKind(const ScriptAsset* script)
{
    const ScriptAssetCache* cache = script != nullptr ? script->GetScriptCache() : nullptr;
    return cache != nullptr ? cache->GetKind() : -1;
}

bool IsScriptableObjectBehaviour(const ScriptBehaviour& behaviour)
{
    // Goes by the cache this behaviour holds, not the script asset's own, so the answer is false
    // while the behaviour has none.
    return behaviour.GetManagedReference().IsScriptableObjectKind();
}
