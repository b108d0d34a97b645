/*
 * Keeps two flags and, whenever either is set, works out the visibility of both elements again, so
 * at most one is asked to show.
 */
#include "Game/Interface/Widgets/UiToggleIcon.h"
#include "Game/Interface/Elements/ElementParts.h"
#include "Game/Units/Common/GameImage.h"

namespace Game
{
namespace
{
constexpr const char* kKind = "UiToggleIcon";
} // namespace

void UiToggleIcon::SetShown(bool value)
{
    shown = value;
    ShowParts();
}

void UiToggleIcon::SetState(bool value)
{
    state = value;
    ShowParts();
}

void UiToggleIcon::ShowParts()
{
    // With shown true and state false, the off element gets true and the on element false. With
    // shown false both get false, but state is kept for the next SetShown(true).
    ShowPart(this, kKind, "offElement", offElement, shown && !state);
    ShowPart(this, kKind, "onElement", onElement, shown && state);
}

OSK_DEFINE_CLASS(UiToggleIcon, kGameImageName, kGameNamespace)
{
    OSK_FIELD(offElement);
    OSK_FIELD(onElement);
    OSK_FIELD(state);
    OSK_FIELD(shown);
    OSK_METHOD(SetShown, "value");
    OSK_METHOD(SetState, "value");
}
} // namespace Game
