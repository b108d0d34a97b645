#pragma once
// The bookkeeping both result-showing rule sets share at the end of a match: the results screen
// gets the player's and the enemy's mobile losses, the resources the player collected (the
// player's own resources, whatever other side objects the scene holds) and the playing time;
// the match is recorded in the player's statistics under its stored kind; after the rating has
// moved, a new rank's insignia is shown; and leaving the results goes back to the menu.
#include <cstdint>
#include "Game/Battle/MatchTimer.h"
#include "Game/Battle/TeamInfo.h"
#include "Game/Screens/ResultsScreen.h"

namespace Game
{
struct MatchRecord
{
    ResultsScreen* screen; // null when the scene has none; the match is recorded all the same
    int32_t kind;          // the stored match kind; anything but 0 is unrated
    int32_t collected;
    float seconds;
};

// Fills the screen's figures and records the match once.
MatchRecord RecordFinishedMatch(TeamInfo* playerSide, MatchTimer* timer, bool victory);
// After the rating moved: one rank step at most, its insignia on the screen when it changed.
void ShowRankChange(ResultsScreen* screen, float progressAfter);
// The results' title for the outcome.
osk::String* ResultTitle(bool victory);
} // namespace Game
