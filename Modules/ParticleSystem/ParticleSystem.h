#pragma once
// A particle system: its main settings and modules, its live particles and the state of its
// simulation. Playing systems are listed with the update manager, which updates each of them
// once a frame in a job on the job workers (a sub-emitter's job after its parent's); main-thread
// code that reads or changes a system calls SyncJobs first.
//
//   system->Play(true);                 // this system and the systems below it
//   system->Emit(20);                   // twenty particles with the system's start values
//   system->Stop(true, ParticleSystem::kStopEmitting);
//
// Main thread only, except Update, which runs inside the system's job.
#include <cstdint>
#include <utility>
#include "Modules/ParticleSystem/ParticleBuffer.h"
#include "Modules/ParticleSystem/ParticleRuntimeState.h"
#include "Modules/ParticleSystem/ParticleSystemModules.h"
#include "Modules/ParticleSystem/ParticleSystemReadOnlyState.h"
#include "Runtime/GameCode/Component.h"
#include "Runtime/Jobs/JobTypes.h"
#include "Runtime/Math/Vector3.h"

class Transform;
struct ActiveLight;
struct LightCullingListenerState;
struct ParticleUpdateJob;
struct SubEmitterEmitRequest;
struct TransformAccess;

// The (lowest, highest) value a setting takes over its whole range.
std::pair<float, float> CalculateValueRange(const MinMaxCurve& curve);

// An emission request from script code: a particle record and which of its values are given.
struct ParticleEmitParams
{
    ParticleSystemParticle particle{};
    bool positionSet = false;
    bool velocitySet = false;
    bool axisOfRotationSet = false;
    bool rotationSet = false;
    bool rotationalSpeedSet = false;
    bool startSizeSet = false;
    bool startColorSet = false;
    bool randomSeedSet = false;
    bool startLifetimeSet = false;
    bool meshIndexSet = false;
    bool applyShapeToPosition = false;
};

// What the bounds read of the system's renderer.
struct ParticleRendererBoundsSettings
{
    int32_t renderMode = 0; // 1 stretched billboard, 4 mesh
    float velocityScale = 0.0f;
    float lengthScale = 0.0f;
    Vector3f pivot{0.0f, 0.0f, 0.0f};
    Vector3f meshMin{0.0f, 0.0f, 0.0f};
    Vector3f meshMax{0.0f, 0.0f, 0.0f};
    bool hasMesh = false;
};

// What the render-time pass fills for the renderer: one colour (ColorRGBA32 bits) and, when the
// renderer asks for them, one frame value per particle, each with room for the particle count
// rounded up to a multiple of four.
struct ParticleRenderTimeOutput
{
    uint32_t* colors = nullptr;
    float* frameValues = nullptr;
};

class ParticleSystem : public Component
{
    DECLARE_OBJECT_CLASS(ParticleSystem, Component)

    enum StopBehavior
    {
        kStopEmittingAndClear = 0,
        kStopEmitting = 1,
    };

    ParticleSystem(MemLabelId label, ObjectCreationMode mode);
    ~ParticleSystem() override;

    void Reset() override;
    void ResetFromContext() override;
    void CheckConsistency() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Deactivate(DeactivateOperation operation) override;

    // The script operations: with children, this system and then the systems below it in
    // hierarchy order; a system driven as a sub-emitter by one visited earlier is left to it.
    void Play(bool withChildren);
    void Stop(bool withChildren, StopBehavior behavior);
    void Clear(bool withChildren);

    // The single-system operations.
    void PlaySelf(bool allowPrewarm);
    void StopSelf(StopBehavior behavior);
    void ClearSelf();
    void ClearParticles();
    // Starts a stopped system without emission (for emit operations and sub-emitters).
    void EnsureStarted();

    // count particles with the system's start values; a count below 1 adds nothing.
    void Emit(int count);
    // count particles from a script's request: what it does not give comes from the settings.
    void EmitParticlesExternal(const ParticleEmitParams& params, int count);
    // One particle exactly as given.
    void EmitParticleExternal(const ParticleSystemParticle& particle);

    bool IsPlaying() const;
    bool IsStopped() const;
    bool IsEmitting() const { return m_State.playState == kParticlePlayStatePlaying && !m_State.stopEmitting; }
    bool WillBeAliveAt(double time) const;
    int GetParticleCount() const { return static_cast<int>(m_Particles->GetParticleCount()); }
    // A live particle as a record (remaining lifetime in seconds).
    ParticleSystemParticle GetParticle(int index) const;
    // Up to count (all when negative) live particles from offset into out, at most capacity; the
    // number copied.
    int GetParticles(ParticleSystemParticle* out, int capacity, int count, int offset);
    // count records at offset: from offset 0 they become the live particles, from a later offset
    // they replace those there (growing the count up to the particle limit).
    void SetParticles(const ParticleSystemParticle* in, int count, int offset);

    const MinMaxCurve& GetStartLifetime() const { return m_Modules.initial.startLifetime; }
    const MinMaxCurve& GetStartSize() const { return m_Modules.initial.startSize; }
    const MinMaxGradient& GetStartColor() const { return m_Modules.initial.startColor; }
    void SetStartLifetime(const MinMaxCurve& value);
    void SetStartSize(const MinMaxCurve& value);
    void SetStartColor(const MinMaxGradient& value);
    bool GetPlayOnAwake() const { return m_ReadOnlyState.playOnAwake; }
    void SetPlayOnAwake(bool value);
    int GetMaxParticles() const { return m_Modules.initial.maxNumParticles; }
    void SetMaxParticles(int value);

    ParticleSystemReadOnlyState& GetReadOnlyState() { return m_ReadOnlyState; }
    const ParticleSystemReadOnlyState& GetReadOnlyState() const { return m_ReadOnlyState; }
    ParticleSystemModules& GetModules() { return m_Modules; }
    const ParticleSystemModules& GetModules() const { return m_Modules; }
    ParticleRuntimeState& GetRuntimeState() { return m_State; }
    const ParticleRuntimeState& GetRuntimeState() const { return m_State; }
    ParticleBuffer& GetParticleBuffer() { return *m_Particles; }
    const ParticleBuffer& GetParticleBuffer() const { return *m_Particles; }

    // The main settings' defaults, a new random seed, then every module's defaults.
    void ResetToDefaults();
    // Reseeds the emission, the start values and (by their own seeds) the sub-emitters.
    void SeedRandomStates();
    void EvaluateStartDelay();
    // Switches the buffer's optional arrays the settings need.
    void EnsureArrays();
    void ReserveForPlay();
    size_t EstimateMaxParticles() const;
    bool CanSimulateProcedurally() const;

    // Waits for the system's update job and finishes its update on the main thread.
    static void SyncJobs(ParticleSystem& system, bool syncShared);
    // One frame of the simulation (inside the job, or on the caller's thread).
    static void Update(ParticleUpdateJob& job, int32_t raycastBudget);
    // The render-time modules over a copy of the particles' colours, with the conversion to
    // linear colours when asked, then the texture sheet's frame values. Run by the renderer
    // before it builds geometry, after the system's update; writes only the output.
    static void RenderTimePass(const ParticleSystemModules& modules, const ParticleBuffer& particles,
                               const ParticleRenderTimeOutput& output, bool linear, int32_t meshCount);
    static void UpdateImmediate(ParticleSystem& system, int32_t flags, int32_t raycastBudget, float deltaTime);
    static float GetMaxSubStep(bool fixed, bool unscaled, float deltaTime);
    // The same with the frame's values given (a job's, taken on the main thread).
    static float GetMaxSubStep(bool fixed, bool unscaled, float deltaTime, bool worldPlaying, float fixedStep,
                               float maximumParticleStep);
    // Fast-forwards by seconds (flags: bit 0 fixed steps, bit 1 restart first).
    void Simulate(int32_t flags, float seconds);
    void Prewarm();
    bool ComputePrewarmWindow(float& window, float seconds);
    float GetMaxSubEmitterLifetime(float seconds) const;

    // The frame the emitter matrices come from.
    enum EmitterFrame
    {
        kEmitterFrameOwn = 0,      // the system's own transform
        kEmitterFrameRenderer = 1, // the transform of the renderer a shape emits from
        kEmitterFrameCustom = 2,   // custom simulation space
    };
    int ResolveEmitterTransform() const;
    // The emitter matrices from the transform.
    void UpdateEmitterMatrices();
    // The rigidbody (on the game object or an ancestor) whose motion the emitter velocity
    // follows while the world plays; a kinematic one is not followed.
    void UpdateRigidbodyVelocity();
    // Whether the system hears of its transform's changes and of hierarchy changes around it.
    void SetTransformInterest(bool on);
    // The hierarchy interest's callback: each changed system's play-on-awake setting goes to the
    // systems below it.
    static void OnHierarchyChanged(const TransformAccess* transforms, uint32_t count);
    // value on the system and, recursively, on every child that carries a system (a child
    // without one ends that branch).
    static void SetPlayOnAwakeRecursive(ParticleSystem& system, bool value);
    // The top-most system of the unbroken chain of parents that carry one.
    ParticleSystem& FindRootSystem();
    void SetPlayOnAwakeFromRoot(bool value);
    // The bounds of the live particles, with the renderer's settings when it has one.
    void UpdateBounds(const ParticleRendererBoundsSettings* renderer = nullptr);
    // Culling while the renderer is unseen: the mode in force (automatic culling pauses only
    // looping systems that simulate in closed form, and keeps any other one simulating).
    int32_t GetEffectiveCullingMode() const;
    // Unseen: a system whose mode pauses it leaves the update list (with a renderer in the scene).
    void ConsiderCulling();
    // Seen again: a system that would have died meanwhile is stopped and cleared; mode 1 first
    // simulates the time it missed in fixed steps (within one cycle when looping); then it plays on.
    void Uncull();
    void GetWorldBounds(Vector3f& center, Vector3f& extents) const;

    // Emission inside an update (also used by Emit with a local job).
    static size_t ReserveNewParticles(ParticleSystem& system, ParticleBuffer& buffer, size_t& count, size_t& old);
    static void EmitParticles(ParticleUpdateJob& job, ParticleBuffer& buffer, uint64_t rateCount, uint64_t count,
                              float time, float dt, float stepsRemaining);
    static void PlaceNewParticles(ParticleUpdateJob& job, ParticleBuffer& buffer, size_t start, size_t old,
                                  size_t count, int32_t maxParticles);
    static void QueueEmission(ParticleSystem& system, uint64_t rateCount, uint64_t count, float time, float step);
    // A parent's sub-emitter emission into sub, inside the parent's job (sub's own job waits for
    // it); subJob is sub's job record of this frame, or null.
    static void EmitFromParent(ParticleSystem& sub, ParticleUpdateJob* subJob, const SubEmitterEmitRequest& request);
    // The script messages of the last update: "OnParticleCollision" once per receiving object,
    // then "OnParticleTrigger".
    void SendCollisionMessages();
    void SendTriggerMessage();

    // The light-culling listener of the lights modules: every listed system with its module on
    // offers the lights of its last update to the camera. Registered once, by the first such
    // system to finish an update; removed when the update manager goes.
    static void LightsCallback(const LightCullingListenerState& state, dynamic_array<ActiveLight>& lights,
                               uint64_t& counter, int32_t type);
    static void RegisterLightsCallback();
    static void UnregisterLightsCallback();

    // Scheduling support for the update manager.
    void AddToManager();
    void RemoveFromManager();
    void FinishUpdate();
    void FinishStopped();
    static ParticleUpdateJob* CreateUpdateJob(ParticleSystem& system, int32_t flags, float step);
    static void UpdateJob(void* job);

    int32_t cachedCollisionQuality = 0;
    int32_t collisionInterval = 0;
    int32_t collisionCountdown = 0;
    int32_t frameRaycastBudget = 0;
    int32_t managerIndex = -1;
    // The renderer's settings for the bounds, refreshed on the main thread by its geometry pass.
    ParticleRendererBoundsSettings rendererBounds;
    bool hasRendererBounds = false;
    bool jobPending = false;
    JobFence updateFence;

private:
    static void StepTime(ParticleUpdateJob& job, ParticleBuffer& buffer, float step);
    static void UpdateParticles(ParticleUpdateJob& job, ParticleBuffer& buffer, size_t first, size_t end,
                                size_t* count, float dt);
    // newParticles: the range was just born, and the velocity module's linear term is left to
    // its new-particle step.
    static void VelocityPass(ParticleUpdateJob& job, ParticleBuffer& buffer, size_t first, size_t end,
                             const float dt[4], bool newParticles = false);
    // The size pass: size over lifetime, then size by speed.
    static void UpdateSizes(ParticleSystem& system, ParticleBuffer& buffer, size_t first, size_t end);
    bool NeedsSizesDuringStep() const;
    // The closed-form update: every particle rebuilt from its emission batch.
    static void ProceduralUpdate(ParticleUpdateJob& job, ParticleBuffer& buffer);
    static void UpdateAgesAndPositions(ParticleUpdateJob& job, ParticleBuffer& buffer, size_t first, size_t& end,
                                       const float dt[4], size_t* count);
    static void PostPass(ParticleUpdateJob& job, ParticleBuffer& buffer, size_t first, size_t end, const float dt[4]);
    static void KillDeadParticles(ParticleUpdateJob& job, ParticleBuffer& buffer, size_t first, size_t end,
                                  size_t* count);
    static void StartParticles(ParticleUpdateJob& job, ParticleSystemEmissionState& emission, bool notLocal,
                               const Vector3f& emitterVelocity, const Matrix4x4f& emitterTransform,
                               ParticleBuffer& buffer, size_t start, float t0, float dt, float stepsRemaining,
                               float t1, uint64_t rateCount, size_t& count);
    static void ApplyStartSpeed(ParticleSystem& system, ParticleBuffer& buffer, size_t first, size_t end,
                                const Vector3f& emitterVelocity, const float* normalisedTimes, bool applySpeed,
                                bool notLocal);
    void PrepareUpdate(ParticleUpdateJob& job);
    void RefreshSubEmitterBounds();
    void PrepareSubEmitters(ParticleUpdateJob& job);
    void Cull();

    ParticleBuffer* m_Particles;
    ParticleSystemReadOnlyState m_ReadOnlyState;
    ParticleRuntimeState m_State;
    ParticleSystemModules m_Modules;
};

// The hierarchy walks of the script operations; handled collects the sub-emitters of the
// systems visited so far, which the walk does not play, stop or clear on their own.
void PlayHierarchy(Transform& transform, bool withChildren, dynamic_array<ParticleSystem*>& handled);
void StopHierarchy(Transform& transform, bool withChildren, ParticleSystem::StopBehavior behavior,
                   dynamic_array<ParticleSystem*>& handled);
void ClearHierarchy(Transform& transform, bool withChildren, dynamic_array<ParticleSystem*>& handled);
