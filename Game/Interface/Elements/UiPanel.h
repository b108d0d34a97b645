#pragma once
// Game.UiPanel: a rectangle of the interface that is a touch handler of its parent's container
// and a touch container of its own handlers. A visible panel answers for its whole area: unless
// it passes through, it keeps the records none of its handlers took, so handlers behind it never
// see them.
#include <cstdint>
#include "Game/Interface/Touch/TouchDispatch.h"
#include "Game/Interface/Elements/UiElement.h"
#include "ScriptApi/CoreModule/Rect.h"

namespace Game
{
struct UiPanel : UiElement
{
    OSK_CLASS(UiElement);

    float width;
    float height;
    bool multiTouch;
    bool passThrough;
    osk::Ref<osk::ListObject> handlers; // List<ITouchHandler>, ascending depth
    osk::Ref<osk::Array> captures;      // ITouchHandler[5], by finger id

    void Ctor();
    // Centred on the world position.
    TevraEngine::Rect GetRect();
    int32_t MaxTouches();

    int32_t GetTouchDepth();
    bool HitTest(TevraEngine::Ray ray);
    bool HandleTouch(TouchRecord record);
    void AddHandler(ITouchHandler* handler);
    bool RemoveHandler(ITouchHandler* handler);
    void OnDrawGizmos();
};
} // namespace Game
