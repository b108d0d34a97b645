/*
 * Passes touch records from the parent's container down to the panel's own handlers. The outer
 * container asks for depth and hit test, then hands over the record; HandleTouch dispatches it
 * through this panel's list and capture slots, and its result tells the caller whether the record
 * was taken.
 */
#include "Game/Interface/Elements/UiPanel.h"
#include "Game/Interface/Touch/ITouchContainer.h"
#include "Game/Interface/Elements/InterfaceRect.h"
#include "Game/Units/Common/GameImage.h"

namespace Game
{
void UiPanel::Ctor()
{
    BehaviourBase::Ctor();
    handlers = NewTouchHandlerList();
    captures = NewCaptureSlots();
}

TevraEngine::Rect UiPanel::GetRect()
{
    return CentredRect(GetPosition(), width, height);
}

int32_t UiPanel::MaxTouches()
{
    return multiTouch ? kMaxTouchSlots : 1;
}

// Goes through the virtual GetDepth, so a kind that overrides its depth is also ordered by it for
// touches.
int32_t UiPanel::GetTouchDepth()
{
    return osk::CallVirtual<&UiElement::GetDepth>(this);
}

// Visibility is tested first, so a hidden panel takes no hits whatever its rectangle.
bool UiPanel::HitTest(TevraEngine::Ray ray)
{
    return osk::CallVirtual<&UiElement::IsVisible>(this) && RectContainsRayPoint(GetRect(), ray);
}

bool UiPanel::HandleTouch(TouchRecord record)
{
    const int32_t finger = record.fingerId;
    // Fingers outside the limit reach no handler, but a panel that does not pass through still
    // takes them: with multiTouch off, finger 1 returns true here.
    if (finger < 0 || finger >= MaxTouches())
        return !passThrough;
    // The dispatch must stand on the left of the or: with the operands swapped, a panel that does
    // not pass through would return true without its handlers getting the record.
    return DispatchTouch(handlers, captures, MaxTouches(), record) || !passThrough;
}

void UiPanel::AddHandler(ITouchHandler* handler)
{
    AddTouchHandler(handlers, handler);
}

bool UiPanel::RemoveHandler(ITouchHandler* handler)
{
    return RemoveTouchHandler(handlers, handler);
}

void UiPanel::OnDrawGizmos()
{
    if (osk::CallVirtual<&UiElement::IsVisible>(this))
        DrawInterfaceBox(GetPosition(), width, height, TevraEngine::Color{1.0f, 0.92f, 0.016f, 1.0f});
}

OSK_DEFINE_CLASS(UiPanel, kGameImageName, kGameNamespace)
{
    d.Implements<ITouchHandler>();
    d.Implements<ITouchContainer>();
    OSK_FIELD(width);
    OSK_FIELD(height);
    OSK_FIELD(multiTouch);
    OSK_FIELD(passThrough);
    OSK_FIELD(handlers, osk::kPrivate, osk::kNotSerialized, osk::TypeIs(&TouchHandlerListClass));
    OSK_FIELD(captures, osk::kPrivate, osk::kNotSerialized, osk::TypeIs(&CaptureSlotsClass));
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_METHOD(GetRect);
    OSK_METHOD(MaxTouches);
    OSK_METHOD(GetTouchDepth, osk::kVirtual);
    OSK_METHOD(HitTest, "ray", osk::kVirtual);
    OSK_METHOD(HandleTouch, "record", osk::kVirtual);
    OSK_METHOD(AddHandler, "handler", osk::kVirtual);
    OSK_METHOD(RemoveHandler, "handler", osk::kVirtual);
    OSK_MESSAGE(OnDrawGizmos);
}
} // namespace Game
