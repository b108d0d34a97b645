#pragma once
// Game.BeamSegment: one visible strand of a beam weapon: a line drawn from the segment's origin
// forward to the hit, with an effect placed at the beam's end. Hidden each time it becomes
// active. It does not fly: the distance, speed and frame step of the base go unused.
#include "Game/Units/Weapons/ProjectileBase.h"
#include "ScriptApi/CoreModule/Renderer.h"

namespace Game
{
struct BeamSegment : ProjectileBase
{
    OSK_CLASS(ProjectileBase);

    osk::Ref<TevraEngine::LineRenderer> line;
    // Placed at the beam's end; shown and hidden with the line.
    osk::Ref<BehaviourBase> endEffect;

    void Ctor();
    void OnEnable();

    void Show(float length);
    void Hide();
    void Reset();
};
} // namespace Game
