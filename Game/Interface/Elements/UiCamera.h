#pragma once
// Game.UiCamera: the interface's own orthographic camera, drawing only the interface layer over
// the main camera's picture. At start it fits the orthographic size so that the reference area
// (1136 × 640 interface units) is always visible, computes the edges of the view and of the
// device's safe area, and announces safe-area changes. Every frame it turns the pointer state into
// touch records through its camera and dispatches them as the root touch container: touches on
// phones and tablets, the left and right mouse buttons (fingers 0 and 1) elsewhere.
#include <cstdint>
#include "Game/Interface/Touch/TouchDispatch.h"
#include "Game/Interface/Elements/ViewEdges.h"
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "ScriptApi/CoreModule/Camera.h"
#include "ScriptApi/CoreModule/Rect.h"
#include "ScriptApi/CoreModule/ScriptBehaviour.h"

namespace Game
{
inline constexpr int32_t kIPhonePlatform = 8;
inline constexpr int32_t kAndroidPlatform = 11;

// The orthographic size that shows the reference area on a screen of that size: the reference
// height, or more when the screen is narrower than the reference aspect; half of it, rounded
// (halves to the even neighbour). A screen without area keeps the reference height.
float FitOrthographicSize(int32_t screenWidth, int32_t screenHeight, float referenceWidth, float referenceHeight);

struct UiCamera : TevraEngine::ScriptBehaviour
{
    OSK_CLASS(TevraEngine::ScriptBehaviour);

    osk::Event<float, float, float, float> SafeAreaChanged; // left, right, top, bottom
    osk::Ref<TevraEngine::Camera> camera;
    bool multiTouch;
    bool fitToScreen;
    float referenceWidth;
    float referenceHeight;
    TevraEngine::Rect lastSafeArea;
    ViewEdges viewEdges;
    ViewEdges safeEdges;
    osk::Ref<osk::ListObject> handlers; // List<ITouchHandler>, ascending depth
    osk::Ref<osk::Array> captures;      // ITouchHandler[5], by finger id

    static osk::Object* s_Instance;

    void Ctor();
    static UiCamera* Instance();
    // A camera object under the main camera drawing only the interface layer; the main camera
    // stops drawing the interface and hidden-interface layers. Null, with an error logged, when
    // there is no main camera.
    static UiCamera* Create();
    void Start();
    void Fit();
    void ApplySafeArea(TevraEngine::Rect area);
    ViewEdges GetViewEdges();
    void SetViewEdges(ViewEdges edges);
    ViewEdges GetSafeEdges();
    void SetSafeEdges(ViewEdges edges);
    int32_t MaxTouches();

    void Update();
    void PollTouches(osk::Array* touches);
    void PollMouse();
    void Dispatch(TouchRecord record);
    void AddHandler(ITouchHandler* handler);
    bool RemoveHandler(ITouchHandler* handler);
    void OnDrawGizmos();
};
} // namespace Game
