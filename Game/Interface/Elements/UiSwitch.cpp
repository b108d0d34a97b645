/*
 * Shows one child at a time by combining the stored index with the switch's own visibility.
 */
#include "Game/Interface/Elements/UiSwitch.h"
#include "Game/Interface/Elements/ElementParts.h"
#include "Game/Units/Common/GameImage.h"
#include "ScriptApi/CoreModule/Object.h"

namespace Game
{
void UiSwitch::SetVisible(bool visible)
{
    // The layer must change first, because Select reads IsVisible to decide whether the child may
    // appear.
    UiElement::SetVisible(visible);
    if (visible)
        Select(selected);
    else
        HideAll();
}

void UiSwitch::Select(int32_t index)
{
    ShowOnlyAt(children, index, osk::CallVirtual<&UiElement::IsVisible>(static_cast<UiElement*>(this)));
    selected = index;
}

// Leaves the stored index alone, so SetVisible(true) can restore it.
void UiSwitch::HideAll()
{
    ShowOnlyAt(children, selected, false);
}

OSK_DEFINE_CLASS(UiSwitch, kGameImageName, kGameNamespace)
{
    OSK_FIELD(children, osk::TypeIs(&ElementListClass));
    OSK_FIELD(selected);
    OSK_METHOD(SetVisible, "visible", osk::kVirtual);
    OSK_METHOD(Select, "index");
    OSK_METHOD(HideAll);
}
} // namespace Game
