/*
 * Places the object by walking a list of items, each of which sets x or y from an edge or a
 * reference object. Start runs Apply, which finds the interface camera, places all items and, if
 * one of them uses the safe area, subscribes to that camera's change event. The event then leads
 * to OnSafeAreaChanged, which places just those items again. followedCamera records the current
 * subscription, so it must change together with Subscribe and Unsubscribe.
 */
#include "Game/Interface/Elements/ScreenAnchor.h"
#include <string>
#include "Game/Units/Common/GameImage.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "ScriptApi/CoreModule/Component.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/Object.h"

namespace Game
{
namespace te = TevraEngine;

namespace
{
osk::Class* ItemListClass()
{
    return osk::GetListClass(AnchorItem::GetClass());
}

AnchorItem* ItemAt(osk::ListObject* list, int32_t index)
{
    return *static_cast<AnchorItem**>(osk::ListElementAddress(list, index));
}

// The view edges are offsets from the interface camera; anchors place in world coordinates, like
// the safe edges, so the camera's position is added.
ViewEdges WorldViewEdges(UiCamera* ui)
{
    // Without a live camera reference, the position of the UiCamera's own object stands in.
    te::Component* eye =
        te::Object::op_Implicit(ui->camera) ? static_cast<te::Component*>(ui->camera) : static_cast<te::Component*>(ui);
    const te::Vector3 at = te::Transform::get_position(te::Component::get_transform(eye));
    const ViewEdges view = ui->GetViewEdges();
    // With the camera at x = 100, a left view edge of -8 becomes 92 in world coordinates.
    return ViewEdges{view.left + at.x, view.right + at.x, view.top + at.y, view.bottom + at.y};
}
} // namespace

void ScreenAnchor::Ctor()
{
    BehaviourBase::Ctor();
    items = osk::NewList(ItemListClass());
}

void ScreenAnchor::Apply()
{
    UiCamera* ui = UiCamera::Instance();
    if (!te::Object::op_Implicit(ui))
    {
        te::Debug::LogError(osk::NewString("ScreenAnchor on \"" + osk::ToUtf8(te::Object::get_name(this)) +
                                           "\" found no interface camera in the scene; nothing was placed"));
        return;
    }
    if (items == nullptr)
        return;
    bool followsSafeArea = false;
    for (int32_t i = 0; i < items->size; ++i)
    {
        AnchorItem* item = ItemAt(items, i);
        if (item == nullptr)
            continue;
        // Each placement starts from the position the previous one left. A left item followed by a
        // top item therefore pins a corner, while of two items on the same axis the later one
        // wins.
        Place(item, item->useSafeArea ? ui->GetSafeEdges() : WorldViewEdges(ui));
        followsSafeArea = followsSafeArea || item->useSafeArea;
    }
    // Already subscribed to this camera: a second subscription would run the handler twice per
    // change.
    if (!followsSafeArea || followedCamera == ui)
        return;
    // The scene's interface camera has changed, so the old one is left first if it is still alive.
    if (te::Object::op_Implicit(followedCamera))
        followedCamera->SafeAreaChanged.Unsubscribe<&ScreenAnchor::OnSafeAreaChanged>(this);
    followedCamera = ui;
    ui->SafeAreaChanged.Subscribe<&ScreenAnchor::OnSafeAreaChanged>(this);
}

void ScreenAnchor::AddItem(AnchorItem* item)
{
    // Adding does not move the object; the new item takes effect at the next Apply, or at the next
    // safe-area change if it follows the safe area.
    if (items == nullptr)
        items = osk::NewList(ItemListClass());
    osk::ListAdd(items, &item);
}

bool ScreenAnchor::RemoveItem(AnchorItem* item)
{
    if (items == nullptr)
        return false;
    for (int32_t i = 0; i < items->size; ++i)
    {
        // Compares references, so another item with equal settings does not match.
        if (ItemAt(items, i) == item)
        {
            osk::ListRemoveAt(items, i);
            return true;
        }
    }
    return false;
}

void ScreenAnchor::RemoveLastItem()
{
    if (items != nullptr && items->size > 0)
        osk::ListRemoveAt(items, items->size - 1);
}

void ScreenAnchor::Place(AnchorItem* item, ViewEdges edges)
{
    te::Transform* transform = GetTransform();
    if (item == nullptr || !te::Object::op_Implicit(transform))
        return;
    // Reading the whole position first keeps the coordinate this item does not set.
    te::Vector3 p = te::Transform::get_position(transform);
    const bool horizontal = item->side == kAnchorLeft || item->side == kAnchorRight;
    float d = item->offset;
    // A share is a fraction of the edges' width for left and right items, and of their height
    // otherwise. An offset of 0.1 with a width of 16 gives 1.6. This holds with a reference object
    // too, which replaces the edge but not the size.
    if (item->offsetMode == kAnchorOffsetShare)
        d *= horizontal ? edges.Width() : edges.Height();
    // A destroyed reference counts as unset.
    const bool referenced = te::Object::op_Implicit(item->reference);
    const te::Vector3 r = referenced ? te::Transform::get_position(item->reference) : te::Vector3{};
    // A positive offset moves inward from an edge: with d = 1.6, a left edge at -8 gives x = -6.4
    // and a right edge at 8 gives x = 6.4. Any side other than left, right or top is treated as
    // bottom.
    switch (item->side)
    {
        case kAnchorLeft: p.x = (referenced ? r.x : edges.left) + d; break;
        case kAnchorRight: p.x = (referenced ? r.x : edges.right) - d; break;
        case kAnchorTop: p.y = (referenced ? r.y : edges.top) - d; break;
        default: p.y = (referenced ? r.y : edges.bottom) + d; break;
    }
    te::Transform::set_position(transform, p);
}

void ScreenAnchor::OnSafeAreaChanged(float left, float right, float top, float bottom)
{
    // The event holds a plain subscription to this object, so the handler checks that the anchor
    // is still alive before touching its transform.
    if (!te::Object::op_Implicit(this) || items == nullptr)
        return;
    const ViewEdges edges{left, right, top, bottom};
    for (int32_t i = 0; i < items->size; ++i)
    {
        AnchorItem* item = ItemAt(items, i);
        if (item != nullptr && item->useSafeArea)
            Place(item, edges);
    }
}

void ScreenAnchor::Start()
{
    Apply();
}

void ScreenAnchor::OnDestroy()
{
    // A camera destroyed before the anchor is skipped.
    if (te::Object::op_Implicit(followedCamera))
        followedCamera->SafeAreaChanged.Unsubscribe<&ScreenAnchor::OnSafeAreaChanged>(this);
    followedCamera = nullptr;
}

OSK_DEFINE_CLASS(ScreenAnchor, kGameImageName, kGameNamespace)
{
    OSK_FIELD(items, osk::TypeIs(&ItemListClass));
    // Not stored, because the subscription it stands for exists just at run time. A stored value
    // would make Apply believe it had already subscribed.
    OSK_FIELD(followedCamera, osk::kPrivate, osk::kNotSerialized);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_METHOD(Apply);
    OSK_METHOD(AddItem, "item");
    OSK_METHOD(RemoveItem, "item");
    OSK_METHOD(RemoveLastItem);
    OSK_METHOD(Place, "item", "edges");
    OSK_METHOD(OnSafeAreaChanged, "left", "right", "top", "bottom");
    OSK_MESSAGE(Start);
    OSK_MESSAGE(OnDestroy);
}
} // namespace Game
