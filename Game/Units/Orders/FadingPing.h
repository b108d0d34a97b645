#pragma once
// Game.FadingPing: a mark shown where an order was given: it plays its animation, stays at full
// opacity for holdTime seconds, fades out over fadeTime seconds and hides. Showing it again at
// any point restarts it at full opacity with a new hold.
#include "Game/Units/Common/BehaviourBase.h"
#include "ScriptApi/AnimationModule/Animation.h"
#include "ScriptApi/CoreModule/Material.h"
#include "ScriptApi/CoreModule/Quaternion.h"
#include "ScriptApi/CoreModule/Vector3.h"

namespace Game
{
struct FadingPing : BehaviourBase
{
    OSK_CLASS(BehaviourBase);

    float holdTime;
    float fadeTime;
    osk::Ref<TevraEngine::Material> material;   // whose colour's alpha fades
    osk::Ref<TevraEngine::Animation> animation; // its default clip plays when shown
    float fadeLeft;                             // seconds of fade remaining; 0 when not fading

    void Ctor();
    // A copy of the prefab at the pose, its game object inactive.
    static FadingPing* Create(FadingPing* prefab, TevraEngine::Vector3 position, TevraEngine::Quaternion rotation);
    void Show(TevraEngine::Vector3 point);
    // Called by the delayed invoke after the hold; a ping without a fade hides at once.
    void StartFade();
    // Keeps the colour's red, green and blue.
    void SetAlpha(float alpha);
    void Hide();

    // Engine messages.
    void Update();
};
} // namespace Game
