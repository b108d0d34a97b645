#include "Game/Battle/Match/ObjectiveMatch.h"
#include "Game/Battle/Commanders/ControlAreaRanker.h"
#include "Game/Battle/Match/MatchResults.h"
#include "Game/Battle/Match/MusicPlayer.h"
#include "Game/Screens/Menus/GameFlow.h"
#include "Game/Screens/Services/GameStatistics.h"
#include "Game/Screens/Menus/MatchSetup.h"
#include "Game/Screens/Menus/ScreenLayout.h"
#include "Game/Units/Common/GameImage.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "ScriptApi/CoreModule/Object.h"
#include "ScriptApi/CoreModule/PlayerPrefs.h"

namespace Game
{
namespace
{
constexpr float kResultsDelay = 2.0f;
constexpr int32_t kVictoryPoints = 25;
constexpr const char* kObjectiveResultKey = "objectiveResult";
} // namespace

void ObjectiveMatch::Ctor()
{
    MatchRules::Ctor();
    result = false;
    victoryColour = kVictoryColour;
    defeatColour = kDefeatColour;
}

void ObjectiveMatch::Start()
{
    PlaceSide();
    MatchRules::Start();
}

void ObjectiveMatch::PlaceSide()
{
    if (!TevraEngine::Object::op_Implicit(startPoint.Get()))
        return;
    if (TevraEngine::Object::op_Implicit(playerSide.Get()))
        startPoint->SetOwner(playerSide);
    if (ScreenLayout* view = ScreenLayout::FindTaggedComponent())
        view->SetPosition(startPoint->GetPosition());
}

void ObjectiveMatch::StartMatch()
{
    MusicPlayer::PlayNextIfPresent();
    NotifyMatchStarted();
}

void ObjectiveMatch::EndMatch()
{
    if (!IsRunning())
        return;
    result = true;
    ShowResultsPage();
    TevraEngine::ScriptBehaviour::Invoke(this, osk::NewString("ShowResults"), kResultsDelay);
    NotifyMatchEnded();
}

void ObjectiveMatch::Surrender()
{
    if (!IsRunning())
        return;
    EndMatch();
    result = false;
}

void ObjectiveMatch::ShowResults()
{
    const MatchRecord record = RecordFinishedMatch(playerSide, timer, GetPlayedSeconds(), result);
    TevraEngine::PlayerPrefs::SetInt(osk::NewString(kObjectiveResultKey), result ? 1 : 0);
    // Winning the introduction opens the rated matches.
    if (record.kind == MatchSetup::kIntroduction)
        GameStatistics::SetIntroductionDone(result);
    ShowRatingChange(record.screen, result, result ? kVictoryPoints : 0, result ? victoryColour : defeatColour);
    if (record.screen == nullptr)
        return;
    record.screen->Continue.Subscribe<&ObjectiveMatch::OnResultsClosed>(this);
    record.screen->Open();
}

void ObjectiveMatch::OnResultsClosed(MatchResultScreen*)
{
    GameFlow::LoadMenuScene();
}

int32_t ObjectiveMatch::CountOccupiedSlots(ControlArea* area)
{
    return ControlAreaRanker::OccupiedSites(area);
}

OSK_DEFINE_CLASS(ObjectiveMatch, kGameImageName, kGameNamespace)
{
    OSK_FIELD(playerSide);
    OSK_FIELD(startPoint);
    OSK_FIELD(timer);
    OSK_FIELD(result, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(victoryColour);
    OSK_FIELD(defeatColour);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_MESSAGE(Start);
    OSK_METHOD(PlaceSide);
    OSK_METHOD(StartMatch, osk::kVirtual);
    OSK_METHOD(EndMatch, osk::kVirtual);
    OSK_METHOD(Surrender, osk::kVirtual);
    OSK_METHOD(ShowResults);
    OSK_METHOD(OnResultsClosed, "screen");
    OSK_METHOD(CountOccupiedSlots, "area");
}
} // namespace Game
