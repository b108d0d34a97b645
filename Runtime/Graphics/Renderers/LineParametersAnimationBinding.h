#pragma once
// The animation binding of the LineRenderer's width multiplier ("m_Parameters.widthMultiplier"),
// registered with the animation interface at class initialisation under custom binding index
// 29 and freed at class cleanup.
#include <cstdint>

class IAnimationBinding;

inline constexpr int32_t kLineParametersBinding = 29;

void RegisterLineRendererAnimationBinding();
void UnregisterLineRendererAnimationBinding();
// Null unless registered.
IAnimationBinding* GetLineRendererAnimationBinding();
