/*
 * Binds a native owner to the script object that runs for it, and moves that object's fields
 * through the serializers. The ways to set a script record its ID in m_Script and end in
 * RebuildInstance, which drops the old instance and class description, then adopts or constructs
 * the new instance. Derived holders decide where the instance lives through HasInstance,
 * GetInstance and SetInstance. On a read, TransferScript has to run before TransferFields, because
 * the stored fields are read into the instance that the script reference brings about.
 */
#include "Runtime/Scripting/ManagedReference/SerializableManagedRef.h"
#include <optional>
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Managed/ScriptAsset.h"
#include "Runtime/Managed/ScriptAssetCache.h"
#include "Runtime/Managed/ScriptList.h"
#include "Runtime/Managed/SerializationBackend_DirectMemoryAccess/TransferScriptObjectFields.h"
#include "Runtime/Scripting/ManagedCodeManager.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "Runtime/Scripting/ScriptingThreadAttachScope.h"
#include "Runtime/Scripting/ScriptingWrapperCreation.h"
#include "Runtime/ScriptingBackend/Oskrel/ScriptingApi_Oskrel.h"
#include "Runtime/Serialize/BinaryRead.h"
#include "Runtime/Serialize/BinaryWrite.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Serialize/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/Serialize/TypeTreeGenerate.h"
#include "Runtime/Threads/Thread.h"

// A macro, so that __FILE__ and __LINE__ name the place that warns; the instance ID ties the
// message to its object.
#define LOG_WARNING_OBJECT(instanceID, ...) \
    DebugStringToFileFormat(__FILE__, __LINE__, kLogModeWarning, (instanceID), __VA_ARGS__)

namespace
{
// Script objects are touched only by attached threads: a loading thread that transfers a holder
// is attached for the length of the transfer.
class AttachForTransfer
{
public:
    AttachForTransfer()
    {
        // The scope stays empty when the thread is already attached or no domain exists, so an
        // attachment made elsewhere is left as it was.
        if (!Scripting::IsThreadAttached() && Scripting::GetDomain() != nullptr)
            m_Scope.emplace(Scripting::GetDomain());
    }

private:
    std::optional<ScriptingThreadAttachScope> m_Scope;
};
} // namespace

// Joins namespace and class name with a dot: "Game" and "Door" give "Game.Door", and a class
// without a namespace gives just "Door". A null class gives an empty string, which callers without
// a description rely on.
core::string GetQualifiedClassName(ScriptingClassPtr klass)
{
    if (klass == nullptr)
        return core::string();
    core::string name;
    const char* namespaze = Scripting::GetClassNamespace(klass);
    if (namespaze != nullptr && namespaze[0] != '\0')
    {
        name = namespaze;
        name += ".";
    }
    name += Scripting::GetClassName(klass);
    return name;
}

// Gives back the description only. The instance is reached through an owner, which a destructor
// does not get, so detaching it takes an earlier ReleaseInstance.
SerializableManagedRef::~SerializableManagedRef()
{
    // The derived holder's SetClassDescription is gone by now: release here.
    if (m_Description != nullptr)
        ScriptAssetCache::Release(m_Description);
    m_Description = nullptr;
}

// --- Base behaviour of the operations ---

core::string SerializableManagedRef::GetFullClassName() const
{
    const ScriptAsset* script = m_Script != 0 ? DynamicObjectCast<ScriptAsset>(Object::IDToPointer(m_Script)) : nullptr;
    if (script != nullptr)
        return script->GetScriptFullClassName();
    return GetQualifiedClassName(m_Description != nullptr ? m_Description->klass : nullptr);
}

bool SerializableManagedRef::CheckInstance(Object&)
{
    return true;
}

// Leaves m_Script alone: RebuildInstance calls this first and still looks up the script by that ID
// afterwards.
void SerializableManagedRef::ReleaseInstance(Object& owner)
{
    if (HasInstance(owner))
        SetInstance(owner, SCRIPTING_NULL);
    SetClassDescription(nullptr);
}

void SerializableManagedRef::ReportMissingScript(const Object&) const {}

bool SerializableManagedRef::CanSetScript(const Object&, int32_t, ScriptingObjectPtr) const
{
    return true;
}

bool SerializableManagedRef::QueryOption() const
{
    return false;
}

// Takes the kind from the script's cache when it has one, and otherwise works it out from the
// class. Abstract classes are tested first to get their own message; kScriptKindNotDerived passes
// even though other negative kinds are refused.
bool SerializableManagedRef::CanInstantiateClass(const ScriptAsset* script, ScriptingClassPtr klass) const
{
    const ScriptAssetCache* cache = script != nullptr ? script->GetScriptCache() : nullptr;
    const int32_t kind = cache != nullptr ? cache->GetKind() : ScriptAssetCache::DecideKind(klass);
    const core::string name = GetQualifiedClassName(klass);
    if (kind == kScriptKindAbstract)
    {
        TEVRA_LOG_ERROR("Can not create instance of abstract class '%s'.", name.c_str());
        return false;
    }
    if (kind < 0 && kind != kScriptKindNotDerived)
    {
        TEVRA_LOG_ERROR("Incompatible class %s : can't be instantiated.", name.c_str());
        return false;
    }
    return true;
}

bool SerializableManagedRef::IsValidScriptCheck(const Object&, int32_t result) const
{
    return result == kScriptKindNotDerived || result >= 0;
}

void SerializableManagedRef::Touch() {}

// The holder owns one reference to its description. Setting the same one again changes no count,
// and null just gives the reference back.
void SerializableManagedRef::SetClassDescription(ScriptAssetCache* description)
{
    if (description == m_Description)
        return;
    if (description != nullptr)
        ScriptAssetCache::Retain(description);
    // The new description is retained and stored before the old one is released, so m_Description
    // does not point to a released description at any moment.
    ScriptAssetCache* old = m_Description;
    m_Description = description;
    if (old != nullptr)
        ScriptAssetCache::Release(old);
}

// --- The script ---

class SerializableManagedRef::FileReadScope
{
public:
    // While this object lives, FindScript answers with the given asset or a plain ID lookup. The
    // destructor resets the state instead of restoring an earlier one, so two scopes on one holder
    // must not overlap.
    FileReadScope(SerializableManagedRef& holder, ScriptAsset* script) : m_Holder(holder)
    {
        m_Holder.m_ReadingFromFile = true;
        m_Holder.m_ScriptBeingRead = script;
    }
    ~FileReadScope()
    {
        m_Holder.m_ReadingFromFile = false;
        m_Holder.m_ScriptBeingRead = nullptr;
    }
    FileReadScope(const FileReadScope&) = delete;
    FileReadScope& operator=(const FileReadScope&) = delete;

private:
    SerializableManagedRef& m_Holder;
};

// Turns an ID into its script asset; ID 0, an unknown ID and an object of another type all give
// null.
ScriptAsset* SerializableManagedRef::FindScript(int32_t scriptInstanceID) const
{
    if (scriptInstanceID == 0)
        return nullptr;
    if (m_ReadingFromFile)
    {
        // The asset handed over by the reader is matched by ID first, so a reference to a
        // different script still goes through the lookup below.
        if (m_ScriptBeingRead != nullptr && m_ScriptBeingRead->GetInstanceID() == scriptInstanceID)
            return m_ScriptBeingRead;
        return DynamicObjectCast<ScriptAsset>(Object::IDToPointer(scriptInstanceID));
    }
    return DynamicObjectCast<ScriptAsset>(PPtrToObject(scriptInstanceID));
}

ScriptAsset* SerializableManagedRef::GetScript() const
{
    return FindScript(m_Script);
}

// The description wins over the script asset, so a holder bound by class alone, with m_Script 0,
// still has a class.
ScriptingClassPtr SerializableManagedRef::GetClass() const
{
    if (m_Description != nullptr && m_Description->klass != nullptr)
        return m_Description->klass;
    const ScriptAsset* script = GetScript();
    return script != nullptr ? script->GetClass() : nullptr;
}

core::string SerializableManagedRef::GetScriptClassName() const
{
    if (const ScriptAsset* script = GetScript())
        return script->GetScriptFullClassName();
    return GetQualifiedClassName(m_Description != nullptr ? m_Description->klass : nullptr);
}

// With a description held, the argument is ignored. RebuildInstance has dropped the old
// description before it asks, so on a thread that builds none the answer comes from the class
// passed in.
int32_t SerializableManagedRef::GetClassKind(ScriptingClassPtr klass) const
{
    if (m_Description != nullptr)
        return m_Description->GetKind();
    return ScriptAssetCache::DecideKind(klass);
}

// Returns false only when the owner no longer exists at the end; a missing or unsuitable class
// still returns true, with the holder left without an instance. A caller that gets false must not
// touch the owner again.
bool SerializableManagedRef::RebuildInstance(Object& owner, ScriptingClassPtr klass, ScriptingObjectPtr object)
{
    // Copied up front, because the script's constructor can destroy the owner and later checks
    // must then go by ID.
    const int32_t ownerID = owner.GetInstanceID();
    ReleaseInstance(owner);
    const ScriptAsset* script = GetScript();
    // A script that is found decides the class, even when it yields null; the klass argument
    // counts only without one.
    ScriptingClassPtr scriptClass = script != nullptr ? script->GetClass() : klass;
    // Building a description consults the attribute manager and runs the cache-created callbacks,
    // which belong to the main thread: elsewhere (a loading thread reading the owner) only the
    // instance is made, and the owner's awake completes the holder.
    // A script asset that the file being read has produced but not read yet names no class so
    // far: the owner's awake, when everything is read, binds the holder.
    const bool unresolved =
        m_ReadingFromFile && m_Script != 0 && (script == nullptr || script->GetScriptFullClassName().empty());
    const bool describe = Thread::IsMainThread() && !unresolved;
    if (describe)
        SetClassDescription(
            ScriptAssetCache::GetOrCreate(scriptClass, script, script != nullptr ? script->GetExecutionOrder() : 0));
    const int32_t kind = GetClassKind(scriptClass);
    if (scriptClass == nullptr)
    {
        if (describe)
            ReportMissingScript(owner);
        return true;
    }
    if (!IsValidScriptCheck(owner, kind))
    {
        if (describe && IsPlaying())
        {
            const core::string message = GetMissingScriptMessage();
            LOG_WARNING_OBJECT(ownerID, "%s", message.c_str());
        }
        return true;
    }

    AttachForTransfer attach;
    if (object != SCRIPTING_NULL)
        Scripting::ConnectScriptingWrapperToObject(object, &owner);
    else
    {
        // An exception from the constructor is logged against the owner but does not by itself end
        // the rebuild.
        ScriptingExceptionPtr exception = SCRIPTING_NULL;
        ScriptingObjectPtr created = Scripting::NewObjectBoundToNativeAndConstruct(scriptClass, &owner, &exception);
        if (exception != SCRIPTING_NULL)
            Scripting::LogException(exception, ownerID);
        // The constructor may have destroyed the owner.
        if (created != SCRIPTING_NULL && Scripting::GetCachedPtrFromScriptingWrapper(created) == nullptr)
            return Object::IDToPointer(ownerID) != nullptr;
    }
    if (!HasInstance(owner) && IsPlaying())
    {
        const core::string name = GetFullClassName();
        LOG_WARNING_OBJECT(ownerID, "The script '%s' could not be instantiated!", name.c_str());
    }
    return Object::IDToPointer(ownerID) != nullptr;
}

void SerializableManagedRef::SetScript(Object& owner, int32_t scriptInstanceID, ScriptingObjectPtr object)
{
    // The same ID keeps the current instance, and the object argument is not adopted.
    // TransferScript therefore calls RebuildInstance itself when the ID is already set but the
    // instance has still to be made.
    if (scriptInstanceID == m_Script)
    {
        ReportMissingScript(owner);
        return;
    }
    // CanSetScript runs while m_Script still holds the previous ID. A refused script, say ID 52,
    // is stored as 0: GetScript then gives null, and RebuildInstance releases the old instance and
    // stops at the null class.
    m_Script = CanSetScript(owner, scriptInstanceID, object) ? scriptInstanceID : 0;
    const ScriptAsset* script = GetScript();
    RebuildInstance(owner, script != nullptr ? script->GetClass() : nullptr, object);
}

// Skips both the same-ID shortcut and CanSetScript, so the rebuild runs each time. With ID 7 and
// an asset that cannot be found yet, the old instance is released, nothing is reported, and
// m_Script keeps 7 for the owner's awake to resolve.
void SerializableManagedRef::SetScriptWhileLoading(Object& owner, int32_t scriptInstanceID, ScriptAsset* script)
{
    FileReadScope scope(*this, script);
    m_Script = scriptInstanceID;
    RebuildInstance(owner, script != nullptr ? script->GetClass() : nullptr, SCRIPTING_NULL);
}

void SerializableManagedRef::SetScriptFromClass(Object& owner, ScriptingClassPtr klass, ScriptingObjectPtr object)
{
    if (klass == nullptr)
    {
        ReportMissingScript(owner);
        return;
    }
    const ManagedCodeManager* manager = GetManagedCodeManagerPtr();
    ScriptAsset* script = manager != nullptr ? FindScriptForClass(manager->GetScripts(), klass) : nullptr;
    if (script == nullptr || !CanInstantiateClass(script, klass))
    {
        // Cleared before the rebuild, since RebuildInstance would otherwise prefer the class of
        // the previous script to klass. The holder is then bound by class alone.
        m_Script = 0;
        RebuildInstance(owner, klass, object);
        return;
    }
    SetScript(owner, script->GetInstanceID(), object);
}

// --- Methods of the instance ---

ScriptingMethodPtr SerializableManagedRef::GetMethod(const Object& owner, const char* name) const
{
    // The search starts at the class of the actual object, not at the script's or description's
    // class, and covers its bases.
    if (!HasInstance(owner) || name == nullptr)
        return nullptr;
    ScriptingClassPtr klass = Scripting::GetObjectClass(GetInstance(owner));
    return klass != nullptr ? Scripting::FindMethodInHierarchy(klass, name, Scripting::kFindMethodInstanceOnly)
                            : nullptr;
}

bool SerializableManagedRef::InvokeMethod(Object& owner, ScriptingMethodPtr method) const
{
    return InvokeMethodOn(owner, GetInstance(owner), method);
}

// False means that there was nothing to call or that the method threw. The owner's ID is set
// before the call so that an exception can be traced to its object.
bool SerializableManagedRef::InvokeMethodOn(const Object& owner, ScriptingObjectPtr instance, ScriptingMethodPtr method)
{
    if (instance == SCRIPTING_NULL || method == nullptr)
        return false;
    ScriptingInvocation invocation(instance, method);
    invocation.objectInstanceIDContextForException = owner.GetInstanceID();
    ScriptingExceptionPtr exception = SCRIPTING_NULL;
    invocation.Invoke(&exception);
    return exception == SCRIPTING_NULL;
}

// True says that the method exists and was called, not that it succeeded: the result of
// InvokeMethod is dropped, so a method that throws also gives true.
bool SerializableManagedRef::CallMethodByName(Object& owner, const char* name) const
{
    ScriptingMethodPtr method = GetMethod(owner, name);
    if (method == nullptr)
        return false;
    InvokeMethod(owner, method);
    return true;
}

// --- Transfers ---

template <class TransferFunction>
void SerializableManagedRef::TransferScript(TransferFunction& transfer, Object& owner)
{
    // The reference travels through a local copy, so m_Script still holds the old ID when
    // SetScript compares the two. A transfer that only writes ends after the next line.
    PPtr<ScriptAsset> script = PPtr<ScriptAsset>::FromInstanceID(m_Script);
    transfer.Transfer(script, "m_Script");
    if constexpr (TransferFunction::IsReading())
    {
        const uint32_t fileRead = kTransferFileReferences | kTransferDeferredReferences;
        // Both flags must be set; a read with just one of them takes the ordinary SetScript path,
        // where scripts are looked up by PPtrToObject.
        if ((transfer.GetFlags() & fileRead) == fileRead)
        {
            // Objects are produced, never loaded, while a file is read.
            ScriptAsset* asset =
                DynamicObjectCast<ScriptAsset>(InstanceIDToObjectForTransfer(script.GetInstanceID(), fileRead));
            FileReadScope scope(*this, asset);
            // The owner may have been given this script when it was produced, before the loader had
            // read the asset: now that the asset names its class, the instance is made for the
            // fields that follow.
            if (script.GetInstanceID() == m_Script && m_Script != 0 && !HasInstance(owner) && asset != nullptr &&
                asset->GetClass() != nullptr)
                RebuildInstance(owner, asset->GetClass(), SCRIPTING_NULL);
            else
                SetScript(owner, script.GetInstanceID());
        }
        else
            SetScript(owner, script.GetInstanceID());
    }
    else if constexpr (TransferFunction::IsRemapping())
    {
        // A pass that only visits references leaves the holder untouched. With write-back, an ID
        // mapped to itself keeps the instance, while a changed ID rebuilds it.
        if (transfer.WritesBackReferences())
            SetScript(owner, script.GetInstanceID());
    }
}

template <class TransferFunction>
void SerializableManagedRef::TransferFields(TransferFunction& transfer, Object& owner)
{
    if (!HasInstance(owner))
    {
        // Without its class the stored fields cannot be read: the checked reader steps over them
        // (the plain reader reports the bytes left over).
        if constexpr (TransferFunction::IsReading())
        {
            // Reported only when a script is set but its class is unknown. A holder with m_Script
            // 0 passes silently, as does one whose class is known but has no instance.
            if (m_Script != 0 && (m_Description == nullptr || m_Description->klass == nullptr))
                TEVRA_LOG_ERROR_OBJECT(owner.GetInstanceID(),
                                       "The script fields stored with '%s' are not read: the class of its script is "
                                       "not known",
                                       owner.GetName() != nullptr ? owner.GetName() : "");
        }
        return;
    }
    AttachForTransfer attach;
    ScriptingObjectPtr instance = GetInstance(owner);
    // The object's own class lays out the fields, so this also works on a loading thread, where
    // RebuildInstance has built no description.
    ScriptingClassPtr klass = instance != SCRIPTING_NULL ? Scripting::GetObjectClass(instance) : nullptr;
    if (klass == nullptr)
        return;
    if constexpr (std::is_same_v<TransferFunction, SafeBinaryRead>)
    {
        // Former names registered for (script class, field) apply to the fields read here.
        const char* previous = transfer.SetCurrentTypeName(Scripting::GetClassName(klass));
        TransferScriptObjectFields(transfer, instance, klass);
        // The reader outlives this call, and what it reads next must not be matched against this
        // script's former field names.
        transfer.SetCurrentTypeName(previous);
    }
    else
        TransferScriptObjectFields(transfer, instance, klass);
}

// The template bodies are visible only in this source file, so a transfer class used with a holder
// needs its line below; without it the program does not link.
#define INSTANTIATE_HOLDER_TRANSFERS(TransferFunction) \
    template void SerializableManagedRef::TransferScript<TransferFunction>(TransferFunction&, Object&); \
    template void SerializableManagedRef::TransferFields<TransferFunction>(TransferFunction&, Object&);
INSTANTIATE_HOLDER_TRANSFERS(BinaryWrite)
INSTANTIATE_HOLDER_TRANSFERS(BinaryRead)
INSTANTIATE_HOLDER_TRANSFERS(SafeBinaryRead)
INSTANTIATE_HOLDER_TRANSFERS(TypeTreeGenerate)
INSTANTIATE_HOLDER_TRANSFERS(PPtrRemapTransfer)
