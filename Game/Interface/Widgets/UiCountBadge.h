#pragma once
// Game.UiCountBadge: a number beside an icon.
#include <cstdint>
#include "Game/Interface/Meshes/UiImage.h"
#include "Game/Interface/Text/UiLabel.h"
#include "Game/Units/Common/BehaviourBase.h"

namespace Game
{
struct UiCountBadge : BehaviourBase
{
    OSK_CLASS(BehaviourBase);

    osk::Ref<UiLabel> valueLabel;
    osk::Ref<UiImage> icon;

    // The label shows the decimal text of value.
    void SetValue(int32_t value);
    void SetIcon(TevraEngine::Texture* texture);
};
} // namespace Game
