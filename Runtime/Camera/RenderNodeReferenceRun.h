#pragma once
// The references a node-preparation job takes on the shared mesh and material records its nodes
// hold. Nodes of one scene often name the same record one after another (a thousand boxes of one
// mesh and material), and every job counting each one on the record's line makes the jobs contend
// for that line: the run counts while the record stays the same and adds the count in one step
// when another record comes or the job settles it at its end.
//
//   RenderNodeReferenceRun run;
//   data->mesh = run.AcquireMesh(mesh);                    // counted, not yet added
//   entry.sharedMaterialData = run.TryAcquireMaterial(material);
//   run.Settle();                                          // before the job ends
//
// Until it is settled, a counted reference is held only through its owner's own (the mesh's or
// material's): the records may change only on the main thread, which waits for the preparation
// jobs before it does anything else, so none of them is replaced or freed while a job runs.
#include <cstdint>

class Mesh;
class Material;
class SharedMaterialData;
struct SharedMeshData;

class RenderNodeReferenceRun
{
public:
    RenderNodeReferenceRun() = default;
    RenderNodeReferenceRun(const RenderNodeReferenceRun&) = delete;
    RenderNodeReferenceRun& operator=(const RenderNodeReferenceRun&) = delete;
    ~RenderNodeReferenceRun() { Settle(); }

    // As Mesh::AcquireSharedMeshData and Material::TryAcquireSharedMaterialData (null when the
    // material's record is not ready), the reference counted in the run.
    const SharedMeshData* AcquireMesh(const ::Mesh& mesh);
    SharedMaterialData* TryAcquireMaterial(const ::Material& material);
    // Adds every counted reference to its record.
    void Settle();

    // The last loaded material a lookup by instance ID found in this job (consecutive renderers
    // of one material then look it up once): null unless `id` is that one's. No object is
    // destroyed while the jobs run.
    const ::Material* FindLookedUpMaterial(int32_t id) const { return id == m_LookedUpID ? m_LookedUp : nullptr; }
    void RememberLookedUpMaterial(int32_t id, const ::Material* material)
    {
        m_LookedUpID = material != nullptr ? id : 0;
        m_LookedUp = material;
    }

private:
    const SharedMeshData* m_Mesh = nullptr;
    int32_t m_MeshCount = 0;
    const SharedMaterialData* m_Material = nullptr;
    int32_t m_MaterialCount = 0;
    int32_t m_LookedUpID = 0;
    const ::Material* m_LookedUp = nullptr;
};
