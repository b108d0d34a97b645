// 100,000 closest-hit ray casts against 1,000 boxes on a 10 x 10 x 10 grid, each ray from a
// point outside the grid towards a box (so that about one in three hits): through the script
// classes' Physics.Raycast, the engine's query object, and bare Bullet on a world of the same
// boxes. Every ray is kRayLength long, well past the far side of the grid. The engine meets
// boxes exactly; so does the bare Bullet peer: its broad phase walks the ray and each candidate
// box is met with Bullet's exact ray-box test, keeping the nearest. (Bullet's rayTest itself
// meets convex shapes with an iterative cast that stops within a centimetre of the surface: it
// counts rays passing that close to an edge as hits.) All three find the same hits. The engine's
// query filters every candidate shape (layer, triggers, bodies) and clips the ray to the scene's
// bounds, which bare Bullet does not.
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdint>
#include <vector>
#include <btBulletCollisionCommon.h>
#include <LinearMath/btAabbUtil2.h>
#include "Benchmarks/ObjectModelBenchmarkMain.h"
#include "Benchmarks/ScriptRuntimeBenchmarkStart.h"
#include "Modules/Physics/BoxCollider.h"
#include "Modules/Physics/PhysicsManager.h"
#include "Modules/Physics/PhysicsModule.h"
#include "Modules/Physics/PhysicsModuleStartup.h"
#include "Modules/Physics/PhysicsTransformSync.h"
#include "Modules/Physics/Public/PhysicsScene.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"
#include "ScriptApi/PhysicsModule/Physics.h"

namespace
{
constexpr int kGrid = 10;
constexpr float kSpacing = 3.0f;
constexpr int64_t kRays = 100000;
constexpr float kRayLength = 100.0f; // from 40 m outside the grid's middle, past its far side

struct Ray
{
    Vector3f origin;
    Vector3f direction;
};

Vector3f BoxCentre(int i)
{
    return Vector3f((i % kGrid) * kSpacing, ((i / kGrid) % kGrid) * kSpacing, (i / (kGrid * kGrid)) * kSpacing);
}

// Rays from a sphere around the grid towards a box, a little off its centre.
const std::vector<Ray>& Rays()
{
    static std::vector<Ray> rays = []
    {
        std::vector<Ray> made;
        uint32_t state = 12345;
        auto next = [&state] { return (state = state * 1664525u + 1013904223u) >> 8; };
        const Vector3f middle(13.5f, 13.5f, 13.5f);
        for (int64_t i = 0; i < kRays; ++i)
        {
            const float a = (next() % 6283) * 0.001f, b = (next() % 3141) * 0.001f;
            const Vector3f origin = middle + Vector3f(std::cos(a) * std::sin(b), std::cos(b), std::sin(a) * std::sin(b)) * 40.0f;
            const Vector3f target = BoxCentre(static_cast<int>(next() % 1000)) +
                                    Vector3f((next() % 200) * 0.01f - 1.0f, (next() % 200) * 0.01f - 1.0f, 0.0f);
            Vector3f d = target - origin;
            const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
            made.push_back({origin, Vector3f(d.x / length, d.y / length, d.z / length)});
        }
        return made;
    }();
    return rays;
}

PhysicsManager* s_Manager = nullptr;
std::vector<GameObject*> s_Boxes;

bool StartPhysicsField()
{
    if (!StartBenchmarkObjectModel() || !StartBenchmarkScriptRuntime("PhysicsQueryBenchmarks"))
        return false;
    RegisterModule_Physics();
    InitializePhysicsModule();
    s_Manager = NewObjectUnregistered<PhysicsManager>();
    Object::AllocateInstanceIDAndRegister(s_Manager);
    s_Manager->Reset();
    SetManagerInContext(ManagerContext::kPhysicsManager, s_Manager);
    for (int i = 0; i < kGrid * kGrid * kGrid; ++i)
    {
        GameObject* box = CreateGameObjectWithHideFlags("Box", true, 0, "Transform", nullptr);
        box->QueryTransform()->SetPosition(BoxCentre(i));
        AddComponent(*box, "BoxCollider");
        s_Boxes.push_back(box);
    }
    SyncTransforms();
    return true;
}

void StopPhysicsField()
{
    for (GameObject* box : s_Boxes)
        DestroyObjectHighLevel(box);
    SetManagerInContext(ManagerContext::kPhysicsManager, nullptr);
    DestroySingleObject(s_Manager);
    CleanupPhysicsModule();
    osk::Shutdown();
    StopBenchmarkObjectModel();
}

void ScriptPhysicsRaycast(benchmark::State& state)
{
    const std::vector<Ray>& rays = Rays();
    for (auto _ : state)
    {
        int64_t hits = 0;
        for (const Ray& ray : rays)
        {
            TevraEngine::RaycastHit hit;
            hits += TevraEngine::Physics::RaycastHitInfo2(TevraEngine::Vector3{ray.origin.x, ray.origin.y, ray.origin.z},
                                                          TevraEngine::Vector3{ray.direction.x, ray.direction.y,
                                                                               ray.direction.z},
                                                          hit, kRayLength);
        }
        state.counters["hits"] = static_cast<double>(hits);
    }
    state.SetItemsProcessed(state.iterations() * kRays);
}
BENCHMARK(ScriptPhysicsRaycast)->Unit(benchmark::kMillisecond);

void EnginePhysicsQueryRaycast(benchmark::State& state)
{
    const std::vector<Ray>& rays = Rays();
    const PhysicsQuery& query = s_Manager->GetPhysicsQuery();
    const int32_t scene = GetDefaultPhysicsSceneHandle();
    for (auto _ : state)
    {
        int64_t hits = 0;
        for (const Ray& ray : rays)
        {
            RaycastHit hit;
            hits += query.Raycast(scene, ray.origin, ray.direction, kRayLength, hit, 0xFFFFFFFBu, 0);
        }
        state.counters["hits"] = static_cast<double>(hits);
    }
    state.SetItemsProcessed(state.iterations() * kRays);
}
BENCHMARK(EnginePhysicsQueryRaycast)->Unit(benchmark::kMillisecond);

// The nearest of the boxes the broad phase hands over along the ray; each box is the object's
// shape at its (unturned) place. Nearer hits shorten the walk, as Bullet's own ray walk does.
struct NearestBox : btBroadphaseRayCallback
{
    NearestBox(const btVector3& from_, const btVector3& to_) : from(from_), to(to_)
    {
        const btVector3 direction = (to - from).normalized();
        for (int i = 0; i < 3; ++i)
        {
            m_rayDirectionInverse[i] = direction[i] == 0.0f ? BT_LARGE_FLOAT : 1.0f / direction[i];
            m_signs[i] = m_rayDirectionInverse[i] < 0.0f;
        }
        length = direction.dot(to - from);
        m_lambda_max = length;
    }
    bool process(const btBroadphaseProxy* proxy) override
    {
        const btCollisionObject& object = *static_cast<const btCollisionObject*>(proxy->m_clientObject);
        const btVector3 half = static_cast<const btBoxShape*>(object.getCollisionShape())->getHalfExtentsWithMargin();
        const btVector3& centre = object.getWorldTransform().getOrigin();
        btScalar fraction = nearest;
        btVector3 normal;
        if (btRayAabb(from, to, centre - half, centre + half, fraction, normal) && fraction > 0.0f)
        {
            nearest = fraction;
            hit = true;
            m_lambda_max = fraction * length;
        }
        return true;
    }
    btVector3 from, to;
    btScalar length = 0.0f;
    btScalar nearest = 1.0f;
    bool hit = false;
};

void BulletBroadphaseRayBox(benchmark::State& state)
{
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher(&configuration);
    btDbvtBroadphase broadphase;
    btCollisionWorld world(&dispatcher, &broadphase, &configuration);
    btBoxShape shape(btVector3(0.5f, 0.5f, 0.5f));
    std::vector<btCollisionObject> objects(kGrid * kGrid * kGrid);
    for (size_t i = 0; i < objects.size(); ++i)
    {
        const Vector3f centre = BoxCentre(static_cast<int>(i));
        objects[i].setCollisionShape(&shape);
        objects[i].setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(centre.x, centre.y, centre.z)));
        world.addCollisionObject(&objects[i]);
    }
    world.updateAabbs();
    const std::vector<Ray>& rays = Rays();
    for (auto _ : state)
    {
        int64_t hits = 0;
        for (const Ray& ray : rays)
        {
            const btVector3 from(ray.origin.x, ray.origin.y, ray.origin.z);
            const btVector3 to = from + btVector3(ray.direction.x, ray.direction.y, ray.direction.z) * kRayLength;
            NearestBox nearest(from, to);
            broadphase.rayTest(from, to, nearest);
            hits += nearest.hit;
        }
        state.counters["hits"] = static_cast<double>(hits);
    }
    state.SetItemsProcessed(state.iterations() * kRays);
    for (btCollisionObject& object : objects)
        world.removeCollisionObject(&object);
}
BENCHMARK(BulletBroadphaseRayBox)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    osk::StartCollector();
    return RunRuntimeBenchmarks(argc, argv, &StartPhysicsField, &StopPhysicsField);
}
