/*
 * Waits for a selection of at least two units while a marker follows the side's mobile units.
 * Begin finds the command input and shows the hint; each Update then either ends the step or
 * places the marker again, since the units may have moved. A non-null commandInput also serves as
 * the sign that the step is under way: it is null before Begin and End clears it.
 */
#include "Game/Units/Tutorial/SelectStep.h"
#include "Game/Units/Common/GameImage.h"
#include "ScriptApi/CoreModule/Object.h"

namespace Game
{
namespace te = TevraEngine;

namespace
{
// Calls visit for each present unit of kind 2 in list order. A null side or list visits nothing,
// and missing entries are skipped. The list is walked in place, so visit must not add or remove
// units.
template <class F>
void ForEachMobileUnit(TeamInfo* side, F&& visit)
{
    osk::ListObject* units = side != nullptr ? side->units.Get() : nullptr;
    for (int32_t i = 0; units != nullptr && i < units->size; ++i)
    {
        auto* unit = *static_cast<CombatUnit**>(osk::ListElementAddress(units, i));
        if (te::Object::op_Implicit(unit) && unit->kind == 2)
            visit(unit);
    }
}
} // namespace

void SelectStep::Ctor()
{
    TutorialStep::Ctor();
}

void SelectStep::Awake()
{
    // Keeps the marker hidden until Begin shows it.
    ShowMarker(marker, false);
}

void SelectStep::Begin()
{
    commandInput = te::Object::FindObjectOfType<UnitCommandInput>();
    if (commandInput == nullptr)
    {
        // Nothing could ever select: the tutorial goes on instead of waiting for ever.
        ReportMissing("unit commands in the scene");
        End();
        return;
    }
    ShowPage(TutorialPanel::kHintPage);
    if (TutorialPanel* panel = GetPanel())
        panel->SetHint(hint);
    ShowMarker(marker, true);
    PlaceMarker();
}

void SelectStep::Update()
{
    if (commandInput == nullptr)
        return;
    osk::ListObject* selection = commandInput->selection;
    // One selected unit is not enough; the step ends from two on.
    if (selection != nullptr && selection->size > 1)
        End();
    else
        PlaceMarker();
}

bool SelectStep::PlaceMarker()
{
    TeamInfo* side = GetSide();
    te::Vector3 sum{0.0f, 0.0f, 0.0f};
    int32_t count = 0;
    ForEachMobileUnit(side,
                      [&](CombatUnit* unit)
                      {
                          sum = te::Vector3::op_Addition(sum, unit->GetPosition());
                          ++count;
                      });
    // This return also protects the division by count and the use of nearest below.
    if (count == 0 || !te::Object::op_Implicit(marker))
        return false;
    const te::Vector3 mean = te::Vector3::op_Division(sum, static_cast<float>(count));
    CombatUnit* nearest = nullptr;
    float nearestDistance = 0.0f;
    // The second pass uses the same filter as the first, so with count above 0 it finds a nearest
    // unit. Squared distances give the same order without a root, and a tie keeps the earlier
    // unit. With units at x = 0, 1 and 8 the mean is 3, the squared distances are 9, 4 and 25, and
    // the marker goes to x = 1.
    ForEachMobileUnit(side,
                      [&](CombatUnit* unit)
                      {
                          const float distance =
                              te::Vector3::op_Subtraction(unit->GetPosition(), mean).get_sqrMagnitude();
                          if (nearest == nullptr || distance < nearestDistance)
                          {
                              nearest = unit;
                              nearestDistance = distance;
                          }
                      });
    marker->SetPosition(nearest->GetPosition());
    return true;
}

void SelectStep::End()
{
    ShowMarker(marker, false);
    ShowPage(TutorialPanel::kNoPage);
    commandInput = nullptr;
    RaiseCompleted();
}

OSK_DEFINE_CLASS(SelectStep, kGameImageName, kGameNamespace)
{
    OSK_FIELD(commandInput, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(hint);
    OSK_FIELD(marker);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_METHOD(Begin, osk::kVirtual);
    OSK_METHOD(End);
    OSK_METHOD(PlaceMarker);
    OSK_MESSAGE(Awake);
    OSK_MESSAGE(Update);
}
} // namespace Game
