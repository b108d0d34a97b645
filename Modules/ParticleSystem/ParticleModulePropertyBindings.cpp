#include "Modules/ParticleSystem/ParticleModulePropertyBindings.h"
#include <algorithm>
#include <type_traits>
#include "Modules/ParticleSystem/ParticleModuleTransfer.h"
#include "Modules/ParticleSystem/ParticleSystem.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingBindingTypes.h"
#include "Runtime/Scripting/ScriptingObjectArgument.h"
#include "Runtime/Scripting/ScriptingValueArgument.h"
#include "Runtime/ScriptingBackend/Oskrel/ScriptingApi_Oskrel.h"

namespace
{
// The system a module view holds: its one field, the system's script object.
ParticleSystem& ViewedSystem(const void* view)
{
    osk::Object* system = ReadScriptValue<osk::Object*>(view);
    ParticleSystem* native = ScriptingObjectArgument<ParticleSystem>(system).GetNativeObject();
    if (native == nullptr)
        Scripting::RaiseNullReferenceException("Do not create your own module instances, get them from a "
                                               "ParticleSystem instance");
    return *native;
}

// A change waits for the system's update job, which reads the settings.
ParticleSystem& ChangedSystem(const void* view)
{
    ParticleSystem& system = ViewedSystem(view);
    ParticleSystem::SyncJobs(system, false);
    system.GetRuntimeState().settingsDirty = true;
    return system;
}

void KeepShape(ParticleSystem& system)
{
    system.GetModules().shape.ClampSettings();
    system.GetModules().shape.CheckConsistency();
}

void KeepMain(ParticleSystem& system)
{
    system.GetReadOnlyState().ClampFields();
    system.GetModules().initial.CheckConsistency();
    system.GetModules().emission.CheckConsistency(system.GetReadOnlyState().lengthInSec);
}

void KeepEmission(ParticleSystem& system)
{
    ParticleSystemEmissionData& data = system.GetModules().emission.GetEmissionData();
    data.rateOverTime.ClampRate();
    data.rateOverDistance.ClampRate();
    data.m_BurstCount = std::clamp(data.m_BurstCount, 0, int(ParticleSystemEmissionData::kMaxBurstCount));
    data.CheckConsistency(system.GetReadOnlyState().lengthInSec);
}

void KeepTextureSheet(ParticleSystem& system)
{
    UVModule& uv = system.GetModules().uv;
    uv.tilesX = std::max(uv.tilesX, 1);
    uv.tilesY = std::max(uv.tilesY, 1);
    uv.fps = particle_clamp::Within(uv.fps, 0.0001f, 100000.0f);
    uv.cycles = particle_clamp::Within(uv.cycles, 0.0001f, 100000.0f);
    uv.CheckConsistency();
}

void KeepNothing(ParticleSystem&) {}
} // namespace

// One property: its getter and setter bodies under the view's class name. Field is an
// expression of `s`, the viewed system; Keep puts the module back in range after a write.
#define PARTICLE_PROPERTY(View, Property, Type, Field, Keep)                                                   \
    MakeInternalCallEntry("TevraEngine.ParticleSystem/" View "::get_" Property "_Injected",                    \
                          +[](const void* view) -> Type {                                                       \
                              ParticleSystem& s = ViewedSystem(view);                                           \
                              return static_cast<Type>(Field);                                                 \
                          }),                                                                                   \
        MakeInternalCallEntry("TevraEngine.ParticleSystem/" View "::set_" Property "_Injected",                \
                              +[](const void* view, Type value) {                                               \
                                  ParticleSystem& s = ChangedSystem(view);                                      \
                                  Field = static_cast<std::remove_reference_t<decltype(Field)>>(value);         \
                                  Keep(s);                                                                     \
                              })
#define PARTICLE_BOOL_PROPERTY(View, Property, Field, Keep)                                                    \
    MakeInternalCallEntry("TevraEngine.ParticleSystem/" View "::get_" Property "_Injected",                    \
                          +[](const void* view) -> ScriptingBool {                                              \
                              ParticleSystem& s = ViewedSystem(view);                                           \
                              return (Field) ? 1 : 0;                                                           \
                          }),                                                                                   \
        MakeInternalCallEntry("TevraEngine.ParticleSystem/" View "::set_" Property "_Injected",                \
                              +[](const void* view, ScriptingBool value) {                                      \
                                  ParticleSystem& s = ChangedSystem(view);                                      \
                                  Field = value != 0;                                                           \
                                  Keep(s);                                                                     \
                              })
#define PARTICLE_VECTOR_PROPERTY(View, Property, Field, Keep)                                                  \
    MakeInternalCallEntry("TevraEngine.ParticleSystem/" View "::get_" Property "_Injected",                    \
                          +[](const void* view, void* out) {                                                    \
                              ParticleSystem& s = ViewedSystem(view);                                           \
                              WriteScriptValue(out, Vector3f(Field));                                          \
                          }),                                                                                   \
        MakeInternalCallEntry("TevraEngine.ParticleSystem/" View "::set_" Property "_Injected",                \
                              +[](const void* view, const void* value) {                                        \
                                  ParticleSystem& s = ChangedSystem(view);                                      \
                                  Field = ReadScriptValue<Vector3f>(value);                                     \
                                  Keep(s);                                                                     \
                              })

std::span<const InternalCallEntry> GetParticleModulePropertyBindings()
{
    static const InternalCallEntry kBindings[] = {
        // Main settings.
        PARTICLE_PROPERTY("MainModule", "duration", float, s.GetReadOnlyState().lengthInSec, KeepMain),
        PARTICLE_BOOL_PROPERTY("MainModule", "loop", s.GetReadOnlyState().looping, KeepMain),
        PARTICLE_BOOL_PROPERTY("MainModule", "prewarm", s.GetReadOnlyState().prewarm, KeepMain),
        PARTICLE_PROPERTY("MainModule", "simulationSpeed", float, s.GetReadOnlyState().simulationSpeed, KeepMain),
        PARTICLE_PROPERTY("MainModule", "maxParticles", int32_t, s.GetModules().initial.maxNumParticles, KeepMain),
        PARTICLE_PROPERTY("MainModule", "startDelayMultiplier", float, s.GetReadOnlyState().startDelay.scalar,
                          KeepMain),
        PARTICLE_PROPERTY("MainModule", "startLifetimeMultiplier", float, s.GetModules().initial.startLifetime.scalar,
                          KeepMain),
        PARTICLE_PROPERTY("MainModule", "startSpeedMultiplier", float, s.GetModules().initial.startSpeed.scalar,
                          KeepMain),
        PARTICLE_PROPERTY("MainModule", "startSizeMultiplier", float, s.GetModules().initial.startSize.scalar,
                          KeepMain),
        PARTICLE_PROPERTY("MainModule", "gravityModifierMultiplier", float,
                          s.GetModules().initial.gravityModifier.scalar, KeepMain),
        // Emission.
        PARTICLE_BOOL_PROPERTY("EmissionModule", "enabled", s.GetModules().emission.enabled, KeepNothing),
        PARTICLE_PROPERTY("EmissionModule", "rateOverTimeMultiplier", float,
                          s.GetModules().emission.GetEmissionData().rateOverTime.scalar, KeepEmission),
        PARTICLE_PROPERTY("EmissionModule", "rateOverDistanceMultiplier", float,
                          s.GetModules().emission.GetEmissionData().rateOverDistance.scalar, KeepEmission),
        PARTICLE_PROPERTY("EmissionModule", "burstCount", int32_t, s.GetModules().emission.GetEmissionData().m_BurstCount,
                          KeepEmission),
        // Shape.
        PARTICLE_BOOL_PROPERTY("ShapeModule", "enabled", s.GetModules().shape.enabled, KeepNothing),
        PARTICLE_PROPERTY("ShapeModule", "shapeType", int32_t, s.GetModules().shape.type, KeepShape),
        PARTICLE_PROPERTY("ShapeModule", "radius", float, s.GetModules().shape.radius.value, KeepShape),
        PARTICLE_PROPERTY("ShapeModule", "radiusMode", int32_t, s.GetModules().shape.radius.mode, KeepShape),
        PARTICLE_PROPERTY("ShapeModule", "radiusSpread", float, s.GetModules().shape.radius.spread, KeepShape),
        PARTICLE_PROPERTY("ShapeModule", "radiusSpeedMultiplier", float, s.GetModules().shape.radius.speed.scalar,
                          KeepShape),
        PARTICLE_PROPERTY("ShapeModule", "radiusThickness", float, s.GetModules().shape.radiusThickness, KeepShape),
        PARTICLE_PROPERTY("ShapeModule", "angle", float, s.GetModules().shape.angle, KeepShape),
        PARTICLE_PROPERTY("ShapeModule", "length", float, s.GetModules().shape.length, KeepShape),
        PARTICLE_PROPERTY("ShapeModule", "arc", float, s.GetModules().shape.arc.value, KeepShape),
        PARTICLE_PROPERTY("ShapeModule", "arcMode", int32_t, s.GetModules().shape.arc.mode, KeepShape),
        PARTICLE_PROPERTY("ShapeModule", "arcSpread", float, s.GetModules().shape.arc.spread, KeepShape),
        PARTICLE_PROPERTY("ShapeModule", "arcSpeedMultiplier", float, s.GetModules().shape.arc.speed.scalar,
                          KeepShape),
        PARTICLE_PROPERTY("ShapeModule", "donutRadius", float, s.GetModules().shape.donutRadius, KeepShape),
        PARTICLE_VECTOR_PROPERTY("ShapeModule", "boxThickness", s.GetModules().shape.boxThickness, KeepShape),
        PARTICLE_VECTOR_PROPERTY("ShapeModule", "position", s.GetModules().shape.m_Position, KeepShape),
        PARTICLE_VECTOR_PROPERTY("ShapeModule", "rotation", s.GetModules().shape.m_Rotation, KeepShape),
        PARTICLE_VECTOR_PROPERTY("ShapeModule", "scale", s.GetModules().shape.m_Scale, KeepShape),
        PARTICLE_PROPERTY("ShapeModule", "randomDirectionAmount", float, s.GetModules().shape.randomDirectionAmount,
                          KeepShape),
        PARTICLE_PROPERTY("ShapeModule", "sphericalDirectionAmount", float,
                          s.GetModules().shape.sphericalDirectionAmount, KeepShape),
        PARTICLE_PROPERTY("ShapeModule", "randomPositionAmount", float, s.GetModules().shape.randomPositionAmount,
                          KeepShape),
        PARTICLE_BOOL_PROPERTY("ShapeModule", "alignToDirection", s.GetModules().shape.alignToDirection, KeepShape),
        PARTICLE_PROPERTY("ShapeModule", "meshShapeType", int32_t, s.GetModules().shape.placementMode, KeepShape),
        PARTICLE_PROPERTY("ShapeModule", "meshMaterialIndex", int32_t, s.GetModules().shape.m_MeshMaterialIndex,
                          KeepShape),
        PARTICLE_PROPERTY("ShapeModule", "normalOffset", float, s.GetModules().shape.m_MeshNormalOffset, KeepShape),
        PARTICLE_BOOL_PROPERTY("ShapeModule", "useMeshMaterialIndex", s.GetModules().shape.m_UseMeshMaterialIndex,
                               KeepShape),
        PARTICLE_BOOL_PROPERTY("ShapeModule", "useMeshColors", s.GetModules().shape.m_UseMeshColors, KeepShape),
        PARTICLE_PROPERTY("ShapeModule", "textureClipChannel", int32_t, s.GetModules().shape.m_TextureClipChannel,
                          KeepShape),
        PARTICLE_PROPERTY("ShapeModule", "textureClipThreshold", float, s.GetModules().shape.m_TextureClipThreshold,
                          KeepShape),
        PARTICLE_PROPERTY("ShapeModule", "textureUVChannel", int32_t, s.GetModules().shape.m_TextureUVChannel,
                          KeepShape),
        // Texture sheet.
        PARTICLE_BOOL_PROPERTY("TextureSheetAnimationModule", "enabled", s.GetModules().uv.enabled, KeepNothing),
        PARTICLE_PROPERTY("TextureSheetAnimationModule", "numTilesX", int32_t, s.GetModules().uv.tilesX,
                          KeepTextureSheet),
        PARTICLE_PROPERTY("TextureSheetAnimationModule", "numTilesY", int32_t, s.GetModules().uv.tilesY,
                          KeepTextureSheet),
        PARTICLE_PROPERTY("TextureSheetAnimationModule", "rowIndex", int32_t, s.GetModules().uv.rowIndex,
                          KeepTextureSheet),
        PARTICLE_PROPERTY("TextureSheetAnimationModule", "fps", float, s.GetModules().uv.fps, KeepTextureSheet),
        PARTICLE_PROPERTY("TextureSheetAnimationModule", "cycleCount", float, s.GetModules().uv.cycles,
                          KeepTextureSheet),
        // Sub-emitters.
        PARTICLE_BOOL_PROPERTY("SubEmittersModule", "enabled", s.GetModules().sub.enabled, KeepNothing),
    };
    return kBindings;
}
