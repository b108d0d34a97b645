#pragma once
// A scene: one Bullet dynamics world with the kit's own bookkeeping around it (actor counts,
// broad-phase regions, the host's pair filter, event callback and dispatcher). A step is one
// task handed to the scene's dispatcher; the host chooses where it runs, so Bullet's own
// threads are never used and results do not depend on how many threads the host has.
//
//   scene->simulate(step, &completion);   // the step task is submitted; completion waits for it
//   completion.removeReference();          // (host) drop its own reference, then wait for it
//   scene->fetchResults(true);             // poses, counts and reports are now readable
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>
#include "Platform/PhysicsKit/PxFiltering.h"
#include "Platform/PhysicsKit/PxMath.h"
#include "Platform/PhysicsKit/PxQuery.h"
#include "Platform/PhysicsKit/PxRigidActor.h"
#include "Platform/PhysicsKit/PxSimulationEventCallback.h"
#include "Platform/PhysicsKit/PxTask.h"

class btBroadphaseInterface;
class btCollisionDispatcher;
class btDefaultCollisionConfiguration;
class btDiscreteDynamicsWorld;
class btSequentialImpulseConstraintSolver;

namespace physx
{
class PxGeometry;
namespace kit
{
class PairReports;
}
class PxPvdSceneClient;
struct PxTolerancesScale;


struct PxSceneFlag
{
    enum Enum : uint32_t
    {
        eENABLE_ACTIVE_ACTORS = 0x1,
        eENABLE_CCD = 0x4,
        eDISABLE_CCD_RESWEEP = 0x8,
        eADAPTIVE_FORCE = 0x10,
        eENABLE_KINEMATIC_STATIC_PAIRS = 0x20,
        eENABLE_KINEMATIC_PAIRS = 0x40,
        eENABLE_PCM = 0x200,
        eDISABLE_CONTACT_REPORT_BUFFER_RESIZE = 0x400,
        eREQUIRE_RW_LOCK = 0x1000,
        eENABLE_STABILIZATION = 0x4000,
        eENABLE_AVERAGE_POINT = 0x8000,
        eEXCLUDE_KINEMATICS_FROM_ACTIVE_ACTORS = 0x10000,
        eENABLE_ENHANCED_DETERMINISM = 0x100000,
    };
};

struct PxBroadPhaseType
{
    enum Enum : int
    {
        eSAP = 0,
        eMBP = 1,
    };
};

struct PxFrictionType
{
    enum Enum : int
    {
        ePATCH = 0,
        eONE_DIRECTIONAL = 1,
        eTWO_DIRECTIONAL = 2,
    };
};

struct PxSceneDesc
{
    // The kit's defaults for that scale.
    explicit PxSceneDesc(const PxTolerancesScale& scale);
    // A filter shader and a dispatcher are given, the thresholds are not negative.
    bool isValid() const;

    PxVec3 gravity;
    PxSimulationFilterShader filterShader = nullptr;
    const void* filterShaderData = nullptr;
    uint32_t filterShaderDataSize = 0;
    PxCpuDispatcher* cpuDispatcher = nullptr;
    PxSimulationEventCallback* simulationEventCallback = nullptr;
    uint32_t flags = 0;
    PxBroadPhaseType::Enum broadPhaseType = PxBroadPhaseType::eSAP;
    PxFrictionType::Enum frictionType = PxFrictionType::ePATCH;
    float bounceThresholdVelocity;
    float frictionOffsetThreshold;
    float ccdMaxSeparation;
};

struct PxBroadPhaseRegion
{
    PxBounds3 bounds;
    void* userData = nullptr;
};

struct PxSimulationStatistics
{
    uint32_t nbStaticBodies = 0;
    uint32_t nbDynamicBodies = 0;
    uint32_t nbActiveDynamicBodies = 0;
    uint32_t nbShapes = 0;
    // Pairs the filter let through and pairs it suppressed during the last step.
    uint32_t nbFilteredPairs = 0;
    uint32_t nbSuppressedPairs = 0;
};

class PxScene
{
public:
    explicit PxScene(const PxSceneDesc& desc);
    ~PxScene();
    PxScene(const PxScene&) = delete;
    PxScene& operator=(const PxScene&) = delete;

    // Refused with a report while the scene simulates, or for an actor of another scene.
    bool addActor(PxRigidActor& actor);
    void removeActor(PxRigidActor& actor, bool wakeOnLostTouch = true);
    uint32_t getNbActors(PxActorTypeFlags types) const;
    // The actors of those kinds in the order they were added, from startIndex; how many written.
    uint32_t getActors(PxActorTypeFlags types, PxRigidActor** buffer, uint32_t bufferSize,
                       uint32_t startIndex = 0) const;

    void setGravity(const PxVec3& gravity);
    PxVec3 getGravity() const { return m_Gravity; }
    void setBounceThresholdVelocity(float velocity) { m_BounceThreshold = velocity; }
    float getBounceThresholdVelocity() const { return m_BounceThreshold; }
    void setFrictionType(PxFrictionType::Enum type) { m_FrictionType = type; }
    PxFrictionType::Enum getFrictionType() const { return m_FrictionType; }
    uint32_t getFlags() const { return m_Flags; }
    PxBroadPhaseType::Enum getBroadPhaseType() const { return m_BroadPhaseType; }
    PxSimulationFilterShader getFilterShader() const { return m_FilterShader; }
    void setSimulationEventCallback(PxSimulationEventCallback* callback) { m_EventCallback = callback; }
    PxSimulationEventCallback* getSimulationEventCallback() const { return m_EventCallback; }
    PxCpuDispatcher* getCpuDispatcher() const { return m_TaskManager.getCpuDispatcher(); }
    PxTaskManager* getTaskManager() { return &m_TaskManager; }
    // The visual debugger's view of the scene: none in this kit.
    PxPvdSceneClient* getScenePvdClient() { return nullptr; }

    // Adds a broad-phase region; its ID (regions are never populated with existing actors here).
    uint32_t addBroadPhaseRegion(const PxBroadPhaseRegion& region, bool populateRegion = false);
    uint32_t getNbBroadPhaseRegions() const { return static_cast<uint32_t>(m_Regions.size()); }

    // Starts a step of `elapsedTime` seconds (> 0). The step task is handed to the dispatcher;
    // `completionTask` (when given) runs after it. False, with a report, while a step is running.
    bool simulate(float elapsedTime, PxBaseTask* completionTask = nullptr, void* scratch = nullptr,
                  uint32_t scratchSize = 0, bool controlSimulation = true);
    // With block, waits for the step; true once its results are in place. Without, true only when
    // the step has already finished. False when no step was started.
    bool fetchResults(bool block);
    bool isSimulating() const { return m_Simulating; }
    void getSimulationStatistics(PxSimulationStatistics& statistics) const;

    // Scene queries over the shapes with the scene-query flag, candidates found through the
    // broad phase (their order is the kit's). Without a pre-filter every hit blocks (touches
    // with eNO_BLOCK); a filter callback decides when ePREFILTER or ePOSTFILTER is asked for.
    // Touches go to the callback's buffer, handed over whenever it is full and at the end;
    // eANY_HIT ends the query at the first block. Safe from several threads at once (they take
    // turns). Refused (false, a report) while the scene simulates, and for a negative or non-finite distance or direction. True when anything
    // was hit.
    bool raycast(const PxVec3& origin, const PxVec3& unitDir, float distance, PxRaycastCallback& hitCall,
                 PxHitFlags hitFlags = PxHitFlag::eDEFAULT, const PxQueryFilterData& filterData = PxQueryFilterData(),
                 PxQueryFilterCallback* filterCall = nullptr) const;
    // The shapes a sphere or box at the pose touches or overlaps.
    bool overlap(const PxGeometry& geometry, const PxTransform& pose, PxOverlapCallback& hitCall,
                 const PxQueryFilterData& filterData = PxQueryFilterData(),
                 PxQueryFilterCallback* filterCall = nullptr) const;
    // The box around every actor in the scene (a zero box at the origin for an empty scene).
    PxBounds3 getContentBounds() const;

    // The actor's pairs go through the filter again (its shapes' filter data or the host's
    // filter rules changed) without the actor moving; a resting body is woken. Refused while the
    // scene simulates.
    void resetFiltering(PxRigidActor& actor);

    // Releases every actor still in the scene and the scene itself.
    void release();

    void* userData = nullptr;

    // Kit internals: the filter run by the broad phase, on the step's thread, and the world's
    // view of an actor whose shapes change (taken out before, put back after).
    bool FilterActorPair(const PxRigidActor& first, const PxRigidActor& second);
    // The host's filter on one pair of shapes: false when it suppresses or kills the pair, else
    // true with the pair's flags. Contacts between two kinematic bodies, or a kinematic and a
    // static one, are suppressed unless the scene's flags enable such pairs (trigger overlaps
    // are not).
    bool FilterShapePair(const PxRigidActor& actor0, const PxShape& shape0, const PxRigidActor& actor1,
                         const PxShape& shape1, PxPairFlags& pairFlags);
    // A shape leaves the scene with its actor or alone: its touching pairs are reported lost.
    void ShapeRemoved(const PxShape& shape);
    void RemoveBody(PxRigidActor& actor);
    void AddBody(PxRigidActor& actor);
    // Inside the kit: the pair tests of single-shape queries run on a dispatcher of the calling
    // thread's own. Queries may run on several threads at once (particle collision jobs), and a
    // dispatcher's algorithm and manifold pools are not shared safely; the scene's own dispatcher
    // stays with its simulation.
    btCollisionDispatcher& getQueryDispatcher() const;
    // The broad phase's box of an actor that moved outside a step.
    void UpdateBodyBounds(PxRigidActor& actor);

private:
    class StepTask : public PxLightCpuTask
    {
    public:
        explicit StepTask(PxScene& scene) : m_Scene(scene) {}
        void run() override;
        const char* getName() const override { return "PxScene.step"; }
        void release() override;

    private:
        PxScene& m_Scene;
    };
    struct PairFilter;
    class ReportingWorld;

    void ApplyMaterials();

    btDefaultCollisionConfiguration* m_Configuration = nullptr;
    btCollisionDispatcher* m_Dispatcher = nullptr;
    // One query dispatcher per thread that has queried the scene, made on its first query.
    struct QueryDispatcher;
    mutable std::mutex m_QueryDispatchersMutex;
    mutable std::vector<std::pair<std::thread::id, std::unique_ptr<QueryDispatcher>>> m_QueryDispatchers;
    btBroadphaseInterface* m_Broadphase = nullptr;
    btSequentialImpulseConstraintSolver* m_Solver = nullptr;
    btDiscreteDynamicsWorld* m_World = nullptr;
    PairFilter* m_PairFilter = nullptr;
    kit::PairReports* m_Reports = nullptr;

    PxTaskManager m_TaskManager;
    StepTask m_StepTask;
    PxSimulationFilterShader m_FilterShader;
    std::vector<uint8_t> m_FilterShaderData;
    PxSimulationEventCallback* m_EventCallback;
    uint32_t m_Flags;
    PxBroadPhaseType::Enum m_BroadPhaseType;
    PxFrictionType::Enum m_FrictionType;
    PxVec3 m_Gravity;
    float m_BounceThreshold;
    std::vector<PxRigidActor*> m_Actors;
    std::vector<PxBroadPhaseRegion> m_Regions;
    uint32_t m_StaticCount = 0;
    uint32_t m_DynamicCount = 0;

    float m_StepLength = 0.0f;
    bool m_Simulating = false;
    std::mutex m_StepMutex;
    // Scene queries may come from several threads at once (flare occlusion jobs): the broad
    // phase's ray traversal keeps one stack per broad phase and the dispatcher one pool of
    // collision algorithms, so one query runs at a time. Recursive: a query's filter callback may
    // query the scene again.
    mutable std::recursive_mutex m_QueryMutex;
    std::condition_variable m_StepDone;
    bool m_StepFinished = false;
    std::atomic<uint32_t> m_FilteredPairs{0};
    std::atomic<uint32_t> m_SuppressedPairs{0};
    uint32_t m_LastFilteredPairs = 0;
    uint32_t m_LastSuppressedPairs = 0;
};
} // namespace physx
