/*
 * Turns mouse or touch input into touch records, and the screen size into view edges. Create
 * builds the camera object and Start runs Fit, which sets the orthographic size, derives the view
 * edges from it and then applies the safe area. Update polls one input source per frame; both
 * sources build rays through the same camera and end in Dispatch, which works on the shared
 * handler list and capture slots. Elements add themselves to that list through the container
 * interface, so the list has to exist before the first of them registers.
 */
#include "Game/Interface/Elements/UiCamera.h"
#include "Game/Battle/Commanders/IntConversion.h"
#include "Game/Interface/Touch/ITouchContainer.h"
#include "Game/Interface/Elements/InterfaceRect.h"
#include "Game/Interface/Elements/UiElement.h"
#include "Game/Units/Common/GameImage.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "ScriptApi/CoreModule/Application.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Object.h"
#include "ScriptApi/CoreModule/Screen.h"
#include "ScriptApi/CoreModule/Time.h"
#include "ScriptApi/CoreModule/Transform.h"
#include "ScriptApi/InputLegacyModule/Input.h"

namespace Game
{
namespace te = TevraEngine;

namespace
{
constexpr const char* kCameraObjectName = "Interface Camera";
constexpr const char* kMouseXAxis = "Mouse X";
constexpr const char* kMouseYAxis = "Mouse Y";

osk::Class* InstanceClass()
{
    return UiCamera::GetClass();
}

// Builds and dispatches one mouse record, with the button number standing in for the finger id.
// The ray uses the full mouse position, while the record's own position keeps only x and y.
void DispatchAt(UiCamera* self, int32_t finger, int32_t phase, te::Vector3 mouse, te::Vector2 delta)
{
    TouchRecord record;
    record.Ctor(finger, te::Camera::ScreenPointToRay(self->camera, mouse), phase, te::Vector2{mouse.x, mouse.y}, delta,
                te::Time::get_deltaTime(), 1.0f);
    self->Dispatch(record);
}
} // namespace

osk::Object* UiCamera::s_Instance = nullptr;

// With the 1136 × 640 reference, a 1024 × 768 screen has aspect 1.333; 640 × 1.333 = 853 is less
// than 1136, so the visible height becomes 1136 / 1.333 = 852 and the result is 426. At 1920 ×
// 1080 the width already fits (1138), so the height stays 640 and the result is 320.
float FitOrthographicSize(int32_t screenWidth, int32_t screenHeight, float referenceWidth, float referenceHeight)
{
    float visibleHeight = referenceHeight;
    // Both sizes must be positive: a zero height would divide by zero here, and a zero width would
    // give aspect 0 and divide by it below.
    if (screenWidth > 0 && screenHeight > 0)
    {
        const float aspect = static_cast<float>(screenWidth) / static_cast<float>(screenHeight);
        if (referenceHeight * aspect < referenceWidth)
            visibleHeight = referenceWidth / aspect;
    }
    // The orthographic size is half the visible height. A 960 × 640 screen needs 757.33 units of
    // height, and half of that, 378.67, becomes 379.
    return static_cast<float>(RoundToIntSafe(visibleHeight * 0.5f));
}

// The handler list and capture slots are made here rather than in Start, so elements can register
// before Start has run.
void UiCamera::Ctor()
{
    te::ScriptBehaviour::Ctor(this);
    multiTouch = true;
    fitToScreen = true;
    referenceWidth = 1136.0f;
    referenceHeight = 640.0f;
    handlers = NewTouchHandlerList();
    captures = NewCaptureSlots();
}

// Finds the camera in the scene on first use and keeps it. The engine's comparison also treats a
// destroyed object as null, so a stale reference leads to a new search; a search that finds
// nothing stores null and is repeated on the next call.
UiCamera* UiCamera::Instance()
{
    if (te::Object::op_Inequality(static_cast<te::Object*>(s_Instance), nullptr))
        return static_cast<UiCamera*>(s_Instance);
    UiCamera* found = te::Object::FindObjectOfType<UiCamera>();
    osk::StoreReference(&s_Instance, static_cast<osk::Object*>(found));
    return found;
}

// Checks for the main camera before allocating anything, so a failed call leaves no stray object
// behind. The result gets its camera reference here, which Fit and the polling methods rely on.
UiCamera* UiCamera::Create()
{
    te::Camera* main = te::Camera::get_main();
    if (te::Object::op_Equality(main, nullptr))
    {
        te::Debug::LogError(osk::NewString("The interface camera needs a main camera to follow; none was made"));
        return nullptr;
    }
    auto* gameObject = static_cast<te::GameObject*>(osk::AllocateObject(te::GameObject::GetClass()));
    te::GameObject::CtorWithName(gameObject, osk::NewString(kCameraObjectName));
    te::Camera* created = te::GameObject::AddComponent<te::Camera>(gameObject);
    te::Camera::set_orthographic(created, true);
    // Half the default reference height of 640; Fit replaces it while fitToScreen is set.
    te::Camera::set_orthographicSize(created, 320.0f);
    te::Camera::set_nearClipPlane(created, 0.0f);
    te::Camera::set_farClipPlane(created, 10.0f);
    te::Camera::set_clearFlags(created, 3);
    te::Camera::set_cullingMask(created, 1 << kInterfaceLayer);
    UiCamera* result = te::GameObject::AddComponent<UiCamera>(gameObject);
    result->camera = created;
    te::Transform* transform = te::GameObject::get_transform(gameObject);
    te::Transform* mainTransform = te::Component::get_transform(main);
    // The position is copied before parenting, so the new camera starts at the main camera's place
    // and then moves with it.
    te::Transform::set_position(transform, te::Transform::get_position(mainTransform));
    te::Transform::SetParent(transform, mainTransform);
    const uint32_t layers = (1u << kInterfaceLayer) | (1u << kHiddenInterfaceLayer);
    te::Camera::set_cullingMask(main, static_cast<int32_t>(static_cast<uint32_t>(te::Camera::get_cullingMask(main)) ^ layers));
    return result;
}

void UiCamera::Start()
{
    Fit();
}

// The size has to be set before the edges are computed from it. At size 320 and aspect 1.775 the
// view edges are left -568, right 568, top 320 and bottom -320, measured from the camera's centre.
void UiCamera::Fit()
{
    if (fitToScreen)
        te::Camera::set_orthographicSize(
            camera, FitOrthographicSize(te::Screen::get_width(), te::Screen::get_height(), referenceWidth, referenceHeight));
    // Read back from the camera, so the edges are also right when fitToScreen is off and the size
    // was set elsewhere.
    const float size = te::Camera::get_orthographicSize(camera);
    const float aspect = te::Camera::get_aspect(camera);
    viewEdges = ViewEdges{-aspect * size, aspect * size, size, -size};
    ApplySafeArea(te::Screen::get_safeArea());
}

// Converts two opposite corners of the pixel rectangle to world points and takes the edges from
// them, so the safe edges are world coordinates. The event is raised on every call, even when the
// area is the same as before.
void UiCamera::ApplySafeArea(te::Rect area)
{
    // Remembered so that Update calls this again only after the area has changed.
    lastSafeArea = area;
    const te::Vector3 bottomLeft = te::Camera::ScreenToWorldPoint(camera, te::Vector3{area.x, area.y, 0.0f});
    const te::Vector3 topRight =
        te::Camera::ScreenToWorldPoint(camera, te::Vector3{area.x + area.width, area.y + area.height, 0.0f});
    safeEdges = ViewEdges{bottomLeft.x, topRight.x, topRight.y, bottomLeft.y};
    SafeAreaChanged.Raise(safeEdges.left, safeEdges.right, safeEdges.top, safeEdges.bottom);
}

ViewEdges UiCamera::GetViewEdges()
{
    return viewEdges;
}

// Replaces the stored edges only; the camera is untouched, and the next Fit overwrites them.
void UiCamera::SetViewEdges(ViewEdges edges)
{
    viewEdges = edges;
}

ViewEdges UiCamera::GetSafeEdges()
{
    return safeEdges;
}

// Raises no event, and the next ApplySafeArea overwrites the value.
void UiCamera::SetSafeEdges(ViewEdges edges)
{
    safeEdges = edges;
}

int32_t UiCamera::MaxTouches()
{
    return multiTouch ? kMaxTouchSlots : 1;
}

// The safe area is watched only on the touch platforms, since the mouse path returns first.
// Elsewhere it is taken when Fit or ApplySafeArea is called.
void UiCamera::Update()
{
    const int32_t platform = te::Application::get_platform();
    if (platform != kIPhonePlatform && platform != kAndroidPlatform)
    {
        PollMouse();
        return;
    }
    PollTouches(te::Input::GetAllTouches());
    const te::Rect area = te::Screen::get_safeArea();
    if (area.x != lastSafeArea.x || area.y != lastSafeArea.y || area.width != lastSafeArea.width ||
        area.height != lastSafeArea.height)
        ApplySafeArea(area);
}

// Each touch gets its own ray and is dispatched in array order; a null array does nothing.
void UiCamera::PollTouches(osk::Array* touches)
{
    if (touches == nullptr)
        return;
    for (int64_t i = 0; i < static_cast<int64_t>(touches->length); ++i)
    {
        const te::Touch touch = osk::ArrayElements<te::Touch>(touches)[i];
        const te::Ray ray =
            te::Camera::ScreenPointToRay(camera, te::Vector3{touch.m_Position.x, touch.m_Position.y, 0.0f});
        Dispatch(TouchRecord::FromTouch(ray, touch));
    }
}

// The three button tests are independent and run in the order began, held, ended, so one button
// can give several records in a frame and a handler gets the start of a press before its moves.
// The delta comes from the mouse axes, not from the difference between two positions.
void UiCamera::PollMouse()
{
    for (int32_t button = 0; button < 2; ++button)
    {
        const te::Vector3 mouse = te::Input::get_mousePosition();
        const te::Vector2 delta{te::Input::GetAxis(osk::NewString(kMouseXAxis)),
                                te::Input::GetAxis(osk::NewString(kMouseYAxis))};
        if (te::Input::GetMouseButtonDown(button))
            DispatchAt(this, button, kTouchBegan, mouse, delta);
        if (te::Input::GetMouseButton(button))
        {
            // Any movement at all counts as moved; the squared length is enough for a test against
            // zero.
            const bool moved = delta.x * delta.x + delta.y * delta.y > 0.0f;
            DispatchAt(this, button, moved ? kTouchMoved : kTouchStationary, mouse, delta);
        }
        if (te::Input::GetMouseButtonUp(button))
            DispatchAt(this, button, kTouchEnded, mouse, delta);
    }
}

// Mouse and touch records both pass through here, so they share one set of handlers and captures.
void UiCamera::Dispatch(TouchRecord record)
{
    DispatchTouch(handlers, captures, MaxTouches(), record);
}

void UiCamera::AddHandler(ITouchHandler* handler)
{
    AddTouchHandler(handlers, handler);
}

bool UiCamera::RemoveHandler(ITouchHandler* handler)
{
    return RemoveTouchHandler(handlers, handler);
}

// Draws the visible area in blue and, when fitting is on, the reference area in red. The size is
// doubled because it is half the view's height.
void UiCamera::OnDrawGizmos()
{
    if (te::Object::op_Equality(camera, nullptr))
        return;
    const float size = te::Camera::get_orthographicSize(camera);
    const float aspect = te::Camera::get_aspect(camera);
    const te::Vector3 centre = te::Transform::get_position(te::Component::get_transform(this));
    DrawInterfaceBox(centre, 2.0f * size * aspect, 2.0f * size, te::Color{0.0f, 0.0f, 1.0f, 0.25f});
    if (fitToScreen)
        DrawInterfaceBox(centre, referenceWidth, referenceHeight, te::Color{1.0f, 0.0f, 0.0f, 0.25f});
}

OSK_DEFINE_CLASS(UiCamera, kGameImageName, kGameNamespace)
{
    d.Implements<ITouchContainer>();
    OSK_FIELD(SafeAreaChanged);
    OSK_FIELD(camera);
    OSK_FIELD(multiTouch);
    OSK_FIELD(fitToScreen);
    OSK_FIELD(referenceWidth);
    OSK_FIELD(referenceHeight);
    // The last area and both sets of edges are worked out again by Fit, so they are not saved with
    // the scene.
    OSK_FIELD(lastSafeArea, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(viewEdges, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(safeEdges, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(handlers, osk::kPrivate, osk::kNotSerialized, osk::TypeIs(&TouchHandlerListClass));
    OSK_FIELD(captures, osk::kPrivate, osk::kNotSerialized, osk::TypeIs(&CaptureSlotsClass));
    OSK_FIELD(s_Instance, osk::kPrivate, osk::TypeIs(&InstanceClass));
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_METHOD(Instance);
    OSK_METHOD(Create);
    OSK_MESSAGE(Start);
    OSK_METHOD(Fit);
    OSK_METHOD(ApplySafeArea, "area");
    OSK_METHOD(GetViewEdges);
    OSK_METHOD(SetViewEdges, "edges");
    OSK_METHOD(GetSafeEdges);
    OSK_METHOD(SetSafeEdges, "edges");
    OSK_METHOD(MaxTouches);
    OSK_MESSAGE(Update);
    OSK_METHOD(PollTouches, "touches");
    OSK_METHOD(PollMouse);
    OSK_METHOD(Dispatch, "record");
    OSK_METHOD(AddHandler, "handler", osk::kVirtual);
    OSK_METHOD(RemoveHandler, "handler", osk::kVirtual);
    OSK_MESSAGE(OnDrawGizmos);
}
} // namespace Game
