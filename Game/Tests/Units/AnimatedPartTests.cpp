// Animated parts: legs swinging with the unit's speed, a drop that lands once and plays its clip
// and effect only where it may, colour pulses and fades, vertex colour fades, the part starter,
// and the area rule every kind shares.
#include <gtest/gtest.h>
#include <cmath>
#include <string>
#include <vector>
#include "Game/Interface/Areas/AreaSet.h"
#include "Game/Interface/Areas/FixedAreaSource.h"
#include "Game/Tests/Fixtures/PooledSceneFixture.h"
#include "Game/Units/Mechs/ChassisGait.h"
#include "Game/Units/Mechs/ColourFadePart.h"
#include "Game/Units/Mechs/ColourPulsePart.h"
#include "Game/Units/Mechs/LandingPart.h"
#include "Game/Units/Mechs/LegSwingPart.h"
#include "Game/Units/Common/ObjectPool.h"
#include "Game/Units/Mechs/PartStarter.h"
#include "Game/Units/Mechs/PoseEffectPart.h"
#include "Game/Units/Effects/TimedEffect.h"
#include "Game/Units/Mechs/VertexColourFadePart.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "Modules/Animation/Animation.h"
#include "Modules/Animation/AnimationClip.h"
#include "Modules/Animation/AnimationState.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/Material.h"
#include "ScriptApi/AnimationModule/AnimationModuleImage.h"
#include "ScriptApi/CoreModule/Component.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Material.h"
#include "ScriptApi/CoreModule/Mathf.h"
#include "ScriptApi/CoreModule/Mesh.h"
#include "ScriptApi/CoreModule/MeshFilter.h"
#include "ScriptApi/CoreModule/Renderer.h"
#include "ScriptApi/CoreModule/Time.h"
#include "ScriptApi/CoreModule/Transform.h"
#include "ScriptApi/Tests/ScriptArrayHelpers.h"

namespace
{
namespace te = TevraEngine;
using Game::AnimatedPart;
using te::Color;
using te::Quaternion;
using te::Vector3;

constexpr float kPi = 3.14159265f;

class AnimatedPartTest : public PooledSceneTest
{
protected:
    std::vector<const char*> ModuleAssemblies() const override
    {
        return {Game::kGameImageName, gametests::kImageName, te::kAnimationModuleImageName};
    }
    void SetUp() override
    {
        PooledSceneTest::SetUp();
        listener = AddTestScript<gametests::EventRecorder>(*MakeGameObject("Listener"), "EventRecorder");
    }

    template <class T>
    T* AddPart(::GameObject& gameObject, const char* className)
    {
        auto* part = AddGame<T>(gameObject, className);
        part->Finished.template Subscribe<&gametests::EventRecorder::OnFinished>(listener);
        return part;
    }
    // The scene's area set with one area of radius 2 round (0, 0, 0).
    void AddAreaSet()
    {
        AddGame<Game::AreaSet>(*MakeGameObject("Areas"), "AreaSet");
        auto* area = AddGame<Game::FixedAreaSource>(*MakeGameObject("Area"), "FixedAreaSource");
        area->radius = 2.0f;
        area->Register();
    }
    // An inactive pooled effect prefab that lives long.
    Game::TimedEffect* EffectPrefab(const char* name)
    {
        ::GameObject* object = MakeGameObject(name);
        te::GameObject::SetActive(Wrap<te::GameObject>(object), false);
        auto* effect = AddGame<Game::TimedEffect>(*object, "TimedEffect");
        effect->lifetime = 100.0f;
        return effect;
    }
    // The active copy of a pooled prefab, or null.
    te::GameObject* ActiveCopy(const char* name)
    {
        te::GameObject* copy = te::GameObject::Find(osk::NewString(name));
        if (copy != nullptr)
            m_Created.push_back(te::Object::GetInstanceID(copy));
        return copy;
    }
    te::Renderer* RendererWithMaterial(::GameObject& object)
    {
        auto* renderer = Wrap<te::Renderer>(AddComponent(object, "MeshRenderer"));
        ::Material* material = ::Material::CreateMaterial(nullptr, 0);
        m_Created.push_back(material->GetInstanceID());
        te::Renderer::set_material(renderer, Wrap<te::Material>(material));
        return renderer;
    }
    static Color Tint(te::Renderer* renderer)
    {
        return te::Material::GetColor(te::Renderer::get_material(renderer), osk::NewString("_Color"));
    }

    gametests::EventRecorder* listener = nullptr;
};

void ExpectColour(Color actual, Color expected, const char* what)
{
    SCOPED_TRACE(what);
    EXPECT_NEAR(actual.r, expected.r, 1e-5f);
    EXPECT_NEAR(actual.g, expected.g, 1e-5f);
    EXPECT_NEAR(actual.b, expected.b, 1e-5f);
    EXPECT_NEAR(actual.a, expected.a, 1e-5f);
}

// Legs swing about x by up to 30 degrees; frequency 25 pi puts the first moving frame (0.02 s)
// at the swing's peak, so a leg's angle is 30 degrees times the frame's speed share.
class LegSwingTest : public AnimatedPartTest
{
protected:
    Game::LegSwingPart* MakeLegs(float x, bool needsArea)
    {
        ::GameObject& walker = *MakeGameObject("Walker");
        auto* legs = AddPart<Game::LegSwingPart>(walker, "LegSwingPart");
        legs->needsArea = needsArea;
        legs->leftLeg = te::GameObject::get_transform(Wrap<te::GameObject>(MakeGameObject("LeftLeg")));
        legs->rightLeg = te::GameObject::get_transform(Wrap<te::GameObject>(MakeGameObject("RightLeg")));
        legs->swingAngles = Vector3{30.0f, 0.0f, 0.0f};
        legs->frequency = 25.0f * kPi;
        legs->SetPosition(Vector3{x, 0.0f, 0.0f});
        return legs;
    }
    // Starts the part, moves it by step in the next frame and checks both legs' angles.
    void ExpectSwing(Game::LegSwingPart* legs, float step, float angle)
    {
        RunFrame(); // starts: the swing measures from here
        const Vector3 at = legs->GetPosition();
        legs->SetPosition(Vector3{at.x + step, at.y, at.z});
        RunFrame();
        const float halfAngle = angle * 0.5f * kPi / 180.0f;
        EXPECT_NEAR(te::Transform::get_localRotation(legs->leftLeg).x, std::sin(halfAngle), 1e-4f);
        EXPECT_NEAR(te::Transform::get_localRotation(legs->rightLeg).x, -std::sin(halfAngle), 1e-4f);
    }
};

TEST_F(LegSwingTest, LegsSwingInProportionToSpeedUpToOneUnitPerSecond)
{
    struct Case
    {
        float stepPerFrame; // units moved in one 0.02 s frame
        float angle;
    } cases[] = {
        {0.01f, 15.0f}, // 0.5 units per second: half amplitude
        {0.02f, 30.0f}, // 1 unit per second: full
        {0.04f, 30.0f}, // 2 units per second: still full
        {0.0f, 0.0f},   // standing: untouched
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.stepPerFrame);
        ExpectSwing(MakeLegs(0.0f, false), c.stepPerFrame, c.angle);
    }
}

TEST_F(LegSwingTest, LegsThatNeedAnAreaSwingOnlyInsideOne)
{
    AddAreaSet();
    ExpectSwing(MakeLegs(0.5f, true), 0.04f, 30.0f);
    ExpectSwing(MakeLegs(10.0f, true), 0.04f, 0.0f);
}

TEST_F(LegSwingTest, DeactivatedLegsPointAlongTheUnitAndStartTheirPhaseOver)
{
    Game::LegSwingPart* legs = MakeLegs(0.0f, false);
    ExpectSwing(legs, 0.04f, 30.0f);
    EXPECT_GT(legs->phaseTime, 0.0f);
    legs->SetForward(Vector3{1.0f, 0.0f, 0.0f});
    osk::CallVirtual<&AnimatedPart::Deactivate>(static_cast<AnimatedPart*>(legs));
    EXPECT_FLOAT_EQ(legs->phaseTime, 0.0f);
    EXPECT_FALSE(legs->active);
    for (te::Transform* leg : {legs->leftLeg.Get(), legs->rightLeg.Get()})
        EXPECT_NEAR(te::Transform::get_forward(leg).x, 1.0f, 1e-5f);
}

// The area rule for every kind that plays a look: inside the revealed areas the legs swing, the
// pose effect spawns, and a landing plays its default clip and its dust; outside, none of that,
// though the landing still comes down and finishes.
TEST_F(AnimatedPartTest, PartsThatNeedAnAreaPlayOnlyInsideOne)
{
    AddAreaSet();
    auto* dust = EffectPrefab("Dust");
    auto* flash = EffectPrefab("Flash");
    for (bool inside : {true, false})
    {
        SCOPED_TRACE(inside ? "inside" : "outside");
        const float x = inside ? 0.5f : 10.0f;

        ::GameObject& unit = *MakeGameObject("Drop");
        auto* animation = static_cast<::Animation*>(AddComponent(unit, "Animation"));
        for (const char* name : {"Idle", "Drop"})
        {
            AnimationClip* clip = CreateObjectFromCode<AnimationClip>();
            clip->SetLegacy(true);
            clip->SetName(name);
            m_Created.push_back(clip->GetInstanceID());
            animation->AddClip(clip);
            if (std::string(name) == "Idle")
                animation->SetDefaultClip(clip);
        }
        auto* landing = AddPart<Game::LandingPart>(unit, "LandingPart");
        landing->needsArea = true;
        landing->startHeight = 1.0f; // within the area's height when inside
        landing->groundHeight = 0.0f;
        landing->animation = Wrap<te::Animation>(animation);
        landing->landingEffect = dust;
        landing->SetPosition(Vector3{x, 0.0f, 0.0f});
        auto* pose = AddPart<Game::PoseEffectPart>(*MakeGameObject("Muzzle"), "PoseEffectPart");
        pose->needsArea = true;
        pose->effect = flash;
        pose->SetPosition(Vector3{x, 0.0f, 0.0f});

        osk::CallVirtual<&AnimatedPart::Activate>(static_cast<AnimatedPart*>(pose));
        EXPECT_EQ(ActiveCopy("Flash") != nullptr, inside);
        osk::CallVirtual<&AnimatedPart::Activate>(static_cast<AnimatedPart*>(landing));
        EXPECT_TRUE(animation->GetState("Drop")->IsEnabled()); // the drop clip plays anywhere
        for (int frame = 0; frame < 50 && landing->active; ++frame)
            RunFrame();
        EXPECT_FALSE(landing->active);
        EXPECT_EQ(gametests::TakeLog(), std::vector<std::string>{"finished Drop active 0"});
        EXPECT_EQ(animation->GetState("Idle")->IsEnabled(), inside);
        EXPECT_EQ(ActiveCopy("Dust") != nullptr, inside);
        if (inside)
        {
            // Back to the pool, so that the outside case finds none.
            for (const char* name : {"Dust", "Flash"})
                te::GameObject::SetActive(te::GameObject::Find(osk::NewString(name)), false);
        }
    }
}

// A chassis's gait in 0.02 s frames with a walk speed of 1: standing, idle plays; faster than 1
// unit a second the walk state cross-fades in over the fade length and idle out; between half
// the walk speed and the walk speed the gait stays as it is; below half it fades back to idle.
TEST_F(AnimatedPartTest, AChassisGaitFadesBetweenIdleAndWalkByItsSpeed)
{
    ::GameObject& chassis = *MakeGameObject("Chassis");
    auto* animation = static_cast<::Animation*>(AddComponent(chassis, "Animation"));
    for (const char* name : {"Idle", "Walk"})
    {
        AnimationClip* clip = CreateObjectFromCode<AnimationClip>();
        clip->SetLegacy(true);
        clip->SetName(name);
        clip->SetWrapMode(kWrapLoop);
        m_Created.push_back(clip->GetInstanceID());
        animation->AddClip(clip);
    }
    animation->Play("Idle", ::Animation::kPlaySameLayer);
    auto* gait = AddGame<Game::ChassisGait>(chassis, "ChassisGait");
    gait->animation = Wrap<te::Animation>(animation);
    gait->idleState = osk::NewString("Idle");
    gait->walkState = osk::NewString("Walk");
    gait->walkSpeed = 1.0f;
    gait->fadeLength = 0.1f;
    AnimationState& idle = *animation->GetState("Idle");
    AnimationState& walk = *animation->GetState("Walk");
    auto framesAt = [&](float unitsPerSecond, int frames)
    {
        for (int i = 0; i < frames; ++i)
        {
            const Vector3 at = gait->GetPosition();
            gait->SetPosition(Vector3{at.x + unitsPerSecond * 0.02f, at.y, at.z});
            RunFrame();
        }
    };
    framesAt(0.0f, 3);
    EXPECT_FALSE(gait->walking);
    EXPECT_TRUE(idle.IsEnabled());
    EXPECT_FALSE(walk.IsEnabled());

    framesAt(1.5f, 1);
    EXPECT_TRUE(gait->walking);
    EXPECT_TRUE(walk.IsEnabled());
    EXPECT_TRUE(walk.IsFading()); // a cross-fade, not a switch
    EXPECT_TRUE(idle.IsFading());
    EXPECT_NEAR(walk.GetFadeSpeed(), 1.0f / 0.1f, 1e-4f);
    framesAt(1.5f, 5);
    EXPECT_TRUE(gait->walking);

    framesAt(0.75f, 10); // slower, but above half the walk speed: no new fade
    EXPECT_TRUE(gait->walking);

    framesAt(0.25f, 1);
    EXPECT_FALSE(gait->walking);
    EXPECT_TRUE(idle.IsEnabled());
    EXPECT_TRUE(idle.IsFading());
    EXPECT_TRUE(walk.IsFading());
    framesAt(0.0f, 10);
    EXPECT_FALSE(gait->walking);
}

TEST_F(AnimatedPartTest, APartThatNeedsAnAreaInASceneWithoutAreaSetDoesNotPlay)
{
    auto* pose = AddPart<Game::PoseEffectPart>(*MakeGameObject("Muzzle"), "PoseEffectPart");
    pose->needsArea = true;
    pose->effect = EffectPrefab("Flash");
    EXPECT_FALSE(pose->CanActivate());
    EXPECT_TRUE(pose->missingAreaSetLogged);
    osk::CallVirtual<&AnimatedPart::Activate>(static_cast<AnimatedPart*>(pose));
    EXPECT_EQ(ActiveCopy("Flash"), nullptr);
    // An area set that turns up later is found.
    AddAreaSet();
    EXPECT_TRUE(pose->CanActivate());
    EXPECT_EQ(pose->GetAreaSet(), Game::AreaSet::Find());
}

// From 10 to the ground at 0: every frame above the ground eases down and sets the shadow on the
// ground, scaled from 2 at the start height to 0.5 at the ground; the first frame that starts at
// or below the ground finishes, once.
TEST_F(AnimatedPartTest, ALandingFinishesInTheFirstFrameAtTheGroundOnce)
{
    ::GameObject& unit = *MakeGameObject("Lander");
    auto* landing = AddPart<Game::LandingPart>(unit, "LandingPart");
    landing->startHeight = 10.0f;
    landing->groundHeight = 0.0f;
    landing->shadowScale = Game::FloatRange::New(0.5f, 2.0f);
    te::Transform* shadow = te::GameObject::get_transform(Wrap<te::GameObject>(MakeGameObject("Shadow")));
    landing->shadow = shadow;
    landing->SetPosition(Vector3{3.0f, 0.0f, -4.0f});
    osk::CallVirtual<&AnimatedPart::Activate>(static_cast<AnimatedPart*>(landing));
    EXPECT_FLOAT_EQ(landing->GetPosition().y, 10.0f);
    EXPECT_FLOAT_EQ(landing->landingTarget.y, -0.5f);

    int frames = 0;
    bool sawShadowMidway = false;
    while (frames < 100)
    {
        const float before = landing->GetPosition().y;
        RunFrame();
        ++frames;
        const std::vector<std::string> log = gametests::TakeLog();
        if (before <= 0.0f)
        {
            EXPECT_EQ(log, std::vector<std::string>{"finished Lander active 0"});
            break;
        }
        EXPECT_TRUE(log.empty()) << "frame " << frames;
        const float height = landing->GetPosition().y;
        EXPECT_LT(height, before);
        EXPECT_FLOAT_EQ(landing->GetPosition().x, 3.0f);
        const Vector3 shadowAt = te::Transform::get_position(shadow);
        EXPECT_FLOAT_EQ(shadowAt.y, 0.0f);
        EXPECT_FLOAT_EQ(shadowAt.z, -4.0f);
        if (height > 0.0f)
        {
            sawShadowMidway = true;
            EXPECT_NEAR(te::Transform::get_localScale(shadow).x, 0.5f + 1.5f * height / 10.0f, 1e-4f);
        }
    }
    EXPECT_TRUE(sawShadowMidway);
    EXPECT_LT(frames, 100);
    RunFrames(5);
    EXPECT_TRUE(gametests::TakeLog().empty());
}

TEST_F(AnimatedPartTest, APulseReportsItsFinishWhileStillActiveAndStartsItselfWhenAsked)
{
    ::GameObject& object = *MakeGameObject("Beacon");
    te::Renderer* renderer = RendererWithMaterial(object);
    te::GameObject::SetActive(Wrap<te::GameObject>(&object), false);
    auto* pulse = AddPart<Game::ColourPulsePart>(object, "ColourPulsePart");
    pulse->renderer = renderer;
    pulse->colourFrom = Color{0.0f, 0.0f, 0.0f, 1.0f};
    pulse->colourTo = Color{1.0f, 0.5f, 0.0f, 1.0f};
    pulse->rate = 1.0f;
    pulse->autoStart = true;
    te::GameObject::SetActive(Wrap<te::GameObject>(&object), true);
    RunFrames(3);
    EXPECT_TRUE(pulse->active);
    // The colour follows game time: a ping-pong of time x rate over one unit.
    const float blend = te::Mathf::PingPong(te::Time::get_time() * pulse->rate, 1.0f);
    ExpectColour(Tint(renderer), Color::Lerp(pulse->colourFrom, pulse->colourTo, blend), "pulse");
    // The renderer's own material is tinted, not the one it shared.
    EXPECT_EQ(pulse->tintMaterial, te::Renderer::get_material(renderer));

    osk::CallVirtual<&AnimatedPart::Finish>(static_cast<AnimatedPart*>(pulse));
    EXPECT_EQ(gametests::TakeLog(), std::vector<std::string>{"finished Beacon active 1"});
    EXPECT_FALSE(pulse->active);
    const Color stopped = Tint(renderer);
    RunFrames(5);
    ExpectColour(Tint(renderer), stopped, "stopped");
}

// Each frame applies the blend reached before it; the frame that reaches the duration finishes,
// so the end colour shows only when a frame's blend reaches 1. A fade without duration is at its
// end colour at once (elapsed / 0 has no blend).
TEST_F(AnimatedPartTest, AColourFadeAppliesTheBlendReachedBeforeEachFrameThenFinishesOnce)
{
    for (float duration : {0.1f, 0.0f})
    {
        SCOPED_TRACE(duration);
        ::GameObject& object = *MakeGameObject("Ghost");
        te::Renderer* renderer = RendererWithMaterial(object);
        te::GameObject::SetActive(Wrap<te::GameObject>(&object), false);
        auto* fade = AddPart<Game::ColourFadePart>(object, "ColourFadePart");
        fade->renderer = renderer;
        fade->colourFrom = Color{1.0f, 1.0f, 1.0f, 1.0f};
        fade->colourTo = Color{1.0f, 0.0f, 0.0f, 0.0f};
        fade->duration = duration;
        te::GameObject::SetActive(Wrap<te::GameObject>(&object), true);
        RunFrame();
        EXPECT_FALSE(fade->active); // waits to be activated
        osk::CallVirtual<&AnimatedPart::Activate>(static_cast<AnimatedPart*>(fade));
        std::vector<std::string> log;
        int frames = 0;
        while (log.empty() && frames < 20)
        {
            const float before = fade->elapsed;
            RunFrame();
            ++frames;
            log = gametests::TakeLog();
            const float blend = duration > 0.0f ? before / duration : 1.0f;
            ExpectColour(Tint(renderer), Color::Lerp(fade->colourFrom, fade->colourTo, blend), "frame");
            EXPECT_EQ(!log.empty(), fade->elapsed >= duration);
        }
        EXPECT_EQ(log, std::vector<std::string>{"finished Ghost active 1"});
        EXPECT_FALSE(fade->active);
        if (duration > 0.0f)
        {
            EXPECT_GE(frames, 5);
            EXPECT_LT(Tint(renderer).r - Tint(renderer).g, 1.0f); // never quite the end colour
        }
        else
        {
            EXPECT_EQ(frames, 1);
            ExpectColour(Tint(renderer), fade->colourTo, "end colour");
        }
        RunFrames(3);
        EXPECT_TRUE(gametests::TakeLog().empty());
    }
}

TEST_F(AnimatedPartTest, AVertexFadeColoursEveryVertexOfItsOwnMeshAndStartsItself)
{
    ::GameObject& object = *MakeGameObject("Plate");
    auto* mesh = static_cast<te::Mesh*>(osk::AllocateObject(te::Mesh::GetClass()));
    te::Mesh::Ctor(mesh);
    const std::vector<Vector3> vertices = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
    te::Mesh::set_vertices(mesh, ArrayOf(Vector3::GetClass(), vertices));
    te::Mesh::set_colors(mesh, ArrayOf(Color::GetClass(), std::vector<Color>(3, Color{1, 1, 1, 1})));
    auto* filter = Wrap<te::MeshFilter>(AddComponent(object, "MeshFilter"));
    te::MeshFilter::set_sharedMesh(filter, mesh);
    te::GameObject::SetActive(Wrap<te::GameObject>(&object), false);
    auto* fade = AddPart<Game::VertexColourFadePart>(object, "VertexColourFadePart");
    fade->meshFilter = filter;
    fade->colourFrom = Color{0.0f, 0.0f, 1.0f, 1.0f};
    fade->colourTo = Color{0.0f, 1.0f, 0.0f, 1.0f};
    fade->duration = 0.04f;
    fade->autoStart = true;
    te::GameObject::SetActive(Wrap<te::GameObject>(&object), true);
    RunFrame(); // blend 0
    std::vector<Color> colours = Elements<Color>(te::Mesh::get_colors(te::MeshFilter::get_mesh(filter)));
    ASSERT_EQ(colours.size(), 3u);
    for (const Color& colour : colours)
        ExpectColour(colour, fade->colourFrom, "first frame");
    RunFrame(); // blend 0.5
    colours = Elements<Color>(te::Mesh::get_colors(te::MeshFilter::get_mesh(filter)));
    for (const Color& colour : colours)
        ExpectColour(colour, Color{0.0f, 0.5f, 0.5f, 1.0f}, "second frame");
    RunFrames(3);
    EXPECT_EQ(gametests::TakeLog(), std::vector<std::string>{"finished Plate active 1"});
    // The shared mesh keeps its colours.
    for (const Color& colour : Elements<Color>(te::Mesh::get_colors(mesh)))
        ExpectColour(colour, Color{1, 1, 1, 1}, "shared mesh");
}

TEST_F(AnimatedPartTest, AStarterActivatesItsPartWhenItStarts)
{
    ::GameObject& object = *MakeGameObject("Starter");
    auto* part = AddTestScript<gametests::LoggingPart>(*MakeGameObject("Part"), "LoggingPart");
    auto* starter = AddGame<Game::PartStarter>(object, "PartStarter");
    starter->part = part;
    AddGame<Game::PartStarter>(*MakeGameObject("Idle"), "PartStarter"); // no part: nothing
    EXPECT_TRUE(gametests::TakeLog().empty());
    RunFrames(3);
    EXPECT_EQ(gametests::TakeLog(), std::vector<std::string>{"activated Part"});
}
} // namespace
