#pragma once
// Game.TouchPad: an on-screen analogue control. It follows the finger that lands in its rectangle
// until it lifts, reporting in its own local space where the finger went down and how far it has
// moved from the centre (the pad's origin, or the touch-down point when it recentres), and drives
// a stick display. It does not tell fingers apart: a second finger restarts the gesture, and the
// first lift ends it. Hiding the pad mid-gesture still ends it, with a zero offset.
#include <cstdint>
#include "Game/Interface/Touch/StickBase.h"
#include "Game/Interface/Touch/TouchRecord.h"
#include "Game/Interface/Elements/UiElement.h"
#include "Platform/ScriptRuntime/Ref.h"
#include "Platform/ScriptRuntime/ScriptEvent.h"
#include "ScriptApi/CoreModule/Rect.h"

namespace Game
{
struct TouchPad : UiElement
{
    OSK_CLASS(UiElement);

    osk::Event<TouchPad*, TevraEngine::Vector2> Began;
    osk::Event<TouchPad*, TevraEngine::Vector2> Moved;
    osk::Event<TouchPad*, TevraEngine::Vector2> Ended;
    osk::Ref<StickBase> stick;
    float width;
    float height;
    bool recentre;
    bool pressed;
    TevraEngine::Vector3 startLocal;

    void SetVisible(bool visible);
    TevraEngine::Rect GetRect();
    void OnDrawGizmos();

    int32_t GetTouchDepth();
    bool HitTest(TevraEngine::Ray ray);
    bool HandleTouch(TouchRecord record);

private:
    StickBase* PresentStick();
};
} // namespace Game
