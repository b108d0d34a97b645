/*
 * Keeps the custom skybox material as a serialized object reference next to the behaviour's own
 * data and hands it out through a helper that accepts a null component.
 */
#include "Runtime/Camera/Skybox/Skybox.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Serialize/TransferFunctions.h"
#include "Runtime/Shaders/Material.h"

Skybox::Skybox(MemLabelId label, ObjectCreationMode mode) : Super(label, mode)
{
}

void Skybox::SetMaterial(Material* material)
{
    m_CustomSkybox = PPtr<Material>(material);
}

template <class TransferFunction>
void Skybox::Transfer(TransferFunction& transfer)
{
    // The base class transfers first, which puts its fields ahead of the material.
    Super::Transfer(transfer);
    transfer.Transfer(m_CustomSkybox, "m_CustomSkybox");
}

Material* GetSkyboxComponentMaterial(const Skybox* skybox)
{
    if (skybox == nullptr)
        return nullptr;
    return skybox->GetMaterialPPtr();
}

IMPLEMENT_OBJECT_CLASS(Skybox, kClassIDSkybox, kTypeIsSealed)
IMPLEMENT_OBJECT_SERIALIZE(Skybox)
