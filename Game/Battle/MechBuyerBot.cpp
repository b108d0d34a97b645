/*
 * Decides which mech a side buys and splits the purchase into two phases joined by a timed task.
 * OnTick chooses a design, spends the money and stores the resolved part indices in chosenA and
 * chosenB; when the task reports idle again, OnTaskStateChanged places the factory order from
 * those two fields. Start must have run first, since it looks up the side's objects by tag and
 * creates the task that IsReady checks for. Part upgrades are resolved in one place, so ratings,
 * orders and log text agree on which variant is meant.
 */
#include "Game/Battle/MechBuyerBot.h"
#include <algorithm>
#include <string>
#include "Game/Battle/StructurePurchase.h"
#include "Game/Battle/TaskManager.h"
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
// Falls back from the display name to the object's name when the display name is null or empty, so
// a log line has a name to show even for a part without one.
std::string PartName(MechPart* part)
{
    if (!te::Object::op_Implicit(part))
        return "(no part)";
    const std::string shown = part->displayName != nullptr ? osk::ToUtf8(part->displayName) : std::string();
    return shown.empty() ? osk::ToUtf8(te::Object::get_name(part)) : shown;
}
} // namespace

osk::Class* MechBuyerBot::DesignListClass()
{
    return osk::GetListClass(MechDesign::GetClass());
}

void MechBuyerBot::Ctor()
{
    BotController::Ctor();
    taskPriority = 3;
    taskDuration = 1.0f;
    designs = osk::NewList(DesignListClass());
}

void MechBuyerBot::Start()
{
    osk::String* tag = te::Component::get_tag(this);
    economy = SideResources::FindByTag(tag);
    factory = MechFactory::FindByTag(tag);
    registry = UnitComponentRegistry::FindByTag(tag);
    // The task has to exist before the IsReady call below, which counts a null task as not ready.
    task = TimedTask::New(taskPriority, taskDuration);
    task->StateChanged.Subscribe<&MechBuyerBot::OnTaskStateChanged>(this);
    chosenA = 0;
    chosenB = 0;
    if (!IsReady())
        WarnIdle(this, "mech buyer", "no side resources, mech factory or registry for its tag");
}

bool MechBuyerBot::IsReady()
{
    return te::Object::op_Implicit(economy.Get()) && te::Object::op_Implicit(factory.Get()) &&
           te::Object::op_Implicit(registry.Get()) && task != nullptr;
}

void MechBuyerBot::OnTick(int32_t tick, TaskManager* manager)
{
    // The order of the tests matters: IsReady covers a null task before its state is read.
    // Requiring the idle state also keeps chosenA and chosenB from being overwritten while a paid
    // purchase is still waiting for its order.
    if (!IsReady() || !IsDecisionTick(tick, 0, kBuyEvery) || task->state != TimedTask::kIdle)
        return;
    MechDesign* design = ChooseDesign();
    if (design == nullptr)
        return;
    const int32_t cost = factory->GetDesignCost(design->partA, design->partB);
    // A refused payment leaves chosenA, chosenB and the task untouched, so a later decision tick
    // simply chooses afresh.
    if (!osk::CallVirtual<&SideResources::TrySpend>(economy.Get(), cost, false))
        return;
    // Indices are resolved at payment time and kept; an upgrade unlocked while the task runs does
    // not change this order.
    chosenA = ResolvedIndexA(design->partA);
    chosenB = ResolvedIndexB(design->partB);
    te::Debug::Log(osk::NewString(osk::ToUtf8(te::Component::get_tag(this)) + " buys a mech of " +
                                  PartName(factory->GetPartA(chosenA)) + " and " +
                                  PartName(factory->GetPartB(chosenB)) + " for " + std::to_string(cost)));
    QueuePurchase(task, manager, nullptr, nullptr);
}

// Reaching idle is the signal that the wait is over. The money was already spent in OnTick, so
// nothing is charged here; the factory is tested again because it may have gone since then.
void MechBuyerBot::OnTaskStateChanged(TimedTask*, int32_t state)
{
    if (state == TimedTask::kIdle && te::Object::op_Implicit(factory.Get()))
        factory->Order(chosenA, chosenB, true);
}

MechDesign* MechBuyerBot::ChooseDesign()
{
    if (thresholds == nullptr || !IsReady())
        return nullptr;
    const float slope = osk::CallVirtual<&IDesignThresholds::GetSlope>(thresholds.Get());
    const float cap = osk::CallVirtual<&IDesignThresholds::GetCap>(thresholds.Get());
    // A side without a positive unit cap has no share of it: the limit starts from 0 there
    // instead of from a non-finite quotient.
    const int32_t unitCap = economy->supplyLimit;
    const float rise =
        unitCap > 0 ? slope * static_cast<float>(economy->GetUsedSupply()) / static_cast<float>(unitCap) : 0.0f;
    // With slope 6, 5 supply used and a unit cap of 20, the rise is 6 * 5 / 20 = 1.5; a cap of 1
    // would hold the limit at 1. A fuller side thus demands better designs, but never above the
    // cap.
    float limit = std::min(rise, cap);
    const int32_t money = economy->GetValue();
    MechDesign* best = nullptr;
    for (int32_t i = 0; designs != nullptr && i < designs->size; ++i)
    {
        MechDesign* design = *static_cast<MechDesign**>(osk::ListElementAddress(designs, i));
        if (design == nullptr)
            continue;
        MechPart* a = factory->GetPartA(design->partA);
        MechPart* b = factory->GetPartB(design->partB);
        if (!te::Object::op_Implicit(a) || !te::Object::op_Implicit(b))
            continue;
        const int32_t cost = factory->GetDesignCost(design->partA, design->partB);
        const int32_t size = factory->GetDesignStrength(design->partA, design->partB);
        // The rating counts upgraded variants, while the research tests below look at the design's
        // base parts.
        const float rating = ResolvedRating(b, a);
        // The limit doubles as the best rating so far. From a limit of 1.5, ratings 2, 3 and 3
        // pick the second design: the strict comparison leaves the earlier one in place on a tie.
        if (rating > limit && registry->IsResearched(b) && registry->IsResearched(a) && money >= cost &&
            economy->GetFreeSupply() >= size)
        {
            best = design;
            limit = rating;
        }
    }
    return best;
}

// Follows a single upgrade step: the variant's own upgradedVersion is not looked at. The unlock is
// asked of the base part, not of the variant. Returns null for a missing part, which the callers
// below handle.
MechPart* MechBuyerBot::ResolvePart(MechPart* part)
{
    if (!te::Object::op_Implicit(part))
        return nullptr;
    MechPart* upgraded = part->upgradedVersion;
    if (te::Object::op_Implicit(upgraded) && te::Object::op_Implicit(registry.Get()) && registry->IsUnlocked(part))
        return upgraded;
    return part;
}

// An index without a part comes back unchanged, so the caller always gets an index, though not
// necessarily one with a part behind it.
int32_t MechBuyerBot::ResolvedIndexA(int32_t index)
{
    MechPart* part = ResolvePart(factory->GetPartA(index));
    return part != nullptr ? part->catalogueIndex : index;
}

int32_t MechBuyerBot::ResolvedIndexB(int32_t index)
{
    MechPart* part = ResolvePart(factory->GetPartB(index));
    return part != nullptr ? part->catalogueIndex : index;
}

// Sums both resolved ratings; a missing part adds 0 instead of failing.
float MechBuyerBot::ResolvedRating(MechPart* partB, MechPart* partA)
{
    MechPart* b = ResolvePart(partB);
    MechPart* a = ResolvePart(partA);
    return (b != nullptr ? b->rating : 0.0f) + (a != nullptr ? a->rating : 0.0f);
}

OSK_DEFINE_CLASS(MechBuyerBot, kGameImageName, kGameNamespace)
{
    OSK_FIELD(taskPriority);
    OSK_FIELD(taskDuration);
    OSK_FIELD(designs, osk::TypeIs(&MechBuyerBot::DesignListClass));
    // Not serialized and not set in Ctor or Start, so thresholds must be assigned at run time
    // before ChooseDesign can return a design.
    OSK_FIELD(thresholds, osk::kNotSerialized);
    OSK_FIELD(economy, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(factory, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(registry, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(chosenA, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(chosenB, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(task, osk::kPrivate, osk::kNotSerialized);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_MESSAGE(Start);
    OSK_METHOD(OnTick, "tick", "manager", osk::kVirtual);
    OSK_METHOD(IsReady, osk::kVirtual);
    OSK_METHOD(OnTaskStateChanged, "task", "state");
    OSK_METHOD(ChooseDesign);
    OSK_METHOD(ResolvePart, "part");
    OSK_METHOD(ResolvedIndexA, "index");
    OSK_METHOD(ResolvedIndexB, "index");
    OSK_METHOD(ResolvedRating, "partB", "partA");
}
} // namespace Game
