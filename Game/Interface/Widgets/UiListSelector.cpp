/*
 * Shows one element of a list according to the selected index and the panel's own visibility.
 * HideAll leaves selected alone, which is how SetVisible(true) finds the same item again.
 */
#include "Game/Interface/Widgets/UiListSelector.h"
#include "Game/Interface/Elements/ElementParts.h"
#include "Game/Units/Common/GameImage.h"

namespace Game
{
void UiListSelector::Ctor()
{
    UiPanel::Ctor();
    items = osk::NewList(ElementListClass());
}

void UiListSelector::Select(int32_t index)
{
    ShowOnlyAt(items, index, osk::CallVirtual<&UiElement::IsVisible>(static_cast<UiElement*>(this)));
    selected = index;
}

void UiListSelector::HideAll()
{
    ShowOnlyAt(items, selected, false);
}

void UiListSelector::SetVisible(bool visible)
{
    // Has to come before Select, which asks IsVisible whether the item may appear.
    UiElement::SetVisible(visible);
    if (visible)
        Select(selected);
    else
        HideAll();
}

OSK_DEFINE_CLASS(UiListSelector, kGameImageName, kGameNamespace)
{
    OSK_FIELD(items, osk::TypeIs(&ElementListClass));
    OSK_FIELD(selected);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_METHOD(Select, "index");
    OSK_METHOD(HideAll);
    OSK_METHOD(SetVisible, "visible", osk::kVirtual);
}
} // namespace Game
