#pragma once
// The direct light of the kit's input lights: what one light adds to a surface point (its colour
// times the cosine to the light, times the falloff table at the distance over the range for
// point and spot lights, times the cone of a spot light), and to a probe's spherical harmonics.
// Lights are not shadowed: every point sees every light.
//
//   float rgb[3] = {0, 0, 0};
//   AddDirectLightAtSurface(light, position, normal, rgb);
#include "Platform/GIKit/InputLights.h"

namespace Enlighten
{
// rgb += the light arriving at the point through a surface of that unit normal.
void AddDirectLightAtSurface(const InputLightState& light, const float position[3], const float normal[3],
                             float rgb[3]);
// The probe's 27 coefficients (nine per colour channel, red first, in the order constant; y; z;
// x; xy; yz; z^2 - 1/3; xz; x^2 - y^2) += the light seen from the point as the projection of
// its incoming light. A null position takes directional lights only.
void AddDirectLightToProbe(const InputLightState& light, const float* position, float coefficients[27]);
} // namespace Enlighten
