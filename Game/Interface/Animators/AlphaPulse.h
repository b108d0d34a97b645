#pragma once
// Game.AlphaPulse: swings a label's alpha between a base alpha and base + length on real time
// (so it runs during a pause), while the label is shown. Stopping restores full alpha.
#include "Game/Battle/Commanders/FloatRange.h"
#include "Game/Interface/Animators/ElementAnimator.h"
#include "Game/Interface/Text/UiLabel.h"

namespace Game
{
struct AlphaPulse : ElementAnimator
{
    OSK_CLASS(ElementAnimator);

    osk::Ref<UiLabel> label;
    osk::Ref<FloatRange> alphaRange; // min: base alpha, max: pulse length
    float speed;
    bool autoPlay;

    void Ctor();
    // Overrides.
    void Play();
    void Stop();
    void Tick();

    // Engine messages.
    void Start();
    void Update();
};
} // namespace Game
