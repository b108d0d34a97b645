#pragma once
// Where one mesh particle's mesh lands: the linear part L (rotation, scale, mirroring) and the
// translation T that carry a mesh vertex v to L v + T in world space, and the rotation-only basis
// N that carries directions such as the velocity. One form per render alignment: world, local
// and view axes come from the caller; facing and velocity build their axes per particle.
#include <cstddef>
#include <cstdint>
#include "Runtime/Math/Vector3.h"

class ParticleBuffer;
struct ParticleFrameParams;

enum ParticleMeshAlignmentKind : int
{
    kMeshAlignWorld,
    kMeshAlignLocal,
    kMeshAlignView,
    kMeshAlignFacing,
    kMeshAlignVelocity,
};

struct ParticleMeshBasis
{
    Vector3f c[3];
};

// What a generator derives once for all its particles.
struct ParticleMeshTransformSetup
{
    ParticleMeshBasis basis;            // world, local and view
    Vector3f scale{1.0f, 1.0f, 1.0f};   // S
    Vector3f pivotOffset{0.0f, 0.0f, 0.0f}; // already scaled by the mesh bounds, z negated
    Vector3f flip{0.0f, 0.0f, 0.0f};
    float roll = 0.0f;
    bool negateRotation = false;
};

struct ParticleMeshTransform
{
    Vector3f L[3];
    Vector3f T;
    Vector3f N[3];
};

// The basis and scale of an alignment kind from the frame parameters (identity for the per-particle
// kinds, which build theirs).
void SetupMeshParticleBasis(ParticleMeshAlignmentKind kind, const ParticleFrameParams& frame,
                            ParticleMeshTransformSetup& setup);

template <ParticleMeshAlignmentKind Kind>
void ComputeMeshParticleTransform(const ParticleBuffer& particles, size_t index, const ParticleFrameParams& frame,
                                  const ParticleMeshTransformSetup& setup, ParticleMeshTransform& out);

// Writes a particle's Velocity (its velocity plus its animated velocity, times its speed
// multiplier when the particles have one, turned by the normal basis), Speed (that velocity's
// length) and Center (the mesh's place) stream values where given; a null place is a stream the
// list does not hold. Unaligned places are fine.
void PutMeshParticleMotionStreams(uint8_t* velocity, uint8_t* speed, uint8_t* center, const ParticleBuffer& particles,
                                  size_t index, const ParticleMeshTransform& t);

// The sign of each axis's mirroring, from the particle's seed: -1 where flip exceeds its draw.
Vector3f ComputeMeshParticleFlipSigns(uint32_t seed, const Vector3f& flip);
