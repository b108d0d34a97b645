/*
 * Runs a push button from touch records: HitTest says whether a ray may take the button, and
 * HandleTouch follows the press through its phases, driving the look and raising the events. The
 * pressed flag links the phases: it is set on began and cleared on ended or cancelled, and without
 * it the later phases change nothing. The look is optional, and the events are raised with or
 * without one.
 */
#include "Game/Interface/Widgets/UiButton.h"
#include "Game/Interface/Touch/ITouchHandler.h"
#include "Game/Interface/Elements/InterfaceRect.h"
#include "Game/Units/Common/GameImage.h"
#include "ScriptApi/CoreModule/Object.h"

namespace Game
{
void UiButton::SetVisible(bool visible)
{
    UiElement::SetVisible(visible);
    if (ButtonLook* buttonLook = PresentLook(look))
        osk::CallVirtual<&ButtonLook::SetVisible>(buttonLook, visible);
}

bool UiButton::IsDisabled()
{
    return disabled;
}

// A press in progress is not cancelled here; its release can still raise Clicked.
void UiButton::SetDisabled(bool value)
{
    if (ButtonLook* buttonLook = PresentLook(look))
        osk::CallVirtual<&ButtonLook::SetDisabled>(buttonLook, value);
    disabled = value;
}

TevraEngine::Rect UiButton::GetRect()
{
    return CentredRect(GetPosition(), width, height);
}

int32_t UiButton::GetTouchDepth()
{
    return osk::CallVirtual<&UiElement::GetDepth>(this);
}

bool UiButton::HitTest(TevraEngine::Ray ray)
{
    if (disabled || !osk::CallVirtual<&UiElement::IsVisible>(this))
        return false;
    return RectContainsRayPoint(GetRect(), ray);
}

bool UiButton::HandleTouch(TouchRecord record)
{
    ButtonLook* buttonLook = PresentLook(look);
    switch (record.phase)
    {
    case kTouchBegan:
        // Flag and look are updated first, so subscribers to Pressed find the button already down.
        pressed = true;
        if (buttonLook != nullptr)
            osk::CallVirtual<&ButtonLook::SetPressed>(buttonLook, true);
        Pressed.Raise(this);
        break;
    case kTouchMoved:
        // Sliding off changes only the look. The flag stays set, so a finger that slides back in
        // before lifting still clicks.
        if (pressed && buttonLook != nullptr)
            osk::CallVirtual<&ButtonLook::SetPressed>(buttonLook, RectContainsRayPoint(GetRect(), record.ray));
        break;
    case kTouchEnded:
        if (pressed)
        {
            // The look is released before Clicked so that a subscriber's change to it lasts: if
            // one disables the button, a later SetPressed(false) would put a FourStateLook back to
            // state 0.
            if (buttonLook != nullptr)
                osk::CallVirtual<&ButtonLook::SetPressed>(buttonLook, false);
            // Subscribers see the button still pressed.
            if (RectContainsRayPoint(GetRect(), record.ray))
                Clicked.Raise(this);
            pressed = false;
        }
        break;
    case kTouchCancelled:
        // Ends the press without Clicked, even with the finger inside the rectangle.
        if (pressed)
        {
            if (buttonLook != nullptr)
                osk::CallVirtual<&ButtonLook::SetPressed>(buttonLook, false);
            pressed = false;
        }
        break;
    default:
        break;
    }
    return true;
}

void UiButton::OnDrawGizmos()
{
    if (osk::CallVirtual<&UiElement::IsVisible>(this))
        DrawInterfaceBox(GetPosition(), width, height, TevraEngine::Color{0.0f, 0.0f, 1.0f, 1.0f});
}

OSK_DEFINE_CLASS(UiButton, kGameImageName, kGameNamespace)
{
    d.Implements<ITouchHandler>();
    OSK_FIELD(Pressed);
    OSK_FIELD(Clicked);
    OSK_FIELD(look);
    OSK_FIELD(width);
    OSK_FIELD(height);
    // Not serialized, as a press belongs to a live finger and means nothing once stored.
    OSK_FIELD(pressed, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(disabled);
    OSK_METHOD(SetVisible, "visible", osk::kVirtual);
    OSK_METHOD(IsDisabled);
    OSK_METHOD(SetDisabled, "value");
    OSK_METHOD(GetRect);
    OSK_METHOD(GetTouchDepth, osk::kVirtual);
    OSK_METHOD(HitTest, "ray", osk::kVirtual);
    OSK_METHOD(HandleTouch, "record", osk::kVirtual);
    OSK_MESSAGE(OnDrawGizmos);
}
} // namespace Game
