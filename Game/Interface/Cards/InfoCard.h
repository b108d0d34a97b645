#pragma once
// Game.InfoCard: a product card of the other screens: art for idle, pressed and marked, a frame,
// name, note (which may be coloured) and cost labels, level pips, and the spinning preview
// model, which stands 16 units above the card. A cost of 0 or less reads as free.
#include <cstdint>
#include "Game/Interface/Cards/PreviewModel.h"
#include "Game/Interface/Text/UiLabel.h"
#include "Game/Interface/Widgets/UiPipBar.h"
#include "ScriptApi/CoreModule/Color.h"

namespace Game
{
struct InfoCard : TevraEngine::ScriptBehaviour
{
    OSK_CLASS(TevraEngine::ScriptBehaviour);

    static constexpr const char* kFreeText = "Free";
    static constexpr float kPreviewHeight = 16.0f;

    osk::Ref<UiElement> idleArt;
    osk::Ref<UiElement> pressedArt;
    osk::Ref<UiElement> markedArt;
    osk::Ref<UiElement> frameArt;
    osk::Ref<UiLabel> nameLabel;
    osk::Ref<UiLabel> costLabel;
    osk::Ref<UiLabel> noteLabel;
    osk::Ref<UiPipBar> levelPips;
    osk::Ref<PreviewModel> preview; // or none
    bool marked;

    void Ctor();
    void SetName(osk::String* text);
    void SetNote(osk::String* text);
    void SetNoteColoured(osk::String* text, TevraEngine::Color colour);
    void SetCost(int32_t cost);
    void Show(bool visible);
    void SetPressed(bool pressed);
    // Swaps the idle and marked art whether or not the card is shown.
    void SetMarked(bool value);
    // A negative level hides the pips.
    void SetLevel(int32_t level);
    void SetPreview(PreviewModel* model);
};
} // namespace Game
