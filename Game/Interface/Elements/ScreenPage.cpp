/*
 * Holds a page's name and its screen indices, and answers whether an index is on the page by a
 * linear search.
 */
#include "Game/Interface/Elements/ScreenPage.h"
#include "Game/Units/Common/GameImage.h"
#include "Platform/ScriptRuntime/StringUtilities.h"

namespace Game
{
namespace
{
osk::Class* IntListClass()
{
    return osk::GetListClass(osk::Corlib().int32);
}
} // namespace

void ScreenPage::Ctor()
{
    name = osk::NewString("Page");
    // A new page lists no screens, so showing it hides every screen that is shown.
    visibleScreens = osk::NewList(IntListClass());
}

bool ScreenPage::Lists(int32_t screenIndex)
{
    // A null list counts as empty. The list keeps its integers in place, so the element address is
    // read directly as an int32_t.
    for (int32_t i = 0; visibleScreens != nullptr && i < visibleScreens->size; ++i)
    {
        if (*static_cast<int32_t*>(osk::ListElementAddress(visibleScreens, i)) == screenIndex)
            return true;
    }
    return false;
}

OSK_DEFINE_CLASS(ScreenPage, kGameImageName, kGameNamespace)
{
    d.Serializable();
    OSK_FIELD(name);
    OSK_FIELD(visibleScreens, osk::TypeIs(&IntListClass));
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_METHOD(Lists, "screenIndex");
}
} // namespace Game
