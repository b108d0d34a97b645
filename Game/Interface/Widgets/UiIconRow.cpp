/*
 * Lays out and highlights an array of pips. SetCount decides which are visible and where they
 * stand, and Highlight decides which one is on; neither undoes the other.
 */
#include "Game/Interface/Widgets/UiIconRow.h"
#include "Game/Interface/Widgets/UiPipBar.h"
#include "Game/Units/Common/GameImage.h"
#include "ScriptApi/CoreModule/Object.h"

namespace Game
{
namespace te = TevraEngine;

void UiIconRow::SetCount(int32_t shownCount)
{
    count = shownCount;
    if (icons == nullptr)
        return;
    UiPip** icon = osk::ArrayElements<UiPip*>(icons);
    // Half the row's width to the left of the origin: with spacing 10 and 3 icons this is -10,
    // giving -10, 0 and 10. With a count of 0 no icon is shown, so the result goes unused.
    const float first = -spacing * static_cast<float>(shownCount - 1) * 0.5f;
    for (int64_t i = 0; i < static_cast<int64_t>(icons->length); ++i)
    {
        if (te::Object::op_Equality(icon[i], nullptr))
            continue;
        const bool shown = i < shownCount;
        osk::CallVirtual<&UiElement::SetVisible>(static_cast<UiElement*>(icon[i]), shown);
        if (shown)
            icon[i]->SetLocalPosition(te::Vector3{first + spacing * static_cast<float>(i), 0.0f, 0.0f});
    }
}

// Hidden icons are set too: UiPip stores the value and shows it once visible. An index outside the
// array, such as -1, turns them all off.
void UiIconRow::Highlight(int32_t index)
{
    if (icons == nullptr)
        return;
    UiPip** icon = osk::ArrayElements<UiPip*>(icons);
    for (int64_t i = 0; i < static_cast<int64_t>(icons->length); ++i)
    {
        if (te::Object::op_Inequality(icon[i], nullptr))
            icon[i]->SetOn(i == index);
    }
}

OSK_DEFINE_CLASS(UiIconRow, kGameImageName, kGameNamespace)
{
    OSK_FIELD(icons, osk::TypeIs(&PipArrayClass));
    OSK_FIELD(spacing);
    OSK_FIELD(count);
    OSK_METHOD(SetCount, "shownCount");
    OSK_METHOD(Highlight, "index");
}
} // namespace Game
