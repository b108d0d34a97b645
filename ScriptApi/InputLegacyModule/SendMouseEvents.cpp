/*
 * Turns the pointer's position into mouse messages for game objects. DoSendMouseEvents empties the
 * frame records, lets the cameras that see the pointer fill or clear them, then passes one record
 * per slot to DispatchSlotMessages. That method compares the record with two remembered ones, what
 * the button went down over and what the last dispatch saw, to choose the messages. The static
 * arrays carry this state between dispatches, so the class constructor must have run before they
 * are read.
 */
#include "ScriptApi/InputLegacyModule/SendMouseEvents.h"
#include <cmath>
#include <limits>
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "ScriptApi/CoreModule/Display.h"
#include "ScriptApi/CoreModule/GUILayer.h"
#include "ScriptApi/CoreModule/Mathf.h"
#include "ScriptApi/CoreModule/Object.h"
#include "ScriptApi/CoreModule/Rect.h"
#include "ScriptApi/CoreModule/Screen.h"
#include "ScriptApi/CoreModule/SendMessageOptions.h"
#include "ScriptApi/InputLegacyModule/CameraRaycastHelper.h"
#include "ScriptApi/InputLegacyModule/Input.h"
#include "ScriptApi/InputLegacyModule/InputLegacyModuleImage.h"

namespace TevraEngine
{
bool SendMouseEvents::s_SkipNextHitTests = false;
osk::Array* SendMouseEvents::m_PreviousHits = nullptr;
osk::Array* SendMouseEvents::m_PressHits = nullptr;
osk::Array* SendMouseEvents::m_FrameHits = nullptr;
// Unlike the three hit arrays, this one is not made by the class constructor: it stays null until
// the first dispatch sizes it.
osk::Array* SendMouseEvents::m_CameraList = nullptr;

namespace
{
// These index all three hit arrays. The order is also the order of dispatch: GUI messages go out
// before 3D ones, and 3D before 2D.
constexpr int32_t kGuiSlot = 0;
constexpr int32_t kPhysicsSlot = 1;
constexpr int32_t kPhysics2DSlot = 2;

osk::Array* NewHits()
{
    return osk::NewArray(SendMouseEvents::HitInfo::GetClass(), SendMouseEvents::kSlotCount);
}

osk::Class* HitArrayClass()
{
    return osk::GetArrayClass(SendMouseEvents::HitInfo::GetClass(), 1);
}

osk::Class* CameraArrayClass()
{
    return osk::GetArrayClass(Camera::GetClass(), 1);
}

// A camera's result for a physics slot: a hit takes the slot; a camera that clears the screen
// (clear flags 1 or 2) and hits nothing empties it; any other keeps an earlier camera's result.
void TakePhysicsResult(SendMouseEvents::HitInfo& slot, GameObject* hit, Camera* camera)
{
    // Since a hit overwrites the slot, the last camera in the list that hits something wins over
    // the ones before it.
    if (TevraEngine::Object::op_Implicit(hit))
    {
        slot.target = hit;
        slot.camera = camera;
        return;
    }
    const int32_t clearFlags = Camera::get_clearFlags(camera);
    if (clearFlags == 1 || clearFlags == 2)
        slot = SendMouseEvents::HitInfo{};
}

// The point the camera sees the pointer at, or false when the pointer is not on its display.
bool PointerOnCamera(Camera* camera, Vector3 mouse, Vector3& point)
{
    const int32_t display = Camera::get_targetDisplay(camera);
    const Vector3 relative = Display::RelativeMouseAt(mouse);
    // An exactly zero answer is taken to mean that no display-relative position is available. The
    // raw mouse position is then used and the camera's target display is not checked.
    if (!Vector3::op_Inequality(relative, Vector3{0.0f, 0.0f, 0.0f}))
    {
        point = mouse;
        return true;
    }
    // z carries the index of the display the pointer is on, not a depth.
    if (display != static_cast<int32_t>(relative.z))
        return false;
    float width = static_cast<float>(Screen::get_width());
    float height = static_cast<float>(Screen::get_height());
    // Display 0, or an index past the array, keeps the Screen size read above; other displays are
    // measured by their own native size.
    osk::Array* displays = Display::displays;
    if (displays != nullptr && display >= 1 && static_cast<uint64_t>(display) < displays->length)
    {
        Display* target = osk::ArrayElements<Display*>(displays)[display];
        width = static_cast<float>(Display::get_nativeWidth(target));
        height = static_cast<float>(Display::get_nativeHeight(target));
    }
    const float x = relative.x / width;
    const float y = relative.y / height;
    // Both edges count as inside. On a display 1920 wide, x = 1920 gives 1.0 and passes, while x =
    // 2000 gives about 1.04 and is refused.
    if (x < 0.0f || x > 1.0f || y < 0.0f || y > 1.0f)
        return false;
    point = relative;
    return true;
}
} // namespace

bool SendMouseEventsHitInfo::IsValid() const
{
    return TevraEngine::Object::op_Implicit(target.Get()) && TevraEngine::Object::op_Implicit(camera.Get());
}

void SendMouseEventsHitInfo::Notify(const char* message) const
{
    GameObject::SendMessage(target.Get(), osk::NewString(message), nullptr,
                            static_cast<int32_t>(SendMessageOptions::DontRequireReceiver));
}

bool SendMouseEventsHitInfo::SameAs(SendMouseEventsHitInfo a, SendMouseEventsHitInfo b)
{
    // The camera counts too: the same object seen through another camera is a different hit, which
    // leads to an exit and an enter message.
    return TevraEngine::Object::op_Equality(a.target.Get(), b.target.Get()) &&
           TevraEngine::Object::op_Equality(a.camera.Get(), b.camera.Get());
}

// Returns a pointer into the array itself, so writing to a slot changes the shared record. hits
// must be one of the HitInfo arrays.
SendMouseEvents::HitInfo* SendMouseEvents::Slots(osk::Array* hits)
{
    RunClassConstructorCheck(GetClass());
    return osk::ArrayElements<HitInfo>(hits);
}

void SendMouseEvents::ClassConstructor()
{
    s_SkipNextHitTests = false;
    // Three separate arrays, because each slot's frame, pressed and previous records change at
    // different moments.
    m_PreviousHits = NewHits();
    m_PressHits = NewHits();
    m_FrameHits = NewHits();
}

void SendMouseEvents::SetMouseMoved()
{
    RunClassConstructorCheck(GetClass());
    s_SkipNextHitTests = true;
}

// A camera without a GUI layer leaves the slot as an earlier camera set it, but a layer with no
// element under the pointer empties it.
void SendMouseEvents::HitTestGuiLayer(Camera* camera, Vector3 position, HitInfo& hit)
{
    GUILayer* layer = Component::GetComponent<GUILayer>(camera);
    if (!TevraEngine::Object::op_Implicit(layer))
        return;
    GUIElement* element = GUILayer::HitTestVector3(layer, position);
    if (TevraEngine::Object::op_Implicit(element))
    {
        hit.target = Component::get_gameObject(element);
        hit.camera = camera;
    }
    else
    {
        hit = HitInfo{};
    }
}

void SendMouseEvents::DoSendMouseEvents(int32_t skipRenderTargetCameras)
{
    RunClassConstructorCheck(GetClass());
    const Vector3 mouse = Input::get_mousePosition();
    const int32_t count = Camera::GetAllCamerasCount();
    // Scripts can add or remove cameras between frames, so the list is replaced when the count
    // differs and refilled in either case.
    if (m_CameraList == nullptr || static_cast<int64_t>(m_CameraList->length) != count)
        m_CameraList = osk::NewArray(Camera::GetClass(), count > 0 ? count : 0);
    // The array was just sized to the count: no second count through the checked form.
    Camera::GetAllCamerasImpl(m_CameraList);

    HitInfo* frame = Slots(m_FrameHits);
    // The array is reused, so without this a slot that no camera touches would report the last
    // dispatch's target again.
    for (int32_t slot = 0; slot < kSlotCount; ++slot)
        frame[slot] = HitInfo{};

    // When the hit tests are skipped the records stay empty but dispatch still runs: hovered
    // objects get OnMouseExited, and a held press still gets OnMouseDragged.
    if (!s_SkipNextHitTests)
    {
        for (uint64_t i = 0; i < m_CameraList->length; ++i)
        {
            Camera* camera = osk::ArrayElements<Camera*>(m_CameraList)[i];
            if (!TevraEngine::Object::op_Implicit(camera))
                continue;
            if (skipRenderTargetCameras != 0 && Camera::get_targetTexture(camera) != nullptr)
                continue;
            Vector3 point;
            if (!PointerOnCamera(camera, mouse, point))
                continue;
            if (!Camera::get_pixelRect(camera).ContainsVector3(point))
                continue;
            // Runs before the event mask check, so a camera with an event mask of 0 still takes
            // part in the GUI slot but not in the physics slots.
            HitTestGuiLayer(camera, point, frame[kGuiSlot]);
            if (Camera::get_eventMask(camera) == 0)
                continue;
            const Ray ray = Camera::ScreenPointToRay(camera, point);
            const float z = ray.get_direction().z;
            // The clip range is stretched by the ray's slope: near 1, far 101 and z = -0.5 give
            // |100 / -0.5| = 200. A z of about 0 would divide by zero, so the ray is unlimited
            // instead.
            const float distance =
                Mathf::Approximately(0.0f, z)
                    ? std::numeric_limits<float>::infinity()
                    : std::fabs((Camera::get_farClipPlane(camera) - Camera::get_nearClipPlane(camera)) / z);
            const int32_t mask = Camera::get_cullingMask(camera) & Camera::get_eventMask(camera);
            TakePhysicsResult(frame[kPhysicsSlot], CameraRaycastHelper::RaycastTry(camera, ray, distance, mask),
                              camera);
            TakePhysicsResult(frame[kPhysics2DSlot], CameraRaycastHelper::RaycastTry2D(camera, ray, distance, mask),
                              camera);
        }
    }
    for (int32_t slot = 0; slot < kSlotCount; ++slot)
        DispatchSlotMessages(slot, Slots(m_FrameHits)[slot]);
    // Cleared after the dispatch, so one SetMouseMoved call covers one dispatch.
    s_SkipNextHitTests = false;
}

void SendMouseEvents::DispatchSlotMessages(int32_t slot, HitInfo hit)
{
    if (slot < 0 || slot >= kSlotCount)
        return;
    HitInfo* pressed = Slots(m_PressHits);
    HitInfo* previous = Slots(m_PreviousHits);
    const bool down = Input::GetMouseButtonDown(0);
    const bool held = Input::GetMouseButton(0);
    if (down)
    {
        if (hit.IsValid())
        {
            // Remembered before the message is sent, so later drag and release messages go to this
            // object even when the pointer has left it.
            pressed[slot] = hit;
            hit.Notify("OnMousePressed");
        }
    }
    else if (held)
    {
        if (pressed[slot].IsValid())
            pressed[slot].Notify("OnMouseDragged");
    }
    else if (pressed[slot].IsValid())
    {
        // A click needs the release to fall on the record that was pressed. Press A and release
        // over B, and A gets OnMouseReleased without OnMouseClicked.
        if (HitInfo::SameAs(hit, pressed[slot]))
            pressed[slot].Notify("OnMouseClicked");
        pressed[slot].Notify("OnMouseReleased");
        // Emptied after both messages; otherwise the next dispatch with the button up would send
        // the release again.
        pressed[slot] = HitInfo{};
    }
    if (HitInfo::SameAs(hit, previous[slot]))
    {
        // Equal records may both be empty, so validity is still checked before the message.
        if (hit.IsValid())
            hit.Notify("OnMouseHovered");
    }
    else
    {
        // Moving from A to B sends OnMouseExited to A, then OnMouseEntered and OnMouseHovered to
        // B, all in one dispatch. If A has been destroyed meanwhile, its exit message is dropped.
        if (previous[slot].IsValid())
            previous[slot].Notify("OnMouseExited");
        if (hit.IsValid())
        {
            hit.Notify("OnMouseEntered");
            hit.Notify("OnMouseHovered");
        }
    }
    // Has to come last: stored earlier, the record would equal itself and no enter or exit could
    // be seen.
    previous[slot] = hit;
}

OSK_DEFINE_NAMED_CLASS(SendMouseEventsHitInfo, "HitInfo", kInputLegacyModuleImageName, "TevraEngine")
{
    d.NestedIn<SendMouseEvents>();
    OSK_FIELD(target);
    OSK_FIELD(camera);
    OSK_METHOD(IsValid);
    OSK_METHOD(SameAs, "lhs", "rhs");
}

OSK_DEFINE_CLASS(SendMouseEvents, kInputLegacyModuleImageName, "TevraEngine")
{
    using osk::kPrivate;
    d.ClassConstructor(&SendMouseEvents::ClassConstructor);
    OSK_FIELD(s_SkipNextHitTests, kPrivate);
    // The C++ type is a bare osk::Array*, so the element type is given to the runtime here.
    OSK_FIELD(m_PreviousHits, kPrivate, osk::TypeIs(&HitArrayClass));
    OSK_FIELD(m_PressHits, kPrivate, osk::TypeIs(&HitArrayClass));
    OSK_FIELD(m_FrameHits, kPrivate, osk::TypeIs(&HitArrayClass));
    OSK_FIELD(m_CameraList, kPrivate, osk::TypeIs(&CameraArrayClass));
    OSK_METHOD(DoSendMouseEvents, kPrivate, "skipRTCameras");
    OSK_METHOD(SetMouseMoved, kPrivate);
    OSK_METHOD(HitTestGuiLayer, kPrivate, "camera", "mousePosition", "hitInfo");
    OSK_METHOD(DispatchSlotMessages, kPrivate, "i", "hitInfo");
}
} // namespace TevraEngine
