/*
 * Draws a build slot from three remembered values: the level and the unavailable and taken flags.
 * The setters update a value and the parts that depend on it, and SetVisible rebuilds the whole
 * card from them, so hiding loses nothing. Setters do not check whether the card is visible, so a
 * card meant to stay hidden needs SetVisible(false) as the last call.
 */
#include "Game/Interface/Cards/SlotCard.h"
#include "Game/Interface/Elements/ElementParts.h"
#include "Game/Units/Common/GameImage.h"
#include "Game/Units/Common/PatternText.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "ScriptApi/CoreModule/Object.h"

namespace Game
{
namespace te = TevraEngine;

void SlotCard::Ctor()
{
    ButtonLook::Ctor();
}

void SlotCard::SetName(osk::String* text)
{
    if (te::Object::op_Implicit(nameLabel.Get()))
        nameLabel->SetText(text);
}

void SlotCard::SetNote(osk::String* text)
{
    if (te::Object::op_Implicit(noteLabel.Get()))
        noteLabel->SetText(text);
}

void SlotCard::SetCost(int32_t cost)
{
    // Unlike InfoCard, a cost of 0 goes through the pattern as a number. A null result leaves the
    // old text in place.
    osk::String* text = FillPattern(this, "SlotCard", osk::NewString(kCostFormat), cost);
    if (text != nullptr && te::Object::op_Implicit(costLabel.Get()))
        costLabel->SetText(text);
}

void SlotCard::SetPressed(bool pressed)
{
    ShowIfPresent(idleArt, !pressed);
    ShowIfPresent(pressedArt, pressed);
}

void SlotCard::ShowBackground()
{
    // The two conditions are opposites, so exactly one background is on: either flag alone is
    // enough for the blocked art.
    ShowIfPresent(idleArt, !unavailable && !taken);
    ShowIfPresent(blockedArt, unavailable || taken);
}

void SlotCard::SetVisible(bool visible)
{
    ShowIfPresent(idleArt, visible && !unavailable && !taken);
    ShowIfPresent(blockedArt, visible && (unavailable || taken));
    ShowIfPresent(pressedArt, false);
    ShowIfPresent(frameArt, visible);
    ShowIfPresent(nameLabel, visible);
    // A taken product cannot be bought again, so its cost stays hidden even on a visible card.
    ShowIfPresent(costLabel, visible && !taken);
    if (te::Object::op_Implicit(preview.Get()))
        osk::CallVirtual<&BehaviourBase::SetActive>(preview.Get(), visible);
    if (visible)
    {
        // The pips keep the count last shown: showing the card again must not empty them.
        SetLevel(level, te::Object::op_Implicit(levelPips.Get()) ? levelPips->value : 0);
        return;
    }
    // Hiding cannot go through SetLevel, which turns the badge on for every value, so the three
    // level parts are switched off directly.
    ShowIfPresent(levelSwitch, false);
    ShowIfPresent(levelPips, false);
    ShowIfPresent(noteLabel, false);
}

void SlotCard::SetDisabled(bool disabled)
{
    unavailable = disabled;
    ShowBackground();
    // A taken product keeps its normal colours even when unavailable, because it already stands.
    // This reads the taken flag, so when both flags change, SetSelected has to come before
    // SetDisabled.
    if (te::Object::op_Implicit(preview.Get()))
        preview->SetGreyed(unavailable && !taken);
}

void SlotCard::SetSelected(bool selected)
{
    // Leaves the preview's grey state as it is; SetDisabled works that out.
    taken = selected;
    ShowIfPresent(costLabel, !taken);
    ShowBackground();
}

// Level 2 with 3 pips selects badge 2, fills 3 pips and hides the note. Level 0 shows the note and
// hides the pips, and level -1 hides both; in these two cases the pips argument is ignored and the
// bar keeps its old value.
void SlotCard::SetLevel(int32_t value, int32_t pips)
{
    level = value;
    if (te::Object::op_Implicit(levelSwitch.Get()))
    {
        levelSwitch->Select(value);
        osk::CallVirtual<&UiElement::SetVisible>(levelSwitch.Get(), true);
    }
    ShowIfPresent(noteLabel, value == 0);
    if (value > 0 && te::Object::op_Implicit(levelPips.Get()))
        levelPips->SetValue(pips);
    ShowIfPresent(levelPips, value > 0);
}

void SlotCard::SetPreview(PreviewModel* model)
{
    te::Transform* own = te::Component::get_transform(this);
    // The model stands at the card's own position, without the height offset InfoCard adds.
    preview = SwapPreview(preview, model, te::Transform::get_position(own), te::Transform::get_rotation(own));
}

OSK_DEFINE_CLASS(SlotCard, kGameImageName, kGameNamespace)
{
    OSK_FIELD(idleArt);
    OSK_FIELD(pressedArt);
    OSK_FIELD(blockedArt);
    OSK_FIELD(frameArt);
    OSK_FIELD(nameLabel);
    OSK_FIELD(costLabel);
    OSK_FIELD(levelPips);
    OSK_FIELD(levelSwitch);
    OSK_FIELD(noteLabel);
    OSK_FIELD(preview);
    OSK_FIELD(level);
    OSK_FIELD(unavailable);
    OSK_FIELD(taken);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_METHOD(SetName, "text");
    OSK_METHOD(SetNote, "text");
    OSK_METHOD(SetCost, "cost");
    OSK_METHOD(SetPressed, "pressed", osk::kVirtual);
    OSK_METHOD(SetDisabled, "disabled", osk::kVirtual);
    OSK_METHOD(SetVisible, "visible", osk::kVirtual);
    OSK_METHOD(SetSelected, "selected", osk::kVirtual);
    OSK_METHOD(SetLevel, "value", "pips");
    OSK_METHOD(SetPreview, "model");
    OSK_METHOD(ShowBackground);
}
} // namespace Game
