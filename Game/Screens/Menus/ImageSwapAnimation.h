#pragma once
// Game.ImageSwapAnimation: an animation that flips a picture to a new texture: over a duration of
// real time the picture shrinks from the largest to the smallest scale, takes the new texture just
// past the middle and grows back. An attached tween starts with it, taking the animation's two bar
// values, so that a progress bar runs while the picture flips.
#include "Game/Battle/Commanders/FloatRange.h"
#include "Game/Interface/Meshes/UiImage.h"
#include "Game/Screens/Menus/ValueTween.h"
#include "Game/Units/Common/UiAnimation.h"
#include "ScriptApi/CoreModule/Texture.h"

namespace Game
{
struct ImageSwapAnimation : UiAnimation
{
    OSK_CLASS(UiAnimation);

    static constexpr float kDefaultDuration = 0.5f;

    osk::Ref<UiImage> image;
    osk::Ref<FloatRange> scaleRange;
    float duration;
    osk::Ref<TevraEngine::Texture> pendingTexture; // or null
    float barFrom;
    float barTo;
    osk::Ref<ValueTween> attachedTween; // or null
    float lastTime;
    float remainingTime;

    void Ctor();
    // Overrides.
    void Play();
    void Finish();
    // Engine message.
    void Update();
};
} // namespace Game
