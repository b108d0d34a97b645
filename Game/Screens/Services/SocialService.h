#pragma once
// Game.SocialService: where achievement progress and leaderboard values are reported (sign-in,
// its own view, reports, a reset of the achievements). Concrete services derive from it.
#include "Game/Screens/Services/FloatSetting.h"
#include "Game/Screens/Services/IntSetting.h"

namespace Game
{
struct SocialService : TevraEngine::ScriptBehaviour
{
    OSK_CLASS(TevraEngine::ScriptBehaviour);

    void Ctor();
    void Authenticate();
    void ShowInterface();
    void ReportScore(IntSetting* setting);
    void ReportProgress(FloatSetting* setting);
    void ResetAchievements();
};
} // namespace Game
