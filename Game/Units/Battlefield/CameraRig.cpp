/*
 * Moves and zooms the match camera from the player's input. Initialise subscribes the handlers to
 * the picker and the minimap and restores the stored zoom. Drags and pinches act at once, minimap
 * input only sets a target through MoveTo, and a release may let the last drag coast. Tick, run
 * from LateUpdate, carries out the last two, the move to a target taking precedence. SetZoom also
 * derives unitsPerPixel, the scale that drags and pinches depend on.
 */
#include "Game/Units/Battlefield/CameraRig.h"
#include "Game/Screens/Match/InMatchScreen.h"
#include "Game/Units/Common/GameImage.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "ScriptApi/CoreModule/Mathf.h"
#include "ScriptApi/CoreModule/Object.h"
#include "ScriptApi/CoreModule/PlayerPrefs.h"
#include "ScriptApi/CoreModule/Screen.h"
#include "ScriptApi/CoreModule/Time.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace Game
{
namespace te = TevraEngine;

namespace
{
// Layers whose objects are the map itself: the ground and the build sites.
bool IsMapLayer(IPickable* pickable)
{
    if (pickable == nullptr)
        return false;
    const int32_t layer = osk::CallVirtual<&IPickable::GetPickLayer>(pickable);
    return layer == 9 || layer == 13;
}

osk::String* ZoomKey()
{
    return osk::NewString(CameraRig::kZoomKey);
}
} // namespace

void CameraRig::Ctor()
{
    BehaviourBase::Ctor();
    zoomRange = FloatRange::New(12.0f, 20.0f);
    pinchFactor = 0.25f;
    coastFactor = 0.5f;
}

float CameraRig::GetZoom()
{
    return zoom;
}

void CameraRig::SetZoomRaw(float value)
{
    // Stores the number alone: camera size, unitsPerPixel and the saved preference stay as they
    // were, unlike with SetZoom.
    zoom = value;
}

void CameraRig::Initialise()
{
    if (InMatchScreen* screen = InMatchScreen::Find())
    {
        if (WorldPicker* picker = screen->picker)
        {
            picker->Picked.Subscribe<&CameraRig::OnPicked>(this);
            picker->DraggedBy.Subscribe<&CameraRig::OnDragged>(this);
            picker->Released.Subscribe<&CameraRig::OnReleased>(this);
            picker->Pinched.Subscribe<&CameraRig::OnPinched>(this);
        }
        if (MinimapWidget* minimap = screen->minimap)
        {
            minimap->Pressed.Subscribe<&CameraRig::OnMinimapPressed>(this);
            minimap->Dragged.Subscribe<&CameraRig::OnMinimapDragged>(this);
        }
    }
    const float stored = te::PlayerPrefs::GetFloat(ZoomKey(), kDefaultZoom);
    zoom = stored;
    SetZoom(stored);
}

void CameraRig::Start()
{
    Initialise();
}

void CameraRig::SetZoom(float value)
{
    zoom = te::Mathf::Clamp01(value);
    if (te::Object::op_Implicit(camera))
    {
        const float size = zoomRange != nullptr ? zoomRange->Lerp(zoom) : 0.0f;
        te::Camera::set_orthographicSize(camera, size);
        // A screen without height yet would make the pan rate infinite: leave it until it has one.
        const int32_t screenHeight = te::Screen::get_height();
        // The orthographic size is half the visible height, hence the factor 2. With the range 12
        // to 20, zoom 0.5 gives size 16, and a screen 800 pixels high gives 32 / 800 = 0.04 units
        // per pixel.
        if (screenHeight > 0)
            unitsPerPixel = te::Camera::get_orthographicSize(camera) * 2.0f / static_cast<float>(screenHeight);
    }
    te::PlayerPrefs::SetFloat(ZoomKey(), value);
}

void CameraRig::MoveTo(te::Vector3 point)
{
    moveTarget = point;
    moving = true;
}

void CameraRig::Tick()
{
    const float dt = te::Time::get_deltaTime();
    // Written as a negation so that a NaN step is turned away along with zero, as when time stands
    // still.
    if (!panEnabled || !(dt > 0.0f))
        return;
    if (moving)
    {
        // There is no arrival check: the rig keeps easing towards the target until OnPicked clears
        // moving.
        SetPosition(te::Vector3::SmoothDampShort(GetPosition(), moveTarget, moveDampVelocity, kMoveSmoothTime));
        return;
    }
    // Decays even while not coasting, so a finger held still after a drag uses up the speed and
    // the release then starts no coast.
    coastVelocity = te::Vector3::SmoothDampShort(coastVelocity, te::Vector3{0.0f, 0.0f, 0.0f}, coastDampVelocity,
                                                 dt * coastDamping);
    if (coasting)
    {
        // coastVelocity is a step per frame, taken from the last drag step, so it is added without
        // multiplying by the frame time.
        const te::Vector3 next = te::Vector3::op_Addition(GetPosition(), coastVelocity);
        SetPosition(te::Object::op_Implicit(bounds) ? bounds->Clamp(next) : next);
    }
}

void CameraRig::LateUpdate()
{
    Tick();
}

void CameraRig::OnPicked(IPickable*)
{
    if (panEnabled)
    {
        coasting = false;
        coastVelocity = te::Vector3{0.0f, 0.0f, 0.0f};
    }
    // Cleared even when panning is disabled, so a touch on the world always ends a minimap move.
    moving = false;
}

void CameraRig::OnDragged(IPickable* pickable, te::Vector2 delta)
{
    if (!IsMapLayer(pickable))
        return;
    te::Transform* transform = GetTransform();
    const te::Vector3 right = te::Transform::get_right(transform);
    const te::Vector3 forward = te::Transform::get_forward(transform);
    const te::Vector3 screenStep =
        te::Vector3::op_Addition(te::Vector3::op_Multiply(right, delta.x), te::Vector3::op_Multiply(forward, delta.y));
    // Negative so that the map follows the finger: 10 pixels to the right at 0.04 units each move
    // the rig 0.4 to the left, and a coastFactor of 0.5 leaves a coast step of 0.2.
    const te::Vector3 m = te::Vector3::op_Multiply(screenStep, -unitsPerPixel);
    coastVelocity = te::Vector3::op_Multiply(m, coastFactor);
    const te::Vector3 next = te::Vector3::op_Addition(GetPosition(), m);
    SetPosition(te::Object::op_Implicit(bounds) ? bounds->Clamp(next) : next);
}

void CameraRig::OnReleased(IPickable* pickable)
{
    if (IsMapLayer(pickable) && panEnabled && coastVelocity.get_magnitude() > coastThreshold)
        coasting = true;
}

void CameraRig::OnPinched(float amount)
{
    // A positive amount zooms in: 10 at 0.04 units per pixel and factor 0.25 takes zoom from 0.5
    // to 0.4.
    SetZoom(zoom - unitsPerPixel * amount * pinchFactor);
}

void CameraRig::OnMinimapPressed(MinimapWidget* minimap, te::Vector3 p)
{
    if (minimap == nullptr)
        return;
    const te::Vector3 w = minimap->MapToWorld(p.x, p.y);
    const te::Vector3 s = te::Object::op_Implicit(focus) ? focus->Snap(w) : w;
    // Only x and z come from the map point; the rig keeps its own height.
    const te::Vector3 target{s.x, GetPosition().y, s.z};
    MoveTo(te::Object::op_Implicit(bounds) ? bounds->Clamp(target) : target);
}

void CameraRig::OnMinimapDragged(MinimapWidget* minimap, te::Vector3, te::Vector3 delta)
{
    if (minimap == nullptr)
        return;
    const te::Vector3 w = minimap->MapToWorld(delta.x, delta.y);
    const te::Vector3 f = te::Object::op_Implicit(focus) ? focus->point : GetPosition();
    // The drag keeps the rig's height, as the press does: the offset is taken in the ground plane
    // only, so repeated drags never lift the camera.
    const te::Vector3 target{f.x + w.x * 0.25f, GetPosition().y, f.z + w.z * 0.25f};
    MoveTo(te::Object::op_Implicit(bounds) ? bounds->Clamp(target) : target);
}

OSK_DEFINE_CLASS(CameraRig, kGameImageName, kGameNamespace)
{
    OSK_FIELD(bounds);
    OSK_FIELD(focus);
    OSK_FIELD(camera);
    OSK_FIELD(zoomRange);
    OSK_FIELD(pinchFactor);
    OSK_FIELD(panEnabled);
    OSK_FIELD(coastDamping);
    OSK_FIELD(coastThreshold);
    OSK_FIELD(coastFactor);
    // From here on the fields are runtime state and not serialized; zoom persists through
    // PlayerPrefs instead.
    OSK_FIELD(coasting, osk::kNotSerialized);
    OSK_FIELD(coastVelocity, osk::kNotSerialized);
    OSK_FIELD(coastDampVelocity, osk::kNotSerialized);
    OSK_FIELD(moving, osk::kNotSerialized);
    OSK_FIELD(moveTarget, osk::kNotSerialized);
    OSK_FIELD(moveDampVelocity, osk::kNotSerialized);
    OSK_FIELD(unitsPerPixel, osk::kNotSerialized);
    OSK_FIELD(zoom, osk::kNotSerialized);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_METHOD(GetZoom);
    OSK_METHOD(SetZoomRaw, "value");
    OSK_METHOD(Initialise);
    OSK_METHOD(SetZoom, "value");
    OSK_METHOD(MoveTo, "point");
    OSK_METHOD(Tick);
    OSK_METHOD(OnPicked, "pickable");
    OSK_METHOD(OnDragged, "pickable", "delta");
    OSK_METHOD(OnReleased, "pickable");
    OSK_METHOD(OnPinched, "amount");
    OSK_METHOD(OnMinimapPressed, "minimap", "point");
    OSK_METHOD(OnMinimapDragged, "minimap", "start", "delta");
    OSK_MESSAGE(Start);
    OSK_MESSAGE(LateUpdate);
}
} // namespace Game
