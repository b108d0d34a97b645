/*
 * Puts touchable objects in a physics scene and writes the events of touches on them to the test
 * log. SetUp installs a 640 by 480 screen and a camera looking straight down, which gives the
 * fixed ground-to-pixel scale that Pixel uses. The picker and area makers allocate one slot per
 * finger, subscribe a logging watcher, run a frame and empty the log. Units and ground are box
 * colliders synced to physics as soon as they are made. TearDown removes the scene before the
 * physics module under it.
 */
#include "Game/Tests/Fixtures/WorldTouchFixture.h"
#include <cstdio>
#include "Modules/Physics/PhysicsModule.h"
#include "Modules/Physics/PhysicsModuleStartup.h"
#include "Modules/Physics/PhysicsTransformSync.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Tags.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"
#include "ScriptApi/CoreModule/BindingFrame.h"
#include "ScriptApi/CoreModule/Camera.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Object.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace gametests
{
namespace te = TevraEngine;
namespace
{
// Takes the common object base, so pickables and game objects both fit. When the cast yields
// nothing the name is "none".
std::string NameOf(osk::Object* object)
{
    te::Object* engineObject = te::ConditionalCast<te::Object>(object);
    return engineObject != nullptr ? osk::ToUtf8(te::Object::get_name(engineObject)) : std::string("none");
}

// One decimal hides small rounding noise in positions: 1.04 prints as 1.0. A tiny negative keeps
// its sign, so -0.04 prints as -0.0 and would not match an expected 0.0.
std::string Text(te::Vector3 p)
{
    char text[64];
    std::snprintf(text, sizeof(text), "(%.1f, %.1f, %.1f)", p.x, p.y, p.z);
    return text;
}

std::string Text(te::Vector2 p)
{
    char text[48];
    std::snprintf(text, sizeof(text), "(%.1f, %.1f)", p.x, p.y);
    return text;
}

// As in the other overloads, snprintf is given the buffer size, so an overlong number is cut short
// and does not overrun the array.
std::string Text(float amount)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%.1f", amount);
    return text;
}

void Line(const std::string& line)
{
    Log().push_back(line);
}
} // namespace

int32_t Pickable::GetPickPriority()
{
    return priority;
}

te::Transform* Pickable::GetPickTransform()
{
    return te::Component::get_transform(this);
}

// The layer, like the tag below, is read from the game object at each call, so a test may change
// it after the unit is made.
int32_t Pickable::GetPickLayer()
{
    return te::GameObject::get_layer(te::Component::get_gameObject(this));
}

osk::String* Pickable::GetPickTag()
{
    return te::GameObject::get_tag(te::Component::get_gameObject(this));
}

OSK_DEFINE_CLASS(Pickable, kImageName, kNamespace)
{
    // Declares the interface to the runtime, so that a Pickable can be found and used as an
    // IPickable.
    d.Implements<Game::IPickable>();
    OSK_FIELD(priority);
    OSK_METHOD(GetPickPriority, osk::kVirtual);
    OSK_METHOD(GetPickTransform, osk::kVirtual);
    OSK_METHOD(GetPickLayer, osk::kVirtual);
    OSK_METHOD(GetPickTag, osk::kVirtual);
}

// Picked and PickedAt both log "picked"; only the second goes on with "at" and a point.
void PickWatcher::OnPicked(Game::IPickable* pick)
{
    Line("picked " + NameOf(pick));
}
void PickWatcher::OnPickedAt(Game::IPickable* pick, te::Vector3 point)
{
    Line("picked " + NameOf(pick) + " at " + Text(point));
}
void PickWatcher::OnDraggedTo(Game::IPickable* pick, te::Vector3 point)
{
    Line("dragged " + NameOf(pick) + " to " + Text(point));
}
// A drag is logged in two forms: "to" with a three-part world point, and "by" with a two-part
// delta.
void PickWatcher::OnDraggedBy(Game::IPickable* pick, te::Vector2 delta)
{
    Line("dragged " + NameOf(pick) + " by " + Text(delta));
}
void PickWatcher::OnTapped(Game::IPickable* pick, te::Vector3 point)
{
    Line("tapped " + NameOf(pick) + " at " + Text(point));
}
void PickWatcher::OnDoubleTapped(Game::IPickable* pick, te::Vector3 point)
{
    Line("double-tapped " + NameOf(pick) + " at " + Text(point));
}
// Both names go through NameOf, so a drop whose target is not an engine object reads "dropped A on
// none at ...".
void PickWatcher::OnDropped(Game::IPickable* pick, Game::IPickable* onto, te::Vector3 point)
{
    Line("dropped " + NameOf(pick) + " on " + NameOf(onto) + " at " + Text(point));
}
void PickWatcher::OnReleased(Game::IPickable* pick)
{
    Line("released " + NameOf(pick));
}
void PickWatcher::OnCanceled(Game::IPickable* pick)
{
    Line("canceled " + NameOf(pick));
}
void PickWatcher::OnPinched(float amount)
{
    Line("pinched " + Text(amount));
}
void PickWatcher::OnTouchCountChanged(int32_t count)
{
    Line("touches " + std::to_string(count));
}

// The names after each handler are its parameters, in the order the C++ method takes them.
OSK_DEFINE_CLASS(PickWatcher, kImageName, kNamespace)
{
    OSK_METHOD(OnPicked, "pick");
    OSK_METHOD(OnPickedAt, "pick", "point");
    OSK_METHOD(OnDraggedTo, "pick", "point");
    OSK_METHOD(OnDraggedBy, "pick", "delta");
    OSK_METHOD(OnTapped, "pick", "point");
    OSK_METHOD(OnDoubleTapped, "pick", "point");
    OSK_METHOD(OnDropped, "pick", "onto", "point");
    OSK_METHOD(OnReleased, "pick");
    OSK_METHOD(OnCanceled, "pick");
    OSK_METHOD(OnPinched, "amount");
    OSK_METHOD(OnTouchCountChanged, "count");
}

// The area reports game objects, not pickables. Its first contact reads "pressed" or "touched",
// but the drag, tap, drop, release, cancel and pinch lines have the same wording as PickWatcher's,
// so with both in one scene the log does not show which of them wrote a line.
void AreaWatcher::OnPressed(te::GameObject* held)
{
    Line("pressed " + NameOf(held));
}
void AreaWatcher::OnTouchedAt(te::GameObject* held, te::Vector3 point)
{
    Line("touched " + NameOf(held) + " at " + Text(point));
}
void AreaWatcher::OnDraggedTo(te::GameObject* held, te::Vector3 point)
{
    Line("dragged " + NameOf(held) + " to " + Text(point));
}
void AreaWatcher::OnDraggedBy(te::GameObject* held, te::Vector2 delta)
{
    Line("dragged " + NameOf(held) + " by " + Text(delta));
}
void AreaWatcher::OnTapped(te::GameObject* held, te::Vector3 point)
{
    Line("tapped " + NameOf(held) + " at " + Text(point));
}
void AreaWatcher::OnDoubleTapped(te::GameObject* held, te::Vector3 point)
{
    Line("double-tapped " + NameOf(held) + " at " + Text(point));
}
void AreaWatcher::OnDropped(te::GameObject* held, te::GameObject* onto, te::Vector3 point)
{
    Line("dropped " + NameOf(held) + " on " + NameOf(onto) + " at " + Text(point));
}
void AreaWatcher::OnReleased(te::GameObject* held)
{
    Line("released " + NameOf(held));
}
void AreaWatcher::OnCanceled(te::GameObject* held)
{
    Line("canceled " + NameOf(held));
}
void AreaWatcher::OnPinched(float amount)
{
    Line("pinched " + Text(amount));
}

// There is no handler for a touch count, so an area adds no "touches" lines.
OSK_DEFINE_CLASS(AreaWatcher, kImageName, kNamespace)
{
    OSK_METHOD(OnPressed, "held");
    OSK_METHOD(OnTouchedAt, "held", "point");
    OSK_METHOD(OnDraggedTo, "held", "point");
    OSK_METHOD(OnDraggedBy, "held", "delta");
    OSK_METHOD(OnTapped, "held", "point");
    OSK_METHOD(OnDoubleTapped, "held", "point");
    OSK_METHOD(OnDropped, "held", "onto", "point");
    OSK_METHOD(OnReleased, "held");
    OSK_METHOD(OnCanceled, "held");
    OSK_METHOD(OnPinched, "amount");
}
} // namespace gametests

namespace te = TevraEngine;

void WorldTouchTest::SetUp()
{
    InterfaceTest::SetUp();
    // Pixel depends on this size: its centre of 320, 240 is half of each side. Change them
    // together.
    m_Screen.m_Width = 640;
    m_Screen.m_Height = 480;
    // The previous screen manager is remembered so that TearDown can put it back.
    m_SavedScreen = GetScreenManagerPtr();
    SetScreenManager(&m_Screen);
    // The module is registered, then initialized, and only then is m_Physics installed; TearDown
    // undoes the last two in reverse order.
    RegisterModule_Physics();
    InitializePhysicsModule();
    m_Physics.Install();

    ::GameObject* cameraObject = MakeGameObject("Main Camera");
    cameraObject->SetTag(kMainCameraTag);
    auto* script = Wrap<te::GameObject>(cameraObject);
    te::Camera* camera = te::GameObject::AddComponent<te::Camera>(script);
    te::Camera::set_orthographic(camera, true);
    // The orthographic size is half the height of the view, so 480 pixels cover 20 world units,
    // which is 24 pixels per unit.
    te::Camera::set_orthographicSize(camera, 10.0f);
    te::Transform* transform = te::GameObject::get_transform(script);
    te::Transform::set_position(transform, te::Vector3{0.0f, 20.0f, 0.0f});
    // A quarter turn about x points the camera down from its height of 20. World x then runs to
    // the right of the screen and world z runs up it.
    te::Transform::Rotate(transform, te::Vector3{90.0f, 0.0f, 0.0f});
}

void WorldTouchTest::TearDown()
{
    // Engine objects first, while the module that owns their shapes is up.
    InterfaceTest::TearDown();
    m_Physics.Remove();
    CleanupPhysicsModule();
    // m_Screen is a member of the fixture, so the global pointer must stop referring to it before
    // the fixture is destroyed.
    SetScreenManager(m_SavedScreen);
}

void WorldTouchTest::MakeGround()
{
    ::GameObject* ground = MakeGameObject("Ground");
    // The box is 1 high and centred at -0.5, which puts its top face at height 0. With a scale of
    // 100 it reaches from -50 to 50 in x and z, well past what the camera sees.
    ground->QueryTransform()->SetPosition(Vector3f(0.0f, -0.5f, 0.0f));
    ground->QueryTransform()->SetLocalScale(Vector3f(100.0f, 1.0f, 100.0f));
    AddComponent(*ground, "BoxCollider");
    // Passes the new pose to physics at once, so a ray cast before the next frame meets the box
    // where it now stands.
    SyncTransforms();
}

// The box is centred at height 0.5, so it rests on the ground and its top is at 1. A ray from the
// camera over the unit therefore meets the unit first, at height 1, and beside it the ground at 0.
gametests::Pickable* WorldTouchTest::MakeUnit(const char* name, float x, float z, int32_t priority)
{
    ::GameObject* unit = MakeGameObject(name);
    unit->QueryTransform()->SetPosition(Vector3f(x, 0.5f, z));
    AddComponent(*unit, "BoxCollider");
    auto* pickable = AddTestScript<gametests::Pickable>(*unit, "Pickable");
    pickable->priority = priority;
    SyncTransforms();
    return pickable;
}

Game::WorldPicker* WorldTouchTest::MakePicker(int fingers)
{
    auto* picker = MakeElement<Game::WorldPicker>("Picker", "WorldPicker", nullptr, 0.0f, 0.0f, 0.0f);
    // Both sides are far larger than the figures of the 640 by 480 screen, so that tests need not
    // place touches with the element's edges in mind.
    picker->width = 2000.0f;
    picker->height = 2000.0f;
    // As a mask, -1 has every bit set, so no layer is left out of either one.
    picker->overlapMask = -1;
    picker->rayMask = -1;
    // The array holds references, so each place needs a slot object of its own; the loop fills 0
    // to fingers - 1. The argument thus fixes how many slots there are for fingers.
    picker->slots = osk::NewArray(Game::PickSlot::GetClass(), fingers);
    for (int i = 0; i < fingers; ++i)
        osk::ArrayElements<Game::PickSlot*>(picker->slots)[i] =
            static_cast<Game::PickSlot*>(osk::AllocateObject(Game::PickSlot::GetClass()));
    // The fixture does not store the watcher; the subscriptions below are its only tie to the
    // test.
    auto* watcher = static_cast<gametests::PickWatcher*>(osk::AllocateObject(gametests::PickWatcher::GetClass()));
    using W = gametests::PickWatcher;
    picker->Picked.Subscribe<&W::OnPicked>(watcher);
    picker->PickedAt.Subscribe<&W::OnPickedAt>(watcher);
    picker->DraggedTo.Subscribe<&W::OnDraggedTo>(watcher);
    picker->DraggedBy.Subscribe<&W::OnDraggedBy>(watcher);
    picker->Tapped.Subscribe<&W::OnTapped>(watcher);
    picker->DoubleTapped.Subscribe<&W::OnDoubleTapped>(watcher);
    picker->Dropped.Subscribe<&W::OnDropped>(watcher);
    picker->Released.Subscribe<&W::OnReleased>(watcher);
    picker->Canceled.Subscribe<&W::OnCanceled>(watcher);
    picker->Pinched.Subscribe<&W::OnPinched>(watcher);
    picker->TouchCountChanged.Subscribe<&W::OnTouchCountChanged>(watcher);
    // Lets the new picker go through a frame and discards what was logged up to then, so a test
    // reads only the lines of its own touches. Lines a test logged before making the picker are
    // dropped too.
    RunFrame();
    gametests::TakeLog();
    return picker;
}

// Built in the same way as the picker, but with a single layer mask, TouchSlot objects and an
// AreaWatcher.
Game::WorldTouchArea* WorldTouchTest::MakeArea(int fingers)
{
    auto* area = MakeElement<Game::WorldTouchArea>("Area", "WorldTouchArea", nullptr, 0.0f, 0.0f, 0.0f);
    area->width = 2000.0f;
    area->height = 2000.0f;
    area->layerMask = -1;
    area->slots = osk::NewArray(Game::TouchSlot::GetClass(), fingers);
    for (int i = 0; i < fingers; ++i)
        osk::ArrayElements<Game::TouchSlot*>(area->slots)[i] =
            static_cast<Game::TouchSlot*>(osk::AllocateObject(Game::TouchSlot::GetClass()));
    auto* watcher = static_cast<gametests::AreaWatcher*>(osk::AllocateObject(gametests::AreaWatcher::GetClass()));
    using W = gametests::AreaWatcher;
    area->Pressed.Subscribe<&W::OnPressed>(watcher);
    area->TouchedAt.Subscribe<&W::OnTouchedAt>(watcher);
    area->DraggedTo.Subscribe<&W::OnDraggedTo>(watcher);
    area->DraggedBy.Subscribe<&W::OnDraggedBy>(watcher);
    area->Tapped.Subscribe<&W::OnTapped>(watcher);
    area->DoubleTapped.Subscribe<&W::OnDoubleTapped>(watcher);
    area->Dropped.Subscribe<&W::OnDropped>(watcher);
    area->Released.Subscribe<&W::OnReleased>(watcher);
    area->Canceled.Subscribe<&W::OnCanceled>(watcher);
    area->Pinched.Subscribe<&W::OnPinched>(watcher);
    // The subscriptions are in place before this frame, and the log is emptied after it, so events
    // of the start-up do not reach the test.
    RunFrame();
    gametests::TakeLog();
    return area;
}

// Maps a ground point to the pixel above it, at 24 pixels per unit from the centre: x 2, z -5
// gives 320 + 48 = 368 and 240 - 120 = 120. Height is no parameter, because it does not shift the
// image in an orthographic view from straight above. Points beyond z 10 or about x 13.3 either way
// fall off the screen.
te::Vector2 WorldTouchTest::Pixel(float x, float z)
{
    return te::Vector2{320.0f + 24.0f * x, 240.0f + 24.0f * z};
}

// The delta is taken as given and not worked out from an earlier touch, so the caller keeps it in
// step with the positions: a finger going from Pixel(0, 0) to Pixel(1, 0) has a delta of 24, 0.
Game::TouchRecord WorldTouchTest::At(int32_t finger, int32_t phase, te::Vector2 p, te::Vector2 delta)
{
    Game::TouchRecord record = Record(finger, phase, p.x, p.y);
    // Position and delta are written after Record returns, so they replace whatever it put there.
    record.position = p;
    record.deltaPosition = delta;
    return record;
}
