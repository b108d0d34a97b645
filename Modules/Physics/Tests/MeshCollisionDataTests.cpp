// A mesh's own collision data: kit meshes made from the mesh as its usage flags ask, marked
// dirty when the geometry changes under them, read from cooked bytes and released with the mesh.
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>
#include "Modules/Physics/Tests/PhysicsObjectTestFixture.h"
#include "Platform/PhysicsKit/PxCollisionMeshes.h"
#include "Runtime/BaseClasses/IPhysics.h"
#include "Runtime/BaseClasses/ModuleInterfaces.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Serialize/BinaryRead.h"
#include "Runtime/Serialize/BinaryWrite.h"

namespace
{
// Builds cube meshes in memory and checks when the kit's convex and triangle meshes are made from
// them: on request, from cooked bytes, while a stored mesh loads, and from streamed vertex bytes.
// NewCube records each cube in m_Meshes, and TearDown destroys those still recorded. The live
// count is taken over all kit meshes and not for one cube, so an exact expectation on it holds
// only if nothing else has left kit meshes behind. A test that destroys a cube itself must also
// take it out of m_Meshes.
class MeshCollisionDataTest : public PhysicsObjectTest
{
protected:
    // Runs even when an ASSERT has ended a test early, so leftover cubes cannot spoil the live
    // count of the next test. The cubes go first, releasing their kit meshes before the base
    // fixture's own teardown.
    void TearDown() override
    {
        for (Mesh* mesh : m_Meshes)
            DestroySingleObject(mesh);
        m_Meshes.clear();
        PhysicsObjectTest::TearDown();
    }
    // A unit cube of 24 vertices (four per face, so welding would leave 8) and 12 triangles.
    Mesh& NewCube(int32_t usage)
    {
        std::vector<Vector3f> positions;
        std::vector<uint32_t> indices;
        // Corners are numbered by bits: bit 0 picks the side in x, bit 1 in y, bit 2 in z, so
        // corner 5 (binary 101) is (0.5, -0.5, 0.5). Each row goes round its face so that the
        // triangles' right-hand normals point outwards; reordering a row could turn a face inside
        // out.
        const int faces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
        for (const auto& face : faces)
        {
            // Index of this face's first vertex, read before the four are added. The second face
            // starts at 4 and gives the triangles 4, 5, 6 and 4, 6, 7.
            const uint32_t base = static_cast<uint32_t>(positions.size());
            for (int corner : face)
                positions.emplace_back(corner & 1 ? 0.5f : -0.5f, corner & 2 ? 0.5f : -0.5f, corner & 4 ? 0.5f : -0.5f);
            const uint32_t triangles[6] = {base, base + 1, base + 2, base, base + 2, base + 3};
            indices.insert(indices.end(), triangles, triangles + 6);
        }
        Mesh* mesh = CreateObjectFromCode<Mesh>();
        m_Meshes.push_back(mesh);
        mesh->SetName("Cube");
        mesh->SetIndexFormat(kIndexFormatUInt32);
        mesh->SetSubMeshCount(1, false);
        mesh->SetVertices(positions.data(), static_cast<uint32_t>(positions.size()));
        EXPECT_TRUE(mesh->SetIndices(indices.data(), static_cast<uint32_t>(indices.size()), 0, kMeshTopologyTriangles, 0, 0));
        // Setting the flags makes no kit mesh by itself. The test of geometry changes relies on
        // this: its 0x18 cube must still have none when its vertices are edited.
        mesh->SetMeshUsageFlags(usage);
        return *mesh;
    }
    // Adds both kinds, so a cube with a hull and a triangle mesh counts as two.
    static uint32_t LiveMeshes()
    {
        return physx::PxGetNbLiveMeshes(physx::PxConcreteType::eCONVEX_MESH) +
               physx::PxGetNbLiveMeshes(physx::PxConcreteType::eTRIANGLE_MESH);
    }
    // The cubes TearDown still has to destroy. An entry left here after its mesh was destroyed
    // elsewhere would be destroyed twice.
    std::vector<Mesh*> m_Meshes;
};
} // namespace

TEST_F(MeshCollisionDataTest, UsageFlagsChooseTheKitMeshesWhichAreMadeOnceUnweldedAndReleasedWithTheMesh)
{
    struct Case
    {
        int32_t usage;
        bool hull, triangles;
    };
    // Bit 0x08 asks for the convex mesh and bit 0x10 for the triangle mesh, so 0x18 asks for both
    // and 0 for neither.
    const Case cases[] = {{0, false, false}, {0x08, true, false}, {0x10, false, true}, {0x18, true, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.usage);
        Mesh& mesh = NewCube(c.usage);
        CollisionMeshData& data = mesh.GetCollisionMesh();
        data.CreateIfNeeded(mesh);
        ASSERT_EQ(c.hull, data.GetConvexMesh() != nullptr);
        ASSERT_EQ(c.triangles, data.GetTriangleMesh() != nullptr);
        if (c.hull)
        {
            // A hull has only distinct points: the three vertices that meet at each corner become
            // one, and 24 become 8.
            EXPECT_EQ(8u, data.GetConvexMesh()->getNbVertices());
        }
        // The mesh's options keep every vertex: no welding.
        if (c.triangles)
        {
            EXPECT_EQ(24u, data.GetTriangleMesh()->getNbVertices());
            EXPECT_EQ(12u, data.GetTriangleMesh()->getNbTriangles());
        }
        const uint32_t live = LiveMeshes();
        EXPECT_EQ((c.hull ? 1u : 0u) + (c.triangles ? 1u : 0u), live);
        const physx::PxConvexMesh* hull = data.GetConvexMesh();
        // A second request must change nothing. The pointer shows that the hull was kept, and the
        // live count would also reveal a triangle mesh made again beside the first.
        data.CreateIfNeeded(mesh);
        EXPECT_EQ(hull, data.GetConvexMesh());
        EXPECT_EQ(live, LiveMeshes());

        DestroySingleObject(&mesh);
        // The cube just destroyed is the last one recorded, since NewCube appends; without this,
        // TearDown would destroy it again.
        m_Meshes.pop_back();
        EXPECT_EQ(0u, LiveMeshes());
    }
}

// Edits two cubes in the same way, one before any kit mesh was made from it and one after, so that
// the existence of a kit mesh is what separates the two results.
TEST_F(MeshCollisionDataTest, GeometryChangesMarkExistingKitMeshesDirtyOnly)
{
    Mesh& bare = NewCube(0x18);
    std::vector<Vector3f> moved(bare.GetVertexCount());
    bare.GetVertices(moved.data());
    for (Vector3f& position : moved)
        position = position * 2.0f;
    bare.SetVertices(moved.data(), static_cast<uint32_t>(moved.size()));
    // The flags ask for both kinds, but none has been made, so there is nothing out of date to
    // mark.
    EXPECT_FALSE(bare.GetCollisionMesh().IsDirty());

    Mesh& made = NewCube(0x10);
    made.GetCollisionMesh().CreateIfNeeded(made);
    ASSERT_NE(nullptr, made.GetCollisionMesh().GetTriangleMesh());
    EXPECT_FALSE(made.GetCollisionMesh().IsDirty());
    // The doubled positions read from the first cube fit this one, because every cube has the same
    // 24 vertices in the same order.
    made.SetVertices(moved.data(), static_cast<uint32_t>(moved.size()));
    EXPECT_TRUE(made.GetCollisionMesh().IsDirty());
}

TEST_F(MeshCollisionDataTest, CookedBytesBecomeTheMeshesAndRefusedBytesLeaveThemNull)
{
    // With usage 0 the source never gets kit meshes of its own, which the final count of zero
    // depends on.
    Mesh& source = NewCube(0);
    dynamic_array<uint8_t> convex, triangles;
    // The bool chooses the kind: true cooks a convex hull, false a triangle mesh.
    GetPhysicsInterface()->CookCollisionMesh(source, true, 0, 0, convex);
    GetPhysicsInterface()->CookCollisionMesh(source, false, 0, 0, triangles);
    ASSERT_FALSE(convex.empty());
    ASSERT_FALSE(triangles.empty());

    Mesh& loaded = NewCube(0);
    CollisionMeshData& data = loaded.GetCollisionMesh();
    data.CreateFromCookedData(convex.data(), static_cast<uint32_t>(convex.size()), triangles.data(),
                              static_cast<uint32_t>(triangles.size()));
    ASSERT_NE(nullptr, data.GetConvexMesh());
    ASSERT_NE(nullptr, data.GetTriangleMesh());
    // Eight here against 24 in the first test: cooked with these zero arguments the coincident
    // vertices are welded, while the mesh's own options keep them apart.
    EXPECT_EQ(8u, data.GetTriangleMesh()->getNbVertices());

    LogEntryRecorder log;
    Mesh& refused = NewCube(0);
    // Truncated hull bytes.
    refused.GetCollisionMesh().CreateFromCookedData(convex.data(), static_cast<uint32_t>(convex.size() - 1), nullptr, 0);
    EXPECT_EQ(nullptr, refused.GetCollisionMesh().GetConvexMesh());
    EXPECT_EQ(nullptr, refused.GetCollisionMesh().GetTriangleMesh());
    // One entry for the truncated hull alone. The null pointer with size 0 means that no triangle
    // bytes were given, which is not reported as an error.
    EXPECT_EQ(1u, log.entries.size());
    data.Release();
    EXPECT_EQ(nullptr, data.GetConvexMesh());
    // Covers the triangle mesh too, whose pointer is not checked after the release, and shows that
    // the refused bytes left no half-made mesh alive.
    EXPECT_EQ(0u, LiveMeshes());
}

TEST_F(MeshCollisionDataTest, AnUnreadableMeshMakesNoKitMeshAndSaysWhich)
{
    // The upload that marks the mesh no longer readable drops its CPU copy of the vertices.
    Mesh& mesh = NewCube(0x18);
    mesh.UploadMeshData(true);
    LogEntryRecorder log;
    mesh.GetCollisionMesh().CreateIfNeeded(mesh);
    EXPECT_EQ(nullptr, mesh.GetCollisionMesh().GetConvexMesh());
    EXPECT_EQ(nullptr, mesh.GetCollisionMesh().GetTriangleMesh());
    // The flags ask for two kinds and each failed request logs its own entry. This is an ASSERT
    // because the next check indexes the list.
    ASSERT_EQ(2u, log.entries.size());
    EXPECT_EQ("CollisionMeshData couldn't be created because the mesh has been marked as non-accessible. Mesh asset "
              "path \"\" Mesh name \"Cube\"",
              log.entries[0].message);
}

TEST_F(MeshCollisionDataTest, LoadingAStoredMeshMakesItsKitMeshesFromTheCookedFields)
{
    Mesh& source = NewCube(0);
    dynamic_array<uint8_t> convex, triangles;
    GetPhysicsInterface()->CookCollisionMesh(source, true, 0, 0, convex);
    GetPhysicsInterface()->CookCollisionMesh(source, false, 0, 0, triangles);
    ASSERT_FALSE(convex.empty());
    ASSERT_FALSE(triangles.empty());

    // The written cooked fields are empty: splice the cooked bytes in after the usage flags,
    // which carry a marker to find them by.
    const uint32_t marker = 0x5A5A0000;
    // The marker has neither 0x08 nor 0x10 set, so it asks for no kit mesh. Those found after
    // loading can therefore only come from the cooked bytes.
    source.SetMeshUsageFlags(static_cast<int32_t>(marker));
    BinaryWrite writer(0);
    source.VirtualTransfer(writer);
    ASSERT_FALSE(writer.HasError());
    std::vector<uint8_t> bytes(writer.GetData(), writer.GetData() + writer.GetSize());
    // The marker as little-endian bytes, followed by the two zero 32-bit sizes of the empty cooked
    // arrays: 4 + 4 + 4 = 12 bytes.
    const uint8_t empty[12] = {0x00, 0x00, 0x5A, 0x5A, 0, 0, 0, 0, 0, 0, 0, 0};
    size_t at = 0;
    // Searches byte by byte. The bound is tested before the compare, so nothing is read past the
    // end; if no match exists the loop stops with at + 12 beyond the size, and the ASSERT below
    // ends the test.
    while (at + 12 <= bytes.size() && std::memcmp(bytes.data() + at, empty, 12) != 0)
        ++at;
    ASSERT_LE(at + 12, bytes.size());
    std::vector<uint8_t> cooked;
    for (const dynamic_array<uint8_t>* array : {&convex, &triangles})
    {
        const uint32_t size = static_cast<uint32_t>(array->size());
        const uint8_t* sizeBytes = reinterpret_cast<const uint8_t*>(&size);
        cooked.insert(cooked.end(), sizeBytes, sizeBytes + 4);
        cooked.insert(cooked.end(), array->begin(), array->end());
        // Pads with zeros to a multiple of four, so that the next size field starts aligned. A
        // 10-byte array after its 4-byte size makes 14 bytes, which becomes 16.
        cooked.resize((cooked.size() + 3) / 4 * 4, 0);
    }
    // Keeps the four flag bytes and cuts out only the eight bytes of the two empty sizes, where
    // the cooked arrays then go.
    bytes.erase(bytes.begin() + static_cast<std::ptrdiff_t>(at + 4), bytes.begin() + static_cast<std::ptrdiff_t>(at + 12));
    bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(at + 4), cooked.begin(), cooked.end());

    Mesh& loaded = NewCube(0);
    BinaryRead reader(bytes.data(), bytes.size(), 0);
    // Nothing else is called before the checks: reading the fields is enough to make the kit
    // meshes, without CreateIfNeeded or AwakeFromLoad.
    loaded.VirtualTransfer(reader);
    EXPECT_EQ(24u, loaded.GetVertexCount());
    ASSERT_NE(nullptr, loaded.GetCollisionMesh().GetConvexMesh());
    ASSERT_NE(nullptr, loaded.GetCollisionMesh().GetTriangleMesh());
    EXPECT_EQ(8u, loaded.GetCollisionMesh().GetConvexMesh()->getNbVertices());
    EXPECT_EQ(2u, LiveMeshes());
}

// Sends each source through a write and a read, then wakes the copy. The kit meshes have to be
// made during that wake, before an unreadable mesh loses the vertices they are made from.
TEST_F(MeshCollisionDataTest, ALoadedMeshMakesTheKitMeshesItsFlagsAskForBeforeItsUploadDropsTheVertices)
{
    struct Case
    {
        int32_t usage;
        bool readable;
    };
    for (const Case& c : {Case{0x18, false}, Case{0x10, true}, Case{0, false}})
    {
        SCOPED_TRACE(c.usage);
        Mesh& source = NewCube(c.usage);
        source.SetIsReadable(c.readable);
        BinaryWrite writer(0);
        source.VirtualTransfer(writer);
        ASSERT_FALSE(writer.HasError());

        // Starts with usage 0, so any flags that act later were read from the source's bytes.
        Mesh& loaded = NewCube(0);
        BinaryRead reader(writer.GetData(), writer.GetSize(), 0);
        loaded.VirtualTransfer(reader);
        ASSERT_EQ(nullptr, loaded.GetCollisionMesh().GetTriangleMesh()) << "the file carried no cooked meshes";
        LogEntryRecorder log;
        loaded.AwakeFromLoad(kAwakeFromLoadFromFile);
        // An empty log proves the order: had the vertices been dropped first, the request for kit
        // meshes would have logged that the mesh is non-accessible.
        EXPECT_TRUE(log.entries.empty());
        EXPECT_EQ((c.usage & 0x10) != 0, loaded.GetCollisionMesh().GetTriangleMesh() != nullptr);
        EXPECT_EQ((c.usage & 0x08) != 0, loaded.GetCollisionMesh().GetConvexMesh() != nullptr);
        if (loaded.GetCollisionMesh().GetTriangleMesh() != nullptr)
        {
            EXPECT_EQ(12u, loaded.GetCollisionMesh().GetTriangleMesh()->getNbTriangles());
        }
        EXPECT_EQ(c.readable, loaded.HasVertexData()) << "an unreadable mesh still drops its vertices";
    }
}

TEST_F(MeshCollisionDataTest, AStreamedMeshMakesItsKitMeshesFromTheUploadedBytesWithoutKeepingThem)
{
    // The null device (renderer 4) in the direct mode: streamed bytes go to a device.
    SetGfxThreadingMode(0);
    GfxDevice* device = CreateGfxDeviceWithMode(4, 0);
    ASSERT_NE(nullptr, device);
    InstallGfxDevice(*device);
    // The process ID keeps test runs going on at the same time from writing to each other's file.
    const std::string file = (std::filesystem::temp_directory_path() /
                              ("tevra-collision-stream-" + std::to_string(getpid()) + ".resS"))
                                 .string();
    for (const int32_t usage : {0x18, 0})
    {
        SCOPED_TRACE(usage);
        Mesh& source = NewCube(usage);
        source.SetIsReadable(false);
        const VertexData& data = source.GetVertexData();
        // The temporary stream closes at the end of this statement, so the file is complete before
        // the loaded mesh reads it.
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(data.GetDataPtr()), std::streamsize(data.GetDataSize()));
        StreamingInfo stream;
        stream.path = file.c_str();
        stream.size = static_cast<uint32_t>(data.GetDataSize());
        source.SetStreamData(stream);
        // Comes after the bytes and their size were taken, because data refers to the source's own
        // vertex data. The mesh written below then holds only the reference to the file.
        source.GetWritableSharedMeshData().m_VertexData.Deallocate();
        BinaryWrite writer(0);
        source.VirtualTransfer(writer);

        Mesh& loaded = NewCube(0);
        BinaryRead reader(writer.GetData(), writer.GetSize(), 0);
        loaded.VirtualTransfer(reader);
        LogEntryRecorder log;
        // The loading-thread step comes before the final wake, as in a real load, though both run
        // on this thread here.
        loaded.AwakeOnLoadingThread();
        loaded.AwakeFromLoad(kAwakeFromLoadFromFile);
        EXPECT_TRUE(log.entries.empty());
        EXPECT_EQ(usage != 0, loaded.GetCollisionMesh().GetConvexMesh() != nullptr);
        EXPECT_EQ(usage != 0, loaded.GetCollisionMesh().GetTriangleMesh() != nullptr);
        if (usage != 0 && loaded.GetCollisionMesh().GetTriangleMesh() != nullptr)
        {
            EXPECT_EQ(8u, loaded.GetCollisionMesh().GetConvexMesh()->getNbVertices());
            EXPECT_EQ(24u, loaded.GetCollisionMesh().GetTriangleMesh()->getNbVertices());
            EXPECT_EQ(12u, loaded.GetCollisionMesh().GetTriangleMesh()->getNbTriangles());
        }
        EXPECT_FALSE(loaded.HasVertexData()) << "the bytes were only lent";
        EXPECT_NE(nullptr, loaded.GetMeshBuffers().vertexBuffers[0]);
    }
    // Done here and not left to TearDown: the loaded meshes have vertex buffers from this device
    // and must go before it is destroyed. Clearing the list leaves TearDown nothing to destroy
    // twice.
    for (Mesh* mesh : m_Meshes)
        DestroySingleObject(mesh);
    m_Meshes.clear();
    DestroyGfxDevice();
    std::filesystem::remove(file);
}
