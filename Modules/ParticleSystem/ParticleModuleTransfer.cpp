/*
 * Chooses and builds the matrices that carry a module's vectors or points into the simulation
 * space and back. The ModuleSpace functions compare the two world-space flags: equal flags need no
 * change of space, while differing flags select a or b, which the helpers copy into column arrays.
 * Nothing is inverted here, so callers must pass a and b as inverses of each other.
 */
#include "Modules/ParticleSystem/ParticleModuleTransfer.h"

namespace
{
ModuleMatrix3x3 RotationOf(const Matrix4x4f& m)
{
    ModuleMatrix3x3 out;
    for (int c = 0; c < 3; ++c)
    {
        for (int r = 0; r < 3; ++r)
            out.columns[c][r] = m.Get(r, c);
        // out starts uninitialised, so the unused fourth lane has to be cleared by hand.
        out.columns[c][3] = 0.0f;
    }
    return out;
}

ModuleMatrix3x3 Diagonal(float x, float y, float z)
{
    ModuleMatrix3x3 out = {};
    out.columns[0][0] = x;
    out.columns[1][1] = y;
    out.columns[2][2] = z;
    return out;
}

ModuleMatrix4x3 TransformOf(const Matrix4x4f& m)
{
    ModuleMatrix4x3 out;
    for (int c = 0; c < 4; ++c)
    {
        for (int r = 0; r < 3; ++r)
            out.columns[c][r] = m.Get(r, c);
        // The lane is 0 in the translation column too, not 1.
        out.columns[c][3] = 0.0f;
    }
    return out;
}

ModuleMatrix4x3 IdentityTransform()
{
    ModuleMatrix4x3 out = {};
    out.columns[0][0] = out.columns[1][1] = out.columns[2][2] = 1.0f;
    return out;
}
} // namespace

namespace ModuleSpace
{
ModuleMatrix3x3 GetRotationScale(bool simulationInWorld, bool moduleInWorld, const Matrix4x4f& a, const Matrix4x4f& b,
                                 const Vector3f& scale)
{
    if (simulationInWorld != moduleInWorld)
    {
        if (simulationInWorld)
            return RotationOf(a);
        ModuleMatrix3x3 out = RotationOf(b);
        const float factors[3] = {scale.x, scale.y, scale.z};
        // Scaling whole columns applies the scale before the rotation: with scale (2, 1, 1), an
        // input of (3, 0, 0) is rotated as (6, 0, 0).
        for (int c = 0; c < 3; ++c)
            for (int r = 0; r < 3; ++r)
                out.columns[c][r] *= factors[c];
        return out;
    }
    // With both in world space the scale still applies; with both local the result is the
    // identity.
    return simulationInWorld ? Diagonal(scale.x, scale.y, scale.z) : Diagonal(1.0f, 1.0f, 1.0f);
}

bool GetRotationPair(ModuleMatrix3x3& forward, ModuleMatrix3x3& inverse, bool simulationInWorld, bool moduleInWorld,
                     const Matrix4x4f& a, const Matrix4x4f& b)
{
    if (simulationInWorld == moduleInWorld)
    {
        // Both outputs are filled even when false is returned, so they can be used without
        // checking the result.
        forward = inverse = Diagonal(1.0f, 1.0f, 1.0f);
        return false;
    }
    forward = RotationOf(simulationInWorld ? a : b);
    inverse = RotationOf(simulationInWorld ? b : a);
    return true;
}

bool GetTransformPair(ModuleMatrix4x3& forward, ModuleMatrix4x3& inverse, bool simulationInWorld, bool moduleInWorld,
                      const Matrix4x4f& a, const Matrix4x4f& b)
{
    if (simulationInWorld == moduleInWorld)
    {
        forward = inverse = IdentityTransform();
        return false;
    }
    forward = TransformOf(simulationInWorld ? a : b);
    inverse = TransformOf(simulationInWorld ? b : a);
    return true;
}
} // namespace ModuleSpace
