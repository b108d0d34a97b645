/*
 * Finds the navigator responsible for a screen and sends page requests to it. NavigatorOf takes
 * the screen's owner when there is one and otherwise searches the scene's navigators for one that
 * lists the screen. Opening and going back both rest on it and do nothing when it gives null.
 */
#include "Game/Screens/ScreenPaging.h"
#include "Platform/ScriptRuntime/Collections.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "ScriptApi/CoreModule/Object.h"
#include "Platform/ScriptRuntime/Invoke.h"
#include "ScriptApi/CoreModule/BindingFrame.h"

namespace Game
{
namespace te = TevraEngine;

namespace
{
bool Lists(ScreenNavigator* navigator, UiScreen* screen)
{
    osk::ListObject* screens = navigator->screens;
    for (int32_t i = 0; screens != nullptr && i < screens->size; ++i)
    {
        // The list hands out the address of its slot, hence the extra dereference. The match is by
        // pointer identity.
        if (*static_cast<UiScreen**>(osk::ListElementAddress(screens, i)) == screen)
            return true;
    }
    return false;
}
} // namespace

bool IsPresent(te::Object* object)
{
    return te::Object::op_Inequality(object, nullptr);
}

ScreenNavigator* NavigatorOf(UiScreen* screen)
{
    if (!IsPresent(screen))
        return nullptr;
    // An owner settles the matter: if it is not a ScreenNavigator, the checked cast gives null and
    // the scene is not searched.
    if (IsPresent(screen->owner))
        return static_cast<ScreenNavigator*>(osk::IsInstance(screen->owner.Get(), ScreenNavigator::GetClass()));
    osk::Array* navigators = te::Object::FindObjectsOfType(te::TypeObjectFromHandle(ScreenNavigator::GetClass()));
    for (uint64_t i = 0; navigators != nullptr && i < navigators->length; ++i)
    {
        auto* navigator = osk::ArrayElements<ScreenNavigator*>(navigators)[i];
        // Destroyed navigators are passed over before their list is read. If several list the
        // screen, the first in the array wins.
        if (IsPresent(navigator) && Lists(navigator, screen))
            return navigator;
    }
    return nullptr;
}

void OpenScreenPage(UiScreen* screen, const char* pageName)
{
    if (ScreenNavigator* navigator = NavigatorOf(screen))
        navigator->ShowPageByName(osk::NewString(pageName));
}

void GoBackFrom(UiScreen* screen)
{
    if (ScreenNavigator* navigator = NavigatorOf(screen))
        navigator->Back();
}
} // namespace Game
