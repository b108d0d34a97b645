// Unit pads and the unit screen: a structure placed on a pad is turned and followed, the pad's
// looks follow the areas the player sees, a tap opens the build menu or the unit screen, and the
// unit screen shows the structure's health live, dismantles it for its value, and closes by
// itself when it leaves.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "Game/Interface/Areas/AreaSet.h"
#include "Game/Interface/Areas/FixedAreaSource.h"
#include "Game/Interface/Elements/ScreenNavigator.h"
#include "Game/Interface/Text/TextMeshBuilder.h"
#include "Game/Screens/Match/UnitPad.h"
#include "Game/Tests/Fixtures/ScreenElementsFixture.h"
#include "Game/Tests/Fixtures/StructureFixture.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/Material.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Material.h"
#include "ScriptApi/CoreModule/Object.h"
#include "ScriptApi/CoreModule/Renderer.h"

namespace
{
namespace te = TevraEngine;
using Game::UnitPad;
using te::Vector3;

// Sets up a player side with resources, a pad with body and marker renderers, and an area set that
// holds no area, so the pad starts unseen until a test calls Sight. Structures reach the pad
// through SetOccupant or a factory, and the tests read the outcome from the pad's occupant, its
// two renderers and the screens. PadScreensTest keeps this side and pad and adds a navigator with
// three pages, so a tap can be followed to the screen it opens. Tests run frames after adding an
// area, while placing, removing and clicking are checked at once.
class UnitPadTest : public ScreenElementsTest<StructureTest>
{
protected:
    // Materials told apart by their colour's red: the renderer shows its own copy of a material.
    te::Material* MakeMaterial(float red)
    {
        ::Material* material = ::Material::CreateMaterial(nullptr, 0);
        m_Created.push_back(material->GetInstanceID());
        te::Material* script = Wrap<te::Material>(material);
        te::Material::SetColor(script, osk::NewString("_Color"), te::Color{red, 0.0f, 0.0f, 1.0f});
        return script;
    }
    te::Renderer* MakeRenderer(const char* name)
    {
        return Wrap<te::Renderer>(AddComponent(*MakeGameObject(name), "MeshRenderer"));
    }

    void SetUp() override
    {
        ScreenElementsTest::SetUp();
        ::GameObject& sideObject = *MakeGameObject("Player Side");
        SetTag(sideObject, "Player");
        side = AddGame<Game::TeamInfo>(sideObject, "TeamInfo");
        side->material = MakeMaterial(kOwnerRed);
        resources = AddGame<Game::PlayerResources>(sideObject, "PlayerResources");
        // Far above the amounts used here, so the cap cannot cut short the refund in the
        // dismantling test.
        resources->cap = 100000;
        resources->team = side;
        neutral = MakeMaterial(kNeutralRed);
        ::GameObject& padObject = *MakeGameObject("Pad");
        SetTag(padObject, "Player");
        pad = AddGame<UnitPad>(padObject, "UnitPad");
        pad->bodyRenderer = MakeRenderer("Pad Body");
        pad->markerRenderer = MakeRenderer("Pad Marker");
        pad->neutralMaterial = neutral;
        ::GameObject& areasObject = *MakeGameObject("Areas");
        AddGame<Game::AreaSet>(areasObject, "AreaSet");
    }

    // A structure of the side at the pad, facing the direction, joined to the side.
    Game::TunedBehaviour* Structure(const char* name, Vector3 facing)
    {
        Game::TunedBehaviour* structure = MakeStructure<Game::TunedBehaviour>("TunedBehaviour", name);
        structure->SetPosition(pad->GetPosition());
        structure->SetForward(facing);
        // The unit screen's name label is later compared with this caption, so a structure named
        // "Bunker" must show "Bunker".
        structure->caption = osk::NewString(name);
        return structure;
    }
    // Adds an area of the given radius round a point. The pad does not react within this call, so
    // callers run frames before they rely on being seen.
    void Sight(Vector3 at, float radius)
    {
        auto* source = AddGame<Game::FixedAreaSource>(*MakeGameObject("Sight"), "FixedAreaSource");
        source->radius = radius;
        source->SetPosition(at);
    }
    bool MarkerShown() { return te::Renderer::get_enabled(pad->markerRenderer); }
    // Tells which material the body shows by its red, 0.75 for the owner's and 0.25 for the
    // neutral one; comparing material pointers would fail on the renderer's copy.
    float Body() { return te::Material::GetColor(te::Renderer::get_material(pad->bodyRenderer), osk::NewString("_Color")).r; }
    // Both reds are exact in binary floating point, so the tests can compare them with EXPECT_EQ
    // and need no tolerance.
    static constexpr float kOwnerRed = 0.75f;
    static constexpr float kNeutralRed = 0.25f;

    Game::TeamInfo* side = nullptr;
    Game::PlayerResources* resources = nullptr;
    te::Material* neutral = nullptr;
    UnitPad* pad = nullptr;
};

TEST_F(UnitPadTest, AStructureFacingNorthIsTurnedAndOneFacingEastIsNot)
{
    // A facing with a positive z is turned by half a turn; one with z at zero or below is kept.
    // The last case shows that it is a turn and not a mirroring: (0.6, 0, 0.8) becomes (-0.6, 0,
    // -0.8), with x negated as well as z.
    const struct
    {
        Vector3 facing;
        Vector3 expected;
    } cases[] = {
        {{0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, -1.0f}},
        {{1.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}},
        {{0.0f, 0.0f, -1.0f}, {0.0f, 0.0f, -1.0f}},
        {{0.6f, 0.0f, 0.8f}, {-0.6f, 0.0f, -0.8f}},
    };
    for (const auto& c : cases)
    {
        // A new structure for each case goes on the same pad while the one before is still there,
        // so the occupant check also shows that the newest one takes the place.
        Game::TunedBehaviour* structure = Structure("Bunker", c.facing);
        // The casts give CallVirtual the base types that SetOccupant is declared with; the pad is
        // thus reached the way code that knows only a BuildSite reaches it.
        osk::CallVirtual<&Game::BuildSite::SetOccupant>(static_cast<Game::BuildSite*>(pad), static_cast<Game::CombatUnit*>(structure));
        const Vector3 forward = structure->GetForward();
        EXPECT_NEAR(forward.x, c.expected.x, 1e-4f);
        EXPECT_NEAR(forward.z, c.expected.z, 1e-4f);
        EXPECT_EQ(pad->GetOccupant(), structure);
    }
}

TEST_F(UnitPadTest, TheFactoryPlacesOnThePadAndTheRemovedOccupantFreesIt)
{
    // The pad has to be seen before the factory places anything. Outside the areas it keeps its
    // free look whatever stands on it, and the check that the marker is off would fail.
    Sight(pad->GetPosition(), 5.0f);
    RunFrame();
    ::GameObject& factoryObject = *MakeGameObject("Factory");
    SetTag(factoryObject, "Player");
    auto* factory = AddGame<Game::UnitFactory>(factoryObject, "UnitFactory");
    Game::TunedBehaviour* prefab = MakeStructure<Game::TunedBehaviour>("TunedBehaviour", "Bunker", "Player", false);
    // SpawnUnit is asked for this id, not for an array index: the array has one element, at index
    // 0, and the call below passes 2.
    prefab->productId = 2;
    // Facing north, so a placed copy that looks south proves that the factory's route goes through
    // the pad's turning too.
    prefab->SetForward(Vector3{0.0f, 0.0f, 1.0f});
    factory->prefabs = osk::NewArray(Game::TunedBehaviour::GetClass(), 1);
    osk::SetArrayElement(factory->prefabs, 0, prefab);
    ASSERT_TRUE(factory->SpawnUnit(2, pad, 1));
    Game::CombatUnit* placed = pad->GetOccupant();
    ASSERT_NE(placed, nullptr);
    // The factory made this object, not a fixture helper, so the test has to record its id itself.
    m_Created.push_back(te::Object::GetInstanceID(te::Component::get_gameObject(placed)));
    EXPECT_NEAR(placed->GetForward().z, -1.0f, 1e-4f);
    // Seen and taken: the free-place marker is off.
    EXPECT_FALSE(MarkerShown());
    // Only the unit is told to leave. No frame runs before the checks, so the pad must drop its
    // occupant and show the marker again within this call.
    osk::CallVirtual<&Game::CombatUnit::RemoveFromPlay>(placed);
    EXPECT_EQ(pad->GetOccupant(), nullptr);
    EXPECT_TRUE(pad->IsFree());
    EXPECT_TRUE(MarkerShown());
}

TEST_F(UnitPadTest, TheOwnersLookShowsOnlyWherethePlayerSees)
{
    RunFrame();
    pad->SetOwner(side);
    EXPECT_EQ(osk::ToUtf8(te::Component::get_tag(pad)), "Player");
    // Outside every area: free and neutral, whatever stands on it.
    EXPECT_EQ(Body(), kNeutralRed);
    EXPECT_TRUE(MarkerShown());
    // An area comes over the pad: within five updates it takes the owner's look.
    Sight(pad->GetPosition(), 5.0f);
    // One frame more than the five updates the pad may take to notice the area.
    RunFrames(6);
    EXPECT_EQ(Body(), kOwnerRed);
    EXPECT_TRUE(MarkerShown()); // free
    // Losing the owner changes the look within the call, although the area still covers the pad.
    pad->SetOwner(nullptr);
    EXPECT_EQ(Body(), kNeutralRed);
}

// The pad's two screens on a navigator: tapping opens the right one for the pad.
class PadScreensTest : public UnitPadTest
{
protected:
    void SetUp() override
    {
        // Runs first because the screens' tests work on the pad, side and resources made there.
        UnitPadTest::SetUp();
        menu = AddGame<Game::BuildMenuScreen>(*MakeGameObject("Build Menu"), "BuildMenuScreen");
        menu->root = AddGame<Game::UiElement>(*InterfaceObject("Menu Root"), "UiElement");
        info = AddGame<Game::UnitInfoScreen>(*MakeGameObject("Unit Info"), "UnitInfoScreen");
        info->root = AddGame<Game::UiElement>(*InterfaceObject("Info Root"), "UiElement");
        info->nameLabel = Label("Name");
        info->healthLabel = Label("Health");
        info->dismantleButton = AddGame<Game::UiButton>(*InterfaceObject("Dismantle"), "UiButton");
        info->closeButton = AddGame<Game::UiButton>(*InterfaceObject("Close"), "UiButton");
        info->cameraSwitcher = AddGame<Game::CameraSwitcher>(*MakeGameObject("Switcher"), "CameraSwitcher");
        // Two cameras, so that a test can tell the structure's own camera from one that must stay
        // off.
        info->cameraSwitcher->cameras = osk::NewArray(te::GameObject::GetClass(), 2);
        for (int i = 0; i < 2; ++i)
        {
            cameras[i] = Wrap<te::GameObject>(MakeGameObject(i == 0 ? "Camera 0" : "Camera 1"));
            osk::SetArrayElement(info->cameraSwitcher->cameras, i, cameras[i]);
        }
        auto* hud = AddGame<Game::UiScreen>(*MakeGameObject("Hud"), "UiScreen");
        hud->root = AddGame<Game::UiElement>(*InterfaceObject("Hud Root"), "UiElement");
        // The pad's pages are entered under the screens' own kPageName constants, so a renamed
        // page needs no change here.
        navigator = Navigator({{"Battle", hud}, {Game::BuildMenuScreen::kPageName, menu}, {Game::UnitInfoScreen::kPageName, info}});
        RunFrame(); // starts
    }
    Game::TunedBehaviour* Occupy(int32_t cameraIndex)
    {
        // Facing east, the structure is not turned when it is placed, so these tests start from a
        // pose the pad leaves alone.
        Game::TunedBehaviour* structure = Structure("Bunker", Vector3{1.0f, 0.0f, 0.0f});
        structure->health->maximum = 250.0f;
        // An index into the switcher's cameras array, so it must be 0 or 1 here.
        structure->cameraIndex = cameraIndex;
        osk::CallVirtual<&Game::BuildSite::SetOccupant>(static_cast<Game::BuildSite*>(pad), static_cast<Game::CombatUnit*>(structure));
        return structure;
    }
    bool Active(te::GameObject* object) { return te::GameObject::get_activeSelf(object); }

    Game::BuildMenuScreen* menu = nullptr;
    Game::UnitInfoScreen* info = nullptr;
    Game::ScreenNavigator* navigator = nullptr;
    te::GameObject* cameras[2] = {};
};

TEST_F(PadScreensTest, ATapOnAFreePadOpensTheBuildMenuForIt)
{
    pad->OnTapped();
    EXPECT_TRUE(menu->IsShown());
    EXPECT_FALSE(info->IsShown());
    EXPECT_EQ(menu->site.Get(), pad);
}

TEST_F(PadScreensTest, ATapOnAnOccupiedPadShowsTheStructureThroughItsCamera)
{
    Game::TunedBehaviour* structure = Occupy(1);
    // Health is kept as a maximum and the damage taken. 250 - 125 shows as "125 / 250", and the
    // hit of 50 below raises the damage to 175, which leaves "75 / 250".
    structure->health->damage = 125.0f;
    pad->OnTapped();
    ASSERT_TRUE(info->IsShown());
    EXPECT_FALSE(menu->IsShown());
    EXPECT_EQ(TextOf(info->nameLabel), "Bunker");
    EXPECT_EQ(TextOf(info->healthLabel), "125 / 250");
    EXPECT_TRUE(Active(cameras[1]));
    EXPECT_FALSE(Active(cameras[0]));
    // Hits while shown show at once.
    structure->TakeDamage(0, 50.0f, structure->GetPosition());
    EXPECT_EQ(TextOf(info->healthLabel), "75 / 250");
    // Closing switches the unit's camera off.
    info->closeButton->Clicked.Raise(info->closeButton);
    EXPECT_FALSE(info->IsShown());
    EXPECT_FALSE(Active(cameras[1]));
}

TEST_F(PadScreensTest, TheMaximumHealthShowsRoundedWhenOpenedAndAfterAHit)
{
    Game::TunedBehaviour* structure = Occupy(1);
    // Cutting off the fraction would show 249; rounding gives 250 for both numbers.
    structure->health->maximum = 249.6f;
    pad->OnTapped();
    ASSERT_TRUE(info->IsShown());
    EXPECT_EQ(TextOf(info->healthLabel), "250 / 250");
    // Leaves 249.6 - 49.6 = 200. The text is now written by the update after a hit instead of by
    // the opening, and the maximum must be rounded there as well.
    structure->TakeDamage(0, 49.6f, structure->GetPosition());
    EXPECT_EQ(TextOf(info->healthLabel), "200 / 250");
}

TEST_F(PadScreensTest, TheLastStructureCannotBeDismantledAndAnotherCan)
{
    Occupy(0); // joins its side as it becomes active
    pad->OnTapped();
    EXPECT_TRUE(info->dismantleButton->IsDisabled());
    // Closes the screen, so that the second tap opens it afresh and the button's state is worked
    // out again.
    navigator->Back();
    // The tower joins the side but is never put on the pad. What counts for dismantling is
    // therefore the number of the side's structures, not what stands on pads.
    MakeStructure<Game::TunedBehaviour>("TunedBehaviour", "Tower");
    pad->OnTapped();
    EXPECT_FALSE(info->dismantleButton->IsDisabled());
}

TEST_F(PadScreensTest, DismantlingRefundsTheValueRemovesTheStructureAndGoesBack)
{
    Game::TunedBehaviour* structure = Occupy(0);
    structure->cost = 100;
    structure->refundRatio = 0.5f;
    // Not zero, so a refund that overwrote the amount instead of adding to it would be noticed.
    resources->amount = 10;
    // Asked before the click, while the structure is still in play. The test takes the value from
    // the structure and does not repeat its formula; the check for more than 0 keeps a missing
    // refund from passing.
    const int32_t value = structure->GetSaleValue();
    ASSERT_GT(value, 0);
    pad->OnTapped();
    ASSERT_TRUE(info->IsShown());
    info->dismantleButton->Clicked.Raise(info->dismantleButton);
    EXPECT_EQ(resources->GetAmount(), 10 + value);
    // The structure object can still be asked after it was dismantled: it is out of play and off
    // the pad, but the test's pointer stays usable.
    EXPECT_FALSE(structure->IsInPlay());
    EXPECT_TRUE(pad->IsFree());
    EXPECT_FALSE(info->IsShown());
}

TEST_F(PadScreensTest, TheStructureDestroyedWhileShownClosesTheScreenAndLeavesNoSubscription)
{
    Game::TunedBehaviour* structure = Occupy(0);
    pad->OnTapped();
    ASSERT_TRUE(info->IsShown());
    // Leaves play without the dismantle button, as a destroyed structure does, so the screen has
    // to learn of it from the structure and close within this call.
    osk::CallVirtual<&Game::CombatUnit::RemoveFromPlay>(static_cast<Game::CombatUnit*>(structure));
    EXPECT_FALSE(info->IsShown());
    // Nothing of the screen listens any more: a later hit leaves the label as it was.
    const std::string before = TextOf(info->healthLabel);
    structure->health->Changed.Raise(structure->health);
    EXPECT_EQ(TextOf(info->healthLabel), before);
}
} // namespace
