#pragma once
// The project's physics settings (manager-context slot 9): the world values every physics scene
// is made with (gravity, thresholds, solver defaults, broad phase and world bounds, contact
// generation and pairing), the 32 x 32 layer-collision matrix the pair filter reads, and the
// project's default physics material. Loaded with the other global managers; values that only
// mean something to a running kit (sleep threshold, solver iterations, contact offset, cloth
// values) are taken over only while the physics kit is up.
//
//   PhysicsManager* physics = GetPhysicsManagerPtr();          // null before the managers load
//   bool ignored = physics->GetIgnoreLayerCollision(3, 5);
//
// Stored form (version 13): m_Gravity, m_DefaultMaterial, m_BounceThreshold, m_SleepThreshold,
// m_DefaultContactOffset, m_DefaultSolverIterations, m_DefaultSolverVelocityIterations, three
// flags (aligned), cloth distance and stiffness, m_ContactsGeneration, m_LayerCollisionMatrix
// (aligned), four flags (aligned), m_ClothGravity, m_ContactPairsMode, m_BroadphaseType,
// m_WorldBounds, m_WorldSubdivisions, m_FrictionType, two flags (aligned),
// m_DefaultMaxAngularSpeed: 128 + 4 bytes per matrix row. The matrix always has 32 rows after a
// read, and is made symmetric: a pair of layers that either row ignores is ignored both ways.
// Main thread only.
#include <cstdint>
#include "Modules/Physics/PhysicsQuery.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Jobs/JobTypes.h"
#include "Runtime/Math/AABB.h"
#include "Runtime/Math/Vector3.h"

class PhysicMaterial;
class PhysicsDeferredWarning;

class PhysicsManager : public GlobalGameManager
{
    DECLARE_OBJECT_CLASS(PhysicsManager, GlobalGameManager)

public:
    static constexpr int16_t kStoredVersion = 13;
    static constexpr int kLayerCount = 32;
    static constexpr int kMaxSolverIterations = 255;

    PhysicsManager(MemLabelId label, ObjectCreationMode mode);
    ~PhysicsManager() override;

    // Only while the kit's physics object exists; then every setting gets its default value.
    void Reset() override;
    // Pushes gravity and bounce threshold into every physics scene and applies the default
    // material (only while the kit is up).
    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    // The scene operations (physics scenes and module start-up).
    virtual int32_t CreatePhysicsScene();
    virtual void ReleasePhysicsScene(int32_t handle);
    virtual bool IsDefaultPhysicsScene(int32_t handle) const;
    virtual int32_t GetDefaultPhysicsSceneHandle() const;

    // True when bit layer2 of row layer1 is clear. Layers outside 0..31 log an error and answer
    // false.
    bool GetIgnoreLayerCollision(int layer1, int layer2) const;
    // Clears or sets the pair's bit in both rows; when that changes the rule, the kit filters the
    // pairs of every actor on either layer again.
    void IgnoreLayerCollision(int layer1, int layer2, bool ignore);
    const dynamic_array<uint32_t>& GetLayerCollisionMatrix() const { return m_LayerCollisionMatrix; }

    // Ignored while the kit is down; a value <= 0 is refused with an error.
    void SetDefaultContactOffset(float value);
    float GetDefaultContactOffset() const { return m_DefaultContactOffset; }
    float GetSleepThreshold() const { return m_SleepThreshold; }
    int GetDefaultSolverIterations() const { return m_DefaultSolverIterations; }
    int GetDefaultSolverVelocityIterations() const { return m_DefaultSolverVelocityIterations; }
    void SetClothInterCollisionDistance(float value);
    void SetClothInterCollisionStiffness(float value);
    float GetClothInterCollisionDistance() const { return m_ClothInterCollisionDistance; }
    float GetClothInterCollisionStiffness() const { return m_ClothInterCollisionStiffness; }
    bool GetAutoSyncTransforms() const { return m_AutoSyncTransforms; }
    void SetAutoSyncTransforms(bool value) { m_AutoSyncTransforms = value; }
    bool GetInterpolationEnabled() const { return m_InterpolationEnabled; }
    bool GetAutoSimulation() const { return m_AutoSimulation; }
    void SetAutoSimulation(bool value) { m_AutoSimulation = value; }

    // Gives the kit's first material the default material's values, or 0.6 / 0.6 / 0 when there
    // is none (always, in this build: no physic material class is registered).
    void ApplyDefaultMaterial();
    PhysicMaterial* GetDefaultMaterial() const { return m_DefaultMaterialObject; }

    // The warnings queued for the next step (newest first), and the step's logging of them: each
    // once, as a warning naming its object; the queue is then empty.
    void PostDeferredWarning(PhysicsDeferredWarning& warning);
    void UnlinkDeferredWarning(PhysicsDeferredWarning& warning);
    size_t GetDeferredWarningCount() const { return m_DeferredMessages.size(); }
    void LogDeferredWarnings();

    // The scene queries (stateless).
    const PhysicsQuery& GetPhysicsQuery() const { return m_PhysicsQuery; }

    // Physics jobs that must finish before kit objects are touched.
    void AddJobFence(const JobFence& fence);
    void CompletePhysicsJobFences();

    // The stored fields.
    Vector3f m_Gravity;
    float m_SleepThreshold;
    float m_DefaultContactOffset;
    float m_BounceThreshold;
    bool m_QueriesHitTriggers;
    bool m_EnableAdaptiveForce;
    int32_t m_DefaultMaterial; // instance ID of the project's PhysicMaterial
    int32_t m_DefaultSolverIterations;
    int32_t m_DefaultSolverVelocityIterations;
    int32_t m_ContactsGeneration;
    bool m_QueriesHitBackfaces;
    bool m_AutoSimulation;
    bool m_AutoSyncTransforms;
    bool m_ReuseCollisionCallbacks;
    float m_ClothInterCollisionDistance;
    float m_ClothInterCollisionStiffness;
    bool m_ClothInterCollisionSettingsToggle;
    Vector3f m_ClothGravity;
    int32_t m_ContactPairsMode;
    int32_t m_BroadphaseType;
    AABB m_WorldBounds;
    int32_t m_WorldSubdivisions;
    int32_t m_FrictionType;
    bool m_EnableEnhancedDeterminism;
    bool m_EnableUnifiedHeightmaps;
    float m_DefaultMaxAngularSpeed;

private:
    void RefilterLayers(int layer1, int layer2);
    // The reading rules shared by both readers.
    void TakeOverSleepThreshold(float value);
    void TakeOverSolverIterations(int32_t positions, int32_t velocities, bool hasPositions, bool hasVelocities);
    void TakeOverClothValues(float distance, float stiffness, bool hasDistance, bool hasStiffness);
    void NormalizeLayerCollisionMatrix();
    void FillLayerCollisionMatrix();

    dynamic_array<uint32_t> m_LayerCollisionMatrix;
    dynamic_array<JobFence> m_JobFences;
    dynamic_array<PhysicsDeferredWarning*> m_DeferredMessages;
    PhysicMaterial* m_DefaultMaterialObject;
    [[no_unique_address]] PhysicsQuery m_PhysicsQuery;
    bool m_InterpolationEnabled;
};

// The manager in context slot 9, or null before the global managers are loaded.
PhysicsManager* GetPhysicsManagerPtr();
// Completes the manager's outstanding physics jobs (nothing without a manager): the step before
// any change to kit objects.
void CompletePhysicsJobs();
// Whether the physics kit's physics object exists (the module is started).
bool IsPhysicsKitUp();
