// A particle system's stored form (main settings, then the 22 module nodes with their curves,
// gradients, bursts, noise settings and force-field list) read into a fresh system: first byte bit 0 the other byte order, bit 1 a
// stored tree from the input (older layouts and their conversions), bit 2 the plain reader, else
// the system's own tree. Every setting must then lie in its range, no curve may hold more keys
// than the input could, the consistency checks run and the system is written back. With
// TEVRA_FUZZ_SEED_DIR set it writes seeds there at start-up: a system with bursts, curves and a
// gradient for each reader, and one behind its stored tree; its collision, trigger, sub-emitter and
// trail modules are switched on with settings of their own.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include "Fuzz/FuzzSetup.h"
#include "Fuzz/FuzzStoredForm.h"
#include "Modules/ParticleSystem/ParticleSystem.h"
#include "Runtime/Serialize/BinaryWrite.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/TypeTreeBlob.h"

namespace
{
// Reads each input into a new particle system and aborts when a setting or key count is outside
// its limits. Start-up passes this tree by reference to the shared stored-form helper, along with
// the seed writer; inputs are ignored while it is null. The target checks the state left by the
// read, then runs the consistency checks, tests the sprite row and writes the system out again.
// Abort is the failure signal, so every check has to hold for whatever bytes were read.
TypeTree* s_Tree = nullptr;

// Builds the system that all the seeds are written from. The caller owns it and must destroy it.
ParticleSystem* SeedSystem()
{
    ParticleSystem* system = FuzzNewResetObject<ParticleSystem>();
    ParticleSystemModules& modules = system->GetModules();
    modules.initial.startSize.Reset(kMinMaxStateTwoCurves, 2.0f);
    modules.initial.startColor.Reset(kMinMaxGradientTwoGradients);
    ParticleSystemEmissionData& emission = modules.emission.GetEmissionData();
    // The count has to cover index 1, whose curve is set next.
    emission.m_BurstCount = 2;
    emission.m_Bursts[1].countCurve.Reset(kMinMaxStateCurve, 5.0f);
    modules.uv.enabled = true;
    modules.uv.tilesY = 4;
    modules.noise.enabled = true;
    modules.size.enabled = true;
    modules.size.separateAxes = true;
    modules.color.enabled = true;
    modules.color.gradient.Reset(kMinMaxGradientTwoGradients);
    modules.clampVelocity.enabled = true;
    modules.clampVelocity.dampen = 0.5f;
    modules.velocity.enabled = true;
    modules.velocity.orbitalY.Reset(kMinMaxStateCurve, 2.0f);
    modules.customData.enabled = true;
    modules.customData.mode[0] = kCustomDataVector;
    modules.customData.mode[1] = kCustomDataColor;
    modules.customData.color[1].Reset(kMinMaxGradientGradient);
    modules.force.enabled = true;
    modules.force.x.Reset(kMinMaxStateTwoCurves, 1.0f);
    modules.noise.octaves = 3;
    modules.noise.remap.Reset(kMinMaxStateTwoCurves, 1.0f);
    modules.externalForces.enabled = true;
    modules.externalForces.influenceFilter = 2;
    // One entry with instance ID 0, so the stored list is not empty though it names no particular
    // force field.
    modules.externalForces.influenceList.push_back(PPtr<ParticleSystemForceField>::FromInstanceID(0));
    modules.collision.enabled = true;
    modules.collision.type = kParticleCollisionWorld;
    modules.collision.quality = kParticleCollisionMedium;
    modules.collision.m_Bounce.Reset(kMinMaxStateCurve, 0.5f);
    modules.trigger.enabled = true;
    modules.trigger.exit = kParticleTriggerCallback;
    modules.sub.enabled = true;
    // Resized first, because entries 1 and 2 are written by index just below.
    modules.sub.ResizeSubEmitters(3);
    modules.sub.subEmitters[1].type = kSubEmitterDeath;
    modules.sub.subEmitters[2].properties = 31;
    modules.trail.enabled = true;
    modules.trail.colorOverTrail.Reset(kMinMaxGradientGradient);
    modules.trail.widthOverTrail.Reset(kMinMaxStateCurve, 2.0f);
    return system;
}

// Needs s_Tree to be built already, since the third seed stores that tree in front of the system's
// data.
void WriteSeeds(const char* folder)
{
    ParticleSystem* system = SeedSystem();
    FuzzWriteStoredFormSeedPair(folder, "system", *system, 0);
    dynamic_array<uint8_t> seed(kMemTempAlloc);
    // Mode byte 2 sets only bit 1: a stored tree follows, in native byte order. The order must
    // stay mode, tree, data, as the reader needs the tree before it can make sense of the data.
    seed.push_back(uint8_t(2));
    WriteTypeTree(*s_Tree, seed, 22, false);
    BinaryWrite writer;
    system->VirtualTransfer(writer);
    seed.insert(seed.end(), writer.GetData(), writer.GetData() + writer.GetSize());
    // A file that can't be opened just leaves this seed out; start-up goes on.
    if (std::FILE* out = std::fopen((std::string(folder) + "/system-stored-tree").c_str(), "wb"))
    {
        std::fwrite(seed.data(), 1, seed.size(), out);
        std::fclose(out);
    }
    DestroySingleObject(system);
}

// Every stored key takes bytes of the input; a curve the input leaves alone keeps its default
// ramp of two keys.
void CheckCurve(const MinMaxCurve& curve, size_t inputSize)
{
    // Curves that are not present come back null and are skipped. For a 10-byte input 12 keys pass
    // and 13 abort.
    for (const OptimizedCurve* owned : {curve.FindMinCurve(), curve.FindMaxCurve()})
        if (owned != nullptr && owned->curve.GetKeyCount() > inputSize + 2)
            std::abort();
}

// Gradients have a fixed key limit, so unlike curves they are not measured against the input's
// length. Colour and alpha keys are counted separately.
void CheckGradient(const MinMaxGradient& value)
{
    for (const Gradient* gradient : {value.FindMinGradient(), value.FindMaxGradient()})
        if (gradient != nullptr && (gradient->GetNumColorKeys() > Gradient::kMaxKeys ||
                                    gradient->GetNumAlphaKeys() > Gradient::kMaxKeys))
            std::abort();
}
} // namespace

extern "C" const char* __asan_default_options()
{
    // Turns off the leak check at process exit, where s_Tree is still allocated.
    return "leak_check_at_exit=0";
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The seed writer is passed as a callback, not called here, because it depends on the tree
    // this call sets up.
    return FuzzStartStoredFormTarget<ParticleSystem>(s_Tree, 0, &WriteSeeds);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The mode byte must exist, and without the tree there is no layout to read by.
    if (size < 1 || s_Tree == nullptr)
        return 0;
    const uint32_t options = FuzzStoredFormOptions(data[0]);
    // Gets the whole input, mode byte included, with the options already worked out from that
    // byte.
    ParticleSystem* system = FuzzNewObjectFromStoredForm<ParticleSystem>(*s_Tree, data, size, options);
    const ParticleSystemReadOnlyState& main = system->GetReadOnlyState();
    // NaN passes the clamps unchanged; anything else lies in range.
    if (main.lengthInSec > 100000.0f || main.lengthInSec < 0.05f || main.simulationSpeed > 100.0f ||
        main.stopAction < 0 || main.stopAction > 3 || main.moveWithTransform < 0 || main.moveWithTransform > 2)
        std::abort();
    // A live reference, not a copy: after CheckConsistency further down, the same names show the
    // corrected values.
    ParticleSystemModules& modules = system->GetModules();
    const ParticleSystemEmissionData& emission = modules.emission.GetEmissionData();
    // Zero bursts and a full array are both allowed; anything beyond would let later code index
    // past m_Bursts.
    if (emission.m_BurstCount < 0 || emission.m_BurstCount > ParticleSystemEmissionData::kMaxBurstCount)
        std::abort();
    // At least one tile each way also means the row test near the end has a valid row to accept.
    if (modules.uv.tilesX < 1 || modules.uv.tilesY < 1)
        std::abort();
    // The lifetime modules' fields (NaN passes the float clamps unchanged).
    const ClampVelocityModule& clamp = modules.clampVelocity;
    // Each comparison asks whether a value is out of range, so NaN compares false and passes.
    // Rewriting one as a negated in-range test would make NaN abort.
    if (clamp.dampen < 0.0f || clamp.dampen > 1.0f || clamp.drag.scalar > 100000.0f || clamp.magnitude.scalar < 0.0f ||
        clamp.x.minScalar < 0.0f)
        std::abort();
    if (modules.inheritVelocity.m_Mode < 0 || modules.inheritVelocity.m_Mode > 1 ||
        modules.inheritVelocity.m_Curve.scalar > 100000.0f)
        std::abort();
    for (const Vector2f& range : {modules.colorBySpeed.range, modules.sizeBySpeed.range, modules.rotationBySpeed.range})
        if (range.x < 0.0f || range.y < 0.0f)
            std::abort();
    // Both the vector curves and the gradient of a stream are checked whatever its mode, and all
    // its curves whatever its component count, since unused ones are stored data too.
    for (int s = 0; s < CustomDataModule::kStreamCount; ++s)
    {
        const CustomDataModule& custom = modules.customData;
        if (custom.mode[s] < 0 || custom.mode[s] > 2 || custom.vectorComponentCount[s] < 1 ||
            custom.vectorComponentCount[s] > 4)
            std::abort();
        for (const MinMaxCurve& curve : custom.vector[s])
            CheckCurve(curve, size);
        CheckGradient(custom.color[s]);
    }
    // Pointers into the live modules, valid until the system is destroyed. A curve added to this
    // table gets the key check from the loop below.
    const MinMaxCurve* lifetimeCurves[] = {&modules.size.curve,           &modules.size.y,
                                           &modules.size.z,               &modules.rotation.curve,
                                           &modules.sizeBySpeed.curve,    &modules.rotationBySpeed.curve,
                                           &modules.force.x,              &modules.velocity.x,
                                           &modules.velocity.orbitalY,    &modules.velocity.radial,
                                           &modules.velocity.speedModifier, &clamp.magnitude,
                                           &clamp.drag,                   &modules.inheritVelocity.m_Curve};
    for (const MinMaxCurve* curve : lifetimeCurves)
        CheckCurve(*curve, size);
    CheckGradient(modules.color.gradient);
    CheckGradient(modules.colorBySpeed.gradient);
    const NoiseModule& noise = modules.noise;
    // Octaves outside 1 to 4 or a quality outside 0 to 2 abort; as integers they have no NaN
    // exception, unlike the float settings in the same test.
    if (noise.octaves < 1 || noise.octaves > 4 || noise.quality < 0 || noise.quality > 2 || noise.frequency < 0.0001f ||
        noise.frequency > 100000.0f || noise.octaveScale < 1.0f || noise.octaveScale > 4.0f ||
        noise.octaveMultiplier < 0.0f || noise.octaveMultiplier > 1.0f || noise.strength.scalar > 100000.0f ||
        noise.remapZ.minScalar < -100000.0f)
        std::abort();
    const ExternalForcesModule& forces = modules.externalForces;
    // The list is held to the input's length with no allowance for defaults: a 10-byte input may
    // give at most 10 entries.
    if (forces.influenceFilter < 0 || forces.influenceFilter > 2 || forces.multiplierCurve.scalar < 0.0f ||
        forces.influenceList.size() > size)
        std::abort();
    CheckCurve(noise.remap, size);
    CheckCurve(noise.sizeAmount, size);
    CheckCurve(main.startDelay, size);
    CheckCurve(emission.rateOverTime, size);
    // Walks all of m_Bursts, not just the first m_BurstCount, so a curve in an inactive slot is
    // checked as well.
    for (const ParticleSystemEmissionBurst& burst : emission.m_Bursts)
        CheckCurve(burst.countCurve, size);
    CheckCurve(modules.initial.startSize, size);
    CheckCurve(modules.uv.frameOverTime, size);
    CheckGradient(modules.initial.startColor);
    const CollisionModule& collision = modules.collision;
    if (collision.type < 0 || collision.type > 1 || collision.quality < 0 || collision.quality > 2 ||
        collision.maxCollisionShapes < 0 || collision.voxelSize < 0.0001f || collision.radiusScale < 0.0001f ||
        collision.m_Bounce.scalar > 2.0f || collision.m_Dampen.scalar > 1.0f || collision.minKillSpeed < 0.0f)
        std::abort();
    CheckCurve(collision.m_Bounce, size);
    const TriggerModule& trigger = modules.trigger;
    // The four actions share one range, 0 to 2, so they are tested together.
    for (const int32_t action : {trigger.inside, trigger.outside, trigger.enter, trigger.exit})
        if (action < 0 || action > 2)
            std::abort();
    // Every entry takes 24 bytes of the input.
    if (modules.sub.subEmitters.size() > size / 24 + 3)
        std::abort();
    // Runs after the count test above, so an oversized list aborts before its entries are walked.
    for (const SubEmitterData& entry : modules.sub.subEmitters)
        if (entry.type < 0 || entry.type > 4 || entry.emitProbability < 0.0f || entry.emitProbability > 1.0f)
            std::abort();
    const TrailModule& trail = modules.trail;
    if (trail.mode < 0 || trail.mode > 1 || trail.ratio < 0.0f || trail.ratio > 1.0f || trail.ribbonCount < 1 ||
        trail.textureMode < 0 || trail.textureMode > 3 || trail.lifetime.scalar > 1.0f)
        std::abort();
    CheckCurve(trail.widthOverTrail, size);
    CheckGradient(trail.colorOverTrail);
    // Comes after the range checks on purpose of order: they judge what reading alone left behind,
    // and running this earlier could hide a value the read failed to clamp.
    system->CheckConsistency();
    // Tested only after the consistency checks. With tilesY 4 the rows 0 to 3 pass and 4 aborts.
    if (modules.uv.rowIndex < 0 || modules.uv.rowIndex >= modules.uv.tilesY)
        std::abort();
    BinaryWrite writer;
    // The output is dropped; what counts is that a system read from arbitrary bytes can be written
    // without a fault.
    system->VirtualTransfer(writer);
    // One process runs many inputs, so each system has to go before the next is created.
    DestroySingleObject(system);
    return 0;
}
