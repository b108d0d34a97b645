/*
 * Spends a side's money on research and level upgrades at one watched upgrade structure. Start
 * subscribes to the unit factory, OnUnitSpawned picks the structure to watch, and OnWatchedRemoved
 * frees the place for a later one. On decision ticks OnTick starts at most one item: an unlock
 * found by Candidate if there is one, otherwise the first level upgrade the side can pay.
 */
#include "Game/Battle/Bots/ResearchBuyerBot.h"
#include <string>
#include "Game/Battle/Bots/StructurePurchase.h"
#include "Game/Battle/Commanders/TaskManager.h"
#include "Game/Units/Common/GameImage.h"
#include "Platform/ScriptRuntime/Invoke.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "ScriptApi/CoreModule/Component.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/Object.h"

namespace Game
{
namespace te = TevraEngine;

namespace
{
// One line of the match's course per item started: which side, what and for how much.
void LogStart(te::Component* bot, const std::string& what, int32_t price)
{
    te::Debug::Log(
        osk::NewString(osk::ToUtf8(te::Component::get_tag(bot)) + " starts " + what + " for " + std::to_string(price)));
}
} // namespace

void ResearchBuyerBot::Ctor()
{
    BotController::Ctor();
}

void ResearchBuyerBot::Start()
{
    osk::String* tag = te::Component::get_tag(this);
    economy = SideResources::FindByTag(tag);
    unitFactory = UnitFactory::FindByTag(tag);
    registry = UnitComponentRegistry::FindByTag(tag);
    // Checked separately because IsReady is only tested afterwards, and subscribing needs a
    // factory.
    if (te::Object::op_Implicit(unitFactory.Get()))
        unitFactory->Spawned.Subscribe<&ResearchBuyerBot::OnUnitSpawned>(this);
    if (!IsReady())
        WarnIdle(this, "research buyer", "no side resources, factory or registry for its tag");
}

bool ResearchBuyerBot::IsReady()
{
    return te::Object::op_Implicit(economy.Get()) && te::Object::op_Implicit(unitFactory.Get()) &&
           te::Object::op_Implicit(registry.Get());
}

// Watches one structure at a time: while one is held, later spawns are passed over, and after its
// removal the next one spawned is taken.
void ResearchBuyerBot::OnUnitSpawned(UnitFactory*, TunedBehaviour* unit)
{
    if (watched != nullptr)
        return;
    // IsInstance gives null for a unit of another class, which filters out everything but upgrade
    // structures.
    auto* structure = static_cast<UpgradeStructure*>(osk::IsInstance(unit, UpgradeStructure::GetClass()));
    if (structure == nullptr)
        return;
    watched = structure;
    structure->Removed.Subscribe<&ResearchBuyerBot::OnWatchedRemoved>(this);
}

// Undoes the subscription made in OnUnitSpawned, so that handler is attached only to the watched
// structure.
void ResearchBuyerBot::OnWatchedRemoved(CombatUnit* unit)
{
    if (unit != nullptr)
        unit->Removed.Unsubscribe<&ResearchBuyerBot::OnWatchedRemoved>(this);
    watched = nullptr;
}

// Searches from the end, so later entries win: in a list of three, index 2 is tried first. A null
// list starts at -1 and skips the loop. An item qualifies only if it is neither unlocked nor
// started and its target is already researched. The price is left to OnTick.
UnlockItem* ResearchBuyerBot::Candidate(osk::ListObject* unlocks)
{
    for (int32_t i = unlocks != nullptr ? unlocks->size - 1 : -1; i >= 0; --i)
    {
        UnlockItem* item = *static_cast<UnlockItem**>(osk::ListElementAddress(unlocks, i));
        if (item != nullptr && !item->unlocked && !item->started && registry->IsResearched(item->unlockTarget))
            return item;
    }
    return nullptr;
}

void ResearchBuyerBot::OnTick(int32_t tick, TaskManager*)
{
    if (!IsReady() || !IsDecisionTick(tick, kTickOffset, kBuyEvery) || !te::Object::op_Implicit(watched.Get()) ||
        !watched->IsRunning())
        return;
    // The first list has priority: unlocks0 is searched only when unlocks1 offers nothing,
    // whatever the prices.
    UnlockItem* candidate = Candidate(watched->unlocks1);
    if (candidate == nullptr)
        candidate = Candidate(watched->unlocks0);
    if (candidate != nullptr)
    {
        // An unaffordable unlock waits for a later tick; nothing else is tried meanwhile.
        if (osk::CallVirtual<&SideResources::TrySpend>(economy.Get(), candidate->price, false))
        {
            watched->StartItem(candidate);
            LogStart(this,
                     "research of " + (te::Object::op_Implicit(candidate->unlockTarget.Get())
                                           ? osk::ToUtf8(te::Object::get_name(candidate->unlockTarget))
                                           : std::string("(nothing)")),
                     candidate->price);
        }
        return;
    }
    osk::Array* levels = watched->levelUpgrades;
    for (uint64_t i = 0; levels != nullptr && i < levels->length; ++i)
    {
        LevelUpgradeItem* item = osk::ArrayElements<LevelUpgradeItem*>(levels)[i];
        // Passes over items at their top level and those whose progress is not exactly 1.
        if (item == nullptr || item->level == item->maxLevel || item->progress != 1.0f)
            continue;
        // Read before StartItem, so the log names the amount that was paid.
        const int32_t price = item->GetNextPrice();
        // Unlike an unlock, an upgrade that is too dear does not block the rest: the loop goes on
        // to the next one and stops after the first it can pay.
        if (osk::CallVirtual<&SideResources::TrySpend>(economy.Get(), price, false))
        {
            watched->StartItem(item);
            LogStart(this, "upgrade " + std::to_string(item->kind) + " to level " + std::to_string(item->level + 1),
                     price);
            return;
        }
    }
}

// All four fields are match state found by Start or set by spawn events, so none is serialized.
OSK_DEFINE_CLASS(ResearchBuyerBot, kGameImageName, kGameNamespace)
{
    OSK_FIELD(economy, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(unitFactory, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(registry, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(watched, osk::kPrivate, osk::kNotSerialized);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_MESSAGE(Start);
    OSK_METHOD(OnUnitSpawned, "factory", "unit");
    OSK_METHOD(OnWatchedRemoved, "unit");
    OSK_METHOD(OnTick, "tick", "manager", osk::kVirtual);
    OSK_METHOD(IsReady, osk::kVirtual);
    OSK_METHOD(Candidate, osk::Param("unlocks", &UpgradeStructure::UnlockListClass));
}
} // namespace Game
