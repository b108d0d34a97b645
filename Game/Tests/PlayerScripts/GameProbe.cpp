#include "Game/Tests/PlayerScripts/GameProbe.h"
#include <cstdio>
#include <string>
#include "Game/Battle/TaskManager.h"
#include "Game/Battle/TeamInfo.h"
#include "Game/Interface/BitmapFont.h"
#include "Game/Interface/TextLayout.h"
#include "Game/Interface/UiButton.h"
#include "Game/Interface/UiCamera.h"
#include "Game/Screens/BotLevelTable.h"
#include "Game/Screens/MatchSetup.h"
#include "Game/Screens/PlayerResources.h"
#include "Game/Tests/PlayerScripts/BattleMapSurvey.h"
#include "Game/Units/ObjectPool.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "ScriptApi/CoreModule/BindingFrame.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Resources.h"
#include "ScriptApi/CoreModule/ScriptBehaviour.h"
#include "ScriptApi/CoreModule/Transform.h"
#include "ScriptApi/Tests/PlayerScripts/PlayerTestScripts.h"

namespace PlayerTests
{
namespace te = TevraEngine;

struct GameProbe : te::ScriptBehaviour
{
    OSK_CLASS(te::ScriptBehaviour);
    int32_t updates;
    int32_t ticksAtSecondUpdate;
    int32_t presses;
    int32_t clicks;

    void Start();
    void Update();
    void OnPressed(Game::UiButton* button);
    void OnClicked(Game::UiButton* button);
};

namespace
{
void Say(const std::string& line)
{
    std::printf("GameProbe %s\n", line.c_str());
    std::fflush(stdout);
}

std::string NameOf(te::Object* object)
{
    return te::Object::op_Inequality(object, nullptr) ? osk::ToUtf8(te::Object::get_name(object)) : "(none)";
}

std::string Yes(bool value)
{
    return value ? "yes" : "no";
}

Game::CombatUnit* UnitAt(osk::ListObject* units, int32_t index)
{
    return *static_cast<Game::CombatUnit**>(osk::ListElementAddress(units, index));
}
} // namespace

// An interface camera with a button "Play" over the whole view, whose events the probe reports:
// the player's touches reach it through the camera's dispatch.
static void BuildInterface(GameProbe* probe)
{
    auto* cameraObject = static_cast<te::GameObject*>(osk::AllocateObject(te::GameObject::GetClass()));
    te::GameObject::CtorWithName(cameraObject, osk::NewString("Interface Camera"));
    te::Camera* camera = te::GameObject::AddComponent<te::Camera>(cameraObject);
    te::Camera::set_orthographic(camera, true);
    te::Camera::set_cullingMask(camera, 1 << Game::kInterfaceLayer);
    Game::UiCamera* ui = te::GameObject::AddComponent<Game::UiCamera>(cameraObject);
    ui->camera = camera;
    auto* buttonObject = static_cast<te::GameObject*>(osk::AllocateObject(te::GameObject::GetClass()));
    te::GameObject::CtorWithName(buttonObject, osk::NewString("Play"));
    te::GameObject::set_layer(buttonObject, Game::kInterfaceLayer);
    te::Transform::SetParent(te::GameObject::get_transform(buttonObject), te::GameObject::get_transform(cameraObject));
    Game::UiButton* button = te::GameObject::AddComponent<Game::UiButton>(buttonObject);
    button->width = 100000.0f;
    button->height = 100000.0f;
    button->Pressed.Subscribe<&GameProbe::OnPressed>(probe);
    button->Clicked.Subscribe<&GameProbe::OnClicked>(probe);
    Say(std::string("interface ready: ") + Yes(Game::UiCamera::Instance() == ui));
}

void GameProbe::OnPressed(Game::UiButton* button)
{
    Say(NameOf(button) + " pressed " + std::to_string(++presses));
}

void GameProbe::OnClicked(Game::UiButton* button)
{
    Say(NameOf(button) + " clicked " + std::to_string(++clicks));
}

// The interface font from the bundle's resources, with its grid and advances, laying a text out.
static void ReportFont()
{
    auto* object = static_cast<te::GameObject*>(
        te::Resources::Load(osk::NewString("fonts/interface"), te::TypeObjectFromHandle(te::GameObject::GetClass())));
    Game::BitmapFont* font =
        te::Object::op_Implicit(object) ? te::GameObject::GetComponent<Game::BitmapFont>(object) : nullptr;
    if (!te::Object::op_Implicit(font))
    {
        Say("no font at fonts/interface");
        return;
    }
    Game::TextLayout* layout = Game::TextLayout::New(font, false, 0.0f, 0.0f, 10.0f, 1.0f, 10.0f);
    Game::TextBlock* block = layout->Layout(osk::NewString("Wim"));
    char width[32];
    std::snprintf(width, sizeof(width), "%g",
                  static_cast<double>(block->GetLineCount() == 1 ? block->LineAt(0)->width : -1.0f));
    Say("interface font " + std::to_string(font->columns) + "x" + std::to_string(font->rows) + " from " +
        std::to_string(font->firstCharacter) + ", " + std::to_string(font->advances->size) +
        " advances: \"Wim\" is " + width + " wide");
}

void GameProbe::Start()
{
    BuildInterface(this);
    ReportFont();
    for (const char* tag : {"Blue", "Red"})
    {
        Game::TeamInfo* side = Game::TeamInfo::FindByTag(osk::NewString(tag));
        if (side == nullptr)
        {
            Say(std::string(tag) + ": no side");
            continue;
        }
        Say(std::string(tag) + " side on " + NameOf(te::Component::get_gameObject(side)) + ": units " +
            std::to_string(side->units != nullptr ? side->units->size : -1) + ", strength " +
            std::to_string(side->GetStrength()) + ", opponent " +
            NameOf(side->opponent != nullptr ? te::Component::get_gameObject(side->opponent) : nullptr));
        Game::SideResources* resources = Game::SideResources::FindByTag(osk::NewString(tag));
        if (resources != nullptr)
            Say(std::string(tag) + " resources " + std::to_string(resources->GetAmount()) + " of " +
                std::to_string(resources->cap) + ", supply " + std::to_string(resources->supplyLimit) + ", free " +
                std::to_string(resources->GetFreeSupply()));
        Game::TaskManager* tasks = Game::TaskManager::FindByTag(osk::NewString(tag));
        if (tasks != nullptr)
            Say(std::string(tag) + " tasks on " + NameOf(te::Component::get_gameObject(tasks)) + " under " +
                NameOf(te::Transform::GetParent(te::Component::get_transform(tasks))) + ", paused " +
                Yes(tasks->paused));
    }
    Game::PlayerResources* player = Game::PlayerResources::Instance();
    Say("player resources on " + NameOf(player != nullptr ? te::Component::get_gameObject(player) : nullptr));
    Say("pool ready: " + Yes(Game::ObjectPool::instance != nullptr));

    // A unit prefab by its resources path, taken from the pool, given back and taken again.
    auto* prefab = static_cast<te::GameObject*>(
        te::Resources::Load(osk::NewString("units/walker"), te::TypeObjectFromHandle(te::GameObject::GetClass())));
    if (te::Object::op_Equality(prefab, nullptr))
    {
        Say("no prefab at units/walker");
        return;
    }
    const te::Quaternion identity = {0.0f, 0.0f, 0.0f, 1.0f};
    te::GameObject* walker = Game::ObjectPool::Spawn(prefab, te::Vector3{0.0f, 0.0f, 5.0f}, identity);
    te::GameObject::SetActive(walker, true);
    auto* unit = te::GameObject::GetComponent<Game::CombatUnit>(walker);
    if (unit == nullptr || unit->health == nullptr)
    {
        Say("the spawned " + NameOf(walker) + " has no combat unit with health");
        return;
    }
    char health[64];
    std::snprintf(health, sizeof(health), "%g armour %d", static_cast<double>(unit->health->maximum),
                  unit->health->armour);
    Say("spawned " + NameOf(walker) + " from units/walker: health " + health + ", kind " +
        std::to_string(unit->kind) + ", in play " + Yes(osk::CallVirtual<&Game::CombatUnit::IsInPlay>(unit)));
    te::GameObject::SetActive(walker, false);
    Game::ObjectPool::Despawn(walker);
    te::GameObject* again = Game::ObjectPool::Spawn(prefab, te::Vector3{1.0f, 0.0f, 5.0f}, identity);
    Say("the pool hands the same walker back: " + Yes(again == walker) + ", in play " +
        Yes(osk::CallVirtual<&Game::CombatUnit::IsInPlay>(unit)));

    // The bot level table from the bundle's resources, as the menus start matches with it.
    Game::BotLevelTable* table = Game::MatchSetup::LoadTable();
    if (table == nullptr || table->maps == nullptr || table->levels == nullptr || table->introductionMap == nullptr)
    {
        Say("no bot level table at " + std::string(Game::MatchSetup::kTablePath));
        return;
    }
    Game::BotLevel* top = table->GetLevel(10);
    Say("bot level table: maps " + std::to_string(table->maps->size) + ", levels " +
        std::to_string(table->levels->size) + ", introduction " + osk::ToUtf8(table->introductionMap->name) +
        ", level 10 reads " + (top != nullptr ? std::to_string(top->number) : std::string("none")));
}

void GameProbe::Update()
{
    ++updates;
    if (updates == 1)
    {
        Game::TeamInfo* red = Game::TeamInfo::FindByTag(osk::NewString("Red"));
        if (red == nullptr || red->units == nullptr || red->units->size < 2)
            return;
        // The scene's units join their side as a producer would add them.
        osk::ListObject* placed = red->units;
        red->units = osk::NewList(placed->klass);
        std::string serials;
        for (int32_t i = 0; i < placed->size; ++i)
        {
            Game::CombatUnit* unit = UnitAt(placed, i);
            red->AddUnit(unit);
            serials += (i != 0 ? "," : "") + std::to_string(unit->serial);
        }
        Game::CombatUnit* walker = UnitAt(red->units, 1);
        walker->health->ApplyDamage(10.0f);
        char fraction[32];
        std::snprintf(fraction, sizeof(fraction), "%g", static_cast<double>(walker->GetHealthFraction()));
        osk::CallVirtual<&Game::CombatUnit::RemoveFromPlay>(walker);
        Say("Red serials " + serials + ", " + NameOf(te::Component::get_gameObject(walker)) + " health " + fraction +
            ", units " + std::to_string(red->units->size) + ", walkers lost " + std::to_string(red->GetLossCount(2)) +
            ", structures lost " + std::to_string(red->GetLossCount(1)));
        if (Game::TaskManager* tasks = Game::TaskManager::FindByTag(osk::NewString("Blue")))
            tasks->OnMatchStarted(nullptr);
    }
    else if (updates == 3)
    {
        // Every behaviour has started by now, so the areas hold their owners from the map.
        SurveyBattleMap(&Say);
    }
    else if (updates == 2 || updates == 4)
    {
        // Counted between two updates of the probe, whichever of the two behaviours updates first.
        Game::TaskManager* tasks = Game::TaskManager::FindByTag(osk::NewString("Blue"));
        if (tasks != nullptr && updates == 2)
            ticksAtSecondUpdate = tasks->tick;
        else if (tasks != nullptr)
            Say("Blue tasks ticked " + std::to_string(tasks->tick - ticksAtSecondUpdate) + " times in two frames");
    }
}

OSK_DEFINE_CLASS(GameProbe, kPlayerTestScriptsImage, kPlayerTestScriptsNamespace)
{
    OSK_FIELD(updates, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(ticksAtSecondUpdate, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(presses, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(clicks, osk::kPrivate, osk::kNotSerialized);
    OSK_MESSAGE(Start);
    OSK_MESSAGE(Update);
    OSK_METHOD(OnPressed, "button");
    OSK_METHOD(OnClicked, "button");
}
} // namespace PlayerTests
