#pragma once
// Game.CaptureStep: the tutorial step that waits for the player to capture an area. It makes the
// area capturable, marks it and ends on the first frame the area belongs to the step's side.
#include "Game/Units/Battlefield/ControlArea.h"
#include "Game/Units/Tutorial/TutorialStep.h"

namespace Game
{
struct CaptureStep : TutorialStep
{
    OSK_CLASS(TutorialStep);

    osk::Ref<ControlArea> area;
    osk::Ref<MechPart> markerPrefab;
    osk::Ref<osk::String> message;
    osk::Ref<MechPart> markerInstance;
    // Under way: set by Begin, cleared by End (the wait does not hang on a missing marker).
    bool waiting;

    void Ctor();
    // Virtual override.
    void Begin();
    void End();
    // Engine message.
    void Update();
};
} // namespace Game
