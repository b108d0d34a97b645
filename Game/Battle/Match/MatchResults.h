#pragma once
// The bookkeeping both result-showing rule sets share at the end of a match: the results screen
// gets the player's and the enemy's mobile losses, the resources the player collected (the
// player's own resources, whatever other side objects the scene holds) and the playing time;
// the match is recorded in the player's statistics under its stored kind; after the rating has
// moved, a new rank's insignia is shown; and leaving the results goes back to the menu. The
// navigator shows the results page as soon as the match ends.
#include <cstdint>
#include "Game/Battle/Match/MatchTimer.h"
#include "Game/Battle/Commanders/TeamInfo.h"
#include "Game/Screens/Results/MatchResultScreen.h"

namespace Game
{
struct MatchRecord
{
    MatchResultScreen* screen; // null when the scene has none; the match is recorded all the same
    int32_t kind;          // the stored match kind; anything but 0 is unrated
    int32_t collected;
    float seconds;
};

// Fills the screen's figures and records the match once. The playing time is the timer's; a scene
// without a timer gives the rules' own measure of it.
MatchRecord RecordFinishedMatch(TeamInfo* playerSide, MatchTimer* timer, float measuredSeconds, bool victory);
// Applies a rating change and shows it with the outcome's title and colour, the progress bar from
// before to after, and a new rank's insignia when the change moved the rank (one step at most).
void ShowRatingChange(MatchResultScreen* screen, bool victory, int32_t change, TevraEngine::Color colour);
// The results title's colours unless the scene sets others.
inline constexpr TevraEngine::Color kVictoryColour{0.0f, 1.0f, 0.0f, 1.0f};
inline constexpr TevraEngine::Color kDefeatColour{1.0f, 0.0f, 0.0f, 1.0f};

// The results' title for the outcome.
osk::String* ResultTitle(bool victory);

// The battle scene's screen navigator (found by its object's name) and its results page.
inline constexpr const char* kNavigatorName = "Screen Navigator";
inline constexpr const char* kResultsPageName = "Results";
// Turns the navigator to the results page at the end of a match; nothing without a navigator.
void ShowResultsPage();
} // namespace Game
