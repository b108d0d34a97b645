#pragma once
// Game.IndicatorManager: keeps the objects of interest that get a marker on the screen edge while
// they are out of view. Once per rendered frame, while it is visible, it tells each target
// whether its position is on screen and, for one that is not, places its marker where the line
// from the view's centre object towards it leaves the screen, inset by the margin.
#include "Game/Interface/Elements/UiWidget.h"
#include "Game/Screens/Match/IndicatorTarget.h"
#include "Game/Screens/Menus/ScreenLayout.h"
#include "Platform/ScriptRuntime/Collections.h"
#include "ScriptApi/CoreModule/Camera.h"
#include "ScriptApi/CoreModule/Rect.h"

namespace Game
{
struct IndicatorManager : UiWidget
{
    OSK_CLASS(UiWidget);

    osk::Ref<TevraEngine::Camera> interfaceCamera;
    float margin; // interface units kept free at the screen edges
    float halfWidth;
    float halfHeight;
    float screenWidth;
    float screenHeight;
    TevraEngine::Rect screenRect;
    osk::Ref<osk::ListObject> targets; // List<IndicatorTarget>
    osk::Ref<TevraEngine::Camera> worldCamera;
    osk::Ref<ScreenLayout> anchor;

    void Ctor();
    static IndicatorManager* Instance();
    void Start();
    void Setup();
    void LateUpdate();
    void UpdateIndicators();
    bool IsOnScreen(TevraEngine::Vector3 point);
    void Register(IndicatorTarget* target);
    void Unregister(IndicatorTarget* target);
    // Where a marker for ground direction (dx, dz) from the view's centre meets the rectangle of
    // the half extents, centred on the origin: a side edge when the direction is shallow, the top
    // or bottom edge otherwise.
    static TevraEngine::Vector3 EdgeOffset(float dx, float dz, float halfWidth, float halfHeight);
};
} // namespace Game
