/*
 * Keeps an on value and shows the matching one of two looks while the element is visible.
 * SetVisible replays the stored value through SetOn.
 */
#include "Game/Interface/Widgets/UiPip.h"
#include "Game/Interface/Elements/ElementParts.h"
#include "Game/Units/Common/GameImage.h"

namespace Game
{
bool UiPip::IsOn()
{
    return on;
}

// The looks stay as they are until the next SetOn or SetVisible.
void UiPip::SetOnRaw(bool value)
{
    on = value;
}

void UiPip::SetOn(bool value)
{
    on = value;
    if (!osk::CallVirtual<&UiElement::IsVisible>(static_cast<UiElement*>(this)))
        return;
    ShowIfPresent(offElement, !value);
    ShowIfPresent(onElement, value);
}

void UiPip::SetVisible(bool visible)
{
    // Comes before SetOn, which returns early while IsVisible answers false.
    UiElement::SetVisible(visible);
    if (visible)
    {
        SetOn(on);
        return;
    }
    ShowIfPresent(offElement, false);
    ShowIfPresent(onElement, false);
}

OSK_DEFINE_CLASS(UiPip, kGameImageName, kGameNamespace)
{
    OSK_FIELD(offElement);
    OSK_FIELD(onElement);
    OSK_FIELD(on);
    OSK_METHOD(IsOn);
    OSK_METHOD(SetOnRaw, "value");
    OSK_METHOD(SetOn, "value");
    OSK_METHOD(SetVisible, "visible", osk::kVirtual);
}
} // namespace Game
