// A unit's health record: armoured hits, refused hits, repairs and the changed event.
#include <gtest/gtest.h>
#include <cmath>
#include <limits>
#include "Game/Tests/Fixtures/GameSceneFixture.h"
#include "Game/Units/Mechs/UnitHealth.h"
#include "Platform/ScriptRuntime/Collector.h"

namespace gametests
{
// GameTests.HealthWatcher: counts the health's Changed events.
struct HealthWatcher : osk::Object
{
    OSK_CLASS(osk::Object);
    int32_t heard;
    void OnChanged(Game::UnitHealth*) { ++heard; }
};

OSK_DEFINE_CLASS(HealthWatcher, kImageName, kNamespace)
{
    OSK_FIELD(heard);
    OSK_METHOD(OnChanged, "health");
}
} // namespace gametests

namespace
{
using Game::UnitHealth;
using gametests::HealthWatcher;

class UnitHealthTest : public GameSceneTest
{
protected:
    struct Watched
    {
        UnitHealth* health;
        HealthWatcher* watcher;
    };
    static Watched MakeHealth(float maximum, int32_t armour, float damage)
    {
        auto* health = static_cast<UnitHealth*>(osk::AllocateObject(UnitHealth::GetClass()));
        health->maximum = maximum;
        health->armour = armour;
        health->damage = damage;
        auto* watcher = static_cast<HealthWatcher*>(osk::AllocateObject(HealthWatcher::GetClass()));
        health->Changed.Subscribe<&HealthWatcher::OnChanged>(watcher);
        return {health, watcher};
    }
};

TEST_F(UnitHealthTest, HitsAreArmouredAndRefusedHitsChangeNothing)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct
    {
        float maximum;
        int32_t armour;
        float damageBefore;
        float hit;
        bool applied;
        float damageAfter;
        float fraction;
    } cases[] = {
        {100.0f, 3, 0.0f, 10.0f, true, 7.0f, 0.93f},     // each armour level takes a tenth off
        {100.0f, 0, 0.0f, 10.0f, true, 10.0f, 0.9f},
        {100.0f, 10, 20.0f, 50.0f, true, 20.0f, 0.8f},   // armour 10 takes every hit whole
        {100.0f, 12, 20.0f, 50.0f, true, 10.0f, 0.9f},   // above 10 a hit heals
        {100.0f, 0, 90.0f, 30.0f, true, 120.0f, 0.0f},   // not clamped: past the maximum
        {100.0f, 0, 120.0f, 5.0f, false, 120.0f, 0.0f},  // a finished unit takes no more
        {100.0f, 0, 100.0f, 5.0f, false, 100.0f, 0.0f},
        {100.0f, 0, 30.0f, 0.0f, false, 30.0f, 0.7f},    // nothing to apply
        {100.0f, 0, 30.0f, -5.0f, false, 30.0f, 0.7f},
        {100.0f, 0, 30.0f, nan, false, 30.0f, 0.7f},
        {0.0f, 0, 0.0f, 5.0f, false, 0.0f, 0.0f},        // no maximum: nothing left, no 0 / 0
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(testing::Message() << "maximum " << test.maximum << " armour " << test.armour << " damage "
                                        << test.damageBefore << " hit " << test.hit);
        auto [health, watcher] = MakeHealth(test.maximum, test.armour, test.damageBefore);
        osk::Collect();
        EXPECT_EQ(health->ApplyDamage(test.hit), test.applied);
        EXPECT_NEAR(health->damage, test.damageAfter, 1e-4f);
        EXPECT_NEAR(health->GetFraction(), test.fraction, 1e-5f);
        EXPECT_EQ(watcher->heard, test.applied ? 1 : 0);
    }
}

TEST_F(UnitHealthTest, RepairsStayWithinNoDamageAndTheMaximum)
{
    const struct
    {
        const char* name;
        void (*repair)(UnitHealth*);
        float damageBefore;
        float damageAfter;
    } cases[] = {
        {"repair 20", [](UnitHealth* h) { h->Repair(20.0f); }, 30.0f, 10.0f},
        {"repair 50", [](UnitHealth* h) { h->Repair(50.0f); }, 30.0f, 0.0f},
        {"repair -500", [](UnitHealth* h) { h->Repair(-500.0f); }, 30.0f, 200.0f},
        {"repair fraction 0.25", [](UnitHealth* h) { h->RepairFraction(0.25f); }, 30.0f, 0.0f},
        {"repair fraction 0.1", [](UnitHealth* h) { h->RepairFraction(0.1f); }, 30.0f, 10.0f},
        {"repair fully", [](UnitHealth* h) { h->RepairFully(); }, 250.0f, 0.0f},
        {"fraction 1.5", [](UnitHealth* h) { h->SetFraction(1.5f); }, 30.0f, 0.0f},
        {"fraction -1", [](UnitHealth* h) { h->SetFraction(-1.0f); }, 30.0f, 200.0f},
        {"fraction 0.75", [](UnitHealth* h) { h->SetFraction(0.75f); }, 30.0f, 50.0f},
        {"maximum 300", [](UnitHealth* h) { h->SetMaximum(300.0f); }, 30.0f, 30.0f},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.name);
        auto [health, watcher] = MakeHealth(200.0f, 0, test.damageBefore);
        test.repair(health);
        EXPECT_FLOAT_EQ(health->damage, test.damageAfter);
        // Every write tells the listeners, whether or not anything changed.
        EXPECT_EQ(watcher->heard, 1);
    }
}
} // namespace
