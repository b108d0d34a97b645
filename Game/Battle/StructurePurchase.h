#pragma once
// The last step every structure-buying bot module shares: when the module's timed task finishes,
// the paid-for structure goes onto the chosen site if the site is still the module's side's and
// free; otherwise the whole price goes back to the side, so a lost site never loses money.
#include "Game/Screens/SideResources.h"
#include "Game/Units/BuildSite.h"
#include "Game/Units/TunedBehaviour.h"
#include "Game/Units/UnitFactory.h"

namespace Game
{
// Pays the price less the savings; true when paid. Savings beyond the price stay saved for the
// next purchase instead of being lost, and never make the payment negative.
bool PayWithSavings(SideResources* economy, int32_t price, int32_t& saved);
// Whether the site still takes a structure of the side of tag: present, carrying the tag and free.
bool IsSiteUsable(BuildSite* site, osk::String* tag);
// Places the prefab's product on the site through the factory or refunds its full cost; true when
// placed. A factory that refuses the site refunds too.
bool PlaceOrRefund(osk::String* tag, BuildSite* site, TunedBehaviour* prefab, UnitFactory* factory,
                   SideResources* economy);
} // namespace Game
