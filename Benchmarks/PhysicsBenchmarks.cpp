// 1,000 unit boxes for 300 fixed steps of 0.02 s: through the engine (game objects with box
// colliders and rigid bodies, SimulatePhysicsScene with its write-back to the transforms) and the
// same scene built and stepped with Bullet directly, so that the ratio of the two is the engine's
// overhead over bare Bullet. Only the steps are timed. Both worlds solve with the engine's default
// of 6 iterations.
//
// Two scenes. Settling: the boxes lie flat on a grid and drop onto the plane without touching
// each other, so that both runs settle the same way, then sleep. Stacking: a solid block of
// 10 x 10 columns of 10 boxes, each touching its neighbours on every side, that never sleeps
// (sleep threshold 0), so every step solves about 5,000 touching pairs. A loose stack would
// tumble chaotically and the two runs would part, measuring the chaos rather than the overhead;
// the block stands. The counters (boxes asleep, mean height) show that both ended in the same
// state.
#include <benchmark/benchmark.h>
#include <cmath>
#include <vector>
#include <btBulletDynamicsCommon.h>
#include "Benchmarks/ObjectModelBenchmarkMain.h"
#include "Modules/Physics/BoxCollider.h"
#include "Modules/Physics/PhysicsManager.h"
#include "Modules/Physics/PhysicsModule.h"
#include "Modules/Physics/PhysicsModuleStartup.h"
#include "Modules/Physics/PhysicsSimulation.h"
#include "Modules/Physics/Public/PhysicsScene.h"
#include "Modules/Physics/Rigidbody.h"
#include "Platform/PhysicsKit/PxScene.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"

namespace
{
constexpr int kRows = 40;
constexpr int kColumns = 25; // 1,000 boxes
constexpr int kBoxes = kRows * kColumns;
constexpr int kSteps = 300;
constexpr float kStep = 0.02f;
constexpr float kGravity = -9.81f;
constexpr float kSpacing = 1.5f;
// What the engine gives every body and shape by default: the manager's sleep threshold as a
// speed, the body's angular drag, the default material.
constexpr float kSleepSpeed = 0.1f; // sqrt(2 * 0.005)
constexpr float kAngularDamping = 0.05f;
constexpr float kFriction = 0.6f;
constexpr int kSolverIterations = 6; // the physics manager's default

enum class Layout
{
    kSettling,
    kStacking,
};
constexpr int kPileSide = 10; // 10 x 10 columns of 10 boxes

// Where box i starts. Settling: a flat grid, half a unit above the plane, a gap of half a unit
// between neighbours. Stacking: the block, resting on the plane.
btTransform StartPose(Layout layout, int i)
{
    if (layout == Layout::kStacking)
    {
        const int x = i % kPileSide;
        const int z = (i / kPileSide) % kPileSide;
        const int y = i / (kPileSide * kPileSide);
        return btTransform(btQuaternion::getIdentity(),
                           btVector3(static_cast<float>(x) - 0.5f * (kPileSide - 1), 0.5f + static_cast<float>(y),
                                     static_cast<float>(z) - 0.5f * (kPileSide - 1)));
    }
    const int x = i % kRows;
    const int z = i / kRows;
    return btTransform(btQuaternion::getIdentity(),
                       btVector3((static_cast<float>(x) - 0.5f * (kRows - 1)) * kSpacing, 1.0f,
                                 (static_cast<float>(z) - 0.5f * (kColumns - 1)) * kSpacing));
}

// Builds the scene (untimed), steps it kSteps times (timed), reads where the boxes ended up.
template <class Scene, Layout kLayout>
void Boxes(benchmark::State& state)
{
    float height = 0.0f;
    int asleep = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        {
            Scene scene(kLayout);
            state.ResumeTiming();
            for (int i = 0; i < kSteps; ++i)
                scene.Step();
            state.PauseTiming();
            height = scene.MeanHeight();
            asleep = scene.Asleep();
        }
        state.ResumeTiming();
    }
    state.counters["meanHeight"] = height;
    state.counters["asleep"] = asleep;
    state.counters["steps/s"] = benchmark::Counter(static_cast<double>(state.iterations()) * kSteps,
                                                   benchmark::Counter::kIsRate);
}

// --- The engine ---

class EngineScene
{
public:
    explicit EngineScene(Layout layout)
    {
        GetPhysicsManagerPtr()->m_SleepThreshold = layout == Layout::kStacking ? 0.0f : m_SleepThreshold;
        GetPhysicsScene(GetDefaultPhysicsSceneHandle())->kitScene->setGravity(physx::PxVec3(0.0f, kGravity, 0.0f));
        GameObject* ground = Make("Ground", btTransform(btQuaternion::getIdentity(), btVector3(0.0f, -0.5f, 0.0f)));
        static_cast<BoxCollider*>(AddComponent(*ground, TypeOf<BoxCollider>()))->SetSize(Vector3f(200.0f, 1.0f, 200.0f));
        for (int i = 0; i < kBoxes; ++i)
        {
            GameObject* box = Make("Box", StartPose(layout, i));
            AddComponent(*box, TypeOf<BoxCollider>());
            m_Bodies.push_back(static_cast<Rigidbody*>(AddComponent(*box, TypeOf<Rigidbody>())));
        }
    }
    ~EngineScene()
    {
        for (GameObject* gameObject : m_Objects)
            DestroyObjectHighLevel(gameObject);
        GetPhysicsManagerPtr()->m_SleepThreshold = m_SleepThreshold;
    }
    void Step() { SimulatePhysicsScene(GetDefaultPhysicsSceneHandle(), kStep); }
    int Asleep() const
    {
        int asleep = 0;
        for (const Rigidbody* body : m_Bodies)
            asleep += body->IsSleeping() ? 1 : 0;
        return asleep;
    }
    float MeanHeight() const
    {
        float sum = 0.0f;
        for (const Rigidbody* body : m_Bodies)
            sum += body->QueryTransform()->GetPosition().y;
        return sum / static_cast<float>(m_Bodies.size());
    }

private:
    GameObject* Make(const char* name, const btTransform& pose)
    {
        GameObject* gameObject = CreateGameObject(name, "Transform", nullptr);
        const btVector3& p = pose.getOrigin();
        const btQuaternion q = pose.getRotation();
        gameObject->QueryComponent<Transform>()->SetPositionAndRotation(Vector3f(p.x(), p.y(), p.z()),
                                                                        Quaternionf(q.x(), q.y(), q.z(), q.w()));
        m_Objects.push_back(gameObject);
        return gameObject;
    }

    const float m_SleepThreshold = GetPhysicsManagerPtr()->m_SleepThreshold;
    std::vector<GameObject*> m_Objects;
    std::vector<Rigidbody*> m_Bodies;
};

BENCHMARK(Boxes<EngineScene, Layout::kSettling>)->Name("BM_BoxesSettle_Engine")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Boxes<EngineScene, Layout::kStacking>)->Name("BM_BoxesStack_Engine")->Unit(benchmark::kMillisecond)->UseRealTime();

// --- Bullet by itself ---

class BulletScene
{
public:
    explicit BulletScene(Layout layout)
        : m_Dispatcher(&m_Configuration),
          m_World(&m_Dispatcher, &m_Broadphase, &m_Solver, &m_Configuration),
          m_GroundShape(btVector3(100.0f, 0.5f, 100.0f)),
          m_BoxShape(btVector3(0.5f, 0.5f, 0.5f))
    {
        m_World.setGravity(btVector3(0.0f, kGravity, 0.0f));
        m_World.getSolverInfo().m_numIterations = kSolverIterations;
        const float sleepSpeed = layout == Layout::kStacking ? 0.0f : kSleepSpeed;
        btRigidBody::btRigidBodyConstructionInfo groundInfo(0.0f, nullptr, &m_GroundShape);
        groundInfo.m_startWorldTransform = btTransform(btQuaternion::getIdentity(), btVector3(0.0f, -0.5f, 0.0f));
        groundInfo.m_friction = kFriction;
        m_Bodies.push_back(new btRigidBody(groundInfo));
        m_World.addRigidBody(m_Bodies.back());
        btVector3 inertia;
        m_BoxShape.calculateLocalInertia(1.0f, inertia);
        for (int i = 0; i < kBoxes; ++i)
        {
            btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, &m_BoxShape, inertia);
            info.m_startWorldTransform = StartPose(layout, i);
            info.m_friction = kFriction;
            info.m_angularDamping = kAngularDamping;
            info.m_linearSleepingThreshold = sleepSpeed;
            info.m_angularSleepingThreshold = sleepSpeed;
            m_Bodies.push_back(new btRigidBody(info));
            m_World.addRigidBody(m_Bodies.back());
        }
    }
    ~BulletScene()
    {
        for (btRigidBody* body : m_Bodies)
        {
            m_World.removeRigidBody(body);
            delete body;
        }
    }
    void Step() { m_World.stepSimulation(kStep, 0, kStep); }
    int Asleep() const
    {
        int asleep = 0;
        for (size_t i = 1; i < m_Bodies.size(); ++i)
            asleep += m_Bodies[i]->getActivationState() == ISLAND_SLEEPING ? 1 : 0;
        return asleep;
    }
    float MeanHeight() const
    {
        float sum = 0.0f;
        for (size_t i = 1; i < m_Bodies.size(); ++i)
            sum += m_Bodies[i]->getWorldTransform().getOrigin().y();
        return sum / static_cast<float>(m_Bodies.size() - 1);
    }

private:
    btDefaultCollisionConfiguration m_Configuration;
    btCollisionDispatcher m_Dispatcher;
    btDbvtBroadphase m_Broadphase;
    btSequentialImpulseConstraintSolver m_Solver;
    btDiscreteDynamicsWorld m_World;
    btBoxShape m_GroundShape;
    btBoxShape m_BoxShape;
    std::vector<btRigidBody*> m_Bodies;
};

BENCHMARK(Boxes<BulletScene, Layout::kSettling>)->Name("BM_BoxesSettle_Bullet")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Boxes<BulletScene, Layout::kStacking>)->Name("BM_BoxesStack_Bullet")->Unit(benchmark::kMillisecond)->UseRealTime();

// The engine with its physics module and a physics manager in its slot.
PhysicsManager* s_Manager = nullptr;

bool StartPhysicsBenchmarks()
{
    RegisterModule_Physics();
    if (!StartBenchmarkObjectModel())
        return false;
    InitializePhysicsModule();
    if (!IsPhysicsModuleReady())
        return false;
    s_Manager = NewObjectUnregistered<PhysicsManager>();
    Object::AllocateInstanceIDAndRegister(s_Manager);
    s_Manager->Reset();
    s_Manager->AwakeFromLoad(kAwakeFromLoadFromFile);
    SetManagerInContext(ManagerContext::kPhysicsManager, s_Manager);
    return true;
}

void StopPhysicsBenchmarks()
{
    SetManagerInContext(ManagerContext::kPhysicsManager, nullptr);
    DestroySingleObject(s_Manager);
    CleanupPhysicsModule();
    StopBenchmarkObjectModel();
}
} // namespace

int main(int argc, char** argv)
{
    osk::StartCollector();
    return RunRuntimeBenchmarks(argc, argv, &StartPhysicsBenchmarks, &StopPhysicsBenchmarks);
}
