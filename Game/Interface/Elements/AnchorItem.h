#pragma once
// Game.AnchorItem: one coordinate of a screen anchor: the distance kept inward from one edge of
// the view, of the safe area, or of a reference object. Sides 0 left and 2 right set x; 1 top and
// 3 bottom (and any other value) set y. Offset mode 1 measures the offset as a share of the
// edges' width (left, right) or height (top, bottom); any other mode in interface units.
#include <cstdint>
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace Game
{
inline constexpr int32_t kAnchorLeft = 0;
inline constexpr int32_t kAnchorTop = 1;
inline constexpr int32_t kAnchorRight = 2;
inline constexpr int32_t kAnchorBottom = 3;
inline constexpr int32_t kAnchorOffsetShare = 1;

struct AnchorItem : osk::Object
{
    OSK_CLASS(osk::Object);

    int32_t side;
    osk::Ref<TevraEngine::Transform> reference; // optional: its world position replaces the edge
    int32_t offsetMode;
    float offset;
    bool useSafeArea;

    void Ctor();
};
} // namespace Game
