#pragma once
// Game.UiLabelledOptionSelector: an option selector whose frame is a label: it shows exactly one
// of three option elements and its label while shown, keeps the selection while hidden, and
// carries a text.
#include <cstdint>
#include "Game/Interface/Elements/UiElement.h"
#include "Game/Interface/Text/UiLabel.h"
#include "Game/Units/Common/BehaviourBase.h"

namespace Game
{
struct UiLabelledOptionSelector : BehaviourBase
{
    OSK_CLASS(BehaviourBase);

    // What GetText answers when there is no label.
    static constexpr const char* kNoLabelText = "";

    osk::Ref<UiLabel> label;
    osk::Ref<osk::Array> options; // UiElement[3], the entries set in the scene
    int32_t selected;
    bool shown;

    void Ctor();
    // Nothing without a label.
    void SetText(osk::String* text);
    osk::String* GetText();
    void Select(int32_t index);
    // The same as Select, for callers that pick an option by its number.
    void SelectOption(int32_t index);
    void SetShown(bool value);
    // Option 2 when set, 0 when not.
    void SelectFromFlag(bool flag);
};
} // namespace Game
