#pragma once
// The animation binding of the TrailRenderer's width multiplier ("m_Parameters.widthMultiplier"),
// registered with the animation interface at class initialisation under custom binding index
// 30 and freed at class cleanup.
#include <cstdint>

class IAnimationBinding;

inline constexpr int32_t kTrailParametersBinding = 30;

void RegisterTrailRendererAnimationBinding();
void UnregisterTrailRendererAnimationBinding();
// Null unless registered.
IAnimationBinding* GetTrailRendererAnimationBinding();
