// Floating texts: a text rises for its lifetime and goes back to the pool, and the scene's manager
// shows the two kinds where asked (nothing without a manager).
#include <gtest/gtest.h>
#include <string>
#include "Game/Interface/Text/TextMeshBuilder.h"
#include "Game/Screens/Match/FloatingTextManager.h"
#include "Game/Tests/Fixtures/PooledSceneFixture.h"
#include "Game/Units/Common/ObjectPool.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "ScriptApi/CoreModule/BindingFrame.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Object.h"

namespace
{
namespace te = TevraEngine;
using Game::FloatingText;
using te::Vector3;

// Adds inactive text prefabs to the pooled scene. The tests drive the texts by calling Tick
// themselves, so lifetimes are counted in exact steps and not in real time.
class FloatingTextTest : public PooledSceneTest
{
protected:
    void TearDown() override
    {
        PooledSceneTest::TearDown();
        // The manager is held in a static that outlives the test. Left set, it would break the
        // test that expects no manager at its start.
        Game::FloatingTextManager::instance = nullptr;
    }
    // An inactive prefab of a text with its label on the same object.
    FloatingText* Prefab(const char* name, float lifetime, Vector3 velocity)
    {
        ::GameObject& object = *MakeGameObject(name);
        // Turned off before the components are added, so the prefab is at no point an active text
        // in the scene.
        te::GameObject::SetActive(Wrap<te::GameObject>(&object), false);
        AddGame<Game::TextMeshBuilder>(object, "TextMeshBuilder");
        auto* label = AddGame<Game::UiLabel>(object, "UiLabel");
        auto* text = AddGame<FloatingText>(object, "FloatingText");
        text->label = label;
        text->lifetime = lifetime;
        text->velocity = velocity;
        return text;
    }
    static std::string TextOf(FloatingText* text)
    {
        osk::String* shown = text->label->GetText();
        // A label with no text gives a marker, so comparing it with an expected text fails cleanly
        // where converting null might not.
        return shown != nullptr ? osk::ToUtf8(shown) : "<none>";
    }
    bool Active(te::Component* component)
    {
        return te::GameObject::get_activeSelf(te::Component::get_gameObject(component));
    }
};

TEST_F(FloatingTextTest, ATextRisesForItsLifetimeAndThenGoesBackToThePool)
{
    FloatingText* prefab = Prefab("Gain", 1.5f, Vector3{0.0f, 2.0f, 0.0f});
    FloatingText* text = FloatingText::Spawn(prefab, Vector3{1.0f, 0.0f, 0.0f});
    ASSERT_NE(text, nullptr);
    // Spawn made this object, not MakeGameObject, so its id is added to the fixture's list by
    // hand.
    m_Created.push_back(te::Object::GetInstanceID(te::Component::get_gameObject(text)));
    EXPECT_FLOAT_EQ(text->timer, 1.5f);
    int updates = 0;
    // The limit of 100 updates ends the loop if the text is never returned; the bounds below then
    // fail the test.
    while (Active(text) && updates < 100)
    {
        text->Tick(1.0f / 30.0f);
        ++updates;
    }
    // 45 frames of rising (one more when rounding leaves a sliver), then the update that returns it.
    EXPECT_GE(updates, 46);
    EXPECT_LE(updates, 47);
    // 2 units a second for 1.5 seconds is a rise of 3. The tolerance is just over one step, 2 / 30
    // = 0.067, for the possible extra update.
    EXPECT_NEAR(text->GetPosition().y, 3.0f, 0.07f);
    EXPECT_FALSE(Active(text));
    // Waiting objects are counted by the name of the object, so the name is read from the text
    // itself.
    EXPECT_EQ(Game::ObjectPool::CountWaiting(te::Object::get_name(te::Component::get_gameObject(text))), 1);
    // Taken again, it starts a new lifetime.
    FloatingText* again = FloatingText::Spawn(prefab, Vector3{});
    // The same object comes back, so its timer, which had run out, must be set again from the
    // lifetime.
    EXPECT_EQ(again, text);
    EXPECT_FLOAT_EQ(again->timer, 1.5f);
}

TEST_F(FloatingTextTest, TheManagerShowsBothKindsAndNothingHappensWithoutOne)
{
    Game::FloatingTextManager::Show(osk::NewString("+10"), Vector3{});
    Game::FloatingTextManager::ShowNear(osk::NewString("+10"), 1.0f, 2.0f);
    // Checked after both calls, so it also shows that asking for a text does not create a manager.
    EXPECT_EQ(Game::FloatingTextManager::Instance(), nullptr);

    ::GameObject& object = *MakeGameObject("Texts");
    auto* manager = AddGame<Game::FloatingTextManager>(object, "FloatingTextManager");
    manager->SetPosition(Vector3{10.0f, 0.0f, 0.0f});
    // Show uses the first prefab and ShowNear the second. Both have zero velocity, so the texts
    // stay exactly where they were put.
    manager->firstPrefab = Prefab("World Text", 1.0f, Vector3{});
    manager->secondPrefab = Prefab("Near Text", 1.0f, Vector3{});
    EXPECT_EQ(Game::FloatingTextManager::Instance(), manager);
    Game::FloatingTextManager::Show(osk::NewString("+25"), Vector3{0.0f, 5.0f, 0.0f});
    Game::FloatingTextManager::ShowNear(osk::NewString("-3"), 1.0f, 2.0f);
    // Show and ShowNear return nothing, so the texts are looked up by type and told apart by what
    // they say, without relying on their order.
    osk::Array* texts = te::Object::FindObjectsOfType(te::TypeObjectFromHandle(FloatingText::GetClass()));
    ASSERT_NE(texts, nullptr);
    int found = 0;
    for (uint64_t i = 0; i < texts->length; ++i)
    {
        FloatingText* text = osk::ArrayElements<FloatingText*>(texts)[i];
        m_Created.push_back(te::Object::GetInstanceID(te::Component::get_gameObject(text)));
        const Vector3 at = text->GetPosition();
        if (TextOf(text) == "+25")
        {
            EXPECT_FLOAT_EQ(at.y, 5.0f);
            ++found;
        }
        else if (TextOf(text) == "-3")
        {
            // ShowNear counts from the manager's position: 10 + 1 = 11 across and 0 + 2 = 2 up.
            // Show takes its position as given.
            EXPECT_FLOAT_EQ(at.x, 11.0f);
            EXPECT_FLOAT_EQ(at.y, 2.0f);
            ++found;
        }
    }
    // Without this count the loop would pass even if no text had appeared.
    EXPECT_EQ(found, 2);
}
} // namespace
