/*
 * Turns touches on the world into events about the game objects under the fingers. HandleTouch
 * routes each record by phase to Began, Moved or Ended, which share the finger's TouchSlot: the
 * start position marks the finger as down, while the tracked object and tap count carry over from
 * one touch to the next. While more than one finger is down, moves are reported as pinches instead
 * of drags. Rays come from the main camera found in Start, and Update ticks the timers for
 * repeated taps.
 */
#include "Game/Interface/Touch/WorldTouchArea.h"
#include "Game/Interface/Touch/ITouchHandler.h"
#include "Game/Interface/Elements/InterfaceRect.h"
#include "Game/Interface/Touch/WorldTouchMath.h"
#include "Game/Interface/Touch/WorldTouchSlots.h"
#include "Game/Units/Common/GameImage.h"
#include "ScriptApi/CoreModule/Mathf.h"
#include "ScriptApi/CoreModule/Object.h"
#include "ScriptApi/CoreModule/Transform.h"
#include "ScriptApi/PhysicsModule/Collider.h"
#include "ScriptApi/PhysicsModule/Physics.h"

namespace Game
{
namespace te = TevraEngine;

namespace
{
// A drag shorter than this many pixels still ends as a tap.
constexpr float kTapPixels = 30.0f;

osk::Class* TouchSlotArrayClass()
{
    return osk::GetArrayClass(TouchSlot::GetClass(), 1);
}

bool Present(te::GameObject* object)
{
    return te::Object::op_Implicit(object);
}

// Meant for a hit that a successful cast has filled in, since the object is reached through the
// hit's collider.
te::GameObject* HitObject(const te::RaycastHit& hit)
{
    return te::Component::get_gameObject(te::RaycastHit::get_hitCollider(&hit));
}

// Gives the height of the horizontal plane on which a held object is dragged and released.
float HeightOf(te::GameObject* object)
{
    return te::Transform::get_position(te::GameObject::get_transform(object)).y;
}
} // namespace

void WorldTouchArea::Ctor()
{
    BehaviourBase::Ctor();
    maxDistance = 50.0f;
}

te::Rect WorldTouchArea::GetRect()
{
    return CentredRect(GetPosition(), width, height);
}

int32_t WorldTouchArea::CountActiveTouches()
{
    return CountActiveSlots<TouchSlot>(slots);
}

// Each slot goes through CancelHold with this area's Canceled event and the test for objects that
// still exist.
void WorldTouchArea::CancelAll()
{
    ForEachSlot<TouchSlot>(slots, [this](TouchSlot* slot) { CancelHold(slot, Canceled, Present); });
}

void WorldTouchArea::Start()
{
    worldCamera = te::Camera::get_main();
}

void WorldTouchArea::Update()
{
    TickSlotTimers<TouchSlot>(slots);
}

void WorldTouchArea::OnDrawGizmos()
{
    if (osk::CallVirtual<&UiElement::IsVisible>(this))
        DrawInterfaceBox(GetPosition(), width, height, te::Color{0.0f, 1.0f, 0.0f, 1.0f});
}

int32_t WorldTouchArea::GetTouchDepth()
{
    return osk::CallVirtual<&UiElement::GetDepth>(this);
}

bool WorldTouchArea::HitTest(te::Ray ray)
{
    return osk::CallVirtual<&UiElement::IsVisible>(this) && RectContainsRayPoint(GetRect(), ray);
}

bool WorldTouchArea::HandleTouch(TouchRecord record)
{
    TouchSlot* slot = SlotAt<TouchSlot>(slots, record.fingerId);
    // A finger without a slot is still reported as taken, so the touch does not pass to handlers
    // behind this area.
    if (slot == nullptr)
        return true;
    switch (record.phase)
    {
        case kTouchBegan: Began(slot, record); break;
        case kTouchMoved: Moved(slot, record); break;
        case kTouchEnded: Ended(slot, record); break;
        case kTouchCancelled:
            CancelHold(slot, Canceled, Present);
            slot->startPosition = te::Vector2{0.0f, 0.0f};
            break;
        default: // stationary, or no phase at all: nothing changes
            break;
    }
    return true;
}

void WorldTouchArea::Began(TouchSlot* slot, const TouchRecord& record)
{
    // Set before counting, so that the new finger counts itself and a second one brings the total
    // to 2.
    slot->startPosition = record.position;
    if (CountActiveTouches() > 1)
    {
        // A second finger turns the gesture into a pinch: nothing stays pressed.
        CancelAll();
        return;
    }
    te::Ray ray;
    if (!ScreenRayOf(worldCamera, record.position, "WorldTouchArea", ray))
    {
        slot->tracked = nullptr;
        return;
    }
    te::RaycastHit hit{};
    bool found = false;
    // A repeated tap stays on its object even when something else now lies in front of it.
    if (Present(slot->tracked) && slot->tapCount > 0)
    {
        // The cast goes against the object's own collider only, and layerMask plays no part in it.
        // When it misses, or the object has no collider, the ordinary cast below decides.
        te::Collider* own = te::GameObject::GetComponent<te::Collider>(slot->tracked);
        found = te::Object::op_Implicit(own) && te::Collider::Raycast(own, ray, hit, maxDistance);
    }
    if (!found && !te::Physics::RaycastRayHitInfo3(ray, hit, maxDistance, layerMask))
    {
        // A touch on nothing forgets the old object, so its moves and its lift raise no events.
        slot->tracked = nullptr;
        return;
    }
    te::GameObject* hitObject = HitObject(hit);
    if (Present(slot->tracked) && te::Object::op_Equality(hitObject, slot->tracked))
    {
        // The count is not capped. Ended tests for 2 or more, so a third quick tap is a double tap
        // as well.
        ++slot->tapCount;
    }
    else
    {
        slot->tracked = hitObject;
        slot->tapCount = 1;
    }
    // Both a repeat and a first tap restart the time allowed for the next one.
    slot->tapTimer = kRepeatTapTime;
    TouchedAt.Raise(hitObject, te::RaycastHit::get_hitPoint(&hit));
    Pressed.Raise(slot->tracked);
}

void WorldTouchArea::Moved(TouchSlot* slot, const TouchRecord& record)
{
    // Counted afresh on every move, so the choice between pinch and drag follows the number of
    // fingers down at that moment.
    if (CountActiveTouches() > 1)
    {
        te::Vector2 centre{0.0f, 0.0f};
        ForEachSlot<TouchSlot>(slots, [&centre](TouchSlot* other)
                               { centre = te::Vector2::op_Addition(centre, other->startPosition); });
        centre = te::Vector2::op_Division(centre, static_cast<float>(slots->length));
        const te::Vector2 away = te::Vector2::op_Subtraction(record.position, centre);
        // The sign tells spreading from closing. With away at (100,0), a step of (6,8) has a
        // positive dot product and reports +10, while (-6,8) reports -10.
        const float sign = te::Mathf::Sign(te::Vector2::Dot(away, record.deltaPosition));
        Pinched.Raise(sign * record.deltaPosition.get_magnitude());
        return;
    }
    if (!Present(slot->tracked))
        return;
    te::Ray ray;
    if (!ScreenRayOf(worldCamera, record.position, "WorldTouchArea", ray))
        return;
    te::GameObject* held = slot->tracked;
    DraggedTo.Raise(held, PointAtHeight(ray, HeightOf(held)));
    // Passes on the record's own step, so the slot need not remember the last position.
    DraggedBy.Raise(held, record.deltaPosition);
}

void WorldTouchArea::Ended(TouchSlot* slot, const TouchRecord& record)
{
    te::Ray ray;
    if (Present(slot->tracked) && ScreenRayOf(worldCamera, record.position, "WorldTouchArea", ray))
    {
        te::GameObject* held = slot->tracked;
        const te::Vector3 point = PointAtHeight(ray, HeightOf(held));
        const float moved = te::Vector2::op_Subtraction(record.position, slot->startPosition).get_magnitude();
        // Strictly less: a touch from (100,100) to (118,124) has moved (18,24), exactly 30 pixels,
        // and ends as a drop.
        if (moved < kTapPixels)
        {
            if (slot->tapCount >= 2)
                DoubleTapped.Raise(held, point);
            else
                Tapped.Raise(held, point);
        }
        else
        {
            te::RaycastHit hit{};
            if (te::Physics::RaycastRayHitInfo3(ray, hit, maxDistance, layerMask))
                Dropped.Raise(held, HitObject(hit), te::RaycastHit::get_hitPoint(&hit));
            else
                Dropped.Raise(held, nullptr, point);
        }
        // Comes last, after the tap or drop that explains the release.
        Released.Raise(held);
    }
    // Only the start position is cleared, which marks the finger as up. The tracked object and tap
    // count stay, so that Began can recognise a repeat.
    slot->startPosition = te::Vector2{0.0f, 0.0f};
}

OSK_DEFINE_CLASS(WorldTouchArea, kGameImageName, kGameNamespace)
{
    d.Implements<ITouchHandler>();
    OSK_FIELD(Pressed);
    OSK_FIELD(DraggedBy);
    OSK_FIELD(Released);
    OSK_FIELD(Pinched);
    OSK_FIELD(TouchedAt);
    OSK_FIELD(DraggedTo);
    OSK_FIELD(Tapped);
    OSK_FIELD(DoubleTapped);
    OSK_FIELD(Dropped);
    OSK_FIELD(Canceled);
    OSK_FIELD(width);
    OSK_FIELD(height);
    OSK_FIELD(maxDistance);
    OSK_FIELD(layerMask);
    // The array's element type cannot be read from the field's declaration, so it is supplied
    // here.
    OSK_FIELD(slots, osk::TypeIs(&TouchSlotArrayClass));
    OSK_FIELD(worldCamera, osk::kNotSerialized);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_METHOD(GetRect);
    OSK_METHOD(CountActiveTouches);
    OSK_METHOD(CancelAll);
    OSK_METHOD(GetTouchDepth, osk::kVirtual);
    OSK_METHOD(HitTest, "ray", osk::kVirtual);
    OSK_METHOD(HandleTouch, "record", osk::kVirtual);
    OSK_MESSAGE(Start);
    OSK_MESSAGE(Update);
    OSK_MESSAGE(OnDrawGizmos);
}
} // namespace Game
