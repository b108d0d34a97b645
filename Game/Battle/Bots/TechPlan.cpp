/*
 * Holds a bot side's progress along two lines of product ids as a pair of indices, and turns that
 * progress into the list the placers build from. SetMode comes first: it sets the starting
 * indices, tunes the commander and placers, and hands this object to the buyer and placer as their
 * source of limits and products. Update then moves an index on through Advance and Step, or
 * releases an extra. Ids enter the list at the back through Allow or at the front through
 * PutFirst, and both ignore negative ids, so a failed lookup can be passed straight on.
 */
#include "Game/Battle/Bots/TechPlan.h"
#include <algorithm>
#include "Game/Battle/Bots/BotDirector.h"
#include "Game/Battle/Bots/DefencePlacer.h"
#include "Game/Battle/Commanders/FloatRange.h"
#include "Game/Battle/Commanders/FrontierCommander.h"
#include "Game/Battle/Bots/IDesignThresholds.h"
#include "Game/Battle/Bots/IProductSource.h"
#include "Game/Battle/Bots/MechBuyerBot.h"
#include "Game/Battle/Bots/PlacerBot.h"
#include "Game/Battle/Commanders/TeamInfo.h"
#include "Game/Units/Common/GameImage.h"
#include "Game/Units/Spawning/UnitFactory.h"
#include "Game/Units/Structures/ResearchStructure.h"
#include "Game/Units/Structures/UnitComponentRegistry.h"
#include "ScriptApi/CoreModule/Component.h"
#include "ScriptApi/CoreModule/Object.h"
#include "ScriptApi/CoreModule/Random.h"

namespace Game
{
namespace te = TevraEngine;

namespace
{
// A missing line counts as empty, so the last index worked out from it is -1 and the callers'
// clamps bring that back to 0.
int32_t LengthOf(osk::Array* line)
{
    return line != nullptr ? static_cast<int32_t>(line->length) : 0;
}

// The entry at index of a line, or -1 when the line has none there.
int32_t EntryOf(osk::Array* line, int32_t index)
{
    if (index < 0 || index >= LengthOf(line))
        return -1;
    return osk::ArrayElements<int32_t>(line)[index];
}

struct CommanderSettings
{
    float cautiousBelow;
    float attackAbove;
    float ratingRatio;
    float groupMin;
    float groupMax;
};

// Writes one mode's tuning into the commander and does nothing when there is none. It also turns
// cautious on each time, whatever the commander held before.
void Configure(FrontierCommander* commander, const CommanderSettings& settings)
{
    if (!te::Object::op_Implicit(commander))
        return;
    commander->cautiousBelow = settings.cautiousBelow;
    commander->attackAbove = settings.attackAbove;
    commander->ratingRatio = settings.ratingRatio;
    commander->groupSizeRange = FloatRange::New(settings.groupMin, settings.groupMax);
    commander->cautious = true;
}

// The two placers are tested separately because a side may have one without the other.
void SetPlacers(BotDirector* director, float instalment, float pressureLimit)
{
    if (te::Object::op_Implicit(director->savingPlacer.Get()))
        director->savingPlacer->instalment = instalment;
    if (te::Object::op_Implicit(director->defencePlacer.Get()))
        director->defencePlacer->pressureLimit = pressureLimit;
}
} // namespace

// Names the element type for the runtime: the field declarations below need it, since a plain
// array reference in C++ does not say what it holds.
osk::Class* TechPlan::IntArrayClass()
{
    return osk::GetArrayClass(osk::Corlib().int32, 1);
}

osk::Class* TechPlan::IntListClass()
{
    return osk::GetListClass(osk::Corlib().int32);
}

// The list is created here because it is not serialized. The lines and extras are left alone, so
// they may still be null when the methods below read them.
void TechPlan::Ctor()
{
    te::ScriptBehaviour::Ctor(this);
    maxStep = 2;
    products = osk::NewList(IntListClass());
}

// The mean of the two one-based positions: indices 1 and 2 give (1 + 2 + 2) * 0.5 = 2.5, so one
// step on either line adds half a tier.
float TechPlan::CurrentTier()
{
    return static_cast<float>(indexA + indexB + 2) * 0.5f;
}

// Depends on the lengths alone, not on progress. Lines of 4 and 3 entries give 3.0, while
// CurrentTier at both ends gives 3.5, so the two are not on quite the same scale.
float TechPlan::TopTier()
{
    return static_cast<float>(LengthOf(lineA) + LengthOf(lineB) - 1) * 0.5f;
}

float TechPlan::GetSlope()
{
    return TopTier();
}

float TechPlan::GetCap()
{
    return CurrentTier();
}

osk::ListObject* TechPlan::GetProducts()
{
    return products;
}

// Can be called again during a match, as Update does to leave mode 0. The indices and the product
// list are set even without a director; the buyer and placers are then left unwired.
void TechPlan::SetMode(BotDirector* director, int32_t newMode, float)
{
    mode = newMode;
    const int32_t lastA = LengthOf(lineA) - 1;
    const int32_t lastB = LengthOf(lineB) - 1;
    FrontierCommander* commander = director != nullptr ? director->commander.Get() : nullptr;
    switch (mode)
    {
        // Starts both lines at their first entry. Products already on the list stay there, since
        // Allow only adds.
        case 0:
            indexA = 0;
            indexB = 0;
            Allow(EntryOf(lineA, 0));
            Allow(EntryOf(lineB, 0));
            if (placerRadius > 0.0f)
                ReleaseExtra();
            Configure(commander, {0.3f, 0.4f, 2.0f, 2.0f, 4.0f});
            if (director != nullptr)
                SetPlacers(director, 0.0f, 0.25f);
            break;
        case 1:
        case 2:
        case 3:
        {
            // How far along each line the side starts, and its group sizes, by mode.
            static constexpr int32_t kStartA[] = {1, 2, 3};
            static constexpr int32_t kStartB[] = {1, 1, 2};
            static constexpr float kGroupMin[] = {2.0f, 3.0f, 4.0f};
            const int32_t row = mode - 1;
            // The outer max covers an empty line, whose last index is -1. In mode 3, a line A of
            // three entries turns the wanted start 3 into 2. Just the entry landed on is allowed;
            // those before it are not added.
            indexB = std::max(0, std::min(kStartB[row], lastB));
            indexA = std::max(0, std::min(kStartA[row], lastA));
            Allow(EntryOf(lineA, indexA));
            Allow(EntryOf(lineB, indexB));
            Configure(commander, {0.4f, 0.8f, 2.0f, kGroupMin[row], kGroupMin[row] + 1.0f});
            if (director != nullptr)
                SetPlacers(director, 0.5f, 0.5f);
            break;
        }
        case 4:
            // Draws from the present index of B, so a side coming from mode 0 builds on what it
            // has.
            indexB = te::Random::RangeInt(indexB, std::min(maxStep, lastB));
            // The lower bound is the index just drawn for B, so A starts level with B or ahead of
            // it unless line A is too short.
            indexA = te::Random::RangeInt(indexB, std::min(maxStep, lastA));
            // A draw from an empty range answers its lower bound, which a short line may not have.
            indexB = std::max(0, std::min(indexB, lastB));
            indexA = std::max(0, std::min(indexA, lastA));
            Allow(EntryOf(lineA, indexA));
            Allow(EntryOf(lineB, indexB));
            Configure(commander, {0.4f, 0.8f, 3.0f, 3.0f, 4.0f});
            if (director != nullptr)
                SetPlacers(director, 1.0f, 1.0f);
            break;
        // The unknown mode has already been stored, but nothing is wired for it, and Update does
        // not advance the lines in such a mode.
        default:
            return;
    }
    if (director == nullptr)
        return;
    if (te::Object::op_Implicit(director->buyer.Get()))
    {
        // How strongly a drawing buyer leans to the higher-rated designs: the rush mode takes the
        // cheap ones nearly as readily, the modes that start further along lean harder.
        static constexpr float kHeavyBias[kModeCount] = {0.5f, 1.0f, 1.5f, 2.0f, 1.0f};
        // The same object is passed under the interface that the class definition below declares
        // for it.
        director->buyer->thresholds = reinterpret_cast<IDesignThresholds*>(this);
        // The index is in range here because the switch has returned for modes outside 0 to 4.
        director->buyer->heavyBias = kHeavyBias[mode];
    }
    if (te::Object::op_Implicit(director->placer.Get()))
        director->placer->productSource = reinterpret_cast<IProductSource*>(this);
    if (te::Object::op_Implicit(director->defencePlacer.Get()))
        director->defencePlacer->approachRadius = placerRadius;
}

// Does at most one advance and one release per call, so a lasting shortage or surplus is answered
// gradually over several calls.
void TechPlan::Update(BotDirector* director, float x)
{
    if (director == nullptr)
        return;
    // A side that lost what researches its mechs' parts cannot field one: the structure that
    // researches a missing part goes to the front of the placers' list at once, in every mode,
    // instead of waiting for a fill the side can no longer reach; ahead of it, a structure that
    // keeps falling would take every site that frees up and the side would never buy again.
    if (te::Object::op_Implicit(director->buyer.Get()) && director->buyer->IsReady() &&
        !director->buyer->HasResearchedDesign())
        PutFirst(RestoringProduct(director));
    // The opening mode does not advance along the lines. It lasts until the side is strictly
    // weaker than its opponent; at equal strength it goes on.
    if (mode == 0)
    {
        TeamInfo* side = director->GetSide();
        TeamInfo* enemy = te::Object::op_Implicit(side) ? side->opponent.Get() : nullptr;
        if (te::Object::op_Implicit(enemy) && side->strength < enemy->strength)
        {
            SetMode(director, 4, x);
            // Returns at once, so the rules for the new mode first apply on the next call.
            return;
        }
        if (director->FullShare() > 0.5f)
            ReleaseExtra();
        return;
    }
    if (mode < 1 || mode >= kModeCount)
        return;
    // With both indices at 1 the tier is 2.0, so an enemy rating of 2.5 advances the plan and one
    // of 2.0 leaves the choice to the money share.
    if (director->EnemyMechRating() > CurrentTier())
        Advance();
    else if (director->MoneyShare() > 0.4f)
        Advance();
    if (director->FullShare() > 0.5f)
        ReleaseExtra();
}

// Moves the line that lags, and line A on a tie, so the two stay close together: from 1 and 1,
// single steps give A 2, then B 2. When the preferred line is at its end the other one moves
// instead, and with both at their ends nothing happens.
void TechPlan::Advance()
{
    if (indexB < indexA)
    {
        if (!AdvanceB())
            AdvanceA();
    }
    else if (!AdvanceA())
        AdvanceB();
}

namespace
{
// One step along a line: false at its end.
bool Step(TechPlan* plan, osk::Array* line, int32_t& index)
{
    const int32_t length = LengthOf(line);
    // An empty line also stops here, because its length minus one is -1.
    if (index >= length - 1)
        return false;
    // The index is a reference to the plan's own field, so this moves the plan. The upper bound of
    // the draw is exclusive: with maxStep 2, index 1 and five entries the range is 1 to 2 and the
    // step is 1.
    index += te::Random::RangeInt(1, std::min(plan->maxStep, length - index));
    index = std::min(std::max(index, 0), length - 1);
    plan->Allow(EntryOf(line, index));
    return true;
}
} // namespace

bool TechPlan::AdvanceA()
{
    return Step(this, lineA, indexA);
}

bool TechPlan::AdvanceB()
{
    return Step(this, lineB, indexB);
}

// Releases one extra per call, in array order, until extraIndex reaches the end of the array.
void TechPlan::ReleaseExtra()
{
    if (extraIndex >= LengthOf(extras) || products == nullptr)
        return;
    // In at the front: the list moves up by one (an id already on it moves up from its place).
    PutFirst(EntryOf(extras, extraIndex));
    // Moves on even when the entry was negative or already listed, so such an entry uses up a
    // release but cannot block those after it.
    ++extraIndex;
}

// Needs both the buyer, which knows the parts in use, and the placer's factory, which turns an id
// into a prefab; without either it answers -1, which PutFirst ignores.
int32_t TechPlan::RestoringProduct(BotDirector* director)
{
    MechBuyerBot* buyer = director != nullptr ? director->buyer.Get() : nullptr;
    PlacerBot* placer = director != nullptr ? director->placer.Get() : nullptr;
    if (!te::Object::op_Implicit(buyer) || !buyer->IsReady() || !te::Object::op_Implicit(placer) ||
        !te::Object::op_Implicit(placer->factory.Get()))
        return -1;
    // An id qualifies when its prefab carries a research structure whose subject is still
    // unresearched and is used by the buyer's designs.
    auto restores = [&](int32_t id)
    {
        TunedBehaviour* prefab = id >= 0 ? placer->factory->GetPrefab(id) : nullptr;
        auto* research = te::Object::op_Implicit(prefab) ? te::Component::GetComponent<ResearchStructure>(prefab) : nullptr;
        te::Object* subject = research != nullptr ? research->researchSubject.Get() : nullptr;
        return te::Object::op_Implicit(subject) && !buyer->registry->IsResearched(subject) && buyer->UsesPart(subject);
    };
    // The first match wins, so line A takes precedence over line B, and both over the extras.
    for (osk::Array* line : {lineA.Get(), lineB.Get(), extras.Get()})
    {
        for (int32_t i = 0; i < LengthOf(line); ++i)
            if (restores(EntryOf(line, i)))
                return EntryOf(line, i);
    }
    // Searched last, for ids that reached the list without being on a line or among the extras.
    for (int32_t i = 0; products != nullptr && i < products->size; ++i)
    {
        const int32_t id = *static_cast<int32_t*>(osk::ListElementAddress(products, i));
        if (restores(id))
            return id;
    }
    return -1;
}

void TechPlan::PutFirst(int32_t productId)
{
    if (productId < 0 || products == nullptr)
        return;
    int32_t at = -1;
    for (int32_t i = 0; i < products->size && at < 0; ++i)
        if (*static_cast<int32_t*>(osk::ListElementAddress(products, i)) == productId)
            at = i;
    if (at == 0)
        return;
    // A new id is appended first so that the list has room for the shift below. Putting 4 before
    // [5, 7, 9] goes through [5, 7, 9, 4] to [4, 5, 7, 9].
    if (at < 0)
    {
        osk::ListAdd(products, &productId);
        at = products->size - 1;
    }
    // Runs from the old place down to the front so that no id is overwritten before it is copied:
    // with 9 at index 2, [5, 7, 9] becomes [5, 5, 7], then [9, 5, 7].
    for (int32_t i = at; i > 0; --i)
        *static_cast<int32_t*>(osk::ListElementAddress(products, i)) =
            *static_cast<int32_t*>(osk::ListElementAddress(products, i - 1));
    *static_cast<int32_t*>(osk::ListElementAddress(products, 0)) = productId;
}

// Adds at the back and leaves an id already listed where it is, so calling it again for the same
// entry changes nothing.
void TechPlan::Allow(int32_t productId)
{
    if (productId < 0 || products == nullptr)
        return;
    for (int32_t i = 0; i < products->size; ++i)
    {
        if (*static_cast<int32_t*>(osk::ListElementAddress(products, i)) == productId)
            return;
    }
    osk::ListAdd(products, &productId);
}

OSK_DEFINE_CLASS(TechPlan, kGameImageName, kGameNamespace)
{
    d.Implements<IDesignThresholds>();
    d.Implements<IProductSource>();
    OSK_FIELD(level);
    OSK_FIELD(lineA, osk::TypeIs(&TechPlan::IntArrayClass));
    OSK_FIELD(lineB, osk::TypeIs(&TechPlan::IntArrayClass));
    OSK_FIELD(extras, osk::TypeIs(&TechPlan::IntArrayClass));
    OSK_FIELD(maxStep);
    OSK_FIELD(placerRadius);
    OSK_FIELD(mode);
    OSK_FIELD(indexA);
    OSK_FIELD(indexB);
    OSK_FIELD(extraIndex);
    // Not saved with the object: the list starts empty from Ctor and is filled during play.
    OSK_FIELD(products, osk::kNotSerialized, osk::TypeIs(&TechPlan::IntListClass));
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_METHOD(CurrentTier);
    OSK_METHOD(TopTier);
    OSK_METHOD(GetSlope, osk::kVirtual);
    OSK_METHOD(GetCap, osk::kVirtual);
    OSK_METHOD(GetProducts, osk::kVirtual);
    OSK_METHOD(SetMode, "director", "mode", "x");
    // Not "Update": that name is the engine's per-frame message, which takes no arguments.
    OSK_METHOD_NAMED("UpdatePlan", Update, "director", "x");
    OSK_METHOD(Advance);
    OSK_METHOD(AdvanceA);
    OSK_METHOD(AdvanceB);
    OSK_METHOD(ReleaseExtra);
    OSK_METHOD(RestoringProduct, "director");
    OSK_METHOD(PutFirst, "productId");
    OSK_METHOD(Allow, "productId");
}
} // namespace Game
