/*
 * Places one mesh particle in the world by combining an alignment basis, the particle's own
 * rotation, its size and its mirroring into an affine transform. SetupMeshParticleBasis runs first
 * and fills the basis and scale that ComputeMeshParticleTransform then reads for each particle;
 * the facing and velocity kinds replace that basis with one built from the particle. Mirroring
 * depends only on the particle's seed and the flip setting, so it stays the same from call to
 * call. PutMeshParticleMotionStreams comes last, since it needs the N and T of a finished
 * transform.
 */
#include "Modules/ParticleSystem/ParticleMeshTransform.h"
#include <cstring>
#include "Modules/ParticleSystem/ParticleBillboardGeometry.h"
#include "Modules/ParticleSystem/ParticleBuffer.h"
#include "Modules/ParticleSystem/ParticleFrameParams.h"
#include "Runtime/Math/Matrix4x4.h"

namespace
{
Vector3f MeshNormalizedOr(const Vector3f& v, const Vector3f& fallback)
{
    // A squared length at or under 1e-30, or NaN, takes the fallback, so no division by zero
    // occurs.
    const float l = SqrMagnitude(v);
    return l > 1e-30f ? v / std::sqrt(l) : fallback;
}

Vector3f CarryByBasis(const ParticleMeshBasis& B, const Vector3f& v)
{
    return B.c[0] * v.x + B.c[1] * v.y + B.c[2] * v.z;
}

// Towards the camera: the mesh's +z points from the camera to the particle.
ParticleMeshBasis MeshFacingBasis(const Vector3f& position, const ParticleFrameParams& frame)
{
    const Vector3f f = MeshNormalizedOr(position - frame.cameraMatrix.GetPosition(), Vector3f(0.0f, 0.0f, 1.0f));
    // A camera up axis parallel to f gives a zero cross product, and r falls back to +x. With up
    // (0, 1, 0) and f (0, 0, 1), r is (1, 0, 0) and Cross(f, r) is (0, 1, 0), which is the
    // identity.
    const Vector3f r = MeshNormalizedOr(Cross(frame.cameraMatrix.GetAxisY(), f), Vector3f(1.0f, 0.0f, 0.0f));
    return ParticleMeshBasis{{r, Cross(f, r), f}};
}

// Along the motion, +y as close to world up as the motion allows.
ParticleMeshBasis MeshVelocityBasis(const ParticleBuffer& p, size_t i, const ParticleFrameParams& frame)
{
    const Vector3f w(p.velocity[0][i] + p.animatedVelocity[0][i], p.velocity[1][i] + p.animatedVelocity[1][i],
                     p.velocity[2][i] + p.animatedVelocity[2][i]);
    // A particle at rest gets +z, which makes the whole basis the identity.
    const Vector3f f = MeshNormalizedOr(frame.particleToWorld.MultiplyVector3(w), Vector3f(0.0f, 0.0f, 1.0f));
    const Vector3f r = MeshNormalizedOr(Cross(Vector3f(0.0f, 1.0f, 0.0f), f), Vector3f(1.0f, 0.0f, 0.0f));
    return ParticleMeshBasis{{r, Cross(f, r), f}};
}

struct MeshQuat
{
    float x, y, z, w;
};

// Hamilton product: as a rotation, b acts first and a second, so the argument order matters.
MeshQuat MeshQuatMultiply(const MeshQuat& a, const MeshQuat& b)
{
    return MeshQuat{a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
                a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

MeshQuat MeshParticleRotation(const ParticleBuffer& p, size_t i, const ParticleMeshTransformSetup& setup)
{
    if (p.has3DRotation)
    {
        // The roll comes off before the negation, so it is negated too: z 0.5 with roll 0.2
        // becomes 0.3, then -0.3.
        Vector3f a(p.rotation[0][i], p.rotation[1][i], p.rotation[2][i] - setup.roll);
        if (setup.negateRotation)
            a = -a;
        float sx, cx, sy, cy, sz, cz;
        ParticleSinCos(a.x * 0.5f, sx, cx);
        ParticleSinCos(a.y * 0.5f, sy, cy);
        ParticleSinCos(a.z * 0.5f, sz, cz);
        // z first, then x, then y.
        return MeshQuat{cy * cz * sx + sy * cx * sz, sy * cx * cz - cy * sx * sz, cy * cx * sz - sy * cz * sx,
                    cy * cx * cz + sy * sx * sz};
    }
    Vector3f axis(0.0f, 1.0f, 0.0f);
    if (p.hasAxisOfRotation)
        axis = MeshNormalizedOr(Vector3f(p.axisOfRotation[0][i], p.axisOfRotation[1][i], p.axisOfRotation[2][i]),
                            Vector3f(0.0f, 1.0f, 0.0f));
    float s, c, sr, cr;
    // Without 3D rotation, rotation[2] is the one angle, turned about the chosen axis. The roll is
    // the right-hand factor, so it turns the mesh about its own z first.
    ParticleSinCos(p.rotation[2][i] * 0.5f, s, c);
    ParticleSinCos(-setup.roll * 0.5f, sr, cr);
    return MeshQuatMultiply(MeshQuat{axis.x * s, axis.y * s, axis.z * s, c}, MeshQuat{0.0f, 0.0f, sr, cr});
}
} // namespace

Vector3f ComputeMeshParticleFlipSigns(uint32_t seed, const Vector3f& flip)
{
    uint32_t x = seed - 296801343u;
    uint32_t y = x * 1812433253u + 1u;
    uint32_t z = y * 1812433253u + 1u;
    uint32_t w = z * 1812433253u + 1u;
    Vector3f signs;
    for (int axis = 0; axis < 3; ++axis)
    {
        const uint32_t t = x ^ (x << 11);
        x = y;
        y = z;
        z = w;
        w = w ^ (w >> 19) ^ t ^ (t >> 8);
        const float r = float(w & 0x7FFFFFu) * 1.1920930e-7f;
        // Draws run from 0 to about 1 and the test is strict, so flip 0 never mirrors and 0.25
        // mirrors about one particle in four. An axis draws even when its flip is 0, which keeps
        // the later axes' draws independent of it.
        signs[axis] = flip[axis] > r ? -1.0f : 1.0f;
    }
    return signs;
}

void SetupMeshParticleBasis(ParticleMeshAlignmentKind kind, const ParticleFrameParams& frame,
                            ParticleMeshTransformSetup& setup)
{
    setup.scale = frame.systemScale;
    setup.basis = ParticleMeshBasis{{Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 1)}};
    if (kind == kMeshAlignLocal)
    {
        if ((frame.flags & kParticleFrameLocalWholeMatrix) != 0)
        {
            const Matrix4x4f& M = frame.particleToWorld;
            setup.basis = ParticleMeshBasis{{M.GetAxisX(), M.GetAxisY(), M.GetAxisZ()}};
            // The matrix axes go in with whatever scale they hold, so systemScale must not be
            // applied on top.
            setup.scale = Vector3f(1.0f, 1.0f, 1.0f);
        }
        else
        {
            Matrix4x4f r;
            QuaternionToMatrix(frame.systemRotation, r);
            setup.basis = ParticleMeshBasis{{r.GetAxisX(), r.GetAxisY(), r.GetAxisZ()}};
        }
    }
    else if (kind == kMeshAlignView)
    {
        const Matrix4x4f& C = frame.cameraMatrix;
        setup.basis = ParticleMeshBasis{{C.GetAxisX(), C.GetAxisY(), -C.GetAxisZ()}};
    }
}

template <ParticleMeshAlignmentKind Kind>
void ComputeMeshParticleTransform(const ParticleBuffer& p, size_t i, const ParticleFrameParams& frame,
                                  const ParticleMeshTransformSetup& setup, ParticleMeshTransform& out)
{
    const Vector3f P = frame.particleToWorld.MultiplyPoint3(Vector3f(p.position[0][i], p.position[1][i], p.position[2][i]));
    ParticleMeshBasis B = setup.basis;
    if constexpr (Kind == kMeshAlignFacing)
        B = MeshFacingBasis(P, frame);
    else if constexpr (Kind == kMeshAlignVelocity)
        B = MeshVelocityBasis(p, i, frame);

    const Vector3f sign = ComputeMeshParticleFlipSigns(p.randomSeed[i], setup.flip);
    // Without 3D sizes only component 0 is read, and it serves all three axes.
    const ParticleFloatArray* sizes = p.hasSize ? p.size : p.startSize;
    const float sx = sizes[0][i];
    Vector3f g = p.has3DSize ? Vector3f(sx, sizes[1][i], sizes[2][i]) : Vector3f(sx, sx, sx);
    // An odd number of mirrored axes reverses the sign of L's determinant. The age test below is
    // written negated, so a NaN age collapses the particle as well.
    g = Scale(sign, g);
    // A particle at the end of its life collapses onto its position.
    if (!(p.agePercent[i] < 100.0f))
        g = Vector3f(0.0f, 0.0f, 0.0f);

    const MeshQuat q = MeshParticleRotation(p, i, setup);
    const Vector3f R[3] = {
        Vector3f(1.0f - 2.0f * (q.y * q.y + q.z * q.z), 2.0f * (q.x * q.y + q.w * q.z), 2.0f * (q.x * q.z - q.w * q.y)),
        Vector3f(2.0f * (q.x * q.y - q.w * q.z), 1.0f - 2.0f * (q.x * q.x + q.z * q.z), 2.0f * (q.y * q.z + q.w * q.x)),
        Vector3f(2.0f * (q.x * q.z + q.w * q.y), 2.0f * (q.y * q.z - q.w * q.x), 1.0f - 2.0f * (q.x * q.x + q.y * q.y))};
    for (int c = 0; c < 3; ++c)
    {
        // N leaves out size, signs and setup.scale, so it stays usable for a collapsed particle
        // whose L is zero.
        out.N[c] = CarryByBasis(B, R[c]);
        // The scale acts after the rotation, along the basis axes. With size 1, scale (2, 1, 1)
        // and a quarter turn about z, the mesh's x column stays (0, 1, 0) while its y column
        // becomes (-2, 0, 0).
        out.L[c] = CarryByBasis(B, Scale(R[c], setup.scale) * g[c]);
    }
    const Vector3f& v = setup.pivotOffset;
    // The pivot goes through L, so it turns and grows with the particle: at size 2 a pivot of 0.5
    // shifts the mesh by 1. A collapsed particle has T equal to P.
    out.T = P + out.L[0] * v.x + out.L[1] * v.y + out.L[2] * v.z;
}

void PutMeshParticleMotionStreams(uint8_t* velocity, uint8_t* speed, uint8_t* center, const ParticleBuffer& p,
                                  size_t i, const ParticleMeshTransform& t)
{
    Vector3f w(p.velocity[0][i] + p.animatedVelocity[0][i], p.velocity[1][i] + p.animatedVelocity[1][i],
               p.velocity[2][i] + p.animatedVelocity[2][i]);
    if (p.hasSpeedModifier)
        w = w * p.speedModifier[i];
    const Vector3f v = t.N[0] * w.x + t.N[1] * w.y + t.N[2] * w.z;
    if (velocity != nullptr)
        std::memcpy(velocity, &v.x, 12);
    if (speed != nullptr)
    {
        const float length = Magnitude(v);
        std::memcpy(speed, &length, 4);
    }
    if (center != nullptr)
        std::memcpy(center, &t.T.x, 12);
}

// The template's body is in this file alone, so other files can link only against the kinds
// instantiated here; a new alignment kind needs its own line.
template void ComputeMeshParticleTransform<kMeshAlignWorld>(const ParticleBuffer&, size_t, const ParticleFrameParams&,
                                                            const ParticleMeshTransformSetup&, ParticleMeshTransform&);
template void ComputeMeshParticleTransform<kMeshAlignLocal>(const ParticleBuffer&, size_t, const ParticleFrameParams&,
                                                            const ParticleMeshTransformSetup&, ParticleMeshTransform&);
template void ComputeMeshParticleTransform<kMeshAlignView>(const ParticleBuffer&, size_t, const ParticleFrameParams&,
                                                           const ParticleMeshTransformSetup&, ParticleMeshTransform&);
template void ComputeMeshParticleTransform<kMeshAlignFacing>(const ParticleBuffer&, size_t, const ParticleFrameParams&,
                                                             const ParticleMeshTransformSetup&, ParticleMeshTransform&);
template void ComputeMeshParticleTransform<kMeshAlignVelocity>(const ParticleBuffer&, size_t,
                                                               const ParticleFrameParams&,
                                                               const ParticleMeshTransformSetup&,
                                                               ParticleMeshTransform&);
