/*
 * Covers both ends of a structure purchase: PayWithSavings takes the money, and PlaceOrRefund
 * later places the structure or returns its cost.
 */
#include "Game/Battle/StructurePurchase.h"
#include <algorithm>
#include <cstdint>
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "ScriptApi/CoreModule/Component.h"
#include "ScriptApi/CoreModule/Object.h"

namespace Game
{
namespace te = TevraEngine;

bool PayWithSavings(SideResources* economy, int32_t price, int32_t& saved)
{
    // Worked in 64 bits so the subtraction cannot overflow. Price 500 with 200 saved leaves 300
    // due and 0 saved; with 800 saved, 0 is due and 300 stay saved.
    const int64_t due = std::max<int64_t>(static_cast<int64_t>(price) - saved, 0);
    // A failed payment leaves saved untouched, so the purchase can be tried again.
    if (!te::Object::op_Implicit(economy) || !economy->TrySpend(static_cast<int32_t>(due), false))
        return false;
    saved = static_cast<int32_t>(std::max<int64_t>(static_cast<int64_t>(saved) - price, 0));
    return true;
}

bool IsSiteUsable(BuildSite* site, osk::String* tag)
{
    return te::Object::op_Implicit(site) && tag != nullptr && osk::StringEquals(te::Component::get_tag(site), tag) &&
           site->IsFree();
}

bool PlaceOrRefund(osk::String* tag, BuildSite* site, TunedBehaviour* prefab, UnitFactory* factory,
                   SideResources* economy)
{
    // Without a prefab the cost is unknown, so nothing is refunded.
    if (!te::Object::op_Implicit(prefab))
        return false;
    // SpawnUnit stands last, so it runs only once site and factory have passed.
    if (IsSiteUsable(site, tag) && te::Object::op_Implicit(factory) &&
        factory->SpawnUnit(prefab->productId, site, 0))
        return true;
    if (te::Object::op_Implicit(economy))
        economy->Add(prefab->cost);
    return false;
}
} // namespace Game
