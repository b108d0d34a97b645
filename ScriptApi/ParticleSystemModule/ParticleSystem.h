#pragma once
// TevraEngine.ParticleSystem with its records: Particle (one particle as the engine reads it),
// EmitParams (a particle and the flags of the start values it overrides), MainModule and the
// other module views (each property reads and writes the system's settings), MinMaxCurve and
// MinMaxGradient (start values as records).
#include <cstddef>
#include <cstdint>
#include "Platform/ScriptRuntime/Ref.h"
#include "ScriptApi/CoreModule/AnimationCurve.h"
#include "ScriptApi/CoreModule/Color.h"
#include "ScriptApi/CoreModule/Component.h"
#include "ScriptApi/CoreModule/Gradient.h"
#include "ScriptApi/CoreModule/Vector3.h"

namespace TevraEngine
{
struct ParticleSystem;

// The module views' properties, each read from and written into the system's module settings:
// X(value type, name) for numbers, B(name) for switches, V(name) for vectors.
#define TEVRA_PARTICLE_MAIN_PROPERTIES(X, B, V)                                                               \
    X(float, duration) B(loop) B(prewarm) X(float, simulationSpeed) X(int32_t, maxParticles)                    \
    X(float, startDelayMultiplier) X(float, startLifetimeMultiplier) X(float, startSpeedMultiplier)             \
    X(float, startSizeMultiplier) X(float, gravityModifierMultiplier)
#define TEVRA_PARTICLE_EMISSION_PROPERTIES(X, B, V)                                                           \
    B(enabled) X(float, rateOverTimeMultiplier) X(float, rateOverDistanceMultiplier) X(int32_t, burstCount)
#define TEVRA_PARTICLE_SHAPE_PROPERTIES(X, B, V)                                                              \
    B(enabled) X(int32_t, shapeType) X(float, radius) X(int32_t, radiusMode) X(float, radiusSpread)             \
    X(float, radiusSpeedMultiplier) X(float, radiusThickness) X(float, angle) X(float, length) X(float, arc)     \
    X(int32_t, arcMode) X(float, arcSpread) X(float, arcSpeedMultiplier) X(float, donutRadius) V(boxThickness)  \
    V(position) V(rotation) V(scale) X(float, randomDirectionAmount) X(float, sphericalDirectionAmount)         \
    X(float, randomPositionAmount) B(alignToDirection) X(int32_t, meshShapeType) X(int32_t, meshMaterialIndex)  \
    X(float, normalOffset) B(useMeshMaterialIndex) B(useMeshColors) X(int32_t, textureClipChannel)              \
    X(float, textureClipThreshold) X(int32_t, textureUVChannel)
#define TEVRA_PARTICLE_TEXTURE_SHEET_PROPERTIES(X, B, V)                                                      \
    B(enabled) X(int32_t, numTilesX) X(int32_t, numTilesY) X(int32_t, rowIndex) X(float, fps) X(float, cycleCount)
#define TEVRA_PARTICLE_SUB_EMITTERS_PROPERTIES(X, B, V) B(enabled)

#define TEVRA_PARTICLE_DECLARE_VALUE(Type, Name)                                                              \
    static Type get_##Name(Self* self);                                                                         \
    static void set_##Name(Self* self, Type value);
#define TEVRA_PARTICLE_DECLARE_BOOL(Name) TEVRA_PARTICLE_DECLARE_VALUE(bool, Name)
#define TEVRA_PARTICLE_DECLARE_VECTOR(Name) TEVRA_PARTICLE_DECLARE_VALUE(Vector3, Name)

// A module view: the system whose settings it reads and writes.
#define TEVRA_PARTICLE_MODULE_VIEW(View, Properties)                                                          \
    struct View                                                                                                 \
    {                                                                                                           \
        OSK_STRUCT;                                                                                             \
        using Self = View;                                                                                      \
        osk::Ref<ParticleSystem> m_ParticleSystem;                                                              \
        Properties(TEVRA_PARTICLE_DECLARE_VALUE, TEVRA_PARTICLE_DECLARE_BOOL, TEVRA_PARTICLE_DECLARE_VECTOR)     \
    };


// ParticleSystem/Particle: 128 bytes the engine reads whole.
struct ParticleSystemParticle
{
    OSK_STRUCT;
    Vector3 m_Position;
    Vector3 m_Velocity;
    Vector3 m_AnimatedVelocity;
    Vector3 m_InitialVelocity;
    Vector3 m_AxisOfRotation;
    Vector3 m_Rotation;
    Vector3 m_AngularVelocity;
    Vector3 m_StartSize;
    Color32 m_StartColor;
    uint32_t m_RandomSeed;
    float m_Lifetime;
    float m_StartLifetime;
    int32_t m_MeshIndex;
    float m_EmitAccumulator0;
    float m_EmitAccumulator1;
    uint32_t m_Flags;

    // Degrees in, radians kept; both mark the rotation as three-axis.
    static void set_rotation3D(ParticleSystemParticle* self, Vector3 value);
    static void set_angularVelocity3D(ParticleSystemParticle* self, Vector3 value);
};

// ParticleSystem/EmitParams: a particle and one set-flag byte per start value it may override.
struct ParticleSystemEmitParams
{
    OSK_STRUCT;
    ParticleSystemParticle m_Particle;
    bool m_PositionSet;
    bool m_VelocitySet;
    bool m_AxisOfRotationSet;
    bool m_RotationSet;
    bool m_AngularVelocitySet;
    bool m_StartSizeSet;
    bool m_StartColorSet;
    bool m_RandomSeedSet;
    bool m_StartLifetimeSet;
    bool m_MeshIndexSet;
    bool m_ApplyShapeToPosition;

    static void set_position(ParticleSystemEmitParams* self, Vector3 value);
    static void set_velocity(ParticleSystemEmitParams* self, Vector3 value);
    // The same size on all three axes.
    static void set_startSize(ParticleSystemEmitParams* self, float value);
    static void set_startColor(ParticleSystemEmitParams* self, Color32 value);
    static void set_startLifetime(ParticleSystemEmitParams* self, float value);
};

// ParticleSystem/MinMaxCurve.
struct ParticleSystemMinMaxCurve
{
    OSK_STRUCT;
    int32_t m_Mode;
    float m_CurveMultiplier;
    osk::Ref<AnimationCurve> m_CurveMin;
    osk::Ref<AnimationCurve> m_CurveMax;
    float m_ConstantMin;
    float m_ConstantMax;

    // The constant of a one-constant value, the upper one of two constants; 0 for curves.
    static float get_constantMax(ParticleSystemMinMaxCurve* self);
    static float get_constantMin(ParticleSystemMinMaxCurve* self);
    // The one-constant value (the upper constant).
    static float get_constant(ParticleSystemMinMaxCurve* self);
};

// ParticleSystem/MinMaxGradient.
struct ParticleSystemMinMaxGradient
{
    OSK_STRUCT;
    int32_t m_Mode;
    osk::Ref<Gradient> m_GradientMin;
    osk::Ref<Gradient> m_GradientMax;
    Color m_ColorMin;
    Color m_ColorMax;

    static Color get_colorMax(ParticleSystemMinMaxGradient* self);
    static Color get_colorMin(ParticleSystemMinMaxGradient* self);
    // The one-colour value (the upper colour).
    static Color get_color(ParticleSystemMinMaxGradient* self);
};

// ParticleSystem/MainModule: a view holding the system.
struct ParticleSystemMainModule
{
    OSK_STRUCT;
    osk::Ref<ParticleSystem> m_ParticleSystem;

    static ParticleSystemMinMaxCurve get_startLifetime(ParticleSystemMainModule* self);
    static ParticleSystemMinMaxCurve get_startSize(ParticleSystemMainModule* self);
    static ParticleSystemMinMaxGradient get_startColor(ParticleSystemMainModule* self);
    static void set_playOnAwake(ParticleSystemMainModule* self, bool value);
    using Self = ParticleSystemMainModule;
    TEVRA_PARTICLE_MAIN_PROPERTIES(TEVRA_PARTICLE_DECLARE_VALUE, TEVRA_PARTICLE_DECLARE_BOOL,
                                   TEVRA_PARTICLE_DECLARE_VECTOR)
};

TEVRA_PARTICLE_MODULE_VIEW(ParticleSystemEmissionModule, TEVRA_PARTICLE_EMISSION_PROPERTIES)
TEVRA_PARTICLE_MODULE_VIEW(ParticleSystemShapeModule, TEVRA_PARTICLE_SHAPE_PROPERTIES)
TEVRA_PARTICLE_MODULE_VIEW(ParticleSystemTextureSheetAnimationModule, TEVRA_PARTICLE_TEXTURE_SHEET_PROPERTIES)
TEVRA_PARTICLE_MODULE_VIEW(ParticleSystemSubEmittersModule, TEVRA_PARTICLE_SUB_EMITTERS_PROPERTIES)

struct ParticleSystem : Component
{
    OSK_CLASS(Component);

    // Stop behaviours: stop emitting and clear, or let the particles finish.
    static constexpr int32_t kStopEmittingAndClear = 0;
    static constexpr int32_t kStopEmitting = 1;

    static void PlayWithChildren(ParticleSystem* self, bool withChildren);
    static void Play(ParticleSystem* self);
    static void StopWithBehavior(ParticleSystem* self, bool withChildren, int32_t stopBehavior);
    static void StopWithChildren(ParticleSystem* self, bool withChildren);
    static void Stop(ParticleSystem* self);
    static void ClearWithChildren(ParticleSystem* self, bool withChildren);
    static void Clear(ParticleSystem* self);
    static void Emit_Internal(ParticleSystem* self, int32_t count);
    static void Emit(ParticleSystem* self, int32_t count);
    static void EmitWithParams(ParticleSystem* self, ParticleSystemEmitParams emitParams, int32_t count);
    static void EmitOld_Internal(ParticleSystem* self, ParticleSystemParticle& particle);
    // One particle at the position with the velocity, size, lifetime and colour (random seed 5).
    static void EmitParticle(ParticleSystem* self, Vector3 position, Vector3 velocity, float size, float lifetime,
                             Color32 color);
    static ParticleSystemMainModule get_main(ParticleSystem* self);
    static ParticleSystemEmissionModule get_emission(ParticleSystem* self);
    static ParticleSystemShapeModule get_shape(ParticleSystem* self);
    static ParticleSystemTextureSheetAnimationModule get_textureSheetAnimation(ParticleSystem* self);
    static ParticleSystemSubEmittersModule get_subEmitters(ParticleSystem* self);
    // The live particles from offset into the array (at most size of them, all that fit when
    // size is negative): the number read.
    static int32_t GetParticlesWithOffset(ParticleSystem* self, osk::Array* particles, int32_t size, int32_t offset);
    static int32_t GetParticlesWithSize(ParticleSystem* self, osk::Array* particles, int32_t size);
    static int32_t GetParticles(ParticleSystem* self, osk::Array* particles);
    // The array's first size particles written from offset; from 0 they become the live ones.
    static void SetParticlesWithOffset(ParticleSystem* self, osk::Array* particles, int32_t size, int32_t offset);
    static void SetParticlesWithSize(ParticleSystem* self, osk::Array* particles, int32_t size);
    static void SetParticles(ParticleSystem* self, osk::Array* particles);
    static int32_t get_particleCount(ParticleSystem* self);
    static bool get_isPlaying(ParticleSystem* self);
};

static_assert(sizeof(ParticleSystemParticle) == 128, "the engine reads 128 bytes");
static_assert(offsetof(ParticleSystemEmitParams, m_StartLifetimeSet) == 136, "the lifetime flag's byte");
} // namespace TevraEngine
