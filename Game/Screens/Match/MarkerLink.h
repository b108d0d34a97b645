#pragma once
// What the three marked kinds of indicator target share: the manager they remember (asked for
// again while the remembered one is absent), the marker they spawn under it at start, its
// placement, and letting it go when the target leaves.
#include "Game/Screens/Match/EdgeMarker.h"
#include "Game/Screens/Match/IndicatorManager.h"

namespace Game
{
// The remembered manager, looked up again when absent; null when the scenes have none.
IndicatorManager* RememberedManager(osk::Ref<IndicatorManager>& manager);
// With a manager: spawns the marker from the prefab at the target's pose under the manager and
// registers the target. Without one, nothing.
void AttachMarker(IndicatorTarget* target, EdgeMarker* prefab, osk::Ref<IndicatorManager>& manager,
                  osk::Ref<EdgeMarker>& marker);
// The marker at the local offset, pointing along direction.
void PlaceMarker(EdgeMarker* marker, TevraEngine::Vector3 offset, TevraEngine::Vector3 direction);
void ShowMarker(EdgeMarker* marker, bool shown);
// With a manager: unregisters the target and returns its marker (when it has one) to the pool.
void DetachMarker(IndicatorTarget* target, osk::Ref<IndicatorManager>& manager, osk::Ref<EdgeMarker>& marker);
} // namespace Game
