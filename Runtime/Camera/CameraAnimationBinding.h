#pragma once
// The animatable settings of cameras ("field of view", "m_FocalLength"), registered with the
// animation system as binding kind 37. In physical mode the field of view follows the focal
// length and sensor: animating it changes nothing, and reading it gives the physical value.
//
//   IAnimationBinding* binding = registry->Find(TypeOf<Camera>(), kCameraPropertyBinding);
//
// Main thread only.
#include <cstdint>

class IAnimationBinding;

constexpr int32_t kCameraPropertyBinding = 37;

// Nothing without the animation binding registry, or when registered already.
void RegisterCameraAnimationBindings();
void UnregisterCameraAnimationBindings();
// The registered binding; null when none is.
IAnimationBinding* GetCameraAnimationBinding();
