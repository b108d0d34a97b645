/*
 * Keeps a renderer's mesh reference and swaps in a private copy when one is asked for. Comparing
 * the current mesh with the last copy made decides whether another copy is needed.
 */
#include "Runtime/Graphics/MeshFilter.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Serialize/TransferFunctions.h"

MeshFilter::MeshFilter(MemLabelId label, ObjectCreationMode mode) : Super(label, mode) {}

MeshFilter::~MeshFilter() = default;

Mesh* MeshFilter::GetSharedMesh() const
{
    return m_Mesh;
}

void MeshFilter::SetSharedMesh(PPtr<Mesh> mesh)
{
    m_Mesh = mesh;
}

Mesh* MeshFilter::GetInstantiatedMesh()
{
    Mesh* shared = m_Mesh;
    if (shared == nullptr)
        return nullptr;
    // After SetSharedMesh puts in a different mesh this no longer matches, so the next call copies
    // that one.
    if (m_Instance == m_Mesh)
        return shared;
    Mesh* copy = CreateObjectFromCode<Mesh>(kMemMesh);
    copy->CopyGeometryFrom(*shared);
    copy->SetName((core::string(shared->GetName()) + " Instance").c_str());
    m_Instance = copy;
    m_Mesh = copy;
    return copy;
}

void MeshFilter::SetInstantiatedMesh(Mesh* mesh)
{
    SetSharedMesh(PPtr<Mesh>(mesh));
}

template <class TransferFunction>
void MeshFilter::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // m_Instance is not stored, so a loaded filter copies its mesh again on the first request.
    transfer.Transfer(m_Mesh, "m_Mesh");
}

IMPLEMENT_OBJECT_CLASS(MeshFilter, kClassIDMeshFilter, kTypeNoFlags)
IMPLEMENT_OBJECT_SERIALIZE(MeshFilter)
