#include "Runtime/Camera/RenderNodeReferenceRun.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/SharedMaterialData.h"

namespace
{
// Adds what was counted on the current record, if anything.
template <class Record>
void AddCounted(const Record*& current, int32_t& count)
{
    if (count != 0)
        current->AddRefs(count);
    current = nullptr;
    count = 0;
}

// One more reference on `record`: counted while the run stays on one record.
template <class Record>
void CountReference(const Record*& current, int32_t& count, const Record* record)
{
    if (record != current)
    {
        AddCounted(current, count);
        current = record;
    }
    ++count;
}
} // namespace

const SharedMeshData* RenderNodeReferenceRun::AcquireMesh(const ::Mesh& mesh)
{
    const SharedMeshData* shared = &mesh.GetSharedMeshData();
    CountReference(m_Mesh, m_MeshCount, shared);
    return shared;
}

SharedMaterialData* RenderNodeReferenceRun::TryAcquireMaterial(const ::Material& material)
{
    if (!material.IsSharedMaterialDataReady())
        return nullptr;
    // The record as TryAcquireSharedMaterialData hands it out (its holders may read it, never write it).
    SharedMaterialData* shared = const_cast<SharedMaterialData*>(material.GetSharedMaterialData());
    CountReference(m_Material, m_MaterialCount, static_cast<const SharedMaterialData*>(shared));
    return shared;
}

void RenderNodeReferenceRun::Settle()
{
    AddCounted(m_Mesh, m_MeshCount);
    AddCounted(m_Material, m_MaterialCount);
}
