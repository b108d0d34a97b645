#pragma once
// Game.RatingPrompt: asks the player to rate the game once enough matches have been played and
// the last was won, and never again once the player rated or declined. "Later" pushes the next
// question back by remindAfter matches.
#include <cstdint>
#include "Game/Screens/Results/RatingScreen.h"
#include "ScriptApi/CoreModule/ScriptBehaviour.h"

namespace Game
{
struct RatingPrompt : TevraEngine::ScriptBehaviour
{
    OSK_CLASS(TevraEngine::ScriptBehaviour);

    int32_t remindAfter;
    osk::Ref<osk::String> storeUrl;

    void Ctor();
    osk::String* GetStoreUrl();
    static void SetDone(int32_t value);
    static bool IsDone();
    static void SetRemindMark(int32_t value);
    static int32_t GetRemindMark();
    // Shows the rating screen when its conditions hold; true when it did.
    bool TryShow();
    void OnRate(RatingScreen* screen);
    void OnLater(RatingScreen* screen);
    void OnDecline(RatingScreen* screen);
    void Unsubscribe(RatingScreen* screen);
    // Back to never asked (also part of resetting the game's progress).
    static void Reset();
};
} // namespace Game
