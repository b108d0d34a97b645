/*
 * Emits particles into the scene's shared systems on behalf of other behaviours. Callers get the
 * object from GetInstance and call an Emit overload, which resolves the index through SystemAt,
 * fills in what the caller left out from the system's main module, and passes a full set of values
 * to EmitInto. A bad index is logged and emits nothing. The only shared state is the cached static
 * instance.
 */
#include "Game/Units/Effects/ParticleEmitters.h"
#include <string>
#include "Game/Units/Common/GameImage.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/Object.h"

namespace Game
{
namespace te = TevraEngine;
using te::Color;
using te::ParticleSystem;
using te::Vector3;

namespace
{
// The field is declared as a plain osk::Array, so this supplies the element type, a
// one-dimensional array of ParticleSystem, for its registration.
osk::Class* SystemArrayClass()
{
    return osk::GetArrayClass(ParticleSystem::GetClass(), 1);
}

// Velocity for the overloads that take none: it is passed as an explicit zero, not read from the
// system as size, lifetime and colour are.
const Vector3 kStill{0.0f, 0.0f, 0.0f};
} // namespace

// Filled on the first GetInstance call and kept until the object it points to is gone.
ParticleEmitters* ParticleEmitters::instance = nullptr;

void ParticleEmitters::Ctor()
{
    te::ScriptBehaviour::Ctor(this);
}

ParticleEmitters* ParticleEmitters::GetInstance()
{
    // The scene search is costly, so it runs only when the cached object fails the engine's own
    // check, which a plain pointer comparison would not replace. While no emitters exist, each
    // call searches again.
    if (!te::Object::op_Implicit(instance))
        osk::StoreReference(&instance, te::Object::FindObjectOfType<ParticleEmitters>());
    // Checked again because the search may have found nothing; callers then get a plain null, not
    // a stale pointer.
    return te::Object::op_Implicit(instance) ? instance : nullptr;
}

// The common end of all Emit overloads. It is static and uses only its arguments, so it also works
// for a system outside the systems array.
void ParticleEmitters::EmitInto(ParticleSystem* system, int32_t count, Vector3 position, Vector3 velocity, float size,
                                float lifetime, Color colour)
{
    // SystemAt has already checked systems that come through Emit; this covers direct calls.
    if (!te::Object::op_Implicit(system))
        return;
    te::ParticleSystemEmitParams params{};
    te::ParticleSystemEmitParams::set_position(&params, position);
    te::ParticleSystemEmitParams::set_velocity(&params, velocity);
    te::ParticleSystemEmitParams::set_startSize(&params, size);
    te::ParticleSystemEmitParams::set_startLifetime(&params, lifetime);
    // The emit parameters hold a Color32, with 8 bits a channel, so the float colour is converted
    // first.
    te::ParticleSystemEmitParams::set_startColor(&params, te::Color32::FromColor(colour));
    // One set of parameters serves the whole count, so all particles of a call share the same
    // position, velocity, size, lifetime and colour.
    ParticleSystem::EmitWithParams(system, params, count);
}

ParticleSystem* ParticleEmitters::SystemAt(int32_t index)
{
    ParticleSystem* system = nullptr;
    // With three systems, indices 0 to 2 are read, while -1 and 3 leave the pointer null and fall
    // through to the log. The sign is tested before the cast to unsigned.
    if (systems != nullptr && index >= 0 && static_cast<uint64_t>(index) < systems->length)
        system = osk::ArrayElements<ParticleSystem*>(systems)[index];
    // An empty slot within the array is treated like an index out of range.
    if (te::Object::op_Implicit(system))
        return system;
    te::Debug::LogError(osk::NewString("No particle system " + std::to_string(index) + " among the scene's emitters"));
    return nullptr;
}

// Reads the start size as set at this moment, so a change to the system shows in the next
// particle. The three Main readers do not check the system; the Emit overloads call them only
// after SystemAt has returned one.
float ParticleEmitters::MainSize(ParticleSystem* system)
{
    te::ParticleSystemMainModule main = ParticleSystem::get_main(system);
    te::ParticleSystemMinMaxCurve curve = te::ParticleSystemMainModule::get_startSize(&main);
    return te::ParticleSystemMinMaxCurve::get_constant(&curve);
}

float ParticleEmitters::MainLifetime(ParticleSystem* system)
{
    te::ParticleSystemMainModule main = ParticleSystem::get_main(system);
    te::ParticleSystemMinMaxCurve curve = te::ParticleSystemMainModule::get_startLifetime(&main);
    return te::ParticleSystemMinMaxCurve::get_constant(&curve);
}

Color ParticleEmitters::MainColour(ParticleSystem* system)
{
    te::ParticleSystemMainModule main = ParticleSystem::get_main(system);
    te::ParticleSystemMinMaxGradient gradient = te::ParticleSystemMainModule::get_startColor(&main);
    return te::ParticleSystemMinMaxGradient::get_color(&gradient);
}

// The full form: nothing is read from the main module.
void ParticleEmitters::Emit(int32_t index, Vector3 position, Vector3 velocity, float size, float lifetime, Color colour)
{
    if (ParticleSystem* system = SystemAt(index))
        EmitInto(system, 1, position, velocity, size, lifetime, colour);
}

void ParticleEmitters::Emit(int32_t index, Vector3 position, Vector3 velocity)
{
    if (ParticleSystem* system = SystemAt(index))
        EmitInto(system, 1, position, velocity, MainSize(system), MainLifetime(system), MainColour(system));
}

// The single float after a velocity is the lifetime; in the overload without a velocity, the
// single float is the size.
void ParticleEmitters::Emit(int32_t index, Vector3 position, Vector3 velocity, float lifetime)
{
    if (ParticleSystem* system = SystemAt(index))
        EmitInto(system, 1, position, velocity, MainSize(system), lifetime, MainColour(system));
}

void ParticleEmitters::Emit(int32_t index, Vector3 position, Vector3 velocity, float size, float lifetime)
{
    if (ParticleSystem* system = SystemAt(index))
        EmitInto(system, 1, position, velocity, size, lifetime, MainColour(system));
}

// The float is a size here. Lifetime and colour come from the system, and the particle starts
// without velocity.
void ParticleEmitters::Emit(int32_t index, Vector3 position, float size)
{
    if (ParticleSystem* system = SystemAt(index))
        EmitInto(system, 1, position, kStill, size, MainLifetime(system), MainColour(system));
}

void ParticleEmitters::Emit(int32_t index, Vector3 position, float size, float lifetime)
{
    if (ParticleSystem* system = SystemAt(index))
        EmitInto(system, 1, position, kStill, size, lifetime, MainColour(system));
}

void ParticleEmitters::Emit(int32_t index, Vector3 position, float size, Color colour)
{
    if (ParticleSystem* system = SystemAt(index))
        EmitInto(system, 1, position, kStill, size, MainLifetime(system), colour);
}

void ParticleEmitters::Emit(int32_t index, Vector3 position)
{
    if (ParticleSystem* system = SystemAt(index))
        EmitInto(system, 1, position, kStill, MainSize(system), MainLifetime(system), MainColour(system));
}

// The only overload with a count. The count comes second, before the position, and a call with 5
// emits five particles at the same point.
void ParticleEmitters::Emit(int32_t index, int32_t count, Vector3 position)
{
    if (ParticleSystem* system = SystemAt(index))
        EmitInto(system, count, position, kStill, MainSize(system), MainLifetime(system), MainColour(system));
}

void ParticleEmitters::Emit(int32_t index, Vector3 position, Color colour)
{
    if (ParticleSystem* system = SystemAt(index))
        EmitInto(system, 1, position, kStill, MainSize(system), MainLifetime(system), colour);
}

OSK_DEFINE_CLASS(ParticleEmitters, kGameImageName, kGameNamespace)
{
    OSK_FIELD(instance, osk::kPrivate);
    OSK_FIELD(systems, osk::TypeIs(&SystemArrayClass));
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_METHOD(GetInstance);
    OSK_METHOD(EmitInto, "system", "count", "position", "velocity", "size", "lifetime", "colour");
    OSK_METHOD(SystemAt, "index");
    OSK_METHOD(MainSize, "system");
    OSK_METHOD(MainLifetime, "system");
    OSK_METHOD(MainColour, "system");
    // Emit is overloaded, so each registration spells out the full signature to pick one; a new
    // overload needs its own entry here.
    OSK_OVERLOAD(Emit, void (ParticleEmitters::*)(int32_t, Vector3, Vector3, float, float, Color), "index", "position",
                 "velocity", "size", "lifetime", "colour");
    OSK_OVERLOAD(Emit, void (ParticleEmitters::*)(int32_t, Vector3, Vector3), "index", "position", "velocity");
    OSK_OVERLOAD(Emit, void (ParticleEmitters::*)(int32_t, Vector3, Vector3, float), "index", "position", "velocity",
                 "lifetime");
    OSK_OVERLOAD(Emit, void (ParticleEmitters::*)(int32_t, Vector3, Vector3, float, float), "index", "position",
                 "velocity", "size", "lifetime");
    OSK_OVERLOAD(Emit, void (ParticleEmitters::*)(int32_t, Vector3, float), "index", "position", "size");
    OSK_OVERLOAD(Emit, void (ParticleEmitters::*)(int32_t, Vector3, float, float), "index", "position", "size",
                 "lifetime");
    OSK_OVERLOAD(Emit, void (ParticleEmitters::*)(int32_t, Vector3, float, Color), "index", "position", "size",
                 "colour");
    OSK_OVERLOAD(Emit, void (ParticleEmitters::*)(int32_t, Vector3), "index", "position");
    OSK_OVERLOAD(Emit, void (ParticleEmitters::*)(int32_t, int32_t, Vector3), "index", "count", "position");
    OSK_OVERLOAD(Emit, void (ParticleEmitters::*)(int32_t, Vector3, Color), "index", "position", "colour");
}
} // namespace Game
