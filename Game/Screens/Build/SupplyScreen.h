#pragma once
// Game.SupplyScreen: the HUD's supply counter: the supply in use against the supply limit, shown
// through a two-number format (in use, limit). The player's resources set the limit and follow the
// side's strength.
#include <cstdint>
#include "Game/Interface/Text/UiLabel.h"
#include "Game/Interface/Elements/UiScreen.h"

namespace Game
{
struct SupplyScreen : UiScreen
{
    OSK_CLASS(UiScreen);

    static constexpr const char* kDefaultFormat = "{0}/{1}";

    osk::Ref<UiLabel> countLabel;
    osk::Ref<osk::String> format;
    int32_t maximum;

    void Ctor();
    static SupplyScreen* Find();
    void SetMaximum(int32_t value);
    // The label shows the format with value and the maximum.
    void SetValue(int32_t value);
};
} // namespace Game
