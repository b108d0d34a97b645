// Mechs: strength and rating from the two parts, assembly from pooled part copies with the side's
// upgrade levels (and without a registry), upgrades taking effect at once, refused hits, the
// order of a death (Changed, the death part, Removed) and the mech and its parts back in the pool
// whole, a released mech forgetting its parts, refused assemblies, and the wreck part.
#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "Game/Tests/Fixtures/PooledSceneFixture.h"
#include "Game/Units/Mechs/ChassisPart.h"
#include "Game/Units/Mechs/Mech.h"
#include "Game/Units/Common/ObjectPool.h"
#include "Game/Units/Effects/TimedEffect.h"
#include "Game/Units/Structures/UnitComponentRegistry.h"
#include "Game/Units/Battlefield/UnitStatusDisplay.h"
#include "Game/Units/Weapons/WeaponBase.h"
#include "Game/Units/Mechs/WreckPart.h"
#include "Game/Units/Mechs/WreckSet.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "ScriptApi/CoreModule/Component.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Mesh.h"
#include "ScriptApi/CoreModule/MeshFilter.h"
#include "ScriptApi/CoreModule/Object.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace
{
namespace te = TevraEngine;
using Game::ChassisPart;
using Game::Mech;
using Game::WeaponBase;
using te::Quaternion;
using te::Vector3;

const Quaternion kNoTurn = {0.0f, 0.0f, 0.0f, 1.0f};
using Log = std::vector<std::string>;

class MechTest : public PooledSceneTest
{
protected:
    void SetUp() override
    {
        PooledSceneTest::SetUp();
        recorder = AddTestScript<gametests::EventRecorder>(*MakeGameObject("Recorder"), "EventRecorder");
        chassisPrefab = AddGame<ChassisPart>(*Inactive("Walker"), "ChassisPart");
        chassisPrefab->catalogueIndex = 1;
        chassisPrefab->cost = 150;
        chassisPrefab->rating = 0.5f;
        chassisPrefab->healthShare = 60.0f;
        chassisPrefab->baseSpeed = 4.0f;
        chassisPrefab->areaMode = 1;
        weaponPrefab = AddGame<WeaponBase>(*Inactive("Gun"), "WeaponBase");
        weaponPrefab->catalogueIndex = 0;
        weaponPrefab->cost = 120;
        weaponPrefab->rating = 0.25f;
        weaponPrefab->healthShare = 40.0f;

        // The body: mover, status display with three insignia, death part, all on one object so
        // that every copy has its own.
        ::GameObject& body = *Inactive("Mech");
        SetTag(body, "Respawn");
        auto* filter = Wrap<te::MeshFilter>(AddComponent(body, "MeshFilter"));
        mechPrefab = AddGame<Mech>(body, "Mech");
        mechPrefab->kind = 2;
        mechPrefab->health = static_cast<Game::UnitHealth*>(osk::AllocateObject(Game::UnitHealth::GetClass()));
        mechPrefab->mover = AddTestScript<gametests::RecordingMover>(body, "RecordingMover");
        auto* display = AddGame<Game::UnitStatusDisplay>(body, "UnitStatusDisplay");
        display->insigniaFilter = filter;
        display->insigniaMeshes = osk::NewArray(te::Mesh::GetClass(), 3);
        for (int i = 0; i < 3; ++i)
        {
            auto* mesh = static_cast<te::Mesh*>(osk::AllocateObject(te::Mesh::GetClass()));
            te::Mesh::Ctor(mesh);
            insignia.push_back(mesh);
            osk::ArrayElements<te::Mesh*>(display->insigniaMeshes)[i] = mesh;
        }
        mechPrefab->statusDisplay = display;
        mechPrefab->deathPart = AddTestScript<gametests::LoggingPart>(body, "LoggingPart");
    }

    ::GameObject* Inactive(const char* name)
    {
        ::GameObject* object = MakeGameObject(name);
        te::GameObject::SetActive(Wrap<te::GameObject>(object), false);
        return object;
    }
    Mech* SpawnMech(Vector3 position = Vector3{2.0f, 0.0f, 3.0f})
    {
        Mech* mech = mechPrefab->SpawnCopy(position, kNoTurn);
        if (mech != nullptr)
            Track(mech);
        return mech;
    }
    Mech* SpawnAssembled()
    {
        Mech* mech = SpawnMech();
        if (mech != nullptr)
        {
            mech->Assemble(chassisPrefab, weaponPrefab);
            if (mech->chassis != nullptr)
                Track(mech->chassis.Get());
            if (mech->weapon != nullptr)
                Track(mech->weapon.Get());
        }
        return mech;
    }
    void Track(te::Component* component)
    {
        m_Created.push_back(te::Object::GetInstanceID(te::Component::get_gameObject(component)));
    }
    Game::UnitComponentRegistry* AddRegistry(int weaponLevel, int armourLevel, int chassisLevel)
    {
        ::GameObject& object = *MakeGameObject("Upgrades");
        SetTag(object, "Respawn");
        auto* registry = AddGame<Game::UnitComponentRegistry>(object, "UnitComponentRegistry");
        registry->StoreUpgradeLevel0(weaponLevel);
        registry->StoreUpgradeLevel1(armourLevel);
        registry->StoreUpgradeLevel2(chassisLevel);
        return registry;
    }
    void Listen(Mech* mech)
    {
        mech->Changed.Subscribe<&gametests::EventRecorder::OnChanged>(recorder);
        mech->Removed.Subscribe<&gametests::EventRecorder::OnRemoved>(recorder);
        mech->Assembled.Subscribe<&gametests::EventRecorder::OnAssembled>(recorder);
    }
    static bool IsActive(te::Component* component)
    {
        return te::GameObject::get_activeSelf(te::Component::get_gameObject(component));
    }
    static int32_t Waiting(const char* name) { return Game::ObjectPool::CountWaiting(osk::NewString(name)); }
    static float Speed(Mech* mech) { return static_cast<gametests::RecordingMover*>(mech->mover.Get())->speed; }
    te::Mesh* Insignia(Mech* mech) { return te::MeshFilter::get_sharedMesh(mech->statusDisplay->insigniaFilter); }

    gametests::EventRecorder* recorder = nullptr;
    ChassisPart* chassisPrefab = nullptr;
    WeaponBase* weaponPrefab = nullptr;
    Mech* mechPrefab = nullptr;
    std::vector<te::Mesh*> insignia;
};

TEST_F(MechTest, StrengthIsThePartsPriceOverSixtyRoundedHalfToEvenAndRatingTheirMean)
{
    Mech* mech = SpawnMech();
    ASSERT_NE(mech, nullptr);
    // Without both parts: nothing.
    EXPECT_EQ(osk::CallVirtual<&Game::CombatUnit::GetStrengthValue>(static_cast<Game::CombatUnit*>(mech)), 0);
    EXPECT_EQ(mech->GetRating(), 0.0f);
    auto* chassis = AddGame<ChassisPart>(*MakeGameObject("C"), "ChassisPart");
    auto* weapon = AddGame<WeaponBase>(*MakeGameObject("W"), "WeaponBase");
    mech->chassis = chassis;
    EXPECT_EQ(mech->GetStrengthValue(), 0);
    EXPECT_EQ(mech->GetRating(), 0.0f);
    mech->weapon = weapon;
    const struct
    {
        int32_t chassisCost, weaponCost, strength;
    } cases[] = {
        {150, 120, 4}, // 4.5
        {90, 60, 2},   // 2.5
        {100, 110, 4}, // 3.5
        {60, 60, 2},   {0, 0, 0}, {100, 100, 3}, // 3.33
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.chassisCost << " + " << c.weaponCost);
        chassis->cost = c.chassisCost;
        weapon->cost = c.weaponCost;
        EXPECT_EQ(osk::CallVirtual<&Game::CombatUnit::GetStrengthValue>(static_cast<Game::CombatUnit*>(mech)),
                  c.strength);
    }
    chassis->rating = 0.8f;
    weapon->rating = 0.4f;
    EXPECT_FLOAT_EQ(osk::CallVirtual<&Game::CombatUnit::GetRating>(static_cast<Game::CombatUnit*>(mech)), 0.6f);
}

// With the side's registry (weapon 2, armour 3, chassis 1) the parts take its levels and the
// insignia the highest; without one, armour stays 0, the parts keep their own levels and the
// insignia is not touched.
TEST_F(MechTest, AssemblyFitsPooledPartsOnTheMechWithTheSidesLevels)
{
    for (bool withRegistry : {false, true})
    {
        SCOPED_TRACE(withRegistry ? "registry" : "no registry");
        Game::UnitComponentRegistry* registry = withRegistry ? AddRegistry(2, 3, 1) : nullptr;
        chassisPrefab->level = 4;
        weaponPrefab->level = 5;
        Mech* mech = SpawnMech(Vector3{7.0f, 0.0f, -1.0f});
        ASSERT_NE(mech, nullptr);
        EXPECT_NE(mech->health, mechPrefab->health);
        te::MeshFilter::set_sharedMesh(mech->statusDisplay->insigniaFilter, insignia[0]);
        Listen(mech);
        mech->SetSerial(9);
        mech->Assemble(chassisPrefab, weaponPrefab);
        ASSERT_NE(mech->chassis, nullptr);
        ASSERT_NE(mech->weapon, nullptr);
        Track(mech->chassis.Get());
        Track(mech->weapon.Get());
        EXPECT_EQ(gametests::TakeLog(), Log{"assembled"});
        for (Game::MechPart* part : {static_cast<Game::MechPart*>(mech->chassis.Get()),
                                     static_cast<Game::MechPart*>(mech->weapon.Get())})
        {
            EXPECT_TRUE(IsActive(part));
            EXPECT_EQ(part->GetParent(), mech->GetTransform());
            EXPECT_FLOAT_EQ(part->GetPosition().x, 7.0f);
        }
        EXPECT_NE(mech->chassis.Get(), chassisPrefab);
        EXPECT_FLOAT_EQ(mech->health->maximum, 100.0f);
        EXPECT_FLOAT_EQ(mech->GetHealthFraction(), 1.0f);
        EXPECT_EQ(static_cast<gametests::RecordingMover*>(mech->mover.Get())->areaMode, 1);
        EXPECT_EQ(mech->weapon->ownerSerial, 9);
        EXPECT_EQ(mech->GetStrengthValue(), 4);
        EXPECT_EQ(mech->GetUpgrades(), registry);
        if (withRegistry)
        {
            EXPECT_EQ(mech->health->armour, 3);
            EXPECT_EQ(mech->weapon->level, 2);
            EXPECT_EQ(mech->chassis->level, 1);
            EXPECT_NEAR(Speed(mech), 4.2f, 1e-5f);
            EXPECT_EQ(Insignia(mech), insignia[2]);
        }
        else
        {
            EXPECT_EQ(mech->health->armour, 0);
            EXPECT_EQ(mech->weapon->level, 5);
            EXPECT_EQ(mech->chassis->level, 4);
            EXPECT_NEAR(Speed(mech), 4.8f, 1e-5f);
            EXPECT_EQ(Insignia(mech), insignia[0]);
        }
        // Orders reach the mover; a new serial reaches the weapon.
        mech->MoveTo(Vector3{1.0f, 0.0f, 2.0f});
        EXPECT_EQ(gametests::TakeLog(), Log{"move 1.000000 2.000000"});
        mech->SetSerial(12);
        EXPECT_EQ(mech->weapon->ownerSerial, 12);
        gametests::TakeLog();
    }
}

TEST_F(MechTest, UpgradesTakeEffectAtOnceAndArmourOnlyOnLaterHits)
{
    Game::UnitComponentRegistry* registry = AddRegistry(0, 0, 0);
    Mech* mech = SpawnAssembled();
    ASSERT_NE(mech->chassis, nullptr);
    mech->MoveTo(Vector3{20.0f, 0.0f, 0.0f});
    EXPECT_FLOAT_EQ(Speed(mech), 4.0f);
    mech->TakeDamage(1, 10.0f, Vector3{});
    EXPECT_FLOAT_EQ(mech->health->damage, 10.0f);

    registry->SetUpgradeLevel2(4); // chassis: 20 % faster, no frame needed
    EXPECT_NEAR(Speed(mech), 4.8f, 1e-5f);
    EXPECT_EQ(Insignia(mech), insignia[2]); // rank 4 shows the last insignia
    registry->SetUpgradeLevel1(5); // armour: the damage taken stays
    EXPECT_EQ(mech->health->armour, 5);
    EXPECT_FLOAT_EQ(mech->health->damage, 10.0f);
    EXPECT_FLOAT_EQ(mech->health->maximum, 100.0f);
    mech->TakeDamage(1, 10.0f, Vector3{});
    EXPECT_FLOAT_EQ(mech->health->damage, 15.0f);
    registry->SetUpgradeLevel0(3);
    EXPECT_EQ(mech->weapon->level, 3);
    EXPECT_EQ(Insignia(mech), insignia[2]);

    // Assembled again, the mech still follows the registry once.
    mech->FinishAssembly();
    registry->SetUpgradeLevel2(0);
    EXPECT_FLOAT_EQ(Speed(mech), 4.0f);
}

// An attack aims the weapon's turret from the mech toward the target, then tells the weapon to
// fire (which fires only when aimed and cooled down); without a target nothing happens.
TEST_F(MechTest, AnAttackAimsAtTheTargetThenFiresAndStopAttackStopsAiming)
{
    ::GameObject& gunObject = *Inactive("Laser");
    auto* gun = AddTestScript<gametests::LoggingWeapon>(gunObject, "LoggingWeapon");
    gun->turret = AddTestScript<gametests::LoggingTurret>(gunObject, "LoggingTurret");
    Mech* mech = SpawnMech(Vector3{2.0f, 0.0f, 3.0f});
    mech->Assemble(chassisPrefab, gun);
    ASSERT_NE(mech->weapon, nullptr);
    Track(mech->chassis.Get());
    Track(mech->weapon.Get());
    ASSERT_NE(mech->weapon->turret.Get(), gun->turret.Get());
    auto* target = AddTestScript<gametests::Unit>(*MakeGameObject("Target"), "Unit");
    target->SetPosition(Vector3{5.0f, 1.0f, 7.0f});
    gametests::TakeLog();

    mech->Attack(target);
    EXPECT_EQ(gametests::TakeLog(), (Log{"aim 3 1 4", "fire Target"}));
    mech->StopAttack();
    EXPECT_EQ(gametests::TakeLog(), Log{"stop aiming"});
    mech->Attack(nullptr);
    EXPECT_TRUE(gametests::TakeLog().empty());
}

// The hit that empties the health raises Changed, plays the death part while the mech is still in
// play, then raises Removed; the mech is back in the pool whole, its parts too, and forgets them.
TEST_F(MechTest, ADeathRunsChangedThenTheDeathPartThenRemovedAndReturnsEverythingWhole)
{
    Mech* mech = SpawnAssembled();
    ASSERT_EQ(te::Component::get_gameObject(mech->deathPart), te::Component::get_gameObject(mech));
    static_cast<gametests::LoggingPart*>(mech->deathPart.Get())->unit = mech;
    Listen(mech);
    mech->SetSerial(3);
    gametests::TakeLog();
    ChassisPart* chassis = mech->chassis;
    WeaponBase* weapon = mech->weapon;
    mech->TakeDamage(7, 60.0f, Vector3{});
    EXPECT_EQ(gametests::TakeLog(), Log{"changed 7"});
    mech->TakeDamage(7, 45.0f, Vector3{});
    EXPECT_EQ(gametests::TakeLog(), (Log{"changed 7", "activated Mech in play 1", "removed", "stop"}));
    EXPECT_FALSE(IsActive(mech));
    EXPECT_EQ(Waiting("Mech"), 1);
    EXPECT_FLOAT_EQ(mech->GetHealthFraction(), 1.0f);
    EXPECT_EQ(mech->chassis, nullptr);
    EXPECT_EQ(mech->weapon, nullptr);
    EXPECT_EQ(mech->GetStrengthValue(), 0);
    for (Game::MechPart* part : {static_cast<Game::MechPart*>(chassis), static_cast<Game::MechPart*>(weapon)})
    {
        EXPECT_FALSE(IsActive(part));
        EXPECT_EQ(part->GetParent(), nullptr);
    }
    EXPECT_EQ(Waiting("Walker"), 1);
    EXPECT_EQ(Waiting("Gun"), 1);

    // Late hits on the pooled mech neither wound it nor remove it again.
    mech->TakeDamage(7, 500.0f, Vector3{});
    EXPECT_TRUE(gametests::TakeLog().empty());
    EXPECT_FLOAT_EQ(mech->GetHealthFraction(), 1.0f);
    EXPECT_EQ(Waiting("Mech"), 1);
}

TEST_F(MechTest, RefusedHitsRaiseNothingAndCannotKillTwice)
{
    Mech* mech = SpawnAssembled();
    Listen(mech);
    for (float amount : {0.0f, -5.0f})
    {
        mech->TakeDamage(2, amount, Vector3{});
        EXPECT_TRUE(gametests::TakeLog().empty()) << amount;
    }
    EXPECT_FLOAT_EQ(mech->health->damage, 0.0f);
    // A health already used up (a rule removed nothing yet) refuses the next hit.
    mech->health->damage = 100.0f;
    mech->TakeDamage(2, 10.0f, Vector3{});
    EXPECT_TRUE(gametests::TakeLog().empty());
    EXPECT_TRUE(IsActive(mech));
}

// A mech taken from the pool again without assembly has no parts: it reports no strength, and
// leaving play does not pull back the parts another mech now wears.
TEST_F(MechTest, AReleasedMechForgetsItsPartsSoAReusedCopyTouchesNoOtherMechsParts)
{
    Mech* first = SpawnAssembled();
    Mech* second = SpawnMech();
    ASSERT_NE(second, first);
    ChassisPart* chassis = first->chassis;
    osk::CallVirtual<&Game::CombatUnit::RemoveFromPlay>(static_cast<Game::CombatUnit*>(first));
    second->Assemble(chassisPrefab, weaponPrefab);
    EXPECT_EQ(second->chassis, chassis); // the pool hands the same part on

    EXPECT_EQ(SpawnMech(), first);
    EXPECT_EQ(first->GetStrengthValue(), 0);
    EXPECT_EQ(first->GetRating(), 0.0f);
    osk::CallVirtual<&Game::CombatUnit::RemoveFromPlay>(static_cast<Game::CombatUnit*>(first));
    EXPECT_TRUE(IsActive(chassis));
    EXPECT_EQ(chassis->GetParent(), second->GetTransform());
    EXPECT_TRUE(IsActive(second->weapon));
    EXPECT_EQ(Waiting("Walker"), 0);
}

TEST_F(MechTest, AnAssemblyWithAMissingOrWrongPartIsRefusedAndLeavesThePoolAsItWas)
{
    Mech* mech = SpawnMech();
    Listen(mech);
    mech->Assemble(nullptr, weaponPrefab);
    mech->Assemble(chassisPrefab, nullptr);
    // A weapon in the chassis slot goes back to the pool.
    mech->Assemble(weaponPrefab, weaponPrefab);
    EXPECT_EQ(mech->chassis, nullptr);
    EXPECT_EQ(mech->weapon, nullptr);
    EXPECT_TRUE(gametests::TakeLog().empty());
    EXPECT_EQ(Waiting("Gun"), 1);
    // A chassis in the weapon slot: the chassis taken first goes back too.
    mech->Assemble(chassisPrefab, chassisPrefab);
    EXPECT_EQ(mech->chassis, nullptr);
    EXPECT_EQ(Waiting("Walker"), 2);
    EXPECT_TRUE(gametests::TakeLog().empty());
    for (const char* name : {"Gun", "Walker", "Walker"})
    {
        te::GameObject* copy = Game::ObjectPool::Spawn(
            te::Component::get_gameObject(std::string(name) == "Gun" ? static_cast<te::Component*>(weaponPrefab)
                                                                     : static_cast<te::Component*>(chassisPrefab)),
            Vector3{}, kNoTurn);
        m_Created.push_back(te::Object::GetInstanceID(copy));
    }
}

// The wreck part leaves the wreck set with the wrecks of the mech's chassis and weapon (by their
// catalogue indices), the weapon's wreck turned as the weapon was; without a set it does nothing.
TEST_F(MechTest, AWreckPartLeavesTheWrecksOfTheMechsParts)
{
    ::GameObject* setObject = Inactive("Wreck");
    auto* set = AddGame<Game::WreckSet>(*setObject, "WreckSet");
    set->lifetime = 100.0f;
    const char* chassisNames[] = {"LegsWreck", "WalkerWreck"};
    const char* weaponNames[] = {"GunWreck", "LauncherWreck"};
    set->chassisWrecks = osk::NewArray(Game::PooledEffect::GetClass(), 2);
    set->weaponWrecks = osk::NewArray(Game::PooledEffect::GetClass(), 2);
    for (int i = 0; i < 2; ++i)
    {
        auto* chassisWreck = AddGame<Game::TimedEffect>(*Inactive(chassisNames[i]), "TimedEffect");
        chassisWreck->lifetime = 100.0f;
        osk::ArrayElements<Game::PooledEffect*>(set->chassisWrecks)[i] = chassisWreck;
        auto* weaponWreck = AddGame<Game::TimedEffect>(*Inactive(weaponNames[i]), "TimedEffect");
        weaponWreck->lifetime = 100.0f;
        osk::ArrayElements<Game::PooledEffect*>(set->weaponWrecks)[i] = weaponWreck;
    }

    Mech* mech = SpawnAssembled();
    auto* part = AddGame<Game::WreckPart>(*MakeGameObject("Wrecker"), "WreckPart");
    part->mech = mech;
    osk::CallVirtual<&Game::AnimatedPart::Activate>(static_cast<Game::AnimatedPart*>(part));
    EXPECT_EQ(te::GameObject::Find(osk::NewString("Wreck")), nullptr); // no set: nothing

    part->wreckSet = set;
    const Quaternion turned = {0.0f, 0.70710678f, 0.0f, 0.70710678f};
    mech->weapon->SetRotation(turned);
    osk::CallVirtual<&Game::AnimatedPart::Activate>(static_cast<Game::AnimatedPart*>(part));
    te::GameObject* wreck = te::GameObject::Find(osk::NewString("Wreck"));
    te::GameObject* chassisWreck = te::GameObject::Find(osk::NewString("WalkerWreck"));
    te::GameObject* weaponWreck = te::GameObject::Find(osk::NewString("GunWreck"));
    for (te::GameObject* copy : {wreck, chassisWreck, weaponWreck})
    {
        ASSERT_NE(copy, nullptr);
        m_Created.push_back(te::Object::GetInstanceID(copy));
        EXPECT_FLOAT_EQ(te::Transform::get_position(te::GameObject::get_transform(copy)).x, 2.0f);
    }
    EXPECT_EQ(te::GameObject::Find(osk::NewString("LegsWreck")), nullptr);
    EXPECT_NEAR(te::Transform::get_rotation(te::GameObject::get_transform(weaponWreck)).y, 0.70710678f, 1e-5f);
    EXPECT_NEAR(te::Transform::get_rotation(te::GameObject::get_transform(chassisWreck)).y, 0.0f, 1e-5f);

    // A mech without parts has nothing to leave: refused, nothing more placed.
    te::GameObject::SetActive(wreck, false);
    part->mech = SpawnMech();
    osk::CallVirtual<&Game::AnimatedPart::Activate>(static_cast<Game::AnimatedPart*>(part));
    EXPECT_EQ(te::GameObject::Find(osk::NewString("Wreck")), nullptr);

    // A part that names no mech (its reference did not come with the prefab) leaves the wreck of
    // the mech on its own game object. The first part wrecks are put away so that the new ones
    // can be found (and cleared with the test's objects).
    te::GameObject::SetActive(chassisWreck, false);
    te::GameObject::SetActive(weaponWreck, false);
    ::GameObject& carrierObject = *Inactive("Carrier");
    auto* carrier = AddGame<Mech>(carrierObject, "Mech");
    carrier->chassis = mech->chassis;
    carrier->weapon = mech->weapon;
    carrier->SetPosition(Vector3{7.0f, 0.0f, 1.0f});
    auto* own = AddGame<Game::WreckPart>(carrierObject, "WreckPart");
    own->wreckSet = set;
    osk::CallVirtual<&Game::AnimatedPart::Activate>(static_cast<Game::AnimatedPart*>(own));
    EXPECT_EQ(own->mech, carrier);
    te::GameObject* carried = te::GameObject::Find(osk::NewString("Wreck"));
    ASSERT_NE(carried, nullptr);
    for (const char* name : {"Wreck", "WalkerWreck", "GunWreck"})
    {
        te::GameObject* copy = te::GameObject::Find(osk::NewString(name));
        ASSERT_NE(copy, nullptr) << name;
        const int32_t id = te::Object::GetInstanceID(copy);
        if (std::find(m_Created.begin(), m_Created.end(), id) == m_Created.end())
            m_Created.push_back(id);
    }
    EXPECT_FLOAT_EQ(te::Transform::get_position(te::GameObject::get_transform(carried)).x, 7.0f);
}
} // namespace
