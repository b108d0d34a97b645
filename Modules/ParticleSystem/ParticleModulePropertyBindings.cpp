/*
 * Builds the table of native functions behind the script properties of a particle system's module
 * views. Each macro line in the table yields a getter and a setter as plain function pointers
 * under matching names. Getters resolve the system with ViewedSystem and only read; setters go
 * through ChangedSystem, which waits for the update job and marks the settings dirty before the
 * value is written. Properties with a table row are written through that row, while the others are
 * assigned directly and followed by a Keep function that brings the module back in range.
 */
#include "Modules/ParticleSystem/ParticleModulePropertyBindings.h"
#include <algorithm>
#include <type_traits>
#include "Modules/ParticleSystem/ParticleModuleTransfer.h"
#include "Modules/ParticleSystem/ParticleSystem.h"
#include "Modules/ParticleSystem/ParticleSystemPropertyBinding.h"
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
    // view is the address of the script-side struct, not of the system, so the object reference
    // has to be read out of it first. This relies on the struct's layout: a field placed before
    // the reference would be read in its stead.
    osk::Object* system = ReadScriptValue<osk::Object*>(view);
    // A view that a script constructed by itself holds no system; that case ends as a script
    // exception instead of a native null access.
    ParticleSystem* native = ScriptingObjectArgument<ParticleSystem>(system).GetNativeObject();
    if (native == nullptr)
        Scripting::RaiseNullReferenceException("Do not create your own module instances, get them from a "
                                               "ParticleSystem instance");
    // Relies on the raise above leaving the function; if it came back, null would be dereferenced
    // here.
    return *native;
}

// A change waits for the system's update job, which reads the settings.
ParticleSystem& ChangedSystem(const void* view)
{
    // The view is resolved before anything is touched, so a bad one raises without waiting for a
    // job or marking anything dirty.
    ParticleSystem& system = ViewedSystem(view);
    // Has to come before the write: a setter that took its system from ViewedSystem instead could
    // change a field while the job is reading it.
    ParticleSystem::SyncJobs(system, false);
    // Set on each setter call, even when the new value equals the old one, and before the field is
    // written. The table setters depend on it as much as the direct ones, since both kinds get
    // their system from here.
    system.GetRuntimeState().settingsDirty = true;
    return system;
}

// Runs after each direct shape write, such as shapeType or donutRadius. The mode and type fields
// arrive as script integers that the setter casts to the field's type as they come, so the module
// gets to correct them only in this call.
void KeepShape(ParticleSystem& system)
{
    // The clamps go first so that the consistency check works on clamped values.
    system.GetModules().shape.ClampSettings();
    system.GetModules().shape.CheckConsistency();
}

// One function serves duration, prewarm and maxParticles, although the first two live in the
// read-only state and the third in the initial module. Setting one of them therefore runs the
// checks of all the parts below.
void KeepMain(ParticleSystem& system)
{
    // Despite its name, the state returned by GetReadOnlyState is written to: the duration and
    // prewarm setters assign to its fields before this call clamps them.
    system.GetReadOnlyState().ClampFields();
    system.GetModules().initial.CheckConsistency();
    // Emission is checked against the system's duration, so this has to stay after ClampFields, or
    // the check would use a length that is not the one kept. A script that shortens the duration
    // from 5 to 2 gets its emission checked again with the new length, even though it touched no
    // emission property.
    system.GetModules().emission.CheckConsistency(system.GetReadOnlyState().lengthInSec);
}

// The clamps the stored read applies to the fields without a property row.
void KeepTextureSheet(ParticleSystem& system)
{
    // Taken by reference, so the clamps below change the system's own module and not a copy.
    UVModule& uv = system.GetModules().uv;
    // A zero or negative tile count from a script becomes 1, so the sheet keeps at least one tile
    // in each direction: 0 by 4 turns into 1 by 4.
    uv.tilesX = particle_clamp::AtLeast(uv.tilesX, 1);
    uv.tilesY = particle_clamp::AtLeast(uv.tilesY, 1);
    // The cycle count stays positive and bounded: 0 becomes 0.0001, and 1000000 becomes 100000.
    uv.cycles = particle_clamp::Within(uv.cycles, 0.0001f, 100000.0f);
    // rowIndex has no clamp above, although its setter ends in this function too. The check runs
    // last so that it sees the row together with the final tile counts.
    uv.CheckConsistency();
}

// Lets a field without a rule use the same macros, which call Keep unconditionally. The
// sub-emitter switch passes it, since a bool has no range to restore.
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
// The bool form of the macro above: the getter returns exactly 1 or 0, and the setter takes a
// nonzero number as true. Field is pasted as text into both bodies, so it must be an assignable
// expression and must reach the system through s, the local that both bodies declare. The unary
// plus turns each lambda into a plain function pointer, which works only while the lambda captures
// nothing. The setter's order matters: ChangedSystem first, then the assignment, then Keep, which
// has to see the new value.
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

// A property the module's property table has a row for: read and written through that row, so
// a script's value obeys the rule an animated value does. Row is the row's name.
#define PARTICLE_TABLE_PROPERTY(View, Property, Type, Row)                                                     \
    MakeInternalCallEntry("TevraEngine.ParticleSystem/" View "::get_" Property "_Injected",                    \
                          +[](const void* view) -> Type {                                                       \
                              static const uint32_t key = GetParticleSystemPropertyKey(Row);                   \
                              float value = 0.0f;                                                               \
                              GetParticleSystemProperty(ViewedSystem(view), key, value);                        \
                              return static_cast<Type>(value);                                                 \
                          }),                                                                                   \
        MakeInternalCallEntry("TevraEngine.ParticleSystem/" View "::set_" Property "_Injected",                \
                              +[](const void* view, Type value) {                                               \
                                  static const uint32_t key = GetParticleSystemPropertyKey(Row);               \
                                  SetParticleSystemProperty(ChangedSystem(view), key, static_cast<float>(value)); \
                              })
// The property table deals in floats, so a bool is written as 1 or 0, and a value other than 0
// reads as true. The getter's local starts at 0, so the result is false if the lookup writes
// nothing. The key is a function-local static: the row name is resolved on the first call and
// reused afterwards, separately for getter and setter. There is no Keep argument, because the row
// applies its own rule to the written value.
#define PARTICLE_TABLE_BOOL_PROPERTY(View, Property, Row)                                                      \
    MakeInternalCallEntry("TevraEngine.ParticleSystem/" View "::get_" Property "_Injected",                    \
                          +[](const void* view) -> ScriptingBool {                                              \
                              static const uint32_t key = GetParticleSystemPropertyKey(Row);                   \
                              float value = 0.0f;                                                               \
                              GetParticleSystemProperty(ViewedSystem(view), key, value);                        \
                              return value != 0.0f ? 1 : 0;                                                     \
                          }),                                                                                   \
        MakeInternalCallEntry("TevraEngine.ParticleSystem/" View "::set_" Property "_Injected",                \
                              +[](const void* view, ScriptingBool value) {                                      \
                                  static const uint32_t key = GetParticleSystemPropertyKey(Row);               \
                                  SetParticleSystemProperty(ChangedSystem(view), key, value != 0 ? 1.0f : 0.0f); \
                              })
// A vector whose components are the rows Prefix.x, Prefix.y and Prefix.z.
#define PARTICLE_TABLE_VECTOR_PROPERTY(View, Property, Prefix)                                                 \
    MakeInternalCallEntry("TevraEngine.ParticleSystem/" View "::get_" Property "_Injected",                    \
                          +[](const void* view, void* out) {                                                    \
                              static const uint32_t keys[3] = {GetParticleSystemPropertyKey(Prefix ".x"),      \
                                                               GetParticleSystemPropertyKey(Prefix ".y"),      \
                                                               GetParticleSystemPropertyKey(Prefix ".z")};     \
                              ParticleSystem& s = ViewedSystem(view);                                           \
                              Vector3f v(0.0f, 0.0f, 0.0f);                                                     \
                              for (int axis = 0; axis < 3; ++axis)                                              \
                                  GetParticleSystemProperty(s, keys[axis], (&v.x)[axis]);                       \
                              WriteScriptValue(out, v);                                                         \
                          }),                                                                                   \
        MakeInternalCallEntry("TevraEngine.ParticleSystem/" View "::set_" Property "_Injected",                \
                              +[](const void* view, const void* value) {                                        \
                                  static const uint32_t keys[3] = {GetParticleSystemPropertyKey(Prefix ".x"),  \
                                                                   GetParticleSystemPropertyKey(Prefix ".y"),  \
                                                                   GetParticleSystemPropertyKey(Prefix ".z")}; \
                                  ParticleSystem& s = ChangedSystem(view);                                      \
                                  const Vector3f v = ReadScriptValue<Vector3f>(value);                          \
                                  for (int axis = 0; axis < 3; ++axis)                                          \
                                      SetParticleSystemProperty(s, keys[axis], (&v.x)[axis]);                   \
                              })

// The span views a function-local static array, so it stays valid after the return, and callers
// neither own nor free it. The array is set up no later than the first call, and C++ makes that
// initialisation thread-safe.
std::span<const InternalCallEntry> GetParticleModulePropertyBindings()
{
    // To add a property, use a table macro when the module has a row for it, and otherwise a
    // direct macro with the Keep function of its module. The first entry registers names ending in
    // MainModule::get_duration_Injected and MainModule::set_duration_Injected; View and Property
    // must be string literals, because the names are joined by literal concatenation. An int32_t
    // given to a table macro travels as a float, which is exact up to 16777216: 16777217 would
    // arrive as 16777216.
    static const InternalCallEntry kBindings[] = {
        // Main settings; those without a property row keep the rules of the stored settings.
        PARTICLE_PROPERTY("MainModule", "duration", float, s.GetReadOnlyState().lengthInSec, KeepMain),
        PARTICLE_TABLE_BOOL_PROPERTY("MainModule", "loop", "looping"),
        PARTICLE_BOOL_PROPERTY("MainModule", "prewarm", s.GetReadOnlyState().prewarm, KeepMain),
        PARTICLE_TABLE_PROPERTY("MainModule", "simulationSpeed", float, "simulationSpeed"),
        PARTICLE_PROPERTY("MainModule", "maxParticles", int32_t, s.GetModules().initial.maxNumParticles, KeepMain),
        PARTICLE_TABLE_PROPERTY("MainModule", "startDelayMultiplier", float, "startDelay"),
        PARTICLE_TABLE_PROPERTY("MainModule", "startLifetimeMultiplier", float, "InitialModule.startLifetime.scalar"),
        PARTICLE_TABLE_PROPERTY("MainModule", "startSpeedMultiplier", float, "InitialModule.startSpeed.scalar"),
        PARTICLE_TABLE_PROPERTY("MainModule", "startSizeMultiplier", float, "InitialModule.startSize.scalar"),
        PARTICLE_TABLE_PROPERTY("MainModule", "gravityModifierMultiplier", float,
                                "InitialModule.gravityModifier.scalar"),
        // Emission.
        PARTICLE_TABLE_BOOL_PROPERTY("EmissionModule", "enabled", "EmissionModule.enabled"),
        PARTICLE_TABLE_PROPERTY("EmissionModule", "rateOverTimeMultiplier", float,
                                "EmissionModule.rateOverTime.scalar"),
        PARTICLE_TABLE_PROPERTY("EmissionModule", "rateOverDistanceMultiplier", float,
                                "EmissionModule.rateOverDistance.scalar"),
        PARTICLE_TABLE_PROPERTY("EmissionModule", "burstCount", int32_t, "EmissionModule.m_BurstCount"),
        // Shape.
        PARTICLE_TABLE_BOOL_PROPERTY("ShapeModule", "enabled", "ShapeModule.enabled"),
        PARTICLE_PROPERTY("ShapeModule", "shapeType", int32_t, s.GetModules().shape.type, KeepShape),
        PARTICLE_TABLE_PROPERTY("ShapeModule", "radius", float, "ShapeModule.radius.value"),
        PARTICLE_PROPERTY("ShapeModule", "radiusMode", int32_t, s.GetModules().shape.radius.mode, KeepShape),
        PARTICLE_TABLE_PROPERTY("ShapeModule", "radiusSpread", float, "ShapeModule.radius.spread"),
        PARTICLE_TABLE_PROPERTY("ShapeModule", "radiusSpeedMultiplier", float, "ShapeModule.radius.speed.scalar"),
        PARTICLE_TABLE_PROPERTY("ShapeModule", "radiusThickness", float, "ShapeModule.radiusThickness"),
        PARTICLE_TABLE_PROPERTY("ShapeModule", "angle", float, "ShapeModule.angle"),
        PARTICLE_TABLE_PROPERTY("ShapeModule", "length", float, "ShapeModule.length"),
        PARTICLE_TABLE_PROPERTY("ShapeModule", "arc", float, "ShapeModule.arc.value"),
        PARTICLE_PROPERTY("ShapeModule", "arcMode", int32_t, s.GetModules().shape.arc.mode, KeepShape),
        PARTICLE_TABLE_PROPERTY("ShapeModule", "arcSpread", float, "ShapeModule.arc.spread"),
        PARTICLE_TABLE_PROPERTY("ShapeModule", "arcSpeedMultiplier", float, "ShapeModule.arc.speed.scalar"),
        PARTICLE_PROPERTY("ShapeModule", "donutRadius", float, s.GetModules().shape.donutRadius, KeepShape),
        PARTICLE_TABLE_VECTOR_PROPERTY("ShapeModule", "boxThickness", "ShapeModule.boxThickness"),
        PARTICLE_TABLE_VECTOR_PROPERTY("ShapeModule", "position", "ShapeModule.m_Position"),
        PARTICLE_TABLE_VECTOR_PROPERTY("ShapeModule", "rotation", "ShapeModule.m_Rotation"),
        PARTICLE_TABLE_VECTOR_PROPERTY("ShapeModule", "scale", "ShapeModule.m_Scale"),
        PARTICLE_TABLE_PROPERTY("ShapeModule", "randomDirectionAmount", float, "ShapeModule.randomDirectionAmount"),
        PARTICLE_TABLE_PROPERTY("ShapeModule", "sphericalDirectionAmount", float,
                                "ShapeModule.sphericalDirectionAmount"),
        PARTICLE_TABLE_PROPERTY("ShapeModule", "randomPositionAmount", float, "ShapeModule.randomPositionAmount"),
        PARTICLE_TABLE_BOOL_PROPERTY("ShapeModule", "alignToDirection", "ShapeModule.alignToDirection"),
        PARTICLE_PROPERTY("ShapeModule", "meshShapeType", int32_t, s.GetModules().shape.placementMode, KeepShape),
        PARTICLE_TABLE_PROPERTY("ShapeModule", "meshMaterialIndex", int32_t, "ShapeModule.m_MeshMaterialIndex"),
        PARTICLE_TABLE_PROPERTY("ShapeModule", "normalOffset", float, "ShapeModule.m_MeshNormalOffset"),
        PARTICLE_TABLE_BOOL_PROPERTY("ShapeModule", "useMeshMaterialIndex", "ShapeModule.m_UseMeshMaterialIndex"),
        PARTICLE_TABLE_BOOL_PROPERTY("ShapeModule", "useMeshColors", "ShapeModule.m_UseMeshColors"),
        PARTICLE_PROPERTY("ShapeModule", "textureClipChannel", int32_t, s.GetModules().shape.m_TextureClipChannel,
                          KeepShape),
        PARTICLE_TABLE_PROPERTY("ShapeModule", "textureClipThreshold", float, "ShapeModule.m_TextureClipThreshold"),
        PARTICLE_PROPERTY("ShapeModule", "textureUVChannel", int32_t, s.GetModules().shape.m_TextureUVChannel,
                          KeepShape),
        // Texture sheet.
        PARTICLE_TABLE_BOOL_PROPERTY("TextureSheetAnimationModule", "enabled", "UVModule.enabled"),
        PARTICLE_PROPERTY("TextureSheetAnimationModule", "numTilesX", int32_t, s.GetModules().uv.tilesX,
                          KeepTextureSheet),
        PARTICLE_PROPERTY("TextureSheetAnimationModule", "numTilesY", int32_t, s.GetModules().uv.tilesY,
                          KeepTextureSheet),
        PARTICLE_PROPERTY("TextureSheetAnimationModule", "rowIndex", int32_t, s.GetModules().uv.rowIndex,
                          KeepTextureSheet),
        PARTICLE_TABLE_PROPERTY("TextureSheetAnimationModule", "fps", float, "UVModule.fps"),
        PARTICLE_PROPERTY("TextureSheetAnimationModule", "cycleCount", float, s.GetModules().uv.cycles,
                          KeepTextureSheet),
        // Sub-emitters: the module has no property table.
        PARTICLE_BOOL_PROPERTY("SubEmittersModule", "enabled", s.GetModules().sub.enabled, KeepNothing),
    };
    // The span takes its length from the array, which counts functions and not properties: each
    // macro line expands to two entries, the getter first and then the setter.
    return kBindings;
}
