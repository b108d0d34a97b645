#pragma once
// Game.TextListScreen: a page with a title and a column of text lines.
#include <cstdint>
#include "Game/Interface/Text/UiLabel.h"
#include "Game/Interface/Elements/UiScreen.h"

namespace Game
{
struct TextListScreen : UiScreen
{
    OSK_CLASS(UiScreen);

    osk::Ref<UiLabel> titleLabel;
    osk::Ref<osk::Array> lineLabels; // UiLabel[]

    void Ctor();
    void SetTitle(osk::String* text);
    // A line outside the labels is ignored.
    void SetLine(int32_t index, osk::String* text);
};
} // namespace Game
