#pragma once
// The animatable settings of lights (colour channels, cookie size, halo switch, intensity, range,
// shadow parameters, spot angle, colour temperature), registered with the animation system as
// binding kind 25. Writes go through the light's own setters, so animated changes take the same
// copy-on-write, validation and notification path as any other change.
//
//   IAnimationBinding* binding = registry->Find(TypeOf<Light>(), kLightPropertyBinding);
//
// Main thread only.
#include <cstdint>

class IAnimationBinding;

constexpr int32_t kLightPropertyBinding = 25;

// Nothing without the animation binding registry, or when registered already.
void RegisterLightAnimationBindings();
void UnregisterLightAnimationBindings();
// The registered binding; null when none is.
IAnimationBinding* GetLightAnimationBinding();
