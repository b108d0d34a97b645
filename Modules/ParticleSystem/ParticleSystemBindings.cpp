#include "Modules/ParticleSystem/ParticleSystemBindings.h"
#include <cstddef>
#include <cstring>
#include "Modules/ParticleSystem/ParticleSystem.h"
#include "Platform/ScriptRuntime/ScriptException.h"
#include "Runtime/Scripting/InternalCallRegistration.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingObjectArgument.h"
#include "Runtime/Scripting/ScriptingValueArgument.h"
#include "Runtime/ScriptingBackend/Oskrel/ScriptingApi_Oskrel.h"

namespace
{
// The script records as script memory holds them (their layouts are the script side's).
struct ScriptParticle
{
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
static_assert(sizeof(ScriptParticle) == 128 && offsetof(ScriptParticle, startColor) == 96 &&
                  offsetof(ScriptParticle, startLifetime) == 108,
              "the script particle's layout");

struct ScriptEmitParams
{
    ScriptParticle particle;
    uint8_t positionSet;        // 128
    uint8_t velocitySet;        // 129
    uint8_t unused0[3];         // axis of rotation, rotation, angular velocity
    uint8_t startSizeSet;       // 133
    uint8_t startColorSet;      // 134
    uint8_t randomSeedSet;      // 135
    uint8_t startLifetimeSet;   // 136
    uint8_t unused1[3];         // mesh index, shape on position, padding
};
static_assert(sizeof(ScriptEmitParams) == 140 && offsetof(ScriptEmitParams, startLifetimeSet) == 136,
              "the script emit parameters' layout");

struct ScriptMinMaxCurve
{
    int32_t mode;
    float curveMultiplier;
    void* curveMin;
    void* curveMax;
    float constantMin;
    float constantMax;
};
static_assert(sizeof(ScriptMinMaxCurve) == 32, "the script curve record's layout");

struct ScriptMinMaxGradient
{
    int32_t mode;
    void* gradientMin;
    void* gradientMax;
    ColorRGBAf colorMin;
    ColorRGBAf colorMax;
};
static_assert(sizeof(ScriptMinMaxGradient) == 56, "the script gradient record's layout");

ParticleSystem& Self(osk::Object* self)
{
    return *ScriptingObjectArgument<ParticleSystem>(self).GetNativeObjectOrThrow();
}

// The system a main-module view holds: its one field, the system's script object.
ParticleSystem* ModuleSystem(const void* module, bool raise)
{
    osk::Object* system = ReadScriptValue<osk::Object*>(module);
    ParticleSystem* native = ScriptingObjectArgument<ParticleSystem>(system).GetNativeObject();
    if (native == nullptr && raise)
        Scripting::RaiseNullReferenceException("Do not create your own module instances, get them from a "
                                               "ParticleSystem instance");
    return native;
}

ParticleStart StartOf(const ScriptParticle& particle)
{
    ParticleStart start;
    start.position = particle.position;
    start.velocity = particle.velocity;
    start.size = particle.startSize;
    std::memcpy(start.color, particle.startColor, sizeof(start.color));
    start.lifetime = particle.startLifetime;
    return start;
}

void WriteCurve(void* target, const MinMaxCurve* curve)
{
    ScriptMinMaxCurve record;
    std::memset(&record, 0, sizeof(record));
    if (curve != nullptr)
    {
        record.mode = curve->minMaxState;
        const bool curves = curve->minMaxState == kMinMaxStateCurve || curve->minMaxState == kMinMaxStateTwoCurves;
        record.curveMultiplier = curves ? curve->scalar : 0.0f;
        record.constantMin = curve->GetConstantMin();
        record.constantMax = curve->GetConstantMax();
    }
    WriteScriptValue(target, record);
}
} // namespace

void ParticleSystem_CUSTOM_Play(osk::Object* self, ScriptingBool withChildren)
{
    Self(self).Play(withChildren != 0);
}

void ParticleSystem_CUSTOM_Stop(osk::Object* self, ScriptingBool withChildren, int32_t stopBehavior)
{
    ParticleSystem& system = Self(self);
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
    Self(self).Emit(count, nullptr);
}

void ParticleSystem_CUSTOM_Emit_Injected(osk::Object* self, const void* emitParams, int32_t count)
{
    ParticleSystem& system = Self(self);
    const ScriptEmitParams params = ReadScriptValue<ScriptEmitParams>(emitParams);
    EmitOverrides overrides;
    overrides.values = StartOf(params.particle);
    overrides.position = params.positionSet != 0;
    overrides.velocity = params.velocitySet != 0;
    overrides.size = params.startSizeSet != 0;
    overrides.color = params.startColorSet != 0;
    overrides.lifetime = params.startLifetimeSet != 0;
    system.Emit(count, &overrides);
}

void ParticleSystem_CUSTOM_EmitOld_Internal(osk::Object* self, const void* particle)
{
    ParticleSystem& system = Self(self);
    EmitOverrides overrides;
    overrides.values = StartOf(ReadScriptValue<ScriptParticle>(particle));
    overrides.position = overrides.velocity = overrides.size = overrides.color = overrides.lifetime = true;
    system.Emit(1, &overrides);
}

void MainModule_CUSTOM_get_startLifetime_Injected(const void* module, void* curve)
{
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
    ScriptMinMaxGradient record;
    std::memset(&record, 0, sizeof(record));
    if (system != nullptr)
    {
        const MinMaxGradient& color = system->GetStartColor();
        record.mode = color.minMaxState;
        record.colorMin = color.minColor;
        record.colorMax = color.maxColor;
    }
    WriteScriptValue(gradient, record);
}

void MainModule_CUSTOM_set_playOnAwake_Injected(const void* module, ScriptingBool value)
{
    ModuleSystem(module, true)->SetPlayOnAwake(value != 0);
}

void RegisterParticleSystemBindings()
{
    const InternalCallEntry bindings[] = {
        MakeInternalCallEntry("TevraEngine.ParticleSystem::Play", &ParticleSystem_CUSTOM_Play),
        MakeInternalCallEntry("TevraEngine.ParticleSystem::Stop", &ParticleSystem_CUSTOM_Stop),
        MakeInternalCallEntry("TevraEngine.ParticleSystem::Clear", &ParticleSystem_CUSTOM_Clear),
        MakeInternalCallEntry("TevraEngine.ParticleSystem::Emit_Internal", &ParticleSystem_CUSTOM_Emit_Internal),
        MakeInternalCallEntry("TevraEngine.ParticleSystem::Emit_Injected", &ParticleSystem_CUSTOM_Emit_Injected),
        MakeInternalCallEntry("TevraEngine.ParticleSystem::EmitOld_Internal", &ParticleSystem_CUSTOM_EmitOld_Internal),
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
}
