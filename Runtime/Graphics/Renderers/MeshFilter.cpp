/*
 * Holds a reference to a mesh and passes its ID to the MeshRenderer on the same game object. The
 * ID is pushed when the filter loads, when its mesh is set and when a component is added, and is
 * set to 0 when the filter is destroyed; each time the game object is also sent a mesh-changed
 * message. GetInstantiatedMesh swaps the shared mesh for one that belongs to this filter alone.
 */
#include "Runtime/Graphics/Renderers/MeshFilter.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Renderers/MeshRenderer.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Serialize/RenamedFields.h"
#include "Runtime/Serialize/TransferFunctions.h"

namespace
{
void TellGameObject(MeshFilter& filter)
{
    MessageData none;
    filter.SendMessage(kOnMeshFilterChanged, none);
}
} // namespace

MeshFilter::MeshFilter(MemLabelId label, ObjectCreationMode mode) : Super(label, mode) {}

MeshFilter::~MeshFilter() = default;

void MeshFilter::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    AssignMeshToRenderer();
}

Mesh* MeshFilter::GetSharedMesh() const
{
    return m_Mesh;
}

void MeshFilter::AssignMeshToRenderer()
{
    // A filter without a game object has no sibling renderer to update and nobody to notify.
    if (GetGameObjectPtr() == nullptr)
        return;
    MeshRenderer* renderer = QueryComponent<MeshRenderer>();
    // The renderer is touched just when its mesh differs, so reloading the filter or adding an
    // unrelated component doesn't assign the same mesh again.
    if (renderer != nullptr && renderer->GetMeshID() != m_Mesh.GetInstanceID())
        renderer->SetMeshID(m_Mesh.GetInstanceID());
    TellGameObject(*this);
}

void MeshFilter::SetSharedMesh(PPtr<Mesh> mesh)
{
    // Stored even without a game object; AssignMeshToRenderer passes it on once there is one.
    m_Mesh = mesh;
    if (GetGameObjectPtr() == nullptr)
        return;
    if (MeshRenderer* renderer = QueryComponent<MeshRenderer>())
        renderer->SetMeshID(m_Mesh.GetInstanceID());
    TellGameObject(*this);
}

void MeshFilter::WillDestroyComponent()
{
    Super::WillDestroyComponent();
    if (GetGameObjectPtr() == nullptr)
        return;
    MeshRenderer* renderer = QueryComponent<MeshRenderer>();
    // The renderer must not keep drawing the mesh of a filter that is going away; ID 0 means no
    // mesh.
    if (renderer != nullptr && renderer->GetMeshID() != 0)
        renderer->SetMeshID(0);
    TellGameObject(*this);
}

Mesh* MeshFilter::GetInstantiatedMesh()
{
    Mesh* mesh = InstantiateMeshIfNeeded(m_Mesh, *this);
    // The same ID means the filter already owned this mesh or has just taken it over, so the
    // renderer needs no new assignment.
    if (mesh->GetInstanceID() == m_Mesh.GetInstanceID())
        return mesh;
    MeshRenderer* renderer = GetGameObjectPtr() != nullptr ? QueryComponent<MeshRenderer>() : nullptr;
    if (renderer != nullptr)
    {
        // The private mesh has the shared one's sub-meshes: a statically batched range stays.
        const uint16_t first = renderer->GetStaticBatchFirstSubMesh();
        const uint16_t count = renderer->GetStaticBatchSubMeshCount();
        SetSharedMesh(PPtr<Mesh>(mesh));
        renderer->SetStaticBatchInfo(first, count);
    }
    else
        SetSharedMesh(PPtr<Mesh>(mesh));
    return mesh;
}

Mesh* InstantiateMeshIfNeeded(Mesh* mesh, MeshFilter& filter)
{
    // A mesh records the ID of the filter it was made for. A second call therefore returns the
    // same copy, while a copy made for another filter is copied again.
    if (mesh != nullptr && mesh->GetInstantiatedFrom() == filter.GetInstanceID())
        return mesh;
    if (!IsSimulationActive())
        TEVRA_LOG_ERROR_OBJECT(filter.GetInstanceID(), "Instantiating mesh due to calling MeshFilter.mesh during edit "
                                                       "mode. This will leak meshes. Please use MeshFilter.sharedMesh "
                                                       "instead.");
    if (mesh != nullptr && mesh->GetVertexData().GetDataPtr() != nullptr)
    {
        Mesh* copy = CreateObjectFromCode<Mesh>(kMemBaseObject);
        copy->CopyGeometryFrom(*mesh);
        copy->SetName((core::string(mesh->GetName()) + " Instance").c_str());
        // This mark is what lets the next call recognise the copy and return it unchanged.
        copy->SetInstantiatedFrom(filter.GetInstanceID());
        return copy;
    }
    // Without CPU data there is nothing to copy: the filter takes the mesh over.
    Mesh* target = mesh != nullptr ? mesh : CreateObjectFromCode<Mesh>(kMemBaseObject);
    target->Reset();
    target->SetName(filter.GetName());
    target->SetInstantiatedFrom(filter.GetInstanceID());
    target->AwakeFromLoad(kAwakeFromLoadFromCode);
    return target;
}

template <class TransferFunction>
void MeshFilter::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Mesh, "m_Mesh");
}

namespace
{
// Runs when a component joins the filter's game object, so a MeshRenderer added after the filter
// still receives the mesh.
void OnAddedComponent(Object* receiver, int, MessageData&)
{
    static_cast<MeshFilter*>(receiver)->AssignMeshToRenderer();
}

void InitializeMeshFilterClass()
{
    RegisterRenamedField("MeshFilter", "m_LodMesh", "m_Mesh");
    // Messages are numbered before the class callbacks run; a program without the message
    // registry has nobody to send them.
    if (kOnDidAddComponent.GetMessageID() < 0)
        return;
    MessageHandler& handler = GetMessageHandler();
    handler.RegisterMessageCallback(TypeOf<MeshFilter>(), kOnDidAddComponent, &OnAddedComponent,
                                    TypeOf<Component>());
    // A support table built earlier doesn't know the callback just registered, so it is built
    // again.
    if (handler.IsSupportTableBuilt())
        handler.BuildSupportTable();
}
} // namespace

IMPLEMENT_OBJECT_CLASS_WITH_CALLBACKS(MeshFilter, kClassIDMeshFilter, kTypeNoFlags, &InitializeMeshFilterClass,
                                      nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(MeshFilter)
