/*
 * Waits for a three-finger touch in the first frames, then assembles a small building set-up: a
 * factory with two products, two pads, a camera over them, and a build menu with its navigator.
 * Update drives it all: it counts frames, calls Wake once when the touch comes, and from the next
 * frame on calls Report. Wake leaves the menu, pads and resources in fields, and Report turns them
 * into one status line that is printed when it changes.
 */
#include "Game/Tests/PlayerScripts/BuildMenuProbe.h"
#include <cstdio>
#include <string>
#include "Game/Battle/TeamInfo.h"
#include "Game/Battle/UnitCommandInput.h"
#include "Game/Interface/BuildMenuScreen.h"
#include "Game/Interface/PickableSurface.h"
#include "Game/Interface/ScreenNavigator.h"
#include "Game/Interface/SlotCard.h"
#include "Game/Interface/UiCamera.h"
#include "Game/Interface/UiPanel.h"
#include "Game/Interface/WorldPicker.h"
#include "Game/Screens/InMatchScreen.h"
#include "Game/Screens/PlayerResources.h"
#include "Game/Screens/UnitPad.h"
#include "Game/Tests/PlayerScripts/ProbeScene.h"
#include "Game/Tests/PlayerScripts/MenuEntry.h"
#include "Game/Units/TunedBehaviour.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "ScriptApi/CoreModule/Camera.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/ScriptBehaviour.h"
#include "ScriptApi/CoreModule/Transform.h"
#include "ScriptApi/InputLegacyModule/Input.h"
#include "ScriptApi/PhysicsModule/Collider.h"
#include "ScriptApi/Tests/PlayerScripts/PlayerTestScripts.h"

namespace te = TevraEngine;

// The probe is in one of three states: not awake; awake with a menu to report on; or awake with a
// null menu, because Wake found something missing and stopped.
struct BuildMenuProbe : te::ScriptBehaviour
{
    OSK_CLASS(te::ScriptBehaviour);

    int32_t frames;
    bool awake;
    osk::Ref<Game::BuildMenuScreen> menu;
    osk::Ref<Game::PlayerResources> money;
    osk::Ref<Game::UnitPad> west;
    osk::Ref<Game::UnitPad> east;
    osk::Ref<osk::String> lastReport;

    void Update();
    void Wake();
    void Report();
};

namespace
{
// North-east of the map's floor, clear of the other probes.
constexpr te::Vector3 kCentre = {70.0f, 0.0f, 70.0f};
// The last frame, counted from 1, in which the touch can still wake the probe. Without three
// fingers down by then it stays idle for the rest of the run.
constexpr int32_t kLastWakeFrame = 14;
// Enough for the Bunker at 100 but not for the Beacon at 200, so the two products differ in what
// the player can afford.
constexpr int32_t kMoney = 130;

void Say(const std::string& line)
{
    std::printf("BuildMenuProbe %s\n", line.c_str());
    std::fflush(stdout);
}

// An interface object under parent at the local position, on the interface layer.
te::GameObject* NewInterfaceObject(const char* name, te::Transform* parent, te::Vector3 local)
{
    te::GameObject* object = NewProbeObject(name, te::Vector3{}, Game::kInterfaceLayer, nullptr);
    te::Transform::SetParent(te::GameObject::get_transform(object), parent, false);
    // Set after the parent, so that the position counts from it.
    te::Transform::set_localPosition(te::GameObject::get_transform(object), local);
    return object;
}

// An inactive structure prefab of the blue side, with an inactive preview model prefab.
Game::TunedBehaviour* MakeProduct(const char* name, int32_t id, int32_t cost)
{
    te::GameObject* object = NewProbeObject(name, te::Vector3{}, 0, "Blue");
    te::GameObject::SetActive(object, false);
    auto* prefab = te::GameObject::AddComponent<Game::TunedBehaviour>(object);
    // The id is what the build category refers to, so the values given in Wake have to match those
    // in its productIds.
    prefab->productId = id;
    prefab->cost = cost;
    prefab->caption = osk::NewString(name);
    prefab->kind = 1;
    prefab->buildTime = 0.0f;
    prefab->health = static_cast<Game::UnitHealth*>(osk::AllocateObject(Game::UnitHealth::GetClass()));
    prefab->health->maximum = 100.0f;
    // The joined name is a temporary that lives until the end of this statement, long enough for
    // the call that reads its characters.
    te::GameObject* model = NewProbeObject((std::string(name) + " Preview").c_str(), te::Vector3{}, 0, nullptr);
    te::GameObject::SetActive(model, false);
    prefab->previewPrefab = te::GameObject::AddComponent<Game::PreviewModel>(model);
    return prefab;
}

// Places a pad x units beside the centre; at a height of 0.25 a unit box scaled to 0.5 reaches
// from the floor at 0 up to 0.5. Its layer, 13, is one the build camera draws. The West Pad at -5
// lies 5 x 20 = 100 pixels left of the middle, at pixel (468, 320) of an 1136 x 640 view.
Game::UnitPad* MakePad(const char* name, float x)
{
    te::GameObject* object = NewProbeObject(name, te::Vector3::op_Addition(kCentre, te::Vector3{x, 0.25f, 0.0f}), 13, "Blue");
    te::Transform::set_localScale(te::GameObject::get_transform(object), te::Vector3{3.0f, 0.5f, 3.0f});
    te::GameObject::AddComponent<te::BoxCollider>(object);
    te::GameObject::AddComponent<Game::PickableSurface>(object);
    return te::GameObject::AddComponent<Game::UnitPad>(object);
}

// The screen argument is an index into the navigator's list of screens, so it depends on the order
// in which Wake adds them.
Game::ScreenPage* MakePage(const char* name, int32_t screen)
{
    auto* page = static_cast<Game::ScreenPage*>(osk::AllocateObject(Game::ScreenPage::GetClass()));
    page->Ctor();
    page->name = osk::NewString(name);
    osk::ListAdd(page->visibleScreens, &screen);
    return page;
}

// Gives "free" for an empty pad, otherwise the name of the game object that stands on it.
std::string Holding(Game::UnitPad* pad)
{
    Game::CombatUnit* unit = pad->GetOccupant();
    return unit == nullptr ? "free" : "holds " + osk::ToUtf8(te::Object::get_name(te::Component::get_gameObject(unit)));
}
} // namespace

// In a run entered from the menu it returns before counting, so the probe stays asleep there. The
// frame that wakes it does not report; reporting begins with the next one.
void BuildMenuProbe::Update()
{
    if (PlayerTests::EnteredFromTheMenu())
        return;
    ++frames;
    if (!awake)
    {
        if (frames <= kLastWakeFrame && te::Input::get_touchCount() >= 3)
            Wake();
        return;
    }
    Report();
}

// Marks the probe awake before checking what it needs, so a missing camera, side or resource
// object is reported once and not tried again each frame. The menu field stays null in that case,
// which keeps Report silent.
void BuildMenuProbe::Wake()
{
    awake = true;
    Game::UiCamera* ui = Game::UiCamera::Instance();
    Game::TeamInfo* blue = Game::TeamInfo::FindByTag(osk::NewString("Blue"));
    money = Game::PlayerResources::Instance();
    if (ui == nullptr || blue == nullptr || money == nullptr)
    {
        Say("no interface camera, blue side or player resources to build with");
        return;
    }
    // Replaces whatever the player had, so that the reported sums start from a known amount.
    money->amount = kMoney;

    // The blue side's structure factory and registry.
    te::GameObject* factoryObject = NewProbeObject("Blue Structures", kCentre, 0, "Blue");
    auto* factory = te::GameObject::AddComponent<Game::UnitFactory>(factoryObject);
    factory->prefabs = osk::NewArray(Game::TunedBehaviour::GetClass(), 2);
    osk::SetArrayElement(factory->prefabs, 0, MakeProduct("Bunker", 4, 100));
    osk::SetArrayElement(factory->prefabs, 1, MakeProduct("Beacon", 9, 200));
    te::GameObject::AddComponent<Game::UnitComponentRegistry>(factoryObject);

    west = MakePad("West Pad", -5.0f);
    east = MakePad("East Pad", 5.0f);

    // The camera 30 units over the centre looks straight down, screen up along +z: 20 pixels a
    // world unit on a 640 pixel high screen.
    te::GameObject* cameraObject = NewProbeObject("Build Camera", te::Vector3{kCentre.x, 30.0f, kCentre.z}, 0, "MainCamera");
    te::Transform::Rotate(te::GameObject::get_transform(cameraObject), te::Vector3{90.0f, 0.0f, 0.0f});
    te::Camera* camera = te::GameObject::AddComponent<te::Camera>(cameraObject);
    te::Camera::set_orthographic(camera, true);
    // Half the view's height: 32 world units over 640 pixels give the 20 pixels a unit.
    te::Camera::set_orthographicSize(camera, 16.0f);
    // Layer 0, on which the product prefabs are made, and layer 13, that of the pads.
    te::Camera::set_cullingMask(camera, 1 | (1 << 13));

    // The in-match screen's world picker under the interface camera.
    te::Transform* uiTransform = te::Component::get_transform(ui);
    te::GameObject* screenObject = NewProbeObject("Build In-Match Screen", te::Vector3{}, 0, nullptr);
    auto* inMatch = te::GameObject::AddComponent<Game::InMatchScreen>(screenObject);
    inMatch->picker = NewWorldPicker("Build Picker", uiTransform, -0.5f);

    // The build menu: its root a panel in front of the picker, 200 units below the view's middle,
    // holding a slot for each product: the bunker's at screen pixel (568, 520), the beacon's at
    // (768, 520).
    te::GameObject* menuObject = NewProbeObject("Build Menu", te::Vector3{}, 0, nullptr);
    te::GameObject* rootObject = NewInterfaceObject("Build Menu Root", uiTransform, te::Vector3{100.0f, -200.0f, -0.7f});
    auto* root = te::GameObject::AddComponent<Game::UiPanel>(rootObject);
    root->width = 600.0f;
    root->height = 150.0f;
    // From here on the field is set and Report has something to show; the pads and the money were
    // stored earlier.
    menu = te::GameObject::AddComponent<Game::BuildMenuScreen>(menuObject);
    menu->root = root;
    auto* category = static_cast<Game::BuildCategory*>(osk::AllocateObject(Game::BuildCategory::GetClass()));
    category->productIds = osk::NewArray(osk::Corlib().int32, 2);
    // The ids of the Bunker and the Beacon, in the order of their slots.
    osk::ArrayElements<int32_t>(category->productIds)[0] = 4;
    osk::ArrayElements<int32_t>(category->productIds)[1] = 9;
    menu->categories = osk::NewArray(Game::BuildCategory::GetClass(), 1);
    osk::SetArrayElement(menu->categories, 0, category);
    for (int i = 0; i < 2; ++i)
    {
        // The slots add -100 and 100 to the root's x of 100, giving 0 and 200 from the view's
        // middle at 568, hence pixels 568 and 768. The root's y of -200 is 200 below the middle at
        // 320, hence 520 from the top.
        te::GameObject* slotObject = NewInterfaceObject(i == 0 ? "Slot 0" : "Slot 1", te::GameObject::get_transform(rootObject),
                                                        te::Vector3{i == 0 ? -100.0f : 100.0f, 0.0f, 0.0f});
        auto* slot = te::GameObject::AddComponent<Game::UiButton>(slotObject);
        slot->width = 150.0f;
        slot->height = 100.0f;
        slot->look = te::GameObject::AddComponent<Game::SlotCard>(slotObject);
        osk::ListAdd(menu->slotButtons, &slot);
    }

    // The page of the battle (nothing on it here) and the build menu's page.
    te::GameObject* hudObject = NewProbeObject("Build Hud", te::Vector3{}, 0, nullptr);
    auto* hud = te::GameObject::AddComponent<Game::UiScreen>(hudObject);
    hud->root = te::GameObject::AddComponent<Game::UiElement>(
        NewInterfaceObject("Build Hud Root", uiTransform, te::Vector3{0.0f, 0.0f, 0.0f}));
    auto* navigator = te::GameObject::AddComponent<Game::ScreenNavigator>(NewProbeObject("Build Navigator", te::Vector3{}, 0, nullptr));
    // This order fixes the indices the pages use: 0 for the battle screen, 1 for the build menu.
    // The cast gives both entries the same type, which the braced list needs.
    for (Game::UiScreen* screen : {hud, static_cast<Game::UiScreen*>(menu.Get())})
        osk::ListAdd(navigator->screens, &screen);
    // The battle page is added first, as the navigator opens with its first page; the menu
    // therefore starts hidden.
    for (Game::ScreenPage* page : {MakePage("Battle", 0), MakePage(Game::BuildMenuScreen::kPageName, 1)})
        osk::ListAdd(navigator->pages, &page);

    // The commands last: they find the in-match screen when they start.
    auto* commands = te::GameObject::AddComponent<Game::UnitCommandInput>(screenObject);
    commands->playerSide = blue;
    Say("ready; money " + std::to_string(money->GetAmount()));
}

// Adds the site and the slots to the line just while the menu is shown, but the money and both
// pads every time, so a purchase is visible after the menu has closed.
void BuildMenuProbe::Report()
{
    // Wake sets the menu after the money and both pads, so a menu that is there means the other
    // three are too.
    if (menu == nullptr)
        return;
    std::string line = std::string("menu ") + (menu->IsShown() ? "shown" : "hidden");
    if (menu->IsShown())
    {
        // A menu opened without a site, or whose site is gone, prints "none".
        line += " for " + (te::Object::op_Implicit(menu->site.Get()) ? osk::ToUtf8(te::Object::get_name(menu->site)) : "none");
        osk::ListObject* slots = menu->slotButtons;
        for (int32_t i = 0; i < slots->size; ++i)
        {
            // The list stores pointers, so the element's address is a pointer to a pointer and is
            // read through once.
            auto* slot = *static_cast<Game::UiButton**>(osk::ListElementAddress(slots, i));
            line += ", slot " + std::to_string(i) + (slot->IsDisabled() ? " disabled" : " enabled");
        }
    }
    line += "; money " + std::to_string(money->GetAmount()) + "; West Pad " + Holding(west) + ", East Pad " + Holding(east);
    // The first report is printed whatever it says, as there is nothing to compare it with.
    if (lastReport == nullptr || osk::ToUtf8(lastReport) != line)
    {
        lastReport = osk::NewString(line);
        Say(line);
    }
}

// Update is the one message registered; Wake and Report are plain calls made from it. The fields
// belong to the current run and are not serialized.
OSK_DEFINE_CLASS(BuildMenuProbe, kPlayerTestScriptsImage, kPlayerTestScriptsNamespace)
{
    OSK_FIELD(frames, osk::kNotSerialized);
    OSK_FIELD(awake, osk::kNotSerialized);
    OSK_FIELD(menu, osk::kNotSerialized);
    OSK_FIELD(money, osk::kNotSerialized);
    OSK_FIELD(west, osk::kNotSerialized);
    OSK_FIELD(east, osk::kNotSerialized);
    OSK_FIELD(lastReport, osk::kNotSerialized);
    OSK_MESSAGE(Update);
}
