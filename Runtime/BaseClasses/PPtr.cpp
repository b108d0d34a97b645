#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/TransferFlags.h"

Object* PPtrToObject(int32_t instanceID)
{
    Object* object = Object::IDToPointer(instanceID);
    if (object != nullptr)
        return object;
    return ReadObjectFromPersistentManager(instanceID);
}

Object* InstanceIDToObjectForTransfer(int32_t instanceID, uint32_t transferOptions)
{
    if (instanceID == 0)
        return nullptr;
    const uint32_t loadingThreadRemap = kTransferFileReferences | kTransferDeferredReferences;
    if ((transferOptions & loadingThreadRemap) == loadingThreadRemap)
    {
        PersistentManager* manager = GetPersistentManagerPtr();
        return manager != nullptr ? manager->LoadObjectOnLoadingThread(instanceID) : nullptr;
    }
    return PPtrToObject(instanceID);
}
