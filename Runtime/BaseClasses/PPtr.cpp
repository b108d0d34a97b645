#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/BaseClasses/ObjectLoader.h"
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
        IObjectLoader* loader = GetObjectLoader();
        return loader != nullptr ? loader->ProduceReferencedObject(instanceID) : nullptr;
    }
    return PPtrToObject(instanceID);
}
