#pragma once
// Game.WorldPicker: the in-match pointer. A touch is cast from the main camera into the
// battlefield; of the pickable objects around the hit point the one of highest priority (then the
// nearest) is picked. Drags move along the horizontal plane through the pick; a touch that ends
// within five world units' worth of pixels is a tap (a repeat within half a second a double tap),
// a longer one a drop onto the pickable under the finger or onto the ground. A further finger
// cancels every hold and turns all fingers' moves into pinch amounts (the change of the distance
// between them). The picker changes nothing in the world; listeners subscribe to its events.
#include <cstdint>
#include "Game/Interface/Touch/PickSlot.h"
#include "Game/Interface/Touch/TouchRecord.h"
#include "Game/Interface/Elements/UiElement.h"
#include "Platform/ScriptRuntime/ScriptEvent.h"
#include "ScriptApi/CoreModule/Camera.h"
#include "ScriptApi/CoreModule/Rect.h"

namespace Game
{
struct WorldPicker : UiElement
{
    OSK_CLASS(UiElement);

    osk::Event<IPickable*> Picked;
    osk::Event<IPickable*, TevraEngine::Vector2> DraggedBy;
    osk::Event<IPickable*> Released;
    osk::Event<float> Pinched;
    osk::Event<int32_t> TouchCountChanged;
    osk::Event<IPickable*, TevraEngine::Vector3> PickedAt;
    osk::Event<IPickable*, TevraEngine::Vector3> DraggedTo;
    osk::Event<IPickable*, TevraEngine::Vector3> Tapped;
    osk::Event<IPickable*, TevraEngine::Vector3> DoubleTapped;
    osk::Event<IPickable*, IPickable*, TevraEngine::Vector3> Dropped;
    osk::Event<IPickable*> Canceled;
    float width;
    float height;
    float maxDistance;
    int32_t overlapMask;
    int32_t rayMask;
    float overlapRadius;
    int32_t maxCount;           // kept with the scene; no gesture reads it
    osk::Ref<osk::Array> slots; // PickSlot[], one per finger index
    osk::Ref<TevraEngine::Camera> worldCamera;

    void Ctor();
    TevraEngine::Rect GetRect();
    int32_t CountActiveTouches();
    void CancelAll();
    // Pixels that five world units take on screen through the (orthographic) main camera.
    float GetTapThreshold();
    void Start();
    // Ticks the slots' repeat-tap timers.
    void Update();
    void OnDrawGizmos();

    int32_t GetTouchDepth();
    bool HitTest(TevraEngine::Ray ray);
    bool HandleTouch(TouchRecord record);

private:
    // The pickable of highest priority around the point (ties: nearest). With repeatOf given,
    // meeting that pickable ends the search at once: the touch repeats it.
    IPickable* ChooseAround(TevraEngine::Vector3 point, IPickable* repeatOf, bool& repeat);
    void Began(PickSlot* slot, const TouchRecord& record);
    void Moved(PickSlot* slot, const TouchRecord& record);
    void Ended(PickSlot* slot, const TouchRecord& record);
};
} // namespace Game
