#pragma once
// The holder of the script object that an engine object owns (a scripted behaviour, a scriptable
// asset): the script asset that names the class ("m_Script"), the class's shared description
// (its ScriptAssetCache) and the way to reach the live script object, which each kind of holder
// keeps where its owner wants it. Its transfers store "m_Script" where the owner's layout puts
// it and, after the owner's own fields, the script object's serialized fields.
//
//   template <class T> void Owner::Transfer(T& transfer)
//   {
//       Super::Transfer(transfer);
//       m_ScriptRef.TransferScript(transfer, *this);   // "m_Script": reading binds the class
//       transfer.Transfer(m_Name, "m_Name");
//       m_ScriptRef.TransferFields(transfer, *this);   // the script object's fields
//   }
//
// Transfers run on whichever thread transfers the owner; script objects are only touched on a
// thread attached to the scripting runtime (the transfers attach a loading thread for their
// length). The description is built on the main thread only: a holder read elsewhere binds its
// instance and leaves the description to the owner's awake.
#include <cstdint>
#include "Runtime/Core/CoreString.h"
#include "Runtime/Scripting/ScriptingTypes.h"

class BinaryRead;
class BinaryWrite;
class Object;
class PPtrRemapTransfer;
class SafeBinaryRead;
class ScriptAsset;
class TypeTreeGenerate;
struct ScriptAssetCache;

class SerializableManagedRef
{
public:
    SerializableManagedRef() = default;
    virtual ~SerializableManagedRef();
    SerializableManagedRef(const SerializableManagedRef&) = delete;
    SerializableManagedRef& operator=(const SerializableManagedRef&) = delete;

    // --- Where the instance lives (each kind of holder) ---
    virtual bool IsInstanceMissing(const Object& owner) const = 0;
    virtual bool HasInstance(const Object& owner) const = 0;
    virtual ScriptingObjectPtr GetInstance(const Object& owner) const = 0;
    virtual void SetInstance(Object& owner, ScriptingObjectPtr object) = 0;

    // "Namespace.Class" from the script asset when it is loaded, else from the description.
    virtual core::string GetFullClassName() const;
    virtual bool CheckInstance(Object& owner);
    // Detaches the instance and releases the description.
    virtual void ReleaseInstance(Object& owner);
    // Releases the instance, takes a description (of the script's class, else of klass) and binds
    // object or creates a new instance of the class (constructor run). False when script code run
    // here destroyed the owner (then neither it nor this holder may be touched).
    virtual bool RebuildInstance(Object& owner, ScriptingClassPtr klass, ScriptingObjectPtr object);
    virtual void ReportMissingScript(const Object& owner) const;
    // The warning logged when the description's class may not be instantiated.
    virtual core::string GetMissingScriptMessage() const = 0;
    virtual bool CanSetScript(const Object& owner, int32_t scriptInstanceID, ScriptingObjectPtr object) const;
    virtual bool QueryOption() const;
    // Refuses abstract classes and unusable kinds (errors logged); kind -2 and usable kinds pass.
    virtual bool CanInstantiateClass(const ScriptAsset* script, ScriptingClassPtr klass) const;
    // Whether a class of that kind gets an instance.
    virtual bool IsValidScriptCheck(const Object& owner, int32_t result) const;
    virtual void Touch();
    // Retains the new description (null allowed) and releases the old one.
    virtual void SetClassDescription(ScriptAssetCache* description);

    // --- The script ---
    int32_t GetScriptInstanceID() const { return m_Script; }
    // The script asset, loaded when needed; null for none.
    ScriptAsset* GetScript() const;
    ScriptAssetCache* GetClassDescription() const { return m_Description; }
    // The description's class, else the script asset's.
    ScriptingClassPtr GetClass() const;
    // The class name from the live script asset, else from the description; empty without both.
    core::string GetScriptClassName() const;
    // Binds the script of that ID: the held one only reports a missing class; another one is kept
    // when CanSetScript agrees (else 0) and the instance is rebuilt for its class.
    void SetScript(Object& owner, int32_t scriptInstanceID, ScriptingObjectPtr object = SCRIPTING_NULL);
    // Gives a holder whose owner was produced from a file, before the owner is read, the script of
    // that ID: the asset the loader found in memory (null when none) supplies the class, and
    // nothing is loaded.
    void SetScriptWhileLoading(Object& owner, int32_t scriptInstanceID, ScriptAsset* script);
    // Binds the script asset that describes the class, or the class alone when it has none.
    void SetScriptFromClass(Object& owner, ScriptingClassPtr klass, ScriptingObjectPtr object = SCRIPTING_NULL);

    // --- Methods of the instance ---
    // A method of the class or its bases by name; null without an instance.
    ScriptingMethodPtr GetMethod(const Object& owner, const char* name) const;
    // Calls it without arguments; an escaping exception is logged with the owner's instance ID.
    // True when none escaped.
    bool InvokeMethod(Object& owner, ScriptingMethodPtr method) const;
    // The same call on a given instance of the owner's script (false for a null instance or
    // method).
    static bool InvokeMethodOn(const Object& owner, ScriptingObjectPtr instance, ScriptingMethodPtr method);
    // True when the method was found (and invoked).
    bool CallMethodByName(Object& owner, const char* name) const;

    // --- Transfers ---
    // "m_Script" (PPtr<ScriptAsset>); reading and remapping with write-back bind the result.
    template <class TransferFunction>
    void TransferScript(TransferFunction& transfer, Object& owner);
    // The instance's serialized fields, when there is an instance.
    template <class TransferFunction>
    void TransferFields(TransferFunction& transfer, Object& owner);

protected:
    // The kind of class the holder would instantiate: the description's, else decided from the
    // class (-7 without one).
    int32_t GetClassKind(ScriptingClassPtr klass) const;
    // The script asset of that ID. While the owner is read from a file nothing may be loaded: the
    // asset is the one the reader supplied (null when it could not).
    ScriptAsset* FindScript(int32_t scriptInstanceID) const;

    int32_t m_Script = 0;
    ScriptAssetCache* m_Description = nullptr;

private:
    class FileReadScope;

    // Set while "m_Script" is read from a file.
    ScriptAsset* m_ScriptBeingRead = nullptr;
    bool m_ReadingFromFile = false;
};

// The class name qualified with its namespace ("Namespace.Class", or "Class").
core::string GetQualifiedClassName(ScriptingClassPtr klass);
