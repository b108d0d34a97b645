/*
 * Controls the visibility of two looks and a switch element, and passes selections to that switch.
 * Nothing is stored here, so each call acts on the parts at once.
 */
#include "Game/Interface/Widgets/UiSwitchBadge.h"
#include "Game/Interface/Elements/ElementParts.h"
#include "Game/Interface/Elements/MissingPart.h"
#include "Game/Units/Common/GameImage.h"
#include "ScriptApi/CoreModule/Object.h"

namespace Game
{
namespace te = TevraEngine;

namespace
{
constexpr const char* kKind = "UiSwitchBadge";
} // namespace

void UiSwitchBadge::Show(bool visible)
{
    ShowPart(this, kKind, "first", first, visible);
    // A highlight does not survive Show, so SetHighlighted(true) has to follow it.
    ShowPart(this, kKind, "second", second, false);
    ShowPart(this, kKind, "switch", switchElement, visible);
}

// Always leaves one look shown, even after Show(false).
void UiSwitchBadge::SetHighlighted(bool highlighted)
{
    ShowPart(this, kKind, "first", first, !highlighted);
    ShowPart(this, kKind, "second", second, highlighted);
}

void UiSwitchBadge::Select(int32_t index)
{
    if (te::Object::op_Implicit(switchElement))
    {
        switchElement->Select(index);
        return;
    }
    ReportMissingPart(this, kKind, "switch to select on; it is skipped");
}

OSK_DEFINE_CLASS(UiSwitchBadge, kGameImageName, kGameNamespace)
{
    OSK_FIELD(first);
    OSK_FIELD(second);
    // Registered by hand because switch is a C++ keyword and cannot be the member's name.
    d.Field("switch", &UiSwitchBadge::switchElement);
    OSK_METHOD(Show, "visible");
    OSK_METHOD(SetHighlighted, "highlighted");
    OSK_METHOD(Select, "index");
}
} // namespace Game
