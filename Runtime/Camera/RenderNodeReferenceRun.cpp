#include "Runtime/Camera/RenderNodeReferenceRun.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/SharedMaterialData.h"

const SharedMeshData* RenderNodeReferenceRun::AcquireMesh(const Mesh& mesh)
{
    const SharedMeshData* shared = &mesh.GetSharedMeshData();
    if (shared != m_Mesh)
    {
        if (m_MeshCount != 0)
            m_Mesh->AddRefs(m_MeshCount);
        m_Mesh = shared;
        m_MeshCount = 0;
    }
    ++m_MeshCount;
    return shared;
}

SharedMaterialData* RenderNodeReferenceRun::TryAcquireMaterial(const Material& material)
{
    if (!material.IsSharedMaterialDataReady())
        return nullptr;
    // The record as TryAcquireSharedMaterialData hands it out (its holders may read it, never write it).
    SharedMaterialData* shared = const_cast<SharedMaterialData*>(material.GetSharedMaterialData());
    if (shared != m_Material)
    {
        if (m_MaterialCount != 0)
            m_Material->AddRefs(m_MaterialCount);
        m_Material = shared;
        m_MaterialCount = 0;
    }
    ++m_MaterialCount;
    return shared;
}

void RenderNodeReferenceRun::Settle()
{
    if (m_MeshCount != 0)
        m_Mesh->AddRefs(m_MeshCount);
    if (m_MaterialCount != 0)
        m_Material->AddRefs(m_MaterialCount);
    m_Mesh = nullptr;
    m_MeshCount = 0;
    m_Material = nullptr;
    m_MaterialCount = 0;
}
