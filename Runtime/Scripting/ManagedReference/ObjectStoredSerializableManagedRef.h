#pragma once
// A script holder whose instance is its owner's own script object: the object that the owner's
// script handle designates (Object::GetCachedScriptingObject).
#include "Runtime/Scripting/ManagedReference/SerializableManagedRef.h"

class ObjectStoredSerializableManagedRef : public SerializableManagedRef
{
public:
    bool IsInstanceMissing(const Object& owner) const override { return !HasInstance(owner); }
    bool HasInstance(const Object& owner) const override { return GetInstance(owner) != SCRIPTING_NULL; }
    ScriptingObjectPtr GetInstance(const Object& owner) const override;
    // The object becomes the owner's script object under a strong handle; null detaches it.
    void SetInstance(Object& owner, ScriptingObjectPtr object) override;
};
