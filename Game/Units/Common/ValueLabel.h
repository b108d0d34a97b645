#pragma once
// Game.ValueLabel: a label that shows a number through a text pattern ("{0}" unless the scene
// gives another).
#include <cstdint>
#include "Game/Interface/Text/UiLabel.h"
#include "ScriptApi/CoreModule/ScriptBehaviour.h"

namespace Game
{
struct ValueLabel : TevraEngine::ScriptBehaviour
{
    OSK_CLASS(TevraEngine::ScriptBehaviour);

    static constexpr const char* kDefaultPattern = "{0}";

    osk::Ref<UiLabel> label;
    osk::Ref<osk::String> pattern;

    void Ctor();
    // The label's text becomes the pattern filled with value. A missing label or a pattern that
    // does not take the number is reported and changes nothing.
    void SetValue(int32_t value);
};
} // namespace Game
