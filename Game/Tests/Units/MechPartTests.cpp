// Mech parts: speed and damage per upgrade level, the armour that meets the damage, the show
// switches of chassis and weapons, and parts going through the object pool.
#include <gtest/gtest.h>
#include "Game/Tests/Fixtures/GameSceneFixture.h"
#include "Game/Units/Mechs/ChassisPart.h"
#include "Game/Units/Common/ObjectPool.h"
#include "Game/Units/Mechs/UnitHealth.h"
#include "Game/Units/Weapons/WeaponBase.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Managed/ScriptBehaviour.h"
#include "ScriptApi/CoreModule/Component.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace
{
namespace te = TevraEngine;
using Game::ChassisPart;
using Game::WeaponBase;
using te::Quaternion;
using te::Vector3;

// Fixture for parts built on bare game objects, without a mech around them. The tests set the
// fields directly and call the part's methods, so each expected value follows from the numbers in
// the test alone.
class MechPartTest : public GameSceneTest
{
protected:
    void TearDown() override
    {
        // The instance pointer is static, so a value left here would carry over into the next
        // test.
        Game::ObjectPool::instance = nullptr;
        GameSceneTest::TearDown();
    }
    // Wraps the native objects into a managed array in list order, the form the parts'
    // shownObjects field takes.
    osk::Array* ObjectsArray(std::initializer_list<::GameObject*> objects)
    {
        osk::Array* array = osk::NewArray(te::GameObject::GetClass(), objects.size());
        size_t i = 0;
        for (::GameObject* object : objects)
            osk::ArrayElements<te::GameObject*>(array)[i++] = Wrap<te::GameObject>(object);
        return array;
    }
};

TEST_F(MechPartTest, ChassisSpeedGainsFivePercentOfItsBasePerLevel)
{
    auto* chassis = AddGame<ChassisPart>(*MakeGameObject("Chassis"), "ChassisPart");
    // The gain is linear, not compounded: 4.0 at level 3 gives 4.0 * (1 + 3 * 0.05) = 4.6, where
    // compounding would give about 4.63. Level 20 doubles the base, and a base of 0 stays 0 at
    // level 5.
    const struct
    {
        float baseSpeed;
        int32_t level;
        float speed;
    } cases[] = {{4.0f, 0, 4.0f}, {4.0f, 3, 4.6f}, {4.0f, 20, 8.0f}, {10.0f, 1, 10.5f}, {0.0f, 5, 0.0f}};
    for (const auto& test : cases)
    {
        SCOPED_TRACE(testing::Message() << "base " << test.baseSpeed << " level " << test.level);
        chassis->baseSpeed = test.baseSpeed;
        chassis->level = test.level;
        EXPECT_NEAR(chassis->GetSpeed(), test.speed, 1e-5f);
    }
}

TEST_F(MechPartTest, WeaponDamageGainsTenPercentPerLevelAndLosesATenthPerArmourLevel)
{
    auto* weapon = AddGame<WeaponBase>(*MakeGameObject("Gun"), "WeaponBase");
    // The defaults of a new weapon are checked here, before the table overwrites damage and
    // cooldown.
    EXPECT_EQ(weapon->damage, 1.0f);
    EXPECT_EQ(weapon->range, 5.0f);
    EXPECT_EQ(weapon->cooldown, 1.0f);
    // Third row: 10 * (1 + 2 * 0.1) = 12 per hit, armour 3 lets 70 % through, so 8.4 is taken, and
    // the rate is 10 / 0.5 = 20, untouched by level or armour.
    const struct
    {
        float damage;
        float cooldown;
        int32_t level;
        int32_t armour;
        float perHit; // what the weapon deals
        float taken;  // what an armoured unit takes of it
        float perSecond;
    } cases[] = {
        {10.0f, 1.0f, 0, 0, 10.0f, 10.0f, 10.0f},
        {10.0f, 2.0f, 2, 0, 12.0f, 12.0f, 5.0f}, // the rate stays on the base damage
        {10.0f, 0.5f, 2, 3, 12.0f, 8.4f, 20.0f},
        {20.0f, 1.0f, 5, 1, 30.0f, 27.0f, 20.0f},
        {10.0f, 1.0f, 0, 10, 10.0f, 0.0f, 10.0f}, // armour 10 stops every hit
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(testing::Message() << "damage " << test.damage << " level " << test.level << " armour "
                                        << test.armour);
        weapon->damage = test.damage;
        weapon->cooldown = test.cooldown;
        weapon->level = test.level;
        // A new health for each row, because damage adds up in it and an earlier row's hit would
        // spoil the next comparison.
        auto* health = static_cast<Game::UnitHealth*>(osk::AllocateObject(Game::UnitHealth::GetClass()));
        // Well above the largest hit of 30, so no row uses the health up.
        health->maximum = 100.0f;
        health->armour = test.armour;
        EXPECT_NEAR(weapon->GetDamage(), test.perHit, 1e-4f);
        health->ApplyDamage(weapon->GetDamage());
        EXPECT_NEAR(health->damage, test.taken, 1e-4f);
        EXPECT_NEAR(weapon->GetDamagePerSecond(), test.perSecond, 1e-4f);
    }
}

TEST_F(MechPartTest, ShowSwitchesMoveObjectsBetweenLayersAndToggleBehaviours)
{
    ::GameObject* hull = MakeGameObject("Hull");
    ::GameObject* lamp = MakeGameObject("Lamp");
    ::GameObject* barrel = MakeGameObject("Barrel");
    // Three different starting layers, none of them 0 or 15, so the layers expected below can only
    // come from the switch.
    hull->SetLayer(7);
    lamp->SetLayer(3);
    barrel->SetLayer(9);
    ::ScriptBehaviour& light = AddScript(*lamp, Game::kGameNamespace, "PlainPart", Game::kGameImageName);

    auto* chassis = AddGame<ChassisPart>(*MakeGameObject("Chassis"), "ChassisPart");
    chassis->shownObjects = ObjectsArray({hull, lamp});
    chassis->shownBehaviours = osk::NewArray(te::Behaviour::GetClass(), 2); // a null entry is skipped
    osk::ArrayElements<te::Behaviour*>(chassis->shownBehaviours)[0] = Script(light);
    auto* weapon = AddGame<WeaponBase>(*MakeGameObject("Gun"), "WeaponBase");
    weapon->shownObjects = ObjectsArray({barrel});
    // The arrays now hang on the parts' fields, and the switches below need them to survive a
    // collection.
    osk::Collect();

    // Called through the base type with virtual dispatch, so an override in the concrete part is
    // what runs.
    osk::CallVirtual<&Game::MechPart::SetShown>(static_cast<Game::MechPart*>(chassis), false);
    osk::CallVirtual<&Game::MechPart::SetShown>(static_cast<Game::MechPart*>(weapon), false);
    // Hidden is layer 15 for objects, while behaviours are disabled instead.
    EXPECT_EQ(hull->GetLayer(), 15u);
    EXPECT_EQ(lamp->GetLayer(), 15u);
    EXPECT_EQ(barrel->GetLayer(), 15u);
    EXPECT_FALSE(light.GetEnabled());

    // Shown is layer 0, whatever layer the object had before.
    osk::CallVirtual<&Game::MechPart::SetShown>(static_cast<Game::MechPart*>(chassis), true);
    osk::CallVirtual<&Game::MechPart::SetShown>(static_cast<Game::MechPart*>(weapon), true);
    EXPECT_EQ(hull->GetLayer(), 0u);
    EXPECT_EQ(lamp->GetLayer(), 0u);
    EXPECT_EQ(barrel->GetLayer(), 0u);
    EXPECT_TRUE(light.GetEnabled());
}

TEST_F(MechPartTest, AReleasedPartComesBackAtTheNextMechsPoseAsItsChild)
{
    AddGame<Game::ObjectPool>(*MakeGameObject("Pool"), "ObjectPool");
    ::GameObject* prefabObject = MakeGameObject("Legs");
    auto* prefab = AddGame<ChassisPart>(*prefabObject, "ChassisPart");
    prefab->baseSpeed = 3.0f;
    auto* firstMech = Wrap<te::GameObject>(MakeGameObject("Mech A"));
    auto* secondMech = Wrap<te::GameObject>(MakeGameObject("Mech B"));

    ChassisPart* part = prefab->Spawn<ChassisPart>({1.0f, 0.0f, 2.0f}, Quaternion::get_identity());
    ASSERT_NE(part, nullptr);
    ASSERT_NE(part, prefab);
    // Spawn made this copy, not MakeGameObject, so its id has to be added by hand to the list of
    // the test's objects.
    m_Created.push_back(te::Object::GetInstanceID(te::Component::get_gameObject(part)));
    EXPECT_EQ(part->baseSpeed, 3.0f);
    // Gives Release a parent to undo; a pooled part still attached would stay under the first
    // mech.
    part->SetParent(te::GameObject::get_transform(firstMech));
    osk::CallVirtual<&Game::MechPart::Release>(static_cast<Game::MechPart*>(part));
    EXPECT_EQ(part->GetParent(), nullptr);
    EXPECT_FALSE(part->IsActive());

    // A position different from the first spawn, so a pose left over from before the release would
    // show.
    ChassisPart* again = prefab->Spawn<ChassisPart>({5.0f, 0.0f, -1.0f}, Quaternion::get_identity());
    // The same pointer means the pool reused the released part, so its id needs no second entry in
    // m_Created.
    EXPECT_EQ(again, part);
    EXPECT_TRUE(again->IsActive());
    again->SetParent(te::GameObject::get_transform(secondMech));
    // Read after attaching, so the check covers both the new spawn pose and the change of parent.
    const Vector3 position = again->GetPosition();
    EXPECT_FLOAT_EQ(position.x, 5.0f);
    EXPECT_FLOAT_EQ(position.z, -1.0f);
    EXPECT_EQ(again->GetParent(), te::GameObject::get_transform(secondMech));
}
} // namespace
