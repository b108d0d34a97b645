// Cooking of convex hulls, triangle meshes and height fields, the cooked form read back, and the
// references shapes keep to the meshes they use.
#include <cmath>
#include <cstring>
#include <vector>
#include "Platform/PhysicsKit/PxCollisionMeshes.h"
#include "Platform/PhysicsKit/PxCooking.h"
#include "Platform/PhysicsKit/PxMaterial.h"
#include "Platform/PhysicsKit/PxStreams.h"
#include "Platform/PhysicsKit/Tests/KitTestFixture.h"

using namespace physx;

namespace
{
// Cooks small hulls, triangle meshes and height fields and checks the resulting object, the result
// code and the reports in `errors`. The Desc helpers point into the caller's vectors, and the
// fixture's `cooking` turns a desc into a live object or into bytes. Those bytes land in a
// ByteSink and go back through a ByteSource to `physics`, which must rebuild the same mesh or
// refuse it. Reports pile up in `errors.reports` until a test clears them, so tests that count
// them per case clear first. Several tests end on the count of live meshes, which makes releasing
// each mesh part of the check.
struct ByteSink : PxOutputStream
{
    uint32_t write(const void* source, uint32_t count) override
    {
        const uint8_t* bytes = static_cast<const uint8_t*>(source);
        data.insert(data.end(), bytes, bytes + count);
        return count;
    }
    std::vector<uint8_t> data;
};

// Reads from a vector it does not own, so the vector must outlive the source. `length` may be
// shorter than the vector, which makes the same bytes look like a stream that was cut off.
struct ByteSource : PxInputStream
{
    explicit ByteSource(const std::vector<uint8_t>& bytes, size_t length) : data(bytes), size(length) {}
    uint32_t read(void* destination, uint32_t count) override
    {
        // A read past the end gives what is left and returns that smaller count: with size 10,
        // position 8 and count 4, two bytes are copied. Since position can never pass size, the
        // unsigned subtraction cannot wrap.
        const size_t n = std::min<size_t>(count, size - position);
        std::memcpy(destination, data.data() + position, n);
        position += n;
        return static_cast<uint32_t>(n);
    }
    const std::vector<uint8_t>& data;
    size_t size;
    size_t position = 0;
};

// The corners of a 2 x 2 x 2 cube, its centre and a repeated corner.
std::vector<PxVec3> CubePoints()
{
    std::vector<PxVec3> points;
    // The bits of i choose the signs of x, y and z, so corner 5 (binary 101) is (1, -1, 1).
    for (int i = 0; i < 8; ++i)
        points.emplace_back(i & 1 ? 1.0f : -1.0f, i & 2 ? 1.0f : -1.0f, i & 4 ? 1.0f : -1.0f);
    points.emplace_back(0.0f, 0.0f, 0.0f);
    // A second copy of (1, 1, -1). With the centre, ten points go in, of which a correct hull
    // keeps eight.
    points.push_back(points[3]);
    return points;
}

// Points spread over a unit sphere (a golden-angle spiral).
std::vector<PxVec3> SpherePoints(int count)
{
    std::vector<PxVec3> points;
    for (int i = 0; i < count; ++i)
    {
        // The half step keeps y strictly between -1 and 1, so r stays above zero. With 255 points
        // the first one has y = 1 - 1/255, about 0.996, instead of sitting on the pole.
        const float y = 1.0f - 2.0f * (i + 0.5f) / count;
        const float r = std::sqrt(1.0f - y * y);
        const float a = 2.39996323f * i;
        points.emplace_back(r * std::cos(a), y, r * std::sin(a));
    }
    return points;
}

// The desc borrows the points without copying them: the vector must stay alive and unchanged until
// the cooking call returns.
PxConvexMeshDesc ConvexDesc(const std::vector<PxVec3>& points)
{
    PxConvexMeshDesc desc;
    desc.points.count = static_cast<uint32_t>(points.size());
    desc.points.stride = sizeof(PxVec3);
    desc.points.data = points.data();
    // No polygons are supplied, so the cooker has to build the hull from the bare points.
    desc.flags = PxConvexFlag::eCOMPUTE_CONVEX;
    return desc;
}

// Borrows both vectors, as ConvexDesc does. Indices are 32 bits wide and taken in threes, so 12 of
// them make 4 triangles with a stride of 12 bytes.
PxTriangleMeshDesc TriangleDesc(const std::vector<PxVec3>& points, const std::vector<uint32_t>& indices)
{
    PxTriangleMeshDesc desc;
    desc.points.count = static_cast<uint32_t>(points.size());
    desc.points.stride = sizeof(PxVec3);
    desc.points.data = points.data();
    desc.triangles.count = static_cast<uint32_t>(indices.size() / 3);
    desc.triangles.stride = 3 * sizeof(uint32_t);
    desc.triangles.data = indices.data();
    return desc;
}

class KitCookingTest : public KitTest
{
protected:
    void SetUp() override
    {
        KitTest::SetUp();
        // Needs the foundation and the physics object that KitTest::SetUp provides, so the base
        // runs first. TearDown goes the other way and releases the cooker before the base tears
        // those down.
        cooking = PxCreateCooking(PX_PHYSICS_VERSION, *foundation, PxCookingParams(physics->getTolerancesScale()));
        ASSERT_NE(nullptr, cooking);
    }
    void TearDown() override
    {
        cooking->release();
        KitTest::TearDown();
    }
    PxCooking* cooking = nullptr;
};
} // namespace

TEST_F(KitCookingTest, CubeHullKeepsItsCornersAndSurvivesTheCookedForm)
{
    const std::vector<PxVec3> points = CubePoints();
    // Starts as a failure so that the success expected below proves the call wrote it.
    PxConvexMeshCookingResult::Enum result = PxConvexMeshCookingResult::eFAILURE;
    PxConvexMesh* hull = cooking->createConvexMesh(ConvexDesc(points), physics->getPhysicsInsertionCallback(), &result);
    ASSERT_NE(nullptr, hull);
    EXPECT_EQ(PxConvexMeshCookingResult::eSUCCESS, result);
    EXPECT_EQ(8u, hull->getNbVertices());
    // Six polygons mean that the two triangles of a cube side were merged into one face; an
    // unmerged hull would report 12.
    EXPECT_EQ(6u, hull->getNbPolygons());
    for (uint32_t i = 0; i < hull->getNbVertices(); ++i)
    {
        // Signs are dropped because the hull may order its vertices as it likes; a surviving
        // centre point would show up here as zeros.
        const PxVec3& v = hull->getVertices()[i];
        EXPECT_FLOAT_EQ(1.0f, std::fabs(v.x));
        EXPECT_FLOAT_EQ(1.0f, std::fabs(v.y));
        EXPECT_FLOAT_EQ(1.0f, std::fabs(v.z));
    }

    ByteSink sink;
    ASSERT_TRUE(cooking->cookConvexMesh(ConvexDesc(points), sink, &result));
    ByteSource source(sink.data, sink.data.size());
    PxConvexMesh* readBack = physics->createConvexMesh(source);
    ASSERT_NE(nullptr, readBack);
    ASSERT_EQ(hull->getNbVertices(), readBack->getNbVertices());
    EXPECT_EQ(6u, readBack->getNbPolygons());
    // The read-back hull must match bit for bit and in the same vertex order, not just describe
    // the same solid.
    EXPECT_EQ(0, std::memcmp(hull->getVertices(), readBack->getVertices(), 8 * sizeof(PxVec3)));
    hull->release();
    readBack->release();
    EXPECT_EQ(0u, PxGetNbLiveMeshes(PxConcreteType::eCONVEX_MESH));
}

TEST_F(KitCookingTest, ConvexRefusalsCarryTheirResultCodes)
{
    const float nan = std::nanf("");
    struct Case
    {
        const char* name;
        std::vector<PxVec3> points;
        PxConvexMeshCookingResult::Enum expected;
    };
    // The first four clouds enclose no volume: too few points, a line, a plane (the fifth point
    // lies in the square) and a single spot. The last is a proper solid, but a hull of 255 points
    // with triangular faces has 2 * 255 - 4 = 506 of them, so it is the face count that gets it
    // refused.
    const Case cases[] = {
        {"three points", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, PxConvexMeshCookingResult::eZERO_AREA_TEST_FAILED},
        {"four points on a line", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}},
         PxConvexMeshCookingResult::eZERO_AREA_TEST_FAILED},
        {"a flat square", {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {1, 0, 1}, {0.5f, 0, 0.5f}},
         PxConvexMeshCookingResult::eZERO_AREA_TEST_FAILED},
        {"one point repeated", std::vector<PxVec3>(6, PxVec3(1, 2, 3)), PxConvexMeshCookingResult::eZERO_AREA_TEST_FAILED},
        {"a point that is not finite", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, nan}}, PxConvexMeshCookingResult::eFAILURE},
        {"255 points on a sphere: about 500 faces", SpherePoints(255), PxConvexMeshCookingResult::ePOLYGONS_LIMIT_REACHED},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Without this, a report left by an earlier case would satisfy the check at the end of
        // this one.
        errors.reports.clear();
        PxConvexMeshCookingResult::Enum result = PxConvexMeshCookingResult::eSUCCESS;
        EXPECT_EQ(nullptr, cooking->createConvexMesh(ConvexDesc(c.points), physics->getPhysicsInsertionCallback(), &result));
        EXPECT_EQ(c.expected, result);
        ByteSink sink;
        // Cooking to a stream must refuse the same input as direct creation does, with the same
        // code.
        EXPECT_FALSE(cooking->cookConvexMesh(ConvexDesc(c.points), sink, &result));
        EXPECT_EQ(c.expected, result);
        EXPECT_FALSE(errors.reports.empty());
    }
}

TEST_F(KitCookingTest, HullOfManyPointsKeepsAtMostTheVertexLimit)
{
    const std::vector<PxVec3> points = SpherePoints(2000);
    PxConvexMeshDesc desc = ConvexDesc(points);
    desc.vertexLimit = 64;
    PxConvexMesh* hull = cooking->createConvexMesh(desc, physics->getPhysicsInsertionCallback());
    ASSERT_NE(nullptr, hull);
    EXPECT_LE(hull->getNbVertices(), 64u);
    // The lower bound catches a reduction that meets the limit by collapsing the sphere into a
    // handful of vertices.
    EXPECT_GE(hull->getNbVertices(), 32u);
    hull->release();
}

TEST_F(KitCookingTest, TriangleCleaningDropsDegenerateTrianglesAndRemapsTheRest)
{
    const std::vector<PxVec3> points = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {1, 0, 1}, {2, 0, 0}};
    // Triangle 1 repeats a vertex, triangle 2 is a sliver of zero area.
    const std::vector<uint32_t> indices = {0, 2, 1, 1, 1, 3, 0, 1, 4, 1, 2, 3};
    // Triangle 2 joins vertices 0, 1 and 4, which all lie on the x axis, so it has no area
    // although its indices differ. Triangles 0 and 3 are the ones that remain.
    PxTriangleMesh* cleaned = cooking->createTriangleMesh(TriangleDesc(points, indices), physics->getPhysicsInsertionCallback());
    ASSERT_NE(nullptr, cleaned);
    ASSERT_EQ(2u, cleaned->getNbTriangles());
    EXPECT_EQ(0u, cleaned->getTrianglesRemap()[0]);
    // The remap leads from a cooked triangle to its place in the input: the second one kept was
    // number 3.
    EXPECT_EQ(3u, cleaned->getTrianglesRemap()[1]);
    // Entry 3 is the first index of the second kept triangle (1, 2, 3), so its vertex number and
    // starting corner are unchanged.
    EXPECT_EQ(1u, cleaned->getTriangles()[3]);

    PxCookingParams params = cooking->getParams();
    params.meshPreprocessParams = PxMeshPreprocessingFlag::eDISABLE_CLEAN_MESH;
    // The parameters hold for later cooks too, including the stream cook below. The fixture makes
    // a new cooker for each test, so the change does not reach other tests.
    cooking->setParams(params);
    PxTriangleMesh* raw = cooking->createTriangleMesh(TriangleDesc(points, indices), physics->getPhysicsInsertionCallback());
    ASSERT_NE(nullptr, raw);
    EXPECT_EQ(4u, raw->getNbTriangles());
    EXPECT_EQ(2u, raw->getTrianglesRemap()[2]);

    ByteSink sink;
    ASSERT_TRUE(cooking->cookTriangleMesh(TriangleDesc(points, indices), sink));
    ByteSource source(sink.data, sink.data.size());
    PxTriangleMesh* readBack = physics->createTriangleMesh(source);
    ASSERT_NE(nullptr, readBack);
    EXPECT_EQ(4u, readBack->getNbTriangles());
    EXPECT_EQ(0, std::memcmp(raw->getTriangles(), readBack->getTriangles(), 12 * sizeof(uint32_t)));
    cleaned->release();
    raw->release();
    readBack->release();
}

TEST_F(KitCookingTest, TriangleMeshesOutsideTheirVerticesOrWithoutAreaAreRefused)
{
    const std::vector<PxVec3> points = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
    struct Case
    {
        const char* name;
        std::vector<uint32_t> indices;
    };
    // With three vertices the valid indices are 0 to 2, so 3 is the first bad one, and 0xFFFFFFFF
    // would slip past a check that adds one and wraps to 0. In the third case both triangles
    // repeat a vertex, so cleaning leaves nothing to cook.
    const Case cases[] = {
        {"index past the vertices", {0, 1, 3}},
        {"huge index", {0, 1, 0xFFFFFFFFu}},
        {"every triangle degenerate", {0, 0, 1, 2, 2, 2}},
        {"no triangles", {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        errors.reports.clear();
        PxTriangleMeshCookingResult::Enum result = PxTriangleMeshCookingResult::eSUCCESS;
        EXPECT_EQ(nullptr, cooking->createTriangleMesh(TriangleDesc(points, c.indices),
                                                       physics->getPhysicsInsertionCallback(), &result));
        EXPECT_EQ(PxTriangleMeshCookingResult::eFAILURE, result);
        ByteSink sink;
        EXPECT_FALSE(cooking->cookTriangleMesh(TriangleDesc(points, c.indices), sink));
        EXPECT_FALSE(errors.reports.empty());
    }
}

TEST_F(KitCookingTest, TruncatedAlteredOrForeignCookedBytesAreRefusedWithAReport)
{
    const std::vector<PxVec3> points = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {1, 0, 1}};
    const std::vector<uint32_t> indices = {0, 2, 1, 1, 2, 3};
    ByteSink triangles;
    ASSERT_TRUE(cooking->cookTriangleMesh(TriangleDesc(points, indices), triangles));

    // Tries each proper prefix, from no bytes to one short of the whole. A cut must give exactly
    // one report, wherever it falls.
    for (size_t length = 0; length < triangles.data.size(); ++length)
    {
        errors.reports.clear();
        ByteSource source(triangles.data, length);
        EXPECT_EQ(nullptr, physics->createTriangleMesh(source)) << length << " bytes";
        EXPECT_EQ(1u, errors.reports.size()) << length << " bytes";
    }
    for (size_t at = 0; at < triangles.data.size(); ++at)
    {
        std::vector<uint8_t> altered = triangles.data;
        // Flips one bit of one byte in a fresh copy. A changed coordinate would still read as a
        // plausible number, so refusing it takes a check that covers the contents and not just the
        // header.
        altered[at] ^= 0x10;
        ByteSource source(altered, altered.size());
        PxTriangleMesh* mesh = physics->createTriangleMesh(source);
        EXPECT_EQ(nullptr, mesh) << "byte " << at;
        // Frees a mesh that was wrongly accepted, so that one failure does not also upset the live
        // count at the end.
        if (mesh != nullptr)
            mesh->release();
    }
    // Triangle bytes are not a hull.
    ByteSource asConvex(triangles.data, triangles.data.size());
    // The loop above left its reports behind, and the next check wants exactly one.
    errors.reports.clear();
    EXPECT_EQ(nullptr, physics->createConvexMesh(asConvex));
    ASSERT_EQ(1u, errors.reports.size());
    EXPECT_NE(std::string::npos, errors.reports[0].message.find("another kind"));
    // A refused read must not leave a partly built mesh behind.
    EXPECT_EQ(0u, PxGetNbLiveMeshes(PxConcreteType::eTRIANGLE_MESH));
}

TEST_F(KitCookingTest, ShapesKeepTheirMeshAliveUntilTheyGo)
{
    const std::vector<PxVec3> points = CubePoints();
    PxConvexMesh* hull = cooking->createConvexMesh(ConvexDesc(points), physics->getPhysicsInsertionCallback());
    ASSERT_NE(nullptr, hull);
    PxMaterial* material = physics->createMaterial(0.5f, 0.5f, 0.0f);
    PxShape* shape = physics->createShape(PxConvexMeshGeometry(hull, PxMeshScale(PxVec3(2, 2, 2))), material);
    ASSERT_NE(nullptr, shape);
    // One reference belongs to the creator and one to the shape. After the creator lets go the
    // shape's reference alone keeps the hull, and releasing the shape destroys it.
    EXPECT_EQ(2u, hull->getReferenceCount());
    hull->release();
    EXPECT_EQ(1u, PxGetNbLiveMeshes(PxConcreteType::eCONVEX_MESH));
    shape->release();
    EXPECT_EQ(0u, PxGetNbLiveMeshes(PxConcreteType::eCONVEX_MESH));
    material->release();
}

TEST_F(KitCookingTest, HeightFieldsNeedTwoByTwoSamples)
{
    std::vector<PxHeightFieldSample> samples(6);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i].height = static_cast<int16_t>(i * 10);
    PxHeightFieldDesc desc;
    desc.nbRows = 2;
    desc.nbColumns = 3;
    desc.samples.data = samples.data();
    desc.samples.stride = sizeof(PxHeightFieldSample);
    PxHeightField* field = cooking->createHeightField(desc, physics->getPhysicsInsertionCallback());
    ASSERT_NE(nullptr, field);
    EXPECT_FLOAT_EQ(50.0f, field->getHeight(1, 2));
    // Samples are stored row by row, at row * 3 + column, so (0, 1) is sample 1 with height 10.
    // Stored by columns it would be sample 2 and read 20, whereas (1, 2) is sample 5 either way.
    EXPECT_FLOAT_EQ(10.0f, field->getHeight(0, 1));
    EXPECT_FLOAT_EQ(50.0f, field->getMaxHeight());
    field->release();

    desc.nbRows = 1;
    EXPECT_EQ(nullptr, cooking->createHeightField(desc, physics->getPhysicsInsertionCallback()));
    // Puts the valid row count back so that the missing samples are the one fault left.
    desc.nbRows = 2;
    desc.samples.data = nullptr;
    EXPECT_EQ(nullptr, cooking->createHeightField(desc, physics->getPhysicsInsertionCallback()));
    // One report for each refusal. Nothing was cleared earlier, so this also shows that the valid
    // field was created without a report.
    EXPECT_EQ(2u, errors.reports.size());
}
