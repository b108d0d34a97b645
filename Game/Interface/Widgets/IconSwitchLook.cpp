/*
 * Passes visibility and selection on to a switch of icons, keeping no index of its own. Pressing,
 * disabling and the other inherited operations stay without effect here.
 */
#include "Game/Interface/Widgets/IconSwitchLook.h"
#include "Game/Units/Common/GameImage.h"
#include "ScriptApi/CoreModule/Object.h"

namespace Game
{
void IconSwitchLook::Ctor()
{
    ButtonLook::Ctor();
}

void IconSwitchLook::SetVisible(bool visible)
{
    // The virtual call reaches the switch's override, which shows the selected icon again.
    if (TevraEngine::Object::op_Inequality(icons, nullptr))
        osk::CallVirtual<&UiElement::SetVisible>(static_cast<UiElement*>(icons), visible);
}

void IconSwitchLook::Select(int32_t index)
{
    // A choice made while hidden is stored by the switch and appears when it is next shown.
    if (TevraEngine::Object::op_Inequality(icons, nullptr))
        icons->Select(index);
}

int32_t IconSwitchLook::GetSelected()
{
    return TevraEngine::Object::op_Inequality(icons, nullptr) ? icons->selected : -1;
}

OSK_DEFINE_CLASS(IconSwitchLook, kGameImageName, kGameNamespace)
{
    OSK_FIELD(icons);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_METHOD(SetVisible, "visible", osk::kVirtual);
    OSK_METHOD(Select, "index");
    OSK_METHOD(GetSelected);
}
} // namespace Game
