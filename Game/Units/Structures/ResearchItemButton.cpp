/*
 * Writes an entry's name, status and selection onto its labels and looks, passing over parts that
 * are absent. ShowState is the way in for an entry that may have no record; it hands an existing
 * one to ShowResearch, which picks the text, the colour and the name's brightness from the
 * record's state. Selection runs separately: SetSelected stores it, and SetVisible reads it back
 * to choose the look.
 */
#include "Game/Units/Structures/ResearchItemButton.h"
#include "Game/Interface/Elements/ElementParts.h"
#include "Game/Interface/Elements/MissingPart.h"
#include "Game/Units/Common/GameImage.h"
#include "Game/Units/Common/PatternText.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "ScriptApi/CoreModule/Object.h"

namespace Game
{
namespace te = TevraEngine;

namespace
{
constexpr const char* kKind = "ResearchItemButton";

// The label when present; a missing one is reported as the part it is.
UiLabel* Label(ResearchItemButton* button, UiLabel* label, const char* part)
{
    if (te::Object::op_Implicit(label))
        return label;
    // The null return makes the caller skip its step, so one absent label does not keep the other
    // from being updated.
    ReportMissingPart(button, kKind, std::string(part) + "; it is skipped");
    return nullptr;
}

void ShowStatus(ResearchItemButton* button, osk::String* text, te::Color colour)
{
    if (UiLabel* status = Label(button, button->statusLabel, "statusLabel"))
    {
        if (text != nullptr)
            status->SetText(text);
        status->SetColour(colour.r, colour.g, colour.b, colour.a);
    }
}

// Fades the name alone: the status colours have alpha 1.0, so the status keeps its full strength
// beside a name at 0.4.
void SetNameAlpha(ResearchItemButton* button, float alpha)
{
    if (UiLabel* name = Label(button, button->nameLabel, "nameLabel"))
        name->SetAlpha(alpha);
}
} // namespace

void ResearchItemButton::SetName(osk::String* text)
{
    if (UiLabel* name = Label(this, nameLabel, "nameLabel"))
        name->SetText(text);
}

void ResearchItemButton::SetStatusText(osk::String* text)
{
    if (UiLabel* status = Label(this, statusLabel, "statusLabel"))
        status->SetText(text);
}

void ResearchItemButton::SetVisible(bool shown)
{
    // At most one look is switched on: shown and selected gives normalLook off and selectedLook
    // on, and shown false turns both off.
    ShowPart(this, kKind, "normalLook", normalLook, shown && !selected);
    ShowPart(this, kKind, "selectedLook", selectedLook, shown && selected);
    ShowPart(this, kKind, "nameLabel", nameLabel, shown);
    ShowPart(this, kKind, "statusLabel", statusLabel, shown);
    ShowPart(this, kKind, "extraElement", extraElement, shown);
}

void ResearchItemButton::SetSelected(bool value)
{
    // Stored so that a later SetVisible(true) brings back the right look.
    selected = value;
    ShowPart(this, kKind, "normalLook", normalLook, !value);
    ShowPart(this, kKind, "selectedLook", selectedLook, value);
}

void ResearchItemButton::ShowResearch(ResearchRecord* record)
{
    if (record == nullptr)
    {
        ReportMissingPart(this, kKind, "research record to show; it is skipped");
        return;
    }
    switch (record->state)
    {
    case ResearchState::Done:
        ShowStatus(this, osk::NewString(kDoneText), kDoneColour);
        SetNameAlpha(this, 1.0f);
        break;
    // With a progress of 40 the pattern reads 40%.
    case ResearchState::InProgress:
        // A pattern that cannot take the percent leaves the text, but the colour still tells.
        ShowStatus(this, FillPattern(this, kKind, osk::NewString(kProgressPattern), record->progress),
                   kInProgressColour);
        SetNameAlpha(this, kDimmedAlpha);
        break;
    case ResearchState::NotStarted:
        ShowStatus(this, osk::NewString(kNotStartedText), kNotStartedColour);
        SetNameAlpha(this, kDimmedAlpha);
        break;
    }
}

void ResearchItemButton::ShowState(ResearchRecord* record)
{
    // Null is dealt with here because ShowResearch would report it as missing instead of showing
    // the entry as not started.
    if (record != nullptr)
    {
        ShowResearch(record);
        return;
    }
    ShowStatus(this, osk::NewString(kNotStartedText), kNotStartedColour);
    SetNameAlpha(this, kDimmedAlpha);
}

OSK_DEFINE_CLASS(ResearchItemButton, kGameImageName, kGameNamespace)
{
    OSK_FIELD(normalLook);
    OSK_FIELD(selectedLook);
    OSK_FIELD(extraElement);
    OSK_FIELD(nameLabel);
    OSK_FIELD(statusLabel);
    OSK_FIELD(selected);
    OSK_METHOD(SetName, "text");
    OSK_METHOD(SetStatusText, "text");
    OSK_METHOD(SetVisible, "shown");
    OSK_METHOD(SetSelected, "value");
    OSK_METHOD(ShowResearch, "record");
    OSK_METHOD(ShowState, "record");
}
} // namespace Game
