/*
 * The base step sets the layer and the active flag follows, so IsVisible, which reads only the
 * layer, agrees with the object's state.
 */
#include "Game/Interface/Elements/UiActiveElement.h"
#include "Game/Units/Common/GameImage.h"
#include "ScriptApi/CoreModule/GameObject.h"

namespace Game
{
void UiActiveElement::SetVisible(bool visible)
{
    UiElement::SetVisible(visible);
    TevraEngine::GameObject::SetActive(TevraEngine::Component::get_gameObject(this), visible);
}

OSK_DEFINE_CLASS(UiActiveElement, kGameImageName, kGameNamespace)
{
    OSK_METHOD(SetVisible, "visible", osk::kVirtual);
}
} // namespace Game
