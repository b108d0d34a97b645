/*
 * Passes texts, cost, level and preview on to whichever parts the card has, and a part that is not
 * set is skipped. Between calls the card itself remembers the marked flag and the current preview;
 * texts and pip values live in the parts. Show combines its argument with that flag, so a mark set
 * while the card is hidden is still right when it appears.
 */
#include "Game/Interface/Cards/InfoCard.h"
#include "Game/Interface/Elements/ElementParts.h"
#include "Game/Interface/Cards/SlotCard.h"
#include "Game/Units/Common/GameImage.h"
#include "Game/Units/Common/PatternText.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "ScriptApi/CoreModule/Object.h"

namespace Game
{
namespace te = TevraEngine;

void InfoCard::Ctor()
{
    te::ScriptBehaviour::Ctor(this);
}

void InfoCard::SetName(osk::String* text)
{
    if (te::Object::op_Implicit(nameLabel.Get()))
        nameLabel->SetText(text);
}

void InfoCard::SetNote(osk::String* text)
{
    if (te::Object::op_Implicit(noteLabel.Get()))
        noteLabel->SetText(text);
}

void InfoCard::SetNoteColoured(osk::String* text, te::Color colour)
{
    if (!te::Object::op_Implicit(noteLabel.Get()))
        return;
    noteLabel->SetText(text);
    noteLabel->SetColour(colour.r, colour.g, colour.b, colour.a);
}

void InfoCard::SetCost(int32_t cost)
{
    // A cost of 250 goes through the pattern, while 0 or -5 never reaches it and gives the fixed
    // text. When no text comes back, the label keeps what it showed before.
    osk::String* text = cost <= 0 ? osk::NewString(kFreeText)
                                  : FillPattern(this, "InfoCard", osk::NewString(SlotCard::kCostFormat), cost);
    if (text != nullptr && te::Object::op_Implicit(costLabel.Get()))
        costLabel->SetText(text);
}

void InfoCard::Show(bool visible)
{
    // With visible true, exactly one of the idle and marked art is on; with false, both are off.
    ShowIfPresent(idleArt, visible && !marked);
    ShowIfPresent(markedArt, visible && marked);
    // Off in both cases, so a card hidden in mid-press does not come back looking pressed.
    ShowIfPresent(pressedArt, false);
    ShowIfPresent(frameArt, visible);
    if (te::Object::op_Implicit(preview.Get()))
        osk::CallVirtual<&BehaviourBase::SetActive>(preview.Get(), visible);
    ShowIfPresent(levelPips, visible);
    ShowIfPresent(nameLabel, visible);
    ShowIfPresent(noteLabel, visible);
    ShowIfPresent(costLabel, visible);
}

void InfoCard::SetPressed(bool pressed)
{
    ShowIfPresent(idleArt, !pressed);
    ShowIfPresent(pressedArt, pressed);
}

void InfoCard::SetMarked(bool value)
{
    marked = value;
    ShowIfPresent(idleArt, !value);
    ShowIfPresent(markedArt, value);
}

void InfoCard::SetLevel(int32_t level)
{
    // The negative case leaves the stored pip value alone. A level of 0 or more only sets the
    // value and does not make hidden pips visible; Show does that.
    if (level < 0)
    {
        ShowIfPresent(levelPips, false);
        return;
    }
    if (te::Object::op_Implicit(levelPips.Get()))
        levelPips->SetValue(level);
}

void InfoCard::SetPreview(PreviewModel* model)
{
    te::Transform* own = te::Component::get_transform(this);
    // The offset follows the card's own up direction, not the world's: an upright card at height
    // 10 puts the model at 26, and a tilted card carries it along the tilt.
    const te::Vector3 above = te::Vector3::op_Addition(
        te::Transform::get_position(own), te::Vector3::op_Multiply(te::Transform::get_up(own), kPreviewHeight));
    // The result has to be stored, since Show and the next swap act on this field. A model that is
    // already current is not posed again, even if the card has moved since.
    preview = SwapPreview(preview, model, above, te::Transform::get_rotation(own));
}

OSK_DEFINE_CLASS(InfoCard, kGameImageName, kGameNamespace)
{
    OSK_FIELD(idleArt);
    OSK_FIELD(pressedArt);
    OSK_FIELD(markedArt);
    OSK_FIELD(frameArt);
    OSK_FIELD(nameLabel);
    OSK_FIELD(costLabel);
    OSK_FIELD(noteLabel);
    OSK_FIELD(levelPips);
    OSK_FIELD(preview);
    OSK_FIELD(marked);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_METHOD(SetName, "text");
    OSK_METHOD(SetNote, "text");
    OSK_METHOD(SetNoteColoured, "text", "colour");
    OSK_METHOD(SetCost, "cost");
    OSK_METHOD(Show, "visible");
    OSK_METHOD(SetPressed, "pressed");
    OSK_METHOD(SetMarked, "value");
    OSK_METHOD(SetLevel, "level");
    OSK_METHOD(SetPreview, "model");
}
} // namespace Game
