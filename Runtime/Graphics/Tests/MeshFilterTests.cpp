// The mesh filter with its game object: the renderer follows the filter's mesh (also when it is
// added later), every change is announced with "OnMeshFilterChanged", the filter's own mesh is
// made once and keeps the renderer's static-batch range, and destroying the filter clears the
// renderer's mesh.
#include <gtest/gtest.h>
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Renderers/MeshFilter.h"
#include "Runtime/Graphics/Renderers/MeshRenderer.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Testing/UnloadTestFixture.h"

// Counts the filter notices its game object receives.
class MeshFilterChangeCounter : public Component
{
    DECLARE_OBJECT_CLASS(MeshFilterChangeCounter, Component)

public:
    MeshFilterChangeCounter(MemLabelId label, ObjectCreationMode mode) : Component(label, mode) {}
    ~MeshFilterChangeCounter() override = default;
    // Tests compare this with a value read beforehand, because adding components can raise it too.
    int changes = 0;
};

// The counter is left out, so it is not part of the component's stored data.
template <class TransferFunction>
void MeshFilterChangeCounter::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

namespace
{
void CountChange(Object* receiver, int, MessageData&)
{
    // The cast holds because the callback is registered for this type only.
    ++static_cast<MeshFilterChangeCounter*>(receiver)->changes;
}

// Passed as the class's initialise callback below, so the message is hooked up together with the
// type.
void InitializeCounterClass()
{
    // A negative id means that the message has not been registered yet, so there is nothing to
    // attach to.
    if (kOnMeshFilterChanged.GetMessageID() < 0)
        return;
    MessageHandler& handler = GetMessageHandler();
    handler.RegisterMessageCallback(TypeOf<MeshFilterChangeCounter>(), kOnMeshFilterChanged, &CountChange, nullptr);
    // A table built earlier does not know the new callback, so it is built again; otherwise the
    // first build will include it.
    if (handler.IsSupportTableBuilt())
        handler.BuildSupportTable();
}
} // namespace

IMPLEMENT_OBJECT_CLASS_WITH_CALLBACKS(MeshFilterChangeCounter, 930610, kTypeNoFlags, &InitializeCounterClass, nullptr,
                                      nullptr)
IMPLEMENT_OBJECT_SERIALIZE(MeshFilterChangeCounter)

class MeshFilterTest : public UnloadTestFixture
{
protected:
    // Three vertices and no indices are enough here: the tests look at the vertex count, the name
    // and the identity of a mesh.
    Mesh* NewMesh(const char* name)
    {
        Mesh* mesh = Make<Mesh>(false);
        mesh->SetName(name);
        const Vector3f positions[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
        mesh->SetVertices(positions, 3);
        return mesh;
    }
    template <class T>
    T* Add(GameObject& go)
    {
        return static_cast<T*>(AddComponent(go, TypeOf<T>()));
    }
};

TEST_F(MeshFilterTest, TheRendererFollowsTheFilterAndEveryChangeIsAnnounced)
{
    GameObject& go = MakeGameObject("Crate");
    auto* counter = Add<MeshFilterChangeCounter>(go);
    auto* filter = Add<MeshFilter>(go);
    ASSERT_NE(filter, nullptr);
    Mesh* mesh = NewMesh("Box");
    // Read after both components are added, so that only the change of mesh is counted.
    const int before = counter->changes;
    filter->SetSharedMesh(PPtr<Mesh>(mesh));
    EXPECT_EQ(counter->changes, before + 1);
    // Added after the mesh was set, so the renderer has to fetch it from the filter rather than
    // wait for the next change.
    auto* renderer = Add<MeshRenderer>(go);
    ASSERT_NE(renderer, nullptr);
    EXPECT_EQ(renderer->GetMeshID(), mesh->GetInstanceID()) << "a renderer added later takes the filter's mesh";
    // Only a lower bound: adding the renderer must announce at least once more, and the test
    // leaves open how often.
    EXPECT_GT(counter->changes, before + 1);
    Mesh* other = NewMesh("Other");
    filter->SetSharedMesh(PPtr<Mesh>(other));
    EXPECT_EQ(renderer->GetMeshID(), other->GetInstanceID());
}

TEST_F(MeshFilterTest, TheFiltersOwnMeshIsMadeOnceAndKeepsTheStaticBatchRange)
{
    GameObject& go = MakeGameObject("Crate");
    auto* filter = Add<MeshFilter>(go);
    auto* renderer = Add<MeshRenderer>(go);
    Mesh* shared = NewMesh("Box");
    filter->SetSharedMesh(PPtr<Mesh>(shared));
    // Set after the shared mesh, so the checks at the end show that changing to the filter's own
    // mesh leaves the range alone.
    renderer->SetStaticBatchInfo(2, 3);
    Mesh* own = filter->GetInstantiatedMesh();
    // The filter made this mesh, not Make, so the fixture has to be told about it separately.
    Track(own);
    ASSERT_NE(own, shared);
    EXPECT_STREQ(own->GetName(), "Box Instance");
    EXPECT_EQ(own->GetVertexCount(), 3u);
    // The mesh records the id of the filter it was made for, not that of the mesh it was copied
    // from.
    EXPECT_EQ(own->GetInstantiatedFrom(), filter->GetInstanceID());
    EXPECT_EQ(filter->GetInstantiatedMesh(), own) << "the second call returns the same mesh";
    EXPECT_EQ(renderer->GetMeshID(), own->GetInstanceID());
    EXPECT_EQ(renderer->GetStaticBatchFirstSubMesh(), 2);
    EXPECT_EQ(renderer->GetStaticBatchSubMeshCount(), 3);
}

TEST_F(MeshFilterTest, AFilterWithoutMeshGetsAnEmptyMeshNamedAfterItsGameObject)
{
    GameObject& go = MakeGameObject("Panel");
    auto* filter = Add<MeshFilter>(go);
    Mesh* own = filter->GetInstantiatedMesh();
    ASSERT_NE(own, nullptr);
    Track(own);
    EXPECT_STREQ(own->GetName(), "Panel");
    EXPECT_EQ(own->GetVertexCount(), 0u);
    // The new mesh also becomes the filter's shared mesh, so both ways of asking give the same
    // object.
    EXPECT_EQ(filter->GetSharedMeshID(), own->GetInstanceID());
}

TEST_F(MeshFilterTest, AMeshWithoutCpuDataIsTakenOverInsteadOfCopied)
{
    GameObject& go = MakeGameObject("Panel");
    auto* filter = Add<MeshFilter>(go);
    Mesh* shared = NewMesh("Baked");
    // With its vertex data freed, the mesh has nothing left to copy from.
    shared->GetWritableSharedMeshData().m_VertexData.Deallocate();
    filter->SetSharedMesh(PPtr<Mesh>(shared));
    // The filter returns the very same object, renamed after the game object and marked with the
    // filter's id.
    EXPECT_EQ(filter->GetInstantiatedMesh(), shared);
    EXPECT_STREQ(shared->GetName(), "Panel");
    EXPECT_EQ(shared->GetInstantiatedFrom(), filter->GetInstanceID());
}

TEST_F(MeshFilterTest, DestroyingTheFilterClearsTheRenderersMeshAndAnnouncesIt)
{
    GameObject& go = MakeGameObject("Crate");
    auto* counter = Add<MeshFilterChangeCounter>(go);
    auto* filter = Add<MeshFilter>(go);
    auto* renderer = Add<MeshRenderer>(go);
    filter->SetSharedMesh(PPtr<Mesh>(NewMesh("Box")));
    // Makes sure that the renderer had a mesh, or the check for 0 below would prove nothing.
    ASSERT_NE(renderer->GetMeshID(), 0);
    const int before = counter->changes;
    // Destroys only the filter; the counter and the renderer stay on the game object and can still
    // be read.
    DestroyObjectHighLevel(filter);
    EXPECT_EQ(renderer->GetMeshID(), 0);
    EXPECT_EQ(counter->changes, before + 1);
}

TEST_F(MeshFilterTest, AFilterWithoutGameObjectOnlyStoresItsMesh)
{
    MeshFilter* filter = Make<MeshFilter>(false);
    Mesh* mesh = NewMesh("Box");
    filter->SetSharedMesh(PPtr<Mesh>(mesh));
    EXPECT_EQ(filter->GetSharedMesh(), mesh);
    // Has no renderer to reach; the test passes when the call simply returns.
    filter->AssignMeshToRenderer();
}
