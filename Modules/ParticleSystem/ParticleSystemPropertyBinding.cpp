#include "Modules/ParticleSystem/ParticleSystemPropertyBinding.h"
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>
#include "Modules/ParticleSystem/Modules/ShapeModule/ShapeModuleProperties.h"
#include "Modules/ParticleSystem/ParticleSystem.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Animation/AnimationBinding.h"
#include "Runtime/Animation/IAnimation.h"
#include "Runtime/BaseClasses/ModuleInterfaces.h"
#include "Runtime/Animation/GenericPropertyBinding.h"

namespace
{
// What a property row reads and writes.
enum class Field : uint8_t
{
    kCurveScalar,    // target: curve id
    kCurveMinScalar, // target: curve id
    kColor,          // target: 0 min colour, 1 max colour; component r, g, b, a
    kEnabled,        // target: module in stored order
    kLooping,
    kSimulationSpeed,
    kStartDelay,
    kRandomizeRotationDirection,
    kBurstTime,      // target: burst slot
    kBurstCycleCount,
    kBurstRepeatInterval,
    kBurstProbability,
    kBurstCount,
    kShape, // target: the shape module's property
};

struct Row
{
    uint32_t key;
    Field field;
    uint8_t target;
    uint8_t component;
    float low;
    float high;
    bool isBool;
};

constexpr float kNoLimit = INFINITY;
constexpr int kFirstBurstCurve = 11;

MinMaxCurve& CurveOf(ParticleSystem& system, int id)
{
    InitialModule& initial = system.GetModules().initial;
    ParticleSystemEmissionData& emission = system.GetModules().emission.GetEmissionData();
    switch (id)
    {
    case 0: return initial.startLifetime;
    case 1: return initial.startSpeed;
    case 2: return initial.startSize;
    case 3: return initial.startSizeY;
    case 4: return initial.startSizeZ;
    case 5: return initial.startRotationX;
    case 6: return initial.startRotationY;
    case 7: return initial.startRotation;
    case 8: return initial.gravityModifier;
    case 9: return emission.rateOverTime;
    case 10: return emission.rateOverDistance;
    default: return emission.m_Bursts[std::clamp(id - kFirstBurstCurve, 0, 7)].countCurve;
    }
}

bool* EnabledOf(ParticleSystem& system, int module)
{
    bool* found = nullptr;
    int index = 0;
    system.GetModules().ForEachInStoredOrder([&](auto& each) {
        if (index++ == module)
            found = &each.enabled;
    });
    return found;
}

class ParticleSystemPropertyBinding : public IAnimationBinding
{
public:
    ParticleSystemPropertyBinding()
    {
        const char* curves[] = {"InitialModule.startLifetime", "InitialModule.startSpeed", "InitialModule.startSize",
                                "InitialModule.startSizeY", "InitialModule.startSizeZ", "InitialModule.startRotationX",
                                "InitialModule.startRotationY", "InitialModule.startRotation",
                                "InitialModule.gravityModifier", "EmissionModule.rateOverTime",
                                "EmissionModule.rateOverDistance"};
        const float lows[] = {0.0001f, -100000.0f, 0.0f, 0.0f, 0.0f, -1745.3292f, -1745.3292f, -1745.3292f,
                              -100000.0f, 0.0f, 0.0f};
        const float highs[] = {kNoLimit, 100000.0f, 100000.0f, 100000.0f, 100000.0f, 1745.3292f, 1745.3292f,
                               1745.3292f, 100000.0f, 10000000.0f, 10000000.0f};
        Add("looping", Field::kLooping, 0, 0, 0, 0, true);
        Add("simulationSpeed", Field::kSimulationSpeed, 0, 0, 0.0f, 100.0f);
        Add("startDelay", Field::kStartDelay, 0, 0, 0.0f, kNoLimit);
        for (int id = 0; id < 11; ++id)
        {
            Add(std::string(curves[id]) + ".scalar", Field::kCurveScalar, id, 0, lows[id], highs[id]);
            Add(std::string(curves[id]) + ".minScalar", Field::kCurveMinScalar, id, 0, lows[id], highs[id]);
        }
        const char* channels = "rgba";
        for (int which = 0; which < 2; ++which)
            for (int c = 0; c < 4; ++c)
                Add(std::string("InitialModule.startColor.") + (which == 0 ? "minColor." : "maxColor.") + channels[c],
                    Field::kColor, which, c, -kNoLimit, kNoLimit);
        Add("InitialModule.randomizeRotationDirection", Field::kRandomizeRotationDirection, 0, 0, 0.0f, 1.0f);
        Add("EmissionModule.m_BurstCount", Field::kBurstCount, 0, 0, 0.0f, 8.0f);
        for (int slot = 0; slot < 8; ++slot)
        {
            const std::string burst = "EmissionModule.m_Bursts.Array.data[" + std::to_string(slot) + "].";
            Add(burst + "countCurve.scalar", Field::kCurveScalar, kFirstBurstCurve + slot, 0, 0.0f, kNoLimit);
            Add(burst + "countCurve.minScalar", Field::kCurveMinScalar, kFirstBurstCurve + slot, 0, 0.0f, kNoLimit);
            Add(burst + "time", Field::kBurstTime, slot, 0, 0.0f, kNoLimit);
            Add(burst + "cycleCount", Field::kBurstCycleCount, slot, 0, 0.0f, kNoLimit);
            Add(burst + "repeatInterval", Field::kBurstRepeatInterval, slot, 0, 0.0001f, kNoLimit);
            Add(burst + "probability", Field::kBurstProbability, slot, 0, 0.0f, 1.0f);
        }
        for (int i = 0; i < shape_properties::Count(); ++i)
            Add(shape_properties::Name(i), Field::kShape, i, 0, -kNoLimit, kNoLimit, shape_properties::IsBool(i));
        // Every module's switch but the main module's, which is always on.
        ParticleSystemModules names(kMemParticles);
        int module = 0;
        names.ForEachInStoredOrder([&](auto& each) {
            if (module > 0)
                Add(std::string(each.GetTypeString()) + ".enabled", Field::kEnabled, module, 0, 0, 0, true);
            ++module;
        });
        std::sort(m_Rows.begin(), m_Rows.end(), [](const Row& a, const Row& b) {
            return static_cast<int32_t>(a.key) < static_cast<int32_t>(b.key);
        });
    }

    float ReadFloat(const BoundCurve& bound) const override
    {
        ParticleSystem* system = Target(bound);
        return system != nullptr ? GetValue(*system, m_Rows[static_cast<size_t>(bound.propertyIndex)]) : 0.0f;
    }
    void WriteFloat(const BoundCurve& bound, float value) const override
    {
        if (ParticleSystem* system = Target(bound))
            SetValue(*system, m_Rows[static_cast<size_t>(bound.propertyIndex)], value);
    }
    void WriteObjectReference(const BoundCurve&, int32_t) const override {}
    int32_t ReadObjectReference(const BoundCurve&) const override { return 0; }
    bool CreateBinding(const char* attribute, bool, GenericBinding& outBinding) const override
    {
        outBinding.attribute = GenericPropertyNameHash(attribute);
        return Find(outBinding.attribute) >= 0;
    }
    int32_t ResolveBinding(Object& target, const GenericBinding& binding, BoundCurve& outBound) const override
    {
        if (binding.isPPtrCurve != 0 || !target.Is<ParticleSystem>())
            return -1;
        const int index = Find(binding.attribute);
        if (index < 0)
            return -1;
        outBound.targetObject = &target;
        outBound.propertyIndex = index;
        return index;
    }
    core::string NameQuery(Object&, const char*) const override
    {
        return core::string(kMemAnimation);
    }
    core::string PathQuery(const BoundCurve&) const override
    {
        return core::string(kMemAnimation);
    }

    // The property's value type (bool or float), for tests and the sampler.
    bool IsBool(int index) const { return m_Rows[static_cast<size_t>(index)].isBool; }

private:
    void Add(const std::string& name, Field field, int target, int component, float low, float high,
             bool isBool = false)
    {
        m_Rows.push_back(Row{GenericPropertyNameHash(name.c_str()), field, static_cast<uint8_t>(target),
                             static_cast<uint8_t>(component), low, high, isBool});
    }
    // Bisection over the keys in signed order: the first key not below the wanted one, when equal.
    int Find(uint32_t key) const
    {
        const auto it = std::lower_bound(m_Rows.begin(), m_Rows.end(), key, [](const Row& row, uint32_t wanted) {
            return static_cast<int32_t>(row.key) < static_cast<int32_t>(wanted);
        });
        return it != m_Rows.end() && it->key == key ? static_cast<int>(it - m_Rows.begin()) : -1;
    }
    ParticleSystem* Target(const BoundCurve& bound) const
    {
        if (bound.targetObject == nullptr || !bound.targetObject->Is<ParticleSystem>() || bound.propertyIndex < 0 ||
            static_cast<size_t>(bound.propertyIndex) >= m_Rows.size())
            return nullptr;
        return static_cast<ParticleSystem*>(bound.targetObject);
    }

    static float GetValue(ParticleSystem& system, const Row& row)
    {
        ParticleSystemEmissionData& emission = system.GetModules().emission.GetEmissionData();
        const ParticleSystemReadOnlyState& main = system.GetReadOnlyState();
        switch (row.field)
        {
        case Field::kCurveScalar: return CurveOf(system, row.target).scalar;
        case Field::kCurveMinScalar: return CurveOf(system, row.target).minScalar;
        case Field::kColor:
        {
            const ColorRGBAf& c = row.target == 0 ? system.GetModules().initial.startColor.minColor
                                                  : system.GetModules().initial.startColor.maxColor;
            return (&c.r)[row.component];
        }
        case Field::kEnabled:
        {
            const bool* enabled = EnabledOf(system, row.target);
            return enabled != nullptr && *enabled ? 1.0f : 0.0f;
        }
        case Field::kLooping: return main.looping ? 1.0f : 0.0f;
        case Field::kSimulationSpeed: return main.simulationSpeed;
        case Field::kStartDelay: return main.startDelay.scalar;
        case Field::kRandomizeRotationDirection: return system.GetModules().initial.randomizeRotationDirection;
        case Field::kBurstTime: return emission.m_Bursts[row.target].time;
        case Field::kBurstCycleCount: return static_cast<float>(emission.m_Bursts[row.target].cycleCount);
        case Field::kBurstRepeatInterval: return emission.m_Bursts[row.target].repeatInterval;
        case Field::kBurstProbability: return emission.m_Bursts[row.target].probability;
        case Field::kBurstCount: return static_cast<float>(emission.m_BurstCount);
        case Field::kShape: return shape_properties::Get(system.GetModules().shape, row.target);
        }
        return 0.0f;
    }

    static void SetValue(ParticleSystem& system, const Row& row, float value)
    {
        ParticleSystem::SyncJobs(system, false);
        // NaN stays out of every setting.
        if (std::isnan(value))
            return;
        ParticleSystemEmissionData& emission = system.GetModules().emission.GetEmissionData();
        ParticleSystemReadOnlyState& main = system.GetReadOnlyState();
        const float clamped = std::clamp(value, row.low, row.high);
        const bool on = value > 0.001f || value < -0.001f;
        auto toInt = [](float v) { return static_cast<int32_t>(std::clamp(v, -2.0e9f, 2.0e9f)); };
        switch (row.field)
        {
        case Field::kCurveScalar:
        case Field::kCurveMinScalar:
        {
            MinMaxCurve& curve = CurveOf(system, row.target);
            (row.field == Field::kCurveScalar ? curve.scalar : curve.minScalar) = value;
            curve.RebuildOptimized();
            curve.scalar = std::clamp(curve.scalar, row.low, row.high);
            curve.minScalar = std::clamp(curve.minScalar, row.low, row.high);
            curve.RebuildOptimized();
            break;
        }
        case Field::kColor:
        {
            ColorRGBAf& c = row.target == 0 ? system.GetModules().initial.startColor.minColor
                                            : system.GetModules().initial.startColor.maxColor;
            (&c.r)[row.component] = value;
            break;
        }
        case Field::kEnabled:
            if (bool* enabled = EnabledOf(system, row.target))
                *enabled = on;
            break;
        case Field::kLooping: main.looping = on; break;
        case Field::kSimulationSpeed: main.simulationSpeed = clamped; break;
        case Field::kStartDelay:
            main.startDelay.scalar = clamped;
            main.startDelay.RebuildOptimized();
            system.EvaluateStartDelay();
            break;
        case Field::kRandomizeRotationDirection: system.GetModules().initial.randomizeRotationDirection = clamped; break;
        case Field::kBurstTime: emission.m_Bursts[row.target].time = clamped; break;
        case Field::kBurstCycleCount: emission.m_Bursts[row.target].cycleCount = std::max(toInt(value), 0); break;
        case Field::kBurstRepeatInterval: emission.m_Bursts[row.target].repeatInterval = clamped; break;
        case Field::kBurstProbability: emission.m_Bursts[row.target].probability = clamped; break;
        case Field::kBurstCount: emission.m_BurstCount = std::clamp(toInt(value), 0, 8); break;
        case Field::kShape: shape_properties::Set(system.GetModules().shape, row.target, value); break;
        }
    }

    std::vector<Row> m_Rows;
};

ParticleSystemPropertyBinding* s_Binding = nullptr;
} // namespace

void RegisterParticleSystemAnimationBinding()
{
    IAnimation* animation = GetAnimationInterface();
    if (animation == nullptr || s_Binding != nullptr)
        return;
    s_Binding = TEVRA_NEW(ParticleSystemPropertyBinding, kMemParticles)();
    animation->RegisterBinding(TypeOf<ParticleSystem>(), kParticleSystemPropertyBinding, s_Binding);
}

void UnregisterParticleSystemAnimationBinding()
{
    if (s_Binding == nullptr)
        return;
    TEVRA_DELETE(s_Binding, kMemParticles);
    s_Binding = nullptr;
}

IAnimationBinding* GetParticleSystemAnimationBinding()
{
    return s_Binding;
}
