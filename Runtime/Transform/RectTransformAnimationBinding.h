#pragma once
// The animation binding of the rect transform's layout ("m_LocalPosition.z", the anchored
// position, anchors, size delta and pivot, each axis a float), registered with the animation
// interface at class initialisation under custom binding index 28 and freed at class cleanup.
#include <cstdint>

class IAnimationBinding;

inline constexpr int32_t kRectTransformBindingKind = 28;

void RegisterRectTransformAnimationBinding();
void UnregisterRectTransformAnimationBinding();
// Null unless registered.
IAnimationBinding* GetRectTransformAnimationBinding();
