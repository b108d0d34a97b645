#pragma once
// Game.ProgressMesh: an indicator that shows a fraction (0..1) on an object in the world by
// recolouring the segments of a mesh built once; callers hold one without knowing its kind.
#include "Game/Units/Common/BehaviourBase.h"

namespace Game
{
struct ProgressMesh : BehaviourBase
{
    OSK_CLASS(BehaviourBase);

    // Virtual and abstract: fractions outside 0..1 show as 0 or 1.
    void SetProgress(float fraction);
};
} // namespace Game
