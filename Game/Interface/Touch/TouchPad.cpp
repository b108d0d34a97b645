/*
 * Turns the touch records of a rectangle into Began, Moved and Ended events and passes the same
 * offsets to an optional stick display. The dispatcher asks for depth and HitTest first, then
 * sends the records to HandleTouch. The pressed flag ties the steps together: a begin sets it,
 * moves and ends count only while it is set, and hiding the pad clears it. Offsets are measured
 * from startLocal, which each begin sets anew.
 */
#include "Game/Interface/Touch/TouchPad.h"
#include "Game/Interface/Touch/ITouchHandler.h"
#include "Game/Interface/Elements/InterfaceRect.h"
#include "Game/Units/Common/GameImage.h"
#include "ScriptApi/CoreModule/Object.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace Game
{
namespace te = TevraEngine;

namespace
{
te::Vector2 Flat(te::Vector3 v)
{
    return te::Vector2{v.x, v.y};
}
} // namespace

// Engine equality also treats a destroyed stick as missing. HandleTouch asks again after raising
// an event, so a stick destroyed by a listener is not called.
StickBase* TouchPad::PresentStick()
{
    return te::Object::op_Implicit(stick) ? static_cast<StickBase*>(stick) : nullptr;
}

void TouchPad::SetVisible(bool visible)
{
    if (StickBase* display = PresentStick())
        osk::CallVirtual<&StickBase::SetShown>(display, visible);
    if (!visible && pressed)
    {
        // Cleared before the event, so a listener that hides the pad again does not raise Ended
        // twice. The later lift finds pressed false and stays silent too.
        pressed = false;
        Ended.Raise(this, te::Vector2{0.0f, 0.0f});
    }
    UiElement::SetVisible(visible);
}

// Computed from the current position on every call, so a pad that moves is hit where it now
// stands.
te::Rect TouchPad::GetRect()
{
    return CentredRect(GetPosition(), width, height);
}

void TouchPad::OnDrawGizmos()
{
    if (osk::CallVirtual<&UiElement::IsVisible>(this))
        DrawInterfaceBox(GetPosition(), width, height, te::Color{0.0f, 0.0f, 1.0f, 1.0f});
}

// Goes through the virtual GetDepth, so a subclass that overrides it also changes the pad's place
// among the handlers.
int32_t TouchPad::GetTouchDepth()
{
    return osk::CallVirtual<&UiElement::GetDepth>(this);
}

bool TouchPad::HitTest(te::Ray ray)
{
    return osk::CallVirtual<&UiElement::IsVisible>(this) && RectContainsRayPoint(GetRect(), ray);
}

bool TouchPad::HandleTouch(TouchRecord record)
{
    // The finger on the pad's own plane: the ray's origin lies wherever the interface camera's near
    // plane is, and that depth is no part of the gesture (it would push the knob out and move the
    // ring off the pad).
    te::Vector3 local = te::Transform::InverseTransformPoint(GetTransform(), record.ray.m_Origin);
    local.z = 0.0f;
    switch (record.phase)
    {
        case kTouchBegan:
            pressed = true;
            // Began carries the touch-down point in the pad's space, not an offset, whatever
            // recentre says.
            Began.Raise(this, Flat(local));
            // With recentre, a touch at (30,10) that moves to (50,10) reports (20,0); without it,
            // the offset is (50,10).
            startLocal = recentre ? local : te::Vector3{0.0f, 0.0f, 0.0f};
            if (recentre)
                if (StickBase* display = PresentStick())
                    osk::CallVirtual<&StickBase::SetBase>(display, local);
            // The ring is placed before the offset is set. A recentring pad starts with a zero
            // offset; otherwise the knob heads for the finger at once.
            if (StickBase* display = PresentStick())
                osk::CallVirtual<&StickBase::SetOffset>(display, te::Vector3::op_Subtraction(local, startLocal));
            break;
        case kTouchMoved:
        case kTouchStationary:
            // A finger still down after the pad was hidden has no gesture left, so its moves are
            // dropped.
            if (pressed)
            {
                const te::Vector3 offset = te::Vector3::op_Subtraction(local, startLocal);
                Moved.Raise(this, Flat(offset));
                if (StickBase* display = PresentStick())
                    osk::CallVirtual<&StickBase::SetOffset>(display, offset);
            }
            break;
        case kTouchEnded:
        case kTouchCancelled:
            if (pressed)
            {
                pressed = false;
                Ended.Raise(this, Flat(te::Vector3::op_Subtraction(local, startLocal)));
                if (StickBase* display = PresentStick())
                    osk::CallVirtual<&StickBase::Release>(display);
            }
            break;
        default: break;
    }
    // True for every phase, so the dispatcher captures the finger and keeps sending its records
    // here even when it leaves the rectangle.
    return true;
}

OSK_DEFINE_CLASS(TouchPad, kGameImageName, kGameNamespace)
{
    d.Implements<ITouchHandler>();
    OSK_FIELD(Began);
    OSK_FIELD(Moved);
    OSK_FIELD(Ended);
    OSK_FIELD(stick);
    OSK_FIELD(width);
    OSK_FIELD(height);
    OSK_FIELD(recentre);
    // The gesture's own state, pressed and startLocal, is kept out of the serialized data.
    OSK_FIELD(pressed, osk::kNotSerialized);
    OSK_FIELD(startLocal, osk::kNotSerialized);
    OSK_METHOD(SetVisible, "visible", osk::kVirtual);
    OSK_METHOD(GetRect);
    OSK_METHOD(GetTouchDepth, osk::kVirtual);
    OSK_METHOD(HitTest, "ray", osk::kVirtual);
    OSK_METHOD(HandleTouch, "record", osk::kVirtual);
    OSK_MESSAGE(OnDrawGizmos);
}
} // namespace Game
