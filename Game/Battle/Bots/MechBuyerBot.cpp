/*
 * Picks and pays for mech designs on decision ticks, then orders them from the factory when a
 * timed task returns to idle. OnTick asks ChooseDesign, which has Qualifying fill a list of
 * candidate indices and then takes the best rated or draws one by DrawWeight. Once paid,
 * RecordPurchase updates the counts and fielded masks that weigh later draws, while chosenA and
 * chosenB keep the order for OnTaskStateChanged. Designs name parts by index, and ResolvePart
 * swaps in unlocked upgrades for ratings, orders and masks. Start must run first, as it finds the
 * side's objects and creates the task.
 */
#include "Game/Battle/Bots/MechBuyerBot.h"
#include <algorithm>
#include <cmath>
#include <string>
#include "Game/Battle/Commanders/CommanderPlanning.h"
#include "Game/Battle/Bots/StructurePurchase.h"
#include "Game/Battle/Commanders/TaskManager.h"
#include "Game/Battle/Commanders/TeamInfo.h"
#include "Game/Units/Mechs/CombatUnit.h"
#include "Game/Units/Common/GameImage.h"
#include "Platform/ScriptRuntime/Invoke.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "ScriptApi/CoreModule/Component.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/Object.h"
#include "ScriptApi/CoreModule/Random.h"

namespace Game
{
namespace te = TevraEngine;

namespace
{
// Used for the purchase log only; a null or empty display name falls back to the object's own
// name.
std::string PartName(MechPart* part)
{
    if (!te::Object::op_Implicit(part))
        return "(no part)";
    const std::string shown = part->displayName != nullptr ? osk::ToUtf8(part->displayName) : std::string();
    return shown.empty() ? osk::ToUtf8(te::Object::get_name(part)) : shown;
}

osk::Class* IntListClass()
{
    return osk::GetListClass(osk::Corlib().int32);
}

// Has no range check of its own, so callers pass an index below the list's size.
int32_t IntAt(osk::ListObject* list, int32_t index)
{
    return *static_cast<int32_t*>(osk::ListElementAddress(list, index));
}

// The bit of a catalogue index in a fielded mask; 0 for an index the mask has no bit for.
int32_t PartBit(int32_t index)
{
    // Index 3 gives 8. Bit 31 is the sign bit of int32_t, so the mask ends at index 30; a part
    // beyond it never shows as fielded, and DrawWeight applies the fresh weight to it each time.
    return index >= 0 && index < 31 ? (1 << index) : 0;
}
} // namespace

osk::Class* MechBuyerBot::DesignListClass()
{
    return osk::GetListClass(MechDesign::GetClass());
}

// With these defaults the buyer takes the best design it can pay, because a fresh weight of 0
// turns drawing off. A heavy bias of 1 leaves ratings unscaled, and wanted is -1 because 0 is a
// valid design index.
void MechBuyerBot::Ctor()
{
    BotController::Ctor();
    taskPriority = 3;
    taskDuration = 1.0f;
    designs = osk::NewList(DesignListClass());
    freshWeight = 0.0f;
    heavyBias = 1.0f;
    wanted = -1;
}

void MechBuyerBot::Start()
{
    osk::String* tag = te::Component::get_tag(this);
    economy = SideResources::FindByTag(tag);
    factory = MechFactory::FindByTag(tag);
    registry = UnitComponentRegistry::FindByTag(tag);
    task = TimedTask::New(taskPriority, taskDuration);
    // This subscription is what turns a paid purchase into an order: the factory is told nothing
    // until the task reports idle.
    task->StateChanged.Subscribe<&MechBuyerBot::OnTaskStateChanged>(this);
    chosenA = 0;
    chosenB = 0;
    wanted = -1;
    bought = osk::NewList(IntListClass());
    fieldedA = 0;
    fieldedB = 0;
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
    // IsReady comes first because it also establishes that task is not null before its state is
    // read. While the task is not idle, chosenA and chosenB still belong to the pending order and
    // must not be overwritten.
    if (!IsReady() || !IsDecisionTick(tick, 0, kBuyEvery) || task->state != TimedTask::kIdle)
        return;
    MechDesign* design = ChooseDesign();
    if (design == nullptr)
        return;
    const int32_t cost = factory->GetDesignCost(design->partA, design->partB);
    // A refused payment leaves the counts, the masks and wanted as they were, so a drawn design is
    // still the target at the next decision.
    if (!osk::CallVirtual<&SideResources::TrySpend>(economy.Get(), cost, false))
        return;
    // Resolved at payment, so an upgrade unlocked while the task runs does not change this order.
    chosenA = ResolvedIndexA(design->partA);
    chosenB = ResolvedIndexB(design->partB);
    // ChooseDesign returns the design and not its index, so the list is searched for it. The same
    // object listed at two places is counted at both.
    for (int32_t i = 0; i < designs->size; ++i)
    {
        if (*static_cast<MechDesign**>(osk::ListElementAddress(designs, i)) == design)
            RecordPurchase(i);
    }
    // The drawn design is now bought; clearing it makes the next decision draw again.
    wanted = -1;
    te::Debug::Log(osk::NewString(osk::ToUtf8(te::Component::get_tag(this)) + " buys a mech of " +
                                  PartName(factory->GetPartA(chosenA)) + " and " +
                                  PartName(factory->GetPartB(chosenB)) + " for " + std::to_string(cost)));
    // Queued last, after the chosen parts are stored, because the idle handler reads them. A mech
    // takes no build site, so no reservations or site are passed.
    QueuePurchase(task, manager, nullptr, nullptr);
}

// Orders the parts stored by OnTick, which has already paid. Other task states are ignored, and
// nothing is ordered if the factory no longer passes the object test.
void MechBuyerBot::OnTaskStateChanged(TimedTask*, int32_t state)
{
    if (state == TimedTask::kIdle && te::Object::op_Implicit(factory.Get()))
        factory->Order(chosenA, chosenB, true);
}

// Has two modes. With a fresh weight of 0 or less it looks only at what the side can pay now;
// otherwise it settles on one design first and returns null until the money is there. It changes
// wanted but spends nothing.
MechDesign* MechBuyerBot::ChooseDesign()
{
    if (thresholds == nullptr || !IsReady() || designs == nullptr)
        return nullptr;
    osk::ListObject* candidates = osk::NewList(IntListClass());
    Qualifying(candidates);
    const int32_t money = economy->GetValue();
    auto designAt = [this](int32_t index) { return *static_cast<MechDesign**>(osk::ListElementAddress(designs, index)); };
    auto costOf = [this](MechDesign* design) { return factory->GetDesignCost(design->partA, design->partB); };
    if (freshWeight <= 0.0f)
    {
        // The best one it can pay: the first among equals.
        MechDesign* best = nullptr;
        float bestRating = 0.0f;
        for (int32_t i = 0; i < candidates->size; ++i)
        {
            MechDesign* design = designAt(IntAt(candidates, i));
            const float rating = ResolvedRating(factory->GetPartB(design->partB), factory->GetPartA(design->partA));
            // The null test lets the first payable design in even when its rating is 0 or below;
            // the strict comparison after it keeps the earlier of two equals.
            if (money >= costOf(design) && (best == nullptr || rating > bestRating))
            {
                best = design;
                bestRating = rating;
            }
        }
        return best;
    }
    // A design drawn earlier is kept only while it is still among the candidates, so a lost part,
    // a lack of room or a raised limit drops it and causes a new draw.
    bool wantedQualifies = false;
    for (int32_t i = 0; i < candidates->size; ++i)
        wantedQualifies = wantedQualifies || IntAt(candidates, i) == wanted;
    if (!wantedQualifies)
    {
        wanted = -1;
        // Computed once, so that both loops below see the same weights and the draw matches the
        // total.
        const float enemyRating = EnemyMechRating();
        float total = 0.0f;
        for (int32_t i = 0; i < candidates->size; ++i)
            total += DrawWeight(IntAt(candidates, i), enemyRating);
        // Without a positive total there is nothing to draw from; wanted stays -1 and the next
        // decision starts over.
        if (candidates->size == 0 || total <= 0.0f)
            return nullptr;
        float draw = te::Random::Range(0.0f, total);
        for (int32_t i = 0; i < candidates->size && wanted < 0; ++i)
        {
            // Each weight takes its own stretch of the total. With weights 2, 3 and 5 and a draw
            // of 4, the first leaves 2 and the second leaves -1, so the second candidate is taken.
            draw -= DrawWeight(IntAt(candidates, i), enemyRating);
            // The last candidate is taken even if the draw has not gone below zero, which happens
            // when it equals the total or rounding leaves a remainder.
            if (draw < 0.0f || i == candidates->size - 1)
                wanted = IntAt(candidates, i);
        }
    }
    MechDesign* design = designAt(wanted);
    // Too little money returns null but keeps wanted, which is how the buyer saves for it.
    return money >= costOf(design) ? design : nullptr;
}

// Looks at research alone: rating, room and money play no part, so true does not mean that a
// purchase is possible now.
bool MechBuyerBot::HasResearchedDesign()
{
    if (!IsReady() || designs == nullptr)
        return false;
    for (int32_t i = 0; i < designs->size; ++i)
    {
        MechDesign* design = *static_cast<MechDesign**>(osk::ListElementAddress(designs, i));
        if (design != nullptr && registry->IsResearched(factory->GetPartA(design->partA)) &&
            registry->IsResearched(factory->GetPartB(design->partB)))
            return true;
    }
    return false;
}

// Compares identity with the parts at the listed indices, without ResolvePart, so an upgraded
// variant matches only if a design names it directly.
bool MechBuyerBot::UsesPart(te::Object* part)
{
    if (!IsReady() || designs == nullptr || part == nullptr)
        return false;
    for (int32_t i = 0; i < designs->size; ++i)
    {
        MechDesign* design = *static_cast<MechDesign**>(osk::ListElementAddress(designs, i));
        if (design != nullptr && (static_cast<te::Object*>(factory->GetPartA(design->partA)) == part ||
                                  static_cast<te::Object*>(factory->GetPartB(design->partB)) == part))
            return true;
    }
    return false;
}

// Appends to the caller's list and expects it empty: entries already in it would keep both passes
// from running.
void MechBuyerBot::Qualifying(osk::ListObject* indices)
{
    if (indices == nullptr || thresholds == nullptr || !IsReady() || designs == nullptr)
        return;
    const float slope = osk::CallVirtual<&IDesignThresholds::GetSlope>(thresholds.Get());
    const float cap = osk::CallVirtual<&IDesignThresholds::GetCap>(thresholds.Get());
    // A side without a positive unit cap has no share of it: the limit starts from 0 there
    // instead of from a non-finite quotient.
    const int32_t unitCap = economy->supplyLimit;
    // The conversion to float keeps the share from being cut to an integer. With a slope of 8 and
    // 30 of 60 units used the rise is 4; a cap of 6 leaves the limit at 4, a cap of 3 lowers it to
    // 3.
    const float rise =
        unitCap > 0 ? slope * static_cast<float>(economy->GetUsedSupply()) / static_cast<float>(unitCap) : 0.0f;
    const float limit = std::min(rise, cap);
    const int32_t money = economy->GetValue();
    // The test for a positive store cap matters: with a cap of 0, a side with no money would count
    // as full.
    const bool storeFull = freshWeight > 0.0f && economy->cap > 0 && money >= economy->cap;
    for (int pass = 0; pass < 2 && indices->size == 0; ++pass)
    {
        // The second pass, for a drawing buyer's full store only, passes over the limit for what it can pay.
        if (pass == 1 && !storeFull)
            break;
        for (int32_t i = 0; i < designs->size; ++i)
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
            // The first pass ignores the price, so a drawing buyer can save for a design it cannot
            // pay yet. A rating equal to the limit does not qualify.
            const bool rated = pass == 0 ? ResolvedRating(b, a) > limit : money >= cost;
            // Research and free supply are required in both passes. ListAdd takes the address of
            // the value to add, hence the pointer to the loop index.
            if (rated && registry->IsResearched(b) && registry->IsResearched(a) && economy->GetFreeSupply() >= size)
                osk::ListAdd(indices, &i);
        }
    }
}

// For example, part ratings of 2 and 2 with a bias of 1 and one earlier purchase give 4 / 2 = 2.
// An enemy mean of 3 exceeds the design's own mean of 2 and halves that to 1; a fresh weight of 3
// then makes it 3 if a part is new.
float MechBuyerBot::DrawWeight(int32_t index, float enemyRating)
{
    if (designs == nullptr || index < 0 || index >= designs->size || !IsReady())
        return 0.0f;
    MechDesign* design = *static_cast<MechDesign**>(osk::ListElementAddress(designs, index));
    if (design == nullptr)
        return 0.0f;
    MechPart* a = ResolvePart(factory->GetPartA(design->partA));
    MechPart* b = ResolvePart(factory->GetPartB(design->partB));
    if (a == nullptr || b == nullptr)
        return 0.0f;
    const float rating = a->rating + b->rating;
    // The rating is held at 0 or more because a negative base with a fractional exponent gives
    // NaN, which would spoil the total of the draw. Adding 1 to the count avoids a division by
    // zero for a design not bought yet.
    float weight = std::pow(std::max(rating, 0.0f), heavyBias) / static_cast<float>(1 + BoughtCount(index));
    // The enemy's mechs rate as the mean of their two parts.
    if (enemyRating > 0.0f && rating * 0.5f < enemyRating)
        weight *= 0.5f;
    // One unfielded part is enough. Weights above 1 favour new parts, weights below 1 hold them
    // back.
    if ((fieldedA & PartBit(a->catalogueIndex)) == 0 || (fieldedB & PartBit(b->catalogueIndex)) == 0)
        weight *= freshWeight;
    return weight;
}

// Averages only units of kind 2. A result of 0 also stands for no team or no such units, and
// DrawWeight then skips its comparison.
float MechBuyerBot::EnemyMechRating()
{
    TeamInfo* side = te::Object::op_Implicit(economy.Get()) ? economy->team.Get() : nullptr;
    if (!te::Object::op_Implicit(side))
        return 0.0f;
    osk::ListObject* units = side->GetOpponentUnits();
    float sum = 0.0f;
    int32_t count = 0;
    for (int32_t i = 0; i < CommanderPlanning::CountOf(units); ++i)
    {
        CombatUnit* unit = CommanderPlanning::At<CombatUnit>(units, i);
        if (!te::Object::op_Implicit(unit) || unit->kind != 2)
            continue;
        sum += osk::CallVirtual<&CombatUnit::GetRating>(unit);
        ++count;
    }
    return count > 0 ? sum / static_cast<float>(count) : 0.0f;
}

void MechBuyerBot::RecordPurchase(int32_t index)
{
    if (designs == nullptr || index < 0 || index >= designs->size)
        return;
    if (bought == nullptr)
        bought = osk::NewList(IntListClass());
    // The list grows on demand: a first purchase of index 2 fills it with three zeros before the
    // last is raised to 1. Entries follow design positions, so reordering designs during a match
    // would shift the counts.
    const int32_t none = 0;
    while (bought->size <= index)
        osk::ListAdd(bought, &none);
    ++*static_cast<int32_t*>(osk::ListElementAddress(bought, index));
    MechDesign* design = *static_cast<MechDesign**>(osk::ListElementAddress(designs, index));
    if (design == nullptr || !IsReady())
        return;
    // Marks the resolved parts, the same ones DrawWeight tests; an upgrade unlocked later
    // therefore counts as new again.
    fieldedA |= PartBit(ResolvedIndexA(design->partA));
    fieldedB |= PartBit(ResolvedIndexB(design->partB));
}

int32_t MechBuyerBot::BoughtCount(int32_t index)
{
    return bought != nullptr && index >= 0 && index < bought->size ? IntAt(bought, index) : 0;
}

// Follows one upgrade step only and asks the registry about the base part, not the upgrade.
// Returns null when the part fails the object test, so callers must check.
MechPart* MechBuyerBot::ResolvePart(MechPart* part)
{
    if (!te::Object::op_Implicit(part))
        return nullptr;
    MechPart* upgraded = part->upgradedVersion;
    if (te::Object::op_Implicit(upgraded) && te::Object::op_Implicit(registry.Get()) && registry->IsUnlocked(part))
        return upgraded;
    return part;
}

// Reads factory without a check, so callers make sure of IsReady first. An index that yields no
// part comes back unchanged.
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

// A missing part adds 0 instead of failing.
float MechBuyerBot::ResolvedRating(MechPart* partB, MechPart* partA)
{
    MechPart* b = ResolvePart(partB);
    MechPart* a = ResolvePart(partA);
    return (b != nullptr ? b->rating : 0.0f) + (a != nullptr ? a->rating : 0.0f);
}

// Fields marked not serialized are match state set by Start or by purchases, except thresholds,
// which nothing in this class assigns.
OSK_DEFINE_CLASS(MechBuyerBot, kGameImageName, kGameNamespace)
{
    OSK_FIELD(taskPriority);
    OSK_FIELD(taskDuration);
    OSK_FIELD(designs, osk::TypeIs(&MechBuyerBot::DesignListClass));
    OSK_FIELD(thresholds, osk::kNotSerialized);
    OSK_FIELD(economy, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(factory, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(registry, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(chosenA, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(chosenB, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(task, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(freshWeight);
    OSK_FIELD(heavyBias);
    OSK_FIELD(wanted, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(bought, osk::kPrivate, osk::kNotSerialized, osk::TypeIs(&IntListClass));
    OSK_FIELD(fieldedA, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(fieldedB, osk::kPrivate, osk::kNotSerialized);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_MESSAGE(Start);
    OSK_METHOD(OnTick, "tick", "manager", osk::kVirtual);
    OSK_METHOD(IsReady, osk::kVirtual);
    OSK_METHOD(OnTaskStateChanged, "task", "state");
    OSK_METHOD(ChooseDesign);
    OSK_METHOD(HasResearchedDesign);
    OSK_METHOD(UsesPart, "part");
    OSK_METHOD(Qualifying, osk::Param("indices", &IntListClass));
    OSK_METHOD(DrawWeight, "index", "enemyRating");
    OSK_METHOD(EnemyMechRating);
    OSK_METHOD(RecordPurchase, "index");
    OSK_METHOD(BoughtCount, "index");
    OSK_METHOD(ResolvePart, "part");
    OSK_METHOD(ResolvedIndexA, "index");
    OSK_METHOD(ResolvedIndexB, "index");
    OSK_METHOD(ResolvedRating, "partB", "partA");
}
} // namespace Game
