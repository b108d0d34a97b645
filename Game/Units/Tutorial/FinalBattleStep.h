#pragma once
// Game.FinalBattleStep: the tutorial's last step. The enemy takes the step's area, places its
// first structure there built and orders a mech of the step's design; the step ends when the
// enemy has no structure (unit of kind 1) left, and ends the match.
#include "Game/Battle/Commanders/TeamInfo.h"
#include "Game/Units/Battlefield/ControlArea.h"
#include "Game/Units/Mechs/MechDesign.h"
#include "Game/Units/Tutorial/TutorialStep.h"

namespace Game
{
struct FinalBattleStep : TutorialStep
{
    OSK_CLASS(TutorialStep);

    osk::Ref<TeamInfo> enemySide;
    osk::Ref<ControlArea> area;
    osk::Ref<MechPart> markerPrefab;
    osk::Ref<MechDesign> mechDesign;
    osk::Ref<osk::String> message;
    osk::Ref<MechPart> markerInstance;
    osk::Ref<TeamInfo> listened; // the side whose StrengthChanged is heard

    void Ctor();
    // Virtual override.
    void Begin();
    void OnStrengthChanged(TeamInfo* side, int32_t strength);
    void End();
};
} // namespace Game
