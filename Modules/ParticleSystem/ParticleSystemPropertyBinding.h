#pragma once
// The animation binding of particle systems: animation curves drive a system's numeric settings
// by property name ("EmissionModule.rateOverTime.scalar"), keyed by the name's CRC-32, through
// one property table per module (ParticleSystemModulePropertyBindings.h). Registered
// with the animation binding registry under the custom binding kind of particle systems while
// the particle module runs and the registry exists.
#include <cstddef>
#include <cstdint>

class IAnimationBinding;
struct TypeRecord;
class ParticleSystem;

constexpr int32_t kParticleSystemPropertyBinding = 27;

void RegisterParticleSystemAnimationBinding();
void UnregisterParticleSystemAnimationBinding();
// The registered binding, or null.
IAnimationBinding* GetParticleSystemAnimationBinding();
// The value type ("bool" or "float") of the property of that name; null when none is bound by it
// (or no binding is registered).
const TypeRecord* GetParticleSystemPropertyValueType(const char* name);
// How many properties the binding holds.
size_t GetParticleSystemPropertyCount();

// The tables serve without the animation binding too: the script module views read and write
// the settings that have a property through the same rows, so a script's value obeys the rules
// an animated one does. The key is the CRC-32 of the property's name.
uint32_t GetParticleSystemPropertyKey(const char* name);
// False, leaving value, when no table has the key.
bool GetParticleSystemProperty(ParticleSystem& system, uint32_t key, float& value);
// False when no table has the key or the value is not a number (nothing is written then).
bool SetParticleSystemProperty(ParticleSystem& system, uint32_t key, float value);
