#pragma once
// Game.SlotCard: the look of a build-slot button: background art for idle, pressed and blocked
// (unavailable, or taken: the product exists already), a frame, the product's name, cost, level
// badge and pips, a note shown at level 0, and the product's spinning preview model.
#include <cstdint>
#include "Game/Interface/Widgets/ButtonLook.h"
#include "Game/Interface/Cards/PreviewModel.h"
#include "Game/Interface/Text/UiLabel.h"
#include "Game/Interface/Widgets/UiPipBar.h"
#include "Game/Interface/Elements/UiSwitch.h"

namespace Game
{
struct SlotCard : ButtonLook
{
    OSK_CLASS(ButtonLook);

    static constexpr const char* kCostFormat = "{0}";

    osk::Ref<UiElement> idleArt;
    osk::Ref<UiElement> pressedArt;
    osk::Ref<UiElement> blockedArt;
    osk::Ref<UiElement> frameArt;
    osk::Ref<UiLabel> nameLabel;
    osk::Ref<UiLabel> costLabel;
    osk::Ref<UiPipBar> levelPips;
    osk::Ref<UiSwitch> levelSwitch; // one child per level
    osk::Ref<UiLabel> noteLabel;
    osk::Ref<PreviewModel> preview; // or none
    int32_t level;
    bool unavailable;
    bool taken;

    void Ctor();
    void SetName(osk::String* text);
    void SetNote(osk::String* text);
    void SetCost(int32_t cost);
    // Overrides of ButtonLook.
    void SetPressed(bool pressed);
    void SetVisible(bool visible);
    void SetDisabled(bool disabled);
    void SetSelected(bool selected);
    // The badge shows the level; level 0 shows the note instead of the pips, a negative level
    // neither.
    void SetLevel(int32_t value, int32_t pips);
    void SetPreview(PreviewModel* model);
    // The idle or blocked art by the two flags.
    void ShowBackground();
};
} // namespace Game
