#include "Game/Battle/Match/ObjectCommandInput.h"
#include "Game/Units/Common/GameImage.h"

namespace Game
{
namespace te = TevraEngine;

void ObjectCommandInput::Ctor()
{
    UnitCommandInput::Ctor();
}

void ObjectCommandInput::OnTapped(te::GameObject* target, te::Vector3 point)
{
    Touched(target, point, false);
}

void ObjectCommandInput::OnDoubleTapped(te::GameObject* target, te::Vector3 point)
{
    Touched(target, point, true);
}

void ObjectCommandInput::OnDraggedTo(te::GameObject* target, te::Vector3 point)
{
    DraggedTo(target, point);
}

void ObjectCommandInput::OnDropped(te::GameObject* target, te::GameObject* releaseTarget, te::Vector3 point)
{
    Dropped(target, releaseTarget, point, false);
}

void ObjectCommandInput::OnTouchedAt(te::GameObject* target, te::Vector3 point)
{
    PickedAt(target, point);
}

void ObjectCommandInput::OnCanceled(te::GameObject* target)
{
    Canceled(target);
}

void ObjectCommandInput::Start()
{
    CreateMarker();
}

OSK_DEFINE_CLASS(ObjectCommandInput, kGameImageName, kGameNamespace)
{
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_METHOD(OnTapped, "target", "point");
    OSK_METHOD(OnDoubleTapped, "target", "point");
    OSK_METHOD(OnDraggedTo, "target", "point");
    OSK_METHOD(OnDropped, "target", "releaseTarget", "point");
    OSK_METHOD(OnTouchedAt, "target", "point");
    OSK_METHOD(OnCanceled, "target");
    OSK_MESSAGE(Start);
}
} // namespace Game
