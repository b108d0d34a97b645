#pragma once
// Game.UiButton: the interface's push button. Pressed is raised when a finger goes down on it,
// Clicked when that finger is lifted inside its rectangle; the look follows the finger in and out
// meanwhile. The button takes every record that reaches it, so it keeps the finger until it lifts.
#include <cstdint>
#include "Game/Interface/Widgets/ButtonLook.h"
#include "Game/Interface/Touch/TouchRecord.h"
#include "Game/Interface/Elements/UiElement.h"
#include "ScriptApi/CoreModule/Rect.h"

namespace Game
{
struct UiButton : UiElement
{
    OSK_CLASS(UiElement);

    osk::Event<UiButton*> Pressed;
    osk::Event<UiButton*> Clicked;
    osk::Ref<ButtonLook> look;
    float width;
    float height;
    bool pressed;
    bool disabled;

    void SetVisible(bool visible);
    bool IsDisabled();
    void SetDisabled(bool value);
    TevraEngine::Rect GetRect();

    int32_t GetTouchDepth();
    // False while disabled or hidden; a release is judged by the rectangle alone.
    bool HitTest(TevraEngine::Ray ray);
    bool HandleTouch(TouchRecord record);
    void OnDrawGizmos();
};
} // namespace Game
