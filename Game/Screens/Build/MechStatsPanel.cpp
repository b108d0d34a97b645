/*
 * Passes the numbers worked out by the build screen on to pip bars and text labels. The panel
 * keeps no values of its own, so each setter must be called again whenever the chosen pair
 * changes. A bar or label missing from the scene is skipped, and the rest still update.
 */
#include "Game/Screens/Build/MechStatsPanel.h"
#include "Game/Units/Common/GameImage.h"
#include "Game/Units/Common/PatternText.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "ScriptApi/CoreModule/Object.h"

namespace Game
{
namespace te = TevraEngine;

namespace
{
void Light(UiPipBar* bar, int32_t value)
{
    if (te::Object::op_Implicit(bar))
        bar->SetValue(value);
}

// Puts the value into the pattern, so 4 with kSupplyFormat reads "4 supply". When FillPattern
// gives null, the label keeps its previous text.
void Fill(MechStatsPanel* panel, UiLabel* label, const char* pattern, int32_t value)
{
    if (!te::Object::op_Implicit(label))
        return;
    if (osk::String* text = FillPattern(panel, "MechStatsPanel", osk::NewString(pattern), value))
        label->SetText(text);
}
} // namespace

void MechStatsPanel::Ctor()
{
    te::ScriptBehaviour::Ctor(this);
}

void MechStatsPanel::SetFirstStat1(int32_t value)
{
    Light(firstStat1Bar, value);
}

void MechStatsPanel::SetSecondStat(int32_t value)
{
    Light(secondStatBar, value);
}

void MechStatsPanel::SetFirstStat2(int32_t value)
{
    Light(firstStat2Bar, value);
}

void MechStatsPanel::SetCost(int32_t cost)
{
    Fill(this, costLabel, kMoneyFormat, cost);
}

void MechStatsPanel::SetSupply(int32_t supply)
{
    Fill(this, supplyLabel, kSupplyFormat, supply);
}

OSK_DEFINE_CLASS(MechStatsPanel, kGameImageName, kGameNamespace)
{
    OSK_FIELD(firstStat1Bar);
    OSK_FIELD(secondStatBar);
    OSK_FIELD(firstStat2Bar);
    OSK_FIELD(costLabel);
    OSK_FIELD(supplyLabel);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_METHOD(SetFirstStat1, "value");
    OSK_METHOD(SetSecondStat, "value");
    OSK_METHOD(SetFirstStat2, "value");
    OSK_METHOD(SetCost, "cost");
    OSK_METHOD(SetSupply, "supply");
}
} // namespace Game
