/*
 * Builds a one-line account of a stored skybox: whether it is enabled and whether it names a
 * material of its own. The bytes are read twice with the same flags, first into a real Skybox,
 * which gives the enabled state and shows whether the data can be read, then into small structs
 * that keep the raw numbers of the material reference. The SerializeTraits specialisations
 * describe those structs to the second read and must stand before the function that uses them.
 */
#include "DataBuilder/SkyboxInspector.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Camera/Skybox/Skybox.h"
#include "Runtime/Serialize/SafeBinaryRead.h"
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Serialize/TransferFlags.h"

namespace
{
// The stored form of the material reference as it stands in the file: read without links, a
// reference within the file keeps only its path ID.
struct StoredSkyboxMaterialReference
{
    int32_t fileID = 0;
    int64_t pathID = 0;
};
// The one field of the stored skybox the account needs.
struct StoredSkyboxFields
{
    StoredSkyboxMaterialReference material;
};
} // namespace

template <>
struct SerializeTraits<StoredSkyboxMaterialReference>
{
    static const char* GetTypeString() { return "PPtr<Material>"; }
    template <class TransferFunction>
    static void Transfer(StoredSkyboxMaterialReference& data, TransferFunction& transfer)
    {
        transfer.Transfer(data.fileID, "m_FileID");
        transfer.Transfer(data.pathID, "m_PathID");
    }
};

template <>
struct SerializeTraits<StoredSkyboxFields>
{
    static const char* GetTypeString() { return "Skybox"; }
    template <class TransferFunction>
    static void Transfer(StoredSkyboxFields& data, TransferFunction& transfer)
    {
        transfer.Transfer(data.material, "m_CustomSkybox");
    }
};

std::string DescribeStoredSkybox(const TypeTree& tree, const uint8_t* bytes, size_t size, bool bigEndian)
{
    Skybox* skybox = NewObjectUnregistered<Skybox>();
    Object::AllocateInstanceIDAndRegister(skybox);
    skybox->Reset();
    SafeBinaryRead reader(tree, bytes, size, kTransferNoHierarchyLinks | (bigEndian ? kTransferSwapEndian : 0u));
    skybox->VirtualTransfer(reader);
    std::string account;
    StoredSkyboxFields stored;
    if (!reader.HasError())
    {
        SafeBinaryRead fields(tree, bytes, size, kTransferNoHierarchyLinks | (bigEndian ? kTransferSwapEndian : 0u));
        fields.Transfer(stored, "Base");
    }
    // Both IDs are still 0 if the second read was skipped. File ID 0 with path ID 12 counts as a
    // material; only two zeros mean none.
    const StoredSkyboxMaterialReference& material = stored.material;
    if (reader.HasError())
        account = "skybox: its data could not be read";
    else
        account = std::string("skybox: ") + (skybox->GetEnabled() ? "enabled" : "disabled") + ", " +
                  (material.fileID != 0 || material.pathID != 0 ? "its own material"
                                                                : "no material (the scene's skybox draws)");
    // The enabled state has been read by now, so the temporary object can go; a failed read passes
    // here too.
    DestroySingleObject(skybox);
    return account;
}
