#pragma once
// Game.ScreenAnchor: keeps its object a given distance from edges of the interface camera's view,
// of the device's safe area, or of other objects, whatever the screen's shape. Each item sets one
// coordinate of the object's world position; z never changes. Items that follow the safe area
// are placed again whenever the interface camera announces a new one.
#include <cstdint>
#include "Game/Interface/Elements/AnchorItem.h"
#include "Game/Interface/Elements/UiCamera.h"
#include "Game/Interface/Elements/ViewEdges.h"
#include "Game/Units/Common/BehaviourBase.h"
#include "Platform/ScriptRuntime/Collections.h"

namespace Game
{
struct ScreenAnchor : BehaviourBase
{
    OSK_CLASS(BehaviourBase);

    osk::Ref<osk::ListObject> items;   // List<AnchorItem>, set in the scene
    osk::Ref<UiCamera> followedCamera; // whose safe-area changes this anchor follows, once

    void Ctor();

    // Places the object for every item in list order. Refused, with an error, without an
    // interface camera in the scene. Following the safe area subscribes once per camera, however
    // often the anchor is applied.
    void Apply();
    void AddItem(AnchorItem* item);
    // The first occurrence; true if one was removed.
    bool RemoveItem(AnchorItem* item);
    void RemoveLastItem();

    // Sets the item's coordinate of the object's world position from the edges (world
    // coordinates).
    void Place(AnchorItem* item, ViewEdges edges);
    // The camera's safe-area event: places the items that follow the safe area again.
    void OnSafeAreaChanged(float left, float right, float top, float bottom);

    void Start();
    // Leaves the camera's event, so a later safe-area change does not reach a destroyed anchor.
    void OnDestroy();
};
} // namespace Game
