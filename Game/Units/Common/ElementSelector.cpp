/*
 * Keeps the chosen index apart from the element's visibility, so the choice outlasts hiding.
 */
#include "Game/Units/Common/ElementSelector.h"
#include "Game/Interface/Elements/ElementParts.h"
#include "Game/Units/Common/GameImage.h"

namespace Game
{
void ElementSelector::SetVisible(bool visible)
{
    UiElement::SetVisible(visible);
    // Hiding does not change selected: after Select(1), hiding and showing the element brings
    // child 1 back.
    if (visible)
        Select(selected);
    else
        ShowOnlyAt(children, selected, false);
}

void ElementSelector::Select(int32_t index)
{
    selected = index;
    ShowOnlyAt(children, index, true);
}

OSK_DEFINE_CLASS(ElementSelector, kGameImageName, kGameNamespace)
{
    OSK_FIELD(children, osk::TypeIs(&ElementArrayClass));
    OSK_FIELD(selected);
    OSK_METHOD(SetVisible, "visible", osk::kVirtual);
    OSK_METHOD(Select, "index");
}
} // namespace Game
