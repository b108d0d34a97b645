/*
 * Governs the life of a particle system on the main thread: loading, playing, stopping, culling,
 * and the work that follows each update job. Play, Stop and Clear reach the Self methods, which
 * change the flags in m_State (playState, needRestart, stopEmitting, culled), and a running system
 * sits in the update manager's list at managerIndex. SyncJobs waits for the job and then lets
 * FinishUpdate send messages and consider culling. Code that changes modules or particles has to
 * call SyncJobs first, because the job works on the same data.
 */
#include "Modules/ParticleSystem/ParticleSystem.h"
#include <algorithm>
#include <cmath>
#include <vector>
#include "Modules/ParticleSystem/ParticleClock.h"
#include "Modules/ParticleSystem/ParticleSystemGeometryJob.h"
#include "Modules/ParticleSystem/ParticleSystemRenderer.h"
#include "Modules/ParticleSystem/ParticleSystemTransfer.h"
#include "Modules/ParticleSystem/ParticleUpdateManager.h"
#include "Modules/ParticleSystem/ParticleRandom.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/RandomSeedBytes.h"

namespace
{
// Written with the settings. Transfer compares the stored number with older ones to convert their
// data, so a change of layout needs a higher number and a conversion there.
constexpr int16_t kStoredVersion = 6;


bool IsActiveObject(const ParticleSystem& system)
{
    const GameObject* gameObject = system.GetGameObjectPtr();
    return gameObject != nullptr && gameObject->IsActive();
}

// The (lo, hi) a value takes over its whole range.
std::pair<float, float> ValueRange(const MinMaxCurve& curve)
{
    switch (curve.GetMode())
    {
    case kMinMaxStateTwoScalars:
        // Nothing orders the two scalars, so either may be the smaller.
        return {std::min(curve.minScalar, curve.scalar), std::max(curve.minScalar, curve.scalar)};
    case kMinMaxStateScalar:
        // A single scalar gives a range that reaches to 0: 5 gives (0, 5) and -2 gives (-2, 0).
        return curve.scalar > 0.0f ? std::pair<float, float>{0.0f, curve.scalar}
                                   : std::pair<float, float>{curve.scalar, 0.0f};
    default:
    {
        // Starts inverted so that the first curve value replaces both ends. If no curve is found
        // the range stays inverted, and the test below turns it into (0, 0) before infinities can
        // spread into the estimates.
        std::pair<float, float> range{INFINITY, -INFINITY};
        if (const OptimizedCurve* max = curve.FindMaxCurve())
            CalculateCurveValueRange(range, max->curve);
        if (curve.GetMode() == kMinMaxStateTwoCurves)
            if (const OptimizedCurve* min = curve.FindMinCurve())
                CalculateCurveValueRange(range, min->curve);
        if (range.first > range.second)
            return {0.0f, 0.0f};
        // A negative scalar swaps the ends, hence the second ordering: (0.5, 1) times -2 gives -1
        // and -2, returned as (-2, -1).
        const float a = range.first * curve.scalar, b = range.second * curve.scalar;
        return {std::min(a, b), std::max(a, b)};
    }
    }
}
} // namespace

std::pair<float, float> CalculateValueRange(const MinMaxCurve& curve)
{
    return ValueRange(curve);
}

ParticleSystem::ParticleSystem(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_Particles(ParticleBuffer::Create(label)), m_ReadOnlyState(label), m_State(label),
      m_Modules(label)
{
}

ParticleSystem::~ParticleSystem()
{
    // The job may still be using the modules and the buffer, so it has to end before they are
    // released. The fence is waited on directly rather than through SyncJobs, which could run
    // FinishUpdate and send messages from an object being destroyed.
    if (jobPending)
    {
        jobPending = false;
        SyncFence(updateFence);
    }
    RemoveFromManager();
    m_Modules.lights.ReleaseAllLights();
    m_Modules.shape.OnBeforeDestroy();
    ParticleBuffer::Release(m_Particles);
}

void ParticleSystem::Reset()
{
    Super::Reset();
}

void ParticleSystem::ResetFromContext()
{
    Super::ResetFromContext();
    ResetToDefaults();
}

void ParticleSystem::ResetToDefaults()
{
    m_ReadOnlyState.SetDefaults();
    uint32_t seed = 0;
    // The seed comes from the manager's sequence if there is a manager, else from random bytes,
    // else it is 0. It is stored after SetDefaults so that the defaults cannot replace it.
    if (ParticleUpdateManager* manager = GetParticleUpdateManagerPtr())
        seed = manager->NextSeed();
    else if (!GetRandomSeedBytes(&seed, sizeof(seed)))
        seed = 0;
    m_ReadOnlyState.randomSeed = seed;
    m_Modules.SetDefaults();
}

void ParticleSystem::CheckConsistency()
{
    Super::CheckConsistency();
    m_ReadOnlyState.CheckConsistency();
    // The settings are checked first because the modules are checked against the cycle length.
    m_Modules.CheckConsistency(m_ReadOnlyState.lengthInSec);
}

void ParticleSystem::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // An inactive system is neither seeded nor started here.
    if (GetGameObjectPtr() == nullptr || !IsActiveObject(*this))
        return;
    // The modules get their seeds before PlaySelf below can start emitting. A system that does not
    // play on awake still joins the manager if it already holds particles.
    m_Modules.initial.ResetSeed(m_ReadOnlyState.randomSeed);
    m_Modules.shape.AwakeFromLoad(*this, m_ReadOnlyState.randomSeed);
    m_Modules.force.ResetSeed(m_ReadOnlyState.randomSeed);
    m_Modules.noise.ResetScroll();
    m_Modules.lights.SeedRandom(m_ReadOnlyState.randomSeed);
    m_State.maxExternalSize = 0.0f;
    m_State.settingsDirty = m_State.external3DRotation = m_State.external3DSize = false;
    if (IsWorldPlayingThisFrame() && m_ReadOnlyState.playOnAwake)
        PlaySelf(true);
    if (GetParticleCount() > 0 || IsPlaying())
        AddToManager();
}

void ParticleSystem::Deactivate(DeactivateOperation operation)
{
    Super::Deactivate(operation);
    // The renderers' geometry jobs read this system's modules: none may outlive it.
    ParticleGeometryJob::SyncAll();
    SyncJobs(*this, true);
    // stopEmitting has to be set before ClearSelf, which moves the system to the stopped state
    // only when it finds the flag set.
    m_State.needRestart = m_State.stopEmitting = true;
    m_State.stopTime = ParticleClockNow();
    ClearSelf();
    RemoveFromManager();
    SetTransformInterest(false);
}

void ParticleSystem::SetStartLifetime(const MinMaxCurve& value)
{
    // The running job reads the modules, so this setter and those below wait for it before
    // writing. Particles already alive keep the values they were started with.
    SyncJobs(*this, false);
    m_Modules.initial.startLifetime = value;
}

void ParticleSystem::SetStartSize(const MinMaxCurve& value)
{
    SyncJobs(*this, false);
    m_Modules.initial.startSize = value;
}

void ParticleSystem::SetStartColor(const MinMaxGradient& value)
{
    SyncJobs(*this, false);
    m_Modules.initial.startColor = value;
}

void ParticleSystem::SetPlayOnAwake(bool value)
{
    // A system and the systems below it share the setting.
    SyncJobs(*this, false);
    SetPlayOnAwakeFromRoot(value);
    m_State.settingsDirty = true;
}

void ParticleSystem::SetMaxParticles(int value)
{
    SyncJobs(*this, false);
    // A negative limit counts as 0. Lowering the limit removes no particle here.
    m_Modules.initial.maxNumParticles = std::max(value, 0);
}

ParticleSystemParticle ParticleSystem::GetParticle(int index) const
{
    ParticleSystemParticle record{};
    // An index outside the live particles gives the value-initialised record rather than an error.
    if (index >= 0 && static_cast<size_t>(index) < m_Particles->GetParticleCount())
        m_Particles->ReadRecords(&record, 1, static_cast<size_t>(index));
    return record;
}

// ---- Play, stop, clear -------------------------------------------------------------------------

void ParticleSystem::PlaySelf(bool allowPrewarm)
{
    if (!IsActiveObject(*this))
        return;
    ReserveForPlay();
    ParticleRuntimeState& state = m_State;
    // A sub-emitter gets its particles from its parent, so it is only marked as playing and added
    // to the manager. It goes through no start delay, prewarm or seeding of its own here.
    if (state.isSubEmitter)
    {
        if (state.playState == kParticlePlayStatePlaying)
            return;
        state.playState = kParticlePlayStatePlaying;
        state.needRestart = true;
        state.rendererRefreshPending = true;
        AddToManager();
        return;
    }
    // Entered only after a stop or for a system that has not run. Playing a system that still runs
    // skips this block, so its time, loop count and random sequences go on.
    if (state.needRestart)
    {
        state.playState = kParticlePlayStatePlaying;
        state.time = 0.0f;
        state.loopCount = 0;
        state.settingsDirty = state.external3DRotation = state.external3DSize = false;
        state.procedural = CanSimulateProcedurally();
        state.accumulatedTime = 0.0f;
        // Seeding comes before the start delay, which is drawn from the seed this call may
        // replace. A prewarmed system takes no start delay, even when the caller does not allow
        // the prewarm.
        SeedRandomStates();
        if (!m_ReadOnlyState.prewarm)
            EvaluateStartDelay();
        else if (allowPrewarm)
            Prewarm();
    }
    if (IsActiveObject(*this))
    {
        state.playState = kParticlePlayStatePlaying;
        state.stopEmitting = false;
        state.firstUpdate = true;
        UpdateEmitterMatrices();
        SetTransformInterest(true);
        if (state.needRestart && state.procedural && !state.settingsDirty)
            UpdateBounds();
    }
    // A system that is still culled stays out of the manager's list. Culling it again moves
    // cullTime to now, so a later catch-up counts from this play.
    if (!state.culled)
        AddToManager();
    else
        Cull();
}

void ParticleSystem::StopSelf(StopBehavior behavior)
{
    m_State.needRestart = true;
    m_State.stopEmitting = true;
    m_State.stopTime = ParticleClockNow();
    // Stopping normally lets the living particles finish. With none alive and none queued there is
    // nothing to wait for, so the system is cleared and becomes stopped at once.
    if (behavior == kStopEmittingAndClear || (GetParticleCount() == 0 && m_State.emissionQueue.empty()))
        ClearSelf();
}

void ParticleSystem::ClearSelf()
{
    ClearParticles();
    // Clearing a system that still emits leaves it playing, and it fills up again.
    if (m_State.stopEmitting)
    {
        m_State.playState = kParticlePlayStateStopped;
        m_Modules.lights.RecycleReleasedLights();
    }
    m_State.procedural = CanSimulateProcedurally();
    UpdateBounds();
}

void ParticleSystem::ClearParticles()
{
    ParticleBuffer& buffer = *m_Particles;
    buffer.Resize(0);
    for (auto& list : buffer.triggerLists)
        list.clear();
    if (buffer.hasTriggerBits)
        buffer.triggerBits.Reset(0);
    // Emissions still queued would otherwise bring particles back after the clear.
    m_State.emissionQueue.clear();
    m_State.cullTime = m_State.stopTime = 0.0;
    m_State.ringIndex = 0;
}

bool ParticleSystem::IsPlaying() const
{
    // A culled system is out of the update list, so nothing moves its playState on when its
    // particles would have died. The clock decides instead.
    if (m_State.culled && !WillBeAliveAt(ParticleClockNow()))
        return false;
    return m_State.playState == kParticlePlayStatePlaying;
}

bool ParticleSystem::IsStopped() const
{
    if (m_State.culled)
        return !WillBeAliveAt(ParticleClockNow()) || m_State.playState == kParticlePlayStateStopped;
    return m_State.playState == kParticlePlayStateStopped;
}

// Judges from the clock whether anything could still be alive at time t, without simulating. With
// length 5, lifetime 2 and time 3 at the cull, 4 s later gives 7, which is not above 7, so it
// lives; 5 s later gives 8 and it is over. A looping system that has not stopped emitting passes
// both tests however long it was unseen.
bool ParticleSystem::WillBeAliveAt(double t) const
{
    const double lifetime = m_Modules.initial.startLifetime.scalar;
    if (!m_ReadOnlyState.looping && t - m_State.cullTime + m_State.time > m_ReadOnlyState.lengthInSec + lifetime)
        return false;
    if (m_State.stopEmitting && t - m_State.stopTime > lifetime)
        return false;
    return true;
}

void ParticleSystem::EnsureStarted()
{
    if (!IsActiveObject(*this))
        return;
    if (m_State.playState != kParticlePlayStatePlaying)
    {
        m_State.playState = kParticlePlayStatePlaying;
        // Playing with emission stopped: particles already in the buffer are updated and die off,
        // but the system adds none of its own. needRestart is left as it is, so a later PlaySelf
        // still does its full restart.
        m_State.stopEmitting = true;
        m_State.firstUpdate = true;
        if (!m_State.isSubEmitter && m_State.needRestart)
            SeedRandomStates();
        SetTransformInterest(true);
        m_State.procedural = CanSimulateProcedurally();
    }
    AddToManager();
}

int32_t ParticleSystem::GetEffectiveCullingMode() const
{
    const int32_t mode = m_ReadOnlyState.cullingMode;
    if (mode != kParticleCullingAutomatic)
        return mode;
    // A system that ends must reach its end off screen too; a looping one in closed form looks
    // the same whenever it is seen again, so it pauses; any other one keeps simulating.
    if (!m_ReadOnlyState.looping)
        return kParticleCullingAlwaysSimulate;
    return m_State.procedural && !m_State.settingsDirty ? kParticleCullingPause : kParticleCullingAlwaysSimulate;
}

void ParticleSystem::ConsiderCulling()
{
    const ParticleSystemRenderer* renderer = GetParticleRendererOf(*this);
    // Without a renderer in the scene there is no visibility to judge by, so such a system keeps
    // running.
    if (renderer == nullptr || !renderer->IsInScene() || m_State.culled)
        return;
    if (GetEffectiveCullingMode() != kParticleCullingAlwaysSimulate)
        Cull();
}

void ParticleSystem::Uncull()
{
    if (!m_State.culled)
        return;
    // Cleared first because the calls below test it: IsPlaying then answers from playState, and
    // PlaySelf does not cull the system again.
    m_State.culled = false;
    if (!IsPlaying())
        return;
    ParticleRuntimeState& state = m_State;
    const double now = ParticleClockNow();
    if (!WillBeAliveAt(now))
    {
        // Everything it would have shown has died off screen.
        state.needRestart = state.stopEmitting = true;
        state.stopTime = now;
        ClearSelf();
        return;
    }
    // PlaySelf turns emission back on, and the catch-up changes the flag as well. Both values are
    // saved here and put back at the end, so a system stopped while unseen stays stopped.
    const bool stopEmitting = state.stopEmitting;
    const double stopTime = state.stopTime;
    if (GetEffectiveCullingMode() == kParticleCullingPauseAndCatchUp)
    {
        constexpr int32_t kFixedSteps = 1; // Simulate without restart
        // A looping system needs no more than the part of a cycle it missed to look as it would.
        const float length = m_ReadOnlyState.lengthInSec;
        const bool wraps = m_ReadOnlyState.looping && length > 0.0f;
        // With a looping length of 5 s, 12 s unseen are simulated as 2 s. A system that does not
        // loop gets the full time.
        auto cycle = [&](double seconds) { return wraps ? std::fmod(seconds, double(length)) : seconds; };
        const double elapsed = now - state.cullTime;
        if (stopTime > state.cullTime)
        {
            // Stopped while unseen: emitting until the stop, then only the particles living on.
            state.stopEmitting = false;
            // Culled at 10, stopped at 14 and seen again at 17 with a length of 5: 4 s run with
            // emission, then 3 s without.
            const double untilStop = cycle(stopTime - state.cullTime);
            Simulate(kFixedSteps, float(untilStop));
            state.stopEmitting = true;
            Simulate(kFixedSteps, float(cycle(elapsed - untilStop)));
        }
        else if (elapsed > 0.0)
            Simulate(kFixedSteps, float(cycle(elapsed)));
    }
    const bool needRestart = state.needRestart;
    // With needRestart cleared, PlaySelf skips its restart block and the time and particles just
    // caught up are kept. The flag is restored so that the next real play still restarts.
    state.needRestart = false;
    PlaySelf(true);
    state.needRestart = needRestart;
    state.stopEmitting = stopEmitting;
    state.stopTime = stopTime;
}

void ParticleSystem::Cull()
{
    // Nothing is culled while the world is not playing.
    if (!IsWorldPlayingThisFrame())
        return;
    m_State.culled = true;
    // WillBeAliveAt and the catch-up in Uncull both measure from this moment.
    m_State.cullTime = ParticleClockNow();
    RemoveFromManager();
}

void ParticleSystem::SeedRandomStates()
{
    // The systems whose seeds this call has applied, so that a sub-emitter cycle ends.
    dynamic_array<ParticleSystem*> seeded(kMemTempAlloc);
    dynamic_array<ParticleSystem*> pending(kMemTempAlloc);
    pending.push_back(this);
    while (!pending.empty())
    {
        ParticleSystem* system = pending.back();
        pending.pop_back();
        // A system reached by two paths, or through a cycle, keeps the seed of its first visit.
        if (std::find(seeded.begin(), seeded.end(), system) != seeded.end())
            continue;
        seeded.push_back(system);
        ParticleSystemReadOnlyState& settings = system->m_ReadOnlyState;
        // With an automatic seed each restart draws a new number from the manager, so the effect
        // varies. A fixed seed stays, and the same sequences are repeated. The order of visits
        // decides which system gets which number.
        if (settings.autoRandomSeed)
        {
            if (ParticleUpdateManager* manager = GetParticleUpdateManagerPtr())
                settings.randomSeed = manager->NextSeed();
        }
        // The emission state is reset before its seed is set, so nothing carried over from the
        // last run shifts the first particles. The modules below all start from the same seed.
        system->m_State.emission.Reset(0);
        system->m_State.emission.random.SetSeed(settings.randomSeed);
        system->m_Modules.initial.ResetSeed(settings.randomSeed);
        system->m_Modules.shape.Restart(settings.randomSeed);
        system->m_Modules.force.ResetSeed(settings.randomSeed);
        system->m_Modules.noise.ResetScroll();
        system->m_Modules.collision.SeedRandom(settings.randomSeed);
        system->m_Modules.lights.SeedRandom(settings.randomSeed);
        const SubModule& sub = system->m_Modules.sub;
        if (!sub.enabled)
            continue;
        // At most 64 sub-emitters of one system are followed.
        ParticleSystem* children[64];
        const int count = sub.GetSubEmitters(system, children, 64);
        // Reversed, so that the sub-emitters are seeded in list order.
        for (int i = count - 1; i >= 0; --i)
            pending.push_back(children[i]);
    }
}

void ParticleSystem::EvaluateStartDelay()
{
    const MinMaxCurve& delay = m_ReadOnlyState.startDelay;
    const float r = ParticleRandom01(m_ReadOnlyState.randomSeed);
    // Evaluated at time 0 with a number drawn from the seed, so a fixed seed gives the same delay
    // at each restart.
    m_State.startDelayRemaining = delay.Evaluate(0.0f, r);
}

void ParticleSystem::ReserveForPlay()
{
    // The estimate can be far too high for extreme settings, so the reservation stops at 50000,
    // and at the particle limit unless the ring buffer is on. The result is rounded up to a
    // multiple of 32: 100 becomes 128.
    size_t n = std::min<size_t>(EstimateMaxParticles(), 50000);
    if (m_ReadOnlyState.ringBufferMode == 0)
        n = std::min<size_t>(n, static_cast<size_t>(std::max(m_Modules.initial.maxNumParticles, 0)));
    m_Particles->Reserve((n + 31) & ~size_t(31));
}

size_t ParticleSystem::EstimateMaxParticles() const
{
    const ParticleSystemEmissionData& emission = m_Modules.emission.GetEmissionData();
    const float lifetime = ValueRange(m_Modules.initial.startLifetime).second;
    const float rate = ValueRange(emission.rateOverTime).second;
    const float distance = ValueRange(emission.rateOverDistance).second;
    // Particles alive at once are about the lifetime times the births per second: lifetime 2, rate
    // 10 and distance rate 5 give 30. The distance rate is added as if the emitter moved one unit
    // per second.
    const double p = static_cast<double>(lifetime) * (static_cast<double>(rate) + distance);
    // Bounded so that huge or non-finite settings cannot overflow the conversion.
    const double clamped = std::isfinite(p) ? std::clamp(p, 0.0, 1.0e9) : (p > 0 ? 1.0e9 : 0.0);
    size_t estimate = static_cast<size_t>(std::ceil(clamped));
    size_t bursts = 0;
    // Finds the largest sum of bursts that can be alive together. With bursts of 10, 20 and 30 at
    // 0, 1 and 5 s and lifetime 2, the windows hold 30, 20 and 30, so 30 is added. The inner loop
    // ends at the first burst past the window, so it needs the bursts in order of time.
    for (int i = 0; i < emission.m_BurstCount; ++i)
    {
        size_t sum = 0;
        const float window = emission.m_Bursts[i].time + lifetime;
        for (int j = i; j < emission.m_BurstCount && emission.m_Bursts[j].time <= window; ++j)
        {
            const float count = emission.m_Bursts[j].countCurve.scalar;
            sum += count > 0.0f ? static_cast<size_t>(std::min(count, 1.0e9f)) : 0;
        }
        bursts = std::max(bursts, sum);
    }
    return estimate + bursts;
}

// Makes the buffer's optional arrays match the modules in use. Most are only switched on here and
// stay on; the 3D flags and the speed modifier are also switched off.
void ParticleSystem::EnsureArrays()
{
    ParticleBuffer& buffer = *m_Particles;
    bool want3DRotation = false, want3DSize = false;
    const InitialModule& initial = m_Modules.initial;
    if (initial.rotation3D)
    {
        buffer.Enable3DRotation();
        want3DRotation = true;
    }
    if (initial.size3D)
    {
        buffer.Enable3DSize();
        want3DSize = true;
    }
    // Modules that set each axis on its own need the three-component arrays.
    if ((m_Modules.size.enabled && m_Modules.size.separateAxes) ||
        (m_Modules.sizeBySpeed.enabled && m_Modules.sizeBySpeed.separateAxes))
    {
        buffer.Enable3DSize();
        want3DSize = true;
    }
    if ((m_Modules.rotation.enabled && m_Modules.rotation.separateAxes) ||
        (m_Modules.rotationBySpeed.enabled && m_Modules.rotationBySpeed.separateAxes))
    {
        buffer.Enable3DRotation();
        want3DRotation = true;
    }
    if (m_Modules.size.enabled || m_Modules.sizeBySpeed.enabled)
        buffer.EnableSize();
    if (m_Modules.rotation.enabled || m_Modules.rotationBySpeed.enabled)
        buffer.EnableRotationalSpeed();
    // A speed modifier left over from settings since changed would keep scaling the motion: the
    // flag follows the settings, and a new array starts at 1.
    if (m_Modules.velocity.enabled && m_Modules.velocity.NeedsSpeedModifier())
        buffer.EnableSpeedModifier();
    else
        buffer.hasSpeedModifier = false;
    if (m_Modules.inheritVelocity.enabled && m_Modules.inheritVelocity.NeedsEmitterVelocity())
        buffer.EnableEmitterVelocity();
    if (m_Modules.customData.enabled)
        for (int s = 0; s < CustomDataModule::kStreamCount; ++s)
            if (m_Modules.customData.mode[s] != kCustomDataDisabled)
                buffer.EnableCustomData(s);
    if (m_Modules.noise.enabled && m_Modules.noise.sizeAmount.scalar > 0.0f)
    {
        buffer.EnableNoiseSample();
        buffer.EnableSize();
    }
    if (m_Modules.lights.enabled && !buffer.hasLightBits)
        buffer.EnableLightBits();
    if (m_Modules.trail.RecordsPoints() && !buffer.hasTrails)
        buffer.EnableTrails();
    if (m_Modules.trail.enabled && m_Modules.trail.splitSubEmitterRibbons)
        buffer.EnableParentSeed();
    // The flag is dropped only if neither the settings nor values set from outside need separate
    // axes. Otherwise sizes given per particle would be read as uniform.
    if (!want3DSize && !m_State.external3DSize)
        buffer.has3DSize = false;
    if (!want3DRotation && !m_State.external3DRotation)
        buffer.has3DRotation = false;
}

// ---- Manager membership and the main-thread end of an update -----------------------------------

void ParticleSystem::AddToManager()
{
    // managerIndex is both the membership mark and the position in the list, so adding twice does
    // nothing.
    if (managerIndex >= 0)
        return;
    ParticleUpdateManager* manager = GetParticleUpdateManagerPtr();
    if (manager == nullptr)
        return;
    dynamic_array<ParticleSystem*>& systems = manager->GetSystems();
    managerIndex = static_cast<int32_t>(systems.size());
    systems.push_back(this);
}

void ParticleSystem::RemoveFromManager()
{
    if (managerIndex < 0)
        return;
    ParticleUpdateManager* manager = GetParticleUpdateManagerPtr();
    const int32_t index = managerIndex;
    // Reset before the manager is tested, so the system counts as removed even if the manager is
    // gone.
    managerIndex = -1;
    if (manager == nullptr)
        return;
    dynamic_array<ParticleSystem*>& systems = manager->GetSystems();
    // The last system fills the gap, which avoids shifting the list but does not keep its order.
    // Removing A from A, B, C leaves C, B with C at index 0. If this system is itself the last,
    // its index must stay -1, hence the test. Code that walks the list while systems leave it has
    // to allow for the move.
    ParticleSystem* last = systems.back();
    systems[static_cast<size_t>(index)] = last;
    if (last != this)
        last->managerIndex = index;
    systems.resize_uninitialized(systems.size() - 1);
}

void ParticleSystem::SyncJobs(ParticleSystem& system, bool)
{
    // The renderers' geometry jobs read the particles until they end.
    ParticleGeometryJob::SyncFences();
    // Without a pending job there is nothing to finish, so repeated calls are cheap and send no
    // message twice.
    if (!system.jobPending)
        return;
    // Cleared before FinishUpdate, whose message handlers may call back into methods that sync;
    // they then return early instead of finishing the same update again.
    system.jobPending = false;
    SyncFence(system.updateFence);
    // The job may use the shape's emission data, so it is released only after the fence.
    system.m_Modules.shape.ReleaseEmissionData();
    const TimeManager* time = GetTimeManagerPtr();
    // Without a time manager, or on a frame where no time passes, the step is 0 and FinishUpdate
    // is left out: a paused game repeats no collision or trigger messages.
    const float dt = time == nullptr ? 0.0f
                     : system.m_ReadOnlyState.useUnscaledTime ? time->GetUnscaledDeltaTime()
                                                              : time->GetDeltaTime();
    if (dt != 0.0f)
        system.FinishUpdate();
}

void ParticleSystem::FinishUpdate()
{
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject != nullptr && !gameObject->IsDestroying())
    {
        // Handlers may not destroy objects immediately while the events are walked.
        const int32_t guard = GetDestroyImmediateForbidden();
        // The earlier value is kept and put back below, so a restriction set by a caller outlives
        // this method.
        SetDestroyImmediateForbidden(guard | kDestroyImmediateForbidden);
        if (m_Modules.collision.enabled && m_Modules.collision.collisionMessages)
            SendCollisionMessages();
        if (m_Modules.trigger.enabled)
            SendTriggerMessage();
        // Cleared after the trigger message, since its handler is the one that can read them.
        for (dynamic_array<int32_t>& list : m_Particles->triggerLists)
            list.clear();
        SetDestroyImmediateForbidden(guard);
    }
    // Unseen systems stop simulating where their culling mode lets them.
    const ParticleSystemRenderer* renderer = GetParticleRendererOf(*this);
    if (renderer != nullptr && !m_State.culled && !renderer->IsVisibleInScene())
        ConsiderCulling();
    if (IsStopped())
        SetTransformInterest(false);
    if (m_Modules.lights.enabled)
        RegisterLightsCallback();
    // Kept after the update as the position from which the next one can measure the emitter's
    // movement.
    m_State.previousPosition = m_State.emitterToSimulation.GetPosition();
    // The particles moved: the renderer's bounds follow at the renderers' update.
    if (ParticleSystemRenderer* renderer = GetParticleRendererOf(*this))
        renderer->MarkTransformDirty();
}

void ParticleSystem::SendCollisionMessages()
{
    GameObject* own = GetGameObjectPtr();
    if (own == nullptr)
        return;
    // Copied: a handler may emit into or clear this system.
    const std::vector<ParticleCollisionEvent> events(m_Particles->collisionEvents.begin(),
                                                     m_Particles->collisionEvents.end());
    // Skips repeats that follow one another: components 7, 7, 9, 7 give messages for 7, 9 and 7.
    // Starting from 0 also skips events whose id is 0.
    int32_t lastSent = 0;
    for (const ParticleCollisionEvent& event : events)
    {
        if (event.componentInstanceID == lastSent)
            continue;
        // Events hold ids, not pointers, because the component may have been destroyed since the
        // job recorded them. An id that leads to no component or game object is passed over.
        Object* object = Object::IDToPointer(event.componentInstanceID);
        Component* component = object != nullptr && object->Is<Component>() ? static_cast<Component*>(object) : nullptr;
        GameObject* other = component != nullptr ? component->GetGameObjectPtr() : nullptr;
        if (other == nullptr)
            continue;
        lastSent = event.componentInstanceID;
        // Taken before a handler runs, because afterwards the pointers may point to destroyed
        // objects and only the ids can be looked up.
        const int32_t otherID = other->GetInstanceID(), ownID = own->GetInstanceID();
        MessageData toSelf;
        toSelf.SetObject(other, kOnParticleCollision.parameterType);
        own->SendMessageAny(kOnParticleCollision, toSelf);
        // The first handler may have destroyed either object.
        GameObject* stillOther = dynamic_cast<GameObject*>(Object::IDToPointer(otherID));
        GameObject* stillOwn = dynamic_cast<GameObject*>(Object::IDToPointer(ownID));
        if (stillOther == nullptr || stillOwn == nullptr)
            return;
        MessageData toOther;
        toOther.SetObject(stillOwn, kOnParticleCollision.parameterType);
        stillOther->SendMessageAny(kOnParticleCollision, toOther);
        own = stillOwn;
    }
}

void ParticleSystem::SendTriggerMessage()
{
    MessageData data;
    SendMessage(kOnParticleTrigger, data);
    // The handler may have changed lifetimes.
    ParticleFloatArray& ages = m_Particles->agePercent;
    // Caps the ages just above 100, so a particle whose handler ended its life still counts as
    // past its end: 250 becomes 100.00001, while 40 stays as it is.
    for (size_t i = 0; i < ages.size(); ++i)
        ages[i] = std::min(ages[i], 100.00001f);
}

void ParticleSystem::FinishStopped()
{
    // The state is final before the stop action runs, so a callback finds the system stopped and
    // can start it again.
    m_State.playState = kParticlePlayStateStopped;
    RemoveFromManager();
    m_Modules.lights.RecycleReleasedLights();
    // A sub-emitter's end does not trigger the action, nor does a stop outside play, where
    // disabling or destroying would change the edited scene.
    if (m_ReadOnlyState.stopAction == kParticleSystemStopActionNone || m_State.isSubEmitter ||
        !IsWorldPlayingThisFrame())
        return;
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr)
        return;
    switch (m_ReadOnlyState.stopAction)
    {
    case kParticleSystemStopActionDisable:
        gameObject->SetActive(false);
        break;
    case kParticleSystemStopActionDestroy:
        // Queued rather than immediate, because this method still runs on a component of that
        // object.
        DestroyObjectDelayed(gameObject, -100.0f);
        break;
    case kParticleSystemStopActionCallback:
    {
        MessageData data;
        SendMessage(kOnParticleSystemStopped, data);
        break;
    }
    default:
        TEVRA_LOG_ERROR_OBJECT(GetInstanceID(), "Unexpected ParticleSystemStopAction");
        break;
    }
}

// ---- Script operations over the hierarchy ------------------------------------------------------

void ParticleSystem::Play(bool withChildren)
{
    Transform* transform = QueryComponent<Transform>();
    // Without a transform there is no hierarchy, so withChildren has no effect and this system
    // alone is handled; Stop and Clear do the same.
    if (transform == nullptr)
    {
        SyncJobs(*this, false);
        PlaySelf(true);
        return;
    }
    dynamic_array<ParticleSystem*> handled(kMemTempAlloc);
    PlayHierarchy(*transform, withChildren, handled);
}

void ParticleSystem::Stop(bool withChildren, StopBehavior behavior)
{
    Transform* transform = QueryComponent<Transform>();
    if (transform == nullptr)
    {
        SyncJobs(*this, behavior == kStopEmittingAndClear);
        StopSelf(behavior);
        return;
    }
    dynamic_array<ParticleSystem*> handled(kMemTempAlloc);
    StopHierarchy(*transform, withChildren, behavior, handled);
}

void ParticleSystem::Clear(bool withChildren)
{
    Transform* transform = QueryComponent<Transform>();
    if (transform == nullptr)
    {
        // The job must end before the buffer is emptied under it.
        SyncJobs(*this, true);
        ClearSelf();
        return;
    }
    dynamic_array<ParticleSystem*> handled(kMemTempAlloc);
    ClearHierarchy(*transform, withChildren, handled);
}

template <class TransferFunction>
void ParticleSystem::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    particle_transfer::SetVersion(transfer, kStoredVersion);
    constexpr bool kReading = TransferFunction::IsReading();
    // The values from before the read are kept to find out afterwards what changed; the read
    // overwrites the members.
    const int32_t cullingMode = m_ReadOnlyState.cullingMode;
    const int32_t space = m_ReadOnlyState.moveWithTransform;
    const int32_t scaling = m_ReadOnlyState.scalingMode;
    m_ReadOnlyState.Transfer(transfer);
    // The module nodes follow one another in their fixed order, with no count or tag.
    m_Modules.ForEachInStoredOrder([&transfer](auto& module) { transfer.Transfer(module, module.GetTypeString()); });
    if constexpr (kReading)
    {
        // Worked out after the modules are read, because it depends on them, and before the
        // version step below, which picks the culling mode from it.
        m_State.procedural = CanSimulateProcedurally();
        m_State.settingsDirty = true;
        if (scaling != m_ReadOnlyState.scalingMode || space != m_ReadOnlyState.moveWithTransform)
            m_State.rendererRefreshPending = true;
        // Conversions from older versions are compiled only for reads that carry a type tree.
        if constexpr (settings_transfer::kIsTypeTreeRead<TransferFunction>)
        {
            // The first versions kept the inherited velocity in the main module.
            if (transfer.IsVersionSmallerOrEqual(1) && m_Modules.initial.inheritVelocity > 0.0f)
            {
                m_Modules.inheritVelocity.enabled = true;
                m_Modules.inheritVelocity.m_Curve.Reset(kMinMaxStateScalar, m_Modules.initial.inheritVelocity);
            }
            // Has to come before the test below, which compares the final culling mode with the
            // one in use before the read.
            if (transfer.IsVersionSmallerOrEqual(5))
                m_ReadOnlyState.cullingMode = m_State.procedural ? 1 : 3;
        }
        // A system paused while unseen that now always simulates resumes at once.
        if (cullingMode != kParticleCullingAlwaysSimulate &&
            m_ReadOnlyState.cullingMode == kParticleCullingAlwaysSimulate)
            Uncull();
    }
}

IMPLEMENT_OBJECT_CLASS(ParticleSystem, kClassIDParticleSystem, kTypeNoFlags)
IMPLEMENT_OBJECT_SERIALIZE(ParticleSystem)
