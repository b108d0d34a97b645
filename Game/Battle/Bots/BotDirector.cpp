/*
 * Picks a bot side's plan and strategy mode at start, then drives that plan from the frame update.
 * Start resolves the economy by tag and the side through it, finds the plan and hands it a mode;
 * after that Update feeds Tick, which passes the due frames on. The record of used modes lives in
 * the player preferences, which is how it carries over from match to match. The rating and share
 * methods read the current side and economy at each call and answer 0 when these are missing.
 */
#include "Game/Battle/Bots/BotDirector.h"
#include <algorithm>
#include <string>
#include <vector>
#include "Game/Battle/Commanders/CommanderPlanning.h"
#include "Game/Battle/Bots/DefencePlacer.h"
#include "Game/Battle/Commanders/FloatRange.h"
#include "Game/Battle/Commanders/FrontierCommander.h"
#include "Game/Battle/Bots/MechBuyerBot.h"
#include "Game/Battle/Bots/PlacerBot.h"
#include "Game/Battle/Commanders/TaskManager.h"
#include "Game/Battle/Commanders/TeamInfo.h"
#include "Game/Screens/Menus/BotLevel.h"
#include "Game/Screens/Menus/MatchSetup.h"
#include "Game/Screens/Match/SideResources.h"
#include "Game/Units/Mechs/CombatUnit.h"
#include "Game/Units/Common/GameImage.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "ScriptApi/CoreModule/Component.h"
#include "ScriptApi/CoreModule/Mathf.h"
#include "ScriptApi/CoreModule/Object.h"
#include "ScriptApi/CoreModule/PlayerPrefs.h"
#include "ScriptApi/CoreModule/Random.h"
#include "ScriptApi/CoreModule/Time.h"

namespace Game
{
namespace te = TevraEngine;

namespace
{
// The preference of one side's weight for one mode: "Bot <tag> mode <n> weight".
osk::String* ModeWeightKey(osk::String* tag, int32_t mode)
{
    // Tag "Red" and mode 2 give "Bot Red mode 2 weight". A null tag leaves its place empty, so
    // sides without a tag would share one record.
    return osk::NewString("Bot " + (tag != nullptr ? osk::ToUtf8(tag) : std::string()) + " mode " +
                          std::to_string(mode) + " weight");
}

// The summed rating of the list's mechs (kind 2) and their number.
float SumMechRatings(osk::ListObject* units, int32_t* count)
{
    // The count is added to, not set, so the caller has to pass one that starts at zero.
    float sum = 0.0f;
    for (int32_t i = 0; i < CommanderPlanning::CountOf(units); ++i)
    {
        CombatUnit* unit = CommanderPlanning::At<CombatUnit>(units, i);
        if (!te::Object::op_Implicit(unit) || unit->kind != 2)
            continue;
        sum += osk::CallVirtual<&CombatUnit::GetRating>(unit);
        ++*count;
    }
    return sum;
}
} // namespace

void BotDirector::Ctor()
{
    BehaviourBase::Ctor();
}

TeamInfo* BotDirector::GetSide()
{
    return side;
}

void BotDirector::SetSide(TeamInfo* value)
{
    side = value;
}

SideResources* BotDirector::GetEconomy()
{
    return economy;
}

void BotDirector::SetEconomy(SideResources* value)
{
    economy = value;
}

void BotDirector::Start()
{
    osk::String* tag = te::Component::get_tag(this);
    economy = SideResources::FindByTag(tag);
    // The side comes from the economy, so the economy has to be looked up first; without one the
    // side is null and the rating methods return 0.
    side = te::Object::op_Implicit(economy.Get()) ? economy->team.Get() : nullptr;
    float rate = kRateWithoutLevel;
    int32_t planLevel = kLevelWithoutLevel;
    if (BotLevel* level = MatchSetup::GetCurrentLevel())
    {
        if (level->valueRange != nullptr)
            rate = te::Random::Range(level->valueRange->min, level->valueRange->max);
        // Levels outside the range use the nearest end: 9 becomes 7 and -1 becomes 0. This happens
        // even when the level has no value range and the rate stays at its default.
        planLevel = std::clamp(level->number, 0, kLevelWithoutLevel);
    }
    if (te::Object::op_Implicit(taskManager.Get()))
        taskManager->rate = rate;
    plan = FindPlan(planLevel);
    // The mode is chosen only once a plan is found, so a start without a plan leaves the side's
    // record of used modes untouched. The plan may be handed -1, when no mode is free.
    if (plan != nullptr)
        plan->SetMode(this, ChooseMode(tag), 0.0f);
}

void BotDirector::Update()
{
    Tick(te::Time::get_deltaTime());
}

void BotDirector::Tick(float deltaTime)
{
    // TickEvery is asked first, so it is called on each Tick even while there is no plan.
    if (TickEvery(kUpdateEvery) && te::Object::op_Implicit(plan.Get()))
        plan->Update(this, deltaTime);
}

TechPlan* BotDirector::FindPlan(int32_t planLevel)
{
    osk::Array* plans = te::Component::GetComponentsInChildren<TechPlan>(this);
    for (uint64_t i = 0; plans != nullptr && i < plans->length; ++i)
    {
        TechPlan* candidate = osk::ArrayElements<TechPlan*>(plans)[i];
        // The first child with the exact level wins; there is no fallback to a neighbouring level,
        // and no match gives null.
        if (te::Object::op_Implicit(candidate) && candidate->level == planLevel)
            return candidate;
    }
    return nullptr;
}

int32_t BotDirector::ChooseMode(osk::String* tag)
{
    // A chosen mode is stored as 1. The next call finds 1 and lowers it to 0.5, the one after
    // finds 0.5 and lowers it to 0, and both pass the mode over because they test the weight
    // before lowering it; the third call finds 0 and may choose it again. Each call ages the whole
    // record, so it belongs once in a match.
    std::vector<int32_t> candidates;
    for (int32_t mode = 0; mode < TechPlan::kModeCount; ++mode)
    {
        const float weight = GetModeWeight(tag, mode);
        if (weight > 0.0f)
            SetModeWeight(tag, mode, te::Mathf::Clamp01(weight - 0.5f));
        else
            candidates.push_back(mode);
    }
    if (candidates.empty())
        return -1;
    // The bound passed is the number of candidates, so the draw relies on RangeInt leaving its
    // upper bound out.
    const int32_t chosen = candidates[static_cast<size_t>(te::Random::RangeInt(0, static_cast<int32_t>(candidates.size())))];
    SetModeWeight(tag, chosen, 1.0f);
    return chosen;
}

float BotDirector::GetModeWeight(osk::String* tag, int32_t mode)
{
    // A mode with no stored weight reads as 0, so a side's first match can choose among all modes.
    return te::PlayerPrefs::GetFloat(ModeWeightKey(tag, mode), 0.0f);
}

void BotDirector::SetModeWeight(osk::String* tag, int32_t mode, float weight)
{
    te::PlayerPrefs::SetFloat(ModeWeightKey(tag, mode), weight);
}

float BotDirector::EnemyMechRating()
{
    int32_t count = 0;
    const float sum = te::Object::op_Implicit(side.Get()) ? SumMechRatings(side->GetOpponentUnits(), &count) : 0.0f;
    // The mean rating of the opponent's mechs: 30 and 50 give 40. Dividing by at least 1 makes the
    // result 0 when there are none.
    return sum / static_cast<float>(std::max(count, 1));
}

float BotDirector::EnemyRating()
{
    return te::Object::op_Implicit(side.Get()) ? CommanderPlanning::SumRating(side->GetOpponentUnits()) : 0.0f;
}

float BotDirector::OwnRating()
{
    return te::Object::op_Implicit(side.Get()) ? CommanderPlanning::SumRating(side->units) : 0.0f;
}

float BotDirector::FullShare()
{
    if (!te::Object::op_Implicit(economy.Get()) || economy->supplyLimit <= 0)
        return 0.0f;
    return static_cast<float>(economy->GetUsedSupply() / economy->supplyLimit);
}

float BotDirector::MoneyShare()
{
    // A missing economy or a cap of zero or less counts as no money, which also keeps the division
    // below from dividing by zero. An amount of 250 under a cap of 1000 gives 0.25.
    if (!te::Object::op_Implicit(economy.Get()) || economy->cap <= 0)
        return 0.0f;
    return static_cast<float>(economy->GetAmount()) / static_cast<float>(economy->cap);
}

OSK_DEFINE_CLASS(BotDirector, kGameImageName, kGameNamespace)
{
    OSK_FIELD(taskManager);
    OSK_FIELD(commander);
    OSK_FIELD(buyer);
    OSK_FIELD(defencePlacer);
    OSK_FIELD(placer);
    OSK_FIELD(savingPlacer);
    // These three are not stored with the component: Start finds them again, while the references
    // above come from the stored data.
    OSK_FIELD(plan, osk::kNotSerialized);
    OSK_FIELD(side, osk::kNotSerialized);
    OSK_FIELD(economy, osk::kNotSerialized);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_METHOD(GetSide);
    OSK_METHOD(SetSide, "value");
    OSK_METHOD(GetEconomy);
    OSK_METHOD(SetEconomy, "value");
    OSK_MESSAGE(Start);
    OSK_MESSAGE(Update);
    OSK_METHOD(Tick, "deltaTime");
    OSK_METHOD(FindPlan, "level");
    OSK_METHOD(ChooseMode, "tag");
    OSK_METHOD(GetModeWeight, "tag", "mode");
    OSK_METHOD(SetModeWeight, "tag", "mode", "weight");
    OSK_METHOD(EnemyMechRating);
    OSK_METHOD(EnemyRating);
    OSK_METHOD(OwnRating);
    OSK_METHOD(FullShare);
    OSK_METHOD(MoneyShare);
}
} // namespace Game
