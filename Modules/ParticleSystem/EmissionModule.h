#pragma once
// The emission module's settings: particles per second of the cycle, particles per unit the
// emitter travels, and up to eight bursts. The counting of particles per step lives with the
// simulation.
#include <cstdint>
#include "Modules/ParticleSystem/MinMaxCurve.h"
#include "Modules/ParticleSystem/ParticleSystemModule.h"

// A number of particles at a time of the cycle, optionally repeated.
class ParticleSystemEmissionBurst : public IParticleSystemProperties
{
public:
    explicit ParticleSystemEmissionBurst(MemLabelId label = kMemParticles);
    void SetDefaults() override;

    static const char* GetTypeString() { return "ParticleSystemEmissionBurst"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    float time = 0.0f;
    MinMaxCurve countCurve;
    // 0 repeats without end, 1 emits once.
    int32_t cycleCount = 1;
    float repeatInterval = 0.01f;
    float probability = 1.0f;
};

class ParticleSystemEmissionData : public IParticleSystemProperties
{
public:
    static constexpr int kMaxBurstCount = 8;

    explicit ParticleSystemEmissionData(MemLabelId label = kMemParticles);
    void SetDefaults() override;
    // Burst times kept within the cycle and repeat intervals at least 0.01, in all eight slots.
    void CheckConsistency(float duration);

    MinMaxCurve rateOverTime;
    MinMaxCurve rateOverDistance;
    // Slots 0 to m_BurstCount - 1 are in use; the others keep their values.
    int32_t m_BurstCount = 0;
    ParticleSystemEmissionBurst m_Bursts[kMaxBurstCount];
};

class EmissionModule : public ParticleSystemModule
{
public:
    explicit EmissionModule(MemLabelId label = kMemParticles);
    void SetDefaults() override;
    void CheckConsistency(float duration) { m_EmissionData.CheckConsistency(duration); }

    ParticleSystemEmissionData& GetEmissionData() { return m_EmissionData; }
    const ParticleSystemEmissionData& GetEmissionData() const { return m_EmissionData; }

    static const char* GetTypeString() { return "EmissionModule"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    ParticleSystemEmissionData m_EmissionData;
};
