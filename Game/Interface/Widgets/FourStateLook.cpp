/*
 * Keeps one state index and one visibility flag, and shows the matching visual. Pressing,
 * disabling and setting a state all go through Select, while hiding leaves the index alone, so a
 * state chosen while hidden appears at the next show.
 */
#include "Game/Interface/Widgets/FourStateLook.h"
#include "Game/Units/Common/GameImage.h"
#include "ScriptApi/CoreModule/Object.h"

namespace Game
{
namespace
{
osk::Class* VisualArrayClass()
{
    return osk::GetArrayClass(UiElement::GetClass(), 1);
}
} // namespace

void FourStateLook::Ctor()
{
    ButtonLook::Ctor();
    visuals = osk::NewArray(UiElement::GetClass(), 4);
}

// Pressed and disabled share the one index, so the last call wins: SetPressed(false) after
// SetDisabled(true) leaves state 0.
void FourStateLook::SetPressed(bool pressed)
{
    Select(pressed ? 2 : 0);
}

void FourStateLook::SetDisabled(bool disabled)
{
    Select(disabled ? 3 : 0);
}

void FourStateLook::SetVisible(bool value)
{
    // Stored before Select runs, since Select reads the flag to decide whether anything may show.
    visible = value;
    if (value)
    {
        Select(state);
        return;
    }
    if (visuals == nullptr)
        return;
    for (int64_t k = 0; k < static_cast<int64_t>(visuals->length); ++k)
    {
        UiElement* visual = osk::ArrayElements<UiElement*>(visuals)[k];
        if (TevraEngine::Object::op_Inequality(visual, nullptr))
            osk::CallVirtual<&UiElement::SetVisible>(visual, false);
    }
}

void FourStateLook::SetState(int32_t value)
{
    Select(value);
}

void FourStateLook::Select(int32_t index)
{
    // Stored ahead of the null check, so the state is kept even without visuals.
    state = index;
    if (visuals == nullptr)
        return;
    for (int64_t k = 0; k < static_cast<int64_t>(visuals->length); ++k)
    {
        UiElement* visual = osk::ArrayElements<UiElement*>(visuals)[k];
        // State 2 on a visible look sends true to entry 2 and false to the others present.
        if (TevraEngine::Object::op_Inequality(visual, nullptr))
            osk::CallVirtual<&UiElement::SetVisible>(visual, visible && k == index);
    }
}

OSK_DEFINE_CLASS(FourStateLook, kGameImageName, kGameNamespace)
{
    OSK_FIELD(visuals, osk::TypeIs(&VisualArrayClass));
    OSK_FIELD(state);
    OSK_FIELD(visible);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_METHOD(SetPressed, "pressed", osk::kVirtual);
    OSK_METHOD(SetDisabled, "disabled", osk::kVirtual);
    OSK_METHOD(SetVisible, "visible", osk::kVirtual);
    OSK_METHOD(SetState, "state", osk::kVirtual);
    OSK_METHOD(Select, "index");
}
} // namespace Game
