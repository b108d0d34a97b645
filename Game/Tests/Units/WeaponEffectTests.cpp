// The weapon prefabs' shot effects: barrels kicked in turn and easing home, rotors spinning with a
// looping sound while shots keep coming, and flashes at the muzzle each shot just left.
#include <gtest/gtest.h>
#include <vector>
#include "Game/Tests/Fixtures/PooledSceneFixture.h"
#include "Game/Units/Weapons/BarrelRecoil.h"
#include "Game/Units/Weapons/HitscanGun.h"
#include "Game/Units/Weapons/MuzzleFlash.h"
#include "Game/Units/Weapons/ShellLauncher.h"
#include "Game/Units/Weapons/SpinningBarrels.h"
#include "Game/Units/Effects/TimedEffect.h"
#include "Modules/Audio/AudioBindings.h"
#include "Modules/Audio/AudioClip.h"
#include "Modules/Audio/AudioSource.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "ScriptApi/AudioModule/AudioModuleImage.h"
#include "ScriptApi/AudioModule/AudioSource.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Object.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace
{
namespace te = TevraEngine;
using te::Vector3;

constexpr float kFrame = 0.02f;

class WeaponEffectTest : public PooledSceneTest
{
protected:
    std::vector<const char*> ModuleAssemblies() const override
    {
        return {Game::kGameImageName, gametests::kImageName, te::kAudioModuleImageName};
    }
    void SetUp() override
    {
        PooledSceneTest::SetUp();
        RegisterAudioBindings();
    }
    te::Transform* TransformAt(const char* name, Vector3 local)
    {
        te::Transform* transform = te::GameObject::get_transform(Wrap<te::GameObject>(MakeGameObject(name)));
        te::Transform::set_localPosition(transform, local);
        return transform;
    }
    osk::Array* Transforms(std::vector<te::Transform*> transforms)
    {
        osk::Array* array = osk::NewArray(te::Transform::GetClass(), static_cast<int64_t>(transforms.size()));
        for (size_t i = 0; i < transforms.size(); ++i)
            osk::ArrayElements<te::Transform*>(array)[i] = transforms[i];
        return array;
    }
    // An inactive effect prefab that lives long enough for the test to find its copies.
    Game::PooledEffect* EffectPrefab(const char* name)
    {
        ::GameObject* object = MakeGameObject(name);
        te::GameObject::SetActive(Wrap<te::GameObject>(object), false);
        auto* effect = AddGame<Game::TimedEffect>(*object, "TimedEffect");
        effect->lifetime = 100.0f;
        return effect;
    }
    // The active copy of a pooled prefab, or null.
    te::GameObject* ActiveCopy(const char* name) { return te::GameObject::Find(osk::NewString(name)); }
    // A playable looping source.
    ::AudioSource& MakeSource()
    {
        ::AudioClip* clip = StartSounds().MakeClip(60.0f);
        auto& source = *static_cast<::AudioSource*>(AddComponent(*MakeGameObject("Speaker"), "AudioSource"));
        source.SetClip(PPtr<::AudioClip>(clip));
        return source;
    }
    // A gun with two muzzles, the first at x 5, the second at x -5.
    Game::HitscanGun* MakeGun()
    {
        auto* gun = AddGame<Game::HitscanGun>(*MakeGameObject("Gun"), "HitscanGun");
        gun->muzzles = Transforms({TransformAt("MuzzleA", Vector3{5, 0, 0}), TransformAt("MuzzleB", Vector3{-5, 0, 0})});
        return gun;
    }
};

TEST_F(WeaponEffectTest, ThreeBarrelsKickInTurnWhateverMuzzleTheGunUses)
{
    Game::HitscanGun* gun = MakeGun();
    gun->shotCount = 7; // the gun's own muzzle counter plays no part
    std::vector<te::Transform*> barrels = {TransformAt("B0", Vector3{0, 0, 0}), TransformAt("B1", Vector3{1, 0, 0}),
                                           TransformAt("B2", Vector3{2, 0, 0})};
    auto* recoil = AddGame<Game::BarrelRecoil>(*MakeGameObject("Recoil"), "BarrelRecoil");
    recoil->weapon = gun;
    recoil->barrels = Transforms(barrels);
    recoil->recoilOffset = Vector3{0, 0, -1};
    recoil->recoilTime = 0.1f;
    ::AudioSource& source = MakeSource();
    recoil->sound = Wrap<te::AudioSource>(&source);
    RunFrame();
    osk::Collect();

    std::vector<int> kicked;
    for (int shot = 0; shot < 4; ++shot)
    {
        gun->Shot.Raise(gun);
        for (int i = 0; i < 3; ++i)
            if (osk::ArrayElements<float>(recoil->recoilTimers)[i] == 0.1f)
                kicked.push_back(i);
        for (int i = 0; i < 3; ++i)
            osk::ArrayElements<float>(recoil->recoilTimers)[i] = 0.0f;
    }
    EXPECT_EQ(kicked, (std::vector<int>{0, 1, 2, 0}));
    EXPECT_TRUE(source.IsPlaying());
}

TEST_F(WeaponEffectTest, AKickedBarrelEasesHomeAndStopsWithinOneFramesShareOfRest)
{
    Game::HitscanGun* gun = MakeGun();
    te::Transform* barrel = TransformAt("Barrel", Vector3{0, 0, 2});
    auto* recoil = AddGame<Game::BarrelRecoil>(*MakeGameObject("Recoil"), "BarrelRecoil");
    recoil->weapon = gun;
    recoil->barrels = Transforms({barrel});
    recoil->recoilOffset = Vector3{0, 0, -1};
    recoil->recoilTime = 0.09f; // four and a half frames
    RunFrame();
    gun->Shot.Raise(gun);
    std::vector<float> z;
    for (int frame = 0; frame < 8; ++frame)
    {
        RunFrame();
        z.push_back(te::Transform::get_localPosition(barrel).z);
    }
    // The share uses the timer before the frame's subtraction: 9, 7, 5, 3 and 1 ninths of the kick,
    // then nothing more is written, a ninth short of rest.
    const float expected[] = {1.0f, 2.0f - 7.0f / 9.0f, 2.0f - 5.0f / 9.0f, 2.0f - 3.0f / 9.0f,
                              2.0f - 1.0f / 9.0f, 2.0f - 1.0f / 9.0f, 2.0f - 1.0f / 9.0f, 2.0f - 1.0f / 9.0f};
    for (int frame = 0; frame < 8; ++frame)
        EXPECT_NEAR(z[frame], expected[frame], 1e-4f) << frame;

    // A shot in quick succession restarts from the full offset.
    gun->Shot.Raise(gun);
    RunFrame();
    RunFrame();
    gun->Shot.Raise(gun);
    RunFrame();
    EXPECT_NEAR(te::Transform::get_localPosition(barrel).z, 1.0f, 1e-4f);
}

TEST_F(WeaponEffectTest, RecoilFlashesAtTheMuzzleTheShotLeftAndAGunWithoutBarrelsOnlyFlashes)
{
    Game::HitscanGun* gun = MakeGun();
    gun->shotCount = 1; // the second muzzle
    auto* recoil = AddGame<Game::BarrelRecoil>(*MakeGameObject("Recoil"), "BarrelRecoil");
    recoil->weapon = gun;
    recoil->muzzleEffect = EffectPrefab("Flash");
    RunFrame();
    gun->Shot.Raise(gun);
    te::GameObject* flash = ActiveCopy("Flash");
    ASSERT_NE(flash, nullptr);
    EXPECT_FLOAT_EQ(te::Transform::get_position(te::GameObject::get_transform(flash)).x, -5.0f);
    EXPECT_EQ(recoil->nextBarrel, 1);
}

TEST_F(WeaponEffectTest, CloseShotsKeepTheRotorsSpinningAndTheSoundPlaying)
{
    Game::HitscanGun* gun = MakeGun();
    te::Transform* rotor = TransformAt("Rotor", Vector3{0, 0, 0});
    auto* spinner = AddGame<Game::SpinningBarrels>(*MakeGameObject("Spin"), "SpinningBarrels");
    spinner->weapon = gun;
    spinner->rotors = Transforms({rotor});
    spinner->spinSpeed = Vector3{0, 0, 100};
    spinner->spinTime = 0.09f;
    spinner->muzzleEffect = EffectPrefab("Sparks");
    ::AudioSource& source = MakeSource();
    spinner->sound = Wrap<te::AudioSource>(&source);
    RunFrame();
    EXPECT_FALSE(source.IsPlaying());

    gun->Shot.Raise(gun);
    EXPECT_NE(ActiveCopy("Sparks"), nullptr);
    EXPECT_TRUE(source.IsPlaying());
    for (int i = 0; i < 6; ++i) // a shot every 0.06 s, under the spin time
    {
        RunFrames(3);
        EXPECT_TRUE(source.IsPlaying()) << i;
        gun->Shot.Raise(gun);
    }
    const float spun = te::Transform::get_localRotation(rotor).get_eulerAngles().z;
    EXPECT_NEAR(spun, 18 * kFrame * 100.0f, 1e-2f);

    // Left alone: five frames of spin (the fifth takes the time below zero), then the sound stops
    // and the rotors rest.
    RunFrames(5);
    EXPECT_FALSE(source.IsPlaying());
    const float rested = te::Transform::get_localRotation(rotor).get_eulerAngles().z;
    RunFrames(3);
    EXPECT_NEAR(te::Transform::get_localRotation(rotor).get_eulerAngles().z, rested, 1e-4f);

    // Enabling again stops a spin under way.
    gun->Shot.Raise(gun);
    te::Behaviour::set_enabled(spinner, false);
    te::Behaviour::set_enabled(spinner, true);
    EXPECT_EQ(spinner->spinLeft, 0.0f);
    EXPECT_FALSE(source.IsPlaying());
}

TEST_F(WeaponEffectTest, ALauncherFlashesAtItsCurrentMuzzle)
{
    auto* launcher = AddGame<Game::ShellLauncher>(*MakeGameObject("Launcher"), "ShellLauncher");
    launcher->muzzles = Transforms({TransformAt("TubeA", Vector3{0, 3, 0}), TransformAt("TubeB", Vector3{0, 6, 0})});
    auto* flash = AddGame<Game::MuzzleFlash>(*MakeGameObject("Flash"), "MuzzleFlash");
    flash->weapon = launcher;
    flash->effect = EffectPrefab("Smoke");
    RunFrame();
    const float expectedY = te::Transform::get_position(launcher->GetMuzzle()).y;
    launcher->Shot.Raise(launcher);
    te::GameObject* smoke = ActiveCopy("Smoke");
    ASSERT_NE(smoke, nullptr);
    EXPECT_FLOAT_EQ(te::Transform::get_position(te::GameObject::get_transform(smoke)).y, expectedY);
}
} // namespace
