/*
 * Opens an area to capture, marks it and checks on each Update whether the step's side owns it.
 * Begin sets waiting, Update looks at the owner only while it is set, and End clears it before
 * raising Completed, so one Begin leads to one completion.
 */
#include "Game/Units/Tutorial/CaptureStep.h"
#include "Game/Units/Common/GameImage.h"
#include "ScriptApi/CoreModule/Object.h"

namespace Game
{
namespace te = TevraEngine;

void CaptureStep::Ctor()
{
    TutorialStep::Ctor();
}

void CaptureStep::Begin()
{
    if (!te::Object::op_Implicit(area))
    {
        ReportMissing("area to capture");
        End();
        return;
    }
    // A missing side is only reported. Update asks for it again each time, and the wait cannot end
    // while the answer is null.
    if (GetSide() == nullptr)
        ReportMissing("side (side resources with a team) of its tag");
    area->capturable = true;
    ShowPage(TutorialPanel::kMessagePage);
    SetMessage(message);
    markerInstance = SpawnMarker(markerPrefab, area);
    waiting = true;
}

void CaptureStep::Update()
{
    if (!waiting)
        return;
    TeamInfo* side = GetSide();
    if (side != nullptr && te::Object::op_Implicit(area) && area->owner.Get() == side)
        End();
}

void CaptureStep::End()
{
    waiting = false;
    ShowPage(TutorialPanel::kNoPage);
    // After an early end in Begin no marker was spawned; ReleaseMarker accepts the empty field.
    ReleaseMarker(markerInstance);
    RaiseCompleted();
}

OSK_DEFINE_CLASS(CaptureStep, kGameImageName, kGameNamespace)
{
    OSK_FIELD(area);
    OSK_FIELD(markerPrefab);
    OSK_FIELD(message);
    OSK_FIELD(markerInstance, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(waiting, osk::kPrivate, osk::kNotSerialized);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_METHOD(Begin, osk::kVirtual);
    OSK_METHOD(End);
    OSK_MESSAGE(Update);
}
} // namespace Game
