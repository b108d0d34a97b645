/*
 * Drives a small staged battle by touch and prints what the player's commands do to it. Update
 * counts frames until a touch wakes the probe, Wake builds the scene once, and from the next frame
 * on Report reads the selection, the orders, the zoom and the rig back from the components. The
 * two blue units carry a mover that records its goal without travelling, so an order can be read
 * as a place long after it was given. Report keeps the last text it printed and prints again only
 * when the text differs.
 */
#include "Game/Tests/PlayerScripts/CommandProbe.h"
#include "Game/Tests/PlayerScripts/ProbeScene.h"
#include "Game/Tests/PlayerScripts/MenuEntry.h"
#include <cmath>
#include <cstdio>
#include <string>
#include "Game/Battle/TeamInfo.h"
#include "Game/Battle/UnitCommandInput.h"
#include "Game/Interface/PickableSurface.h"
#include "Game/Interface/UiCamera.h"
#include "Game/Interface/WorldPicker.h"
#include "Game/Screens/InMatchScreen.h"
#include "Game/Units/AttackOrder.h"
#include "Game/Units/CameraRig.h"
#include "Game/Units/CombatUnit.h"
#include "Game/Units/FrameRateSetting.h"
#include "Game/Units/Mech.h"
#include "Game/Units/MinimapWidget.h"
#include "Game/Units/UnitMover.h"
#include "Game/Units/UnitAI.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "ScriptApi/CoreModule/Application.h"
#include "ScriptApi/CoreModule/BindingFrame.h"
#include "ScriptApi/CoreModule/Camera.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/PlayerPrefs.h"
#include "ScriptApi/CoreModule/ScriptBehaviour.h"
#include "ScriptApi/CoreModule/Transform.h"
#include "ScriptApi/InputLegacyModule/Input.h"
#include "ScriptApi/PhysicsModule/Collider.h"
#include "ScriptApi/Tests/PlayerScripts/PlayerTestScripts.h"

namespace te = TevraEngine;

// PlayerTests.CommandProbeMover: a mover that keeps the place it was sent to, standing still, so
// that the probe can report where each order sends a unit.
struct CommandProbeMover : Game::UnitMover
{
    OSK_CLASS(Game::UnitMover);
    // True from MoveTo until Stop. The destination keeps its old value after Stop, so this flag
    // tells whether it still counts.
    bool hasPath;
    te::Vector3 destination;

    te::Vector3 GetDestination() { return destination; }
    bool HasPath() { return hasPath; }
    // Records the goal and enters the moving state, but changes no position. Nothing here ends the
    // move on arrival, so the state lasts until Stop or another state change.
    void MoveTo(te::Vector3 goal)
    {
        destination = goal;
        hasPath = true;
        SetState(kMoving);
    }
    void Stop()
    {
        hasPath = false;
        SetState(kIdle);
    }
};

// The overrides are registered as virtual under the names of the mover's methods, so that orders
// given through Game::UnitMover reach them.
OSK_DEFINE_CLASS(CommandProbeMover, kPlayerTestScriptsImage, kPlayerTestScriptsNamespace)
{
    OSK_FIELD(hasPath, osk::kNotSerialized);
    OSK_FIELD(destination, osk::kNotSerialized);
    OSK_METHOD(GetDestination, osk::kVirtual);
    OSK_METHOD(HasPath, osk::kVirtual);
    OSK_METHOD(MoveTo, "goal", osk::kVirtual);
    OSK_METHOD(Stop, osk::kVirtual);
}

// The references stay null until Wake has built the scene, and Report takes null commands or a
// null rig as the sign that there is nothing to report.
struct CommandProbe : te::ScriptBehaviour
{
    OSK_CLASS(te::ScriptBehaviour);

    int32_t frames;
    bool awake;
    osk::Ref<Game::UnitCommandInput> commands;
    osk::Ref<Game::CameraRig> rig;
    osk::Ref<Game::UnitAI> first;
    osk::Ref<Game::UnitAI> second;
    osk::Ref<Game::CombatUnit> enemy;
    // The last printed lines. The rig has its own, so that a camera pan does not repeat the whole
    // selection line.
    osk::Ref<osk::String> lastReport;
    osk::Ref<osk::String> lastRigReport;

    void Update();
    void Wake();
    void Report();
};

namespace
{
// West of the map's floor, clear of the other probes.
constexpr te::Vector3 kCentre = {-60.0f, 0.0f, 60.0f};
// Frames are counted from 1, so a touch in frames 1 to 14 is ignored, and a finger still down in
// frame 15 wakes the probe.
constexpr int32_t kWakeFrame = 15;

void Say(const std::string& line)
{
    std::printf("CommandProbe %s\n", line.c_str());
    // Flushed at once, so that a line is not left in the buffer if the player is ended abruptly.
    std::fflush(stdout);
}

// Two decimals, so 2.5 prints as "2.50". A change too small to alter the second decimal gives the
// same text and therefore no new report.
std::string Number(float value)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%.2f", static_cast<double>(value));
    return text;
}

// Gives "none" for a missing object, which lets Report name an attack target without checking it
// first.
std::string NameOf(te::Object* object)
{
    return te::Object::op_Inequality(object, nullptr) ? osk::ToUtf8(te::Object::get_name(object)) : "none";
}

// A unit of the side at the offset from the centre: a unit box, a mover that stands still, the
// mech component and its unit AI with an attack order.
Game::UnitAI* MakeOwn(Game::TeamInfo* side, const char* name, te::Vector3 offset)
{
    te::GameObject* object = NewProbeObject(name, te::Vector3::op_Addition(kCentre, offset), 18, "Blue");
    te::GameObject::AddComponent<te::BoxCollider>(object);
    auto* mover = te::GameObject::AddComponent<CommandProbeMover>(object);
    auto* mech = te::GameObject::AddComponent<Game::Mech>(object);
    mech->kind = 2;
    mech->targetPriority = 2;
    // The mech is given its mover, the AI its mech, and the attack order both its mech and its
    // place in the AI. Only then does the unit join the side.
    mech->mover = mover;
    auto* ai = te::GameObject::AddComponent<Game::UnitAI>(object);
    ai->unit = mech;
    auto* attack = te::GameObject::AddComponent<Game::AttackOrder>(object);
    attack->unit = mech;
    ai->attackOrder = attack;
    side->AddUnit(mech);
    return ai;
}
} // namespace

void CommandProbe::Update()
{
    // Frames spent in a run entered from the menu are not counted, and the probe does not wake in
    // one.
    if (PlayerTests::EnteredFromTheMenu())
        return;
    ++frames;
    if (!awake)
    {
        if (frames >= kWakeFrame && te::Input::get_touchCount() > 0)
            Wake();
        // Also returns in the frame of the waking, so the first report comes a frame after the
        // scene was built.
        return;
    }
    Report();
}

void CommandProbe::Wake()
{
    // Set before the checks below, so a failed waking prints its message once and is not tried
    // again at the next touch.
    awake = true;
    Game::UiCamera* ui = Game::UiCamera::Instance();
    Game::TeamInfo* blue = Game::TeamInfo::FindByTag(osk::NewString("Blue"));
    if (ui == nullptr || blue == nullptr)
    {
        Say("no interface camera or blue side to command");
        return;
    }
    // The display settings of a battle.
    auto* settings = te::GameObject::AddComponent<Game::FrameRateSetting>(te::Component::get_gameObject(this));

    // The ground, 40 units square, its top at height 0.
    te::GameObject* ground = NewProbeObject("Command Ground", te::Vector3{kCentre.x, -0.5f, kCentre.z}, 9, nullptr);
    // A box one unit high centred at -0.5 reaches from -1 to 0. The units' boxes, centred at 0.5,
    // therefore stand exactly on it.
    te::Transform::set_localScale(te::GameObject::get_transform(ground), te::Vector3{40.0f, 1.0f, 40.0f});
    te::GameObject::AddComponent<te::BoxCollider>(ground);
    te::GameObject::AddComponent<Game::PickableSurface>(ground);

    first = MakeOwn(blue, "Blue A", te::Vector3{0.0f, 0.5f, 0.0f});
    second = MakeOwn(blue, "Blue B", te::Vector3{2.5f, 0.5f, 0.0f});
    te::GameObject* foe =
        NewProbeObject("Red X", te::Vector3::op_Addition(kCentre, te::Vector3{0.0f, 0.5f, 8.0f}), 18, "Red");
    te::GameObject::AddComponent<te::BoxCollider>(foe);
    // A bare combat unit without mover or AI: it can be picked as a target but gets no orders
    // here.
    enemy = te::GameObject::AddComponent<Game::CombatUnit>(foe);
    enemy->kind = 2;
    enemy->targetPriority = 1;

    // The rig 30 units over the centre; its camera looks straight down, screen up along +z.
    te::GameObject* rigObject = NewProbeObject("Camera Rig", te::Vector3{kCentre.x, 30.0f, kCentre.z}, 0, nullptr);
    te::GameObject* cameraObject =
        NewProbeObject("Battle Camera", te::Vector3{kCentre.x, 30.0f, kCentre.z}, 0, "MainCamera");
    // Parent and child stand at the same point, so the camera turns and travels with the rig
    // without an offset.
    te::Transform::SetParent(te::GameObject::get_transform(cameraObject), te::GameObject::get_transform(rigObject));
    te::Transform::Rotate(te::GameObject::get_transform(cameraObject), te::Vector3{90.0f, 0.0f, 0.0f});
    te::Camera* camera = te::GameObject::AddComponent<te::Camera>(cameraObject);
    te::Camera::set_orthographic(camera, true);
    // Draws layers 0, 9 and 18: the ground is made with 9 and the units with 18.
    te::Camera::set_cullingMask(camera, 1 | (1 << 9) | (1 << 18));

    // The in-match screen and its picker under the interface camera, in front of its button.
    Game::InMatchScreen* screen = AddInMatchScreen(te::Component::get_transform(ui));
    te::GameObject* screenObject = te::Component::get_gameObject(screen);
    // The minimap, in the interface's lower right, in front of the picker: 200 units across
    // showing 400 world units, the world origin at its centre.
    te::GameObject* minimapObject = NewProbeObject("Minimap", te::Vector3{}, Game::kInterfaceLayer, nullptr);
    // Parented without keeping its world place, so that the local position set next is measured
    // from the interface camera.
    te::Transform::SetParent(te::GameObject::get_transform(minimapObject), te::Component::get_transform(ui), false);
    te::Transform::set_localPosition(te::GameObject::get_transform(minimapObject), te::Vector3{400.0f, -200.0f, -0.6f});
    screen->minimap = te::GameObject::AddComponent<Game::MinimapWidget>(minimapObject);

    // Rig and commands last: they find the screen when they start.
    rig = te::GameObject::AddComponent<Game::CameraRig>(rigObject);
    rig->camera = camera;
    rig->panEnabled = true;
    rig->coastDamping = 10.0f;
    rig->coastThreshold = 0.5f;
    commands = te::GameObject::AddComponent<Game::UnitCommandInput>(screenObject);
    commands->playerSide = blue;
    // The settings component was added above, so this line shows the rate at that moment beside
    // the rate it asks for. Report prints the rate again, which shows whether the request took
    // effect.
    Say("ready; target frame rate " + std::to_string(te::Application::get_targetFrameRate()) + " before the battle, " +
        "display settings asked: frame rate " + std::to_string(settings->targetFrameRate) + ", quality level " +
        std::to_string(settings->qualityLevel));
}

void CommandProbe::Report()
{
    // Holds after a waking that found no interface camera or blue side. Past this point both units
    // and the rig's camera are set.
    if (commands == nullptr || rig == nullptr)
        return;
    std::string line = "selection";
    osk::ListObject* selection = commands->selection;
    for (int32_t i = 0; selection != nullptr && i < selection->size; ++i)
        line += " " + NameOf(*static_cast<Game::UnitAI**>(osk::ListElementAddress(selection, i)));
    // A list not yet made and a list without entries read the same in the report.
    if (selection == nullptr || selection->size == 0)
        line += " empty";
    line += "; target frame rate " + std::to_string(te::Application::get_targetFrameRate());
    for (Game::UnitAI* ai : {first.Get(), second.Get()})
    {
        line += "; " + NameOf(ai);
        if (ai->GetState() == Game::UnitAI::kMoving)
        {
            // Places are given relative to the centre: a goal at x -55, z 62 prints as "(5.00,
            // 2.00)".
            const te::Vector3 to = te::Vector3::op_Subtraction(ai->MovingTo(), kCentre);
            line += " sent to (" + Number(to.x) + ", " + Number(to.z) + ")";
        }
        else
        {
            line += ai->GetState() == Game::UnitAI::kAttacking ? " attacks " + NameOf(ai->GetTarget()) : " idle";
        }
    }
    // Shows whether a group order spreads its units: 0.00 would mean that both were sent to the
    // same spot.
    if (first->GetState() == Game::UnitAI::kMoving && second->GetState() == Game::UnitAI::kMoving)
        line += "; places apart " + Number(te::Vector3::Distance(first->MovingTo(), second->MovingTo()));
    const float size = te::Camera::get_orthographicSize(rig->camera);
    // The size bounds are inclusive, so 12 and 20 both give "yes". A stored zoom of -1.00 means
    // that no value has been saved under the key.
    line += "; zoom " + Number(rig->GetZoom()) + ", camera size " + Number(size) + ", within 12..20 " +
            (size >= 12.0f && size <= 20.0f ? "yes" : "no") + ", stored zoom " +
            Number(te::PlayerPrefs::GetFloat(osk::NewString(Game::CameraRig::kZoomKey), -1.0f));
    // Only changes are reported.
    if (lastReport == nullptr || osk::ToUtf8(lastReport) != line)
    {
        lastReport = osk::NewString(line);
        Say(line);
    }
    const te::Vector3 at = te::Vector3::op_Subtraction(rig->GetPosition(), kCentre);
    char rigLine[96];
    // One decimal keeps tiny drifts of the rig from printing a line each frame, while the start
    // and end of a movement still show through the suffix.
    std::snprintf(rigLine, sizeof(rigLine), "rig at (%.1f, %.1f, %.1f)%s", static_cast<double>(at.x),
                  static_cast<double>(at.y), static_cast<double>(at.z), rig->moving ? ", moving" : "");
    if (lastRigReport == nullptr || osk::ToUtf8(lastRigReport) != rigLine)
    {
        lastRigReport = osk::NewString(rigLine);
        Say(rigLine);
    }
}

// Update is the one method listed, as the engine calls it by message. Wake and Report are called
// directly from it.
OSK_DEFINE_CLASS(CommandProbe, kPlayerTestScriptsImage, kPlayerTestScriptsNamespace)
{
    OSK_FIELD(frames, osk::kNotSerialized);
    OSK_FIELD(awake, osk::kNotSerialized);
    OSK_FIELD(commands, osk::kNotSerialized);
    OSK_FIELD(rig, osk::kNotSerialized);
    OSK_FIELD(first, osk::kNotSerialized);
    OSK_FIELD(second, osk::kNotSerialized);
    OSK_FIELD(enemy, osk::kNotSerialized);
    OSK_FIELD(lastReport, osk::kNotSerialized);
    OSK_FIELD(lastRigReport, osk::kNotSerialized);
    OSK_MESSAGE(Update);
}
