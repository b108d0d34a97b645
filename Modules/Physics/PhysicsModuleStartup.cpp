/*
 * Brings the physics kit up and down and keeps the registry that maps integer handles to physics
 * scenes. InitializePhysicsModule builds the foundation, physics and cooking objects into the
 * shared PhysicsSDKRecord, then makes the default scene and connects transform systems, callbacks
 * and the player loop; CleanupPhysicsModule releases the scenes before the kit objects they rest
 * on. CreatePhysicsSceneKitObjects and ReleasePhysicsSceneKitObjects build and tear down what one
 * scene needs from the kit, and are shared by creation, release and the rebuild after a scene
 * unload. Lookups turn a handle or a game object into a scene and give null for unknown handles.
 */
#include "Modules/Physics/PhysicsModuleStartup.h"
#include <map>
#include "Modules/Physics/CollisionObject.h"
#include "Modules/Physics/CompletionTask.h"
#include "Modules/Physics/PhysicsManager.h"
#include "Modules/Physics/PhysXRaycast.h"
#include "Modules/Physics/PhysicsPairFilter.h"
#include "Modules/Physics/PhysicsPlayerLoop.h"
#include "Modules/Physics/PhysicsSDKRecord.h"
#include "Modules/Physics/PhysicsTransformSync.h"
#include "Modules/Physics/Public/PhysicsScene.h"
#include "Modules/Physics/Public/SimulationCallbackReceiver.h"
#include "Platform/PhysicsKit/PxBroadPhaseExt.h"
#include "Platform/PhysicsKit/PxControllerManager.h"
#include "Platform/PhysicsKit/PxCooking.h"
#include "Platform/PhysicsKit/PxFoundation.h"
#include "Platform/PhysicsKit/PxMaterial.h"
#include "Platform/PhysicsKit/PxPhysics.h"
#include "Platform/PhysicsKit/PxPvd.h"
#include "Platform/PhysicsKit/PxScene.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/SceneManager/TevraScene.h"
#include "Runtime/Serialize/RenamedFields.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformChangeDispatch.h"
#include "Runtime/Transform/TransformHierarchyChangeDispatch.h"
#include "Runtime/Utilities/GlobalCallbacks.h"
#include "Runtime/Utilities/RuntimeStatic.h"

namespace
{
// The module's cooking parameters; collision-mesh creation changes a few of them for one call.
physx::PxCookingParams ModuleCookingParams(const physx::PxTolerancesScale& scale)
{
    physx::PxCookingParams params(scale);
    params.targetPlatform = 1;
    // The tolerances follow the scale's dimension: skin width is a length and grows with
    // scale.length, the area epsilon is an area and grows with its square. At length 1 they are
    // 0.025 and 0.06; at length 100 they would be 2.5 and 600.
    params.skinWidth = 0.025f * scale.length;
    params.areaTestEpsilon = 0.06f * scale.length * scale.length;
    params.planeTolerance = 0.0007f;
    params.convexMeshCookingType = physx::PxConvexMeshCookingType::eQUICKHULL;
    params.meshPreprocessParams = 0;
    params.meshCookingHint = physx::PxMeshCookingHint::eSIM_PERFORMANCE;
    params.meshSizePerformanceTradeOff = 0.55f;
    params.meshWeldTolerance = 0.0f;
    params.midphaseDesc = 2;
    params.gaussMapLimit = 32;
    return params;
}

// The registry of physics scenes and what a step needs across scenes.
struct PhysicsSceneRegistry
{
    explicit PhysicsSceneRegistry(MemLabelId) {}
    CompletionTask completion;
    // Owns the scenes, sorted by handle; an entry leaves through ReleaseScene.
    std::map<int32_t, PhysicsScene*> scenes;
    int32_t defaultHandle = -1;
    // Counts up and is not handed back on release, so a stale handle finds nothing rather than a
    // newer scene, until a new start-up resets the count.
    int32_t nextHandle = 0;
    // Kept apart from the registry's existence because shutdown empties the registry without
    // destroying it.
    bool ready = false;
};

RuntimeStatic<PhysicsSceneRegistry> s_Registry(kMemPhysics, 16, "Physics", "PhysicsSceneRegistry");
PhysicsTransformSystems s_Systems;

constexpr uint32_t kFoundationErrorLevel = 0xFFFFFF7D;
constexpr int32_t kMaxWorldSubdivisions = 16; // the kit keeps at most 256 broad-phase regions

void FatalPhysicsError(const char* message)
{
    TEVRA_LOG_FATAL("%s", message);
}

// Bodies find their ancestor body when it is needed, so a re-parented body has nothing to redo.
void OnRigidbodyHierarchyChanged(const TransformAccess*, uint32_t) {}

void RegisterTransformSystems()
{
    TransformChangeDispatch& changes = GetTransformChangeDispatch();
    s_Systems.colliderScale = changes.RegisterSystem("gColliderChangeHandle_S", kTransformChangeScale);
    // Colliders get one system for position and rotation together, whereas a body gets one for
    // each, so that a move and a turn can be told apart.
    s_Systems.colliderPositionRotation =
        changes.RegisterSystem("gColliderChangeHandle_TR", kTransformChangePosition | kTransformChangeRotation);
    s_Systems.bodyPosition = changes.RegisterSystem("gBodyChangeHandleT", kTransformChangePosition);
    s_Systems.bodyRotation = changes.RegisterSystem("gBodyChangeHandleR", kTransformChangeRotation);
    s_Systems.bodyAnimation = changes.RegisterSystem("gBodyPhysisAnimationHandle", kTransformChangeAnimation);
    TransformHierarchyChangeDispatch& hierarchy = GetTransformHierarchyChangeDispatch();
    s_Systems.colliderHierarchy =
        hierarchy.RegisterSystem("gColliderHierarchyChangeHandle", kHierarchyChangeParent, &OnColliderHierarchyChanged);
    s_Systems.bodyHierarchy = hierarchy.RegisterSystem("gRigidbodyHierarchyChangeHandle", kHierarchyChangeParent,
                                                       &OnRigidbodyHierarchyChanged);
}

void UnregisterTransformSystems()
{
    TransformChangeDispatch& changes = GetTransformChangeDispatch();
    changes.UnregisterSystem(s_Systems.colliderScale);
    changes.UnregisterSystem(s_Systems.colliderPositionRotation);
    changes.UnregisterSystem(s_Systems.bodyPosition);
    changes.UnregisterSystem(s_Systems.bodyRotation);
    changes.UnregisterSystem(s_Systems.bodyAnimation);
    if (HasTransformHierarchyChangeDispatch())
    {
        TransformHierarchyChangeDispatch& hierarchy = GetTransformHierarchyChangeDispatch();
        hierarchy.UnregisterSystem(s_Systems.colliderHierarchy);
        hierarchy.UnregisterSystem(s_Systems.bodyHierarchy);
    }
    // Puts every handle back to -1, so that no stale one is read through
    // GetPhysicsTransformSystems.
    s_Systems = PhysicsTransformSystems();
}

void OnSceneUnloaded(int32_t)
{
    // Shutdown leaves this callback registered, so it can run while the kit is down.
    if (GetKitPhysics() != nullptr)
        RecreateEmptyPhysicsScenes();
}

void BeforeDomainUnload()
{
    // The Collision object and contact array kept for reused collision callbacks belong to the
    // domain that goes.
    ReleaseReusedCollisionObjects();
}

PhysicsScene* NewPhysicsScene(int32_t handle)
{
    return TEVRA_NEW(PhysicsScene, kMemPhysics)(handle);
}

void DeletePhysicsScene(PhysicsScene* scene)
{
    DeleteWithLabel(scene, kMemPhysics);
}

void ReleaseScene(PhysicsSceneRegistry& registry, std::map<int32_t, PhysicsScene*>::iterator entry)
{
    // The kit objects go first, as they are reached through the scene freed next; the entry is
    // erased last because both steps read it.
    ReleasePhysicsSceneKitObjects(*entry->second);
    DeletePhysicsScene(entry->second);
    registry.scenes.erase(entry);
}
} // namespace

PhysicsScene::PhysicsScene(int32_t sceneHandle) : label(kMemPhysics), handle(sceneHandle), regionIDs(kMemPhysics) {}

bool IsPhysicsModuleReady()
{
    return s_Registry.IsCreated() && s_Registry->ready;
}

const PhysicsTransformSystems& GetPhysicsTransformSystems()
{
    return s_Systems;
}

CompletionTask& GetPhysicsCompletionTask()
{
    return s_Registry->completion;
}

PhysicsScene* GetPhysicsScene(int32_t handle)
{
    if (!s_Registry.IsCreated())
        return nullptr;
    auto found = s_Registry->scenes.find(handle);
    return found != s_Registry->scenes.end() ? found->second : nullptr;
}

int32_t GetDefaultPhysicsSceneHandle()
{
    return s_Registry.IsCreated() ? s_Registry->defaultHandle : -1;
}

int32_t GetPhysicsSceneHandleForGameObject(const GameObject& gameObject)
{
    const Transform* transform = gameObject.QueryTransform();
    const Transform* root = transform != nullptr ? transform->GetRoot() : nullptr;
    // The scene is read from the root of the hierarchy. A game object with no transform, or whose
    // root is in no scene, counts as part of the default physics scene.
    const TevraScene* scene = root != nullptr ? root->GetScene() : nullptr;
    if (scene == nullptr)
        return GetDefaultPhysicsSceneHandle();
    return scene->GetPhysicsSceneHandle();
}

PhysicsScene* GetPhysicsSceneForGameObject(const GameObject& gameObject)
{
    return GetPhysicsScene(GetPhysicsSceneHandleForGameObject(gameObject));
}

void GetRegisteredPhysicsScenes(dynamic_array<PhysicsScene*>& scenes)
{
    if (!s_Registry.IsCreated())
        return;
    // Appends without clearing, in handle order, so the default scene comes first while it exists.
    // The registry still owns the scenes.
    for (const auto& entry : s_Registry->scenes)
        scenes.push_back(entry.second);
}

// Builds the kit side of a scene whose kit pointers are empty; older ones would be overwritten and
// lost, so a rebuild calls ReleasePhysicsSceneKitObjects first. False means the kit is down or
// refused the scene, and nothing has been built then.
bool CreatePhysicsSceneKitObjects(PhysicsScene& scene)
{
    physx::PxPhysics* physics = GetKitPhysics();
    FAIL_IF_V(physics == nullptr, false, "Physics scenes cannot be made while the physics module is down");
    const PhysicsManager* manager = GetPhysicsManagerPtr();

    // Without a manager: gravity, contact generation 1 and one region of no size; the rest off.
    Vector3f gravity(0.0f, -9.81f, 0.0f);
    int32_t contactsGeneration = 1, contactPairsMode = 0, broadphaseType = 0, subdivisions = 1, frictionType = 0;
    bool adaptiveForce = false, enhancedDeterminism = false;
    AABB worldBounds(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f));
    if (manager != nullptr)
    {
        gravity = manager->m_Gravity;
        contactsGeneration = manager->m_ContactsGeneration;
        contactPairsMode = manager->m_ContactPairsMode;
        broadphaseType = manager->m_BroadphaseType;
        subdivisions = manager->m_WorldSubdivisions;
        frictionType = manager->m_FrictionType;
        adaptiveForce = manager->m_EnableAdaptiveForce;
        enhancedDeterminism = manager->m_EnableEnhancedDeterminism;
        worldBounds = manager->m_WorldBounds;
    }

    physx::PxSceneDesc desc(physics->getTolerancesScale());
    desc.gravity = physx::PxVec3(gravity.x, gravity.y, gravity.z);
    desc.filterShader = &PhysicsPairFilter;
    desc.cpuDispatcher = &GetPhysicsSDKRecord().dispatcher;
    // Plain assignment drops any flags the descriptor started with, so the ones below are on only
    // where a setting adds them. CCD must be on for the whole scene, or the CCD pair flag that
    // PhysicsPairFilter sets has no effect.
    desc.flags = physx::PxSceneFlag::eEXCLUDE_KINEMATICS_FROM_ACTIVE_ACTORS | physx::PxSceneFlag::eENABLE_CCD;
    if (adaptiveForce)
        desc.flags |= physx::PxSceneFlag::eADAPTIVE_FORCE;
    // contactPairsMode is tested as two bits: bit 0 enables pairs of two kinematic bodies, bit 1
    // pairs of a kinematic and a static one. So 2 enables only kinematic-static pairs and 3
    // enables both kinds.
    if ((contactPairsMode & 1) != 0)
        desc.flags |= physx::PxSceneFlag::eENABLE_KINEMATIC_PAIRS;
    if ((contactPairsMode & 2) != 0)
        desc.flags |= physx::PxSceneFlag::eENABLE_KINEMATIC_STATIC_PAIRS;
    if (enhancedDeterminism)
        desc.flags |= physx::PxSceneFlag::eENABLE_ENHANCED_DETERMINISM;
    if (contactsGeneration == 1)
        desc.flags |= physx::PxSceneFlag::eENABLE_PCM;
    desc.broadPhaseType = broadphaseType == 1 ? physx::PxBroadPhaseType::eMBP : physx::PxBroadPhaseType::eSAP;

    scene.kitScene = physics->createScene(desc);
    FAIL_IF_V(scene.kitScene == nullptr, false, "The physics kit refused to create physics scene %d", scene.handle);

    // MBP works on regions it is given, so the world bounds are cut into a grid here; the other
    // broad phase needs none.
    if (broadphaseType == 1)
    {
        if (subdivisions < 1 || subdivisions > kMaxWorldSubdivisions)
        {
            TEVRA_LOG_ERROR("World subdivisions %d are outside 1..%d; using %d", subdivisions, kMaxWorldSubdivisions,
                            subdivisions < 1 ? 1 : kMaxWorldSubdivisions);
            // Clamps to the nearer end: 0 becomes 1 and 20 becomes 16.
            subdivisions = subdivisions < 1 ? 1 : kMaxWorldSubdivisions;
        }
        physx::PxBounds3 world;
        const Vector3f minimum = worldBounds.m_Center - worldBounds.m_Extent;
        const Vector3f maximum = worldBounds.m_Center + worldBounds.m_Extent;
        world.minimum = physx::PxVec3(minimum.x, minimum.y, minimum.z);
        world.maximum = physx::PxVec3(maximum.x, maximum.y, maximum.z);
        // The regions form a square grid, so the buffer needs subdivisions squared entries: 4
        // gives 16, and the upper limit 16 gives 256. It must have that size before the call,
        // since createRegionsFromWorldBounds writes through a raw pointer.
        dynamic_array<physx::PxBounds3> regions(static_cast<size_t>(subdivisions * subdivisions), kMemTempAlloc);
        const uint32_t count = physx::PxBroadPhaseExt::createRegionsFromWorldBounds(
            regions.data(), world, static_cast<uint32_t>(subdivisions), 1);
        for (uint32_t i = 0; i < count; ++i)
        {
            physx::PxBroadPhaseRegion region;
            region.bounds = regions[i];
            scene.regionIDs.push_back(scene.kitScene->addBroadPhaseRegion(region, false));
        }
    }
    scene.kitScene->setFrictionType(static_cast<physx::PxFrictionType::Enum>(frictionType));
    // The receiver belongs to the scene and is deleted in ReleasePhysicsSceneKitObjects, after the
    // kit has let go of it.
    scene.callbackReceiver = TEVRA_NEW(SimulationCallbackReceiver, kMemPhysics)(scene);
    scene.kitScene->setSimulationEventCallback(scene.callbackReceiver);
    scene.controllerManager = physx::PxCreateControllerManager(*scene.kitScene, false);
    scene.sceneMaterial = physics->createMaterial(1.0f, 1.0f, 0.01f);
    return true;
}

// Undoes CreatePhysicsSceneKitObjects. Each pointer is tested and then set to null, so it works on
// a half-built scene and may run twice.
void ReleasePhysicsSceneKitObjects(PhysicsScene& scene)
{
    if (scene.sceneMaterial != nullptr)
        scene.sceneMaterial->release();
    scene.sceneMaterial = nullptr;
    if (scene.controllerManager != nullptr)
        scene.controllerManager->release();
    scene.controllerManager = nullptr;
    // Detached before the delete so that the kit holds no pointer to a freed receiver.
    if (scene.kitScene != nullptr)
        scene.kitScene->setSimulationEventCallback(nullptr);
    if (scene.callbackReceiver != nullptr)
        DeleteWithLabel(scene.callbackReceiver, kMemPhysics);
    scene.callbackReceiver = nullptr;
    // The IDs die with the kit scene; keeping them would mix old ones with those a rebuild
    // appends.
    scene.regionIDs.clear();
    if (scene.kitScene != nullptr)
        scene.kitScene->release();
    scene.kitScene = nullptr;
}

int32_t CreatePhysicsSceneInRegistry()
{
    FAIL_IF_V(GetKitPhysics() == nullptr || !s_Registry.IsCreated(), -1,
              "Physics scenes cannot be made while the physics module is down");
    PhysicsSceneRegistry& registry = *s_Registry;
    // A handle is used up even when creation fails: if handle 3 fails, the next try gets 4.
    const int32_t handle = registry.nextHandle++;
    PhysicsScene* scene = NewPhysicsScene(handle);
    if (!CreatePhysicsSceneKitObjects(*scene))
    {
        ReleasePhysicsSceneKitObjects(*scene);
        DeletePhysicsScene(scene);
        return -1;
    }
    // The scene enters the map only once it is complete, so no lookup sees one that failed to
    // build here.
    registry.scenes[handle] = scene;
    return handle;
}

void ReleasePhysicsSceneInRegistry(int32_t handle)
{
    if (!s_Registry.IsCreated())
        return;
    auto found = s_Registry->scenes.find(handle);
    if (found == s_Registry->scenes.end())
        return;
    // Jobs still in flight may use the scene, so they finish before it is freed. An unknown or
    // already released handle has returned above.
    if (GetPhysicsManagerPtr() != nullptr)
        GetPhysicsManagerPtr()->CompletePhysicsJobFences();
    ReleaseScene(*s_Registry, found);
}

void RecreateEmptyPhysicsScenes()
{
    if (!s_Registry.IsCreated())
        return;
    bool recreated = false;
    for (auto& entry : s_Registry->scenes)
    {
        PhysicsScene& scene = *entry.second;
        // Scenes with actors are left alone. One without a kit scene, such as after a failed
        // rebuild, falls through and is tried again. The PhysicsScene object and its handle stay,
        // but kit pointers taken from it earlier become invalid.
        if (scene.kitScene != nullptr && scene.kitScene->getNbActors(physx::PxActorTypeFlag::eRIGID_STATIC |
                                                                     physx::PxActorTypeFlag::eRIGID_DYNAMIC) != 0)
            continue;
        ReleasePhysicsSceneKitObjects(scene);
        CreatePhysicsSceneKitObjects(scene);
        recreated = true;
    }
    // The default scene's material was the kit's first one and shapes without a material of
    // their own use whatever is first now: it gets the default material's values again.
    if (recreated)
    {
        if (PhysicsManager* manager = GetPhysicsManagerPtr())
            manager->ApplyDefaultMaterial();
    }
}

void InitializePhysicsModule()
{
    if (IsPhysicsModuleReady())
        return;
    RegisterRenamedField("PhysicsManager", "m_BounceTreshold", "m_BounceThreshold");
    RegisterRenamedField("PhysicsManager", "m_SolverIterationCount", "m_DefaultSolverIterations");
    RegisterRenamedField("PhysicsManager", "m_SolverVelocityIterationCount", "m_DefaultSolverVelocityIterations");
    RegisterRenamedField("PhysicsManager", "m_SolverVelocityIterations", "m_DefaultSolverVelocityIterations");

    PhysicsSDKRecord& record = GetPhysicsSDKRecord();
    // The foundation keeps using the record's allocator and error stream, so both must outlive it.
    record.foundation = physx::PxCreateFoundation(physx::PX_FOUNDATION_VERSION, record.allocator, record.errorStream);
    if (record.foundation == nullptr)
        return FatalPhysicsError("Couldn't load physics");
    record.debugger = physx::PxCreatePvd(*record.foundation);
    if (record.debugger != nullptr)
        TEVRA_LOG("PVD is available in this build of Tevra.");
    record.foundation->setErrorLevel(kFoundationErrorLevel);
    // One scale serves the physics object and the cooking parameters, and scenes read it back from
    // the physics object, so that their tolerances agree.
    physx::PxTolerancesScale scale;
    scale.length = 1.0f;
    scale.mass = 1000.0f;
    scale.speed = 10.0f;
    record.physics =
        physx::PxCreatePhysics(physx::PX_PHYSICS_VERSION, *record.foundation, scale, false, record.debugger);
    if (record.physics == nullptr)
        return FatalPhysicsError("Couldn't load physics");
    if (!physx::PxInitExtensions(*record.physics, record.debugger))
        return FatalPhysicsError("PxInitExtensions failed!");
    record.cooking = physx::PxCreateCooking(physx::PX_PHYSICS_VERSION, *record.foundation, ModuleCookingParams(scale));

    PhysicsSceneRegistry& registry = *s_Registry;
    // Restarting the count gives the default scene handle 0 after every start-up.
    registry.nextHandle = 0;
    registry.defaultHandle = CreatePhysicsSceneInRegistry();

    ConnectVisualDebugger();
    RegisterTransformSystems();
    InstallRaycastInterface();

    GlobalCallbacks& callbacks = GlobalCallbacks::Get();
    // Shutdown does not remove these callbacks, so a second start-up would add them twice without
    // the test.
    if (!callbacks.sceneUnloaded.Contains(&OnSceneUnloaded))
        callbacks.sceneUnloaded.Register(&OnSceneUnloaded);
    if (!callbacks.beforeDomainUnload.Contains(&BeforeDomainUnload))
        callbacks.beforeDomainUnload.Register(&BeforeDomainUnload);
    InstallPhysicsPlayerLoopSystems();
    registry.ready = true;
}

void CleanupPhysicsModule()
{
    if (!s_Registry.IsCreated())
        return;
    PhysicsSceneRegistry& registry = *s_Registry;
    registry.ready = false;
    RemovePhysicsPlayerLoopSystems();
    BeforeDomainUnload();
    RemoveRaycastInterface();
    PhysicsSDKRecord& record = GetPhysicsSDKRecord();
    // A repeated shutdown ends here, because physics was set to null the first time.
    if (record.physics == nullptr)
        return;
    if (PhysicsManager* manager = GetPhysicsManagerPtr())
        manager->CompletePhysicsJobFences();
    UnregisterTransformSystems();
    DisconnectVisualDebugger();

    auto found = registry.scenes.find(registry.defaultHandle);
    if (found != registry.scenes.end())
        ReleaseScene(registry, found);
    registry.defaultHandle = -1;
    // Scenes their owners never released go too: the kit objects cannot outlive the kit.
    while (!registry.scenes.empty())
        ReleaseScene(registry, registry.scenes.begin());

    if (record.cooking != nullptr)
        record.cooking->release();
    record.cooking = nullptr;
    // The extensions were initialised on the physics object, so they close before it is released.
    // The debugger was passed to it and goes after it, and the foundation, on which the others
    // were created, goes last.
    physx::PxCloseExtensions();
    record.physics->release();
    record.physics = nullptr;
    if (record.debugger != nullptr)
        record.debugger->release();
    record.debugger = nullptr;
    record.foundation->release();
    record.foundation = nullptr;
}
