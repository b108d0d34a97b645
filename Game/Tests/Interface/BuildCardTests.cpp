// The build cards: what a slot card shows for unavailable and taken products and for its level,
// the preview posed once, and the info card's free cost.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "Game/Interface/Cards/InfoCard.h"
#include "Game/Interface/Cards/SlotCard.h"
#include "Game/Interface/Text/TextMeshBuilder.h"
#include "Game/Tests/Fixtures/ScreenElementsFixture.h"
#include "Game/Tests/Fixtures/GameSceneFixture.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Object.h"

namespace
{
namespace te = TevraEngine;
using te::Vector3;

// Each test gets a fresh slot card whose arts, labels, pip bar and level switch are real elements
// on objects of their own, so the tests drive the card and then read visibility, values and text
// back from those parts. Visibility, selection and disabling go through the base look's virtual
// methods, while level, cost and preview are set on the card directly. The last test builds an
// info card of its own beside the fixture's card.
class BuildCardTest : public ScreenElementsTest<GameSceneTest>
{
protected:
    Game::UiElement* Art(const char* name) { return AddGame<Game::UiElement>(*InterfaceObject(name), "UiElement"); }
    Game::PreviewModel* Model(const char* name)
    {
        return AddGame<Game::PreviewModel>(*MakeGameObject(name), "PreviewModel");
    }
    // Reads the object's own active flag, so the state of a parent does not affect the answer.
    static bool Active(te::Component* component)
    {
        return te::GameObject::get_activeSelf(te::Component::get_gameObject(component));
    }

    void SetUp() override
    {
        // The base set-up has to come first, because the helpers used below create objects in the
        // scene it prepares.
        ScreenElementsTest::SetUp();
        ::GameObject& object = *InterfaceObject("Card");
        card = AddGame<Game::SlotCard>(object, "SlotCard");
        // Distinct x and y values let the preview test recognise a model posed at the card: it
        // expects x = 3 for one model and y = 4 for the next.
        te::Transform::set_position(te::Component::get_transform(card), Vector3{3.0f, 4.0f, 0.0f});
        card->idleArt = Art("Idle");
        card->pressedArt = Art("Pressed");
        card->blockedArt = Art("Blocked");
        card->frameArt = Art("Frame");
        card->nameLabel = Label("Name");
        card->costLabel = Label("Cost");
        card->noteLabel = Label("Note");
        card->levelPips = AddGame<Game::UiPipBar>(*InterfaceObject("Pips"), "UiPipBar");
        card->levelSwitch = AddGame<Game::UiSwitch>(*InterfaceObject("Badge"), "UiSwitch");
    }
    // idle, blocked, cost shown.
    std::vector<bool> Looks()
    {
        return {card->idleArt->IsVisible(), card->blockedArt->IsVisible(), card->costLabel->IsVisible()};
    }

    Game::SlotCard* card = nullptr;
};

TEST_F(BuildCardTest, UnavailableOrTakenShowsTheBlockedArtAndOnlyUnavailableGreys)
{
    // All four combinations run on the same card, so each row also tests the change from the row
    // before. Taken wins over unavailable: with both set, the cost is hidden and the model is not
    // greyed, exactly as for taken alone.
    const struct
    {
        bool unavailable;
        bool taken;
        std::vector<bool> looks;
        bool greyed;
    } cases[] = {
        {false, false, {true, false, true}, false},
        {true, false, {false, true, true}, true},
        {false, true, {false, true, false}, false},
        {true, true, {false, true, false}, false},
    };
    Game::PreviewModel* model = Model("Model");
    // The renderer sits on an object apart from the model's, and greying is read from its enabled
    // flag: disabled means greyed.
    model->detailRenderer = Wrap<te::Renderer>(AddComponent(*MakeGameObject("Detail Renderer"), "MeshRenderer"));
    card->SetPreview(model);
    for (const auto& c : cases)
    {
        // The calls go through virtual dispatch on the base type, so the slot card's own overrides
        // answer them.
        osk::CallVirtual<&Game::ButtonLook::SetVisible>(static_cast<Game::ButtonLook*>(card), true);
        osk::CallVirtual<&Game::ButtonLook::SetSelected>(static_cast<Game::ButtonLook*>(card), c.taken);
        osk::CallVirtual<&Game::ButtonLook::SetDisabled>(static_cast<Game::ButtonLook*>(card), c.unavailable);
        EXPECT_EQ(Looks(), c.looks) << c.unavailable << c.taken;
        EXPECT_EQ(!te::Renderer::get_enabled(model->detailRenderer), c.greyed) << c.unavailable << c.taken;
        // Shown again, the card keeps its state.
        osk::CallVirtual<&Game::ButtonLook::SetVisible>(static_cast<Game::ButtonLook*>(card), false);
        // Hiding must clear all three parts whatever the state, or the check after showing again
        // would prove nothing.
        EXPECT_EQ(Looks(), (std::vector<bool>{false, false, false}));
        osk::CallVirtual<&Game::ButtonLook::SetVisible>(static_cast<Game::ButtonLook*>(card), true);
        EXPECT_EQ(Looks(), c.looks) << c.unavailable << c.taken;
    }
}

TEST_F(BuildCardTest, LevelZeroShowsTheNoteAndALevelShowsItsPipsAgainAfterHiding)
{
    osk::CallVirtual<&Game::ButtonLook::SetVisible>(static_cast<Game::ButtonLook*>(card), true);
    // Level 0 hides the pips even though a count of 5 is passed with it.
    card->SetLevel(0, 5);
    EXPECT_TRUE(card->noteLabel->IsVisible());
    EXPECT_FALSE(card->levelPips->IsVisible());
    card->SetLevel(2, 3);
    EXPECT_FALSE(card->noteLabel->IsVisible());
    EXPECT_TRUE(card->levelPips->IsVisible());
    EXPECT_EQ(card->levelPips->value, 3);
    EXPECT_EQ(card->levelSwitch->selected, 2);
    // A negative level shows neither the note nor the pips, unlike level 0.
    card->SetLevel(-1, 3);
    EXPECT_FALSE(card->noteLabel->IsVisible());
    EXPECT_FALSE(card->levelPips->IsVisible());
    // A real level is set again before hiding, so that the 3 pips must survive a hide and show
    // without another SetLevel call.
    card->SetLevel(2, 3);
    osk::CallVirtual<&Game::ButtonLook::SetVisible>(static_cast<Game::ButtonLook*>(card), false);
    osk::CallVirtual<&Game::ButtonLook::SetVisible>(static_cast<Game::ButtonLook*>(card), true);
    EXPECT_EQ(card->levelPips->value, 3);
    EXPECT_TRUE(card->levelPips->IsVisible());
}

TEST_F(BuildCardTest, APreviewIsPosedAtTheCardOnceAndTheOneBeforeItDeactivated)
{
    Game::PreviewModel* first = Model("First");
    Game::PreviewModel* second = Model("Second");
    card->SetPreview(first);
    EXPECT_EQ(first->GetPosition().x, 3.0f);
    EXPECT_TRUE(Active(first));
    // The same model again is not posed again.
    first->SetPosition(Vector3{9.0f, 9.0f, 9.0f});
    card->SetPreview(first);
    EXPECT_EQ(first->GetPosition().x, 9.0f);
    card->SetPreview(second);
    EXPECT_FALSE(Active(first));
    EXPECT_TRUE(Active(second));
    EXPECT_EQ(second->GetPosition().y, 4.0f);
    card->SetCost(25);
    EXPECT_EQ(TextOf(card->costLabel), "25");
}

TEST_F(BuildCardTest, AnInfoCardReadsFreeForNoCostAndHoldsItsPreviewAboveIt)
{
    auto* info = AddGame<Game::InfoCard>(*InterfaceObject("Info"), "InfoCard");
    // The cost label is the only part assigned, so setting a cost and a preview has to work
    // without the others.
    info->costLabel = Label("Info Cost");
    info->SetCost(0);
    EXPECT_EQ(TextOf(info->costLabel), Game::InfoCard::kFreeText);
    // A negative cost reads as free just as zero does; a positive one is shown as its plain
    // number.
    info->SetCost(-5);
    EXPECT_EQ(TextOf(info->costLabel), Game::InfoCard::kFreeText);
    info->SetCost(25);
    EXPECT_EQ(TextOf(info->costLabel), "25");
    Game::PreviewModel* model = Model("Info Model");
    info->SetPreview(model);
    // The info card lifts its model, whereas the slot card above poses it at its own height.
    EXPECT_FLOAT_EQ(model->GetPosition().y, 16.0f);
}
} // namespace
