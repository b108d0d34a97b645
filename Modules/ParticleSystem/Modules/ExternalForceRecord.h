#pragma once
// One outside force source sampled for one update of one system: a wind zone or a force field,
// with its transform. Built on the thread that schedules the update, read by every range of
// the update, released with the update's record.
#include <cstdint>
#include "Runtime/Math/Matrix4x4.h"

struct ForceFieldParameters;

constexpr int16_t kExternalForceWindZone = -1;

struct ExternalForceRecord
{
    Matrix4x4f matrix; // the source's local-to-world matrix
    int16_t shape;     // kExternalForceWindZone, or a ForceFieldShape
    int16_t windMode;  // wind zones: 0 directional, 1 spherical
    float windStrength; // wind zones: strength with this update's pulse
    float windRadius;   // wind zones: radius of a spherical zone
    ForceFieldParameters* parameters; // force fields: one reference held
};
