// The physics script classes against the physics module: a behaviour casts a ray at a collider
// from its Update in a playing scene, and the queries' script forms keep their rules (degenerate
// directions never reach the engine, empty answers are arrays, hit records name live colliders).
#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>
#include "Modules/Physics/BoxCollider.h"
#include "Modules/Physics/PhysicsManager.h"
#include "Modules/Physics/PhysicsModule.h"
#include "Modules/Physics/PhysicsModuleStartup.h"
#include "Modules/Physics/PhysicsTransformSync.h"
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Platform/ScriptRuntime/Invoke.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Testing/TestManagerSlot.h"
#include "Runtime/Transform/Transform.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"
#include "ScriptApi/PhysicsModule/Collider.h"
#include "ScriptApi/PhysicsModule/Physics.h"
#include "ScriptApi/PhysicsModule/PhysicsModuleImage.h"
#include "ScriptApi/Tests/CoroutineSceneFixture.h"
#include "ScriptApi/Tests/CoroutineTestScripts.h"

namespace coroutinetests
{
// CoroutineTests.Gunner: each Update casts a ray along +x from the origin and logs what it hit,
// then asks the hit collider on its own.
struct Gunner : TevraEngine::ScriptBehaviour
{
    OSK_CLASS(TevraEngine::ScriptBehaviour);
    void Update();
};

void Gunner::Update()
{
    TevraEngine::RaycastHit hit;
    const TevraEngine::Vector3 origin{0.0f, 0.0f, 0.0f};
    const TevraEngine::Vector3 right{1.0f, 0.0f, 0.0f};
    if (!TevraEngine::Physics::RaycastHitInfo1(origin, right, hit))
    {
        Log().push_back("miss");
        return;
    }
    // The record holds only an instance ID, so the collider is looked up from it here. The answer
    // is null when the ID no longer names a live collider, which is why the result is checked
    // before the second cast.
    TevraEngine::Collider* collider = TevraEngine::RaycastHit::get_hitCollider(&hit);
    // std::to_string prints a float with six decimals, so a distance of 4.5 is logged as
    // "4.500000". The test compares the whole line, so changing this format means changing the
    // expected text too.
    Log().push_back("hit " + std::to_string(hit.m_Collider) + " at " + std::to_string(hit.m_Distance));
    if (collider == nullptr)
        return;
    TevraEngine::Ray ray;
    ray.Ctor(origin, right);
    TevraEngine::RaycastHit own;
    // Infinite distance leaves the collider itself as the only limit, so this cast must agree with
    // the scene-wide one above for the same ray.
    const bool again = TevraEngine::Collider::Raycast(collider, ray, own, INFINITY);
    Log().push_back(std::string("own ") + (again ? "hit" : "miss") + " " + std::to_string(own.m_Collider));
}

OSK_DEFINE_CLASS(Gunner, TevraEngine::kCoreModuleImageName, kNamespace)
{
    OSK_MESSAGE(Update);
}
} // namespace coroutinetests

namespace
{
namespace te = TevraEngine;

// Adds the physics module to the coroutine scene fixture, so a test can run frames with live
// colliders. Boxes come from BoxAt, and queries then go through the script classes.
class PhysicsScriptTest : public CoroutineSceneTest
{
protected:
    std::vector<const char*> ModuleAssemblies() const override { return {te::kPhysicsModuleImageName}; }
    void SetUp() override
    {
        // The scene comes up first, then the module is registered and initialized, and the manager
        // slot is filled last. TearDown runs the other way for the manager and module: the slot is
        // emptied before the module is cleaned up.
        CoroutineSceneTest::SetUp();
        RegisterModule_Physics();
        InitializePhysicsModule();
        m_Physics.Install();
    }
    void TearDown() override
    {
        // Engine objects first, while the module that owns their shapes is up.
        CoroutineSceneTest::TearDown();
        m_Physics.Remove();
        CleanupPhysicsModule();
    }
    ::BoxCollider& BoxAt(const char* name, float x)
    {
        ::GameObject* gameObject = MakeGameObject(name);
        // The box keeps its default size, which reaches half a unit either side of its centre. A
        // box at x = 5 is therefore met at 4.5 by a ray from the origin along +x.
        gameObject->QueryTransform()->SetPosition(Vector3f(x, 0.0f, 0.0f));
        auto* box = static_cast<::BoxCollider*>(AddComponent(*gameObject, "BoxCollider"));
        // Hands the new position to the physics side at once, so a test can query straight after
        // this call without running a frame.
        SyncTransforms();
        return *box;
    }
    TestManagerSlot<PhysicsManager> m_Physics{ManagerContext::kPhysicsManager};
};

// Returns the lines that do not start with the prefix, in their old order. rfind with position 0
// can match only at the start, so a line with the prefix further in is kept.
std::vector<std::string> Without(const std::vector<std::string>& lines, const char* prefix)
{
    std::vector<std::string> kept;
    for (const std::string& line : lines)
        if (line.rfind(prefix, 0) != 0)
            kept.push_back(line);
    return kept;
}
} // namespace

TEST_F(PhysicsScriptTest, ABehaviourCastsARayAtAColliderFromItsUpdate)
{
    ::BoxCollider& box = BoxAt("Target", 5.0f);
    AddRunner(*MakeGameObject("Gunner"), "Gunner");
    // Discards whatever was logged while the runner was being added, so the next TakeLog holds
    // only the lines of the one frame run below.
    TakeLog();
    RunFrame();
    const std::string id = std::to_string(box.GetInstanceID());
    EXPECT_EQ(Without(TakeLog(), "frame"),
              (std::vector<std::string>{"hit " + id + " at 4.500000", "own hit " + id}));

    // Disabled from script code, the collider is gone from the world.
    te::Collider::set_enabled(Wrap<te::Collider>(&box), false);
    // The runner is still in the scene and casts the same ray again. With the only collider
    // disabled, Update takes its early return and logs the single line "miss".
    RunFrame();
    EXPECT_EQ(Without(TakeLog(), "frame"), std::vector<std::string>{"miss"});
}

TEST_F(PhysicsScriptTest, DegenerateDirectionsNeverReachTheEngine)
{
    BoxAt("Target", 5.0f);
    const te::Vector3 origin{0.0f, 0.0f, 0.0f};
    const te::Vector3 zero{0.0f, 0.0f, 0.0f};
    te::RaycastHit hit;
    // Filling the record with a nonzero pattern first makes the comparison below meaningful: bytes
    // that happened to be zero already would hide a query that left the record untouched.
    std::memset(&hit, 0x5A, sizeof(hit));
    EXPECT_FALSE(te::Physics::RaycastHitInfo1(origin, zero, hit));
    // The comparison covers the full size of the record, padding included, so clearing only some
    // of its fields would not be enough to pass.
    const std::vector<uint8_t> zeroBytes(sizeof(hit), 0);
    EXPECT_EQ(0, std::memcmp(&hit, zeroBytes.data(), sizeof(hit))) << "the record is cleared";
    EXPECT_FALSE(te::Physics::Raycast1(origin, zero));
    osk::Array* none = te::Physics::RaycastAll1(origin, zero);
    ASSERT_NE(nullptr, none);
    EXPECT_EQ(0, none->length);
    // The buffer has room for four hits, so a count of 0 comes from the zero direction and not
    // from a lack of space.
    osk::Array* buffer = osk::NewArray(te::RaycastHit::GetClass(), 4);
    EXPECT_EQ(0, te::Physics::RaycastNonAlloc1(origin, zero, buffer));

    // A tiny direction is divided to unit length in the record forms.
    EXPECT_TRUE(te::Physics::RaycastHitInfo1(origin, te::Vector3{1e-6f, 0.0f, 0.0f}, hit));
    // The distance is in world units along the unit direction. Measured in lengths of the given
    // vector, the same hit would be 4.5 / 1e-6, or 4.5 million.
    EXPECT_NEAR(4.5f, hit.m_Distance, 1e-4f);
}

TEST_F(PhysicsScriptTest, ArraysOfHitsAndCollidersCarryTheEnginesAnswers)
{
    ::BoxCollider& near = BoxAt("Near", 3.0f);
    ::BoxCollider& far = BoxAt("Far", 6.0f);
    const te::Vector3 origin{0.0f, 0.0f, 0.0f};
    osk::Array* all = te::Physics::RaycastAll1(origin, te::Vector3{1.0f, 0.0f, 0.0f});
    ASSERT_NE(nullptr, all);
    ASSERT_EQ(2, all->length);
    // The test assumes no order among the hits, nor between the two instance IDs. Both sides are
    // therefore put in ascending order before they are compared.
    std::vector<int32_t> ids;
    for (int i = 0; i < 2; ++i)
        ids.push_back(osk::ArrayElements<te::RaycastHit>(all)[i].m_Collider);
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (std::vector<int32_t>{std::min(near.GetInstanceID(), far.GetInstanceID()),
                                          std::max(near.GetInstanceID(), far.GetInstanceID())}));
    // A ray along +y from the origin passes both boxes, which start at x = 2.5 and x = 5.5, so the
    // answer is an array of length 0.
    EXPECT_EQ(0, te::Physics::RaycastAll1(origin, te::Vector3{0.0f, 1.0f, 0.0f})->length) << "never null";

    // Both boxes lie on the ray, but the buffer has one slot. The count returned is the number of
    // hits written, 1, and not the number found.
    osk::Array* buffer = osk::NewArray(te::RaycastHit::GetClass(), 1);
    EXPECT_EQ(1, te::Physics::RaycastNonAlloc1(origin, te::Vector3{1.0f, 0.0f, 0.0f}, buffer));

    // The sphere spans x from 2 to 4. It meets Near (2.5 to 3.5) but not Far (5.5 to 6.5). The
    // mask -1 has every layer bit set.
    osk::Array* touching = te::Physics::OverlapSphere2(te::Vector3{3.0f, 0.0f, 0.0f}, 1.0f, -1);
    ASSERT_EQ(1, touching->length);
    // This compares pointers: the array must hold the very script object that stands for the
    // collider, not another wrapper around it.
    EXPECT_EQ(WrapObject(&near), osk::ArrayElements<osk::Object*>(touching)[0]);

    // A record naming a destroyed collider names nothing.
    te::RaycastHit hit = osk::ArrayElements<te::RaycastHit>(all)[0];
    ::Object* named = ::Object::IDToPointer(hit.m_Collider);
    ASSERT_NE(nullptr, named);
    // Destroying the game object takes its collider along. The copied record still carries the old
    // ID, which now resolves to nothing. Either box may be the one destroyed, since the order of
    // hits is left open.
    DestroyObjectHighLevel(static_cast<::Collider*>(named)->GetGameObjectPtr());
    EXPECT_EQ(nullptr, te::RaycastHit::get_hitCollider(&hit));
    te::RaycastHit empty;
    // An all-zero record has collider ID 0, which names no object, so a record from a missed query
    // gives null as well.
    std::memset(&empty, 0, sizeof(empty));
    EXPECT_EQ(nullptr, te::RaycastHit::get_hitCollider(&empty));
}

// Every shorter form fills in what it drops: the mask -5 (no layer 2) and then an infinite
// distance; a ray form answers as its origin-and-direction form.
TEST_F(PhysicsScriptTest, ShorterFormsFillInTheDefaultMaskAndDistance)
{
    ::BoxCollider& ignored = BoxAt("Ignored", 3.0f);
    ignored.GetGameObject().SetLayer(2);
    ::BoxCollider& plain = BoxAt("Plain", 6.0f);
    SyncTransforms();
    const te::Vector3 origin{0.0f, 0.0f, 0.0f};
    const te::Vector3 right{1.0f, 0.0f, 0.0f};
    te::Ray ray;
    ray.Ctor(origin, right);
    // Layer 2 is bit 2, so this mask is 4. The default mask -5 is its complement: every bit except
    // that one.
    const int32_t layer2 = 1 << 2;
    const int32_t ignoredID = ignored.GetInstanceID();
    const int32_t plainID = plain.GetInstanceID();
    // The record is taken by reference, so it is read only inside the lambda, after the query
    // passed as the first argument has filled it. Taken by value, it could be copied before the
    // query ran. A miss gives 0.
    auto closest = [](bool found, const te::RaycastHit& hit) { return found ? hit.m_Collider : 0; };
    // Reads element 0, so it suits only cases where the mask leaves a single box to hit; with two
    // hits the result would depend on their order.
    auto first = [](osk::Array* hits) { return hits->length > 0 ? osk::ArrayElements<te::RaycastHit>(hits)[0].m_Collider : 0; };
    auto count = [](osk::Array* hits) { return static_cast<int32_t>(hits->length); };
    osk::Array* buffer = osk::NewArray(te::RaycastHit::GetClass(), 4);
    struct Case
    {
        const char* form;
        std::function<int32_t()> answer;
        int32_t expected;
    };
    te::RaycastHit hit;
    // Ignored is met at 2.5 and Plain at 5.5. A distance of 4 or 5 therefore reaches Ignored
    // alone, giving 0 under the default mask and 1 under layer2. A distance of 100 reaches both,
    // so the mask decides: Plain by default, Ignored for layer2, and two hits for -1.
    const Case cases[] = {
        {"Raycast(ray, distance)", [&] { return int32_t(te::Physics::RaycastRay2(ray, 4.0f)); }, 0},
        {"Raycast(ray, distance, mask)", [&] { return int32_t(te::Physics::RaycastRay3(ray, 4.0f, layer2)); }, 1},
        {"Raycast(ray, out hit, distance)",
         [&] { return closest(te::Physics::RaycastRayHitInfo2(ray, hit, 100.0f), hit); }, plainID},
        {"Raycast(ray, out hit, distance, mask)",
         [&] { return closest(te::Physics::RaycastRayHitInfo3(ray, hit, 100.0f, layer2), hit); }, ignoredID},
        {"RaycastAll(origin, direction, distance)", [&] { return first(te::Physics::RaycastAll2(origin, right, 100.0f)); },
         plainID},
        {"RaycastAll(origin, direction, distance, mask)",
         [&] { return count(te::Physics::RaycastAll3(origin, right, 100.0f, -1)); }, 2},
        {"RaycastAll(origin, direction, short distance, mask)",
         [&] { return count(te::Physics::RaycastAll3(origin, right, 4.0f, -1)); }, 1},
        {"RaycastAll(ray, distance)", [&] { return first(te::Physics::RaycastAllRay2(ray, 100.0f)); }, plainID},
        {"RaycastAll(ray, distance, mask)", [&] { return first(te::Physics::RaycastAllRay3(ray, 100.0f, layer2)); },
         ignoredID},
        {"RaycastNonAlloc(origin, direction, results, distance)",
         [&] { return te::Physics::RaycastNonAlloc2(origin, right, buffer, 100.0f); }, 1},
        {"RaycastNonAlloc(origin, direction, results, distance, mask)",
         [&] { return te::Physics::RaycastNonAlloc3(origin, right, buffer, 100.0f, -1); }, 2},
        {"RaycastNonAlloc(ray, results, distance)", [&] { return te::Physics::RaycastNonAllocRay2(ray, buffer, 5.0f); },
         0},
        {"RaycastNonAlloc(ray, results, distance, mask)",
         [&] { return te::Physics::RaycastNonAllocRay3(ray, buffer, 5.0f, layer2); }, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, c.answer()) << c.form;
}

TEST_F(PhysicsScriptTest, ScenesAreEqualByHandleOnly)
{
    te::PhysicsScene scene = te::Physics::get_defaultPhysicsScene();
    EXPECT_EQ(0, scene.m_Handle);
    osk::Object* boxed = osk::Box(te::PhysicsScene::GetClass(), &scene);
    EXPECT_TRUE(te::PhysicsScene::Equals(&scene, boxed));
    int32_t handle = scene.m_Handle;
    // The boxed integer has the same value as the scene's handle, so only its class can make the
    // answer false.
    EXPECT_FALSE(te::PhysicsScene::Equals(&scene, osk::Box(osk::ClassOf<int32_t>(), &handle)));
    EXPECT_FALSE(te::PhysicsScene::Equals(&scene, nullptr));
}
