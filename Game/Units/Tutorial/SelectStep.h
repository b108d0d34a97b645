#pragma once
// Game.SelectStep: the tutorial step that waits for the player to select more than one unit. Its
// marker stands at the gathering point of the side's mobile units (kind 2): the one of them
// nearest to their mean position. Without such units the marker stays where it is.
#include "Game/Battle/Match/UnitCommandInput.h"
#include "Game/Units/Common/BehaviourBase.h"
#include "Game/Units/Tutorial/TutorialStep.h"

namespace Game
{
struct SelectStep : TutorialStep
{
    OSK_CLASS(TutorialStep);

    osk::Ref<UnitCommandInput> commandInput;
    osk::Ref<osk::String> hint;
    osk::Ref<BehaviourBase> marker;

    void Ctor();
    // Virtual override.
    void Begin();
    void End();
    // Moves the marker to the gathering point; false (the marker left alone) without mobile units.
    bool PlaceMarker();
    // Engine messages.
    void Awake();
    void Update();
};
} // namespace Game
