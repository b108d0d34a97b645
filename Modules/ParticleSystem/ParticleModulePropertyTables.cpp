/*
 * Builds one table per particle module, tying each property name to the field it reaches in a
 * ParticleSystem's modules and to any limits given for its value. All the work happens in the
 * constructors, which make a run of Bool, Float, Curve, Colors and Range calls on the base table
 * and keep no state of their own. Rows follow the order of those calls, so a row added in the
 * middle shifts the ones after it. The name strings are the lookup side of each row and the field
 * expressions the storage side, so either can change only with the other in mind.
 */
#include "Modules/ParticleSystem/ParticleModulePropertyTables.h"
#include <algorithm>
#include <cmath>
#include "Modules/ParticleSystem/ParticleSystem.h"

namespace
{
constexpr float kPropertyAngleLimit = 1745.3292f; // 100000 degrees in radians
// Caps drag from above and bounds the inherited velocity curve on both sides; the clamped float
// transfer with an upper limit stops at the same 100000.
constexpr float kPropertyLimit = 100000.0f;

} // namespace

ClampVelocityModulePropertyBindings::ClampVelocityModulePropertyBindings()
{
    Bool("ClampVelocityModule.enabled", PARTICLE_FIELD(clampVelocity.enabled));
    // The three axes and the magnitude get a lower bound of 0 and no explicit upper one, unlike
    // drag below.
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
    // Registers eight rows, vector0_0 to vector1_3, with the component running fastest, so the
    // four components of one vector stay together.
    for (int s = 0; s < 2; ++s)
        for (int c = 0; c < 4; ++c)
            Curve("CustomDataModule.vector" + std::to_string(s) + "_" + std::to_string(c),
                  +[](ParticleSystem& system, int arg) -> void* {
                      // The unary plus turns the lambda into a plain function pointer, which
                      // cannot capture s and c, so both travel packed in arg as s * 4 + c. For
                      // vector1_2 arg is 6, and 6 / 4 = 1 with 6 % 4 = 2 leads back to
                      // vector[1][2]. The factor 4 here and in the packing must change together.
                      return &system.GetModules().customData.vector[arg / 4][arg % 4];
                  },
                  -kNoLimit, kNoLimit, s * 4 + c);
    Colors("CustomDataModule.color0", PARTICLE_FIELD(customData.color[0]));
    Colors("CustomDataModule.color1", PARTICLE_FIELD(customData.color[1]));
}

ForceModulePropertyBindings::ForceModulePropertyBindings()
{
    Bool("ForceModule.enabled", PARTICLE_FIELD(force.enabled));
    Curve("ForceModule.x", PARTICLE_FIELD(force.x));
    Curve("ForceModule.y", PARTICLE_FIELD(force.y));
    Curve("ForceModule.z", PARTICLE_FIELD(force.z));
    // While the module is enabled, turning this on makes CanSimulateProcedurally refuse the
    // closed-form update.
    Bool("ForceModule.randomizePerFrame", PARTICLE_FIELD(force.randomizePerFrame));
}

InheritVelocityModulePropertyBindings::InheritVelocityModulePropertyBindings()
{
    Bool("InheritVelocityModule.enabled", PARTICLE_FIELD(inheritVelocity.enabled));
    // The bounds are symmetric, so negative values down to -100000 are accepted as well.
    Curve("InheritVelocityModule.m_Curve", PARTICLE_FIELD(inheritVelocity.m_Curve), -kPropertyLimit, kPropertyLimit);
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
    // This curve fills the place of a z row: CanSimulateProcedurally tests it whenever the module
    // is enabled, but x and y only with separateAxes set.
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
    Bool("TriggerModule.enabled", PARTICLE_FIELD(trigger.enabled));
    // The floor is 0.0001 rather than 0, so a zero or negative value cannot leave the scale at
    // zero; no upper limit is given.
    Float("TriggerModule.radiusScale", PARTICLE_FIELD(trigger.radiusScale), 0.0001f);
}

VelocityModulePropertyBindings::VelocityModulePropertyBindings()
{
    Bool("VelocityModule.enabled", PARTICLE_FIELD(velocity.enabled));
    Curve("VelocityModule.x", PARTICLE_FIELD(velocity.x));
    Curve("VelocityModule.y", PARTICLE_FIELD(velocity.y));
    Curve("VelocityModule.z", PARTICLE_FIELD(velocity.z));
    // In an enabled module, a non-zero scalar in an orbital curve or in radial makes
    // CanSimulateProcedurally return false, so changing these rows can switch a prewarm from the
    // closed form to stepping.
    Curve("VelocityModule.orbitalX", PARTICLE_FIELD(velocity.orbitalX));
    Curve("VelocityModule.orbitalY", PARTICLE_FIELD(velocity.orbitalY));
    Curve("VelocityModule.orbitalZ", PARTICLE_FIELD(velocity.orbitalZ));
    Curve("VelocityModule.orbitalOffsetX", PARTICLE_FIELD(velocity.orbitalOffsetX));
    Curve("VelocityModule.orbitalOffsetY", PARTICLE_FIELD(velocity.orbitalOffsetY));
    Curve("VelocityModule.orbitalOffsetZ", PARTICLE_FIELD(velocity.orbitalOffsetZ));
    Curve("VelocityModule.radial", PARTICLE_FIELD(velocity.radial));
    Curve("VelocityModule.speedModifier", PARTICLE_FIELD(velocity.speedModifier));
}
