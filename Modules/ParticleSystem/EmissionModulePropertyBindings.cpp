/*
 * Maps row numbers 0 to 53 to the emission module's animatable values, so that each can be listed
 * by name, read and written as a float. AddEntries hands out the rows, while GetValue and SetValue
 * decode an index with the same row constants, so a change to the layout touches all three.
 * EmissionCurve serves both reading and writing for the rows backed by curves. The names are built
 * once and shared by later calls.
 */
#include "Modules/ParticleSystem/EmissionModulePropertyBindings.h"
#include <string>
#include "Modules/ParticleSystem/ParticleSystem.h"

namespace
{
using property_rules::kNoLimit;
constexpr int kSlots = ParticleSystemEmissionData::kMaxBurstCount;
// Row layout: 0 enabled, 1-4 the rates, then per slot the count curve's two scalars, then the
// slots' times, cycle counts, intervals and probabilities, last the burst count.
constexpr int kFirstCount = 5;
// With eight slots the blocks start at 21, 29, 37 and 45, and the burst count is row 53. The count
// block is twice as wide as the others because each slot has a scalar and a minScalar.
constexpr int kFirstTime = kFirstCount + 2 * kSlots;
constexpr int kFirstCycles = kFirstTime + kSlots;
constexpr int kFirstInterval = kFirstCycles + kSlots;
constexpr int kFirstProbability = kFirstInterval + kSlots;
constexpr int kBurstCountRow = kFirstProbability + kSlots;
constexpr int kEmissionRowCount = kBurstCountRow + 1;
// Stops the build when the layout changes the total: one more slot would add six rows and give 60.
static_assert(kEmissionRowCount == 54, "the emission module has 54 animatable properties");

struct EmissionNames
{
    // Owns the texts that rows points into, so the object must stay in place: a copy's rows would
    // still point to the strings of the first object.
    std::string names[kEmissionRowCount];
    PropertyTableRow rows[kEmissionRowCount];

    EmissionNames()
    {
        const char* fixed[] = {"EmissionModule.enabled", "EmissionModule.rateOverTime.scalar",
                               "EmissionModule.rateOverTime.minScalar", "EmissionModule.rateOverDistance.scalar",
                               "EmissionModule.rateOverDistance.minScalar"};
        for (int i = 0; i < kFirstCount; ++i)
            names[i] = fixed[i];
        auto slot = [](int k) { return "EmissionModule.m_Bursts.Array.data[" + std::to_string(k) + "]."; };
        for (int k = 0; k < kSlots; ++k)
        {
            names[kFirstCount + 2 * k] = slot(k) + "countCurve.scalar";
            names[kFirstCount + 2 * k + 1] = slot(k) + "countCurve.minScalar";
            names[kFirstTime + k] = slot(k) + "time";
            names[kFirstCycles + k] = slot(k) + "cycleCount";
            names[kFirstInterval + k] = slot(k) + "repeatInterval";
            names[kFirstProbability + k] = slot(k) + "probability";
        }
        names[kBurstCountRow] = "EmissionModule.m_BurstCount";
        // Runs after the names are set, because assigning to a string can move its characters and
        // leave an earlier c_str() pointer invalid.
        for (int i = 0; i < kEmissionRowCount; ++i)
            rows[i] = PropertyTableRow{names[i].c_str(), i == 0};
    }
};

const EmissionNames& GetEmissionNames()
{
    // Built on the first call and kept until the program ends, so the name pointers handed out
    // stay valid until then.
    static const EmissionNames names;
    return names;
}

// Finds the curve behind a row, which of its two scalars is meant and the limits for writing. Null
// means the row is not a curve; the output arguments are then unchanged and the caller goes on to
// the other blocks.
MinMaxCurve* EmissionCurve(ParticleSystemEmissionData& data, int index, bool& minScalar, float& low, float& high)
{
    if (index >= 1 && index < kFirstCount)
    {
        // Rows 1 and 3 are the scalars, 2 and 4 the minimums.
        minScalar = index % 2 == 0;
        low = 0.0f, high = 10000000.0f;
        return index <= 2 ? &data.rateOverTime : &data.rateOverDistance;
    }
    if (index >= kFirstCount && index < kFirstTime)
    {
        // Row 8 lies 3 past the start of the block: odd, so minScalar, and 3 / 2 = 1 picks the
        // second slot.
        minScalar = (index - kFirstCount) % 2 == 1;
        low = 0.0f, high = kNoLimit;
        return &data.m_Bursts[(index - kFirstCount) / 2].countCurve;
    }
    return nullptr;
}
} // namespace

void EmissionModulePropertyBindings::AddEntries(std::vector<PropertyBindingEntry>& entries)
{
    AddRows(entries, GetEmissionNames().rows, kEmissionRowCount);
}

float EmissionModulePropertyBindings::GetValue(ParticleSystem& system, int index) const
{
    EmissionModule& module = system.GetModules().emission;
    ParticleSystemEmissionData& data = module.GetEmissionData();
    bool minScalar = false;
    float low = 0, high = 0;
    if (index == 0)
        return property_rules::FromBool(module.enabled);
    if (const MinMaxCurve* curve = EmissionCurve(data, index, minScalar, low, high))
        return minScalar ? curve->minScalar : curve->scalar;
    if (index >= kFirstTime && index < kFirstCycles)
        return data.m_Bursts[index - kFirstTime].time;
    if (index >= kFirstCycles && index < kFirstInterval)
        return static_cast<float>(data.m_Bursts[index - kFirstCycles].cycleCount);
    if (index >= kFirstInterval && index < kFirstProbability)
        return data.m_Bursts[index - kFirstInterval].repeatInterval;
    if (index >= kFirstProbability && index < kBurstCountRow)
        return data.m_Bursts[index - kFirstProbability].probability;
    if (index == kBurstCountRow)
        return static_cast<float>(data.m_BurstCount);
    // An index outside the table reads as 0.
    return 0.0f;
}

void EmissionModulePropertyBindings::SetValue(ParticleSystem& system, int index, float value) const
{
    // The branches below test only the upper end of each block, so a bad index has to be turned
    // away here; one past the table would otherwise be taken for the burst count.
    if (index < 0 || index >= kEmissionRowCount)
        return;
    // Placed after the index check and before the module is touched, so an ignored index causes no
    // sync.
    ParticleSystem::SyncJobs(system, false);
    EmissionModule& module = system.GetModules().emission;
    ParticleSystemEmissionData& data = module.GetEmissionData();
    bool minScalar = false;
    float low = 0, high = 0;
    // The curve branch takes rows 1 to 20, so the comparison with kFirstCycles that follows it
    // means rows 21 to 28.
    if (index == 0)
        module.enabled = property_rules::IsOn(value);
    else if (MinMaxCurve* curve = EmissionCurve(data, index, minScalar, low, high))
        property_rules::WriteCurveScalar(*curve, minScalar, value, low, high);
    else if (index < kFirstCycles)
        data.m_Bursts[index - kFirstTime].time = property_rules::Clamp(value, 0.0f, kNoLimit);
    else if (index < kFirstInterval)
    {
        // A negative number becomes 0, which repeats without end.
        const int32_t cycles = property_rules::ToInt(value);
        data.m_Bursts[index - kFirstCycles].cycleCount = cycles < 0 ? 0 : cycles;
    }
    else if (index < kFirstProbability)
        data.m_Bursts[index - kFirstInterval].repeatInterval = property_rules::Clamp(value, 0.0001f, kNoLimit);
    else if (index < kBurstCountRow)
        data.m_Bursts[index - kFirstProbability].probability = property_rules::Clamp(value, 0.0f, 1.0f);
    else
    {
        // The count is the end of the slots in use and must not pass the array: 12 becomes 8, and
        // -3 becomes 0.
        const int32_t count = property_rules::ToInt(value);
        data.m_BurstCount = count < 0 ? 0 : (count > kSlots ? kSlots : count);
    }
}
