/*
 * Carries script calls into the native particle system: an entry point resolves the script object
 * it is given to a native system or renderer, converts the arguments and forwards to the native
 * methods. Values cross by copy, except particle arrays, which the engine reads and writes in
 * place; both ways rest on the script structs below matching the engine's records byte for byte.
 * The main-module functions get their system from the view's single field instead of a self
 * object. No state is kept here between calls. RegisterParticleSystemBindings ties the functions
 * to their script names, so it has to run before script uses them.
 */
#include "Modules/ParticleSystem/ParticleSystemBindings.h"
#include <algorithm>
#include <cstddef>
#include <cstring>
#include "Modules/ParticleSystem/ParticleDefaultValues.h"
#include "Modules/ParticleSystem/ParticleModulePropertyBindings.h"
#include "Modules/ParticleSystem/ParticleSystem.h"
#include "Modules/ParticleSystem/ParticleSystemRenderer.h"
#include "Modules/ParticleSystem/ScriptMinMaxValues.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Platform/ScriptRuntime/ScriptException.h"
#include "Platform/ScriptRuntime/ScriptObject.h"
#include "Runtime/Scripting/InternalCallRegistration.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "Runtime/Scripting/ScriptingWrapperCreation.h"
#include "Runtime/Scripting/ScriptingObjectArgument.h"
#include "Runtime/Scripting/ScriptingValueArgument.h"
#include "Runtime/ScriptingBackend/Oskrel/ScriptingApi_Oskrel.h"

namespace
{
// The script records as script memory holds them (their layouts are the script side's).
struct ScriptParticle
{
    // The trailing numbers are byte offsets. Three 4-byte floats take 12 bytes, so velocity starts
    // at 12, and the 36 filler bytes from 24 bring rotation to 60.
    Vector3f position;         // 0
    Vector3f velocity;         // 12
    uint8_t unused0[36];       // 24: animated and initial velocity, axis of rotation
    Vector3f rotation;         // 60
    Vector3f angularVelocity;  // 72
    Vector3f startSize;        // 84
    uint8_t startColor[4];     // 96
    uint32_t randomSeed;       // 100
    float remainingLifetime;   // 104
    float startLifetime;       // 108
    uint8_t unused1[12];       // 112: mesh index, emission accumulators
    uint32_t flags;            // 124
};
// The total is flags at 124 plus its 4 bytes. A field added or resized above stops the build here
// instead of shifting script values into neighbouring fields.
static_assert(sizeof(ScriptParticle) == 128 && offsetof(ScriptParticle, startColor) == 96 &&
                  offsetof(ScriptParticle, startLifetime) == 108,
              "the script particle's layout");

// A script's emit request: a full particle followed by byte flags. The flags are bytes rather than
// bools because script memory may hold values other than 0 and 1, which a C++ bool must not;
// ParticleSystem_CUSTOM_Emit_Injected turns them into bools.
struct ScriptEmitParams
{
    // Fills the first 128 bytes, so the first flag lies at 128. Eleven flags and one filler byte
    // then give 140, a multiple of the 4-byte alignment.
    ScriptParticle particle;
    uint8_t positionSet;        // 128
    uint8_t velocitySet;        // 129
    uint8_t axisOfRotationSet;  // 130
    uint8_t rotationSet;        // 131
    uint8_t rotationalSpeedSet; // 132
    uint8_t startSizeSet;       // 133
    uint8_t startColorSet;      // 134
    uint8_t randomSeedSet;      // 135
    uint8_t startLifetimeSet;   // 136
    uint8_t meshIndexSet;       // 137
    uint8_t applyShapeToPosition; // 138
    uint8_t unused1;
};
static_assert(sizeof(ScriptEmitParams) == 140 && offsetof(ScriptEmitParams, startLifetimeSet) == 136,
              "the script emit parameters' layout");

// Throws into script when the object has no native system, so callers use the reference unchecked.
// They call it first, which means a missing system is reported ahead of a bad argument.
ParticleSystem& Self(osk::Object* self)
{
    return *ScriptingObjectArgument<ParticleSystem>(self).GetNativeObjectOrThrow();
}

// The system a main-module view holds: its one field, the system's script object.
ParticleSystem* ModuleSystem(const void* module, bool raise)
{
    // The view arrives as a pointer to its struct, so the object reference is read out of that
    // memory; the pointer is not itself the script object.
    osk::Object* system = ReadScriptValue<osk::Object*>(module);
    ParticleSystem* native = ScriptingObjectArgument<ParticleSystem>(system).GetNativeObject();
    // Callers that pass true dereference the result without a test and rely on the raise not
    // returning. Callers that pass false have to handle null.
    if (native == nullptr && raise)
        Scripting::RaiseNullReferenceException("Do not create your own module instances, get them from a "
                                               "ParticleSystem instance");
    return native;
}

// The script particle and the engine's record share their layout word for word.
ParticleSystemParticle RecordOf(const ScriptParticle& particle)
{
    // Checks the size only. A change to the order of fields in either record has to be made in the
    // other too, since the copy below moves raw bytes.
    static_assert(sizeof(ScriptParticle) == sizeof(ParticleSystemParticle), "one layout");
    ParticleSystemParticle record;
    std::memcpy(&record, &particle, sizeof(record));
    return record;
}

// The script form of a system's value, or of the process-wide default without a system. The
// record goes to script memory; its object references are announced to the collector.
template <class Record>
void WriteRecord(void* target, const Record& record, osk::Object* Record::*first, osk::Object* Record::*second)
{
    // The record is stored first and the barriers follow on the fields in script memory, because
    // the collector needs the address where a reference finally lies, not that of the local copy.
    // The member pointers let one template serve curves and gradients, whose reference fields have
    // different names.
    WriteScriptValue(target, record);
    Record* written = static_cast<Record*>(target);
    osk::WriteBarrier(&(written->*first), written->*first);
    osk::WriteBarrier(&(written->*second), written->*second);
}

void WriteCurve(void* target, const MinMaxCurve* curve)
{
    // A null curve selects the default, so the target is filled in either case.
    const ScriptMinMaxCurve record = (curve != nullptr ? *curve : GetDefaultMinMaxCurve()).ConvertToScript();
    WriteRecord(target, record, &ScriptMinMaxCurve::curveMin, &ScriptMinMaxCurve::curveMax);
}

void WriteGradient(void* target, const MinMaxGradient* gradient)
{
    const ScriptMinMaxGradient record = (gradient != nullptr ? *gradient : GetDefaultMinMaxGradient()).ConvertToScript();
    WriteRecord(target, record, &ScriptMinMaxGradient::gradientMin, &ScriptMinMaxGradient::gradientMax);
}
} // namespace

void ParticleSystem_CUSTOM_Play(osk::Object* self, ScriptingBool withChildren)
{
    Self(self).Play(withChildren != 0);
}

void ParticleSystem_CUSTOM_Stop(osk::Object* self, ScriptingBool withChildren, int32_t stopBehavior)
{
    ParticleSystem& system = Self(self);
    // Only 0 selects clearing. A number outside the enum, such as 7 or -1, becomes kStopEmitting,
    // so an unknown value cannot wipe the live particles.
    system.Stop(withChildren != 0, stopBehavior == ParticleSystem::kStopEmittingAndClear
                                       ? ParticleSystem::kStopEmittingAndClear
                                       : ParticleSystem::kStopEmitting);
}

void ParticleSystem_CUSTOM_Clear(osk::Object* self, ScriptingBool withChildren)
{
    Self(self).Clear(withChildren != 0);
}

void ParticleSystem_CUSTOM_Emit_Internal(osk::Object* self, int32_t count)
{
    // The count needs no check here, as Emit adds nothing for a count below 1.
    Self(self).Emit(count);
}

void ParticleSystem_CUSTOM_Emit_Injected(osk::Object* self, const void* emitParams, int32_t count)
{
    ParticleSystem& system = Self(self);
    const ScriptEmitParams params = ReadScriptValue<ScriptEmitParams>(emitParams);
    ParticleEmitParams request;
    // The whole particle is copied, including values the script did not give; the flags decide
    // which ones count. With only startSizeSet nonzero, the size comes from this record and the
    // lifetime from the system's settings.
    request.particle = RecordOf(params.particle);
    request.positionSet = params.positionSet != 0;
    request.velocitySet = params.velocitySet != 0;
    request.axisOfRotationSet = params.axisOfRotationSet != 0;
    request.rotationSet = params.rotationSet != 0;
    request.rotationalSpeedSet = params.rotationalSpeedSet != 0;
    request.startSizeSet = params.startSizeSet != 0;
    request.startColorSet = params.startColorSet != 0;
    request.randomSeedSet = params.randomSeedSet != 0;
    request.startLifetimeSet = params.startLifetimeSet != 0;
    request.meshIndexSet = params.meshIndexSet != 0;
    request.applyShapeToPosition = params.applyShapeToPosition != 0;
    system.EmitParticlesExternal(request, count);
}

void ParticleSystem_CUSTOM_EmitOld_Internal(osk::Object* self, const void* particle)
{
    ParticleSystem& system = Self(self);
    // There are no flags and no count in this form: one particle is added with its fields as they
    // stand, so a zero is used as zero and not replaced by a setting.
    system.EmitParticleExternal(RecordOf(ReadScriptValue<ScriptParticle>(particle)));
}

int32_t ParticleSystem_Get_Custom_PropParticleCount(osk::Object* self)
{
    ParticleSystem& system = Self(self);
    // The update job can add and remove particles, so it has to finish before the count is read.
    ParticleSystem::SyncJobs(system, false);
    return system.GetParticleCount();
}

ScriptingBool ParticleSystem_Get_Custom_PropIsPlaying(osk::Object* self)
{
    ParticleSystem& system = Self(self);
    ParticleSystem::SyncJobs(system, false);
    return system.IsPlaying() ? 1 : 0;
}

// The script array's particles: the records the engine reads and writes, 128 bytes each.
static ParticleSystemParticle* ArrayParticles(osk::Array* particles)
{
    // Equal sizes keep the elements aligned when the array is indexed with the engine's type:
    // element 3 starts at byte 384 in both views.
    static_assert(sizeof(ScriptParticle) == sizeof(ParticleSystemParticle), "one layout");
    return osk::ArrayElements<ParticleSystemParticle>(particles);
}

int32_t ParticleSystem_CUSTOM_GetParticles(osk::Object* self, osk::Array* particles, int32_t size, int32_t offset)
{
    ParticleSystem& system = Self(self);
    if (particles == nullptr)
        Scripting::RaiseException(Scripting::CreateArgumentNullException("particles"));
    // The length is pointer-sized. Capping it at 1 << 30 before the cast keeps it within int,
    // where a larger one could turn negative.
    const int capacity = static_cast<int>(std::min<uintptr_t>(particles->length, 1u << 30));
    // A negative size asks for all particles from the offset, and capacity still bounds the copy:
    // with 250 live particles, an array of 100 and size -1 at offset 0, at most 100 are written.
    return system.GetParticles(ArrayParticles(particles), capacity, size, offset);
}

void ParticleSystem_CUSTOM_SetParticles(osk::Object* self, osk::Array* particles, int32_t size, int32_t offset)
{
    ParticleSystem& system = Self(self);
    if (particles == nullptr)
        Scripting::RaiseException(Scripting::CreateArgumentNullException("particles"));
    const int length = static_cast<int>(std::min<uintptr_t>(particles->length, 1u << 30));
    // Stops the call before any particle changes; offset 0 replaces the whole set and later
    // offsets replace part of it, so a negative one has no meaning.
    if (offset < 0)
        Scripting::RaiseArgumentException("The offset %d lies before the particles", offset);
    // For an array of 50, size -1 gives 50, 80 is cut to 50 and 20 stays 20, so nothing past the
    // array's end is read.
    system.SetParticles(ArrayParticles(particles), size < 0 ? length : std::min(size, length), offset);
}

void MainModule_CUSTOM_get_startLifetime_Injected(const void* module, void* curve)
{
    // Reading does not raise: a view without a live system yields the default curve.
    const ParticleSystem* system = ModuleSystem(module, false);
    WriteCurve(curve, system != nullptr ? &system->GetStartLifetime() : nullptr);
}

void MainModule_CUSTOM_get_startSize_Injected(const void* module, void* curve)
{
    const ParticleSystem* system = ModuleSystem(module, false);
    WriteCurve(curve, system != nullptr ? &system->GetStartSize() : nullptr);
}

void MainModule_CUSTOM_get_startColor_Injected(const void* module, void* gradient)
{
    const ParticleSystem* system = ModuleSystem(module, false);
    WriteGradient(gradient, system != nullptr ? &system->GetStartColor() : nullptr);
}

void MainModule_CUSTOM_set_playOnAwake_Injected(const void* module, ScriptingBool value)
{
    // Unlike the getters, a write has no default to fall back on, so a view without a system
    // raises before the call is made.
    ModuleSystem(module, true)->SetPlayOnAwake(value != 0);
}

// The renderer's meshes into the script array: the first n elements (n the smaller of the array's
// length and the meshes the renderer resolves) become its meshes, in slot order; the others keep
// theirs.
int32_t ParticleSystemRenderer_CUSTOM_GetMeshes(osk::Object* self, osk::Array* meshes)
{
    ParticleSystemRenderer& renderer = *ScriptingObjectArgument<ParticleSystemRenderer>(self).GetNativeObjectOrThrow();
    if (meshes == nullptr)
        Scripting::RaiseException(Scripting::CreateArgumentNullException("meshes"));
    osk::Object** elements = osk::ArrayElements<osk::Object*>(meshes);
    const size_t length = meshes->length;
    // Holds one id per element, 0 for an empty one. Ids are used so that no script reference sits
    // in native heap memory, where the collector may not look for it.
    dynamic_array<int32_t> ids(kMemTempAlloc);
    ids.reserve(length);
    for (size_t i = 0; i < length; ++i)
        ids.push_back(elements[i] != nullptr ? Scripting::GetInstanceIDFromScriptingWrapper(elements[i]) : 0);
    // Slots that resolve, packed: a renderer with meshes in slots 0 and 2 gives both.
    const size_t n = std::min<size_t>(length, size_t(renderer.GetMeshCount()));
    // k advances only when a slot resolves. With meshes in slots 0 and 2 and an array of three,
    // ids[0] comes from slot 0, ids[1] from slot 2, and ids[2] keeps the id read above.
    size_t k = 0;
    for (int slot = 0; slot < 4 && k < n; ++slot)
        if (Mesh* mesh = renderer.GetMeshReference(slot))
            ids[k++] = mesh->GetInstanceID();
    // Runs over the full array, so elements from n on are rewritten from their own ids, and empty
    // ones stay null.
    for (size_t i = 0; i < length; ++i)
    {
        osk::Object* wrapper = ids[i] != 0 ? Scripting::GetScriptingWrapperForInstanceID(ids[i]).Get() : nullptr;
        osk::StoreReference(&elements[i], wrapper);
    }
    // Tells script how many leading elements hold the renderer's meshes; this can be less than the
    // array's length.
    return int32_t(n);
}

// Pairs script method names with their functions. A name must match the script declaration
// exactly, with a nested type written after a slash, and a new entry point needs a row here before
// script can call it.
void RegisterParticleSystemBindings()
{
    const InternalCallEntry bindings[] = {
        MakeInternalCallEntry("TevraEngine.ParticleSystem::Play", &ParticleSystem_CUSTOM_Play),
        MakeInternalCallEntry("TevraEngine.ParticleSystemRenderer::GetMeshes", &ParticleSystemRenderer_CUSTOM_GetMeshes),
        MakeInternalCallEntry("TevraEngine.ParticleSystem::Stop", &ParticleSystem_CUSTOM_Stop),
        MakeInternalCallEntry("TevraEngine.ParticleSystem::Clear", &ParticleSystem_CUSTOM_Clear),
        MakeInternalCallEntry("TevraEngine.ParticleSystem::Emit_Internal", &ParticleSystem_CUSTOM_Emit_Internal),
        MakeInternalCallEntry("TevraEngine.ParticleSystem::Emit_Injected", &ParticleSystem_CUSTOM_Emit_Injected),
        MakeInternalCallEntry("TevraEngine.ParticleSystem::EmitOld_Internal", &ParticleSystem_CUSTOM_EmitOld_Internal),
        MakeInternalCallEntry("TevraEngine.ParticleSystem::get_particleCount", &ParticleSystem_Get_Custom_PropParticleCount),
        MakeInternalCallEntry("TevraEngine.ParticleSystem::get_isPlaying", &ParticleSystem_Get_Custom_PropIsPlaying),
        MakeInternalCallEntry("TevraEngine.ParticleSystem::GetParticles", &ParticleSystem_CUSTOM_GetParticles),
        MakeInternalCallEntry("TevraEngine.ParticleSystem::SetParticles", &ParticleSystem_CUSTOM_SetParticles),
        MakeInternalCallEntry("TevraEngine.ParticleSystem/MainModule::get_startLifetime_Injected",
                              &MainModule_CUSTOM_get_startLifetime_Injected),
        MakeInternalCallEntry("TevraEngine.ParticleSystem/MainModule::get_startSize_Injected",
                              &MainModule_CUSTOM_get_startSize_Injected),
        MakeInternalCallEntry("TevraEngine.ParticleSystem/MainModule::get_startColor_Injected",
                              &MainModule_CUSTOM_get_startColor_Injected),
        MakeInternalCallEntry("TevraEngine.ParticleSystem/MainModule::set_playOnAwake_Injected",
                              &MainModule_CUSTOM_set_playOnAwake_Injected),
    };
    for (const InternalCallEntry& binding : bindings)
        Scripting::RegisterInternalCall(binding.name, binding.function, binding.type);
    // The module properties keep their own table, registered the same way, so one call to this
    // function covers both sets.
    for (const InternalCallEntry& binding : GetParticleModulePropertyBindings())
        Scripting::RegisterInternalCall(binding.name, binding.function, binding.type);
}
