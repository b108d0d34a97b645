#pragma once
// Game.RankCard: the card that shows a player's standing: a number (the rating) and a picture
// (the rank insignia).
#include <cstdint>
#include "Game/Interface/Elements/UiElement.h"
#include "Game/Interface/Meshes/UiImage.h"
#include "Game/Interface/Text/UiLabel.h"
#include "ScriptApi/CoreModule/Texture.h"

namespace Game
{
struct RankCard : UiElement
{
    OSK_CLASS(UiElement);

    osk::Ref<UiLabel> numberLabel;
    osk::Ref<UiImage> image;

    // Shows the number as a plain decimal; nothing without a label.
    void SetNumber(int32_t number);
    // Nothing without an image.
    void SetImage(TevraEngine::Texture* texture);
};
} // namespace Game
