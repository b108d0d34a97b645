// Buildable structures: the construction curve and its single completion, the sale value, damage
// and the return to the pool, the construction display's placement rule, turrets that arm, aim and
// blame their hits on themselves, and collectors that keep a harvester and let it go.
#include <gtest/gtest.h>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>
#include "Game/Interface/Areas/AreaSet.h"
#include "Game/Interface/Areas/FixedAreaSource.h"
#include "Game/Tests/Fixtures/GameTestScripts.h"
#include "Game/Tests/Fixtures/StructureFixture.h"
#include "Game/Units/Structures/CollectorStructure.h"
#include "Game/Units/Structures/ConstructionDisplay.h"
#include "Game/Units/Orders/HarvestOrder.h"
#include "Game/Units/Common/ObjectPool.h"
#include "Game/Units/Structures/ResourceDeposit.h"
#include "Game/Units/Structures/ScaffoldPart.h"
#include "Game/Units/Structures/StructureDestructionSound.h"
#include "Game/Units/Structures/TurretStructure.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "Modules/Audio/AudioBindings.h"
#include "Modules/Audio/AudioClip.h"
#include "Modules/Audio/AudioSource.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "ScriptApi/AudioModule/AudioModuleImage.h"
#include "ScriptApi/CoreModule/Component.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Object.h"
#include "ScriptApi/CoreModule/Renderer.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace
{
namespace te = TevraEngine;
using Game::TunedBehaviour;
using te::Vector3;
// Expected contents of the test log. TakeLog also empties it, so each comparison covers what was
// logged since the previous TakeLog, and a bare call discards earlier lines.
typedef std::vector<std::string> Lines;

// Reads the object's own flag, not the state inherited from its parents, so an active scaffold
// under an inactive body would still count as active.
bool IsActive(te::Component* component)
{
    return te::GameObject::get_activeSelf(te::Component::get_gameObject(component));
}

// With the defaults (build time 10 s, start at 0.1): 0.1 at placement, about 0.55 half way,
// complete with full health at 10 s, built exactly once.
TEST_F(StructureTest, ConstructionRepairsFromATenthToFullHealthAndCompletesOnce)
{
    auto* turret = MakeStructure<Game::TurretStructure>("TurretStructure");
    // The argument picks the mode: false starts timed construction, true completes the structure
    // within the call. The cast is there because Place is named through TunedBehaviour.
    osk::CallVirtual<&TunedBehaviour::Place>(static_cast<TunedBehaviour*>(turret), false);
    EXPECT_FLOAT_EQ(turret->GetHealthFraction(), 0.1f);
    EXPECT_TRUE(turret->IsUnderConstruction());
    // Frames last 0.02 s. Half of the build time adds half of the missing 0.9, giving 0.1 + 0.45 =
    // 0.55; one frame adds about 0.0018, so the tolerance below is worth some five frames.
    RunFrames(250); // 5 s
    EXPECT_NEAR(turret->GetHealthFraction(), 0.55f, 0.01f);
    EXPECT_FALSE(turret->armed);
    // The limit of 400 frames ends the wait if the turret is not armed. Completion is due at 10 /
    // 0.02 = 500 frames in total; one more is accepted because summed float steps can fall just
    // short of 10 s.
    const int frames = RunUntil([&] { return turret->armed; }, 400);
    EXPECT_GE(250 + frames, 500);
    EXPECT_LE(250 + frames, 501);
    EXPECT_NEAR(turret->GetHealthFraction(), 1.0f, 1e-4f);
    turret->armed = false; // a second completion would arm it again
    RunFrames(10);
    EXPECT_FALSE(turret->armed);
}

// Construction adds its 0.9 on top of whatever health is left rather than setting the health to
// full at the end, so a hit taken meanwhile stays: 0.1 - 0.05 + 0.9 = 0.95.
TEST_F(StructureTest, DamageDuringConstructionLowersTheFinalHealth)
{
    auto* structure = MakeStructure<TunedBehaviour>("TunedBehaviour");
    osk::CallVirtual<&TunedBehaviour::Place>(structure, false);
    osk::CallVirtual<&Game::CombatUnit::TakeDamage>(static_cast<Game::CombatUnit*>(structure), 7, 5.0f, Vector3{});
    // 10.2 s, a little past the 500 frames construction needs, so the value read is the finished
    // one.
    RunFrames(510);
    EXPECT_NEAR(structure->GetHealthFraction(), 0.95f, 0.005f);
}

TEST_F(StructureTest, AnInstantPlacementIsBuiltAtOnceWithItsHealthUntouched)
{
    auto* turret = MakeStructure<Game::TurretStructure>("TurretStructure");
    // Damaged before placement, 30 of 100, so that both mistakes would show: a placement that
    // heals would read 1.0, and one that restarts the construction curve would read far lower than
    // 0.7.
    turret->health->damage = 30.0f;
    osk::CallVirtual<&TunedBehaviour::Place>(static_cast<TunedBehaviour*>(turret), true);
    EXPECT_TRUE(turret->armed);
    EXPECT_FALSE(turret->IsUnderConstruction());
    EXPECT_FLOAT_EQ(turret->GetHealthFraction(), 0.7f);
}

// The value is the full refund of 75 times the sum of the standing and the unbuilt share of
// health, rounded to the nearest whole number. Just placed, that is (0.1 + 0.9) x 75 = 75, so
// selling a structure that was only begun loses nothing, while damage does reduce the refund.
TEST_F(StructureTest, SaleValueCountsTheUnbuiltHealthAsStandingAndTheDamageAgainst)
{
    const struct
    {
        const char* what;
        float buildTime;
        bool instant;
        float damage;
        int32_t value;
    } cases[] = {
        {"just placed", 10.0f, false, 0.0f, 75},        {"built, undamaged", 10.0f, true, 0.0f, 75},
        {"built, half health", 10.0f, true, 50.0f, 38}, // 37.5 to the even neighbour
        {"placed, hit for 5", 10.0f, false, 5.0f, 71},  // (0.05 + 0.9) x 75 = 71.25
        {"no build time", 0.0f, false, 0.0f, 75},       {"no build time, half health", 0.0f, false, 50.0f, 38},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        auto* structure = MakeStructure<TunedBehaviour>("TunedBehaviour");
        // Set before Place, which decides from the build time whether to start construction or to
        // complete at once.
        structure->buildTime = c.buildTime;
        osk::CallVirtual<&TunedBehaviour::Place>(structure, c.instant);
        // Added, not assigned: a timed placement already stands at a tenth of its health, and
        // overwriting that would undo it. With 5 more points of damage, 0.05 stands and 0.9 is
        // still unbuilt.
        structure->health->damage += c.damage;
        EXPECT_EQ(structure->GetSaleValue(), c.value);
    }
    // Settings beyond any int (a refund ratio typed wrong) give the nearest int, not overflow.
    auto* structure = MakeStructure<TunedBehaviour>("TunedBehaviour");
    osk::CallVirtual<&TunedBehaviour::Place>(structure, true);
    // The product, about 1e36, still fits a float but lies far outside int32_t, so it is the
    // conversion to an integer that has to be limited.
    structure->cost = 1000000;
    structure->refundRatio = 1e30f;
    EXPECT_EQ(structure->GetSaleValue(), INT32_MAX);
    // NaN compares false with both limits, so clamping by comparison alone would not catch it, and
    // converting NaN to an integer is undefined in C++. The expected result is 0.
    structure->refundRatio = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(structure->GetSaleValue(), 0);
}

// A structure without build time would otherwise wait for ever for a completion that never comes.
TEST_F(StructureTest, AStructureWithoutBuildTimeIsBuiltWhenPlaced)
{
    auto* turret = MakeStructure<Game::TurretStructure>("TurretStructure");
    turret->buildTime = 0.0f;
    // Timed construction is asked for, yet the turret is armed when the call returns, before a
    // frame has run.
    osk::CallVirtual<&TunedBehaviour::Place>(static_cast<TunedBehaviour*>(turret), false);
    EXPECT_TRUE(turret->armed);
    EXPECT_FLOAT_EQ(turret->GetHealthFraction(), 1.0f);
}

TEST_F(StructureTest, ADestroyedStructureLeavesItsSideAndComesBackWholeFromThePool)
{
    // The last argument keeps the prefab itself out of the side's list: after the spawn below the
    // side counts one unit, the copy. The name "Bunker" is also the key under which the pool is
    // asked for waiting objects further down.
    auto* prefab = MakeStructure<TunedBehaviour>("TunedBehaviour", "Bunker", "Player", false);
    TunedBehaviour* structure = TunedBehaviour::Spawn(prefab, Vector3{1.0f, 0.0f, 0.0f}, te::Quaternion{0, 0, 0, 1});
    ASSERT_NE(structure, nullptr);
    Track(structure);
    EXPECT_EQ(blue->units->size, 1);
    osk::CallVirtual<&TunedBehaviour::Place>(structure, true);
    // The recorder logs the structure's Changed events, which is how the refused hit at the end of
    // the sequence can be shown to raise none.
    auto* hits = AddTestScript<gametests::EventRecorder>(*MakeGameObject("Hits"), "EventRecorder");
    structure->Changed.Subscribe<&gametests::EventRecorder::OnChanged>(hits);
    auto* unit = static_cast<Game::CombatUnit*>(structure);
    // 60 of 100 leaves the structure standing; the second hit brings the total to 120 and finishes
    // it.
    osk::CallVirtual<&Game::CombatUnit::TakeDamage>(unit, 4, 60.0f, Vector3{});
    EXPECT_TRUE(IsActive(structure));
    osk::CallVirtual<&Game::CombatUnit::TakeDamage>(unit, 4, 60.0f, Vector3{});
    EXPECT_FALSE(IsActive(structure));
    // Removal takes effect inside the damage call, with no frame run: the structure is inactive,
    // off its side's list and waiting in the pool as soon as the call returns.
    EXPECT_EQ(blue->units->size, 0);
    EXPECT_EQ(Game::ObjectPool::CountWaiting(osk::NewString("Bunker")), 1);
    // A hit on what is already finished is refused: no event, no second removal.
    gametests::TakeLog();
    osk::CallVirtual<&Game::CombatUnit::TakeDamage>(unit, 4, 60.0f, Vector3{});
    EXPECT_TRUE(gametests::TakeLog().empty());

    // The same pointer shows that the waiting object was reused instead of a new one being made. A
    // reused object still carries its old state unless it is reset, hence the checks that its
    // health is full and that it has joined its side once more.
    TunedBehaviour* again = TunedBehaviour::Spawn(prefab, Vector3{}, te::Quaternion{0, 0, 0, 1});
    EXPECT_EQ(again, structure);
    EXPECT_FLOAT_EQ(again->GetHealthFraction(), 1.0f);
    EXPECT_EQ(blue->units->size, 1);
}

// The battle scenes' destruction sound, on a source of its own beside the structures.
class StructureSoundTest : public StructureTest
{
protected:
    // Extends the base list rather than replacing it, so the modules the structures themselves
    // need stay loaded beside audio.
    std::vector<const char*> ModuleAssemblies() const override
    {
        std::vector<const char*> images = StructureTest::ModuleAssemblies();
        images.push_back(te::kAudioModuleImageName);
        return images;
    }
    void SetUp() override
    {
        StructureTest::SetUp();
        RegisterAudioBindings();
        StartSounds();
    }
};

// Both ways out of play end with an inactive structure, so the sound must depend on how it left.
// The removed one goes first, while the source is still silent; in the other order a playing
// source would prove nothing.
TEST_F(StructureSoundTest, ADestroyedStructurePlaysTheScenesDestructionSoundAndASoldOneDoesNot)
{
    ::GameObject& speaker = *MakeGameObject("Destruction Sounds");
    auto& source = *static_cast<::AudioSource*>(AddComponent(speaker, "AudioSource"));
    // With play on awake off, the destruction sound is the one thing here that starts the source,
    // so IsPlaying can be read as its effect.
    source.SetPlayOnAwake(false);
    source.SetClip(PPtr<::AudioClip>(StartSounds().MakeClip(0.5f)));
    auto* sound = AddGame<Game::StructureDestructionSound>(speaker, "StructureDestructionSound");
    sound->audioSource = Wrap<te::AudioSource>(&source);

    auto* prefab = MakeStructure<TunedBehaviour>("TunedBehaviour", "Bunker", "Player", false);
    TunedBehaviour* sold = TunedBehaviour::Spawn(prefab, Vector3{1.0f, 0.0f, 0.0f}, te::Quaternion{0, 0, 0, 1});
    ASSERT_NE(sold, nullptr);
    osk::CallVirtual<&TunedBehaviour::Place>(sold, true);
    // Takes the structure out of play with no damage done to it, the path a sale follows as
    // opposed to destruction.
    osk::CallVirtual<&Game::CombatUnit::RemoveFromPlay>(static_cast<Game::CombatUnit*>(sold));
    EXPECT_FALSE(IsActive(sold));
    EXPECT_FALSE(source.IsPlaying()) << "a structure taken out of play is not destroyed";

    TunedBehaviour* structure = TunedBehaviour::Spawn(prefab, Vector3{2.0f, 0.0f, 0.0f}, te::Quaternion{0, 0, 0, 1});
    ASSERT_NE(structure, nullptr);
    Track(structure);
    osk::CallVirtual<&TunedBehaviour::Place>(structure, true);
    osk::CallVirtual<&Game::CombatUnit::TakeDamage>(static_cast<Game::CombatUnit*>(structure), 4, 60.0f, Vector3{});
    EXPECT_FALSE(source.IsPlaying()) << "damaged, still standing";
    // The total of 120 passes the maximum of 100. The source sits on an object of its own, so
    // switching the structure off does not silence it.
    osk::CallVirtual<&Game::CombatUnit::TakeDamage>(static_cast<Game::CombatUnit*>(structure), 4, 60.0f, Vector3{});
    EXPECT_FALSE(IsActive(structure));
    EXPECT_TRUE(source.IsPlaying()) << "the sound outlives the structure";
}

// The construction display on a structure whose placement is checked against an area of radius 2
// round the origin: a scaffold child with its own renderer, the structure's renderer, an extra
// object.
class ConstructionDisplayTest : public StructureTest
{
protected:
    void SetUp() override
    {
        StructureTest::SetUp();
        AddGame<Game::AreaSet>(*MakeGameObject("Areas"), "AreaSet");
        // The tests use two positions against this area: x = 0.5 lies within the radius of 2, x =
        // 10 well outside. The radius is given before the area is registered.
        auto* area = AddGame<Game::FixedAreaSource>(*MakeGameObject("Area"), "FixedAreaSource");
        area->radius = 2.0f;
        area->Register();
    }
    // Assembles the structure by hand while its object is switched off and activates it last, so
    // that its scripts wake with their references, health and position already set. The caller
    // gets the structure; the other pieces are left in the fixture's fields.
    TunedBehaviour* MakeDisplayed(Vector3 position)
    {
        ::GameObject& body = *MakeGameObject("Depot");
        SetTag(body, "Player");
        // Must come before any script is added: on an active object a script would wake as soon as
        // it was added, before the fields it reads are filled in.
        te::GameObject::SetActive(Wrap<te::GameObject>(&body), false);
        bodyRenderer = Wrap<te::Renderer>(AddComponent(body, "MeshRenderer"));
        ::GameObject& scaffoldObject = *MakeGameObject("Scaffold");
        scaffoldRenderer = Wrap<te::Renderer>(AddComponent(scaffoldObject, "MeshRenderer"));
        scaffold = AddGame<Game::ScaffoldPart>(scaffoldObject, "ScaffoldPart");
        te::Transform::SetParent(te::GameObject::get_transform(Wrap<te::GameObject>(&scaffoldObject)),
                                 te::GameObject::get_transform(Wrap<te::GameObject>(&body)));
        // Inactive before the body wakes, so the scaffold's renderer is not collected among the
        // structure's renderers. Otherwise hiding the structure during construction would hide the
        // scaffold as well.
        te::GameObject::SetActive(Wrap<te::GameObject>(&scaffoldObject), false);
        // Not a child of the body, so its layer changes because it is listed in extraObjects and
        // not through the structure's hierarchy.
        extra = Wrap<te::GameObject>(MakeGameObject("Banner"));
        display = AddGame<Game::ConstructionDisplay>(body, "ConstructionDisplay");
        display->checkPlacement = true;
        display->scaffold = scaffold;
        display->extraObjects = osk::NewArray(te::GameObject::GetClass(), 1);
        osk::SetArrayElement(display->extraObjects, 0, extra);
        auto* structure = AddGame<TunedBehaviour>(body, "TunedBehaviour");
        // This object does not come from MakeStructure, so its health is created here. The maximum
        // of 100 is what makes the single hit of 500 in the destruction test fatal.
        structure->health = static_cast<Game::UnitHealth*>(osk::AllocateObject(Game::UnitHealth::GetClass()));
        structure->health->maximum = 100.0f;
        structure->constructionDisplay = display;
        // Placed before activation because placement is checked on waking: a test reads
        // placementValid straight after this method, without running a frame.
        structure->SetPosition(position);
        te::GameObject::SetActive(Wrap<te::GameObject>(&body), true);
        return structure;
    }
    static int32_t LayerOf(te::Component* component)
    {
        return te::GameObject::get_layer(te::Component::get_gameObject(component));
    }

    // These describe the structure MakeDisplayed built last; a second call in the same test
    // overwrites them.
    te::Renderer* bodyRenderer = nullptr;
    te::Renderer* scaffoldRenderer = nullptr;
    Game::ScaffoldPart* scaffold = nullptr;
    Game::ConstructionDisplay* display = nullptr;
    te::GameObject* extra = nullptr;
};

TEST_F(ConstructionDisplayTest, TheScaffoldShowsWhileBuildingAndTheStructureOnceBuilt)
{
    TunedBehaviour* structure = MakeDisplayed(Vector3{0.5f, 0.0f, 0.0f});
    EXPECT_TRUE(display->placementValid);
    EXPECT_EQ(display->structureRenderers->length, 1u); // the scaffold was inactive at wake-up
    osk::CallVirtual<&TunedBehaviour::Place>(structure, false);
    EXPECT_FALSE(te::Renderer::get_enabled(bodyRenderer));
    EXPECT_TRUE(IsActive(scaffold));
    // 5 of 10 s is a progress of 0.5. This is the share of construction time, not the health
    // fraction, which would be 0.55 at this point.
    RunFrames(250);
    EXPECT_NEAR(display->shownProgress, 0.5f, 0.01f);
    // 510 frames in total, past the 500 construction takes, so the display has swapped the
    // scaffold for the structure.
    RunFrames(260);
    EXPECT_TRUE(te::Renderer::get_enabled(bodyRenderer));
    EXPECT_FALSE(IsActive(scaffold));
}

TEST_F(ConstructionDisplayTest, APreviewOutsideTheAreasIsHiddenUntilItComesBack)
{
    TunedBehaviour* structure = MakeDisplayed(Vector3{10.0f, 0.0f, 0.0f});
    osk::CallVirtual<&TunedBehaviour::Place>(structure, false);
    EXPECT_FALSE(display->placementValid);
    RunFrames(5);
    // Hiding is done by layer: 15 while the place is invalid, 0 once it is valid again. The
    // renderers' enabled flags are a separate matter and follow construction.
    EXPECT_EQ(LayerOf(bodyRenderer), 15);
    EXPECT_EQ(te::GameObject::get_layer(extra), 15);
    EXPECT_FLOAT_EQ(display->shownProgress, 0.0f); // the progress waits
    structure->SetPosition(Vector3{0.5f, 0.0f, 0.0f});
    // Construction has gone on while hidden, so after ten frames, 0.2 s, the display catches up to
    // a progress of about 0.02. The check asks just for more than zero.
    RunFrames(5);
    EXPECT_TRUE(display->placementValid);
    EXPECT_EQ(LayerOf(bodyRenderer), 0);
    EXPECT_EQ(te::GameObject::get_layer(extra), 0);
    EXPECT_GT(display->shownProgress, 0.0f);
    // Once construction shows, leaving the area moves only the extra objects.
    structure->SetPosition(Vector3{10.0f, 0.0f, 0.0f});
    RunFrames(5);
    EXPECT_FALSE(display->placementValid);
    // The body keeps its layer now that progress has been shown: from here on it is a structure
    // being built and no longer a preview, so it must not vanish.
    EXPECT_EQ(LayerOf(bodyRenderer), 0);
    EXPECT_EQ(te::GameObject::get_layer(extra), 15);
}

// Progress asked for while the structure stands outside waits and is shown once it is back; a
// destroyed structure starts its destruction part; without a minimap no icon is made and the
// operations that would touch it pass it over.
TEST_F(ConstructionDisplayTest, ProgressWaitsOutsideTheAreasAndDestructionStartsTheDestructionPart)
{
    TunedBehaviour* structure = MakeDisplayed(Vector3{10.0f, 0.0f, 0.0f});
    display->destructionPart = AddTestScript<gametests::LoggingPart>(*MakeGameObject("Rubble"), "LoggingPart");
    EXPECT_EQ(display->minimapIcon.Get(), nullptr);
    // The display is driven directly from here, without Place and without frames, so no
    // construction step or placement check interferes. Progress 0 swaps the structure for the
    // scaffold even at an invalid place; later values are held back.
    display->SetProgress(0.0f);
    EXPECT_FALSE(te::Renderer::get_enabled(bodyRenderer));
    EXPECT_TRUE(IsActive(scaffold));
    display->SetProgress(0.5f);
    EXPECT_FLOAT_EQ(display->shownProgress, 0.0f);
    // Two values are kept: progress is the latest one asked for, shownProgress the one on display.
    // They differ while the place is invalid.
    EXPECT_FLOAT_EQ(display->progress, 0.5f);
    display->SetProgress(1.0f);
    EXPECT_FALSE(te::Renderer::get_enabled(bodyRenderer)) << "completion waits for a valid place too";
    // Goes back to half before the place becomes valid, because the pending value is applied at
    // that moment; a pending 1.0 would complete the structure and leave no scaffold to check.
    display->SetProgress(0.5f);
    // Sets validity by hand; the structure still stands at x = 10. No frame follows before the
    // checks, so the position is not tested again.
    display->SetPlacementValid(true);
    EXPECT_FLOAT_EQ(display->shownProgress, 0.5f);
    EXPECT_TRUE(IsActive(scaffold));
    EXPECT_EQ(LayerOf(bodyRenderer), 0);

    osk::CallVirtual<&TunedBehaviour::Place>(structure, true);
    // Empties the log so that the comparison below sees what the fatal hit alone causes: the
    // rubble activated once and nothing else.
    gametests::TakeLog();
    osk::CallVirtual<&Game::CombatUnit::TakeDamage>(static_cast<Game::CombatUnit*>(structure), 4, 500.0f, Vector3{});
    EXPECT_EQ(gametests::TakeLog(), Lines{"activated Rubble"});
    EXPECT_FALSE(IsActive(structure));
}

class TurretTest : public StructureTest
{
protected:
    // Builds a turret whose weapon and gun mount write aim, fire and stop lines to the test log.
    // Range and damage are set on the turret; the weapon has them once the turret is built, so
    // they must be set before Place.
    Game::TurretStructure* MakeTurret(Vector3 position)
    {
        auto* turret = MakeStructure<Game::TurretStructure>("TurretStructure", "Turret");
        ::GameObject& gun = *MakeGameObject("TurretGun");
        auto* weapon = AddTestScript<gametests::LoggingWeapon>(gun, "LoggingWeapon");
        weapon->turret = AddTestScript<gametests::LoggingTurret>(gun, "LoggingTurret");
        turret->weapon = weapon;
        turret->attackRange = 8.0f;
        turret->turretDamage = 12.0f;
        // The turret's target priority takes the first value while it is being built and the
        // second once it is built. They differ so that a test can tell which one is in force.
        turret->valueWhileBuilding = 1;
        turret->valueWhenBuilt = 5;
        turret->SetPosition(position);
        return turret;
    }
};

TEST_F(TurretTest, ABuiltTurretIsRatedFourAndShootsTheFirstEnemyInRange)
{
    Game::TurretStructure* turret = MakeTurret(Vector3{});
    auto* unit = static_cast<Game::CombatUnit*>(turret);
    osk::CallVirtual<&TunedBehaviour::Place>(static_cast<TunedBehaviour*>(turret), false);
    EXPECT_EQ(turret->targetPriority, 1);
    EXPECT_FLOAT_EQ(osk::CallVirtual<&Game::CombatUnit::GetRating>(unit), 0.0f);
    MakeEnemy("Far", Vector3{8.0f, 0.0f, 0.0f}, 1); // on the range: outside, the test is strict
    // Near1 is five units away and Near2 one, yet Near1 is expected: the first enemy in range
    // wins, not the nearest.
    MakeEnemy("Near1", Vector3{0.0f, 0.0f, 5.0f}, 1);
    MakeEnemy("Near2", Vector3{1.0f, 0.0f, 0.0f}, 1);
    // 2 s of the 10 s build time, with two enemies already in range, so the empty log comes from
    // the turret being unarmed and not from a lack of targets.
    RunFrames(100);
    EXPECT_EQ(gametests::TakeLog(), Lines{}); // unarmed while building
    // A second Place, now instant, finishes the construction under way. Arming then hands range,
    // damage and serial to the weapon within the call, before a frame runs.
    osk::CallVirtual<&TunedBehaviour::Place>(static_cast<TunedBehaviour*>(turret), true);
    EXPECT_FLOAT_EQ(osk::CallVirtual<&Game::CombatUnit::GetRating>(unit), 4.0f);
    EXPECT_EQ(turret->targetPriority, 5);
    EXPECT_FLOAT_EQ(turret->weapon->range, 8.0f);
    EXPECT_FLOAT_EQ(turret->weapon->damage, 12.0f);
    // Its hits carry its own serial.
    EXPECT_EQ(turret->weapon->ownerSerial, turret->serial);
    // Finding and shooting take separate frames, so one frame would not be enough for a shot.
    RunFrame(); // finds Near1
    RunFrame(); // aims and fires
    const Lines log = gametests::TakeLog();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back(), "fire Near1");
    // The aim is logged as the offset from the turret at the origin to Near1 at (0, 0, 5), and it
    // comes before the shot.
    EXPECT_EQ(log.front(), "aim 0 0 5");
}

TEST_F(TurretTest, ATurretDropsATargetThatLeavesTheRangeOrPlay)
{
    Game::TurretStructure* turret = MakeTurret(Vector3{});
    osk::CallVirtual<&TunedBehaviour::Place>(static_cast<TunedBehaviour*>(turret), true);
    Game::CombatUnit* enemy = MakeEnemy("Walker", Vector3{3.0f, 0.0f, 0.0f}, 1);
    RunFrames(2);
    EXPECT_EQ(turret->target.Get(), enemy);
    // One unit beyond the range of 8. The target is checked again each frame, so a single frame is
    // enough to drop it.
    enemy->SetPosition(Vector3{9.0f, 0.0f, 0.0f});
    gametests::TakeLog();
    RunFrame();
    EXPECT_EQ(turret->target.Get(), nullptr);
    // Exactly one line: in the frame the target is lost the turret neither aims nor fires at it.
    EXPECT_EQ(gametests::TakeLog(), Lines{"stop aiming"});
    enemy->SetPosition(Vector3{3.0f, 0.0f, 0.0f});
    RunFrame();
    EXPECT_EQ(turret->target.Get(), enemy);
    Kill(enemy);
    // The enemy died well inside the range, so it is its leaving play that clears the target this
    // time.
    RunFrame();
    EXPECT_EQ(turret->target.Get(), nullptr);
}

TEST_F(TurretTest, AnIdleTurretTurnsItsGunAndAnUnsidedOneFindsNoTarget)
{
    Game::TurretStructure* turret = MakeTurret(Vector3{});
    osk::CallVirtual<&TunedBehaviour::Place>(static_cast<TunedBehaviour*>(turret), true);
    RunFrames(50); // 1 s at 30 degrees per second
    const te::Quaternion turned = te::Transform::get_rotation(turret->weapon->GetTransform());
    const te::Quaternion expected = te::Quaternion::Euler(0.0f, 30.0f, 0.0f);
    // The absolute value is needed because a quaternion and its negative are the same rotation.
    // The dot product is the cosine of half the angle between the two, so a tolerance of 1e-4
    // allows about 1.6 degrees, or nearly three frames of turning at 0.6 degrees each.
    EXPECT_NEAR(std::fabs(te::Quaternion::Dot(turned, expected)), 1.0f, 1e-4f);
    // "Untagged" puts the turret on no side. The enemy is one unit away and the search reaches
    // 100, so range cannot be why nothing is found.
    auto* lone = MakeStructure<Game::TurretStructure>("TurretStructure", "Lone", "Untagged");
    lone->attackRange = 100.0f;
    MakeEnemy("Any", Vector3{1.0f, 0.0f, 0.0f}, 1);
    EXPECT_EQ(lone->FindTarget(100.0f), nullptr);
}

class CollectorTest : public StructureTest
{
protected:
    void SetUp() override
    {
        StructureTest::SetUp();
        // Registry and resources exist before a collector is made, because the collector looks for
        // what it needs when it starts.
        registry = MakeRegistry();
        economy = MakeResources();
        harvesterPrefab = MakeMechPrefab();
        // Added to the prefab so that each harvester spawned from it carries its own copy, which
        // FindOn returns later.
        order = AddGame<Game::HarvestOrder>(GameObjectOf(harvesterPrefab), "HarvestOrder");
        // Matches the one second Trip passes to the order in a single update; a longer time would
        // leave the harvester still working when it is moved back.
        order->harvestTime = 1.0f;
        deposit = AddGame<Game::ResourceDeposit>(*MakeGameObject("Deposit"), "ResourceDeposit");
        deposit->capacity = 1000;
        // Straight along x from the collector, which fixes where a new harvester appears: it is
        // put on the side facing the deposit.
        deposit->SetPosition(Vector3{20.0f, 0.0f, 0.0f});
    }
    Game::CollectorStructure* MakeCollector()
    {
        auto* collector = MakeStructure<Game::CollectorStructure>("CollectorStructure", "Collector");
        collector->harvesterPrefab = harvesterPrefab;
        RunFrame(); // starts: finds the deposits and the counter
        return collector;
    }
    // Gives the first harvester, or null when there is none. ListElementAddress returns the
    // address of the list's slot, hence the extra dereference to reach the harvester itself.
    Game::Mech* Harvester(Game::CollectorStructure* collector)
    {
        if (collector->GetHarvesterCount() == 0)
            return nullptr;
        auto* mech = *static_cast<Game::Mech**>(osk::ListElementAddress(collector->harvesters, 0));
        Track(mech);
        return mech;
    }
    // One trip of the harvester's order, moved by hand: to the deposit, a second of work, back.
    void Trip(Game::Mech* harvester)
    {
        auto* trip = Game::HarvestOrder::FindOn(harvester);
        // Assigned directly so the trip does not depend on the order's own search for a deposit.
        trip->source = deposit;
        // The first update sets the order off toward the source, after which sourcePoint can be
        // read. Moving the harvester there lets the next update notice the arrival, and the full
        // second after that completes the work.
        osk::CallVirtual<&Game::UnitOrder::Update>(static_cast<Game::UnitOrder*>(trip), 0.02f);
        harvester->SetPosition(trip->sourcePoint);
        osk::CallVirtual<&Game::UnitOrder::Update>(static_cast<Game::UnitOrder*>(trip), 0.02f);
        osk::CallVirtual<&Game::UnitOrder::Update>(static_cast<Game::UnitOrder*>(trip), 1.0f);
        harvester->SetPosition(trip->dropPoint);
        // The harvester now stands at the drop point, so this update delivers the load and raises
        // the credit the tests check.
        osk::CallVirtual<&Game::UnitOrder::Update>(static_cast<Game::UnitOrder*>(trip), 0.02f);
    }

    Game::UnitComponentRegistry* registry = nullptr;
    Game::SideResources* economy = nullptr;
    Game::Mech* harvesterPrefab = nullptr;
    Game::HarvestOrder* order = nullptr;
    Game::ResourceDeposit* deposit = nullptr;
};

TEST_F(CollectorTest, ABuiltCollectorKeepsOneHarvesterWhoseTripsCreditItsLoad)
{
    Game::CollectorStructure* collector = MakeCollector();
    osk::CallVirtual<&TunedBehaviour::Place>(static_cast<TunedBehaviour*>(collector), false);
    // A collector counts as a building from placement on, while still under construction.
    EXPECT_TRUE(registry->HasBuilding(collector));
    // 9.98 s, one frame short of completion: no harvester may appear before the collector is
    // built.
    RunFrames(499);
    EXPECT_EQ(collector->GetHarvesterCount(), 0);
    RunUntil([&] { return collector->producing; }, 5);
    // The first harvester comes in the frame construction completes, beside the collector toward
    // the deposit, and joins the side.
    Game::Mech* harvester = Harvester(collector);
    ASSERT_NE(harvester, nullptr);
    EXPECT_NEAR(harvester->GetPosition().x, 5.4f, 1e-4f);
    // The collector itself and its harvester.
    EXPECT_EQ(blue->units->size, 2);
    // 8 s, longer than the spawn interval of about 5 s seen below, so the count stays at one
    // because of the limit and not for lack of time.
    RunFrames(400);
    EXPECT_EQ(collector->GetHarvesterCount(), 1);

    for (int trip = 1; trip <= 3; ++trip)
    {
        Trip(harvester);
        EXPECT_EQ(economy->amount, 25 * trip);
    }
    EXPECT_EQ(deposit->mined, 75);

    // Lost, it is replaced once more than the interval has passed.
    Kill(harvester);
    EXPECT_EQ(collector->GetHarvesterCount(), 0);
    // 4.9 s after the loss there is no replacement, and at 5.1 s there is one. Far more than that
    // had passed since the first spawn, so the wait counts from the loss.
    RunFrames(245);
    EXPECT_EQ(collector->GetHarvesterCount(), 0);
    RunFrames(10);
    EXPECT_EQ(collector->GetHarvesterCount(), 1);
}

TEST_F(CollectorTest, ARemovedCollectorLetsGoOfItsPooledHarvesters)
{
    Game::CollectorStructure* collector = MakeCollector();
    // Two harvesters at 0.1 s, or five frames, apart: the ten frames below are enough to reach the
    // limit. With the bonus, one delivery is worth 25 + 5 = 30.
    collector->maxHarvesters = 2;
    collector->spawnInterval = 0.1f;
    collector->deliveryBonus = 5;
    osk::CallVirtual<&TunedBehaviour::Place>(static_cast<TunedBehaviour*>(collector), true);
    RunFrames(10);
    ASSERT_EQ(collector->GetHarvesterCount(), 2);
    Game::Mech* first = Harvester(collector);
    Trip(first);
    EXPECT_EQ(economy->amount, 30);
    // One harvester is already out of play (its removal not reported): the collector still lets
    // it go rather than waiting for it.
    auto* second = *static_cast<Game::Mech**>(osk::ListElementAddress(collector->harvesters, 1));
    Track(second);
    // Changes the state without raising Removed, so the harvester stays in the collector's list
    // though it is no longer in play.
    SetInPlay(second, false);

    osk::CallVirtual<&Game::CombatUnit::RemoveFromPlay>(static_cast<Game::CombatUnit*>(collector));
    EXPECT_EQ(collector->GetHarvesterCount(), 0);
    EXPECT_FALSE(IsActive(first));
    EXPECT_FALSE(registry->HasBuilding(collector));
    EXPECT_FALSE(IsActive(collector));
    // Neither harvester's events reach the gone collector any more.
    for (Game::Mech* harvester : {first, second})
    {
        auto* trip = Game::HarvestOrder::FindOn(harvester);
        ASSERT_NE(trip, nullptr);
        // Raised by hand on harvesters that have left play. Pooled objects are used again, so a
        // handler left behind would credit a later owner's deliveries here; the amount staying at
        // 30 shows that none is.
        trip->Delivered.Raise(trip);
        harvester->Removed.Raise(harvester);
    }
    EXPECT_EQ(economy->amount, 30);
}
} // namespace
