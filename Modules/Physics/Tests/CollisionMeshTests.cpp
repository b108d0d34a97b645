// The memory stream, collision meshes made from mesh data directly, into bytes and back from
// bytes, and the physics interface's mesh, height-field, collider and body operations.
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>
#include "Modules/Physics/BoxCollider.h"
#include "Modules/Physics/CollisionMeshCreation.h"
#include "Modules/Physics/MemoryStream.h"
#include "Modules/Physics/PhysicsSDKRecord.h"
#include "Modules/Physics/Rigidbody.h"
#include "Modules/Physics/SphereCollider.h"
#include "Modules/Physics/Tests/PhysicsObjectTestFixture.h"
#include "Platform/PhysicsKit/PxCollisionMeshes.h"
#include "Platform/PhysicsKit/PxCooking.h"
#include "Runtime/BaseClasses/IPhysics.h"
#include "Runtime/BaseClasses/ModuleInterfaces.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Renderers/MeshFilter.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// Each case starts a stream at a given capacity, writes once and checks the capacity afterwards. A
// write of up to 4096 bytes adds 4096 to the old capacity, so 16 + 4096 = 4112. Growth is decided
// by whether the write leaves room: 16 bytes into 16 grows the buffer, 15 into 16 does not.
TEST(MemoryStream, GrowsByTheWriteRuleAndReadsOnlyWhatWasWritten)
{
    struct Case
    {
        uint32_t initialCapacity;
        uint32_t firstWrite;
        uint32_t expectedCapacity;
    };
    const Case cases[] = {
        {0, 4097, 8194},  // more than 4096 bytes: twice the write
        {0, 10, 4096},    // up to 4096 bytes: 4096 more
        {16, 16, 4112},   // a write that exactly fills the capacity still grows it
        {16, 15, 16},     // one that leaves room does not
        {0, 4096, 4096},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.firstWrite);
        MemoryStream stream(nullptr, c.initialCapacity, kMemTempAlloc);
        std::vector<uint8_t> bytes(c.firstWrite);
        // Each byte gets a value from its position, cut to eight bits, so the comparison below
        // notices bytes that were moved or dropped, which a constant fill would hide.
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = static_cast<uint8_t>(i * 7);
        EXPECT_EQ(c.firstWrite, stream.write(bytes.data(), c.firstWrite));
        EXPECT_EQ(c.expectedCapacity, stream.GetCapacity());
        EXPECT_EQ(c.firstWrite, stream.GetWrittenLength());

        // The capacity beyond the written bytes is never handed out.
        std::vector<uint8_t> back(c.expectedCapacity + 8, 0xEE);
        // Asks for eight bytes more than the capacity, yet the count returned has to be the
        // written length. For the second case that is 10 bytes out of a request for 4104.
        EXPECT_EQ(c.firstWrite, stream.read(back.data(), static_cast<uint32_t>(back.size())));
        EXPECT_EQ(0, std::memcmp(bytes.data(), back.data(), c.firstWrite));
        // The first byte behind the copied data still holds the 0xEE filler, so the read stored
        // nothing past the length it reported. The index is in range because the buffer is larger
        // than the capacity.
        EXPECT_EQ(0xEE, back[c.firstWrite]);
        EXPECT_EQ(0u, stream.read(back.data(), 1));
    }
}

TEST(MemoryStream, WrappedBytesAreReadInPiecesAndNeverFreed)
{
    uint8_t caller[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    {
        // The stream works directly on the caller's array here, so all ten bytes count as readable
        // from the start without any write. The inner scope ends the stream before the array is
        // looked at again.
        MemoryStream stream(caller, sizeof(caller), kMemTempAlloc);
        uint8_t out[8] = {};
        EXPECT_EQ(6u, stream.read(out, 6));
        EXPECT_EQ(4u, stream.read(out, 8)) << "past the end: only what remains";
        // The second read puts 6, 7, 8, 9 at the front of the output, so index 2 holds 8. Had it
        // started over at the beginning, index 2 would hold 2.
        EXPECT_EQ(8, out[2]) << "the second read starts where the first stopped";
        EXPECT_EQ(0u, stream.read(out, 8));
    }
    // Runs after the stream's destructor. The array lives on the stack, so a destructor that freed
    // it would corrupt the program.
    EXPECT_EQ(9, caller[9]);
}

// A cube as a mesh keeps it: four vertices per face (24, each corner three times), two
// triangles per face, outward winding.
struct CubeGeometry
{
    // Builds the faces one after another and never shares a vertex between them. That gives 24
    // positions and 36 indices, and the tests rely on both counts and on the face order.
    CubeGeometry()
    {
        // Each row walks round one face by corner number, and the bits of the number choose the
        // side: bit 0 for x, bit 1 for y, bit 2 for z. Corner 5 is binary 101, which gives (0.5,
        // -0.5, 0.5). Reordering a row can flip its winding.
        const int faces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
        for (const auto& face : faces)
        {
            // Must be read before the four corners are appended, so that it is the index of the
            // face's first vertex. The third face gets 8.
            const uint32_t base = static_cast<uint32_t>(positions.size());
            for (int corner : face)
                positions.emplace_back(corner & 1 ? 0.5f : -0.5f, corner & 2 ? 0.5f : -0.5f, corner & 4 ? 0.5f : -0.5f);
            // Splits the face along the diagonal from its first to its third corner. With base 8
            // the triangles are 8, 9, 10 and 8, 10, 11.
            const uint32_t triangles[6] = {base, base + 1, base + 2, base, base + 2, base + 3};
            indices.insert(indices.end(), triangles, triangles + 6);
        }
    }
    std::vector<Vector3f> positions;
    std::vector<uint32_t> indices;
};

// Fixture that owns the meshes a test makes. They are remembered by instance ID and destroyed
// after the test, while cooked PhysX meshes are not tracked and have to be released by each test
// itself.
class CollisionMeshTest : public PhysicsObjectTest
{
protected:
    void TearDown() override
    {
        // Looks every ID up again instead of keeping pointers, so a mesh that is already gone
        // gives null and is skipped rather than destroyed twice. This runs before the base class
        // takes down its own state.
        for (int32_t id : m_MeshIDs)
            if (Object* mesh = Object::IDToPointer(id))
                DestroySingleObject(mesh);
        m_MeshIDs.clear();
        PhysicsObjectTest::TearDown();
    }
    IPhysics& Physics() { return *GetPhysicsInterface(); }
    // A mesh of the positions with one triangle sub-mesh of the indices (none when empty). The
    // indices are stored unchecked, so a test can point one past the vertices.
    Mesh& NewMesh(const char* name, const std::vector<Vector3f>& positions, const std::vector<uint32_t>& indices)
    {
        Mesh* mesh = CreateObjectFromCode<Mesh>();
        m_MeshIDs.push_back(mesh->GetInstanceID());
        mesh->SetName(name);
        mesh->SetIndexFormat(kIndexFormatUInt32);
        mesh->SetVertices(positions.data(), static_cast<uint32_t>(positions.size()));
        if (!indices.empty())
        {
            mesh->SetSubMeshCount(1, false);
            // EXPECT is used because a fatal ASSERT returns without a value and cannot compile in
            // a function that returns a reference. The bounds are not recalculated either, so they
            // should not be relied on for these meshes.
            EXPECT_TRUE(mesh->SetIndices(indices.data(), static_cast<uint32_t>(indices.size()), 0, kMeshTopologyTriangles,
                                         Mesh::kSetIndicesDontCheckRange | Mesh::kSetIndicesDontRecalculateBounds, 0));
        }
        return *mesh;
    }
    Mesh& NewCube(const char* name = "Cube")
    {
        const CubeGeometry cube;
        return NewMesh(name, cube.positions, cube.indices);
    }
    // For meshes the fixture did not create itself, such as the instance a filter makes, so that
    // they are destroyed with the others.
    void Track(Mesh& mesh) { m_MeshIDs.push_back(mesh.GetInstanceID()); }
    std::vector<int32_t> m_MeshIDs;
};
} // namespace

TEST_F(CollisionMeshTest, CubeBecomesAHullAndAWeldedTriangleMeshAndTheCookingParametersComeBack)
{
    Mesh& cube = NewCube();
    physx::PxCooking& cooking = *GetKitCooking();
    // Taken as a copy, so that it keeps the values from before cooking and the comparison at the
    // end is not between one object and itself.
    const physx::PxCookingParams before = cooking.getParams();

    physx::PxBase* hull = Physics().CreateCollisionMesh(cube, true, 14, Matrix4x4f::identity, 0);
    ASSERT_NE(nullptr, hull);
    // The concrete type is asserted before the static_cast, which does no check of its own.
    ASSERT_EQ(physx::PxConcreteType::eCONVEX_MESH, hull->getConcreteType());
    EXPECT_EQ(8u, static_cast<physx::PxConvexMesh*>(hull)->getNbVertices());

    // Cleaning merges vertices at the same position. Each corner is stored three times, so 24
    // become 8, while the triangle count stays at 6 faces times 2.
    physx::PxBase* welded = Physics().CreateCollisionMesh(cube, false, kCookingCleanMesh, Matrix4x4f::identity, 0);
    ASSERT_NE(nullptr, welded);
    physx::PxTriangleMesh& weldedMesh = *static_cast<physx::PxTriangleMesh*>(welded);
    EXPECT_EQ(8u, weldedMesh.getNbVertices());
    EXPECT_EQ(12u, weldedMesh.getNbTriangles());

    // Options 14: no welding, so all 24 vertices stay.
    physx::PxBase* unwelded = Physics().CreateCollisionMesh(cube, false, 14, Matrix4x4f::identity, 0);
    ASSERT_NE(nullptr, unwelded);
    EXPECT_EQ(24u, static_cast<physx::PxTriangleMesh*>(unwelded)->getNbVertices());

    // Cooking with different options may change the shared cooking object's parameters, so they
    // are read again after three differently cooked meshes and must match the first copy.
    const physx::PxCookingParams after = cooking.getParams();
    EXPECT_EQ(before.meshCookingHint, after.meshCookingHint);
    EXPECT_EQ(before.meshPreprocessParams, after.meshPreprocessParams);
    EXPECT_EQ(before.targetPlatform, after.targetPlatform);

    Physics().ReleaseConvexMesh(*static_cast<physx::PxConvexMesh*>(hull));
    Physics().ReleaseTriangleMesh(weldedMesh);
    Physics().ReleaseTriangleMesh(*static_cast<physx::PxTriangleMesh*>(unwelded));
    // The counts are asked for by type alone, so they reach zero only when no mesh of that type is
    // left alive, whichever code made it.
    EXPECT_EQ(0u, physx::PxGetNbLiveMeshes(physx::PxConcreteType::eCONVEX_MESH));
    EXPECT_EQ(0u, physx::PxGetNbLiveMeshes(physx::PxConcreteType::eTRIANGLE_MESH));
}

TEST_F(CollisionMeshTest, TrianglesOfEverySubMeshAreGatheredWithTheirBaseVertex)
{
    // The cube's six faces as three sub-meshes of two faces each; the last one indexes from 0 and
    // reaches its vertices through its base vertex.
    const CubeGeometry geometry;
    Mesh& cube = NewMesh("Split", geometry.positions, {});
    cube.SetSubMeshCount(3, false);
    for (int s = 0; s < 3; ++s)
    {
        // Two faces take 12 indices, so part s covers indices 12 * s up to 12 * (s + 1). The last
        // part is 24 to 35, which refers to vertices 16 to 23.
        std::vector<uint32_t> part(geometry.indices.begin() + 12 * s, geometry.indices.begin() + 12 * (s + 1));
        uint32_t base = 0;
        if (s == 2)
        {
            base = 16;
            // Turns 16 to 23 into 0 to 7. The base vertex passed to SetIndices has to be added
            // back when the triangles are gathered, otherwise this part would repeat the first two
            // faces.
            for (uint32_t& index : part)
                index -= base;
        }
        // No flags are passed, so unlike in NewMesh the index range check stays on.
        ASSERT_TRUE(cube.SetIndices(part.data(), 12, s, kMeshTopologyTriangles, 0, base));
    }
    physx::PxBase* welded = Physics().CreateCollisionMesh(cube, false, kCookingCleanMesh, Matrix4x4f::identity, 0);
    ASSERT_NE(nullptr, welded);
    EXPECT_EQ(8u, static_cast<physx::PxTriangleMesh*>(welded)->getNbVertices());
    // The triangle count is the telling check. The first two faces already touch all eight
    // corners, so the vertex count alone could not reveal a missing sub-mesh.
    EXPECT_EQ(12u, static_cast<physx::PxTriangleMesh*>(welded)->getNbTriangles());
    welded->release();
}

TEST_F(CollisionMeshTest, TransformMovesThePositionsBeforeCooking)
{
    Mesh& cube = NewCube();
    Matrix4x4f scale = Matrix4x4f::identity;
    scale.SetScale(Vector3f(2.0f, 2.0f, 2.0f));
    // Both calls get the same matrix and differ only in the last argument: with 0 the matrix is
    // ignored, with 1 it is applied to the positions.
    physx::PxBase* ignored = Physics().CreateCollisionMesh(cube, true, 14, scale, 0);
    physx::PxBase* moved = Physics().CreateCollisionMesh(cube, true, 14, scale, 1);
    ASSERT_NE(nullptr, ignored);
    ASSERT_NE(nullptr, moved);
    // The order of hull vertices is not relied on. Every corner has the same distance from zero in
    // x, so the absolute value of the first one is enough: 0.5 unscaled, 1.0 when doubled.
    EXPECT_FLOAT_EQ(0.5f, std::fabs(static_cast<physx::PxConvexMesh*>(ignored)->getVertices()[0].x));
    EXPECT_FLOAT_EQ(1.0f, std::fabs(static_cast<physx::PxConvexMesh*>(moved)->getVertices()[0].x));
    ignored->release();
    moved->release();
}

TEST_F(CollisionMeshTest, CookedBytesComeBackAsMeshesAndBadBytesAreRefusedWithALogEntry)
{
    Mesh& cube = NewCube();
    for (bool convex : {true, false})
    {
        SCOPED_TRACE(convex ? "convex" : "triangles");
        dynamic_array<uint8_t> bytes;
        Physics().CookCollisionMesh(cube, convex, 0, 0, bytes);
        ASSERT_FALSE(bytes.empty());
        physx::PxBase* mesh = Physics().CreateMeshFromCookedData(convex, bytes.data(), static_cast<uint32_t>(bytes.size()));
        ASSERT_NE(nullptr, mesh);
        EXPECT_EQ(convex ? physx::PxConcreteType::eCONVEX_MESH : physx::PxConcreteType::eTRIANGLE_MESH,
                  mesh->getConcreteType());
        mesh->release();

        // Created after the successful load, so it records only the three refusals that follow.
        LogEntryRecorder log;
        // Bytes cut short by one are refused, although everything before the end is intact.
        EXPECT_EQ(nullptr, Physics().CreateMeshFromCookedData(convex, bytes.data(), static_cast<uint32_t>(bytes.size() - 1)));
        // Flips a single bit in the middle and leaves the length right, so the refusal has to come
        // from checking the content and not the size.
        bytes[bytes.size() / 2] ^= 0x01;
        EXPECT_EQ(nullptr, Physics().CreateMeshFromCookedData(convex, bytes.data(), static_cast<uint32_t>(bytes.size())));
        EXPECT_EQ(nullptr, Physics().CreateMeshFromCookedData(!convex, bytes.data(), static_cast<uint32_t>(bytes.size())));
        ASSERT_EQ(3u, log.entries.size());
        for (const LogEntryRecorder::Entry& entry : log.entries)
        {
            // Searching backwards from position 0 can match only at the very start, which makes
            // this a prefix test.
            EXPECT_EQ(0u, entry.message.rfind("[Physics.PhysX] Cooked ", 0)) << entry.message;
            EXPECT_EQ(kLogModeError, entry.mode & kLogModeError);
        }
    }
}

TEST_F(CollisionMeshTest, FailedHullCookingEmptiesTheBytesAndNamesTheMeshOnce)
{
    // A flat square: no four points span a volume. A point at infinity: the hull cannot be
    // computed. Points on a sphere: far more faces than a hull may have.
    const CubeGeometry cube;
    // The first four positions are the cube's first face, all at z = -0.5, and the first six
    // indices are its two triangles, so the two slices fit together.
    const std::vector<Vector3f> flat(cube.positions.begin(), cube.positions.begin() + 4);
    const std::vector<uint32_t> flatTriangles(cube.indices.begin(), cube.indices.begin() + 6);
    std::vector<Vector3f> broken = cube.positions;
    broken[5].y = std::numeric_limits<float>::infinity();
    std::vector<Vector3f> sphere;
    for (int i = 0; i < 400; ++i) // a spiral of evenly spread points
    {
        // The half step keeps the points off the poles: y runs from 0.99875 down to -0.99875, so r
        // stays above zero. Since r * r + y * y is 1, every point lies on the unit sphere. A
        // triangulated hull of 400 such points has 2 * 400 - 4 = 796 faces, well over 256.
        const float y = 1.0f - 2.0f * (static_cast<float>(i) + 0.5f) / 400.0f;
        const float r = std::sqrt(1.0f - y * y), a = 2.39996323f * static_cast<float>(i);
        sphere.emplace_back(r * std::cos(a), y, r * std::sin(a));
    }
    // A name this long shows that the message carries the whole name and is not cut to a fixed
    // buffer. The string has to outlive the table below, which keeps only its character pointer.
    const std::string longName(700, 'm');
    struct Case
    {
        const char* name;
        const std::vector<Vector3f>* positions;
        const char* reason;
    };
    const Case cases[] = {
        {"Floor", &flat, "Couldn't pick 4 vertices that don't form a single zero-area triangle."},
        {longName.c_str(), &flat, "Couldn't pick 4 vertices that don't form a single zero-area triangle."},
        {"Ball", &sphere, "Reached the maximum polygons limit (256). Consider simplifying your mesh."},
        {"Broken", &broken,
         "An internal unspecified error has occured that could mean the Quickhull algorithm found the input mesh "
         "topologically challenging. "},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.name).substr(0, 10));
        // No indices are given, since a hull is computed from the positions alone.
        Mesh& mesh = NewMesh(c.name, *c.positions, {});
        dynamic_array<uint8_t> bytes;
        // A leftover byte makes the emptiness check meaningful: the failing call must clear the
        // array and not merely leave it alone.
        bytes.push_back(42);
        LogEntryRecorder log;
        Physics().CookCollisionMesh(mesh, true, 0, 0, bytes);
        EXPECT_TRUE(bytes.empty());
        int named = 0;
        // Other entries may be logged during the same call, so only those carrying this file name
        // are compared, and exactly one is expected. The whole text must match, including the
        // space that ends the longest reason.
        for (const LogEntryRecorder::Entry& entry : log.entries)
            if (entry.file == "Modules/Physics/NxMeshCreation")
            {
                ++named;
                EXPECT_EQ(std::string("Failed to create Convex Mesh from source mesh \"") + c.name + "\". " + c.reason,
                          entry.message);
                EXPECT_EQ(kLogModeError, entry.mode);
                EXPECT_EQ(mesh.GetInstanceID(), entry.instanceID);
            }
        EXPECT_EQ(1, named);
    }
    Mesh& floor = NewMesh("Floor", flat, flatTriangles);
    dynamic_array<uint8_t> bytes;
    LogEntryRecorder log;

    // The same square as triangles cooks; a mesh whose triangles are all degenerate does not,
    // and says nothing of its own.
    Physics().CookCollisionMesh(floor, false, 0, 0, bytes);
    EXPECT_FALSE(bytes.empty());
    // Both triangles repeat a vertex, (0, 0, 1) and (2, 2, 2), so neither has an area. The byte
    // array still holds the floor's cooked data, which this failure has to clear.
    Mesh& degenerate = NewMesh("Degenerate", flat, {0, 0, 1, 2, 2, 2});
    log.entries.clear();
    Physics().CookCollisionMesh(degenerate, false, 0, 0, bytes);
    EXPECT_TRUE(bytes.empty());
    for (const LogEntryRecorder::Entry& entry : log.entries)
        EXPECT_NE("Modules/Physics/NxMeshCreation", entry.file);
}

TEST_F(CollisionMeshTest, TriangleIndicesOutsideTheVerticesAreRefused)
{
    CubeGeometry cube;
    // Replaces the index 2 in the first face's second triangle with 24, the first value past the
    // valid range 0 to 23. Creating and cooking must both refuse it.
    cube.indices[4] = 24;
    Mesh& mesh = NewMesh("Cube", cube.positions, cube.indices);
    EXPECT_EQ(nullptr, Physics().CreateCollisionMesh(mesh, false, 14, Matrix4x4f::identity, 0));
    dynamic_array<uint8_t> bytes;
    Physics().CookCollisionMesh(mesh, false, 0, 0, bytes);
    EXPECT_TRUE(bytes.empty());
}

TEST_F(CollisionMeshTest, MeshesWhoseVertexBytesWereDroppedAreRefusedNamingTheirOwnerAndEmptyOnesSilently)
{
    // A mesh instance made for a filter: its error carries the filter's place in the hierarchy.
    MeshFilter& filter = Make<MeshFilter>("Turret");
    BoxCollider& root = Make<BoxCollider>("Root");
    // Gives the filter's object a parent, so the expected path has two levels, "Root/Turret".
    filter.GetGameObject().QueryTransform()->SetParent(root.GetGameObject().QueryTransform());
    filter.SetSharedMesh(PPtr<Mesh>(&NewCube()));
    Mesh& instance = *filter.GetInstantiatedMesh();
    Track(instance);
    // The instance records the filter's ID as its origin. That is the link from the mesh to an
    // object with a place in the hierarchy.
    ASSERT_EQ(filter.GetInstanceID(), instance.GetInstantiatedFrom());
    // The upload that marks it no longer readable drops the CPU copy.
    instance.UploadMeshData(true);
    ASSERT_FALSE(instance.HasVertexData());
    // The count stays at 24 although the data is gone, which separates this case, refused with an
    // error, from a mesh with no vertices at all, refused silently.
    ASSERT_EQ(24u, instance.GetVertexCount());

    LogEntryRecorder log;
    EXPECT_EQ(nullptr, Physics().CreateCollisionMesh(instance, true, 14, Matrix4x4f::identity, 0));
    ASSERT_EQ(1u, log.entries.size());
    EXPECT_EQ("CollisionMeshData couldn't be created because the mesh has been marked as non-accessible. Scene "
              "hierarchy path \"Root/Turret\", Mesh asset path \"\" Mesh name \"Cube Instance\"",
              log.entries[0].message);
    EXPECT_EQ("Modules/Physics/ExtractDataFromMesh", log.entries[0].file);
    EXPECT_EQ(instance.GetInstanceID(), log.entries[0].instanceID);
    EXPECT_EQ(kLogModeError, log.entries[0].mode);

    // A shared asset has no owner; cooking empties the bytes.
    Mesh& shared = NewCube("Shared");
    shared.UploadMeshData(true);
    log.entries.clear();
    dynamic_array<uint8_t> bytes;
    bytes.push_back(1);
    Physics().CookCollisionMesh(shared, false, 0, 0, bytes);
    EXPECT_TRUE(bytes.empty());
    ASSERT_EQ(1u, log.entries.size());
    EXPECT_EQ("CollisionMeshData couldn't be created because the mesh has been marked as non-accessible. Mesh asset "
              "path \"\" Mesh name \"Shared\"",
              log.entries[0].message);

    // Kept vertices stay usable after the mesh stops being readable.
    Mesh& kept = NewCube("Kept");
    // Has to be set before the upload, because the upload is the step that drops the CPU copy.
    kept.SetKeepVertices(true);
    kept.UploadMeshData(true);
    log.entries.clear();
    physx::PxBase* hull = Physics().CreateCollisionMesh(kept, true, 14, Matrix4x4f::identity, 0);
    EXPECT_NE(nullptr, hull);
    EXPECT_TRUE(log.entries.empty());
    // The check above does not stop the test on failure, so the release needs its own null test.
    if (hull != nullptr)
        hull->release();

    Mesh& empty = NewMesh("Empty", {}, {});
    EXPECT_EQ(nullptr, Physics().CreateCollisionMesh(empty, false, 14, Matrix4x4f::identity, 0));
    EXPECT_TRUE(log.entries.empty());
}

TEST_F(CollisionMeshTest, HeightFieldsAreMadeAndReleasedThroughTheInterface)
{
    // Nine samples fill the 3 by 3 grid. The descriptor only points at them, so the vector must
    // stay alive and unresized until the field is created.
    std::vector<physx::PxHeightFieldSample> samples(9);
    physx::PxHeightFieldDesc desc;
    desc.nbRows = 3;
    desc.nbColumns = 3;
    desc.samples.data = samples.data();
    desc.samples.stride = sizeof(physx::PxHeightFieldSample);
    physx::PxHeightField* field = Physics().CreateHeightField(desc);
    ASSERT_NE(nullptr, field);
    EXPECT_EQ(1u, physx::PxGetNbLiveMeshes(physx::PxConcreteType::eHEIGHTFIELD));
    Physics().ReleaseHeightField(*field);
    EXPECT_EQ(0u, physx::PxGetNbLiveMeshes(physx::PxConcreteType::eHEIGHTFIELD));
    // A grid without columns describes no surface, and the refusal comes back as null.
    desc.nbColumns = 0;
    EXPECT_EQ(nullptr, Physics().CreateHeightField(desc));
}

TEST_F(CollisionMeshTest, DescribesBoxesAndSpheresInWorldSpace)
{
    SphereCollider& sphere = Make<SphereCollider>("Sphere");
    // A negative radius must still give a positive size. The reported size is a diameter, scaled
    // by the largest axis: 2 * 1 * 2 = 4 on x as well, although the x scale is 1.
    sphere.SetRadius(-1.0f);
    Transform& sphereTransform = *sphere.GetGameObject().QueryTransform();
    sphereTransform.SetLocalScale(Vector3f(1.0f, 2.0f, 1.0f));
    sphereTransform.SetPosition(Vector3f(3.0f, 0.0f, 0.0f));
    ColliderDescription description;
    ASSERT_TRUE(Physics().DescribeColliderShape(&sphere, description));
    EXPECT_EQ(ColliderDescription::kSphere, description.kind);
    EXPECT_EQ(&sphere, description.collider);
    EXPECT_FLOAT_EQ(4.0f, description.size.x);
    EXPECT_FLOAT_EQ(4.0f, description.size.z);
    EXPECT_FLOAT_EQ(3.0f, description.center.x);

    BoxCollider& box = Make<BoxCollider>("Box");
    box.SetSize(Vector3f(1.0f, 2.0f, 3.0f));
    box.SetCenter(Vector3f(0.0f, 1.0f, 0.0f));
    // Scale applies to both size and centre: (1, 2, 3) becomes (2, 4, 6), and the local centre at
    // y = 1 lands at y = 2.
    box.GetGameObject().QueryTransform()->SetLocalScale(Vector3f(2.0f, 2.0f, 2.0f));
    ASSERT_TRUE(Physics().DescribeColliderShape(&box, description));
    EXPECT_EQ(ColliderDescription::kBox, description.kind);
    EXPECT_FLOAT_EQ(2.0f, description.size.x);
    EXPECT_FLOAT_EQ(6.0f, description.size.z);
    EXPECT_FLOAT_EQ(2.0f, description.center.y);

    EXPECT_FALSE(Physics().DescribeColliderShape(nullptr, description));
    // A component that is not a collider is turned down with false, just like null, so callers can
    // pass one without checking its type first.
    EXPECT_FALSE(Physics().DescribeColliderShape(box.GetGameObject().QueryTransform(), description));
}

TEST_F(CollisionMeshTest, CollidersInChildrenHonourInactiveAndDisabled)
{
    BoxCollider& root = Make<BoxCollider>("Root");
    SphereCollider& second = Add<SphereCollider>(root.GetGameObject());
    BoxCollider& child = Make<BoxCollider>("Child", false);
    child.GetGameObject().QueryTransform()->SetParent(root.GetGameObject().QueryTransform());

    dynamic_array<Collider*> found;
    // The first flag includes inactive objects, the second disabled colliders. The root's own
    // colliders come first, in the order they were added, then those of the child.
    Physics().GetCollidersInChildren(root.GetGameObject(), true, true, found);
    ASSERT_EQ(3u, found.size());
    EXPECT_EQ(&root, found[0]);
    EXPECT_EQ(&second, found[1]);
    EXPECT_EQ(&child, found[2]);

    found.clear();
    Physics().GetCollidersInChildren(root.GetGameObject(), false, true, found);
    EXPECT_EQ(2u, found.size()) << "the inactive child is skipped";

    root.SetEnabled(false);
    second.SetEnabled(false);
    child.SetEnabled(false);
    found.clear();
    // Inactive objects are included again, so the empty result comes only from the colliders being
    // disabled.
    Physics().GetCollidersInChildren(root.GetGameObject(), true, false, found);
    EXPECT_TRUE(found.empty());
}

TEST_F(CollisionMeshTest, RigidbodyStateGoesInAndComesOutAsOneBlock)
{
    Rigidbody& body = Make<Rigidbody>("Body");
    Add<SphereCollider>(body.GetGameObject());
    RigidbodyState state;
    state.position = Vector3f(1.0f, 2.0f, 3.0f);
    state.rotation = Quaternionf(0.0f, 0.0f, 0.0f, 1.0f);
    state.velocity = Vector3f(0.0f, 5.0f, 0.0f);
    state.angularVelocity = Vector3f(0.0f, 0.0f, 1.0f);
    Physics().SetRigidbodyState(body, state);
    // A separate block receives the state, so the values compared must come from the body and not
    // from what was passed in.
    RigidbodyState back;
    Physics().GetRigidbodyState(body, back);
    EXPECT_FLOAT_EQ(2.0f, back.position.y);
    EXPECT_FLOAT_EQ(5.0f, back.velocity.y);
    EXPECT_FLOAT_EQ(1.0f, back.angularVelocity.z);
    // The single getter has to agree with the velocity in the block.
    EXPECT_FLOAT_EQ(5.0f, Physics().GetRigidbodyVelocity(body).y);
    EXPECT_FALSE(Physics().IsRigidbodyKinematic(body));
    // Changed through the component and read through the interface, which shows that both look at
    // the same body.
    body.SetIsKinematic(true);
    EXPECT_TRUE(Physics().IsRigidbodyKinematic(body));
}
