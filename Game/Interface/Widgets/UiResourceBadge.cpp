/*
 * Passes a title, texture and amount to the badge's parts and controls which parts are visible and
 * how deep the plain back lies. Show is the full refresh: it sets every part, then applies the
 * stored mode on top. SetHighlighted and SetMode change only their own parts and do not check
 * whether the badge is shown.
 */
#include "Game/Interface/Widgets/UiResourceBadge.h"
#include <string>
#include "Game/Interface/Elements/ElementParts.h"
#include "Game/Interface/Elements/MissingPart.h"
#include "Game/Units/Common/GameImage.h"
#include "ScriptApi/CoreModule/Object.h"

namespace Game
{
namespace te = TevraEngine;

namespace
{
constexpr const char* kKind = "UiResourceBadge";
// The plain back's depth behind and in front of the badge's other parts.
constexpr int32_t kBackDepthBehind = -10;
constexpr int32_t kBackDepthInFront = 10;
} // namespace

void UiResourceBadge::SetTitle(osk::String* text)
{
    if (te::Object::op_Implicit(title))
        title->SetText(text);
    else
        ReportMissingPart(this, kKind, "title to write on; it is skipped");
}

void UiResourceBadge::SetIcon(te::Texture* texture)
{
    if (te::Object::op_Implicit(icon))
        icon->SetTexture(texture);
    else
        ReportMissingPart(this, kKind, "icon to set the texture of; it is skipped");
}

void UiResourceBadge::SetAmount(int32_t value)
{
    if (te::Object::op_Implicit(amount))
        amount->SetValue(value);
    else
        ReportMissingPart(this, kKind, "amount to show " + std::to_string(value) + " on; it is skipped");
}

void UiResourceBadge::SetHighlighted(bool highlighted)
{
    ShowPart(this, kKind, "backElement", backElement, !highlighted);
    ShowPart(this, kKind, "frontElement", frontElement, highlighted);
}

void UiResourceBadge::Show(bool visible)
{
    ShowPart(this, kKind, "icon", icon, visible);
    ShowPart(this, kKind, "title", title, visible);
    // Must run before SetMode below, which hides the amount again in mode 2.
    ShowAmount(visible);
    ShowIfPresent(extra, visible);
    if (visible)
    {
        // Showing the badge always returns it to the plain back, so a highlight has to be set
        // after Show.
        SetHighlighted(false);
        SetMode(mode);
        return;
    }
    // Both backs are hidden directly, since SetHighlighted always leaves one of them shown.
    ShowPart(this, kKind, "backElement", backElement, false);
    ShowPart(this, kKind, "frontElement", frontElement, false);
}

void UiResourceBadge::SetMode(int32_t value)
{
    // Stored even when the badge is hidden or the value is out of range, because Show applies it
    // again. With a value of 3 the depth and the amount stay as they were.
    mode = value;
    if (value < 0 || value > 2)
        return;
    if (!te::Object::op_Implicit(backElement))
        ReportMissingPart(this, kKind, "backElement to arrange; it is skipped");
    else
        backElement->SetDepth(value == 0 ? kBackDepthBehind : kBackDepthInFront);
    // Modes 0 and 1 do not bring the amount back: after a change from 2 to 0 it stays hidden until
    // the next Show(true).
    if (value == 2)
        ShowAmount(false);
}

void UiResourceBadge::ShowAmount(bool visible)
{
    if (!te::Object::op_Implicit(amount))
    {
        ReportMissingPart(this, kKind, std::string("amount to ") + (visible ? "show" : "hide") + "; it is skipped");
        return;
    }
    // The amount is shown and hidden as its label.
    ShowPart(amount, "ValueLabel", "label", amount->label, visible);
}

OSK_DEFINE_CLASS(UiResourceBadge, kGameImageName, kGameNamespace)
{
    OSK_FIELD(backElement);
    OSK_FIELD(frontElement);
    OSK_FIELD(icon);
    OSK_FIELD(title);
    OSK_FIELD(extra);
    OSK_FIELD(amount);
    OSK_FIELD(mode);
    OSK_METHOD(SetTitle, "text");
    OSK_METHOD(SetIcon, "texture");
    OSK_METHOD(SetAmount, "value");
    OSK_METHOD(SetHighlighted, "highlighted");
    OSK_METHOD(Show, "visible");
    OSK_METHOD(SetMode, "value");
}
} // namespace Game
