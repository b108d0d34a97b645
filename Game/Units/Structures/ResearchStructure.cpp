/*
 * Drives a research record from the construction of the structure that carries it. Place fetches
 * the record from the side's registry and starts construction, Tick turns elapsed time into steps,
 * and OnBuilt closes the record. RemoveFromPlay takes the progress back and unregisters the
 * building. The record belongs to the registry's bookkeeping and is shared through it, so each
 * change is announced to its listeners.
 */
#include "Game/Units/Structures/ResearchStructure.h"
#include <algorithm>
#include "Game/Battle/Commanders/IntConversion.h"
#include "Game/Units/Common/GameImage.h"
#include "Game/Units/Common/SceneLookups.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/Object.h"
#include "ScriptApi/CoreModule/Time.h"

namespace Game
{
namespace te = TevraEngine;

namespace
{
constexpr float kStepsPerBuild = 10.0f;
constexpr int32_t kPercentPerStep = 10;
} // namespace

void ResearchStructure::Ctor()
{
    TunedBehaviour::Ctor();
}

UnitComponentRegistry* ResearchStructure::GetRegistry()
{
    return FindByTagCachedRetagged<UnitComponentRegistry>(registry, GetTag());
}

// Construction starts even when no registry or research subject is found; the lookup then just
// fetches no new record.
void ResearchStructure::Place(bool instant)
{
    UnitComponentRegistry* side = GetRegistry();
    if (side != nullptr)
    {
        side->RegisterBuilding(this);
        if (te::Object::op_Implicit(researchSubject))
            record = side->GetOrCreateResearch(researchSubject);
        else
            te::Debug::LogError(osk::NewString("ResearchStructure " + osk::ToUtf8(te::Object::get_name(this)) +
                                               " has no research subject"));
    }
    if (record != nullptr)
    {
        record->state = ResearchState::InProgress;
        record->progress = 0;
        record->RaiseChanged();
    }
    // These resets must come before StartConstruction: an instant build calls OnBuilt within that
    // call, and clearing researchDone afterwards would reopen finished research.
    elapsed = 0.0f;
    shownStep = 0.0f;
    researchDone = false;
    StartConstruction(instant);
}

void ResearchStructure::Tick(float)
{
    // Update calls OnBuilt before Tick in the completing frame, so without this check that Tick
    // could put a done record back in progress.
    if (researchDone)
        return;
    elapsed += te::Time::get_deltaTime();
    // A structure without build time is done at once; nothing is in between to show.
    if (buildTime <= 0.0f)
        return;
    // Guarded: a tiny build time makes the quotient exceed every int; the progress shown never
    // passes the whole build.
    const int32_t step =
        std::clamp(TruncateToInt(elapsed / buildTime * kStepsPerBuild), 0, static_cast<int32_t>(kStepsPerBuild));
    // Listeners hear of whole steps only, not of each frame. With a build time of 20 and 7 seconds
    // elapsed, 7 / 20 * 10 = 3.5 is cut to step 3, shown as 30 percent.
    if (static_cast<float>(step) == shownStep)
        return;
    if (record != nullptr)
    {
        record->state = ResearchState::InProgress;
        record->progress = step * kPercentPerStep;
        record->RaiseChanged();
    }
    shownStep = static_cast<float>(step);
}

void ResearchStructure::OnBuilt()
{
    researchDone = true;
    if (record != nullptr)
        record->SetDone();
}

// Repeats the two steps of TunedBehaviour::RemoveFromPlay, then withdraws the research and the
// registration.
void ResearchStructure::RemoveFromPlay()
{
    CombatUnit::RemoveFromPlay();
    Despawn();
    if (record != nullptr)
        record->Reset();
    if (UnitComponentRegistry* side = GetRegistry())
        side->UnregisterBuilding(this);
}

OSK_DEFINE_CLASS(ResearchStructure, kGameImageName, kGameNamespace)
{
    OSK_FIELD(researchSubject);
    OSK_FIELD(record, osk::kNotSerialized);
    OSK_FIELD(registry, osk::kNotSerialized);
    OSK_FIELD(researchDone, osk::kNotSerialized);
    OSK_FIELD(shownStep, osk::kNotSerialized);
    OSK_FIELD(researchSetting);
    OSK_FIELD(elapsed, osk::kNotSerialized);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_METHOD(GetRegistry);
    OSK_METHOD(RemoveFromPlay, osk::kVirtual);
    OSK_METHOD(OnBuilt, osk::kVirtual);
    OSK_METHOD(Tick, "dt", osk::kVirtual);
    OSK_METHOD(Place, "instant", osk::kVirtual);
}
} // namespace Game
