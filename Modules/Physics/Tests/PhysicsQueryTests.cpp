// Scene queries through the physics manager's query object and the physics interfaces, on
// colliders laid out along the x axis, and the collider's own ray cast.
#include <cfloat>
#include <cmath>
#include <vector>
#include "Modules/Physics/BoxCollider.h"
#include "Modules/Physics/CastFilter.h"
#include "Modules/Physics/PhysicsQuery.h"
#include "Modules/Physics/PhysicsTransformSync.h"
#include "Modules/Physics/Public/PhysicsScene.h"
#include "Modules/Physics/QueryHitCollectors.h"
#include "Modules/Physics/Rigidbody.h"
#include "Modules/Physics/SphereCollider.h"
#include "Modules/Physics/Tests/PhysicsObjectTestFixture.h"
#include "Platform/PhysicsKit/PxQuery.h"
#include "Platform/PhysicsKit/PxScene.h"
#include "Platform/PhysicsKit/PxShape.h"
#include "Runtime/BaseClasses/IPhysics.h"
#include "Runtime/BaseClasses/IRaycast.h"
#include "Runtime/BaseClasses/ModuleInterfaces.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// Unit length along the axis, so a hit distance is simply a difference in x: from the origin to a
// unit box at 5 it is 5 - 0.5 = 4.5.
const Vector3f kRight(1.0f, 0.0f, 0.0f);

class PhysicsQueryTest : public PhysicsObjectTest
{
protected:
    // A unit box (or the given size) centred at x on the axis.
    BoxCollider& BoxAt(float x, float size = 1.0f, uint32_t layer = 0)
    {
        BoxCollider& box = Make<BoxCollider>("Box");
        box.SetSize(Vector3f(size, size, size));
        box.GetGameObject().SetLayer(layer);
        box.GetGameObject().QueryTransform()->SetPosition(Vector3f(x, 0.0f, 0.0f));
        // The position set above is a transform edit that the kit has not seen yet. Without this
        // sync a cast made right after would still meet the box where it was created.
        SyncTransforms();
        return box;
    }
    const PhysicsQuery& Query() { return GetPhysicsManagerPtr()->GetPhysicsQuery(); }
    int32_t Scene() { return GetDefaultPhysicsSceneHandle(); }
    // By default the ray takes in all layers, has no length limit and passes 0 for triggers, which
    // leaves them to the manager's m_QueriesHitTriggers. The hit record is dropped, so use this
    // where hit or miss is the whole question.
    bool Hit(const Vector3f& origin, uint32_t mask = ~0u, int32_t triggers = 0, float distance = INFINITY)
    {
        RaycastHit hit;
        return Query().Raycast(Scene(), origin, kRight, distance, hit, mask, triggers);
    }
};

// Counts the batches the kit hands over.
class CountingCallback : public RaycastCallback
{
public:
    // Counts, then forwards to the base class, which stores the hits. The kit calls this when its
    // touch buffer is full and once more for the remainder, so one ray can lead to several calls.
    bool processTouches(const physx::PxRaycastHit* buffer, uint32_t count) override
    {
        ++batches;
        return RaycastCallback::processTouches(buffer, count);
    }
    int batches = 0;
};
} // namespace

TEST_F(PhysicsQueryTest, RayStartingInsideAColliderReportsTheNextOne)
{
    // Size 2 at x = 0 spans -1 to 1, so the ray starts at its centre. The next box spans 4.5 to
    // 5.5, which gives distance 4.5 and a normal facing back along -x.
    BoxCollider& inside = BoxAt(0.0f, 2.0f);
    BoxCollider& next = BoxAt(5.0f);
    RaycastHit hit{};
    ASSERT_TRUE(Query().Raycast(Scene(), Vector3f(0.0f, 0.0f, 0.0f), kRight, INFINITY, hit, ~0u, 0));
    EXPECT_EQ(next.GetInstanceID(), hit.collider);
    EXPECT_NE(inside.GetInstanceID(), hit.collider);
    EXPECT_NEAR(4.5f, hit.distance, 1e-4f);
    EXPECT_NEAR(4.5f, hit.point.x, 1e-4f);
    EXPECT_NEAR(-1.0f, hit.normal.x, 1e-4f);
    // A box has no triangles, so the face index holds the kit's all-ones value for "no face".
    EXPECT_EQ(0xFFFFFFFFu, hit.faceID);

    RaycastHit own{};
    EXPECT_FALSE(inside.Raycast(Vector3f(0.0f, 0.0f, 0.0f), kRight, INFINITY, own)) << "distance 0 is no hit";
    ASSERT_TRUE(next.Raycast(Vector3f(0.0f, 0.0f, 0.0f), kRight, INFINITY, own));
    EXPECT_NEAR(4.5f, own.distance, 1e-4f);
    // The near face is at 4.5, so a limit of 4 stops the ray short of it.
    EXPECT_FALSE(next.Raycast(Vector3f(0.0f, 0.0f, 0.0f), kRight, 4.0f, own));
}

TEST_F(PhysicsQueryTest, InfiniteAndLargestFloatDistancesAnswerAsAnOrdinaryOne)
{
    BoxAt(1000.0f);
    // The box's near face is at 999.5 and the ray starts at -1000, so each length must give
    // 1999.5. The tolerance is wider here because neighbouring floats near 2000 are already about
    // 1.2e-4 apart.
    for (float distance : {INFINITY, FLT_MAX, 2000.0f})
    {
        SCOPED_TRACE(distance);
        RaycastHit hit{};
        ASSERT_TRUE(Query().Raycast(Scene(), Vector3f(-1000.0f, 0.0f, 0.0f), kRight, distance, hit, ~0u, 0));
        EXPECT_NEAR(1999.5f, hit.distance, 1e-2f);
        EXPECT_NEAR(999.5f, hit.point.x, 1e-2f);
        EXPECT_TRUE(Query().RaycastTest(Scene(), Vector3f(-1000.0f, 0.0f, 0.0f), kRight, distance, ~0u, 0));
        EXPECT_EQ(1u, Query().RaycastAll(Scene(), Vector3f(-1000.0f, 0.0f, 0.0f), kRight, distance, ~0u, 0).size());
    }
    EXPECT_FALSE(Hit(Vector3f(-1000.0f, 0.0f, 0.0f), ~0u, 0, 1000.0f)) << "too short";
    EXPECT_FALSE(Hit(Vector3f(-1000.0f, 0.0f, 0.0f), ~0u, 0, -1.0f)) << "negative distances hit nothing";
    // NaN compares false with everything, so a plain "distance < 0" test would let it through. It
    // has to be turned away as well.
    EXPECT_FALSE(Hit(Vector3f(-1000.0f, 0.0f, 0.0f), ~0u, 0, NAN));
}

TEST_F(PhysicsQueryTest, LayerMasksSelectColliders)
{
    BoxAt(3.0f, 1.0f, 2);
    struct Case
    {
        uint32_t mask;
        bool hit;
    };
    // -5 as an unsigned value is 0xFFFFFFFB: every bit set except bit 2, which is the box's layer.
    // The last case, mask 1, selects layer 0 alone and misses for the same reason.
    const Case cases[] = {{static_cast<uint32_t>(-5), false}, {0u, false}, {1u << 2, true}, {~0u, true}, {1u, false}};
    for (const Case& c : cases)
        EXPECT_EQ(c.hit, Hit(Vector3f(0.0f, 0.0f, 0.0f), c.mask)) << std::hex << c.mask;
}

TEST_F(PhysicsQueryTest, TriggerInteractionDecidesWhetherTriggersAreHit)
{
    BoxCollider& trigger = BoxAt(3.0f);
    trigger.SetIsTrigger(true);
    struct Case
    {
        int32_t interaction;
        bool queriesHitTriggers;
        bool hit;
    };
    // Interaction 2 hits triggers and 1 ignores them, whatever the manager's flag says; 0 follows
    // the flag. The unlisted value 7 leaves triggers out even with the flag on.
    const Case cases[] = {{2, false, true}, {2, true, true}, {1, true, false}, {1, false, false},
                          {0, true, true},  {0, false, false}, {7, true, false}};
    for (const Case& c : cases)
    {
        GetPhysicsManagerPtr()->m_QueriesHitTriggers = c.queriesHitTriggers;
        EXPECT_EQ(c.hit, Hit(Vector3f(0.0f, 0.0f, 0.0f), ~0u, c.interaction))
            << "interaction " << c.interaction << ", global " << c.queriesHitTriggers;
        // The small sphere lies wholly inside the trigger, so overlaps must agree with the ray in
        // each case.
        EXPECT_EQ(c.hit ? 1u : 0u,
                  Query().OverlapSphere(Scene(), Vector3f(3.0f, 0.0f, 0.0f), 0.1f, ~0u, c.interaction).size());
    }
}

TEST_F(PhysicsQueryTest, RaycastAllReturnsEveryHitInTheKitsOrder)
{
    std::vector<int32_t> ids;
    // Created as 9, 3, 6, so creation order and distance order differ and neither can pass for the
    // other in the comparison below.
    for (float x : {9.0f, 3.0f, 6.0f})
        ids.push_back(BoxAt(x).GetInstanceID());
    const dynamic_array<RaycastHit> hits = Query().RaycastAll(Scene(), Vector3f(0.0f, 0.0f, 0.0f), kRight, INFINITY, ~0u, 0);
    ASSERT_EQ(3u, hits.size());

    // The kit's own order for the same ray.
    struct Touches : physx::PxRaycastCallback
    {
        Touches() : physx::PxRaycastCallback(buffer, 8) {}
        bool processTouches(const physx::PxRaycastHit* hits, uint32_t count) override
        {
            // The shape's userData leads back to its Collider, which makes the kit's touches
            // comparable with the ids in the hit records. The cast holds because the shapes in
            // this scene come from colliders.
            for (uint32_t i = 0; i < count; ++i)
                order.push_back(static_cast<Collider*>(hits[i].shape->userData)->GetInstanceID());
            // Returning true lets the query go on; false would end it early.
            return true;
        }
        physx::PxRaycastHit buffer[8];
        std::vector<int32_t> order;
    } kit;
    // No filter callback is given, so hits would count as blocking and only the nearest would come
    // back. eNO_BLOCK turns them into touches. A length of 100 is ample for a farthest box at 9.
    GetPhysicsScene(Scene())->kitScene->raycast(physx::PxVec3(0, 0, 0), physx::PxVec3(1, 0, 0), 100.0f, kit,
                                                physx::PxHitFlag::eDEFAULT,
                                                physx::PxQueryFilterData(physx::PxQueryFlag::eSTATIC |
                                                                         physx::PxQueryFlag::eNO_BLOCK));
    ASSERT_EQ(3u, kit.order.size());
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(kit.order[i], hits[i].collider) << i;
    // Near faces lie half a unit before the centres, at 2.5, 5.5 and 8.5, so adding 0.5 must give
    // a whole number whichever hit comes first.
    for (const RaycastHit& hit : hits)
        EXPECT_NEAR(hit.point.x + 0.5f, static_cast<float>(std::lround(hit.point.x + 0.5f)), 1e-4f);
    EXPECT_TRUE(Query().RaycastAll(Scene(), Vector3f(0.0f, 5.0f, 0.0f), kRight, INFINITY, ~0u, 0).empty());
}

TEST_F(PhysicsQueryTest, NonAllocatingCastFillsAtMostTheBufferAndLeavesTheRest)
{
    for (int i = 1; i <= 5; ++i)
        BoxAt(3.0f * i);
    RaycastHit two[2];
    // Five boxes lie on the ray but two records fit. Which two are kept is not promised, so the
    // test asks only that they differ.
    EXPECT_EQ(2, Query().RaycastNonAlloc(Scene(), Vector3f(0.0f, 0.0f, 0.0f), kRight, two, 2, INFINITY, ~0u, 0));
    EXPECT_NE(two[0].collider, two[1].collider);

    RaycastHit eight[8];
    // A marker value in every record shows afterwards which ones the cast wrote: indices 0 to 4
    // for five hits, with 5 and up untouched.
    for (RaycastHit& hit : eight)
        hit.collider = -42;
    EXPECT_EQ(5, Query().RaycastNonAlloc(Scene(), Vector3f(0.0f, 0.0f, 0.0f), kRight, eight, 8, INFINITY, ~0u, 0));
    EXPECT_NE(-42, eight[4].collider);
    EXPECT_EQ(-42, eight[5].collider);
    EXPECT_EQ(-42, eight[7].collider);
    EXPECT_EQ(0, Query().RaycastNonAlloc(Scene(), Vector3f(0.0f, 0.0f, 0.0f), kRight, eight, 0, INFINITY, ~0u, 0));
    EXPECT_EQ(0, Query().RaycastNonAlloc(Scene(), Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f), eight, 8,
                                         INFINITY, ~0u, 0))
        << "a zero direction hits nothing";
}

TEST_F(PhysicsQueryTest, ThreeHundredCollidersArriveInBatchesOfAtMost128)
{
    // Centres run from 2 to 600 with a gap of 1 between neighbours, so a ray of length 1000 passes
    // through all of them.
    for (int i = 0; i < 300; ++i)
        BoxAt(2.0f + 2.0f * i);
    // Reporting hits as touches lets the ray pass through the boxes. Blocking hits would leave
    // just the closest one.
    CastFilter filter(physx::PxQueryHitType::eTOUCH, ~0u, true);
    CountingCallback collector;
    GetPhysicsScene(Scene())->kitScene->raycast(
        physx::PxVec3(0, 0, 0), physx::PxVec3(1, 0, 0), 1000.0f, collector, physx::PxHitFlag::eDEFAULT,
        physx::PxQueryFilterData(physx::PxQueryFlag::eSTATIC | physx::PxQueryFlag::ePREFILTER |
                                 physx::PxQueryFlag::ePOSTFILTER),
        &filter);
    EXPECT_EQ(300u, collector.GetHits().size());
    // Batches of at most 128 need at least three calls for 300 hits: 128 + 128 + 44. Smaller
    // batches are allowed, hence no exact count.
    EXPECT_GE(collector.batches, 3);
    EXPECT_EQ(300u, Query().RaycastAll(Scene(), Vector3f(0.0f, 0.0f, 0.0f), kRight, INFINITY, ~0u, 0).size());
}

TEST_F(PhysicsQueryTest, NonAllocatingCollectorKeepsExactlyWhatFits)
{
    for (int i = 1; i <= 3; ++i)
        BoxAt(2.0f * i);
    CastFilter filter(physx::PxQueryHitType::eTOUCH, ~0u, true);
    const physx::PxQueryFilterData data(physx::PxQueryFlag::eSTATIC | physx::PxQueryFlag::ePREFILTER);
    physx::PxScene& scene = *GetPhysicsScene(Scene())->kitScene;
    RaycastHit one[1];
    // A capacity of 0 must store nothing even though the pointer is valid and three boxes lie on
    // the ray.
    RaycastCallbackNonAlloc none(one, 0);
    scene.raycast(physx::PxVec3(0, 0, 0), physx::PxVec3(1, 0, 0), 100.0f, none, physx::PxHitFlag::eDEFAULT, data, &filter);
    EXPECT_EQ(0, none.GetCount());
    RaycastCallbackNonAlloc single(one, 1);
    scene.raycast(physx::PxVec3(0, 0, 0), physx::PxVec3(1, 0, 0), 100.0f, single, physx::PxHitFlag::eDEFAULT, data, &filter);
    EXPECT_EQ(1, single.GetCount());
    EXPECT_NE(0, one[0].collider);
}

TEST_F(PhysicsQueryTest, OverlapSphereListsCollidersAndCapsItsRadius)
{
    BoxAt(3.0f);
    BoxAt(-3.0f);
    SphereCollider& far = Make<SphereCollider>("Far");
    // Placed without BoxAt, so this test has to sync by itself before the overlaps can find the
    // sphere.
    far.GetGameObject().QueryTransform()->SetPosition(Vector3f(1e6f, 0.0f, 0.0f));
    SyncTransforms();
    EXPECT_EQ(1u, Query().OverlapSphere(Scene(), Vector3f(3.0f, 0.0f, 0.0f), 0.6f, ~0u, 0).size());
    // The boxes' inner faces are 2.5 from the origin on either side: a radius of 2.6 reaches both,
    // and 2.4 below reaches neither.
    EXPECT_EQ(2u, Query().OverlapSphere(Scene(), Vector3f(0.0f, 0.0f, 0.0f), 2.6f, ~0u, 0).size());
    // The square of 1e30 does not fit in a float, whose largest value is about 3.4e38. The radius
    // must be cut down, yet stay large enough to reach the sphere at 1e6.
    EXPECT_EQ(3u, Query().OverlapSphere(Scene(), Vector3f(0.0f, 0.0f, 0.0f), 1e30f, ~0u, 0).size());
    EXPECT_TRUE(Query().OverlapSphere(Scene(), Vector3f(0.0f, 0.0f, 0.0f), 2.4f, ~0u, 0).empty());
    EXPECT_TRUE(Query().OverlapSphere(Scene(), Vector3f(3.0f, 0.0f, 0.0f), -1.0f, ~0u, 0).empty());
    EXPECT_EQ(1u, Query().OverlapSphere(Scene(), Vector3f(3.0f, 0.0f, 0.0f), 0.0f, ~0u, 0).size()) << "a point inside";
}

TEST_F(PhysicsQueryTest, BodiesThatDetectNoCollisionsAreSeenOnlyByTheBoxOverlap)
{
    Rigidbody& body = Make<Rigidbody>("Body");
    body.SetIsKinematic(true);
    Add<BoxCollider>(body.GetGameObject());
    body.SetPosition(Vector3f(3.0f, 0.0f, 0.0f));
    SyncTransforms();
    // Shows that the body can be hit first, so the misses below come from switching detection off
    // and not from a bad setup.
    ASSERT_TRUE(Hit(Vector3f(0.0f, 0.0f, 0.0f)));
    body.SetDetectCollisions(false);
    EXPECT_FALSE(Hit(Vector3f(0.0f, 0.0f, 0.0f)));
    EXPECT_TRUE(Query().OverlapSphere(Scene(), Vector3f(3.0f, 0.0f, 0.0f), 1.0f, ~0u, 0).empty());

    struct Found : IOverlapCallback
    {
        void OnOverlap(Collider& collider) override { colliders.push_back(&collider); }
        std::vector<Collider*> colliders;
    } found;
    // Layer mask and triggers do not apply to the box overlap.
    GetPhysicsInterface()->OverlapBoxWithCallback(Scene(), Vector3f(3.0f, 0.0f, 0.0f), Vector3f(0.2f, 0.2f, 0.2f),
                                                  Quaternionf(0.0f, 0.0f, 0.0f, 1.0f), 0u, 1, found);
    // Mask 0 and trigger value 1 would rule colliders out in the ray casts above, yet the box
    // overlap still reports this one.
    ASSERT_EQ(1u, found.colliders.size());
    EXPECT_EQ(&body.GetGameObject(), found.colliders[0]->GetGameObjectPtr());
}

TEST_F(PhysicsQueryTest, UnknownScenesAnswerEmpty)
{
    // This box would answer the same queries in the default scene, so the empty results below are
    // due to the handle alone.
    BoxAt(3.0f);
    const int32_t unknown = 999;
    RaycastHit hit{};
    hit.collider = 77;
    EXPECT_FALSE(Query().Raycast(unknown, Vector3f(0.0f, 0.0f, 0.0f), kRight, INFINITY, hit, ~0u, 0));
    EXPECT_EQ(77, hit.collider) << "the record is written only on a hit";
    EXPECT_FALSE(Query().RaycastTest(unknown, Vector3f(0.0f, 0.0f, 0.0f), kRight, INFINITY, ~0u, 0));
    EXPECT_TRUE(Query().RaycastAll(unknown, Vector3f(0.0f, 0.0f, 0.0f), kRight, INFINITY, ~0u, 0).empty());
    EXPECT_EQ(0, Query().RaycastNonAlloc(unknown, Vector3f(0.0f, 0.0f, 0.0f), kRight, &hit, 1, INFINITY, ~0u, 0));
    EXPECT_TRUE(Query().OverlapSphere(unknown, Vector3f(3.0f, 0.0f, 0.0f), 1.0f, ~0u, 0).empty());
}

TEST_F(PhysicsQueryTest, RaycastInterfaceFindsTheBodysGameObject)
{
    Rigidbody& body = Make<Rigidbody>("Body");
    body.SetIsKinematic(true);
    SphereCollider& child = Make<SphereCollider>("Child");
    // The sphere has no body of its own; as a child it belongs to the body above it. The hit
    // therefore names the child's collider, while GetHitGameObject gives the body's game object.
    child.GetGameObject().QueryTransform()->SetParent(body.GetGameObject().QueryTransform());
    body.SetPosition(Vector3f(3.0f, 0.0f, 0.0f));
    SyncTransforms();
    SphereCollider& loose = Make<SphereCollider>("Loose");
    loose.GetGameObject().QueryTransform()->SetPosition(Vector3f(0.0f, 3.0f, 0.0f));
    SyncTransforms();

    IRaycast* raycast = GetRaycastInterface();
    ASSERT_NE(nullptr, raycast);
    RaycastHit hit{};
    ASSERT_TRUE(raycast->Raycast(Scene(), Vector3f(0.0f, 0.0f, 0.0f), kRight, ~0u, 0, hit, INFINITY));
    EXPECT_EQ(child.GetInstanceID(), hit.collider);
    EXPECT_EQ(&body.GetGameObject(), raycast->GetHitGameObject(hit));
    dynamic_array<RaycastHit> all;
    // The ray points up the y axis, so it misses the body at x = 3 and finds only the loose
    // sphere, which has no body and so yields its own game object.
    raycast->RaycastAll(Scene(), Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 1.0f, 0.0f), ~0u, 0, all, INFINITY);
    ASSERT_EQ(1u, all.size());
    EXPECT_EQ(&loose.GetGameObject(), raycast->GetHitGameObject(all[0]));

    // The record holds an id, not a pointer, so a stale hit can be looked up and found missing.
    // TearDown copes in the same way, since it skips ids that no longer resolve.
    DestroyObjectHighLevel(&loose.GetGameObject());
    EXPECT_EQ(nullptr, raycast->GetHitGameObject(all[0])) << "the collider is gone";
}
