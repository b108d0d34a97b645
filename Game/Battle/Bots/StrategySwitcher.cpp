/*
 * Decides at intervals which of two strategies commands, and forwards ticks to that one. OnTick
 * reads the side's used share through the economy that Start looked up, and calls SwitchTo when a
 * threshold is crossed; SwitchTo checks the index and SetStrategy performs the handover.
 * currentIndex steers the decisions while current receives the ticks, so the two have to change
 * together. Without an economy no switch is decided, but a strategy already in command still gets
 * its ticks.
 */
#include "Game/Battle/Bots/StrategySwitcher.h"
#include <string>
#include "Game/Battle/Commanders/CommanderPlanning.h"
#include "Game/Battle/Commanders/TaskManager.h"
#include "Game/Screens/Match/SideResources.h"
#include "Game/Units/Common/GameImage.h"
#include "Platform/ScriptRuntime/ClassRegistry.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/Object.h"

namespace Game
{
namespace te = TevraEngine;

osk::Class* StrategySwitcher::StrategyArrayClass()
{
    return osk::GetArrayClass(CommanderBase::GetClass(), 1);
}

void StrategySwitcher::Ctor()
{
    BotController::Ctor();
    // With these defaults strategy 1 takes over at a share of 0 and gives way at 0.6 or above. A
    // share of 0.3 alone changes nothing, and this gap keeps command from swinging back and forth
    // around a single threshold.
    lowShare = 0.0f;
    highShare = 0.6f;
    powerRatio = 1.5f;
    currentIndex = 0;
}

void StrategySwitcher::Start()
{
    economy = CommanderPlanning::FindSideResources(this, "strategy switcher");
}

bool StrategySwitcher::IsReady()
{
    return economy != nullptr;
}

void StrategySwitcher::OnTick(int32_t tick, TaskManager* manager)
{
    if (tick % kCheckEvery == 0 && economy != nullptr)
    {
        const float share = economy->GetUsedShare();
        // Index 0 also stands for the start, when no strategy commands yet, so the first handover
        // can only go to strategy 1.
        if (currentIndex == 1)
        {
            if (share >= highShare || CommanderPlanning::OutratesOpponent(economy->team, powerRatio))
                SwitchTo(0);
        }
        else if (currentIndex == 0 && share <= lowShare)
            SwitchTo(1);
    }
    // Forwarding comes after the decision, so a strategy that has just taken over gets its first
    // OnTick in the same tick, after its Begin.
    if (current != nullptr)
        osk::CallVirtual<&BotController::OnTick>(current.Get(), tick, manager);
}

void StrategySwitcher::SwitchTo(int32_t index)
{
    // A missing array counts as empty, so every index is refused. A refusal leaves currentIndex
    // alone, and the switch is tried again at the next check that still calls for it.
    const uint64_t count = strategies != nullptr ? strategies->length : 0;
    if (index < 0 || static_cast<uint64_t>(index) >= count)
    {
        te::Debug::LogError(osk::NewString(CommanderPlanning::ObjectName(this) + " strategy switcher: no strategy " +
                                           std::to_string(index) + " among its " + std::to_string(count) +
                                           "; the command stays as it is"));
        return;
    }
    // The index moves even when the array slot turns out to be empty; current then becomes null
    // and no ticks are forwarded until another switch.
    currentIndex = index;
    te::Debug::Log(osk::NewString(CommanderPlanning::ObjectName(this) + " strategy switcher: strategy " +
                                  std::to_string(index) + " takes command"));
    SetStrategy(osk::ArrayElements<CommanderBase*>(strategies)[index]);
}

void StrategySwitcher::SetStrategy(CommanderBase* strategy)
{
    // The old strategy ends before the new one begins, so the two are not active at once. Passing
    // the strategy already in command ends it and begins it again.
    if (current != nullptr)
        osk::CallVirtual<&CommanderBase::End>(current.Get());
    current = te::Object::op_Implicit(strategy) ? strategy : nullptr;
    if (current != nullptr)
        osk::CallVirtual<&CommanderBase::Begin>(current.Get());
}

float StrategySwitcher::SumRating(osk::ListObject* units)
{
    return CommanderPlanning::SumRating(units);
}

namespace
{
osk::Class* UnitListClass()
{
    return osk::GetListClass(CombatUnit::GetClass());
}
} // namespace

OSK_DEFINE_CLASS(StrategySwitcher, kGameImageName, kGameNamespace)
{
    OSK_FIELD(strategies, osk::TypeIs(&StrategySwitcher::StrategyArrayClass));
    OSK_FIELD(lowShare);
    OSK_FIELD(highShare);
    OSK_FIELD(powerRatio);
    OSK_FIELD(current, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(currentIndex, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(economy, osk::kPrivate, osk::kNotSerialized);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_MESSAGE(Start);
    // Registered as virtual so that a call made through the base class reaches this override.
    OSK_METHOD(OnTick, "tick", "manager", osk::kVirtual);
    OSK_METHOD(IsReady, osk::kVirtual);
    OSK_METHOD(SwitchTo, "index");
    OSK_METHOD(SetStrategy, "strategy");
    OSK_METHOD(SumRating, osk::Param("units", &UnitListClass));
}
} // namespace Game
