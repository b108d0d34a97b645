/*
 * Keeps no instance of its own: reads and writes go straight to the script object cached on the
 * owner passed in.
 */
#include "Runtime/Scripting/ManagedReference/ObjectStoredSerializableManagedRef.h"
#include "Runtime/BaseClasses/Object.h"

ScriptingObjectPtr ObjectStoredSerializableManagedRef::GetInstance(const Object& owner) const
{
    return owner.GetCachedScriptingObject();
}

void ObjectStoredSerializableManagedRef::SetInstance(Object& owner, ScriptingObjectPtr object)
{
    owner.SetCachedScriptingObject(object);
}
