/*
 * Forwards showing and visibility queries to the root element through virtual calls, so a root
 * that spreads its visibility to children does so here too. The hooks are empty bodies for screens
 * to override.
 */
#include "Game/Interface/Elements/UiScreen.h"
#include "Game/Units/Common/GameImage.h"
#include "ScriptApi/CoreModule/Object.h"

namespace Game
{
void UiScreen::Ctor()
{
    TevraEngine::ScriptBehaviour::Ctor(this);
}

// A screen without a root ignores the call.
void UiScreen::Show(bool shown)
{
    if (TevraEngine::Object::op_Inequality(root, nullptr))
        osk::CallVirtual<&UiElement::SetVisible>(static_cast<UiElement*>(root), shown);
}

// False when there is no root, so such a screen does not count as shown even after Show(true).
bool UiScreen::IsShown()
{
    return TevraEngine::Object::op_Inequality(root, nullptr) &&
           osk::CallVirtual<&UiElement::IsVisible>(static_cast<UiElement*>(root));
}

void UiScreen::OnShowing()
{
}

void UiScreen::OnShown()
{
}

void UiScreen::OnHiding()
{
}

void UiScreen::OnHidden()
{
}

OSK_DEFINE_CLASS(UiScreen, kGameImageName, kGameNamespace)
{
    OSK_FIELD(root);
    OSK_FIELD(owner, osk::kPrivate, osk::kNotSerialized);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_METHOD(Show, "shown");
    OSK_METHOD(IsShown);
    OSK_METHOD(OnShowing, osk::kVirtual);
    OSK_METHOD(OnShown, osk::kVirtual);
    OSK_METHOD(OnHiding, osk::kVirtual);
    OSK_METHOD(OnHidden, osk::kVirtual);
}
} // namespace Game
