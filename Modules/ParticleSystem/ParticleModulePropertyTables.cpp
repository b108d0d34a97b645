#include "Modules/ParticleSystem/ParticleModulePropertyTables.h"
#include <algorithm>
#include <cmath>
#include "Modules/ParticleSystem/ParticleSystem.h"

namespace
{
constexpr float kPropertyAngleLimit = 1745.3292f; // 100000 degrees in radians
constexpr float kPropertyLimit = 100000.0f;

} // namespace

ClampVelocityModulePropertyBindings::ClampVelocityModulePropertyBindings()
{
    Bool("ClampVelocityModule.enabled", PARTICLE_FIELD(clampVelocity.enabled));
    Curve("ClampVelocityModule.x", PARTICLE_FIELD(clampVelocity.x), 0.0f);
    Curve("ClampVelocityModule.y", PARTICLE_FIELD(clampVelocity.y), 0.0f);
    Curve("ClampVelocityModule.z", PARTICLE_FIELD(clampVelocity.z), 0.0f);
    Curve("ClampVelocityModule.magnitude", PARTICLE_FIELD(clampVelocity.magnitude), 0.0f);
    Float("ClampVelocityModule.dampen", PARTICLE_FIELD(clampVelocity.dampen), 0.0f, 1.0f);
    Curve("ClampVelocityModule.drag", PARTICLE_FIELD(clampVelocity.drag), 0.0f, kPropertyLimit);
}

ColorBySpeedModulePropertyBindings::ColorBySpeedModulePropertyBindings() : ParticlePropertyTable(true)
{
    Bool("ColorBySpeedModule.enabled", PARTICLE_FIELD(colorBySpeed.enabled));
    Colors("ColorBySpeedModule.gradient", PARTICLE_FIELD(colorBySpeed.gradient));
    Range("ColorBySpeedModule.range", PARTICLE_FIELD(colorBySpeed.range), 0.0f);
}

ColorModulePropertyBindings::ColorModulePropertyBindings() : ParticlePropertyTable(true)
{
    Bool("ColorModule.enabled", PARTICLE_FIELD(color.enabled));
    Colors("ColorModule.gradient", PARTICLE_FIELD(color.gradient));
}

CustomDataModulePropertyBindings::CustomDataModulePropertyBindings()
{
    Bool("CustomDataModule.enabled", PARTICLE_FIELD(customData.enabled));
    for (int s = 0; s < 2; ++s)
        for (int c = 0; c < 4; ++c)
            Curve("CustomDataModule.vector" + std::to_string(s) + "_" + std::to_string(c),
                  +[](ParticleSystem& system, int arg) -> void* {
                      return &system.GetModules().customData.vector[arg / 4][arg % 4];
                  },
                  -kNoLimit, kNoLimit, s * 4 + c);
    Colors("CustomDataModule.color0", PARTICLE_FIELD(customData.color[0]));
    Colors("CustomDataModule.color1", PARTICLE_FIELD(customData.color[1]));
}

EmissionModulePropertyBindings::EmissionModulePropertyBindings()
{
    Bool("EmissionModule.enabled", PARTICLE_FIELD(emission.enabled));
    Curve("EmissionModule.rateOverTime", PARTICLE_FIELD(emission.GetEmissionData().rateOverTime), 0.0f, 10000000.0f);
    Curve("EmissionModule.rateOverDistance", PARTICLE_FIELD(emission.GetEmissionData().rateOverDistance), 0.0f,
          10000000.0f);
    // The burst slots are written whether or not they lie below the burst count.
    const auto slot = [](int i) { return "EmissionModule.m_Bursts.Array.data[" + std::to_string(i) + "]."; };
    for (int i = 0; i < 8; ++i)
        Curve(slot(i) + "countCurve",
              +[](ParticleSystem& system, int arg) -> void* {
                  return &system.GetModules().emission.GetEmissionData().m_Bursts[arg].countCurve;
              },
              0.0f, kNoLimit, i);
    for (int i = 0; i < 8; ++i)
        Float(slot(i) + "time",
              +[](ParticleSystem& system, int arg) -> void* {
                  return &system.GetModules().emission.GetEmissionData().m_Bursts[arg].time;
              },
              0.0f, kNoLimit, i);
    for (int i = 0; i < 8; ++i)
        Int(slot(i) + "cycleCount",
            +[](ParticleSystem& system, int arg) -> void* {
                return &system.GetModules().emission.GetEmissionData().m_Bursts[arg].cycleCount;
            },
            0.0f, 2.0e9f, i);
    for (int i = 0; i < 8; ++i)
        Float(slot(i) + "repeatInterval",
              +[](ParticleSystem& system, int arg) -> void* {
                  return &system.GetModules().emission.GetEmissionData().m_Bursts[arg].repeatInterval;
              },
              0.0001f, kNoLimit, i);
    for (int i = 0; i < 8; ++i)
        Float(slot(i) + "probability",
              +[](ParticleSystem& system, int arg) -> void* {
                  return &system.GetModules().emission.GetEmissionData().m_Bursts[arg].probability;
              },
              0.0f, 1.0f, i);
    Int("EmissionModule.m_BurstCount", PARTICLE_FIELD(emission.GetEmissionData().m_BurstCount), 0.0f, 8.0f);
}

ForceModulePropertyBindings::ForceModulePropertyBindings()
{
    Bool("ForceModule.enabled", PARTICLE_FIELD(force.enabled));
    Curve("ForceModule.x", PARTICLE_FIELD(force.x));
    Curve("ForceModule.y", PARTICLE_FIELD(force.y));
    Curve("ForceModule.z", PARTICLE_FIELD(force.z));
    Bool("ForceModule.randomizePerFrame", PARTICLE_FIELD(force.randomizePerFrame));
}

InheritVelocityModulePropertyBindings::InheritVelocityModulePropertyBindings()
{
    Bool("InheritVelocityModule.enabled", PARTICLE_FIELD(inheritVelocity.enabled));
    Curve("InheritVelocityModule.m_Curve", PARTICLE_FIELD(inheritVelocity.m_Curve), -kPropertyLimit, kPropertyLimit);
}

InitialModulePropertyBindings::InitialModulePropertyBindings()
{
    // The first three rows are the system's main settings, written through the system.
    Custom(
        "looping", ParticlePropertyType::kBool,
        +[](ParticleSystem& system, int) { return system.GetReadOnlyState().looping ? 1.0f : 0.0f; },
        +[](ParticleSystem& system, int, float v) { system.GetReadOnlyState().looping = v > 0.001f || v < -0.001f; });
    Custom(
        "simulationSpeed", ParticlePropertyType::kFloat,
        +[](ParticleSystem& system, int) { return system.GetReadOnlyState().simulationSpeed; },
        +[](ParticleSystem& system, int, float v) { system.GetReadOnlyState().simulationSpeed = std::clamp(v, 0.0f, 100.0f); });
    Custom(
        "startDelay", ParticlePropertyType::kFloat,
        +[](ParticleSystem& system, int) { return system.GetReadOnlyState().startDelay.scalar; },
        +[](ParticleSystem& system, int, float v) {
            MinMaxCurve& delay = system.GetReadOnlyState().startDelay;
            delay.scalar = v;
            delay.RebuildOptimized();
            system.EvaluateStartDelay();
        });
    Curve("InitialModule.startLifetime", PARTICLE_FIELD(initial.startLifetime), 0.0001f, kNoLimit);
    Curve("InitialModule.startSpeed", PARTICLE_FIELD(initial.startSpeed), -kPropertyLimit, kPropertyLimit);
    Curve("InitialModule.startSize", PARTICLE_FIELD(initial.startSize), 0.0f, kPropertyLimit);
    Curve("InitialModule.startSizeY", PARTICLE_FIELD(initial.startSizeY), 0.0f, kPropertyLimit);
    Curve("InitialModule.startSizeZ", PARTICLE_FIELD(initial.startSizeZ), 0.0f, kPropertyLimit);
    Curve("InitialModule.startRotationX", PARTICLE_FIELD(initial.startRotationX), -kPropertyAngleLimit, kPropertyAngleLimit);
    Curve("InitialModule.startRotationY", PARTICLE_FIELD(initial.startRotationY), -kPropertyAngleLimit, kPropertyAngleLimit);
    Curve("InitialModule.startRotation", PARTICLE_FIELD(initial.startRotation), -kPropertyAngleLimit, kPropertyAngleLimit);
    Colors("InitialModule.startColor", PARTICLE_FIELD(initial.startColor));
    Float("InitialModule.randomizeRotationDirection", PARTICLE_FIELD(initial.randomizeRotationDirection), 0.0f, 1.0f);
    Curve("InitialModule.gravityModifier", PARTICLE_FIELD(initial.gravityModifier), -kPropertyLimit, kPropertyLimit);
}

RotationBySpeedModulePropertyBindings::RotationBySpeedModulePropertyBindings()
{
    Bool("RotationBySpeedModule.enabled", PARTICLE_FIELD(rotationBySpeed.enabled));
    Curve("RotationBySpeedModule.x", PARTICLE_FIELD(rotationBySpeed.x));
    Curve("RotationBySpeedModule.y", PARTICLE_FIELD(rotationBySpeed.y));
    Curve("RotationBySpeedModule.curve", PARTICLE_FIELD(rotationBySpeed.curve));
    Range("RotationBySpeedModule.range", PARTICLE_FIELD(rotationBySpeed.range), 0.0f);
}

RotationModulePropertyBindings::RotationModulePropertyBindings()
{
    Bool("RotationModule.enabled", PARTICLE_FIELD(rotation.enabled));
    Curve("RotationModule.x", PARTICLE_FIELD(rotation.x));
    Curve("RotationModule.y", PARTICLE_FIELD(rotation.y));
    Curve("RotationModule.curve", PARTICLE_FIELD(rotation.curve));
}

SizeBySpeedModulePropertyBindings::SizeBySpeedModulePropertyBindings()
{
    Bool("SizeBySpeedModule.enabled", PARTICLE_FIELD(sizeBySpeed.enabled));
    Curve("SizeBySpeedModule.curve", PARTICLE_FIELD(sizeBySpeed.curve));
    Curve("SizeBySpeedModule.y", PARTICLE_FIELD(sizeBySpeed.y));
    Curve("SizeBySpeedModule.z", PARTICLE_FIELD(sizeBySpeed.z));
    Range("SizeBySpeedModule.range", PARTICLE_FIELD(sizeBySpeed.range), 0.0f);
}

SizeModulePropertyBindings::SizeModulePropertyBindings()
{
    Bool("SizeModule.enabled", PARTICLE_FIELD(size.enabled));
    Curve("SizeModule.curve", PARTICLE_FIELD(size.curve));
    Curve("SizeModule.y", PARTICLE_FIELD(size.y));
    Curve("SizeModule.z", PARTICLE_FIELD(size.z));
}

TriggerModulePropertyBindings::TriggerModulePropertyBindings()
{
    // The trigger's radius scale joins this table with the trigger module's settings.
    Bool("TriggerModule.enabled", PARTICLE_FIELD(trigger.enabled));
}

VelocityModulePropertyBindings::VelocityModulePropertyBindings()
{
    Bool("VelocityModule.enabled", PARTICLE_FIELD(velocity.enabled));
    Curve("VelocityModule.x", PARTICLE_FIELD(velocity.x));
    Curve("VelocityModule.y", PARTICLE_FIELD(velocity.y));
    Curve("VelocityModule.z", PARTICLE_FIELD(velocity.z));
    Curve("VelocityModule.orbitalX", PARTICLE_FIELD(velocity.orbitalX));
    Curve("VelocityModule.orbitalY", PARTICLE_FIELD(velocity.orbitalY));
    Curve("VelocityModule.orbitalZ", PARTICLE_FIELD(velocity.orbitalZ));
    Curve("VelocityModule.orbitalOffsetX", PARTICLE_FIELD(velocity.orbitalOffsetX));
    Curve("VelocityModule.orbitalOffsetY", PARTICLE_FIELD(velocity.orbitalOffsetY));
    Curve("VelocityModule.orbitalOffsetZ", PARTICLE_FIELD(velocity.orbitalOffsetZ));
    Curve("VelocityModule.radial", PARTICLE_FIELD(velocity.radial));
    Curve("VelocityModule.speedModifier", PARTICLE_FIELD(velocity.speedModifier));
}

SwitchOnlyModulePropertyBindings::SwitchOnlyModulePropertyBindings()
{
    Bool("CollisionModule.enabled", PARTICLE_FIELD(collision.enabled));
    Bool("ExternalForcesModule.enabled", PARTICLE_FIELD(externalForces.enabled));
    Bool("LightsModule.enabled", PARTICLE_FIELD(lights.enabled));
    Bool("NoiseModule.enabled", PARTICLE_FIELD(noise.enabled));
    Bool("ShapeModule.enabled", PARTICLE_FIELD(shape.enabled));
    Bool("TrailModule.enabled", PARTICLE_FIELD(trail.enabled));
    Bool("UVModule.enabled", PARTICLE_FIELD(uv.enabled));
}
