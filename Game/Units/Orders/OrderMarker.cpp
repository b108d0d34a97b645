/*
 * Places a marker where an order is dragged to, draws a line to it from the unit and pings the
 * spot when asked. Create copies the prefab and runs Init, which makes the one ping that later
 * calls reuse. ShowDrag stores the origin and moves the marker; Update then redraws the line from
 * both positions, so ShowDrag itself does not touch the line. Hide switches off the marker's game
 * object, while the ping runs on its own timing.
 */
#include "Game/Units/Orders/OrderMarker.h"
#include "Game/Battle/Commanders/NavUtility.h"
#include "Game/Units/Common/GameImage.h"
#include "Platform/ScriptRuntime/ClassLibrary.h"
#include "ScriptApi/CoreModule/Component.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Object.h"

namespace Game
{
using TevraEngine::Vector3;

void OrderMarker::Ctor()
{
    BehaviourBase::Ctor();
    minDistance = 2.0f;
}

OrderMarker* OrderMarker::Create(OrderMarker* prefab, Vector3 position, TevraEngine::Quaternion rotation)
{
    if (!TevraEngine::Object::op_Implicit(prefab))
        return nullptr;
    // The whole game object is copied, and the marker is then looked up on the copy; a copy
    // without one yields null.
    TevraEngine::GameObject* copy =
        TevraEngine::Object::Instantiate(TevraEngine::Component::get_gameObject(prefab), position, rotation);
    if (!TevraEngine::Object::op_Implicit(copy))
        return nullptr;
    OrderMarker* marker = TevraEngine::GameObject::GetComponent<OrderMarker>(copy);
    if (TevraEngine::Object::op_Implicit(marker))
        marker->Init();
    return marker;
}

void OrderMarker::Init()
{
    // Without a ping prefab, ping stays unset and PingAt does nothing.
    if (!TevraEngine::Object::op_Implicit(pingPrefab))
        return;
    ping = FadingPing::Create(pingPrefab, GetPosition(), GetRotation());
    if (TevraEngine::Object::op_Implicit(ping))
        ping->Hide();
}

void OrderMarker::ShowDrag(TevraEngine::Transform* from, Vector3 point)
{
    // With a minDistance of 2, a drag of 1.5 is ignored. A marker already shown at 5 stays there
    // when the drag comes back to 1.5, as nothing is hidden here.
    if (!TevraEngine::Object::op_Implicit(from) ||
        !NavUtility::IsFartherThan(TevraEngine::Transform::get_position(from), point, minDistance))
        return;
    TevraEngine::GameObject::SetActive(TevraEngine::Component::get_gameObject(this), true);
    // The transform is kept, not its position, so the line follows a unit that moves during the
    // drag.
    origin = from;
    SetPosition(point);
}

void OrderMarker::PingAt(Vector3 point)
{
    if (TevraEngine::Object::op_Implicit(ping))
        ping->Show(point);
}

void OrderMarker::Hide(bool pingHere)
{
    // The ping is an instance of its own, created without a parent, so switching off the marker
    // does not hide it.
    if (pingHere)
        PingAt(GetPosition());
    TevraEngine::GameObject::SetActive(TevraEngine::Component::get_gameObject(this), false);
}

void OrderMarker::UpdateLine()
{
    // The dragged unit may have left play since the drag began.
    if (!TevraEngine::Object::op_Implicit(origin) || !TevraEngine::Object::op_Implicit(line))
        return;
    const Vector3 from = TevraEngine::Transform::get_position(origin);
    const Vector3 to = GetPosition();
    // Both gaps are measured along this unit direction. From x = 0 to x = 10, with a startGap of 1
    // and an endGap of 2, the line runs from 1 to 8.
    const Vector3 direction = Vector3::Normalize(Vector3::op_Subtraction(to, from));
    line->SetEnds(Vector3::op_Addition(from, Vector3::op_Multiply(direction, startGap)),
                  Vector3::op_Subtraction(to, Vector3::op_Multiply(direction, endGap)));
}

void OrderMarker::Update()
{
    UpdateLine();
}

OSK_DEFINE_CLASS(OrderMarker, kGameImageName, kGameNamespace)
{
    OSK_FIELD(pingPrefab);
    OSK_FIELD(line);
    OSK_FIELD(startGap);
    OSK_FIELD(endGap);
    OSK_FIELD(minDistance);
    OSK_FIELD(origin, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(ping, osk::kPrivate, osk::kNotSerialized);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_METHOD(Create, "prefab", "position", "rotation");
    OSK_METHOD(Init);
    OSK_METHOD(ShowDrag, "from", "point");
    OSK_METHOD(PingAt, "point");
    OSK_METHOD(Hide, "pingHere");
    OSK_METHOD(UpdateLine);
    OSK_MESSAGE(Update);
}
} // namespace Game
