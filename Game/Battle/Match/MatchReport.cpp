/*
 * Watches one match as a listener and reports it to the log, then quits the application.
 * OnMatchStarted and OnMatchEnded only note times and set flags; Update does the writing. It
 * reports either an ended match or a time-out, whichever it sees first, and the reported flag
 * keeps the other from following. The text helpers build the lines from the sides, their resources
 * and the deposits, and put a placeholder where a side is missing.
 */
#include "Game/Battle/Match/MatchReport.h"
#include <cstdio>
#include <string>
#include "Game/Screens/Match/SideResources.h"
#include "Game/Units/Mechs/CombatUnit.h"
#include "Game/Units/Common/GameImage.h"
#include "Game/Units/Structures/ResourceDeposit.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "ScriptApi/CoreModule/Application.h"
#include "ScriptApi/CoreModule/Component.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/Object.h"
#include "ScriptApi/CoreModule/Time.h"

namespace Game
{
namespace te = TevraEngine;

namespace
{
std::string NameOf(te::Object* object)
{
    return te::Object::op_Implicit(object) ? osk::ToUtf8(te::Object::get_name(object)) : "(no side)";
}

// Picks the word by number: 1 gives "1 mech", while 0 and 3 give "0 mechs" and "3 mechs".
std::string Count(int32_t count, const char* one, const char* many)
{
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

std::string Seconds(float seconds)
{
    char text[32];
    snprintf(text, sizeof(text), "%.1f", static_cast<double>(seconds));
    return text;
}
} // namespace

void MatchReport::Ctor()
{
    BehaviourBase::Ctor();
    timeLimit = 600.0f;
    courseInterval = 30.0f;
}

void MatchReport::Update()
{
    // Tested before running, because OnMatchEnded has already cleared that flag and the check
    // below would return without a report.
    if (ended && !reported)
    {
        // A frame after the end: the side's last loss is counted by then.
        reported = true;
        // Uses the time stored by OnMatchEnded, so the frame waited for the last loss does not
        // lengthen the match.
        te::Debug::Log(ResultLine(endTime - startTime));
        te::Application::Quit(0);
        return;
    }
    if (!running || reported)
        return;
    const float elapsed = te::Time::get_time() - startTime;
    // nextCourse counts from the match's start, as elapsed does, not from the game clock's zero.
    if (courseInterval > 0.0f && elapsed >= nextCourse)
    {
        EliminationMatch* rules = match;
        if (te::Object::op_Implicit(rules))
            te::Debug::Log(osk::NewString("At " + Seconds(elapsed) + " s: " + osk::ToUtf8(StateOf(rules->playerSide)) +
                                          "; " + osk::ToUtf8(StateOf(rules->enemySide)) + "; " +
                                          osk::ToUtf8(MinedText())));
        // Adds to the due time instead of the current time, so lines do not drift: one written at
        // 30.4 s is followed by one due at 60 s, not 60.4 s. After a long frame the overdue lines
        // come one per update.
        nextCourse += courseInterval;
    }
    if (elapsed < timeLimit)
        return;
    // Also makes OnMatchEnded ignore an end that arrives after the time-out, so only one outcome
    // is logged.
    reported = true;
    te::Debug::LogError(osk::NewString("Match not over: no side won within the time limit of " + Seconds(timeLimit) +
                                       " s of game time; the run ends with status " + std::to_string(kTimeOutStatus)));
    te::Application::Quit(kTimeOutStatus);
}

void MatchReport::OnMatchStarted(MatchRules*)
{
    running = true;
    startTime = te::Time::get_time();
    // The first line is due one full interval after the start, not at 0 s.
    nextCourse = courseInterval;
}

void MatchReport::OnMatchEnded(MatchRules*)
{
    // An end without a start, or after the time-out report, changes nothing.
    if (!running || reported)
        return;
    running = false;
    ended = true;
    endTime = te::Time::get_time();
}

// The winner follows from the rules' result: true names the player's side, false the enemy's.
// Without rules only the duration is given.
osk::String* MatchReport::ResultLine(float gameTime)
{
    EliminationMatch* rules = match;
    if (!te::Object::op_Implicit(rules))
        return osk::NewString("Match over after " + Seconds(gameTime) + " s of game time");
    TeamInfo* winner = rules->result ? rules->playerSide.Get() : rules->enemySide.Get();
    return osk::NewString("Match over: " + NameOf(winner) + " won after " + Seconds(gameTime) +
                          " s of game time; losses: " + osk::ToUtf8(LossesOf(rules->playerSide)) + "; " +
                          osk::ToUtf8(LossesOf(rules->enemySide)));
}

osk::String* MatchReport::LossesOf(TeamInfo* side)
{
    if (!te::Object::op_Implicit(side))
        return osk::NewString("(no side)");
    // Kind 2 is reported as mechs and kind 1 as structures, the same kinds StateOf counts.
    return osk::NewString(NameOf(side) + " " + Count(side->GetLossCount(2), "mech", "mechs") + ", " +
                          Count(side->GetLossCount(1), "structure", "structures"));
}

// Counts the units the side has now, whereas LossesOf reads its loss counts. Missing units are
// skipped, and a kind other than 1 or 2 appears in neither number.
osk::String* MatchReport::StateOf(TeamInfo* side)
{
    if (!te::Object::op_Implicit(side))
        return osk::NewString("(no side)");
    int32_t mobile = 0;
    int32_t structures = 0;
    osk::ListObject* units = side->units;
    for (int32_t i = 0; units != nullptr && i < units->size; ++i)
    {
        CombatUnit* unit = *static_cast<CombatUnit**>(osk::ListElementAddress(units, i));
        if (!te::Object::op_Implicit(unit))
            continue;
        mobile += unit->kind == 2 ? 1 : 0;
        structures += unit->kind == 1 ? 1 : 0;
    }
    // The side and its resources are matched by tag. If none is found, the store part is left out
    // and the line reads like "Blue 3 mobile units, 4 structures".
    SideResources* economy = SideResources::FindByTag(te::Component::get_tag(side));
    const std::string store =
        te::Object::op_Implicit(economy) ? std::to_string(economy->GetAmount()) + " in store, " : std::string();
    return osk::NewString(NameOf(side) + " " + store + Count(mobile, "mobile unit", "mobile units") + ", " +
                          Count(structures, "structure", "structures"));
}

osk::String* MatchReport::MinedText()
{
    std::string text = "mined:";
    const char* separator = " ";
    osk::Array* deposits = ResourceDeposit::FindAll();
    for (uint64_t i = 0; deposits != nullptr && i < deposits->length; ++i)
    {
        ResourceDeposit* deposit = osk::ArrayElements<ResourceDeposit*>(deposits)[i];
        if (!te::Object::op_Implicit(deposit))
            continue;
        text += separator + NameOf(deposit) + " " + std::to_string(deposit->GetMined()) + " of " +
                std::to_string(deposit->capacity);
        // Changes only after a deposit has been written, so skipped ones leave no stray comma.
        // With no deposits the text is just "mined:".
        separator = ", ";
    }
    return osk::NewString(text);
}

OSK_DEFINE_CLASS(MatchReport, kGameImageName, kGameNamespace)
{
    // Makes the component discoverable to MatchRules::Start, which gathers listeners on its own
    // object and below. The match field is set separately, as the notifications' argument is not
    // used.
    d.Implements<IMatchListener>();
    OSK_FIELD(match);
    OSK_FIELD(timeLimit);
    OSK_FIELD(courseInterval);
    OSK_FIELD(nextCourse, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(running, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(reported, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(ended, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(endTime, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(startTime, osk::kPrivate, osk::kNotSerialized);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_MESSAGE(Update);
    OSK_METHOD(OnMatchStarted, "rules", osk::kVirtual);
    OSK_METHOD(OnMatchEnded, "rules", osk::kVirtual);
    OSK_METHOD(ResultLine, "gameTime");
    OSK_METHOD(LossesOf, "side");
    OSK_METHOD(StateOf, "side");
    OSK_METHOD(MinedText);
}
} // namespace Game
