/*
 * Turns touches on the battlefield into events about pickable objects, with one PickSlot per
 * finger holding the gesture between records. HandleTouch finds the finger's slot and routes the
 * record by phase: Began casts a ray and chooses a pick, Moved reports drags or pinches, and Ended
 * decides between tap, double tap and drop. A second finger cancels the holds and marks the active
 * slots as pinching. Start must have found the main camera before any ray can be cast, and Update
 * runs the timers on which repeated taps depend.
 */
#include "Game/Interface/Touch/WorldPicker.h"
#include <limits>
#include <string>
#include "Game/Interface/Touch/ITouchHandler.h"
#include "Game/Interface/Elements/InterfaceRect.h"
#include "Game/Interface/Touch/WorldTouchMath.h"
#include "Game/Interface/Touch/WorldTouchSlots.h"
#include "Game/Units/Common/GameImage.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "ScriptApi/CoreModule/BindingFrame.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/Mathf.h"
#include "ScriptApi/CoreModule/Object.h"
#include "ScriptApi/CoreModule/Screen.h"
#include "ScriptApi/PhysicsModule/Collider.h"
#include "ScriptApi/PhysicsModule/Physics.h"

namespace Game
{
namespace te = TevraEngine;

namespace
{
constexpr const char* kWho = "WorldPicker";
// World units a touch may move and still end as a tap.
constexpr float kTapWorldUnits = 5.0f;

osk::Class* PickSlotArrayClass()
{
    return osk::GetArrayClass(PickSlot::GetClass(), 1);
}

// A pick whose component was destroyed counts as none (engine object equality).
bool Present(IPickable* pickable)
{
    if (pickable == nullptr)
        return false;
    // IPickable is an interface, so the object behind it need not be an engine object. One that is
    // not counts as present as long as the reference is not null.
    te::Object* engineObject = te::ConditionalCast<te::Object>(pickable);
    return engineObject == nullptr || te::Object::op_Implicit(engineObject);
}

// A pick whose transform is gone is placed at the world origin, so its drag plane is then at
// height 0.
te::Vector3 PickPosition(IPickable* pickable)
{
    te::Transform* transform = osk::CallVirtual<&IPickable::GetPickTransform>(pickable);
    return te::Object::op_Implicit(transform) ? te::Transform::get_position(transform) : te::Vector3{0.0f, 0.0f, 0.0f};
}
} // namespace

void WorldPicker::Ctor()
{
    BehaviourBase::Ctor();
    maxDistance = 50.0f;
    overlapRadius = 5.0f;
    maxCount = 2;
}

// The touch area in the interface, centred on the element; HitTest and the gizmo both use it.
te::Rect WorldPicker::GetRect()
{
    return CentredRect(GetPosition(), width, height);
}

int32_t WorldPicker::CountActiveTouches()
{
    return CountActiveSlots<PickSlot>(slots);
}

void WorldPicker::CancelAll()
{
    ForEachSlot<PickSlot>(slots, [this](PickSlot* slot) { CancelHold(slot, Canceled, Present); });
}

// An orthographic size is half the view's height in world units, so the screen's height spans
// twice that size. On a screen 1000 pixels high with size 10, five units take 1000 * 5 / 20 = 250
// pixels.
float WorldPicker::GetTapThreshold()
{
    // A threshold of 0 rules taps out, since no distance is below it.
    if (!te::Object::op_Implicit(worldCamera))
        return 0.0f;
    const float size = te::Camera::get_orthographicSize(worldCamera);
    // Written as a negation so that NaN is refused together with zero and negative sizes.
    if (!(size > 0.0f))
    {
        te::Debug::LogError(osk::NewString(std::string(kWho) +
                                           ": the main camera's orthographic size must be above 0, not " +
                                           std::to_string(size) + "; every touch that moves ends as a drop"));
        return 0.0f;
    }
    return static_cast<float>(te::Screen::get_height()) * kTapWorldUnits / (2.0f * size);
}

void WorldPicker::Start()
{
    // Looked up once; a main camera that changes later is not picked up here.
    worldCamera = te::Camera::get_main();
}

void WorldPicker::Update()
{
    TickSlotTimers<PickSlot>(slots);
}

void WorldPicker::OnDrawGizmos()
{
    if (osk::CallVirtual<&UiElement::IsVisible>(this))
        DrawInterfaceBox(GetPosition(), width, height, te::Color{0.0f, 1.0f, 0.0f, 1.0f});
}

int32_t WorldPicker::GetTouchDepth()
{
    return osk::CallVirtual<&UiElement::GetDepth>(this);
}

bool WorldPicker::HitTest(te::Ray ray)
{
    return osk::CallVirtual<&UiElement::IsVisible>(this) && RectContainsRayPoint(GetRect(), ray);
}

// Returns null when nothing pickable lies within overlapRadius of the point. Among priority 1 at
// distance 1, priority 2 at distance 4 and priority 2 at distance 3, the last one wins: priority
// counts first and distance only breaks ties.
IPickable* WorldPicker::ChooseAround(te::Vector3 point, IPickable* repeatOf, bool& repeat)
{
    repeat = false;
    osk::Array* colliders = te::Physics::OverlapSphere2(point, overlapRadius, overlapMask);
    IPickable* best = nullptr;
    // The lowest possible start values let the first candidate win whatever its priority, negative
    // ones included.
    int32_t bestPriority = std::numeric_limits<int32_t>::min();
    float bestDistance = std::numeric_limits<float>::max();
    for (int64_t i = 0; colliders != nullptr && i < static_cast<int64_t>(colliders->length); ++i)
    {
        te::Collider* collider = osk::ArrayElements<te::Collider*>(colliders)[i];
        // Colliders that are destroyed or carry no IPickable are passed over and do not affect the
        // choice.
        if (!te::Object::op_Implicit(collider))
            continue;
        auto* candidate = te::Component::GetComponent<IPickable>(collider);
        if (candidate == nullptr)
            continue;
        // A repeat beats even a higher priority nearby, so the second tap of a double tap cannot
        // slip to a neighbour.
        if (repeatOf != nullptr && candidate == repeatOf)
        {
            repeat = true;
            return candidate;
        }
        const int32_t priority = osk::CallVirtual<&IPickable::GetPickPriority>(candidate);
        const float distance = te::Vector3::Distance(point, PickPosition(candidate));
        if (priority > bestPriority)
        {
            best = candidate;
            bestPriority = priority;
            bestDistance = distance;
        }
        else if (priority == bestPriority && distance < bestDistance)
        {
            best = candidate;
            bestDistance = distance;
        }
    }
    return best;
}

// Returns true for every record, even for a finger without a slot, so handlers deeper in the order
// do not get touches that hit this area.
bool WorldPicker::HandleTouch(TouchRecord record)
{
    PickSlot* slot = SlotAt<PickSlot>(slots, record.fingerId);
    if (slot == nullptr)
        return true;
    switch (record.phase)
    {
        case kTouchBegan: Began(slot, record); break;
        case kTouchMoved: Moved(slot, record); break;
        case kTouchEnded: Ended(slot, record); break;
        case kTouchCancelled:
            // The hold is cancelled before the reset, while the slot still describes the gesture.
            CancelHold(slot, Canceled, Present);
            slot->Reset();
            break;
        default: // stationary, or no phase at all: nothing changes
            break;
    }
    return true;
}

void WorldPicker::Began(PickSlot* slot, const TouchRecord& record)
{
    // Stored before the count below, which goes by start positions, so the new finger is included
    // in it.
    slot->startPosition = record.position;
    slot->lastPosition = record.position;
    if (CountActiveTouches() >= 2)
    {
        CancelAll();
        // The new finger is marked too, so from here on the moves of either finger report pinch
        // amounts.
        ForEachSlot<PickSlot>(slots,
                              [](PickSlot* other)
                              {
                                  if (IsActiveStart(other->startPosition))
                                      other->pinching = 1;
                              });
        TouchCountChanged.Raise(CountActiveTouches());
        return;
    }
    te::Ray ray;
    te::RaycastHit hit{};
    // Without a ray the physics cast is not tried. Either failure clears the pick, so the coming
    // moves and the lift raise no events for an older object.
    if (!ScreenRayOf(worldCamera, record.position, kWho, ray) ||
        !te::Physics::RaycastRayHitInfo3(ray, hit, maxDistance, rayMask))
    {
        slot->tracked = nullptr;
        return;
    }
    const te::Vector3 point = te::RaycastHit::get_hitPoint(&hit);
    // The earlier pick is offered as a repeat only while it still exists and has a tap counted.
    IPickable* held = Present(slot->tracked) && slot->tapCount >= 1 ? static_cast<IPickable*>(slot->tracked) : nullptr;
    bool repeat = false;
    IPickable* candidate = ChooseAround(point, held, repeat);
    if (candidate == nullptr)
        return;
    if (repeat)
    {
        // Capped at 2, so a third quick tap is still reported as a double tap.
        slot->tapCount = te::Mathf::ClampInt(slot->tapCount + 1, 0, 2);
    }
    else
    {
        slot->tracked = candidate;
        slot->tapCount = 1;
    }
    // Restarted by a repeat as well as by a new pick, so the time for the next tap runs from the
    // latest touch.
    slot->tapTimer = kRepeatTapTime;
    Picked.Raise(candidate);
    PickedAt.Raise(candidate, point);
}

void WorldPicker::Moved(PickSlot* slot, const TouchRecord& record)
{
    if (slot->pinching == 1)
    {
        // With two fingers down, this sum is simply the other finger's last position.
        te::Vector2 others{0.0f, 0.0f};
        ForEachSlot<PickSlot>(slots,
                              [slot, &others](PickSlot* other)
                              {
                                  if (other != slot && IsActiveStart(other->startPosition))
                                      others = te::Vector2::op_Addition(others, other->lastPosition);
                              });
        // Measured before lastPosition is overwritten. With the other finger at (100,100), a move
        // from (200,100) to (250,100) gives 100 before and 150 after, so Pinched gets +50; moving
        // closer gives a negative amount.
        const float before = te::Vector2::op_Subtraction(slot->lastPosition, others).get_magnitude();
        slot->lastPosition = record.position;
        const float after = te::Vector2::op_Subtraction(record.position, others).get_magnitude();
        Pinched.Raise(after - before);
        return;
    }
    te::Ray ray;
    if (!Present(slot->tracked) || !ScreenRayOf(worldCamera, record.position, kWho, ray))
        return;
    IPickable* held = slot->tracked;
    // The plane's height is read from the pick on every move, so a drag follows an object whose
    // height changes.
    DraggedTo.Raise(held, PointAtHeight(ray, PickPosition(held).y));
    DraggedBy.Raise(held, te::Vector2::op_Subtraction(record.position, slot->lastPosition));
    // Updated after DraggedBy is raised; done earlier, every drag step would come out as zero.
    slot->lastPosition = record.position;
}

void WorldPicker::Ended(PickSlot* slot, const TouchRecord& record)
{
    te::Ray ray;
    if (Present(slot->tracked) && ScreenRayOf(worldCamera, record.position, kWho, ray))
    {
        IPickable* held = slot->tracked;
        const te::Vector3 point = PointAtHeight(ray, PickPosition(held).y);
        // The straight distance from start to end, not the path: a finger that wanders off and
        // comes back still ends as a tap.
        const float moved = te::Vector2::op_Subtraction(record.position, slot->startPosition).get_magnitude();
        if (moved < GetTapThreshold())
        {
            if (slot->tapCount >= 2)
                DoubleTapped.Raise(held, point);
            else
                Tapped.Raise(held, point);
        }
        else
        {
            te::RaycastHit hit{};
            if (te::Physics::RaycastRayHitInfo3(ray, hit, maxDistance, rayMask))
            {
                const te::Vector3 hitPoint = te::RaycastHit::get_hitPoint(&hit);
                bool repeat = false;
                // The drop target follows the same priority rule as a pick. No repeat is offered,
                // so the search looks at all the colliders, and the target is null when only
                // ground was hit.
                Dropped.Raise(held, ChooseAround(hitPoint, nullptr, repeat), hitPoint);
            }
            else
            {
                // The ray met nothing, so the point is taken on the horizontal plane through the
                // pick.
                Dropped.Raise(held, nullptr, point);
            }
        }
        // Raised after the tap or drop, so listeners learn the outcome before the hold ends.
        Released.Raise(held);
    }
    // Runs even when the pick was destroyed or no ray could be made, so the slot is free for the
    // next touch.
    slot->Reset();
}

OSK_DEFINE_CLASS(WorldPicker, kGameImageName, kGameNamespace)
{
    d.Implements<ITouchHandler>();
    OSK_FIELD(Picked);
    OSK_FIELD(DraggedBy);
    OSK_FIELD(Released);
    OSK_FIELD(Pinched);
    OSK_FIELD(TouchCountChanged);
    OSK_FIELD(PickedAt);
    OSK_FIELD(DraggedTo);
    OSK_FIELD(Tapped);
    OSK_FIELD(DoubleTapped);
    OSK_FIELD(Dropped);
    OSK_FIELD(Canceled);
    OSK_FIELD(width);
    OSK_FIELD(height);
    OSK_FIELD(maxDistance);
    OSK_FIELD(overlapMask);
    OSK_FIELD(rayMask);
    OSK_FIELD(overlapRadius);
    OSK_FIELD(maxCount);
    // The field is declared as a plain array, so the element type has to be given separately.
    OSK_FIELD(slots, osk::TypeIs(&PickSlotArrayClass));
    OSK_FIELD(worldCamera, osk::kNotSerialized);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_METHOD(GetRect);
    OSK_METHOD(CountActiveTouches);
    OSK_METHOD(CancelAll);
    OSK_METHOD(GetTapThreshold);
    OSK_METHOD(GetTouchDepth, osk::kVirtual);
    OSK_METHOD(HitTest, "ray", osk::kVirtual);
    OSK_METHOD(HandleTouch, "record", osk::kVirtual);
    OSK_MESSAGE(Start);
    OSK_MESSAGE(Update);
    OSK_MESSAGE(OnDrawGizmos);
}
} // namespace Game
