#pragma once
// Game.UiTapButton: a button that fires the moment a finger lands on it (tabs, category choices,
// quick actions). While selected or disabled it ignores touches, so the touch goes on to the next
// handler. It keeps the finger until it lifts; later records of the finger do nothing.
#include <cstdint>
#include "Game/Interface/Widgets/ButtonLook.h"
#include "Game/Interface/Touch/TouchRecord.h"
#include "Game/Interface/Elements/UiElement.h"
#include "ScriptApi/CoreModule/Rect.h"

namespace Game
{
struct UiTapButton : UiElement
{
    OSK_CLASS(UiElement);

    osk::Event<UiTapButton*> Tapped;
    osk::Ref<ButtonLook> look;
    float width;
    float height;
    bool selected;
    bool disabled;

    void SetVisible(bool visible);
    bool IsDisabled();
    void SetDisabled(bool value);
    bool IsSelected();
    void SetSelected(bool value);
    TevraEngine::Rect GetRect();

    int32_t GetTouchDepth();
    bool HitTest(TevraEngine::Ray ray);
    bool HandleTouch(TouchRecord record);
    void OnDrawGizmos();
};
} // namespace Game
