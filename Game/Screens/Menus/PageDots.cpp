/*
 * Lights the dot at the chosen index and puts out the others. Select stores the index and updates
 * the dots, whereas SetSelectedIndex only stores it.
 */
#include "Game/Screens/Menus/PageDots.h"
#include "Game/Interface/Widgets/UiPipBar.h"
#include "Game/Units/Common/GameImage.h"
#include "ScriptApi/CoreModule/Object.h"

namespace Game
{
void PageDots::Ctor()
{
    BehaviourBase::Ctor();
}

int32_t PageDots::GetSelectedIndex()
{
    return selectedIndex;
}

void PageDots::SetSelectedIndex(int32_t index)
{
    selectedIndex = index;
}

void PageDots::Select(int32_t index)
{
    selectedIndex = index;
    for (uint64_t i = 0; dots != nullptr && i < dots->length; ++i)
    {
        UiPip* dot = osk::ArrayElements<UiPip*>(dots)[i];
        // The comparison is signed and 64 bits wide, so an index of -1 matches no dot and puts
        // them all out.
        if (TevraEngine::Object::op_Implicit(dot))
            dot->SetOn(static_cast<int64_t>(i) == index);
    }
}

OSK_DEFINE_CLASS(PageDots, kGameImageName, kGameNamespace)
{
    OSK_FIELD(dots, osk::TypeIs(&PipArrayClass));
    OSK_FIELD(selectedIndex);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_METHOD(GetSelectedIndex);
    OSK_METHOD(SetSelectedIndex, "index");
    OSK_METHOD(Select, "index");
}
} // namespace Game
