/*
 * Sets up the enemy's last stand and ends the match when it falls. Begin hands over the area,
 * places a structure, orders a mech and then listens to the enemy's StrengthChanged;
 * OnStrengthChanged counts the structures left and calls End at zero. End stops listening before
 * it ends the match and raises Completed, so later changes cannot end the step again.
 */
#include "Game/Units/Tutorial/FinalBattleStep.h"
#include "Game/Battle/Match/EliminationMatch.h"
#include "Game/Battle/Match/MatchRules.h"
#include "Game/Units/Structures/BuildSite.h"
#include "Game/Units/Common/GameImage.h"
#include "Game/Units/Spawning/MechFactory.h"
#include "Game/Units/Spawning/UnitFactory.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "ScriptApi/CoreModule/Component.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/Object.h"

namespace Game
{
namespace te = TevraEngine;

namespace
{
// Gives the first entry of the area's site list without asking whether it is free; a null or empty
// list gives null.
BuildSite* FirstSite(ControlArea* area)
{
    osk::Array* sites = area->GetBuildSites();
    return sites != nullptr && sites->length > 0 ? osk::ArrayElements<BuildSite*>(sites)[0] : nullptr;
}
} // namespace

void FinalBattleStep::Ctor()
{
    TutorialStep::Ctor();
}

void FinalBattleStep::Begin()
{
    // Everything below uses both objects, so the step cannot be set up without them. End still
    // runs in full here, which means the match ends too.
    if (!te::Object::op_Implicit(enemySide) || !te::Object::op_Implicit(area))
    {
        ReportMissing(te::Object::op_Implicit(enemySide) ? "area for the enemy" : "enemy side");
        End();
        return;
    }
    area->SetOwner(enemySide);
    osk::String* enemyTag = te::Component::get_tag(enemySide);
    UnitFactory* structures = UnitFactory::FindByTag(enemyTag);
    BuildSite* site = FirstSite(area);
    // Either lack is reported and only the structure is left out; the mech order, the marker and
    // the listening still follow.
    if (structures == nullptr || site == nullptr)
        ReportMissing(structures == nullptr ? "structure factory of the enemy's tag" : "build site in its area");
    else
        structures->SpawnUnit(0, site, 1);
    MechFactory* mechs = MechFactory::FindByTag(enemyTag);
    if (mechs != nullptr && mechDesign != nullptr)
        mechs->Order(mechDesign->partA, mechDesign->partB, true);
    ShowPage(TutorialPanel::kMessagePage);
    SetMessage(message);
    markerInstance = SpawnMarker(markerPrefab, area);
    // Listening starts after the structure is placed, so changes raised during that set-up cannot
    // end the step while the enemy has no structure yet.
    listened = enemySide;
    listened->StrengthChanged.Subscribe<&FinalBattleStep::OnStrengthChanged>(this);
}

void FinalBattleStep::OnStrengthChanged(TeamInfo* side, int32_t)
{
    // The strength value is ignored. A side with mechs left but no unit of kind 1 counts as
    // beaten.
    if (EliminationMatch::CountKindOneUnits(side->units) == 0)
        End();
}

void FinalBattleStep::End()
{
    // listened is null when Begin ended early, and then there is nothing to unsubscribe.
    if (te::Object::op_Implicit(listened))
        listened->StrengthChanged.Unsubscribe<&FinalBattleStep::OnStrengthChanged>(this);
    listened = nullptr;
    ReleaseMarker(markerInstance);
    ShowPage(TutorialPanel::kNoPage);
    MatchRules* rules = MatchRules::FindAny();
    if (rules != nullptr)
        osk::CallVirtual<&MatchRules::EndMatch>(rules);
    else
        te::Debug::LogWarning(osk::NewString("The tutorial's last step finds no match rules to end"));
    RaiseCompleted();
}

OSK_DEFINE_CLASS(FinalBattleStep, kGameImageName, kGameNamespace)
{
    OSK_FIELD(enemySide);
    OSK_FIELD(area);
    OSK_FIELD(markerPrefab);
    OSK_FIELD(mechDesign);
    OSK_FIELD(message);
    OSK_FIELD(markerInstance, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(listened, osk::kPrivate, osk::kNotSerialized);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_METHOD(Begin, osk::kVirtual);
    OSK_METHOD(OnStrengthChanged, "side", "strength");
    OSK_METHOD(End);
}
} // namespace Game
