#pragma once
// Game.TutorialPanel: the panel the tutorial talks through. It has a label for each kind of text
// (a message, a counter, a hint) and a switch of pages: 0 shows nothing, 1 the message, 2 the
// counter, 3 the hint. A missing label or switch is skipped.
#include <cstdint>
#include "Game/Interface/Text/UiLabel.h"
#include "Game/Interface/Elements/UiSwitch.h"
#include "ScriptApi/CoreModule/ScriptBehaviour.h"

namespace Game
{
struct TutorialPanel : TevraEngine::ScriptBehaviour
{
    OSK_CLASS(TevraEngine::ScriptBehaviour);

    static constexpr int32_t kNoPage = 0;
    static constexpr int32_t kMessagePage = 1;
    static constexpr int32_t kCounterPage = 2;
    static constexpr int32_t kHintPage = 3;

    osk::Ref<UiLabel> messageLabel;
    osk::Ref<UiLabel> counterLabel;
    osk::Ref<UiLabel> hintLabel;
    osk::Ref<UiSwitch> pages;

    void SetMessage(osk::String* text);
    void SetCounter(osk::String* text);
    void SetHint(osk::String* text);
    void ShowPage(int32_t index);
};
} // namespace Game
