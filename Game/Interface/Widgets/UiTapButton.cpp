/*
 * Draws nothing itself: it keeps the selected and disabled flags, passes each change on to a look
 * if one is present, and turns touches into the Tapped event. HitTest decides from the flags, the
 * visibility and the rectangle whether a touch counts, and HandleTouch then raises Tapped on the
 * first record. The setters therefore steer both the appearance and the later hit tests.
 */
#include "Game/Interface/Widgets/UiTapButton.h"
#include "Game/Interface/Touch/ITouchHandler.h"
#include "Game/Interface/Elements/InterfaceRect.h"
#include "Game/Units/Common/GameImage.h"
#include "ScriptApi/CoreModule/Object.h"

namespace Game
{
void UiTapButton::SetVisible(bool visible)
{
    UiElement::SetVisible(visible);
    if (ButtonLook* buttonLook = PresentLook(look))
        osk::CallVirtual<&ButtonLook::SetVisible>(buttonLook, visible);
}

bool UiTapButton::IsDisabled()
{
    return disabled;
}

void UiTapButton::SetDisabled(bool value)
{
    if (ButtonLook* buttonLook = PresentLook(look))
        osk::CallVirtual<&ButtonLook::SetDisabled>(buttonLook, value);
    // Stored even when there is no look, because HitTest reads this flag and not the look.
    disabled = value;
}

bool UiTapButton::IsSelected()
{
    return selected;
}

void UiTapButton::SetSelected(bool value)
{
    if (ButtonLook* buttonLook = PresentLook(look))
        osk::CallVirtual<&ButtonLook::SetSelected>(buttonLook, value);
    selected = value;
}

TevraEngine::Rect UiTapButton::GetRect()
{
    return CentredRect(GetPosition(), width, height);
}

int32_t UiTapButton::GetTouchDepth()
{
    return osk::CallVirtual<&UiElement::GetDepth>(this);
}

bool UiTapButton::HitTest(TevraEngine::Ray ray)
{
    // A selected button is refused like a disabled one, so tapping the current tab again does not
    // run BuildingScreen::SelectTab a second time.
    if (disabled || selected || !osk::CallVirtual<&UiElement::IsVisible>(this))
        return false;
    return RectContainsRayPoint(GetRect(), ray);
}

bool UiTapButton::HandleTouch(TouchRecord record)
{
    if (record.phase == kTouchBegan)
    {
        // The look is pressed before the event, so a handler that calls SetSelected or SetDisabled
        // changes a look that has already had its press.
        if (ButtonLook* buttonLook = PresentLook(look))
            osk::CallVirtual<&ButtonLook::SetPressed>(buttonLook, true);
        Tapped.Raise(this);
    }
    return true;
}

void UiTapButton::OnDrawGizmos()
{
    if (osk::CallVirtual<&UiElement::IsVisible>(this))
        DrawInterfaceBox(GetPosition(), width, height, TevraEngine::Color{0.0f, 0.0f, 1.0f, 1.0f});
}

OSK_DEFINE_CLASS(UiTapButton, kGameImageName, kGameNamespace)
{
    d.Implements<ITouchHandler>();
    OSK_FIELD(Tapped);
    OSK_FIELD(look);
    OSK_FIELD(width);
    OSK_FIELD(height);
    OSK_FIELD(selected);
    OSK_FIELD(disabled);
    OSK_METHOD(SetVisible, "visible", osk::kVirtual);
    OSK_METHOD(IsDisabled);
    OSK_METHOD(SetDisabled, "value");
    OSK_METHOD(IsSelected);
    OSK_METHOD(SetSelected, "value");
    OSK_METHOD(GetRect);
    OSK_METHOD(GetTouchDepth, osk::kVirtual);
    OSK_METHOD(HitTest, "ray", osk::kVirtual);
    OSK_METHOD(HandleTouch, "record", osk::kVirtual);
    OSK_MESSAGE(OnDrawGizmos);
}
} // namespace Game
