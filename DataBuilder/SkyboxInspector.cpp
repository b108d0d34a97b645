#include "DataBuilder/SkyboxInspector.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Camera/Skybox.h"
#include "Runtime/Serialize/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFlags.h"

std::string DescribeStoredSkybox(const TypeTree& tree, const uint8_t* bytes, size_t size, bool bigEndian)
{
    Skybox* skybox = NewObjectUnregistered<Skybox>();
    Object::AllocateInstanceIDAndRegister(skybox);
    skybox->Reset();
    SafeBinaryRead reader(tree, bytes, size, kTransferNoHierarchyLinks | (bigEndian ? kTransferSwapEndian : 0u));
    skybox->VirtualTransfer(reader);
    std::string account;
    if (reader.HasError())
        account = "skybox: its data could not be read";
    else
        account = std::string("skybox: ") + (skybox->GetEnabled() ? "enabled" : "disabled") + ", " +
                  (skybox->GetMaterialPPtr().GetInstanceID() != 0 ? "its own material"
                                                                   : "no material (the scene's skybox draws)");
    DestroySingleObject(skybox);
    return account;
}
