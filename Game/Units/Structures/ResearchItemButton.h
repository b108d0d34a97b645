#pragma once
// Game.ResearchItemButton: the face of one research or unlock entry in the build screens: a
// name, a status line, a normal and a selected look, and one extra element. It shows a research
// record's state in text, colour and brightness: done entries bright with a green status, others
// dimmed, in progress with their percent in yellow, not started in red.
#include "Game/Interface/Elements/UiElement.h"
#include "Game/Interface/Text/UiLabel.h"
#include "Game/Units/Structures/ResearchRecord.h"
#include "ScriptApi/CoreModule/Color.h"
#include "ScriptApi/CoreModule/ScriptBehaviour.h"

namespace Game
{
struct ResearchItemButton : TevraEngine::ScriptBehaviour
{
    OSK_CLASS(TevraEngine::ScriptBehaviour);

    static constexpr const char* kDoneText = "Done";
    static constexpr const char* kNotStartedText = "Not started";
    static constexpr const char* kProgressPattern = "{0}%";
    static constexpr TevraEngine::Color kInProgressColour{1.0f, 1.0f, 0.6f, 1.0f};
    static constexpr TevraEngine::Color kDoneColour{0.6f, 1.0f, 0.6f, 1.0f};
    static constexpr TevraEngine::Color kNotStartedColour{1.0f, 0.6f, 0.6f, 1.0f};
    // The name's alpha of an entry that is not done.
    static constexpr float kDimmedAlpha = 0.4f;

    osk::Ref<UiElement> normalLook;
    osk::Ref<UiElement> selectedLook;
    osk::Ref<UiElement> extraElement;
    osk::Ref<UiLabel> nameLabel;
    osk::Ref<UiLabel> statusLabel;
    bool selected;

    void SetName(osk::String* text);
    void SetStatusText(osk::String* text);
    // Shows the look of the selection, the labels and the extra element; hides them all when not
    // shown.
    void SetVisible(bool shown);
    // Swaps the looks whether or not the button is shown.
    void SetSelected(bool value);
    // A record of an unknown state changes nothing; a missing record is reported.
    void ShowResearch(ResearchRecord* record);
    // The same, a component without a record showing as not started.
    void ShowState(ResearchRecord* record);
};
} // namespace Game
