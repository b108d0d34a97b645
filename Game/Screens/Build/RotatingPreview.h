#pragma once
// Game.RotatingPreview: a pooled model on a turntable with two looks: the normal one, and an
// alternate one (the alternate material on the main renderer, the second renderer off).
#include "Game/Units/Common/BehaviourBase.h"
#include "ScriptApi/CoreModule/Material.h"
#include "ScriptApi/CoreModule/Renderer.h"

namespace Game
{
struct RotatingPreview : BehaviourBase
{
    OSK_CLASS(BehaviourBase);

    osk::Ref<TevraEngine::Transform> turntable;
    osk::Ref<TevraEngine::Renderer> mainRenderer;
    osk::Ref<TevraEngine::Renderer> secondRenderer;
    TevraEngine::Vector3 rotationSpeed; // degrees per second about the turntable's own axes
    osk::Ref<TevraEngine::Material> normalMaterial;
    osk::Ref<TevraEngine::Material> alternateMaterial;

    void Ctor();
    void SetAlternate(bool on);
    void SetShown(bool shown);
    // An active copy of this object from the pool at the pose; null without one.
    RotatingPreview* Spawn(TevraEngine::Vector3 position, TevraEngine::Quaternion rotation);
    void Place(TevraEngine::Vector3 position, TevraEngine::Quaternion rotation);
    void Update();
};
} // namespace Game
