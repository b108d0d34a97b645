#include "Game/Tests/PlayerScripts/TutorialProbe.h"
#include "Game/Tests/PlayerScripts/ProbeScene.h"
#include <cstdio>
#include <string>
#include "Game/Battle/EliminationMatch.h"
#include "Game/Battle/MatchRules.h"
#include "Game/Battle/TeamInfo.h"
#include "Game/Battle/UnitCommandInput.h"
#include "Game/Interface/UiCamera.h"
#include "Game/Interface/WorldPicker.h"
#include "Game/Screens/InMatchScreen.h"
#include "Game/Units/ControlArea.h"
#include "Game/Units/FrameRateSetting.h"
#include "Game/Units/MechFactory.h"
#include "Game/Units/TutorialSequence.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "ScriptApi/CoreModule/Camera.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Object.h"
#include "ScriptApi/CoreModule/ScriptBehaviour.h"
#include "ScriptApi/CoreModule/Transform.h"
#include "ScriptApi/Tests/PlayerScripts/PlayerTestScripts.h"

namespace te = TevraEngine;

struct TutorialProbe : te::ScriptBehaviour
{
    OSK_CLASS(te::ScriptBehaviour);

    int32_t frames;
    osk::Ref<Game::TutorialSequence> sequence;
    osk::Ref<Game::UnitCommandInput> commands;
    osk::Ref<Game::MatchRules> rules;
    osk::Ref<Game::ControlArea> hill;
    osk::Ref<Game::TeamInfo> blue;
    osk::Ref<Game::TeamInfo> red;
    osk::Ref<Game::TutorialStep> step;
    int32_t selected;
    int32_t enemyStructures;
    int32_t ends;
    bool running;
    bool hillHeld;
    bool finished;

    void Update();
    void Prepare();
    void Report();
};

namespace
{
constexpr te::Vector3 kCentre = {0.0f, 0.0f, 0.0f};

void Say(int32_t frame, const std::string& line)
{
    std::printf("TutorialProbe %s (frame %d)\n", line.c_str(), frame);
    std::fflush(stdout);
}

std::string NameOf(te::Object* object)
{
    return te::Object::op_Inequality(object, nullptr) ? osk::ToUtf8(te::Object::get_name(object)) : "none";
}
} // namespace

void TutorialProbe::Update()
{
    ++frames;
    if (frames == 2)
        Prepare();
    if (frames >= 2)
        Report();
}

void TutorialProbe::Prepare()
{
    sequence = te::Object::FindObjectOfType<Game::TutorialSequence>();
    rules = Game::MatchRules::FindAny();
    blue = Game::TeamInfo::FindByTag(osk::NewString("Blue"));
    red = Game::TeamInfo::FindByTag(osk::NewString("Red"));
    for (te::Object* object : {static_cast<te::Object*>(sequence.Get()), static_cast<te::Object*>(rules.Get()),
                               static_cast<te::Object*>(blue.Get()), static_cast<te::Object*>(red.Get())})
    {
        if (te::Object::op_Equality(object, nullptr))
        {
            Say(frames, "finds no tutorial, match rules or sides");
            return;
        }
    }
    osk::Array* areas = Game::ControlArea::FindAll();
    for (uint64_t i = 0; areas != nullptr && i < areas->length; ++i)
    {
        auto* area = osk::ArrayElements<Game::ControlArea*>(areas)[i];
        if (NameOf(area) == "Hill")
            hill = area;
    }
    te::GameObject::AddComponent<Game::FrameRateSetting>(te::Component::get_gameObject(this));

    // The battle camera 30 units over the centre, looking straight down, screen up along +z.
    te::GameObject* cameraObject =
        NewProbeObject("Battle Camera", te::Vector3{kCentre.x, 30.0f, kCentre.z}, 0, "MainCamera");
    te::Transform::Rotate(te::GameObject::get_transform(cameraObject), te::Vector3{90.0f, 0.0f, 0.0f});
    te::Camera* camera = te::GameObject::AddComponent<te::Camera>(cameraObject);
    te::Camera::set_orthographic(camera, true);
    te::Camera::set_orthographicSize(camera, 16.0f);
    te::Camera::set_cullingMask(camera, 1 | (1 << 9) | (1 << 18));

    // The interface camera, and the in-match screen with its picker under it covering the view.
    te::GameObject* uiObject = NewProbeObject("Interface Camera", te::Vector3{}, 0, nullptr);
    te::Camera* uiView = te::GameObject::AddComponent<te::Camera>(uiObject);
    te::Camera::set_orthographic(uiView, true);
    te::Camera::set_cullingMask(uiView, 1 << Game::kInterfaceLayer);
    Game::UiCamera* ui = te::GameObject::AddComponent<Game::UiCamera>(uiObject);
    ui->camera = uiView;
    Game::InMatchScreen* screen = AddInMatchScreen(te::GameObject::get_transform(uiObject));
    te::GameObject* screenObject = te::Component::get_gameObject(screen);
    commands = te::GameObject::AddComponent<Game::UnitCommandInput>(screenObject);
    commands->playerSide = blue;

    // The player's starting mechs: a sprinter with an autocannon each.
    Game::MechFactory* factory = Game::MechFactory::FindByTag(osk::NewString("Blue"));
    const te::Quaternion facing = te::Quaternion::Euler(0.0f, 90.0f, 0.0f);
    const bool placed = factory != nullptr && factory->BuildNow(0, 0, te::Vector3{-12.0f, 0.0f, -1.25f}, facing) &&
                        factory->BuildNow(0, 0, te::Vector3{-12.0f, 0.0f, 1.25f}, facing);
    Say(frames, std::string("ready; starting mechs ") + (placed ? "placed" : "missing") + ", blue strength " +
                    std::to_string(blue->GetStrength()));
}

void TutorialProbe::Report()
{
    if (sequence == nullptr || commands == nullptr)
        return;
    Game::TutorialStep* now = sequence->current;
    if (now != step.Get())
    {
        if (step != nullptr)
            Say(frames, "step " + NameOf(step) + " completed");
        if (now != nullptr)
            Say(frames, "step " + NameOf(now) + " begins");
        step = now;
    }
    const int32_t selection = commands->selection != nullptr ? commands->selection->size : 0;
    if (selection != selected)
    {
        selected = selection;
        Say(frames, "selection " + std::to_string(selection));
    }
    const bool held = hill != nullptr && hill->owner.Get() == blue.Get();
    if (held != hillHeld)
    {
        hillHeld = held;
        Say(frames, std::string("hill ") + (held ? "held by blue" : "not held by blue"));
    }
    const int32_t structures = Game::EliminationMatch::CountKindOneUnits(red->units);
    if (structures != enemyStructures)
    {
        enemyStructures = structures;
        Say(frames, "enemy structures " + std::to_string(structures) + ", enemy units " +
                        std::to_string(red->units != nullptr ? red->units->size : 0));
    }
    const bool nowRunning = rules->IsRunning();
    if (nowRunning != running)
    {
        running = nowRunning;
        if (running)
            Say(frames, "match running");
        else
            Say(frames, "match ended " + std::to_string(++ends));
    }
    if (!finished && now == nullptr && sequence->steps != nullptr && sequence->steps->size == 0)
    {
        finished = true;
        Say(frames, "tutorial finished");
    }
}

OSK_DEFINE_CLASS(TutorialProbe, kPlayerTestScriptsImage, kPlayerTestScriptsNamespace)
{
    OSK_FIELD(frames, osk::kNotSerialized);
    OSK_FIELD(sequence, osk::kNotSerialized);
    OSK_FIELD(commands, osk::kNotSerialized);
    OSK_FIELD(rules, osk::kNotSerialized);
    OSK_FIELD(hill, osk::kNotSerialized);
    OSK_FIELD(blue, osk::kNotSerialized);
    OSK_FIELD(red, osk::kNotSerialized);
    OSK_FIELD(step, osk::kNotSerialized);
    OSK_FIELD(selected, osk::kNotSerialized);
    OSK_FIELD(enemyStructures, osk::kNotSerialized);
    OSK_FIELD(ends, osk::kNotSerialized);
    OSK_FIELD(running, osk::kNotSerialized);
    OSK_FIELD(hillHeld, osk::kNotSerialized);
    OSK_FIELD(finished, osk::kNotSerialized);
    OSK_MESSAGE(Update);
}
