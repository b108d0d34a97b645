#pragma once
// Game.MechStatsPanel: the stats of the chosen pair of mech parts in icons (the chassis's two, the
// weapon's one), the pair's cost and the supply it needs.
#include <cstdint>
#include "Game/Interface/Text/UiLabel.h"
#include "Game/Interface/Widgets/UiPipBar.h"

namespace Game
{
struct MechStatsPanel : TevraEngine::ScriptBehaviour
{
    OSK_CLASS(TevraEngine::ScriptBehaviour);

    static constexpr const char* kMoneyFormat = "{0}";
    static constexpr const char* kSupplyFormat = "{0} supply";

    osk::Ref<UiPipBar> firstStat1Bar;
    osk::Ref<UiPipBar> secondStatBar;
    osk::Ref<UiPipBar> firstStat2Bar;
    osk::Ref<UiLabel> costLabel;
    osk::Ref<UiLabel> supplyLabel;

    void Ctor();
    void SetFirstStat1(int32_t value);
    void SetSecondStat(int32_t value);
    void SetFirstStat2(int32_t value);
    void SetCost(int32_t cost);
    void SetSupply(int32_t supply);
};
} // namespace Game
