/*
 * Passes visibility and text on to a label and holds no text itself, so without a label the
 * setters do nothing and GetText returns null.
 */
#include "Game/Interface/Widgets/LabelLook.h"
#include "Game/Units/Common/GameImage.h"
#include "ScriptApi/CoreModule/Object.h"

namespace Game
{
void LabelLook::Ctor()
{
    ButtonLook::Ctor();
}

void LabelLook::SetVisible(bool visible)
{
    // Called virtually so that an override in the label's class is honoured.
    if (TevraEngine::Object::op_Inequality(label, nullptr))
        osk::CallVirtual<&UiElement::SetVisible>(static_cast<UiElement*>(label), visible);
}

void LabelLook::SetText(osk::String* text)
{
    // Text set while there is no label is dropped, not kept for one assigned later.
    if (TevraEngine::Object::op_Inequality(label, nullptr))
        label->SetText(text);
}

osk::String* LabelLook::GetText()
{
    return TevraEngine::Object::op_Inequality(label, nullptr) ? label->GetText() : nullptr;
}

OSK_DEFINE_CLASS(LabelLook, kGameImageName, kGameNamespace)
{
    OSK_FIELD(label);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_METHOD(SetVisible, "visible", osk::kVirtual);
    OSK_METHOD(SetText, "text");
    OSK_METHOD(GetText);
}
} // namespace Game
