/*
 * Runs a tutorial step that asks the player to place one kind of structure. Begin frees spending,
 * grants resources, shows the message and marks a free site; the registry's BuildingAdded event
 * then leads to End, which cleans up and reports completion.
 */
#include "Game/Units/Tutorial/BuildStep.h"
#include "Game/Battle/Bots/SiteReservations.h"
#include "Game/Units/Structures/BuildSite.h"
#include "Game/Units/Common/GameImage.h"
#include "Game/Units/Structures/TunedBehaviour.h"
#include "ScriptApi/CoreModule/BindingFrame.h"
#include "ScriptApi/CoreModule/Object.h"

namespace Game
{
namespace te = TevraEngine;

void BuildStep::Ctor()
{
    TutorialStep::Ctor();
}

void BuildStep::Begin()
{
    SideResources* resources = GetEconomy();
    if (resources != nullptr)
    {
        resources->spendingLocked = false;
        osk::CallVirtual<&ResourceCounterBase::Add>(static_cast<ResourceCounterBase*>(resources), grant);
    }
    else
    {
        ReportMissing("side resources of its tag");
    }
    // Kept in a field so that End unsubscribes from this same registry.
    listened = GetRegistry();
    if (listened != nullptr)
        listened->BuildingAdded.Subscribe<&BuildStep::OnBuildingAdded>(this);
    else
        ReportMissing("unit component registry of its tag");
    SetMessage(message);
    ShowPage(TutorialPanel::kMessagePage);
    // With no free site the player could not fulfil the step, so it ends at once and the tutorial
    // can go on.
    BuildSite* site = SiteReservations::FirstFreeSite(area, nullptr);
    if (site == nullptr)
    {
        ShowMarker(marker, false);
        End();
        return;
    }
    ShowMarker(marker, true);
    if (te::Object::op_Implicit(marker))
    {
        marker->SetPosition(site->GetPosition());
        marker->SetRotation(site->GetRotation());
    }
}

void BuildStep::OnBuildingAdded(UnitComponentRegistry*, te::Object* structure)
{
    // The event carries any engine object; one that is not a TunedBehaviour gives null and is
    // ignored.
    auto* built = te::ConditionalCast<TunedBehaviour>(structure);
    if (built != nullptr && built->productId == productId)
        End();
}

void BuildStep::End()
{
    if (SideResources* resources = GetEconomy())
        resources->spendingLocked = lockAfter;
    ShowPage(TutorialPanel::kNoPage);
    ShowMarker(marker, false);
    if (listened != nullptr)
        listened->BuildingAdded.Unsubscribe<&BuildStep::OnBuildingAdded>(this);
    listened = nullptr;
    // Last, so that whatever a handler sets up next, such as a page or the spending lock, is not
    // overwritten by this clean-up.
    RaiseCompleted();
}

OSK_DEFINE_CLASS(BuildStep, kGameImageName, kGameNamespace)
{
    OSK_FIELD(grant);
    OSK_FIELD(marker);
    OSK_FIELD(area);
    OSK_FIELD(message);
    OSK_FIELD(productId);
    OSK_FIELD(lockAfter);
    OSK_FIELD(listened, osk::kPrivate, osk::kNotSerialized);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_METHOD(Begin, osk::kVirtual);
    OSK_METHOD(OnBuildingAdded, "source", "structure");
    OSK_METHOD(End);
}
} // namespace Game
