/*
 * Gives the emission settings their defaults, limits them and moves them to and from serialized
 * data. EmissionModule owns one ParticleSystemEmissionData with two rate curves, a burst count and
 * eight fixed slots. Its Transfer serves both directions: the rates and the count go first, then
 * the bursts through a temporary vector, since the slots are a fixed array of which only some may
 * be in use. CheckConsistency is a separate step, because it needs the cycle's duration from the
 * caller.
 */
#include "Modules/ParticleSystem/EmissionModule.h"
#include <algorithm>
#include <vector>
#include "Modules/ParticleSystem/ParticleModuleTransfer.h"
#include "Modules/ParticleSystem/ParticleSystemTransfer.h"
#include "Runtime/Serialize/ArrayTransfer.h"

namespace
{
constexpr int16_t kEmissionModuleVersion = 4;
constexpr int16_t kBurstVersion = 2;

template <class TransferFunction>
void TransferRate(MinMaxCurve& curve, TransferFunction& transfer, const char* name)
{
    transfer.Transfer(curve, name);
    // Comes after the transfer, so that a rate just read is limited before the module goes on.
    curve.ClampRate();
}
} // namespace

ParticleSystemEmissionBurst::ParticleSystemEmissionBurst(MemLabelId label) : countCurve(label)
{
    SetDefaults();
}

void ParticleSystemEmissionBurst::SetDefaults()
{
    countCurve.Reset(kMinMaxStateScalar, 30.0f);
    time = 0.0f;
    cycleCount = 1;
    repeatInterval = 0.01f;
    probability = 1.0f;
}

template <class TransferFunction>
void ParticleSystemEmissionBurst::Transfer(TransferFunction& transfer)
{
    particle_transfer::SetVersion(transfer, kBurstVersion);
    TransferFloatNonNegative(time, transfer, "time");
    TransferMinMaxCurveNonNegative(countCurve, transfer, "countCurve");
    TransferIntNonNegative(cycleCount, transfer, "cycleCount");
    TransferFloatMinimum(repeatInterval, transfer, "repeatInterval");
    TransferFloat01(probability, transfer, "probability");
}

ParticleSystemEmissionData::ParticleSystemEmissionData(MemLabelId label) : rateOverTime(label), rateOverDistance(label)
{
    // The array's elements are built with the default label, so the given one is put on each count
    // curve before SetDefaults resets it.
    for (ParticleSystemEmissionBurst& burst : m_Bursts)
        burst.countCurve.label = label;
    SetDefaults();
}

void ParticleSystemEmissionData::SetDefaults()
{
    rateOverTime.Reset(kMinMaxStateScalar, 10.0f);
    rateOverDistance.Reset(kMinMaxStateScalar, 0.0f);
    m_BurstCount = 0;
    // All eight slots are reset although the count is now 0, so none keeps an old burst.
    for (ParticleSystemEmissionBurst& burst : m_Bursts)
        burst.SetDefaults();
}

void ParticleSystemEmissionData::CheckConsistency(float duration)
{
    for (ParticleSystemEmissionBurst& burst : m_Bursts)
    {
        // The lower limit comes second and wins: with a duration of -1, a time of 2 first becomes
        // -1 and then 0.
        if (burst.time > duration)
            burst.time = duration;
        if (burst.time < 0.0f)
            burst.time = 0.0f;
        // The negated comparison also catches NaN, for which >= is false, and turns it into 0.01.
        if (!(burst.repeatInterval >= 0.01f))
            burst.repeatInterval = 0.01f;
    }
}

EmissionModule::EmissionModule(MemLabelId label) : m_EmissionData(label)
{
    SetDefaults();
}

void EmissionModule::SetDefaults()
{
    enabled = true;
    m_EmissionData.SetDefaults();
}

template <class TransferFunction>
void EmissionModule::Transfer(TransferFunction& transfer)
{
    particle_transfer::SetVersion(transfer, kEmissionModuleVersion);
    TransferEnabled(transfer);
    ParticleSystemEmissionData& data = m_EmissionData;
    TransferRate(data.rateOverTime, transfer, "rateOverTime");
    TransferRate(data.rateOverDistance, transfer, "rateOverDistance");
    transfer.Transfer(data.m_BurstCount, "m_BurstCount");
    // Has to come before the bursts: when writing, the count marks the end of the range copied
    // from m_Bursts, so it must lie between 0 and 8.
    data.m_BurstCount = particle_clamp::Within(data.m_BurstCount, 0, ParticleSystemEmissionData::kMaxBurstCount);
    transfer.Align();

    // The bursts in use go through an array of their own; a stored array longer than the eight
    // slots fills them from its start.
    size_t transferred = 0;
    if constexpr (TransferFunction::IsReading())
    {
        std::vector<ParticleSystemEmissionBurst> stored;
        transfer.Transfer(stored, "m_Bursts");
        // The whole array is read first and then cut: of ten stored bursts, the first eight fill
        // the slots and the last two are dropped.
        transferred = std::min<size_t>(stored.size(), ParticleSystemEmissionData::kMaxBurstCount);
        for (size_t i = 0; i < transferred; ++i)
        {
            ParticleSystemEmissionBurst& slot = data.m_Bursts[i];
            slot.time = stored[i].time;
            slot.countCurve = stored[i].countCurve;
            slot.cycleCount = stored[i].cycleCount;
            slot.repeatInterval = stored[i].repeatInterval;
            slot.probability = stored[i].probability;
        }
    }
    else
    {
        std::vector<ParticleSystemEmissionBurst> used(data.m_Bursts, data.m_Bursts + data.m_BurstCount);
        transfer.Transfer(used, "m_Bursts");
        transferred = used.size();
    }
    // Slots past the stored ones hold a plain count, without curves.
    for (size_t i = transferred; i < ParticleSystemEmissionData::kMaxBurstCount; ++i)
    {
        // Only the count curve is reset; the slot's other fields stay. With three bursts
        // transferred, this covers slots 3 to 7.
        data.m_Bursts[i].countCurve.Reset(kMinMaxStateScalar, 1.0f);
    }
}

PARTICLE_INSTANTIATE_TRANSFER(ParticleSystemEmissionBurst)
PARTICLE_INSTANTIATE_TRANSFER(EmissionModule)
