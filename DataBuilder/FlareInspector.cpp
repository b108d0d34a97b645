#include "DataBuilder/FlareInspector.h"
#include <cstdio>
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Camera/Flares/Flare.h"
#include "Runtime/Serialize/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFlags.h"

std::string DescribeStoredFlare(const TypeTree& tree, const uint8_t* bytes, size_t size, bool bigEndian)
{
    Flare* flare = NewObjectUnregistered<Flare>();
    Object::AllocateInstanceIDAndRegister(flare);
    flare->Reset();
    SafeBinaryRead reader(tree, bytes, size, kTransferNoHierarchyLinks | (bigEndian ? kTransferSwapEndian : 0u));
    flare->VirtualTransfer(reader);
    std::string account;
    if (reader.HasError())
        account = "flare: its data could not be read";
    else
    {
        flare->CheckConsistency();
        char line[256];
        std::snprintf(line, sizeof(line), "flare: layout %d, %zu element%s, %s, fog %s", int(flare->GetTextureLayout()),
                      flare->GetElements().size(), flare->GetElements().size() == 1 ? "" : "s",
                      flare->GetTexturePPtr().GetInstanceID() != 0 ? "a texture" : "no texture",
                      flare->GetUseFog() ? "on" : "off");
        account = line;
    }
    DestroySingleObject(flare);
    return account;
}
