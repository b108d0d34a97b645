/*
 * Turns a stored instance ID into its script object, either by the ordinary wrapper lookup or, for
 * deferred references, by the object table and then the persistent manager.
 */
#include "Runtime/Managed/ScriptingWrapperForPPtrField.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Scripting/ScriptingWrapperCreation.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/TransferFlags.h"

namespace Scripting
{
ScriptingObjectPtr GetScriptingWrapperForPPtrField(int32_t instanceID, uint32_t transferOptions)
{
    if ((transferOptions & kTransferDeferredReferences) == 0)
        return GetScriptingWrapperForInstanceID(instanceID);
    if (instanceID == 0)
        return SCRIPTING_NULL;
    Object* object = nullptr;
    {
        // The lock covers only the table lookup and is released before the persistent manager is
        // asked to produce the object.
        ObjectTableLock lock;
        object = Object::IDToPointer(instanceID);
    }
    if (object == nullptr)
    {
        if (PersistentManager* manager = GetPersistentManagerPtr())
            object = manager->ProduceReferencedObject(instanceID, PersistentManager::kLockFlagNone);
    }
    return object != nullptr ? GetOrCreateScriptingWrapper(object) : SCRIPTING_NULL;
}
} // namespace Scripting
