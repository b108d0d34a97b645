#pragma once
// Internal-call bodies of TevraEngine.ParticleSystem and its main module: play, stop, clear and
// emit (with start-value overrides), the live particles as records, and the start values read as the script records
// MinMaxCurve and MinMaxGradient; and their registration with the scripting host.
#include <cstdint>
#include "Runtime/Scripting/ScriptingBindingTypes.h"

namespace osk
{
struct Array;
struct Object;
}

void ParticleSystem_CUSTOM_Play(osk::Object* self, ScriptingBool withChildren);
void ParticleSystem_CUSTOM_Stop(osk::Object* self, ScriptingBool withChildren, int32_t stopBehavior);
void ParticleSystem_CUSTOM_Clear(osk::Object* self, ScriptingBool withChildren);
void ParticleSystem_CUSTOM_Emit_Internal(osk::Object* self, int32_t count);
void ParticleSystem_CUSTOM_Emit_Injected(osk::Object* self, const void* emitParams, int32_t count);
void ParticleSystem_CUSTOM_EmitOld_Internal(osk::Object* self, const void* particle);
int32_t ParticleSystem_Get_Custom_PropParticleCount(osk::Object* self);
ScriptingBool ParticleSystem_Get_Custom_PropIsPlaying(osk::Object* self);
// Live particles as script Particle records: the number read; written from offset (0: they
// become the live particles).
int32_t ParticleSystem_CUSTOM_GetParticles(osk::Object* self, osk::Array* particles, int32_t size, int32_t offset);
void ParticleSystem_CUSTOM_SetParticles(osk::Object* self, osk::Array* particles, int32_t size, int32_t offset);
void MainModule_CUSTOM_get_startLifetime_Injected(const void* module, void* curve);
void MainModule_CUSTOM_get_startSize_Injected(const void* module, void* curve);
void MainModule_CUSTOM_get_startColor_Injected(const void* module, void* gradient);
void MainModule_CUSTOM_set_playOnAwake_Injected(const void* module, ScriptingBool value);

void RegisterParticleSystemBindings();
