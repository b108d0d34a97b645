/*
 * Switches pages by comparing the page's screen indices with what is shown now, and records each
 * page shown on a history stack. Start gives the listed screens their owner and then resets to the
 * default page. The ways to change page all end in ShowPage, which pushes the page, hides the
 * screens it leaves out and then shows the missing ones. The free functions at the end let a
 * screen reach its navigator and change page without holding a reference to it.
 */
#include "Game/Interface/Elements/ScreenNavigator.h"
#include "Game/Interface/Elements/ObjectPresence.h"
#include "Game/Units/Common/GameImage.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "Platform/ScriptRuntime/Collections.h"
#include "ScriptApi/CoreModule/BindingFrame.h"
#include "ScriptApi/CoreModule/Object.h"

namespace Game
{
namespace te = TevraEngine;
namespace
{
osk::Class* ScreenListClass()
{
    return osk::GetListClass(UiScreen::GetClass());
}

osk::Class* PageListClass()
{
    return osk::GetListClass(ScreenPage::GetClass());
}

template <class T>
T* At(osk::ListObject* list, int32_t index)
{
    return *static_cast<T**>(osk::ListElementAddress(list, index));
}

// Compares length and then characters, so case matters: "page" does not match "Page". Two null
// strings are equal; a null and an empty one are not.
bool SameText(osk::String* a, osk::String* b)
{
    if (a == nullptr || b == nullptr)
        return a == b;
    if (a->length != b->length)
        return false;
    for (int32_t i = 0; i < a->length; ++i)
    {
        if (osk::StringChars(a)[i] != osk::StringChars(b)[i])
            return false;
    }
    return true;
}
} // namespace

void ScreenNavigator::Ctor()
{
    TevraEngine::ScriptBehaviour::Ctor(this);
    screens = osk::NewList(ScreenListClass());
    pages = osk::NewList(PageListClass());
    history = osk::NewList(PageListClass());
}

ScreenNavigator* ScreenNavigator::Find(osk::String* name)
{
    TevraEngine::GameObject* found = TevraEngine::GameObject::Find(name);
    // Covers a name that no object has, so the component look-up below gets a real object.
    if (TevraEngine::Object::op_Equality(found, nullptr))
        return nullptr;
    return TevraEngine::GameObject::GetComponent<ScreenNavigator>(found);
}

void ScreenNavigator::Start()
{
    // Every listed screen reaches its navigator from the start, so that a screen not shown yet
    // can open its own page.
    for (int32_t i = 0; i < screens->size; ++i)
    {
        UiScreen* screen = *static_cast<UiScreen**>(osk::ListElementAddress(screens, i));
        if (TevraEngine::Object::op_Inequality(screen, nullptr))
            screen->owner = this;
    }
    // Runs after the owners are set, because the hooks called while showing the default page may
    // already navigate.
    Reset();
}

void ScreenNavigator::Reset()
{
    // Cleared first, so the default page becomes the single entry and the bottom of the stack.
    osk::ListClear(history);
    ShowPageAt(defaultPage);
}

void ScreenNavigator::ShowPageByName(osk::String* name)
{
    for (int32_t i = 0; i < pages->size; ++i)
    {
        ScreenPage* page = At<ScreenPage>(pages, i);
        if (page != nullptr && SameText(page->name, name))
        {
            ShowPage(page);
            return;
        }
    }
}

void ScreenNavigator::ShowPageAt(int32_t index)
{
    if (index >= 0 && index < pages->size)
        ShowPage(At<ScreenPage>(pages, index));
}

void ScreenNavigator::ShowPage(ScreenPage* page)
{
    if (page == nullptr)
        return;
    // Pushed before any hook runs, so a hook already finds this page as the current one. Showing
    // the current page again adds a second entry for it.
    osk::ListAdd(history, &page);
    // Going from a page with screens 0 and 1 to one with 1 and 2 hides 0 here, shows 2 in the next
    // loop and leaves 1 alone. The IsShown tests are what spare screen 1 its hooks.
    for (int32_t i = 0; i < screens->size; ++i)
    {
        UiScreen* screen = At<UiScreen>(screens, i);
        if (!page->Lists(i) && TevraEngine::Object::op_Inequality(screen, nullptr) && screen->IsShown())
            HideScreen(screen);
    }
    for (int32_t j = 0; j < screens->size; ++j)
    {
        UiScreen* screen = At<UiScreen>(screens, j);
        if (page->Lists(j) && TevraEngine::Object::op_Inequality(screen, nullptr) && !screen->IsShown())
            ShowScreen(screen);
    }
}

void ScreenNavigator::Back()
{
    // Drops the current page, leaving the one to return to on top.
    if (history->size > 0)
        osk::ListRemoveAt(history, history->size - 1);
    if (history->size == 0)
    {
        // This pushes the default page again, so the history does not stay empty as long as
        // defaultPage is a valid index.
        ShowPageAt(defaultPage);
        return;
    }
    ScreenPage* previous = At<ScreenPage>(history, history->size - 1);
    // ShowPage pushes the page it shows, so the previous page is taken off first. From A, B, C the
    // history shrinks to A, B, then A, and ends as A, B. Without this line it would hold B twice,
    // and the next Back would stay on B.
    osk::ListRemoveAt(history, history->size - 1);
    ShowPage(previous);
}

void ScreenNavigator::ShowScreen(UiScreen* screen)
{
    // Set before the hooks, so that OnShowing can already navigate through the owner.
    screen->owner = this;
    osk::CallVirtual<&UiScreen::OnShowing>(screen);
    screen->Show(true);
    osk::CallVirtual<&UiScreen::OnShown>(screen);
}

void ScreenNavigator::HideScreen(UiScreen* screen)
{
    // The owner is kept, so a hidden screen can still open its page later.
    osk::CallVirtual<&UiScreen::OnHiding>(screen);
    screen->Show(false);
    osk::CallVirtual<&UiScreen::OnHidden>(screen);
}

namespace
{
bool Lists(ScreenNavigator* navigator, UiScreen* screen)
{
    osk::ListObject* screens = navigator->screens;
    for (int32_t i = 0; screens != nullptr && i < screens->size; ++i)
    {
        if (*static_cast<UiScreen**>(osk::ListElementAddress(screens, i)) == screen)
            return true;
    }
    return false;
}
} // namespace

ScreenNavigator* NavigatorOf(UiScreen* screen)
{
    if (!IsPresent(screen))
        return nullptr;
    // A live owner settles the answer: if it is another kind, such as a ScreenStack, the cast
    // gives null and no search of the scene follows.
    if (IsPresent(screen->owner))
        return static_cast<ScreenNavigator*>(osk::IsInstance(screen->owner.Get(), ScreenNavigator::GetClass()));
    // A screen not shown yet pages through the scene's navigator that lists it.
    osk::Array* navigators = te::Object::FindObjectsOfType(te::TypeObjectFromHandle(ScreenNavigator::GetClass()));
    for (uint64_t i = 0; navigators != nullptr && i < navigators->length; ++i)
    {
        auto* navigator = osk::ArrayElements<ScreenNavigator*>(navigators)[i];
        // If several navigators list the screen, the first one found is used. The owner is not
        // stored here, so the search repeats until the screen gets one.
        if (IsPresent(navigator) && Lists(navigator, screen))
            return navigator;
    }
    return nullptr;
}

void OpenPage(UiScreen* screen, const char* pageName)
{
    if (ScreenNavigator* navigator = NavigatorOf(screen))
        navigator->ShowPageByName(osk::NewString(pageName));
}

void GoBack(UiScreen* screen)
{
    if (ScreenNavigator* navigator = NavigatorOf(screen))
        navigator->Back();
}

OSK_DEFINE_CLASS(ScreenNavigator, kGameImageName, kGameNamespace)
{
    OSK_FIELD(screens, osk::TypeIs(&ScreenListClass));
    OSK_FIELD(pages, osk::TypeIs(&PageListClass));
    OSK_FIELD(defaultPage);
    // Not stored with the scene, so going back starts afresh each time the navigator is loaded.
    OSK_FIELD(history, osk::kPrivate, osk::kNotSerialized, osk::TypeIs(&PageListClass));
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_METHOD(Find, "name");
    OSK_MESSAGE(Start);
    OSK_METHOD(Reset);
    OSK_METHOD(ShowPageByName, "name");
    OSK_METHOD(ShowPageAt, "index");
    OSK_METHOD(ShowPage, "page");
    OSK_METHOD(Back);
    OSK_METHOD(ShowScreen, "screen");
    OSK_METHOD(HideScreen, "screen");
}
} // namespace Game
