#pragma once
// Game.PreviewModel: the spinning model shown on a build card. A prefab of it is copied through
// the object pool; each copy turns its spin part about its own axes and greys itself (grey body,
// detail hidden) while its product cannot be ordered.
#include "Game/Units/Common/BehaviourBase.h"
#include "ScriptApi/CoreModule/Material.h"
#include "ScriptApi/CoreModule/Renderer.h"

namespace Game
{
struct PreviewModel : BehaviourBase
{
    OSK_CLASS(BehaviourBase);

    osk::Ref<TevraEngine::Transform> spinTransform;
    osk::Ref<TevraEngine::Renderer> bodyRenderer;
    osk::Ref<TevraEngine::Renderer> detailRenderer;
    TevraEngine::Vector3 spin; // degrees per second about the spin part's own axes
    osk::Ref<TevraEngine::Material> normalMaterial;
    osk::Ref<TevraEngine::Material> greyMaterial;

    void Ctor();
    // An active copy of this model's object from the pool at the pose; null when the copy carries
    // no PreviewModel.
    PreviewModel* SpawnCopy(TevraEngine::Vector3 position, TevraEngine::Quaternion rotation);
    void SetPose(TevraEngine::Vector3 position, TevraEngine::Quaternion rotation);
    void SetGreyed(bool greyed);
    void Update();
};

// What a card does to show model in place of current: nothing when it is current already;
// otherwise current (when present) is deactivated and model (when present) posed and activated.
// Answers the card's preview from then on.
PreviewModel* SwapPreview(PreviewModel* current, PreviewModel* model, TevraEngine::Vector3 position,
                          TevraEngine::Quaternion rotation);
} // namespace Game
