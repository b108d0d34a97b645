#pragma once
// The per-particle work of one force field on a range of particles: direction, gravity towards
// the centre (or the axis), rotation about the field's y axis, attraction to a vector-field
// texture and drag, each for the particles inside the field's shape. Curves of the field are
// evaluated at the particle's normalised distance across the field, with caches of the call (the
// record may be read by several systems' updates at once); only velocities change.
#include <cstddef>
#include "Runtime/Math/Matrix4x4.h"

class MinMaxCurve;
class ParticleBuffer;
struct ForceFieldParameters;

// simToField takes simulation-space positions into the field's space, fieldToSim field-space
// vectors back (its 3x3 part); multiplier is the external forces module's curve. A shape outside
// 0..3 does nothing.
void ForceFieldKernel(ParticleBuffer& particles, size_t first, size_t end, const Matrix4x4f& simToField,
                      const Matrix4x4f& fieldToSim, const ForceFieldParameters& field, const float dt[4],
                      const MinMaxCurve& multiplier);

// The kernels' sine and cosine: a polynomial over the angle in turns.
void ForceFieldSinCos(float angle, float& s, float& c);
