/*
 * Supplies the do-nothing base of the button looks: the operations are registered as virtual, so a
 * derived look overrides only those it has something to show for.
 */
#include "Game/Interface/Widgets/ButtonLook.h"
#include "Game/Units/Common/GameImage.h"
#include "ScriptApi/CoreModule/Object.h"

namespace Game
{
void ButtonLook::Ctor()
{
    TevraEngine::ScriptBehaviour::Ctor(this);
}

// Uses the engine's comparison because a destroyed object can still have a non-null pointer, which
// a plain pointer test would let through.
ButtonLook* PresentLook(ButtonLook* look)
{
    return TevraEngine::Object::op_Inequality(look, nullptr) ? look : nullptr;
}

void ButtonLook::SetPressed(bool)
{
}

void ButtonLook::SetDisabled(bool)
{
}

void ButtonLook::SetVisible(bool)
{
}

void ButtonLook::SetSelected(bool)
{
}

void ButtonLook::SetState(int32_t)
{
}

OSK_DEFINE_CLASS(ButtonLook, kGameImageName, kGameNamespace)
{
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_METHOD(SetPressed, "pressed", osk::kVirtual);
    OSK_METHOD(SetDisabled, "disabled", osk::kVirtual);
    OSK_METHOD(SetVisible, "visible", osk::kVirtual);
    OSK_METHOD(SetSelected, "selected", osk::kVirtual);
    OSK_METHOD(SetState, "state", osk::kVirtual);
}
} // namespace Game
