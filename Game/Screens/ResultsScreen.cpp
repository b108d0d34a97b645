/*
 * Holds the figures of a finished match and stops game time when the results are shown. The
 * setters and the Show... methods with arguments only overwrite fields, so they can come in any
 * order and the last call wins. Show does not check that they were called, so the values should be
 * handed over first. Leaving goes the other way, as the Closed event to whoever subscribed.
 */
#include "Game/Screens/ResultsScreen.h"
#include "Game/Screens/GameFlow.h"
#include "Game/Units/GameImage.h"
#include "ScriptApi/CoreModule/Object.h"

namespace Game
{
void ResultsScreen::Ctor()
{
    TevraEngine::ScriptBehaviour::Ctor(this);
}

ResultsScreen* ResultsScreen::Find()
{
    // Searches the scene at each call and gives null when it has no such screen, so callers must
    // check the result.
    return TevraEngine::Object::FindObjectOfType<ResultsScreen>();
}

void ResultsScreen::SetPlayerLosses(int32_t count)
{
    playerLosses = count;
}

void ResultsScreen::SetEnemyLosses(int32_t count)
{
    enemyLosses = count;
}

void ResultsScreen::SetCounterFigure(int32_t figure)
{
    counterFigure = figure;
}

void ResultsScreen::SetTimeText(osk::String* text)
{
    timeText = text;
}

void ResultsScreen::ShowPlainResult(osk::String* titleText, TevraEngine::Object* iconTexture, TevraEngine::Color titleColour)
{
    title = titleText;
    // Marks ratingChange as meaningless: the field keeps whatever an earlier rated result put
    // there, so a reader must look at rated first.
    rated = false;
    icon = iconTexture;
    colour = titleColour;
}

void ResultsScreen::ShowRatedResult(osk::String* titleText, int32_t change, TevraEngine::Object* iconTexture,
                                    TevraEngine::Color titleColour)
{
    title = titleText;
    // The flag and the change are set together, which keeps ratingChange valid whenever rated is
    // true.
    rated = true;
    ratingChange = change;
    icon = iconTexture;
    colour = titleColour;
}

// Both ends are stored as given, with no clamping or ordering, so a falling rating may pass a from
// above its to.
void ResultsScreen::ShowProgress(float from, float to)
{
    progressFrom = from;
    progressTo = to;
}

// Kept apart from the result's own icon, so a new rank's picture does not replace the one set with
// the title.
void ResultsScreen::ShowRankIcon(TevraEngine::Object* iconTexture, int32_t flag, float progress)
{
    rankIcon = iconTexture;
    rankIconFlag = flag;
    rankProgress = progress;
}

void ResultsScreen::Show()
{
    // Counts the calls and is not reset here: after two calls on a fresh object it is 2.
    ++shown;
    GameFlow::SetPaused(true);
}

void ResultsScreen::Close()
{
    // Raising the event is all that happens here; the pause set by Show is not lifted in this
    // method.
    Closed.Raise();
}

OSK_DEFINE_CLASS(ResultsScreen, kGameImageName, kGameNamespace)
{
    OSK_FIELD(Closed);
    // The match figures are registered as private and not serialized, since they belong to one
    // running match and not to the scene's saved data.
    OSK_FIELD(playerLosses, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(enemyLosses, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(counterFigure, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(timeText, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(title, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(ratingChange, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(rated, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(icon, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(colour, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(progressFrom, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(progressTo, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(rankIcon, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(rankIconFlag, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(rankProgress, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(shown, osk::kPrivate, osk::kNotSerialized);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_METHOD(Find);
    OSK_METHOD(SetPlayerLosses, "count");
    OSK_METHOD(SetEnemyLosses, "count");
    OSK_METHOD(SetCounterFigure, "figure");
    OSK_METHOD(SetTimeText, "text");
    OSK_METHOD(ShowPlainResult, "titleText", "iconTexture", "titleColour");
    OSK_METHOD(ShowRatedResult, "titleText", "change", "iconTexture", "titleColour");
    OSK_METHOD(ShowProgress, "from", "to");
    OSK_METHOD(ShowRankIcon, "iconTexture", "flag", "progress");
    OSK_METHOD(Show);
    OSK_METHOD(Close);
}
} // namespace Game
