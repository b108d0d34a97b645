#pragma once
// Game.StrengthStep: the tutorial step that waits for the side's strength to reach exactly a
// target. It grants resources, shows the counter ("<strength> / <target>" by default) and ends
// on the first change to exactly the target; a change past it does not end it.
#include <cstdint>
#include "Game/Battle/Commanders/TeamInfo.h"
#include "Game/Units/Tutorial/TutorialStep.h"

namespace Game
{
struct StrengthStep : TutorialStep
{
    OSK_CLASS(TutorialStep);

    int32_t targetStrength;
    int32_t grant;
    int32_t currentStrength;
    // {0} the side's strength, {1} the target.
    osk::Ref<osk::String> counterPattern;
    osk::Ref<TeamInfo> listened; // the side whose StrengthChanged is heard

    void Ctor();
    // Virtual override.
    void Begin();
    void OnStrengthChanged(TeamInfo* side, int32_t strength);
    void UpdateCounter();
    void End();
};
} // namespace Game
