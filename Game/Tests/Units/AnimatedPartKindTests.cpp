// The animated part kinds of structures and arrivals: a drop that lands once at rest, a reveal
// sequence, a scaffold's tint and cranes, and an effect part.
#include <gtest/gtest.h>
#include <cmath>
#include <string>
#include <vector>
#include "Game/Interface/Areas/AreaSet.h"
#include "Game/Tests/Fixtures/GameTestScripts.h"
#include "Game/Tests/Fixtures/PooledSceneFixture.h"
#include "Game/Units/Structures/CraneArm.h"
#include "Game/Units/Mechs/DropPart.h"
#include "Game/Units/Mechs/EffectPart.h"
#include "Game/Units/Common/ObjectPool.h"
#include "Game/Units/Mechs/RevealPart.h"
#include "Game/Units/Structures/ScaffoldPart.h"
#include "Game/Units/Effects/TimedEffect.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/Material.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Material.h"
#include "ScriptApi/CoreModule/Renderer.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace
{
namespace te = TevraEngine;
using Game::AnimatedPart;
using te::Color;
using te::Vector3;
// Builds single parts and a crane by hand, sets their fields and drives them, the parts by
// activating them and running scene frames, the crane by calling Update with chosen time steps.
// Results are read straight from the objects: a part's active flag goes false once it has
// finished, and renderers, transforms and materials show what it did. Effects start from inactive
// prefabs, and a spawned copy is looked up by the prefab's name. Fields that a test leaves unset
// keep their defaults, and some expected numbers rest on those.
typedef std::vector<std::string> Lines;

// None of these helpers adds an area set, so a part with needsArea set cannot play in these tests.
class AnimatedPartKindTest : public PooledSceneTest
{
protected:
    Game::TimedEffect* EffectPrefab(const char* name)
    {
        ::GameObject* object = MakeGameObject(name);
        // Inactive, so the prefab does not run itself and GameObject::Find, which returns only
        // active objects, passes over it.
        te::GameObject::SetActive(Wrap<te::GameObject>(object), false);
        auto* effect = AddGame<Game::TimedEffect>(*object, "TimedEffect");
        // Much longer than any test runs, so a spawned copy is still active when it is looked for.
        effect->lifetime = 100.0f;
        return effect;
    }
    // Finds the copy spawned from a prefab of this name, or returns null when nothing was spawned.
    // The copy was not made by a fixture helper, so its id is recorded here.
    te::GameObject* ActiveCopy(const char* name)
    {
        te::GameObject* copy = te::GameObject::Find(osk::NewString(name));
        if (copy != nullptr)
            m_Created.push_back(te::Object::GetInstanceID(copy));
        return copy;
    }
    te::Renderer* MakeRenderer(const char* name)
    {
        return Wrap<te::Renderer>(AddComponent(*MakeGameObject(name), "MeshRenderer"));
    }
    // An empty list gives an array of length 0, not null; the reveal test uses that for a sequence
    // without steps.
    osk::Array* Renderers(std::initializer_list<te::Renderer*> renderers)
    {
        osk::Array* array = osk::NewArray(te::Renderer::GetClass(), static_cast<int64_t>(renderers.size()));
        int64_t i = 0;
        for (te::Renderer* renderer : renderers)
            osk::SetArrayElement(array, i++, renderer);
        return array;
    }
    static void Activate(AnimatedPart* part) { osk::CallVirtual<&AnimatedPart::Activate>(part); }
};

TEST_F(AnimatedPartKindTest, ADropFallsFromItsHeightAndLandsExactlyAtRestOnce)
{
    auto* dust = EffectPrefab("Dust");
    ::GameObject& holder = *MakeGameObject("Holder");
    ::GameObject& piece = *MakeGameObject("Piece");
    auto* drop = AddGame<Game::DropPart>(piece, "DropPart");
    // The drop is measured in local space, so it gets a parent and the checks read its local
    // position.
    drop->SetParent(te::GameObject::get_transform(Wrap<te::GameObject>(&holder)));
    drop->landingEffect = dust;
    Activate(drop);
    EXPECT_TRUE(drop->active);
    EXPECT_FLOAT_EQ(drop->GetLocalPosition().y, 3.0f);
    // The fall aims half a unit below the rest height of 0, yet the part must end at exactly 0, so
    // landing has to set the height and not merely stop the movement.
    EXPECT_FLOAT_EQ(drop->restTarget.y, -0.5f);
    float last = 3.0f;
    int frames = 0;
    // The limit keeps a drop that never lands from hanging the test; the check on frames
    // afterwards tells the two endings apart.
    while (drop->active && frames < 100)
    {
        RunFrame();
        ++frames;
        // The landing frame is left out, since it puts the part at rest; in the frames before it
        // the height must fall strictly.
        if (drop->active)
        {
            EXPECT_LT(drop->GetLocalPosition().y, last);
            last = drop->GetLocalPosition().y;
        }
    }
    EXPECT_FALSE(drop->active);
    EXPECT_LT(frames, 100);
    EXPECT_FLOAT_EQ(drop->GetLocalPosition().y, 0.0f);
    EXPECT_NE(ActiveCopy("Dust"), nullptr);
}

TEST_F(AnimatedPartKindTest, ADropThatMayNotPlayStaysAndOneWithoutEffectLandsQuietly)
{
    auto* held = AddGame<Game::DropPart>(*MakeGameObject("Held"), "DropPart");
    held->needsArea = true; // and the scene has no area set
    // Away from the origin, so that the check on x would notice if the refused activation moved
    // the part.
    held->SetLocalPosition(Vector3{1.0f, 0.0f, 0.0f});
    Activate(held);
    EXPECT_FALSE(held->active);
    EXPECT_FLOAT_EQ(held->GetLocalPosition().x, 1.0f);

    auto* plain = AddGame<Game::DropPart>(*MakeGameObject("Plain"), "DropPart");
    Activate(plain);
    RunFrames(60);
    EXPECT_FALSE(plain->active);
    // The drop was given no landing effect, so the pool must hold nothing under the name the other
    // test uses.
    EXPECT_EQ(Game::ObjectPool::CountWaiting(osk::NewString("Dust")), 0);
}

TEST_F(AnimatedPartKindTest, ARevealShowsOneRendererPerIntervalThenSwapsToTheFinalSet)
{
    te::Renderer* a = MakeRenderer("A");
    te::Renderer* b = MakeRenderer("B");
    te::Renderer* done = MakeRenderer("Done");
    auto* reveal = AddGame<Game::RevealPart>(*MakeGameObject("Reveal"), "RevealPart");
    // Frames last 0.02 s: four make 0.08 s, still short of the interval, and the fifth reaches
    // 0.10 s.
    reveal->stepInterval = 0.09f; // a step every fifth frame
    reveal->sequence = Renderers({a, b});
    reveal->finalRenderers = Renderers({done});
    // Activation hides the sequence and the final set alike; the first step comes with the next
    // frame, not after a whole interval.
    Activate(reveal);
    EXPECT_FALSE(te::Renderer::get_enabled(a));
    EXPECT_FALSE(te::Renderer::get_enabled(done));
    RunFrame();
    EXPECT_TRUE(te::Renderer::get_enabled(a));
    EXPECT_FALSE(te::Renderer::get_enabled(b));
    RunFrames(5);
    EXPECT_TRUE(te::Renderer::get_enabled(b));
    EXPECT_FALSE(te::Renderer::get_enabled(done));
    // The sequence is used up at this third step, so the part hides both of its renderers, shows
    // the final set and finishes.
    RunFrames(5);
    EXPECT_TRUE(te::Renderer::get_enabled(done));
    EXPECT_FALSE(te::Renderer::get_enabled(a));
    EXPECT_FALSE(te::Renderer::get_enabled(b));
    EXPECT_FALSE(reveal->active);

    // An empty sequence swaps at the first step.
    reveal->sequence = Renderers({});
    // A finished part can be activated again, and that hides the final set once more, so the swap
    // below is a new one.
    Activate(reveal);
    EXPECT_FALSE(te::Renderer::get_enabled(done));
    RunFrame();
    EXPECT_TRUE(te::Renderer::get_enabled(done));
    EXPECT_FALSE(reveal->active);
}

TEST_F(AnimatedPartKindTest, AScaffoldTintFollowsTheClampedProgress)
{
    ::GameObject& object = *MakeGameObject("Scaffold");
    auto* renderer = Wrap<te::Renderer>(AddComponent(object, "MeshRenderer"));
    ::Material* material = ::Material::CreateMaterial(nullptr, 0);
    m_Created.push_back(material->GetInstanceID());
    te::Renderer::set_material(renderer, Wrap<te::Material>(material));
    auto* scaffold = AddGame<Game::ScaffoldPart>(object, "ScaffoldPart");
    scaffold->tintRenderer = renderer;
    scaffold->startColour = Color{0.0f, 0.0f, 0.0f, 1.0f};
    // Green ends at half of red and both start at 0, which is why the loop expects green to be
    // half the expected red.
    scaffold->endColour = Color{1.0f, 0.5f, 0.0f, 1.0f};
    RunFrame(); // starts: takes the renderer's own material
    // The test never fills layerObjects; the part has collected its own object by the time it has
    // started, and SetLayer below must reach it.
    ASSERT_EQ(scaffold->layerObjects->length, 1u);
    // Progress is clamped to 0..1: -1 gives the start colour, 2 the end colour, and 0.25 a quarter
    // of the way between.
    const struct
    {
        float progress;
        float red;
    } cases[] = {{-1.0f, 0.0f}, {0.25f, 0.25f}, {2.0f, 1.0f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.progress);
        scaffold->SetProgress(c.progress);
        const Color tint = te::Material::GetColor(scaffold->tintMaterial, osk::NewString("_Color"));
        EXPECT_NEAR(tint.r, c.red, 1e-5f);
        EXPECT_NEAR(tint.g, c.red * 0.5f, 1e-5f);
    }
    scaffold->SetLayer(15);
    EXPECT_EQ(te::GameObject::get_layer(Wrap<te::GameObject>(&object)), 15);
}

// A crane lifts at its speed to a height of its range, then swings to one side and back over its
// swing time, then starts a new lift; a lift to where it already is takes no time.
TEST_F(AnimatedPartKindTest, ACraneLiftsThenSwingsThenLiftsAgain)
{
    te::Transform* lift = te::GameObject::get_transform(Wrap<te::GameObject>(MakeGameObject("Lift")));
    te::Transform* arm = te::GameObject::get_transform(Wrap<te::GameObject>(MakeGameObject("Arm")));
    Game::CraneArm* crane = Game::CraneArm::New();
    crane->lift = lift;
    crane->arm = arm;
    // With both ends equal, the height picked from the range can only be 2.
    crane->heightRange = Game::FloatRange::New(2.0f, 2.0f);
    crane->liftSpeed = 4.0f;
    crane->Init();
    EXPECT_EQ(crane->phase, Game::CraneArm::kLifting);
    // From height 0 to 2 at a speed of 4 takes 2 / 4 = 0.5 s.
    EXPECT_FLOAT_EQ(crane->phaseTime, 0.5f);
    crane->Update(0.25f);
    EXPECT_FLOAT_EQ(te::Transform::get_localPosition(lift).y, 1.0f);
    // Reaches the full 0.5 s. This update only changes the phase and does not move the lift, which
    // therefore stays at 1 and not at the target of 2.
    crane->Update(0.25f);
    EXPECT_EQ(crane->phase, Game::CraneArm::kSwinging);
    EXPECT_FLOAT_EQ(te::Transform::get_localPosition(lift).y, 1.0f); // kept from the frame before
    crane->Update(1.0f);                                             // the far extreme
    // A quaternion and its negative are the same rotation, so the absolute value of the dot
    // product is compared with 1.
    EXPECT_NEAR(std::fabs(te::Quaternion::Dot(te::Transform::get_localRotation(arm), crane->swingTo)), 1.0f, 1e-5f);
    crane->Update(1.0f); // the swing ends: a new lift leg from height 1 to 2
    EXPECT_EQ(crane->phase, Game::CraneArm::kLifting);
    EXPECT_FLOAT_EQ(crane->liftFrom.y, 1.0f);
    // The new leg starts at the height the lift really has: (2 - 1) / 4 = 0.25 s.
    EXPECT_FLOAT_EQ(crane->phaseTime, 0.25f);

    // Already at the only height the range allows, so the lift started by Reset has no distance to
    // cover.
    te::Transform::set_localPosition(lift, Vector3{0.0f, 2.0f, 0.0f});
    crane->Reset();
    EXPECT_FLOAT_EQ(crane->phaseTime, 0.0f);
    // Even an update of no time must end a lift of length 0 and go on to the swing.
    crane->Update(0.0f);
    EXPECT_EQ(crane->phase, Game::CraneArm::kSwinging);
}

TEST_F(AnimatedPartKindTest, AnEffectPartSpawnsItsEffectAtItsPoseAndNothingWithoutOne)
{
    auto* part = AddGame<Game::EffectPart>(*MakeGameObject("Sparks"), "EffectPart");
    // Without an effect the activation does nothing and leaves the part inactive, ready to be
    // activated again below.
    Activate(part);
    EXPECT_FALSE(part->active);
    part->effect = EffectPrefab("Spark");
    part->SetPosition(Vector3{2.0f, 1.0f, 0.0f});
    Activate(part);
    te::GameObject* copy = ActiveCopy("Spark");
    ASSERT_NE(copy, nullptr);
    EXPECT_FLOAT_EQ(te::Transform::get_position(te::GameObject::get_transform(copy)).x, 2.0f);
    // No frame has run: the part spawns its effect and is done within Activate, while the copy
    // lives on by itself.
    EXPECT_FALSE(part->active);
}
} // namespace
