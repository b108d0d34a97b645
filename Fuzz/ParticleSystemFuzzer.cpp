// A particle system's stored form (main settings, then the 22 module nodes with their curves,
// gradients, bursts, noise settings and force-field list) read into a fresh system: first byte bit 0 the other byte order, bit 1 a
// stored tree from the input (older layouts and their conversions), bit 2 the plain reader, else
// the system's own tree. Every setting must then lie in its range, no curve may hold more keys
// than the input could, the consistency checks run and the system is written back. With
// TEVRA_FUZZ_SEED_DIR set it writes seeds there at start-up: a system with bursts, curves and a
// gradient for each reader, and one behind its stored tree.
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
TypeTree* s_Tree = nullptr;

ParticleSystem* SeedSystem()
{
    ParticleSystem* system = FuzzNewResetObject<ParticleSystem>();
    ParticleSystemModules& modules = system->GetModules();
    modules.initial.startSize.Reset(kMinMaxStateTwoCurves, 2.0f);
    modules.initial.startColor.Reset(kMinMaxGradientTwoGradients);
    ParticleSystemEmissionData& emission = modules.emission.GetEmissionData();
    emission.m_BurstCount = 2;
    emission.m_Bursts[1].countCurve.Reset(kMinMaxStateCurve, 5.0f);
    modules.uv.enabled = true;
    modules.uv.tilesY = 4;
    modules.noise.enabled = true;
    modules.noise.octaves = 3;
    modules.noise.remap.Reset(kMinMaxStateTwoCurves, 1.0f);
    modules.externalForces.enabled = true;
    modules.externalForces.influenceFilter = 2;
    modules.externalForces.influenceList.push_back(PPtr<ParticleSystemForceField>::FromInstanceID(0));
    modules.shape.type = kShapeDonut;
    modules.shape.arc.mode = kShapeModeLoop;
    modules.shape.radius.speed.Reset(kMinMaxStateCurve, 2.0f);
    return system;
}

void WriteSeeds(const char* folder)
{
    ParticleSystem* system = SeedSystem();
    FuzzWriteStoredFormSeedPair(folder, "system", *system, 0);
    dynamic_array<uint8_t> seed(kMemTempAlloc);
    seed.push_back(uint8_t(2));
    WriteTypeTree(*s_Tree, seed, 22, false);
    BinaryWrite writer;
    system->VirtualTransfer(writer);
    seed.insert(seed.end(), writer.GetData(), writer.GetData() + writer.GetSize());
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
    for (const OptimizedCurve* owned : {curve.FindMinCurve(), curve.FindMaxCurve()})
        if (owned != nullptr && owned->curve.GetKeyCount() > inputSize + 2)
            std::abort();
}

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
    return "leak_check_at_exit=0";
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    return FuzzStartStoredFormTarget<ParticleSystem>(s_Tree, 0, &WriteSeeds);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || s_Tree == nullptr)
        return 0;
    const uint32_t options = FuzzStoredFormOptions(data[0]);
    ParticleSystem* system = FuzzNewObjectFromStoredForm<ParticleSystem>(*s_Tree, data, size, options);
    const ParticleSystemReadOnlyState& main = system->GetReadOnlyState();
    // NaN passes the clamps unchanged; anything else lies in range.
    if (main.lengthInSec > 100000.0f || main.lengthInSec < 0.05f || main.simulationSpeed > 100.0f ||
        main.stopAction < 0 || main.stopAction > 3 || main.moveWithTransform < 0 || main.moveWithTransform > 2)
        std::abort();
    ParticleSystemModules& modules = system->GetModules();
    const ParticleSystemEmissionData& emission = modules.emission.GetEmissionData();
    if (emission.m_BurstCount < 0 || emission.m_BurstCount > ParticleSystemEmissionData::kMaxBurstCount)
        std::abort();
    if (modules.uv.tilesX < 1 || modules.uv.tilesY < 1)
        std::abort();
    const NoiseModule& noise = modules.noise;
    if (noise.octaves < 1 || noise.octaves > 4 || noise.quality < 0 || noise.quality > 2 || noise.frequency < 0.0001f ||
        noise.frequency > 100000.0f || noise.octaveScale < 1.0f || noise.octaveScale > 4.0f ||
        noise.octaveMultiplier < 0.0f || noise.octaveMultiplier > 1.0f || noise.strength.scalar > 100000.0f ||
        noise.remapZ.minScalar < -100000.0f)
        std::abort();
    const ExternalForcesModule& forces = modules.externalForces;
    if (forces.influenceFilter < 0 || forces.influenceFilter > 2 || forces.multiplierCurve.scalar < 0.0f ||
        forces.influenceList.size() > size)
        std::abort();
    CheckCurve(noise.remap, size);
    CheckCurve(noise.sizeAmount, size);
    CheckCurve(main.startDelay, size);
    CheckCurve(emission.rateOverTime, size);
    for (const ParticleSystemEmissionBurst& burst : emission.m_Bursts)
        CheckCurve(burst.countCurve, size);
    CheckCurve(modules.initial.startSize, size);
    CheckCurve(modules.uv.frameOverTime, size);
    const ShapeModule& shape = modules.shape;
    if (shape.type < 0 || shape.type > 20 || shape.placementMode < 0 || shape.placementMode > 2 ||
        shape.m_TextureUVChannel < 0 || shape.m_TextureUVChannel > 7 || shape.m_TextureClipChannel < 0 ||
        shape.m_TextureClipChannel > 3 || shape.radius.mode < 0 || shape.radius.mode > 3 || shape.arc.mode < 0 ||
        shape.arc.mode > 3 || shape.m_MeshSpawn.mode < 0 || shape.m_MeshSpawn.mode > 3 || shape.radius.value < 0.0001f ||
        shape.arc.value > 360.0f || shape.angle > 90.0f || shape.donutRadius < 0.0001f)
        std::abort();
    CheckCurve(shape.radius.speed, size);
    CheckCurve(shape.arc.speed, size);
    // Whatever the settings, emitting on the shape stays inside the particles it was given.
    {
        ParticleBuffer particles(kMemParticles);
        particles.Reserve(32);
        particles.Resize(8);
        ParticleRuntimeState state(kMemParticles);
        state.emitterScale = Vector3f(1.0f, 1.0f, 1.0f);
        ShapeModule::AdvanceParameterPositions(modules.shape, main, state, 0.1f);
        ShapeModule::Emit(modules.shape, main, state, particles, ParticleEmitTiming{0.1f, 0.5f}, Matrix3x3f::identity,
                          0, true, 8);
        Vector3f lo(-1.0f, -1.0f, -1.0f), hi(1.0f, 1.0f, 1.0f);
        ShapeModule::CalculateEmissionBounds(shape, lo, hi, state.emitterScale, 1.0f, 5.0f);
    }
    CheckGradient(modules.initial.startColor);
    system->CheckConsistency();
    if (modules.uv.rowIndex < 0 || modules.uv.rowIndex >= modules.uv.tilesY)
        std::abort();
    BinaryWrite writer;
    system->VirtualTransfer(writer);
    DestroySingleObject(system);
    return 0;
}
