/*
 * Sets an element's own layer and then walks its direct children, calling each child element's
 * override.
 */
#include "Game/Interface/Elements/UiWidget.h"
#include "Game/Units/Common/GameImage.h"

namespace Game
{
void UiWidget::SetVisible(bool visible)
{
    SetVisibleWithChildren(this, visible);
}

void SetVisibleWithChildren(UiElement* element, bool visible)
{
    // The base version is named directly, since a virtual call on a widget would lead back here
    // without end.
    element->UiElement::SetVisible(visible);
    TevraEngine::Transform* transform = element->GetTransform();
    for (int32_t i = 0; i < TevraEngine::Transform::get_childCount(transform); ++i)
    {
        TevraEngine::Transform* child = TevraEngine::Transform::GetChild(transform, i);
        // A child without an element is skipped together with everything below it.
        if (UiElement* part = TevraEngine::Component::GetComponent<UiElement>(child))
            osk::CallVirtual<&UiElement::SetVisible>(part, visible);
    }
}

OSK_DEFINE_CLASS(UiWidget, kGameImageName, kGameNamespace)
{
    OSK_METHOD(SetVisible, "visible", osk::kVirtual);
}
} // namespace Game
