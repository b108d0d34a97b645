// Scene queries in the kit: cooked hulls, triangle meshes and height fields answer rays, touch
// and block hits reach their callbacks as the query flags ask.
#include <cmath>
#include <vector>
#include "Platform/PhysicsKit/PxCollisionMeshes.h"
#include "Platform/PhysicsKit/PxCooking.h"
#include "Platform/PhysicsKit/PxGeometry.h"
#include "Platform/PhysicsKit/PxMaterial.h"
#include "Platform/PhysicsKit/PxQuery.h"
#include "Platform/PhysicsKit/PxRigidActor.h"
#include "Platform/PhysicsKit/PxShape.h"
#include "Platform/PhysicsKit/PxShapeExt.h"
#include "Platform/PhysicsKit/Tests/KitTestFixture.h"

using namespace physx;

namespace
{
// Places shapes at known spots and compares rays, overlaps and sphere sweeps with distances and
// normals worked out by hand. The fixture owns the scene, the material and the cooker, and
// AddStatic gives each shape its own static actor so that a test can tell which one was hit. No
// test here steps the simulation, so an actor must be visible to queries as soon as it is added;
// this filter shader merely serves to create the scene. Most queries go through the scene, while
// sweeps address a single shape through PxShapeExt.
PxFilterFlags KeepAll(PxFilterObjectAttributes, PxFilterData, PxFilterObjectAttributes, PxFilterData,
                      PxPairFlags& flags, const void*, uint32_t)
{
    flags = PxPairFlag::eSOLVE_CONTACT | PxPairFlag::eDETECT_DISCRETE_CONTACT;
    return PxFilterFlag::eDEFAULT;
}

// A unit cube as a mesh: 8 corners, 12 outward-wound triangles.
struct Cube
{
    // Bit 0 of a corner's number selects x, bit 1 y and bit 2 z, a set bit meaning +0.5. The ray
    // test relies on this to recognise a side from its corner numbers.
    Cube()
    {
        for (int i = 0; i < 8; ++i)
            corners.emplace_back(i & 1 ? 0.5f : -0.5f, i & 2 ? 0.5f : -0.5f, i & 4 ? 0.5f : -0.5f);
        // Two triangles per side, in the order -z, +z, -y, +y, -x, +x. The winding matters because
        // rays hit meshes from the front: for 0, 2, 3 the edges (0, 1, 0) and (1, 1, 0) have the
        // cross product (0, 0, -1), which points out of the cube.
        indices = {0, 2, 3, 0, 3, 1, 4, 5, 7, 4, 7, 6, 0, 1, 5, 0, 5, 4,
                   2, 6, 7, 2, 7, 3, 0, 4, 6, 0, 6, 2, 1, 3, 7, 1, 7, 5};
    }
    std::vector<PxVec3> corners;
    std::vector<uint32_t> indices;
};

class KitQueryTest : public KitTest
{
protected:
    void SetUp() override
    {
        KitTest::SetUp();
        scene = MakeScene(dispatcher, &KeepAll);
        ASSERT_NE(nullptr, scene);
        material = physics->createMaterial(0.6f, 0.6f, 0.0f);
        cooking = PxCreateCooking(PX_PHYSICS_VERSION, *foundation, PxCookingParams(physics->getTolerancesScale()));
    }
    void TearDown() override
    {
        // The scene goes before the material and the cooker, and all three go before the base
        // class takes down the physics object and the foundation.
        scene->release();
        material->release();
        cooking->release();
        KitTest::TearDown();
    }
    // A static actor at the position with one shape of the geometry.
    PxShape& AddStatic(const PxGeometry& geometry, const PxVec3& position)
    {
        PxRigidStatic* actor = physics->createRigidStatic(PxTransform(position));
        PxShape* shape = physics->createShape(geometry, material);
        // An ASSERT cannot be used here, because it returns without a value and this method has to
        // return a reference.
        EXPECT_NE(nullptr, shape);
        actor->attachShape(*shape);
        scene->addActor(*actor);
        return *shape;
    }

    InlineDispatcher dispatcher;
    PxScene* scene = nullptr;
    PxMaterial* material = nullptr;
    PxCooking* cooking = nullptr;
};
} // namespace

TEST_F(KitQueryTest, CubeHullAndCubeTriangleMeshAnswerRays)
{
    Cube cube;
    PxConvexMeshDesc convexDesc;
    convexDesc.points = {8, sizeof(PxVec3), cube.corners.data()};
    convexDesc.flags = PxConvexFlag::eCOMPUTE_CONVEX;
    PxConvexMesh* hull = cooking->createConvexMesh(convexDesc, physics->getPhysicsInsertionCallback());
    PxTriangleMeshDesc meshDesc;
    meshDesc.points = {8, sizeof(PxVec3), cube.corners.data()};
    meshDesc.triangles = {12, 3 * sizeof(uint32_t), cube.indices.data()};
    PxTriangleMesh* mesh = cooking->createTriangleMesh(meshDesc, physics->getPhysicsInsertionCallback());
    ASSERT_NE(nullptr, hull);
    ASSERT_NE(nullptr, mesh);
    AddStatic(PxConvexMeshGeometry(hull), PxVec3(5, 0, 0));
    PxShape& meshShape = AddStatic(PxTriangleMeshGeometry(mesh, PxMeshScale(PxVec3(2, 2, 2))), PxVec3(-5, 0, 0));
    // The shapes hold their own references, so both meshes live on; `mesh` is still read further
    // down.
    hull->release();
    mesh->release();

    PxRaycastBuffer right;
    // The hull spans x from 4.5 to 5.5, hence a distance of 4.5. The offsets 0.1 and 0.2 keep the
    // ray off the diagonal y = z, where the two triangles of the mesh's side meet and either could
    // answer.
    ASSERT_TRUE(scene->raycast(PxVec3(0, 0.1f, 0.2f), PxVec3(1, 0, 0), 100.0f, right));
    EXPECT_NEAR(4.5f, right.block.distance, 1e-4f);
    EXPECT_NEAR(-1.0f, right.block.normal.x, 1e-4f);
    // A hull has no triangle to name, so the face index is the all-ones "none" value.
    EXPECT_EQ(0xFFFFFFFFu, right.block.faceIndex);

    PxRaycastBuffer left;
    ASSERT_TRUE(scene->raycast(PxVec3(0, 0.1f, 0.2f), PxVec3(-1, 0, 0), 100.0f, left));
    EXPECT_EQ(&meshShape, left.block.shape);
    EXPECT_NEAR(4.0f, left.block.distance, 1e-4f) << "scaled by 2: the face is at x = -4";
    EXPECT_NEAR(1.0f, left.block.normal.x, 1e-4f);
    // Must hold before the index is used to read the mesh's triangle list.
    ASSERT_LT(left.block.faceIndex, 12u);
    const uint32_t* corners = mesh->getTriangles() + 3 * left.block.faceIndex;
    // An odd corner number means x = +0.5, so three odd corners identify the side that faces the
    // ray.
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(1, corners[c] & 1) << "a triangle of the +x face";
    // u and v are barycentric: neither may be negative, and their sum may not pass 1 inside the
    // triangle.
    EXPECT_GE(left.block.u, 0.0f);
    EXPECT_GE(left.block.v, 0.0f);
    EXPECT_LE(left.block.u + left.block.v, 1.0f + 1e-5f);

    // From inside the mesh only its back faces lie ahead.
    PxRaycastBuffer outward;
    // Scaled by 2, the mesh has its top at y = 1, which is 0.9 above the start. That triangle
    // faces away from the ray, so it counts only once both sides are asked for.
    EXPECT_FALSE(scene->raycast(PxVec3(-5, 0.1f, 0.2f), PxVec3(0, 1, 0), 100.0f, outward));
    ASSERT_TRUE(scene->raycast(PxVec3(-5, 0.1f, 0.2f), PxVec3(0, 1, 0), 100.0f, outward,
                               PxHitFlag::eDEFAULT | PxHitFlag::eMESH_BOTH_SIDES));
    EXPECT_NEAR(0.9f, outward.block.distance, 1e-4f);
}

// Rays that pass just outside a box or sphere, or meet it at a glancing angle, are answered
// exactly: no hit a few millimetres off an edge, and a glancing hit at its true distance. A
// turned box shows the test works in the shape's own frame.
TEST_F(KitQueryTest, GrazingRaysMeetBoxesAndSpheresExactly)
{
    AddStatic(PxBoxGeometry(PxVec3(0.5f, 0.5f, 0.5f)), PxVec3(0, 0, 0));
    AddStatic(PxSphereGeometry(0.5f), PxVec3(0, 0, 10));
    // Above the others, a quarter turn about y: the box's long x axis runs along z, x spans
    // [-0.25, 0.25].
    PxRigidStatic* turned =
        physics->createRigidStatic(PxTransform(PxVec3(0, 5, 20), PxQuat(0, 0.70710678f, 0, 0.70710678f)));
    // After the turn the box spans z from 18 to 22, so a ray from z = 40 travels 18. Tested
    // without the turn, it would span x from -2 to 2 and the ray at x = 0.255 would wrongly hit.
    PxShape* turnedShape = physics->createShape(PxBoxGeometry(PxVec3(2.0f, 0.5f, 0.25f)), material);
    turned->attachShape(*turnedShape);
    scene->addActor(*turned);

    // Down at a slope of 1 in 200 from 0.1 above the top face: it meets the face at x = 0.
    const float slope = std::sqrt(400.0f + 0.01f);
    // Despite its name, `slope` is the length of (20, -0.1), about 20.00025. Dividing by it gives
    // a unit direction, and it is also the distance at which the ray reaches the face.
    const PxVec3 glancing(20.0f / slope, -0.1f / slope, 0.0f);
    // Half the chord of the sphere at height 0.495: sqrt(0.25 - 0.245) is about 0.0705. The ray
    // therefore enters at x = -0.0705 after 19.93, where the normal is (-0.141, 0.99, 0).
    const float rim = std::sqrt(0.25f - 0.495f * 0.495f);
    struct Case
    {
        const char* what;
        PxVec3 origin, direction;
        bool hits;
        float distance;
        PxVec3 normal;
    };
    const PxVec3 none(0, 0, 0), right(1, 0, 0);
    const Case cases[] = {
        {"5 mm above the box's top face", PxVec3(-20, 0.505f, 0), right, false, 0, none},
        {"5 mm past the box's edge", PxVec3(-20, 0.505f, 0.505f), right, false, 0, none},
        {"5 mm inside the box's edge", PxVec3(-20, 0.495f, 0.495f), right, true, 19.5f, PxVec3(-1, 0, 0)},
        {"onto the box's top face at a glancing angle", PxVec3(-20, 0.6f, 0), glancing, true, slope, PxVec3(0, 1, 0)},
        {"5 mm beside the sphere", PxVec3(-20, 0.505f, 10), right, false, 0, none},
        {"5 mm inside the sphere's rim", PxVec3(-20, 0.495f, 10), right, true, 20.0f - rim,
         PxVec3(-rim / 0.5f, 0.99f, 0)},
        {"5 mm beside the turned box", PxVec3(0.255f, 5, 40), PxVec3(0, 0, -1), false, 0, none},
        {"along the turned box's long axis", PxVec3(0.0f, 5, 40), PxVec3(0, 0, -1), true, 18.0f, PxVec3(0, 0, 1)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        PxRaycastBuffer hit;
        ASSERT_EQ(c.hits, scene->raycast(c.origin, c.direction, 100.0f, hit));
        if (!c.hits)
            continue;
        EXPECT_NEAR(c.distance, hit.block.distance, 1e-4f);
        EXPECT_NEAR(c.normal.x, hit.block.normal.x, 1e-3f);
        EXPECT_NEAR(c.normal.y, hit.block.normal.y, 1e-3f);
        EXPECT_NEAR(c.normal.z, hit.block.normal.z, 1e-3f);
        // The position must agree with the distance along the ray, so a correct distance with a
        // point in the wrong frame still fails.
        EXPECT_NEAR(c.origin.x + c.direction.x * c.distance, hit.block.position.x, 1e-3f);
        EXPECT_NEAR(c.origin.y + c.direction.y * c.distance, hit.block.position.y, 1e-3f);
        EXPECT_NEAR(c.origin.z + c.direction.z * c.distance, hit.block.position.z, 1e-3f);
    }
    PxRaycastBuffer fromInside;
    // A ray that starts inside a solid does not report it, not even at distance 0.
    EXPECT_FALSE(scene->raycast(PxVec3(0, 0, 0), right, 5.0f, fromInside)) << "no hit from inside";
    // The face is 19.5 away, a tenth beyond this ray's end.
    EXPECT_FALSE(scene->raycast(PxVec3(-20, 0, 0), right, 19.4f, fromInside)) << "too short";
}

TEST_F(KitQueryTest, HeightFieldRisesToItsSamples)
{
    std::vector<PxHeightFieldSample> samples(9);
    // Row 1, column 1 is sample 1 * 3 + 1 = 4. Its height of 10 times the scale 0.1 gives a peak
    // of 1.0 at (12, 2), and the other samples stay at 0.
    samples[4].height = 10; // the middle sample (row 1, column 1)
    PxHeightFieldDesc desc;
    desc.nbRows = 3;
    desc.nbColumns = 3;
    desc.samples = {9, sizeof(PxHeightFieldSample), samples.data()};
    PxHeightField* field = cooking->createHeightField(desc, physics->getPhysicsInsertionCallback());
    ASSERT_NE(nullptr, field);
    AddStatic(PxHeightFieldGeometry(field, 0.1f, 2.0f, 2.0f), PxVec3(10, 0, 0));
    field->release();

    struct Case
    {
        float x, z, height;
    };
    // The points at x = 11 and 13 lie halfway along grid lines and read 0.5 however the cells are
    // split. The point (10.2, 0.2) does depend on the split: it reads 0 if the diagonal cuts that
    // corner off from the peak, but 0.1 if the diagonal runs from the corner to the peak.
    const Case cases[] = {{12.0f, 2.0f, 1.0f}, {11.0f, 2.0f, 0.5f}, {10.2f, 0.2f, 0.0f}, {13.0f, 2.0f, 0.5f}};
    for (const Case& c : cases)
    {
        PxRaycastBuffer down;
        ASSERT_TRUE(scene->raycast(PxVec3(c.x, 5, c.z), PxVec3(0, -1, 0), 20.0f, down)) << c.x << ", " << c.z;
        EXPECT_NEAR(c.height, down.block.position.y, 1e-3f) << c.x << ", " << c.z;
    }
    PxRaycastBuffer outside;
    // The field starts at the actor's position and is not centred on it, covering x from 10 to 14,
    // so x = 9 misses.
    EXPECT_FALSE(scene->raycast(PxVec3(9, 5, 1), PxVec3(0, -1, 0), 20.0f, outside));
}

TEST_F(KitQueryTest, BlocksKeepTheNearestAndTouchesStopAtThem)
{
    for (float x : {3.0f, 6.0f, 9.0f})
        AddStatic(PxBoxGeometry(PxVec3(0.5f, 0.5f, 0.5f)), PxVec3(x, 0, 0));
    PxRaycastBuffer closest;
    ASSERT_TRUE(scene->raycast(PxVec3(0, 0, 0), PxVec3(1, 0, 0), 100.0f, closest));
    EXPECT_NEAR(2.5f, closest.block.distance, 1e-4f);

    PxRaycastBuffer any;
    ASSERT_TRUE(scene->raycast(PxVec3(0, 0, 0), PxVec3(1, 0, 0), 100.0f, any, PxHitFlag::eDEFAULT,
                               PxQueryFilterData(PxQueryFlag::eSTATIC | PxQueryFlag::eANY_HIT)));
    // With eANY_HIT the first box found may answer, so neither the distance nor the shape is
    // checked.
    EXPECT_TRUE(any.hasBlock);

    PxHitBufferN<PxRaycastHit, 4> touches;
    // eNO_BLOCK turns each hit into a touch, so nothing ends the ray and the three boxes all
    // arrive. The call returns true for touches even though there is no block.
    ASSERT_TRUE(scene->raycast(PxVec3(0, 0, 0), PxVec3(1, 0, 0), 100.0f, touches, PxHitFlag::eDEFAULT,
                               PxQueryFilterData(PxQueryFlag::eSTATIC | PxQueryFlag::eNO_BLOCK)));
    EXPECT_FALSE(touches.hasBlock);
    EXPECT_EQ(3u, touches.getNbTouches());

    // Only dynamic actors asked for: nothing here.
    PxRaycastBuffer dynamicOnly;
    EXPECT_FALSE(scene->raycast(PxVec3(0, 0, 0), PxVec3(1, 0, 0), 100.0f, dynamicOnly, PxHitFlag::eDEFAULT,
                                PxQueryFilterData(PxQueryFlag::eDYNAMIC)));

    PxOverlapBufferN<4> overlaps;
    // The outer boxes have their near faces at x = 3.5 and 8.5, both 2.5 from the centre and so
    // within the radius of 3.2.
    ASSERT_TRUE(scene->overlap(PxSphereGeometry(3.2f), PxTransform(PxVec3(6, 0, 0)), overlaps,
                               PxQueryFilterData(PxQueryFlag::eSTATIC | PxQueryFlag::eNO_BLOCK)));
    EXPECT_EQ(3u, overlaps.getNbTouches());
    errors.reports.clear();
    // A negative distance is a caller's error: it gives no hit and one report, unlike an ordinary
    // miss.
    EXPECT_FALSE(scene->raycast(PxVec3(0, 0, 0), PxVec3(1, 0, 0), -1.0f, closest));
    EXPECT_EQ(1u, errors.reports.size());
}

TEST_F(KitQueryTest, ABodysShapesAreFoundWhereTheActorIsNotAtItsCentreOfMass)
{
    // Bullet holds a body at its centre of mass; the shapes stay where the actor puts them.
    PxRigidDynamic* body = physics->createRigidDynamic(PxTransform(PxVec3(5, 0, 0)));
    PxShape* shape = physics->createShape(PxBoxGeometry(PxVec3(0.5f, 0.5f, 0.5f)), material);
    ASSERT_NE(nullptr, shape);
    body->attachShape(*shape);
    // Puts the centre of mass at (5, 2, 0) in the world while the box stays around (5, 0, 0). A
    // query that placed the shape at the Bullet body's origin would miss the first ray and hit the
    // one at y = 2.
    body->setCMassLocalPose(PxTransform(PxVec3(0, 2, 0)));
    scene->addActor(*body);

    PxRaycastBuffer atShape;
    ASSERT_TRUE(scene->raycast(PxVec3(0, 0, 0), PxVec3(1, 0, 0), 100.0f, atShape));
    EXPECT_NEAR(4.5f, atShape.block.distance, 1e-4f);
    PxRaycastBuffer atCentreOfMass;
    EXPECT_FALSE(scene->raycast(PxVec3(0, 2, 0), PxVec3(1, 0, 0), 100.0f, atCentreOfMass));

    PxOverlapBufferN<2> overlaps;
    EXPECT_TRUE(scene->overlap(PxSphereGeometry(0.2f), PxTransform(PxVec3(5, 0, 0)), overlaps,
                               PxQueryFilterData(PxQueryFlag::eDYNAMIC | PxQueryFlag::eNO_BLOCK)));
    EXPECT_EQ(1u, overlaps.getNbTouches());
}

// A sphere swept at single shapes: the first touch at the distance where the sphere meets the
// surface, the surface normal facing the sphere; a sphere that starts overlapping answers 0, or
// with depenetration the negative depth and the direction that pushes it out.
TEST_F(KitQueryTest, SphereSweepsMeetShapesAtTheRightDistanceAndDepenetrate)
{
    Cube cube;
    PxTriangleMeshDesc meshDesc;
    meshDesc.points = {8, sizeof(PxVec3), cube.corners.data()};
    meshDesc.triangles = {12, 3 * sizeof(uint32_t), cube.indices.data()};
    PxTriangleMesh* mesh = cooking->createTriangleMesh(meshDesc, physics->getPhysicsInsertionCallback());
    ASSERT_NE(nullptr, mesh);
    PxShape& box = AddStatic(PxBoxGeometry(PxVec3(1, 1, 1)), PxVec3(5, 0, 0));
    PxShape& ball = AddStatic(PxSphereGeometry(1.0f), PxVec3(0, 5, 0));
    // Scaled to 20 x 2 x 20 and centred at y = -6, the mesh has its top at y = -5. A sphere of
    // radius 0.5 falling from the origin touches it after 4.5.
    PxShape& floor = AddStatic(PxTriangleMeshGeometry(mesh, PxMeshScale(PxVec3(20, 2, 20))), PxVec3(0, -6, 0));
    mesh->release();
    const PxSphereGeometry sweepSphere(0.5f);
    const PxHitFlags depenetrate = PxHitFlag::eNORMAL | PxHitFlag::eDISTANCE | PxHitFlag::eMTD;

    struct Case
    {
        const char* name;
        PxShape* shape;
        PxVec3 start;
        PxVec3 direction;
        float maxDist;
        PxHitFlags flags;
        bool hits;
        float distance;
        PxVec3 normal;
    };
    // Touch distances are the gap less the radius: the box face at x = 4 gives 4 - 0.5 = 3.5.
    // Starting at x = 4.2 the centre is 0.2 inside, so pushing it out takes 0.2 + 0.5 = 0.7, along
    // -x although the sweep runs along y. Against the ball the centres are 1.3 apart and the radii
    // add up to 1.5, hence -0.2.
    const Case cases[] = {
        {"box ahead", &box, PxVec3(0, 0.3f, 0), PxVec3(1, 0, 0), 10.0f, depenetrate, true, 3.5f, PxVec3(-1, 0, 0)},
        {"box beyond reach", &box, PxVec3(0, 0.3f, 0), PxVec3(1, 0, 0), 3.0f, depenetrate, false, 0.0f, PxVec3()},
        {"box passed by", &box, PxVec3(0, 1.6f, 0), PxVec3(1, 0, 0), 10.0f, depenetrate, false, 0.0f, PxVec3()},
        {"sphere ahead", &ball, PxVec3(0, 0, 0), PxVec3(0, 1, 0), 10.0f, depenetrate, true, 3.5f, PxVec3(0, -1, 0)},
        {"mesh below", &floor, PxVec3(0, 0, 0), PxVec3(0, -1, 0), 10.0f, depenetrate, true, 4.5f, PxVec3(0, 1, 0)},
        {"inside the box, depenetrated", &box, PxVec3(4.2f, 0, 0), PxVec3(0, 1, 0), 10.0f, depenetrate, true, -0.7f,
         PxVec3(-1, 0, 0)},
        {"inside the box, no depenetration", &box, PxVec3(4.2f, 0, 0), PxVec3(0, 1, 0), 10.0f,
         PxHitFlag::eNORMAL | PxHitFlag::eDISTANCE, true, 0.0f, PxVec3(0, -1, 0)},
        {"into the sphere, depenetrated", &ball, PxVec3(0, 3.7f, 0), PxVec3(1, 0, 0), 10.0f, depenetrate, true, -0.2f,
         PxVec3(0, -1, 0)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        PxSweepHit hit;
        const bool found = PxShapeExt::sweep(*c.shape, *c.shape->getActor(), c.direction, c.maxDist, sweepSphere,
                                             PxTransform(c.start), hit, c.flags);
        ASSERT_EQ(c.hits, found);
        if (!found)
            continue;
        EXPECT_EQ(c.shape, hit.shape);
        EXPECT_NEAR(c.distance, hit.distance, 2e-3f);
        EXPECT_NEAR(c.normal.x, hit.normal.x, 2e-3f);
        EXPECT_NEAR(c.normal.y, hit.normal.y, 2e-3f);
        EXPECT_NEAR(c.normal.z, hit.normal.z, 2e-3f);
    }
    PxSweepHit none;
    // The gap to the box is 3 and the reach 10, so a supported volume would hit; false here means
    // that the box volume itself is turned down.
    EXPECT_FALSE(PxShapeExt::sweep(box, *box.getActor(), PxVec3(1, 0, 0), 10.0f, PxBoxGeometry(PxVec3(1, 1, 1)),
                                   PxTransform(PxVec3(0, 0, 0)), none, depenetrate))
        << "spheres are the only sweep volume";
}
