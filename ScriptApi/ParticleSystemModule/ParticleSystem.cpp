/*
 * Lets scripts play, stop, clear and emit from a particle system, read and write its live
 * particles, and change its settings through module views. Methods are static and take the object
 * as self; most pass it to an internal call that the engine resolves from a signature string. A
 * module view carries a reference to its system, and its accessors hand the view's address to the
 * engine. Most view accessors are generated by macros from property lists, and the same lists
 * register them with the runtime at the end, so definition and registration stay in step.
 */
#include "ScriptApi/ParticleSystemModule/ParticleSystem.h"
#include <cstring>
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "ScriptApi/CoreModule/BindingFrame.h"
#include "ScriptApi/ParticleSystemModule/ParticleSystemModuleImage.h"

namespace TevraEngine
{
namespace
{
// Pi / 180. Scripts give angles in degrees, while the particle record holds radians.
constexpr float kDegreesToRadians = 0.017453292f;
// A bit mask for m_Flags, not a count: it is combined with OR, so flags of 1 become 3 and the
// other bits survive.
constexpr uint32_t kThreeAxisRotation = 2;
// The one seed that EmitParticle gives to each particle it builds.
constexpr uint32_t kOldEmitRandomSeed = 5;

// Each entry pairs a signature string with a function pointer type, and the two have to agree:
// System.Boolean crosses as InternalBool, and a parameter marked & crosses as an address. A
// mismatch would not be caught by the compiler, since the string is only text to it.
InternalCall<void (*)(osk::Object*, InternalBool)> s_Play("TevraEngine.ParticleSystem::Play(System.Boolean)");
InternalCall<void (*)(osk::Object*, InternalBool, int32_t)>
    s_Stop("TevraEngine.ParticleSystem::Stop(System.Boolean,TevraEngine.ParticleSystemStopBehavior)");
InternalCall<void (*)(osk::Object*, InternalBool)> s_Clear("TevraEngine.ParticleSystem::Clear(System.Boolean)");
InternalCall<void (*)(osk::Object*, int32_t)> s_Emit("TevraEngine.ParticleSystem::Emit_Internal(System.Int32)");
InternalCall<int32_t (*)(osk::Object*)> s_GetParticleCount("TevraEngine.ParticleSystem::get_particleCount()");
InternalCall<InternalBool (*)(osk::Object*)> s_GetIsPlaying("TevraEngine.ParticleSystem::get_isPlaying()");
InternalCall<void (*)(osk::Object*, const void*, int32_t)>
    s_EmitWithParams("TevraEngine.ParticleSystem::Emit_Injected(TevraEngine.ParticleSystem/EmitParams&,System.Int32)");
InternalCall<void (*)(osk::Object*, const void*)>
    s_EmitOld("TevraEngine.ParticleSystem::EmitOld_Internal(TevraEngine.ParticleSystem/Particle&)");
// The module calls take the address of the view record, not the system object. The result is a
// record too, so it is written to a second address instead of being returned.
InternalCall<void (*)(const void*, void*)> s_GetStartLifetime(
    "TevraEngine.ParticleSystem/MainModule::get_startLifetime_Injected(TevraEngine.ParticleSystem/MainModule&,"
    "TevraEngine.ParticleSystem/MinMaxCurve&)");
InternalCall<void (*)(const void*, void*)> s_GetStartSize(
    "TevraEngine.ParticleSystem/MainModule::get_startSize_Injected(TevraEngine.ParticleSystem/MainModule&,"
    "TevraEngine.ParticleSystem/MinMaxCurve&)");
InternalCall<void (*)(const void*, void*)> s_GetStartColor(
    "TevraEngine.ParticleSystem/MainModule::get_startColor_Injected(TevraEngine.ParticleSystem/MainModule&,"
    "TevraEngine.ParticleSystem/MinMaxGradient&)");
InternalCall<void (*)(const void*, InternalBool)> s_SetPlayOnAwake(
    "TevraEngine.ParticleSystem/MainModule::set_playOnAwake_Injected(TevraEngine.ParticleSystem/MainModule&,"
    "System.Boolean)");

// Converts each axis on its own: (90, 0, 180) becomes about (1.5708, 0, 3.1416).
Vector3 Radians(Vector3 degrees)
{
    return Vector3{degrees.x * kDegreesToRadians, degrees.y * kDegreesToRadians, degrees.z * kDegreesToRadians};
}
} // namespace

// Marks the particle as rotating about three axes as well as storing the angles. The flag is
// raised even for a zero rotation, which EmitParticle relies on.
void ParticleSystemParticle::set_rotation3D(ParticleSystemParticle* self, Vector3 value)
{
    self->m_Rotation = Radians(value);
    self->m_Flags |= kThreeAxisRotation;
}

// Raises the same flag as set_rotation3D, so either setter alone is enough to mark the particle,
// and calling both changes nothing further in m_Flags.
void ParticleSystemParticle::set_angularVelocity3D(ParticleSystemParticle* self, Vector3 value)
{
    self->m_AngularVelocity = Radians(value);
    self->m_Flags |= kThreeAxisRotation;
}

// Like the other setters of this record, it stores the value in the embedded particle and raises a
// matching flag. The flag is needed because a position of (0, 0, 0) that was asked for looks the
// same as one that was never set. A new setter has to do both.
void ParticleSystemEmitParams::set_position(ParticleSystemEmitParams* self, Vector3 value)
{
    self->m_Particle.m_Position = value;
    self->m_PositionSet = true;
}

void ParticleSystemEmitParams::set_velocity(ParticleSystemEmitParams* self, Vector3 value)
{
    self->m_Particle.m_Velocity = value;
    self->m_VelocitySet = true;
}

// One number sets all three axes: 2 is stored as (2, 2, 2).
void ParticleSystemEmitParams::set_startSize(ParticleSystemEmitParams* self, float value)
{
    self->m_Particle.m_StartSize = Vector3{value, value, value};
    self->m_StartSizeSet = true;
}

void ParticleSystemEmitParams::set_startColor(ParticleSystemEmitParams* self, Color32 value)
{
    self->m_Particle.m_StartColor = value;
    self->m_StartColorSet = true;
}

// Fills m_StartLifetime and leaves the embedded particle's m_Lifetime alone, whereas EmitParticle
// writes both.
void ParticleSystemEmitParams::set_startLifetime(ParticleSystemEmitParams* self, float value)
{
    self->m_Particle.m_StartLifetime = value;
    self->m_StartLifetimeSet = true;
}

float ParticleSystemMinMaxCurve::get_constantMax(ParticleSystemMinMaxCurve* self)
{
    return self->m_ConstantMax;
}

float ParticleSystemMinMaxCurve::get_constantMin(ParticleSystemMinMaxCurve* self)
{
    return self->m_ConstantMin;
}

// The single constant is kept in the maximum field, so this equals get_constantMax: with a minimum
// of 2 and a maximum of 5 it answers 5. The mode is not consulted.
float ParticleSystemMinMaxCurve::get_constant(ParticleSystemMinMaxCurve* self)
{
    return self->m_ConstantMax;
}

Color ParticleSystemMinMaxGradient::get_colorMax(ParticleSystemMinMaxGradient* self)
{
    return self->m_ColorMax;
}

Color ParticleSystemMinMaxGradient::get_colorMin(ParticleSystemMinMaxGradient* self)
{
    return self->m_ColorMin;
}

// As with the curve, the single colour is the maximum one, whatever m_Mode says.
Color ParticleSystemMinMaxGradient::get_color(ParticleSystemMinMaxGradient* self)
{
    return self->m_ColorMax;
}

ParticleSystemMinMaxCurve ParticleSystemMainModule::get_startLifetime(ParticleSystemMainModule* self)
{
    ParticleSystemMinMaxCurve curve;
    // Clears the record, padding included, before the engine writes into it, so no field is left
    // holding stack contents.
    std::memset(static_cast<void*>(&curve), 0, sizeof(curve));
    s_GetStartLifetime.Resolve()(self, &curve);
    return curve;
}

ParticleSystemMinMaxCurve ParticleSystemMainModule::get_startSize(ParticleSystemMainModule* self)
{
    ParticleSystemMinMaxCurve curve;
    std::memset(static_cast<void*>(&curve), 0, sizeof(curve));
    s_GetStartSize.Resolve()(self, &curve);
    return curve;
}

// Takes the same path as the two curve getters, with a gradient record as the buffer.
ParticleSystemMinMaxGradient ParticleSystemMainModule::get_startColor(ParticleSystemMainModule* self)
{
    ParticleSystemMinMaxGradient gradient;
    std::memset(static_cast<void*>(&gradient), 0, sizeof(gradient));
    s_GetStartColor.Resolve()(self, &gradient);
    return gradient;
}

// The view is only a handle, so the setting reaches the system it refers to; nothing has to be
// written back to the system afterwards.
void ParticleSystemMainModule::set_playOnAwake(ParticleSystemMainModule* self, bool value)
{
    s_SetPlayOnAwake.Resolve()(self, ToInternalBool(value));
}

// The overload that makes the internal call; Play goes through it.
void ParticleSystem::PlayWithChildren(ParticleSystem* self, bool withChildren)
{
    s_Play.Resolve()(self, ToInternalBool(withChildren));
}

// Without an argument the children are included.
void ParticleSystem::Play(ParticleSystem* self)
{
    PlayWithChildren(self, true);
}

// Both shorter forms of Stop end here, so this is the one place that makes the stop call.
void ParticleSystem::StopWithBehavior(ParticleSystem* self, bool withChildren, int32_t stopBehavior)
{
    s_Stop.Resolve()(self, ToInternalBool(withChildren), stopBehavior);
}

// Fills in kStopEmitting as the behaviour; a caller who wants another one uses StopWithBehavior.
void ParticleSystem::StopWithChildren(ParticleSystem* self, bool withChildren)
{
    StopWithBehavior(self, withChildren, kStopEmitting);
}

void ParticleSystem::Stop(ParticleSystem* self)
{
    StopWithBehavior(self, true, kStopEmitting);
}

void ParticleSystem::ClearWithChildren(ParticleSystem* self, bool withChildren)
{
    s_Clear.Resolve()(self, ToInternalBool(withChildren));
}

// Children are included by default, as in Play and Stop.
void ParticleSystem::Clear(ParticleSystem* self)
{
    ClearWithChildren(self, true);
}

void ParticleSystem::Emit_Internal(ParticleSystem* self, int32_t count)
{
    s_Emit.Resolve()(self, count);
}

// The public form. Emit_Internal is registered as private, so scripts reach the internal call
// through here.
void ParticleSystem::Emit(ParticleSystem* self, int32_t count)
{
    Emit_Internal(self, count);
}

// emitParams is this function's own copy, and its address is valid only during the call. The
// caller's record is therefore untouched by whatever the engine does with it.
void ParticleSystem::EmitWithParams(ParticleSystem* self, ParticleSystemEmitParams emitParams, int32_t count)
{
    s_EmitWithParams.Resolve()(self, &emitParams, count);
}

void ParticleSystem::EmitOld_Internal(ParticleSystem* self, ParticleSystemParticle& particle)
{
    s_EmitOld.Resolve()(self, &particle);
}

// The older way to emit: it builds one complete particle by hand, where EmitWithParams passes a
// record that tells which values were set.
void ParticleSystem::EmitParticle(ParticleSystem* self, Vector3 position, Vector3 velocity, float size,
                                  float lifetime, Color32 color)
{
    ParticleSystemParticle particle;
    // The clear has to come first. Fields not assigned below, such as m_MeshIndex and
    // m_AnimatedVelocity, go to the engine as zero, and the rotation setters OR into m_Flags,
    // which must not start with stray bits.
    std::memset(static_cast<void*>(&particle), 0, sizeof(particle));
    particle.m_Position = position;
    particle.m_Velocity = velocity;
    particle.m_StartSize = Vector3{size, size, size};
    // The particle starts with the same lifetime in both fields.
    particle.m_Lifetime = lifetime;
    particle.m_StartLifetime = lifetime;
    // The angles are already zero from the clear; these two calls matter for the flag they raise,
    // which leaves m_Flags at 2.
    ParticleSystemParticle::set_rotation3D(&particle, Vector3{0.0f, 0.0f, 0.0f});
    ParticleSystemParticle::set_angularVelocity3D(&particle, Vector3{0.0f, 0.0f, 0.0f});
    particle.m_StartColor = color;
    // A fixed seed, so particles emitted this way do not differ by seed.
    particle.m_RandomSeed = kOldEmitRandomSeed;
    EmitOld_Internal(self, particle);
}

int32_t ParticleSystem::get_particleCount(ParticleSystem* self)
{
    return s_GetParticleCount.Resolve()(self);
}

bool ParticleSystem::get_isPlaying(ParticleSystem* self)
{
    // The engine answers with an InternalBool; comparing with 0 makes a proper bool of any
    // non-zero value.
    return s_GetIsPlaying.Resolve()(self) != 0;
}

// Makes a new view on each call. Two views of one system refer to the same settings, so a change
// made through one is not private to it.
ParticleSystemMainModule ParticleSystem::get_main(ParticleSystem* self)
{
    ParticleSystemMainModule module;
    module.m_ParticleSystem = self;
    return module;
}

// ---- Module views -----------------------------------------------------------------------------

#define TEVRA_PARTICLE_CALL_NAME(ScriptView, Accessor, Name) \
    "TevraEngine.ParticleSystem/" ScriptView "::" Accessor "_" #Name "_Injected(TevraEngine.ParticleSystem/" ScriptView "&)"
// Generates one property whose type crosses the call directly: two internal calls, a getter and a
// setter. View is the C++ struct and ScriptView the class name in the signature. A getter named X
// on "MainModule" looks up
// "TevraEngine.ParticleSystem/MainModule::get_X_Injected(TevraEngine.ParticleSystem/MainModule&)".
// The struct must already declare both accessors, and listing a name twice for one view fails to
// compile.
#define TEVRA_PARTICLE_DEFINE_VALUE_IN(View, ScriptView, Type, Name)                                                  \
    static InternalCall<Type (*)(const void*)> s_##View##_get_##Name(TEVRA_PARTICLE_CALL_NAME(ScriptView, "get", Name)); \
    static InternalCall<void (*)(const void*, Type)> s_##View##_set_##Name(                                           \
        TEVRA_PARTICLE_CALL_NAME(ScriptView, "set", Name));                                                          \
    Type View::get_##Name(View* self)                                                                                   \
    {                                                                                                                   \
        return s_##View##_get_##Name.Resolve()(self);                                                                   \
    }                                                                                                                   \
    void View::set_##Name(View* self, Type value)                                                                       \
    {                                                                                                                   \
        s_##View##_set_##Name.Resolve()(self, value);                                                                   \
    }
// A separate form for booleans, because they cross as InternalBool: the getter compares with 0 and
// the setter converts. Using the value form with bool would leave out both conversions.
#define TEVRA_PARTICLE_DEFINE_BOOL_IN(View, ScriptView, Name)                                                         \
    static InternalCall<InternalBool (*)(const void*)> s_##View##_get_##Name(                                         \
        TEVRA_PARTICLE_CALL_NAME(ScriptView, "get", Name));                                                          \
    static InternalCall<void (*)(const void*, InternalBool)> s_##View##_set_##Name(                                   \
        TEVRA_PARTICLE_CALL_NAME(ScriptView, "set", Name));                                                          \
    bool View::get_##Name(View* self)                                                                                   \
    {                                                                                                                   \
        return s_##View##_get_##Name.Resolve()(self) != 0;                                                              \
    }                                                                                                                   \
    void View::set_##Name(View* self, bool value)                                                                       \
    {                                                                                                                   \
        s_##View##_set_##Name.Resolve()(self, ToInternalBool(value));                                                   \
    }
// A separate form for vectors, which cross by address in both directions. The getter lets the
// engine fill a zeroed local, and the setter passes the address of its own parameter.
#define TEVRA_PARTICLE_DEFINE_VECTOR_IN(View, ScriptView, Name)                                                       \
    static InternalCall<void (*)(const void*, void*)> s_##View##_get_##Name(                                          \
        TEVRA_PARTICLE_CALL_NAME(ScriptView, "get", Name));                                                          \
    static InternalCall<void (*)(const void*, const void*)> s_##View##_set_##Name(                                    \
        TEVRA_PARTICLE_CALL_NAME(ScriptView, "set", Name));                                                          \
    Vector3 View::get_##Name(View* self)                                                                                \
    {                                                                                                                   \
        Vector3 value{0.0f, 0.0f, 0.0f};                                                                                \
        s_##View##_get_##Name.Resolve()(self, &value);                                                                  \
        return value;                                                                                                   \
    }                                                                                                                   \
    void View::set_##Name(View* self, Vector3 value)                                                                    \
    {                                                                                                                   \
        s_##View##_set_##Name.Resolve()(self, &value);                                                                  \
    }

// Registers the getter and setter of one property. Type is not used; it is there so that the macro
// takes the same arguments as the defining one and can be given to the same property list.
#define TEVRA_PARTICLE_METHODS_VALUE(Type, Name)                                                                      \
    OSK_METHOD(get_##Name, osk::kReceiverFirst);                                                                        \
    OSK_METHOD(set_##Name, "value", osk::kReceiverFirst);
// Registration does not depend on how a value crosses the call, so booleans and vectors share the
// value form.
#define TEVRA_PARTICLE_METHODS_BOOL(Name) TEVRA_PARTICLE_METHODS_VALUE(bool, Name)
#define TEVRA_PARTICLE_METHODS_VECTOR(Name) TEVRA_PARTICLE_METHODS_VALUE(Vector3, Name)

// A property list supplies only a type and a name, or a name alone. These wrappers add the view
// and its script name, which is why each view needs its own set of three.
#define TEVRA_PARTICLE_VALUE_MAIN(Type, Name) TEVRA_PARTICLE_DEFINE_VALUE_IN(ParticleSystemMainModule, "MainModule", Type, Name)
#define TEVRA_PARTICLE_BOOL_MAIN(Name) TEVRA_PARTICLE_DEFINE_BOOL_IN(ParticleSystemMainModule, "MainModule", Name)
#define TEVRA_PARTICLE_VECTOR_MAIN(Name) TEVRA_PARTICLE_DEFINE_VECTOR_IN(ParticleSystemMainModule, "MainModule", Name)
// Expands the list into accessor definitions, using the first macro for plain values, the second
// for booleans and the third for vectors. The list is expanded again in the class definition
// below, so a property added to it is both defined and registered.
TEVRA_PARTICLE_MAIN_PROPERTIES(TEVRA_PARTICLE_VALUE_MAIN, TEVRA_PARTICLE_BOOL_MAIN, TEVRA_PARTICLE_VECTOR_MAIN)

#define TEVRA_PARTICLE_VALUE_EMISSION(Type, Name) \
    TEVRA_PARTICLE_DEFINE_VALUE_IN(ParticleSystemEmissionModule, "EmissionModule", Type, Name)
#define TEVRA_PARTICLE_BOOL_EMISSION(Name) TEVRA_PARTICLE_DEFINE_BOOL_IN(ParticleSystemEmissionModule, "EmissionModule", Name)
#define TEVRA_PARTICLE_VECTOR_EMISSION(Name) \
    TEVRA_PARTICLE_DEFINE_VECTOR_IN(ParticleSystemEmissionModule, "EmissionModule", Name)
TEVRA_PARTICLE_EMISSION_PROPERTIES(TEVRA_PARTICLE_VALUE_EMISSION, TEVRA_PARTICLE_BOOL_EMISSION,
                                   TEVRA_PARTICLE_VECTOR_EMISSION)

#define TEVRA_PARTICLE_VALUE_SHAPE(Type, Name) TEVRA_PARTICLE_DEFINE_VALUE_IN(ParticleSystemShapeModule, "ShapeModule", Type, Name)
#define TEVRA_PARTICLE_BOOL_SHAPE(Name) TEVRA_PARTICLE_DEFINE_BOOL_IN(ParticleSystemShapeModule, "ShapeModule", Name)
#define TEVRA_PARTICLE_VECTOR_SHAPE(Name) TEVRA_PARTICLE_DEFINE_VECTOR_IN(ParticleSystemShapeModule, "ShapeModule", Name)
TEVRA_PARTICLE_SHAPE_PROPERTIES(TEVRA_PARTICLE_VALUE_SHAPE, TEVRA_PARTICLE_BOOL_SHAPE, TEVRA_PARTICLE_VECTOR_SHAPE)

#define TEVRA_PARTICLE_VALUE_SHEET(Type, Name) \
    TEVRA_PARTICLE_DEFINE_VALUE_IN(ParticleSystemTextureSheetAnimationModule, "TextureSheetAnimationModule", Type, Name)
#define TEVRA_PARTICLE_BOOL_SHEET(Name) \
    TEVRA_PARTICLE_DEFINE_BOOL_IN(ParticleSystemTextureSheetAnimationModule, "TextureSheetAnimationModule", Name)
#define TEVRA_PARTICLE_VECTOR_SHEET(Name) \
    TEVRA_PARTICLE_DEFINE_VECTOR_IN(ParticleSystemTextureSheetAnimationModule, "TextureSheetAnimationModule", Name)
TEVRA_PARTICLE_TEXTURE_SHEET_PROPERTIES(TEVRA_PARTICLE_VALUE_SHEET, TEVRA_PARTICLE_BOOL_SHEET,
                                        TEVRA_PARTICLE_VECTOR_SHEET)

#define TEVRA_PARTICLE_VALUE_SUB(Type, Name) \
    TEVRA_PARTICLE_DEFINE_VALUE_IN(ParticleSystemSubEmittersModule, "SubEmittersModule", Type, Name)
#define TEVRA_PARTICLE_BOOL_SUB(Name) TEVRA_PARTICLE_DEFINE_BOOL_IN(ParticleSystemSubEmittersModule, "SubEmittersModule", Name)
#define TEVRA_PARTICLE_VECTOR_SUB(Name) \
    TEVRA_PARTICLE_DEFINE_VECTOR_IN(ParticleSystemSubEmittersModule, "SubEmittersModule", Name)
TEVRA_PARTICLE_SUB_EMITTERS_PROPERTIES(TEVRA_PARTICLE_VALUE_SUB, TEVRA_PARTICLE_BOOL_SUB, TEVRA_PARTICLE_VECTOR_SUB)

namespace
{
// Builds a view of any module type that has an m_ParticleSystem member, doing what get_main does
// by hand. No engine call is made until one of the view's accessors is used.
template <class View>
View ViewOf(ParticleSystem* self)
{
    View view;
    view.m_ParticleSystem = self;
    return view;
}
} // namespace

ParticleSystemEmissionModule ParticleSystem::get_emission(ParticleSystem* self)
{
    return ViewOf<ParticleSystemEmissionModule>(self);
}

ParticleSystemShapeModule ParticleSystem::get_shape(ParticleSystem* self)
{
    return ViewOf<ParticleSystemShapeModule>(self);
}

ParticleSystemTextureSheetAnimationModule ParticleSystem::get_textureSheetAnimation(ParticleSystem* self)
{
    return ViewOf<ParticleSystemTextureSheetAnimationModule>(self);
}

ParticleSystemSubEmittersModule ParticleSystem::get_subEmitters(ParticleSystem* self)
{
    return ViewOf<ParticleSystemSubEmittersModule>(self);
}

// ---- Live particles ---------------------------------------------------------------------------

static InternalCall<int32_t (*)(osk::Object*, osk::Array*, int32_t, int32_t)>
    s_GetParticles("TevraEngine.ParticleSystem::GetParticles(TevraEngine.ParticleSystem/Particle[],System.Int32,System.Int32)");
// Takes the same arguments as the read call but returns nothing, so a script gets no count back
// from a write.
static InternalCall<void (*)(osk::Object*, osk::Array*, int32_t, int32_t)>
    s_SetParticles("TevraEngine.ParticleSystem::SetParticles(TevraEngine.ParticleSystem/Particle[],System.Int32,System.Int32)");

// All three read overloads end here. The array, size and offset are passed on unchanged, and the
// engine's return value is handed back as it is.
int32_t ParticleSystem::GetParticlesWithOffset(ParticleSystem* self, osk::Array* particles, int32_t size, int32_t offset)
{
    return s_GetParticles.Resolve()(self, particles, size, offset);
}

// Starts at offset 0.
int32_t ParticleSystem::GetParticlesWithSize(ParticleSystem* self, osk::Array* particles, int32_t size)
{
    return GetParticlesWithOffset(self, particles, size, 0);
}

// With no size given it sends -1 rather than the array's length, and leaves the engine to
// interpret it.
int32_t ParticleSystem::GetParticles(ParticleSystem* self, osk::Array* particles)
{
    return GetParticlesWithOffset(self, particles, -1, 0);
}

// The writing counterpart, with the same argument order; the two shorter forms below fill in the
// same defaults as the read overloads.
void ParticleSystem::SetParticlesWithOffset(ParticleSystem* self, osk::Array* particles, int32_t size, int32_t offset)
{
    s_SetParticles.Resolve()(self, particles, size, offset);
}

void ParticleSystem::SetParticlesWithSize(ParticleSystem* self, osk::Array* particles, int32_t size)
{
    SetParticlesWithOffset(self, particles, size, 0);
}

void ParticleSystem::SetParticles(ParticleSystem* self, osk::Array* particles)
{
    SetParticlesWithOffset(self, particles, -1, 0);
}

namespace
{
// The Particle[] class that the particle methods give as their parameter type. A bare osk::Array*
// would not tell the runtime which elements are expected.
osk::Class* ParticleArrayClass()
{
    return osk::GetArrayClass(ParticleSystemParticle::GetClass(), 1);
}
} // namespace

// The component first: its nested records are defined while its methods are declared.
OSK_DEFINE_CLASS(ParticleSystem, kParticleSystemModuleImageName, "TevraEngine")
{
    using osk::kReceiverFirst;
    d.Sealed();
    // Overloads have distinct names in C++ but share one name in scripts, so their script
    // parameters must differ. kReceiverFirst marks the first C++ parameter as the object the
    // method is called on, and it gets no name here: PlayWithChildren takes two parameters and
    // lists one.
    OSK_METHOD_NAMED("Play", PlayWithChildren, "withChildren", kReceiverFirst);
    OSK_METHOD(Play, kReceiverFirst);
    OSK_METHOD_NAMED("Stop", StopWithBehavior, "withChildren", "stopBehavior", kReceiverFirst);
    OSK_METHOD_NAMED("Stop", StopWithChildren, "withChildren", kReceiverFirst);
    OSK_METHOD(Stop, kReceiverFirst);
    OSK_METHOD_NAMED("Clear", ClearWithChildren, "withChildren", kReceiverFirst);
    OSK_METHOD(Clear, kReceiverFirst);
    OSK_METHOD(Emit_Internal, "count", kReceiverFirst, osk::kPrivate);
    OSK_METHOD(Emit, "count", kReceiverFirst);
    // Three overloads share the name Emit: a count, a parameter record with a count, and the five
    // separate values of EmitParticle.
    OSK_METHOD_NAMED("Emit", EmitWithParams, "emitParams", "count", kReceiverFirst);
    OSK_METHOD(EmitOld_Internal, "particle", kReceiverFirst, osk::kPrivate);
    OSK_METHOD_NAMED("Emit", EmitParticle, "position", "velocity", "size", "lifetime", "color", kReceiverFirst);
    OSK_METHOD(get_main, kReceiverFirst);
    OSK_METHOD(get_emission, kReceiverFirst);
    OSK_METHOD(get_shape, kReceiverFirst);
    OSK_METHOD(get_textureSheetAnimation, kReceiverFirst);
    OSK_METHOD(get_subEmitters, kReceiverFirst);
    // The array parameter is declared with osk::Param so that it carries its element class along
    // with its name.
    OSK_METHOD_NAMED("GetParticles", GetParticlesWithOffset, kReceiverFirst, osk::Param("particles", ParticleArrayClass),
                     "size", "offset");
    OSK_METHOD_NAMED("GetParticles", GetParticlesWithSize, kReceiverFirst, osk::Param("particles", ParticleArrayClass),
                     "size");
    OSK_METHOD(GetParticles, kReceiverFirst, osk::Param("particles", ParticleArrayClass));
    OSK_METHOD_NAMED("SetParticles", SetParticlesWithOffset, kReceiverFirst, osk::Param("particles", ParticleArrayClass),
                     "size", "offset");
    OSK_METHOD_NAMED("SetParticles", SetParticlesWithSize, kReceiverFirst, osk::Param("particles", ParticleArrayClass),
                     "size");
    OSK_METHOD(SetParticles, kReceiverFirst, osk::Param("particles", ParticleArrayClass));
    OSK_METHOD(get_particleCount, kReceiverFirst);
    OSK_METHOD(get_isPlaying, kReceiverFirst);
}
// The fields are private to scripts, and this registration offers two methods, both setters that
// take degrees.
OSK_DEFINE_NAMED_CLASS(ParticleSystemParticle, "Particle", kParticleSystemModuleImageName, "TevraEngine")
{
    using osk::kPrivate;
    d.NestedIn<ParticleSystem>();
    OSK_FIELD(m_Position, kPrivate);
    OSK_FIELD(m_Velocity, kPrivate);
    OSK_FIELD(m_AnimatedVelocity, kPrivate);
    OSK_FIELD(m_InitialVelocity, kPrivate);
    OSK_FIELD(m_AxisOfRotation, kPrivate);
    OSK_FIELD(m_Rotation, kPrivate);
    OSK_FIELD(m_AngularVelocity, kPrivate);
    OSK_FIELD(m_StartSize, kPrivate);
    OSK_FIELD(m_StartColor, kPrivate);
    OSK_FIELD(m_RandomSeed, kPrivate);
    OSK_FIELD(m_Lifetime, kPrivate);
    OSK_FIELD(m_StartLifetime, kPrivate);
    OSK_FIELD(m_MeshIndex, kPrivate);
    OSK_FIELD(m_EmitAccumulator0, kPrivate);
    OSK_FIELD(m_EmitAccumulator1, kPrivate);
    OSK_FIELD(m_Flags, kPrivate);
    OSK_METHOD(set_rotation3D, "value", osk::kReceiverFirst);
    OSK_METHOD(set_angularVelocity3D, "value", osk::kReceiverFirst);
}

// Holds a whole particle next to flags that tell which of its values were given. The five setters
// registered here raise the flags for position, velocity, start size, start colour and start
// lifetime; the rotation, seed and mesh index flags have no setter among them.
OSK_DEFINE_NAMED_CLASS(ParticleSystemEmitParams, "EmitParams", kParticleSystemModuleImageName, "TevraEngine")
{
    using osk::kPrivate;
    using osk::kReceiverFirst;
    d.NestedIn<ParticleSystem>();
    OSK_FIELD(m_Particle, kPrivate);
    OSK_FIELD(m_PositionSet, kPrivate);
    OSK_FIELD(m_VelocitySet, kPrivate);
    OSK_FIELD(m_AxisOfRotationSet, kPrivate);
    OSK_FIELD(m_RotationSet, kPrivate);
    OSK_FIELD(m_AngularVelocitySet, kPrivate);
    OSK_FIELD(m_StartSizeSet, kPrivate);
    OSK_FIELD(m_StartColorSet, kPrivate);
    OSK_FIELD(m_RandomSeedSet, kPrivate);
    OSK_FIELD(m_StartLifetimeSet, kPrivate);
    OSK_FIELD(m_MeshIndexSet, kPrivate);
    OSK_FIELD(m_ApplyShapeToPosition, kPrivate);
    OSK_METHOD(set_position, "value", kReceiverFirst);
    OSK_METHOD(set_velocity, "value", kReceiverFirst);
    OSK_METHOD(set_startSize, "value", kReceiverFirst);
    OSK_METHOD(set_startColor, "value", kReceiverFirst);
    OSK_METHOD(set_startLifetime, "value", kReceiverFirst);
}

// Carries a mode, two curves with a multiplier, and two constants. The registered getters read the
// constants alone, so for a curve in another mode they still answer whatever those fields hold.
OSK_DEFINE_NAMED_CLASS(ParticleSystemMinMaxCurve, "MinMaxCurve", kParticleSystemModuleImageName, "TevraEngine")
{
    using osk::kPrivate;
    using osk::kReceiverFirst;
    d.NestedIn<ParticleSystem>();
    OSK_FIELD(m_Mode, kPrivate);
    OSK_FIELD(m_CurveMultiplier, kPrivate);
    OSK_FIELD(m_CurveMin, kPrivate);
    OSK_FIELD(m_CurveMax, kPrivate);
    OSK_FIELD(m_ConstantMin, kPrivate);
    OSK_FIELD(m_ConstantMax, kPrivate);
    OSK_METHOD(get_constantMax, kReceiverFirst);
    OSK_METHOD(get_constantMin, kReceiverFirst);
    OSK_METHOD(get_constant, kReceiverFirst);
}

// Built like the curve record, with colours in place of constants; its getters do not look at the
// mode or the gradients either.
OSK_DEFINE_NAMED_CLASS(ParticleSystemMinMaxGradient, "MinMaxGradient", kParticleSystemModuleImageName,
                       "TevraEngine")
{
    using osk::kPrivate;
    using osk::kReceiverFirst;
    d.NestedIn<ParticleSystem>();
    OSK_FIELD(m_Mode, kPrivate);
    OSK_FIELD(m_GradientMin, kPrivate);
    OSK_FIELD(m_GradientMax, kPrivate);
    OSK_FIELD(m_ColorMin, kPrivate);
    OSK_FIELD(m_ColorMax, kPrivate);
    OSK_METHOD(get_colorMax, kReceiverFirst);
    OSK_METHOD(get_colorMin, kReceiverFirst);
    OSK_METHOD(get_color, kReceiverFirst);
}

OSK_DEFINE_NAMED_CLASS(ParticleSystemMainModule, "MainModule", kParticleSystemModuleImageName, "TevraEngine")
{
    using osk::kReceiverFirst;
    d.NestedIn<ParticleSystem>();
    // Typed by the component base: the view is declared while its system's class is being built.
    OSK_FIELD(m_ParticleSystem, osk::kPrivate, osk::TypeIs([] { return Component::GetClass(); }));
    // These four are written by hand: the first three return whole records, which none of the
    // three list forms can carry. A property defined by hand must not also be in the list, or it
    // would be defined twice.
    OSK_METHOD(get_startLifetime, kReceiverFirst);
    OSK_METHOD(get_startSize, kReceiverFirst);
    OSK_METHOD(get_startColor, kReceiverFirst);
    OSK_METHOD(set_playOnAwake, "value", kReceiverFirst);
    TEVRA_PARTICLE_MAIN_PROPERTIES(TEVRA_PARTICLE_METHODS_VALUE, TEVRA_PARTICLE_METHODS_BOOL,
                                   TEVRA_PARTICLE_METHODS_VECTOR)
}

// Defines the runtime class of a view whose properties all come from its list. Properties is the
// name of the list macro, expanded here with the registering macros. The main view has
// hand-written members as well and so is spelled out above.
#define TEVRA_PARTICLE_DEFINE_VIEW_CLASS(View, ScriptName, Properties)                                              \
    OSK_DEFINE_NAMED_CLASS(View, ScriptName, kParticleSystemModuleImageName, "TevraEngine")                          \
    {                                                                                                                 \
        d.NestedIn<ParticleSystem>();                                                                                 \
        OSK_FIELD(m_ParticleSystem, osk::kPrivate, osk::TypeIs([] { return Component::GetClass(); }));               \
        Properties(TEVRA_PARTICLE_METHODS_VALUE, TEVRA_PARTICLE_METHODS_BOOL, TEVRA_PARTICLE_METHODS_VECTOR)          \
    }

// The script names repeat those given to the accessor macros, which build the internal call names
// from them; a rename has to be made in both places.
TEVRA_PARTICLE_DEFINE_VIEW_CLASS(ParticleSystemEmissionModule, "EmissionModule", TEVRA_PARTICLE_EMISSION_PROPERTIES)
TEVRA_PARTICLE_DEFINE_VIEW_CLASS(ParticleSystemShapeModule, "ShapeModule", TEVRA_PARTICLE_SHAPE_PROPERTIES)
TEVRA_PARTICLE_DEFINE_VIEW_CLASS(ParticleSystemTextureSheetAnimationModule, "TextureSheetAnimationModule",
                                 TEVRA_PARTICLE_TEXTURE_SHEET_PROPERTIES)
TEVRA_PARTICLE_DEFINE_VIEW_CLASS(ParticleSystemSubEmittersModule, "SubEmittersModule",
                                 TEVRA_PARTICLE_SUB_EMITTERS_PROPERTIES)

} // namespace TevraEngine
