/*
 * Shows one screen at a time from a stack: pushing hides the screen on top before showing the new
 * one, and popping hides the top and shows the one beneath again. A screen has this stack as owner
 * just while it is on show.
 */
#include "Game/Interface/Elements/ScreenStack.h"
#include "Game/Units/Common/GameImage.h"

namespace Game
{
namespace
{
osk::Class* ScreenListClass()
{
    return osk::GetListClass(UiScreen::GetClass());
}
} // namespace

void ScreenStack::Ctor()
{
    TevraEngine::ScriptBehaviour::Ctor(this);
    stack = osk::NewList(ScreenListClass());
}

UiScreen* ScreenStack::Top()
{
    if (stack->size == 0)
        return nullptr;
    return *static_cast<UiScreen**>(osk::ListElementAddress(stack, stack->size - 1));
}

void ScreenStack::Push(UiScreen* screen)
{
    // The covered screen stays in the stack, so Pop can bring it back.
    if (UiScreen* top = Top())
        HideScreen(top);
    ShowScreen(screen);
    // Added after the hooks, so a call to Top() from them still returns the covered screen.
    osk::ListAdd(stack, &screen);
}

void ScreenStack::Pop()
{
    UiScreen* top = Top();
    if (top == nullptr)
        return;
    // Removed before hiding, so hooks that call Top() see the screen beneath.
    osk::ListRemoveAt(stack, stack->size - 1);
    HideScreen(top);
    if (UiScreen* next = Top())
        ShowScreen(next);
}

void ScreenStack::ShowScreen(UiScreen* screen)
{
    screen->owner = this;
    osk::CallVirtual<&UiScreen::OnShowing>(screen);
    screen->Show(true);
    osk::CallVirtual<&UiScreen::OnShown>(screen);
}

void ScreenStack::HideScreen(UiScreen* screen)
{
    // Cleared before the hooks, so OnHiding and OnHidden run without an owner; ShowScreen sets it
    // again.
    screen->owner = nullptr;
    osk::CallVirtual<&UiScreen::OnHiding>(screen);
    screen->Show(false);
    osk::CallVirtual<&UiScreen::OnHidden>(screen);
}

OSK_DEFINE_CLASS(ScreenStack, kGameImageName, kGameNamespace)
{
    OSK_FIELD(stack, osk::kPrivate, osk::kNotSerialized, osk::TypeIs(&ScreenListClass));
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_METHOD(Top);
    OSK_METHOD(Push, "screen");
    OSK_METHOD(Pop);
    OSK_METHOD(ShowScreen, "screen");
    OSK_METHOD(HideScreen, "screen");
}
} // namespace Game
