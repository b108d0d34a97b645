// A unit's status displays: stepped bar segments and the segmented bar's shares, the health bar
// following the unit's health, rank insignia, the flashed selection marker, the held rotation,
// renderer groups and the lifetime timer that removes its unit once per activation.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "Game/Interface/Widgets/BarSegment.h"
#include "Game/Interface/Widgets/SegmentedBar.h"
#include "Game/Tests/Fixtures/GameSceneFixture.h"
#include "Game/Units/Spawning/LifetimeTimer.h"
#include "Game/Units/Common/RendererGroup.h"
#include "Game/Units/Battlefield/UnitStatusDisplay.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Renderers/Renderer.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "ScriptApi/CoreModule/Component.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Mesh.h"
#include "ScriptApi/CoreModule/MeshFilter.h"

namespace gametests
{
// GameTests.RemovalWatcher: logs "removed" for each removal of the unit it hears.
struct RemovalWatcher : osk::Object
{
    OSK_CLASS(osk::Object);
    void OnRemoved(Game::CombatUnit*) { Log().push_back("removed"); }
};

OSK_DEFINE_CLASS(RemovalWatcher, kImageName, kNamespace)
{
    OSK_METHOD(OnRemoved, "unit");
}
} // namespace gametests

namespace
{
namespace te = TevraEngine;
using Game::BarSegment;
using Game::SegmentedBar;
using Game::UnitStatusDisplay;
typedef std::vector<std::string> Lines;

// The helpers below hand back parts that are wired by plain field assignment. Whatever a display
// reads when it starts must therefore be assigned before the first RunFrame of the test.
class StatusDisplayTest : public GameSceneTest
{
protected:
    ::Renderer& MakeRenderer(const char* name)
    {
        return *static_cast<::Renderer*>(AddComponent(*MakeGameObject(name), "MeshRenderer"));
    }
    // The array is typed by the script-side Renderer class, so each native renderer is wrapped
    // before it is stored. The order is kept, which lets a test use the same index for the native
    // pointer and the script element.
    osk::Array* RendererArray(const std::vector<::Renderer*>& renderers)
    {
        osk::Array* array = osk::NewArray(te::Renderer::GetClass(), static_cast<int64_t>(renderers.size()));
        for (size_t i = 0; i < renderers.size(); ++i)
            osk::ArrayElements<te::Renderer*>(array)[i] = Wrap<te::Renderer>(renderers[i]);
        return array;
    }
    // A segment of `steps` step renderers and a background, all switched on to start with.
    BarSegment* MakeSegment(int steps, std::vector<::Renderer*>& stepRenderers, ::Renderer*& back)
    {
        auto* segment = AddGame<BarSegment>(*MakeGameObject("Segment"), "BarSegment");
        // Renderers are appended to the caller's vector and the whole vector then becomes the
        // segment's steps, so the vector has to come in empty. Leftover entries would count as
        // extra low steps and shift each level.
        for (int i = 0; i < steps; ++i)
            stepRenderers.push_back(&MakeRenderer("Step"));
        back = &MakeRenderer("Back");
        segment->stepRenderers = RendererArray(stepRenderers);
        segment->backRenderer = Wrap<te::Renderer>(back);
        return segment;
    }
    // Gives the index of the single enabled renderer, -1 when none is on and -2 when several are.
    // Once at -2 the result stays there, since only -1 lets an index in. Comparing with an
    // expected index thus also proves that the other steps are off.
    static int ShownStep(const std::vector<::Renderer*>& steps)
    {
        int shown = -1;
        for (size_t i = 0; i < steps.size(); ++i)
            if (steps[i]->GetEnabled())
                shown = shown == -1 ? static_cast<int>(i) : -2; // -2: more than one
        return shown;
    }
    // Only the maximum is written here. A test that wants a wounded unit sets the damage itself: a
    // maximum of 100 with 75 damage leaves a quarter.
    gametests::Unit* MakeUnit(float maximum)
    {
        auto* unit = AddTestScript<gametests::Unit>(*MakeGameObject("Mech"), "Unit");
        auto* health = static_cast<Game::UnitHealth*>(osk::AllocateObject(Game::UnitHealth::GetClass()));
        health->maximum = maximum;
        unit->health = health;
        return unit;
    }
    static te::Mesh* NewMesh()
    {
        auto* mesh = static_cast<te::Mesh*>(osk::AllocateObject(te::Mesh::GetClass()));
        // Allocation and construction are separate steps for script objects, so the constructor is
        // called by hand before the mesh is handed out.
        te::Mesh::Ctor(mesh);
        return mesh;
    }
};

// The level is clamped to 0..1, multiplied by the number of steps less one and rounded down. With
// five steps, 0.24 gives 0.96 and so step 0, 0.26 gives 1.04 and so step 1, and only a full level
// reaches step 4. The background goes off at zero or below, which is what tells an empty segment
// from a nearly empty one, as both show step 0.
TEST_F(StatusDisplayTest, ABarSegmentShowsExactlyOneStepByLevel)
{
    struct Case
    {
        float level;
        int step;
        bool back;
    };
    std::vector<::Renderer*> steps;
    ::Renderer* back = nullptr;
    BarSegment* segment = MakeSegment(5, steps, back);
    // One segment is reused for all cases, and the levels jump up and down. The first call has to
    // switch off four of five enabled steps, and later ones have to clear the step shown before.
    for (Case c : {Case{0.5f, 2, true}, Case{1.0f, 4, true}, Case{0.0f, 0, false}, Case{0.24f, 0, true},
                   Case{0.26f, 1, true}, Case{0.99f, 3, true}, Case{7.0f, 4, true}, Case{-1.0f, 0, false}})
    {
        SCOPED_TRACE(c.level);
        segment->SetLevel(c.level);
        EXPECT_EQ(ShownStep(steps), c.step);
        EXPECT_EQ(back->GetEnabled(), c.back);
    }
}

// Segment i receives the value times the segment count, less i, as its level. For 0.5 that is 1.5,
// 0.5 and -0.5: the first segment is full, the second shows its middle step and the third is empty
// with its background off. For 0.2 the first gets 0.6, which is step 1 of 0..2.
TEST_F(StatusDisplayTest, ASegmentedBarGivesEachSegmentItsShareOfTheValue)
{
    // Three segments of three steps: step k of a segment shows a level in [k/2, (k+1)/2).
    auto* bar = AddGame<SegmentedBar>(*MakeGameObject("Bar"), "SegmentedBar");
    // Sized up front because the loop below passes element i of both vectors by reference for
    // MakeSegment to fill.
    std::vector<std::vector<::Renderer*>> steps(3);
    std::vector<::Renderer*> backs(3);
    bar->segments = osk::NewArray(BarSegment::GetClass(), 3);
    for (int i = 0; i < 3; ++i)
        osk::ArrayElements<BarSegment*>(bar->segments)[i] = MakeSegment(3, steps[i], backs[i]);
    struct Case
    {
        float value;
        int shown[3];
        bool back[3];
    };
    for (Case c : {Case{1.0f, {2, 2, 2}, {true, true, true}}, Case{0.5f, {2, 1, 0}, {true, true, false}},
                   Case{0.0f, {0, 0, 0}, {false, false, false}}, Case{0.2f, {1, 0, 0}, {true, false, false}}})
    {
        SCOPED_TRACE(c.value);
        bar->SetValue(c.value);
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_EQ(ShownStep(steps[i]), c.shown[i]) << "segment " << i;
            EXPECT_EQ(backs[i]->GetEnabled(), c.back[i]) << "segment " << i;
        }
    }
}

TEST_F(StatusDisplayTest, TheHealthBarFollowsTheUnitsHealthFromTheStart)
{
    gametests::Unit* unit = MakeUnit(100.0f);
    unit->health->damage = 75.0f; // a quarter left before the display starts
    auto* bar = AddGame<SegmentedBar>(*MakeGameObject("Bar"), "SegmentedBar");
    std::vector<::Renderer*> steps;
    ::Renderer* back = nullptr;
    bar->segments = osk::NewArray(BarSegment::GetClass(), 1);
    osk::ArrayElements<BarSegment*>(bar->segments)[0] = MakeSegment(5, steps, back);
    auto* display = AddGame<UnitStatusDisplay>(*MakeGameObject("Status"), "UnitStatusDisplay");
    display->unit = unit;
    display->healthBar = bar;
    // The display starts in this frame and has to show the health as it already is. No health
    // change follows the start, so a display that only listened for changes would leave all the
    // steps on.
    RunFrame();
    EXPECT_EQ(ShownStep(steps), 1);
    // Damage falls from 75 to 50, so half the health is left and step 2 of 0..4 shows. No frame
    // runs between the call and the check: the bar is updated within the health change itself, not
    // on the next frame.
    unit->health->Repair(25.0f);
    EXPECT_EQ(ShownStep(steps), 2);
    // Far more damage than the unit has health left must still end at the empty bar: step 0 with
    // the background off.
    unit->health->ApplyDamage(500.0f);
    EXPECT_EQ(ShownStep(steps), 0);
    EXPECT_FALSE(back->GetEnabled());
}

// Ranks count from one, so rank 1 shows element 0 and rank 3 element 2. Rank 5 is past the three
// meshes and shows the last, while zero and negative ranks clear the mesh.
TEST_F(StatusDisplayTest, TheRankShowsItsInsigniaAndRanksBeyondTheListShowTheLast)
{
    auto* display = AddGame<UnitStatusDisplay>(*MakeGameObject("Status"), "UnitStatusDisplay");
    display->insigniaFilter = Wrap<te::MeshFilter>(AddComponent(*MakeGameObject("Insignia"), "MeshFilter"));
    te::Mesh* meshes[] = {NewMesh(), NewMesh(), NewMesh()};
    display->insigniaMeshes = osk::NewArray(te::Mesh::GetClass(), 3);
    for (int i = 0; i < 3; ++i)
        osk::ArrayElements<te::Mesh*>(display->insigniaMeshes)[i] = meshes[i];
    struct Case
    {
        int32_t rank;
        te::Mesh* mesh;
    };
    // Both ranks that clear the filter follow one that set a mesh, so the expected null has to be
    // written by the call and cannot be left over from the case before.
    for (Case c : {Case{1, meshes[0]}, Case{3, meshes[2]}, Case{5, meshes[2]}, Case{0, nullptr}, Case{2, meshes[1]},
                   Case{-4, nullptr}})
    {
        SCOPED_TRACE(c.rank);
        display->SetRank(c.rank);
        EXPECT_EQ(te::MeshFilter::get_sharedMesh(display->insigniaFilter), c.mesh);
    }
    // No insignia at all: a rank is refused with a log entry, the filter left as it was.
    display->insigniaMeshes = osk::NewArray(te::Mesh::GetClass(), 0);
    display->SetRank(2);
    // The last case, rank -4, had cleared the filter, so null is the unchanged value here.
    EXPECT_EQ(te::MeshFilter::get_sharedMesh(display->insigniaFilter), nullptr);
}

TEST_F(StatusDisplayTest, AFlashedMarkerGoesOffOneSecondAfterTheFirstFlash)
{
    ::Renderer& marker = MakeRenderer("Marker");
    auto* display = AddGame<UnitStatusDisplay>(*MakeGameObject("Status"), "UnitStatusDisplay");
    display->marker = Wrap<te::Renderer>(&marker);
    // The marker is switched off first so that the flash has something to turn on.
    display->SetMarkerVisible(false);
    EXPECT_FALSE(marker.GetEnabled());
    display->FlashMarker();
    EXPECT_TRUE(marker.GetEnabled());
    RunFrames(25); // 0.5 s
    // Each flash brings its own hide one second later. This one, at 0.5 s, neither cancels nor
    // delays the first, so hides are due at 1.0 s and at 1.5 s.
    display->FlashMarker();
    // Frames are 0.02 s apart; the checks keep a few frames away from the due times.
    RunFrames(23); // 0.96 s after the first flash
    EXPECT_TRUE(marker.GetEnabled());
    RunFrames(5); // 1.06 s
    EXPECT_FALSE(marker.GetEnabled());
    // The second flash's hide still comes, at 1.5 s, even over a marker shown since.
    display->SetMarkerVisible(true);
    RunFrames(20); // 1.46 s
    EXPECT_TRUE(marker.GetEnabled());
    RunFrames(5); // 1.56 s
    EXPECT_FALSE(marker.GetEnabled());
}

// The display is a child of the unit and would normally turn with it. Holding the rotation means
// that the angles are applied again in world space after the parent has moved.
TEST_F(StatusDisplayTest, AHeldRotationStaysFixedWhileTheUnitTurns)
{
    ::GameObject* unitObject = MakeGameObject("Mech");
    ::GameObject* displayObject = MakeGameObject("Status");
    auto* display = AddGame<UnitStatusDisplay>(*displayObject, "UnitStatusDisplay");
    te::Transform* unitTransform = te::GameObject::get_transform(Wrap<te::GameObject>(unitObject));
    display->SetParent(unitTransform);
    display->holdRotation = true;
    display->heldAngles = te::Vector3{0.0f, 90.0f, 0.0f};
    RunFrame();
    te::Transform::set_rotation(unitTransform, te::Quaternion::Euler(0.0f, 45.0f, 0.0f));
    // The display needs a frame after the unit's turn to put its own rotation back.
    RunFrame();
    // A pure yaw leaves x and z at zero, so y and w are enough to compare. Held at 90 degrees both
    // are about 0.707; a display carried along to 135 degrees would have about 0.924 and 0.383.
    const te::Quaternion held = te::Quaternion::Euler(0.0f, 90.0f, 0.0f);
    EXPECT_NEAR(display->GetRotation().y, held.y, 1e-5f);
    EXPECT_NEAR(display->GetRotation().w, held.w, 1e-5f);
}

TEST_F(StatusDisplayTest, ARendererGroupSwitchesAllItsRenderers)
{
    auto* group = AddGame<Game::RendererGroup>(*MakeGameObject("Group"), "RendererGroup");
    std::vector<::Renderer*> renderers{&MakeRenderer("A"), &MakeRenderer("B")};
    group->renderers = RendererArray(renderers);
    // Off comes first because the renderers start enabled, which makes both passes a real change.
    for (bool enabled : {false, true})
    {
        group->SetEnabled(enabled);
        for (::Renderer* renderer : renderers)
            EXPECT_EQ(renderer->GetEnabled(), enabled);
    }
}

TEST_F(StatusDisplayTest, ALifetimeTimerRemovesItsUnitOncePerActivation)
{
    gametests::Unit* unit = MakeUnit(100.0f);
    auto* watcher =
        static_cast<gametests::RemovalWatcher*>(osk::AllocateObject(gametests::RemovalWatcher::GetClass()));
    unit->Removed.Subscribe<&gametests::RemovalWatcher::OnRemoved>(watcher);
    ::GameObject* timerObject = MakeGameObject("Timer");
    // The timer sits on an object of its own, so it can be switched off and on below without
    // touching the unit.
    auto* timer = AddGame<Game::LifetimeTimer>(*timerObject, "LifetimeTimer");
    timer->unit = unit;
    // Frames are 0.02 s apart: the sum reaches the lifetime in the fifth frame (a lifetime on a
    // frame boundary would depend on how the frames' float steps add up).
    timer->lifetime = 0.09f;
    // Empties the log of anything written during setup, so the next check sees only what the
    // frames add.
    gametests::TakeLog();
    RunFrames(4);
    EXPECT_TRUE(gametests::TakeLog().empty());
    EXPECT_NEAR(timer->elapsed, 0.08f, 1e-4f);
    RunFrame();
    EXPECT_EQ(gametests::TakeLog(), (Lines{"removed"}));
    // Twenty frames are 0.4 s, more than four lifetimes, so a timer that started over by itself
    // would have logged again.
    RunFrames(20);
    EXPECT_TRUE(gametests::TakeLog().empty());
    // Reactivated, it counts again from zero.
    te::GameObject* object = Wrap<te::GameObject>(timerObject);
    te::GameObject::SetActive(object, false);
    te::GameObject::SetActive(object, true);
    // No frame has run since the switch, so the reset belongs to the deactivation and activation,
    // not to the counting.
    EXPECT_FLOAT_EQ(timer->elapsed, 0.0f);
    RunFrames(5);
    EXPECT_EQ(gametests::TakeLog(), (Lines{"removed"}));
}
} // namespace
