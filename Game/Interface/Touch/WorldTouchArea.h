#pragma once
// Game.WorldTouchArea: a rectangle of the interface whose touches are about the objects of the
// battlefield under the finger, as the main camera sees them. It reports presses, drags along the
// horizontal plane through the held object, taps and repeated taps, drops onto another object,
// releases and cancellations, and a signed pinch while several fingers are down; it changes
// nothing itself. Every finger that begins inside it stays with it until it ends.
#include <cstdint>
#include "Game/Interface/Touch/TouchRecord.h"
#include "Game/Interface/Touch/TouchSlot.h"
#include "Game/Interface/Elements/UiElement.h"
#include "Platform/ScriptRuntime/ScriptEvent.h"
#include "ScriptApi/CoreModule/Camera.h"
#include "ScriptApi/CoreModule/Rect.h"

namespace Game
{
struct WorldTouchArea : UiElement
{
    OSK_CLASS(UiElement);

    osk::Event<TevraEngine::GameObject*> Pressed;
    osk::Event<TevraEngine::GameObject*, TevraEngine::Vector2> DraggedBy;
    osk::Event<TevraEngine::GameObject*> Released;
    // Pixels, positive when the finger moves away from the centre of the fingers' start points.
    osk::Event<float> Pinched;
    osk::Event<TevraEngine::GameObject*, TevraEngine::Vector3> TouchedAt;
    osk::Event<TevraEngine::GameObject*, TevraEngine::Vector3> DraggedTo;
    osk::Event<TevraEngine::GameObject*, TevraEngine::Vector3> Tapped;
    osk::Event<TevraEngine::GameObject*, TevraEngine::Vector3> DoubleTapped;
    // The held object, the object under the finger (or null) and the point.
    osk::Event<TevraEngine::GameObject*, TevraEngine::GameObject*, TevraEngine::Vector3> Dropped;
    osk::Event<TevraEngine::GameObject*> Canceled;
    float width;
    float height;
    float maxDistance;
    int32_t layerMask;
    osk::Ref<osk::Array> slots; // TouchSlot[], one per finger index
    osk::Ref<TevraEngine::Camera> worldCamera;

    void Ctor();
    TevraEngine::Rect GetRect();
    int32_t CountActiveTouches();
    void CancelAll();
    void Start();
    // Ticks the slots' repeat-tap timers.
    void Update();
    void OnDrawGizmos();

    int32_t GetTouchDepth();
    bool HitTest(TevraEngine::Ray ray);
    bool HandleTouch(TouchRecord record);

private:
    void Began(TouchSlot* slot, const TouchRecord& record);
    void Moved(TouchSlot* slot, const TouchRecord& record);
    void Ended(TouchSlot* slot, const TouchRecord& record);
};
} // namespace Game
