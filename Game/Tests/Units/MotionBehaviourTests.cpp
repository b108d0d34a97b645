// Self-running motion: debris flung from blast centres and falling to the ground (again when
// looping), spinners on game time, on real time (through a pause and a stay in the background)
// and only while seen, a slide back to rest, and vector records.
#include <gtest/gtest.h>
#include <cmath>
#include "Game/Tests/Fixtures/CameraViewFixture.h"
#include "Game/Units/Effects/DebrisScatter.h"
#include "Game/Units/Effects/RealtimeSpinner.h"
#include "Game/Units/Effects/SlideIn.h"
#include "Game/Units/Effects/Spinner.h"
#include "Game/Units/Common/VectorTemplate.h"
#include "Game/Units/Effects/VisibleSpinner.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Renderers/MeshRenderer.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Managed/ScriptBehaviour.h"
#include "ScriptApi/CoreModule/Component.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Quaternion.h"
#include "ScriptApi/CoreModule/Renderer.h"
#include "ScriptApi/CoreModule/Time.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace
{
namespace te = TevraEngine;
using te::Vector3;

constexpr float kFrame = 0.02f; // the fixture's time step

// The fixture's real-time clock, moved on by a stay in the background that runs no frame.
TimeManager::RealClock g_FixtureClock = nullptr;
double g_Background = 0.0;
// A plain function, since the time manager is given a clock by address; the saved clock and the
// added seconds therefore live in globals. g_FixtureClock must be set before this is installed,
// because it is called without a check.
double ClockWithBackground()
{
    return g_FixtureClock() + g_Background;
}

// The turn about the local vertical in degrees. The tests keep their turns to a few degrees, so no
// expected value comes near a full circle.
float AngleY(te::Transform* transform)
{
    return te::Transform::get_localRotation(transform).get_eulerAngles().y;
}

class MotionBehaviourTest : public CameraViewTest
{
protected:
    static te::Transform* TransformOf(::GameObject& object)
    {
        return te::GameObject::get_transform(Wrap<te::GameObject>(&object));
    }
    // Puts the clock back only if a test saved one, and does so before clearing the pointer:
    // ClockWithBackground left installed would call a null clock. The time scale is reset as well,
    // so a paused test does not freeze the next.
    void TearDown() override
    {
        if (g_FixtureClock != nullptr)
            TimeManager::SetRealClock(g_FixtureClock);
        g_FixtureClock = nullptr;
        g_Background = 0.0;
        te::Time::set_timeScale(1.0f);
        CameraViewTest::TearDown();
    }
    // An empty list gives an array of length 0, which is not the same as no array: the blast table
    // uses null for the default centres and an empty array for none.
    osk::Array* Vectors(std::initializer_list<Vector3> values)
    {
        osk::Array* array = osk::NewArray(Vector3::GetClass(), values.size());
        size_t i = 0;
        for (const Vector3& v : values)
            osk::ArrayElements<Vector3>(array)[i++] = v;
        return array;
    }
    // A scatter with children at the local positions; speeds fixed at 3.
    Game::DebrisScatter* MakeScatter(std::initializer_list<Vector3> pieces, float ground)
    {
        ::GameObject& root = *MakeGameObject("Debris");
        for (const Vector3& local : pieces)
        {
            ::GameObject& piece = *MakeGameObject("Piece");
            // The piece is parented without keeping its world position, and its local position is
            // set afterwards, so the values given by the test are exactly the piece's rest
            // position.
            te::Transform::SetParent(TransformOf(piece), TransformOf(root), false);
            te::Transform::set_localPosition(TransformOf(piece), local);
        }
        auto* scatter = AddGame<Game::DebrisScatter>(root, "DebrisScatter");
        // With equal limits the launch speed has only one possible value, which makes the flights
        // predictable.
        scatter->minSpeed = 3.0f;
        scatter->maxSpeed = 3.0f;
        scatter->groundHeight = ground;
        return scatter;
    }
    // Returns a reference into the scatter's own array, so each call sees the current state. The
    // array is made in the scatter's first frame, so a frame must have run before this is used.
    static Game::DebrisPiece& Piece(Game::DebrisScatter* scatter, int i)
    {
        return osk::ArrayElements<Game::DebrisPiece>(scatter->pieces)[i];
    }
};

TEST_F(MotionBehaviourTest, BlastDirectionsSumThePushOfEveryCentreWithinReach)
{
    // No pieces and no frame are needed, since BlastDirection works from the point and the centres
    // alone.
    Game::DebrisScatter* scatter = MakeScatter({}, 0.0f);
    struct Case
    {
        // Each push points away from its centre with strength 1 - distance / 5, and none from 5
        // on. The default centre lies at (0, -1, 0): the point (0, 1, 0) is 2 away and gets 1 - 2
        // / 5 = 0.6 upwards, while (3, -1, 0) is 3 away and gets 0.4 sideways.
        const char* what;
        osk::Array* centres;
        Vector3 p, direction;
    } cases[] = {
        {"default centre, 2 away", nullptr, {0, 1, 0}, {0, 0.6f, 0}},
        {"default centre, at the radius", nullptr, {0, 4, 0}, {0, 0, 0}},
        {"default centre, beyond", nullptr, {0, 9, 0}, {0, 0, 0}},
        {"default centre, sideways", nullptr, {3, -1, 0}, {0.4f, 0, 0}},
        {"no centres: from the origin", Vectors({}), {0, 0, 2.5f}, {0, 0, 0.5f}},
        {"two centres", Vectors({{-1, 0, 0}, {1, 0, 0}}), {0, 0, 0}, {0, 0, 0}},
        {"two centres, one out of reach", Vectors({{0, -1, 0}, {0, 20, 0}}), {0, 1, 0}, {0, 0.6f, 0}},
        {"two centres, both push", Vectors({{-1, 0, 0}, {0, 0, -1}}), {0, 0, 0}, {0.8f, 0, 0.8f}},
    };
    // Kept because the loop overwrites the field: cases with a null entry need the scatter's
    // original centres back.
    osk::Array* defaults = scatter->blastCentres;
    for (const Case& c : cases)
    {
        scatter->blastCentres = c.centres != nullptr ? c.centres : defaults;
        const Vector3 d = scatter->BlastDirection(c.p);
        EXPECT_NEAR(d.x, c.direction.x, 1e-5f) << c.what;
        EXPECT_NEAR(d.y, c.direction.y, 1e-5f) << c.what;
        EXPECT_NEAR(d.z, c.direction.z, 1e-5f) << c.what;
    }
}

TEST_F(MotionBehaviourTest, FlungPiecesFlyFromTheCentreAndPiecesOutOfReachFallStraightDown)
{
    // The first piece is 2 from the default centre and the second more than 11, beyond its reach.
    // The ground at -100 is too far down for either to land during the test.
    Game::DebrisScatter* scatter = MakeScatter({{0, 1, 0}, {2, 10, 1}}, -100.0f);
    scatter->explodeOnEnable = true;
    RunFrame(); // start: pieces made and flung, then the first step
    // A collection right after the pieces are made shows that the scatter keeps its array alive by
    // itself.
    osk::Collect();
    ASSERT_NE(scatter->pieces.Get(), nullptr);
    ASSERT_EQ(scatter->pieces->length, 2u);
    EXPECT_TRUE(Piece(scatter, 0).launched);
    EXPECT_NEAR(Piece(scatter, 0).direction.y, 0.6f, 1e-5f);
    EXPECT_NEAR(Piece(scatter, 1).direction.y, 0.0f, 1e-5f);
    RunFrames(9);
    const Vector3 near = te::Transform::get_localPosition(Piece(scatter, 0).transform);
    const Vector3 far = te::Transform::get_localPosition(Piece(scatter, 1).transform);
    // The near piece left at 1.8 per second upwards; gravity has not turned it yet.
    EXPECT_GT(near.y, 1.0f);
    EXPECT_FLOAT_EQ(near.x, 0.0f);
    // The far one only falls.
    EXPECT_LT(far.y, 10.0f);
    // With a zero direction there is no sideways speed, so x and z must still equal their starting
    // values exactly.
    EXPECT_FLOAT_EQ(far.x, 2.0f);
    EXPECT_FLOAT_EQ(far.z, 1.0f);
}

TEST_F(MotionBehaviourTest, ALoopingScatterFlingsAgainInTheFirstFrameWithNothingFlying)
{
    // The ground lies only 0.1 below the piece's rest height of 1, so the flight is short. The
    // limit of 200 frames, 4 seconds of game time, turns a piece that never lands into a failure
    // instead of a hang.
    Game::DebrisScatter* scatter = MakeScatter({{0, 1, 0}}, 0.9f);
    scatter->explodeOnEnable = true;
    scatter->loop = true;
    RunFrame();
    int frames = 1;
    while (Piece(scatter, 0).launched && frames < 200)
    {
        RunFrame();
        ++frames;
    }
    ASSERT_FALSE(Piece(scatter, 0).launched) << "the piece never landed";
    const Vector3 landed = te::Transform::get_localPosition(Piece(scatter, 0).transform);
    EXPECT_LE(landed.y, 0.9f);
    RunFrame(); // nothing was flying at its start: flung again from rest
    EXPECT_TRUE(Piece(scatter, 0).launched);
    const Vector3 rest = te::Transform::get_localPosition(Piece(scatter, 0).transform);
    // In the frame of the new launch the piece is back at exactly 1.0: it returns to its rest
    // height first and has not yet moved on from there.
    EXPECT_FLOAT_EQ(rest.y, 1.0f);

    // Without loop a landed scatter stays down; re-enabling flings it again.
    while (Piece(scatter, 0).launched)
        RunFrame();
    // Looping is switched off after the landing and before the next frame, because that frame
    // would already fling the piece again.
    scatter->loop = false;
    RunFrames(3);
    EXPECT_FALSE(Piece(scatter, 0).launched);
    // No frame runs between switching off and on, so the launch must happen in the enabling
    // itself, through explodeOnEnable.
    te::Behaviour::set_enabled(scatter, false);
    te::Behaviour::set_enabled(scatter, true);
    EXPECT_TRUE(Piece(scatter, 0).launched);
}

TEST_F(MotionBehaviourTest, ARealTimeSpinnerTurnsWhilePausedAndSkipsTheBackground)
{
    ::GameObject& object = *MakeGameObject("Fan");
    auto* spinner = AddGame<Game::RealtimeSpinner>(object, "RealtimeSpinner");
    spinner->spinSpeed = Vector3{0.0f, 50.0f, 0.0f};
    // With a time scale of 0 game time stands still, so any turn that follows can only come from
    // the real-time clock.
    te::Time::set_timeScale(0.0f);
    RunFrames(5); // the clock starts at the first frame: four steps turn
    EXPECT_NEAR(AngleY(TransformOf(object)), 4 * kFrame * 50.0f, 1e-3f);

    // The order matters: the spinner is told of the pause, then the clock jumps 30 seconds, then
    // it is told to resume, and only then does a frame run. Counting the jump would add 30 * 50 =
    // 1500 degrees; the expected total is 5 * 0.02 * 50 = 5.
    spinner->OnApplicationPause(true);
    g_FixtureClock = TimeManager::GetRealClock();
    TimeManager::SetRealClock(&ClockWithBackground);
    g_Background = 30.0;
    spinner->OnApplicationPause(false);
    RunFrame();
    EXPECT_NEAR(AngleY(TransformOf(object)), 5 * kFrame * 50.0f, 1e-3f);
}

TEST_F(MotionBehaviourTest, AGameTimeSpinnerStartsFromTheIdentityAndStopsWithTheClock)
{
    ::GameObject& object = *MakeGameObject("Wheel");
    // The starting turn of 30 degrees has to vanish: after three frames the angle is 3 * 0.02 *
    // 100 = 6, not 36. All three frames turn here, unlike with the real-time spinner, whose first
    // frame only starts its clock.
    te::Transform::set_localRotation(TransformOf(object), te::Quaternion::Euler(0.0f, 30.0f, 0.0f));
    auto* spinner = AddGame<Game::Spinner>(object, "Spinner");
    spinner->spinSpeed = Vector3{0.0f, 100.0f, 0.0f};
    RunFrames(3);
    EXPECT_NEAR(AngleY(TransformOf(object)), 3 * kFrame * 100.0f, 1e-3f);
    te::Time::set_timeScale(0.0f);
    RunFrames(3);
    EXPECT_NEAR(AngleY(TransformOf(object)), 3 * kFrame * 100.0f, 1e-3f);
}

TEST_F(MotionBehaviourTest, AVisibleSpinnerTurnsOnlyWhileItsRendererIsSeen)
{
    ::MeshRenderer& cube = CubeAt(Vector3f(0.0f, 0.0f, 10.0f));
    ::GameObject& rotor = *MakeGameObject("Rotor");
    ::GameObject& other = *MakeGameObject("Other");
    // The spinner sits on the cube, while the parts it turns are separate objects with no
    // renderer. What decides is whether the cube is seen, not the parts.
    auto* spinner = AddGame<Game::VisibleSpinner>(cube.GetGameObject(), "VisibleSpinner");
    osk::Array* parts = osk::NewArray(te::Transform::GetClass(), 2);
    osk::ArrayElements<te::Transform*>(parts)[0] = TransformOf(rotor);
    osk::ArrayElements<te::Transform*>(parts)[1] = TransformOf(other);
    spinner->spinParts = parts;
    spinner->spinSpeeds = Vectors({{0, 100, 0}, {0, 0, 0}});
    spinner->visibilityRenderer = Wrap<te::Renderer>(&cube);
    RunFrames(2);
    // The two arrays were made by the test and are now held by the spinner, which must keep them
    // alive through a collection.
    osk::Collect();
    const float seen = AngleY(TransformOf(rotor));
    EXPECT_NEAR(seen, 2 * kFrame * 100.0f, 1e-3f);

    MoveTo(cube, Vector3f(0.0f, 0.0f, -10.0f)); // behind the camera
    // Four more frames would add 8 degrees if the spinner ignored visibility.
    RunFrames(4);
    EXPECT_NEAR(AngleY(TransformOf(rotor)), seen, 1e-4f);
    MoveTo(cube, Vector3f(0.0f, 0.0f, 10.0f));
    // Turning resumes in the very frame the cube is seen again and by one step only, from 4 to 6
    // degrees: the unseen time is not caught up.
    RunFrame();
    EXPECT_NEAR(AngleY(TransformOf(rotor)), seen + kFrame * 100.0f, 1e-3f);
    EXPECT_NEAR(AngleY(TransformOf(other)), 0.0f, 1e-4f);

    // More parts than rates: the extra part is left alone.
    spinner->spinSpeeds = Vectors({{0, 100, 0}});
    RunFrame();
    EXPECT_NEAR(AngleY(TransformOf(other)), 0.0f, 1e-4f);
}

TEST_F(MotionBehaviourTest, ASlideInReachesRestInTheFrameItsTimeIsUpAndThenLeavesThePositionAlone)
{
    ::GameObject& object = *MakeGameObject("Panel");
    te::Transform::set_localPosition(TransformOf(object), Vector3{1.0f, 2.0f, 3.0f});
    ::ScriptBehaviour& native = AddScript(object, Game::kGameNamespace, "SlideIn", Game::kGameImageName);
    auto* slide = static_cast<Game::SlideIn*>(Script(native));
    slide->offset = Vector3{0.0f, -4.0f, 0.0f};
    slide->duration = 0.5f;
    // Switching the script off and on runs its enabling with the offset and duration set just
    // above. The panel jumps to the start of the slide at once, with no frame: 2 + -4 = -2.
    native.SetEnabled(false);
    native.SetEnabled(true);
    EXPECT_FLOAT_EQ(te::Transform::get_localPosition(TransformOf(object)).y, -2.0f);

    int frames = 0;
    while (slide->elapsed < slide->duration && frames < 100)
    {
        const float before = te::Transform::get_localPosition(TransformOf(object)).y;
        // Checked before each frame, so the panel may not arrive while time remains, however close
        // it gets.
        EXPECT_LT(before, 2.0f) << "at rest too early, frame " << frames;
        RunFrame();
        ++frames;
    }
    // 0.5 / 0.02 is 25 frames. The steps are summed as floats and can end just short of 0.5, which
    // costs one frame more, so 26 is accepted too.
    EXPECT_GE(frames, 25);
    EXPECT_LE(frames, 26);
    EXPECT_FLOAT_EQ(te::Transform::get_localPosition(TransformOf(object)).y, 2.0f);
    // Moved away by hand after the slide is over. A slide that kept writing its rest position
    // would pull x back to 1.
    te::Transform::set_localPosition(TransformOf(object), Vector3{7.0f, 7.0f, 7.0f});
    RunFrames(3);
    EXPECT_FLOAT_EQ(te::Transform::get_localPosition(TransformOf(object)).x, 7.0f);

    // Enabled again: it slides in to the rest position taken once, at its first start.
    native.SetEnabled(false);
    native.SetEnabled(true);
    // x returns to 1 although the panel stood at 7, so enabling does not take the current position
    // as a new rest. y starts again at 2 - 4 = -2.
    EXPECT_FLOAT_EQ(te::Transform::get_localPosition(TransformOf(object)).x, 1.0f);
    EXPECT_FLOAT_EQ(te::Transform::get_localPosition(TransformOf(object)).y, -2.0f);
}

TEST_F(MotionBehaviourTest, VectorTemplatesMakeCodedRecords)
{
    auto* vectors = static_cast<Game::VectorTemplate*>(osk::AllocateObject(Game::VectorTemplate::GetClass()));
    // The three calls differ in code and scale only: GetRecord gives code 0, MakeRecord the code
    // passed in, and MakeScaledRecord also multiplies the vector, so with 2 the y of -2 becomes -4
    // and the z of 0.5 becomes 1.
    vectors->vector = Vector3{1.0f, -2.0f, 0.5f};
    const Game::TaggedVector plain = vectors->GetRecord();
    EXPECT_EQ(plain.code, 0);
    EXPECT_FLOAT_EQ(plain.vector.y, -2.0f);
    const Game::TaggedVector coded = vectors->MakeRecord(7);
    EXPECT_EQ(coded.code, 7);
    EXPECT_FLOAT_EQ(coded.vector.x, 1.0f);
    const Game::TaggedVector scaled = vectors->MakeScaledRecord(3, 2.0f);
    EXPECT_EQ(scaled.code, 3);
    EXPECT_FLOAT_EQ(scaled.vector.y, -4.0f);
    EXPECT_FLOAT_EQ(scaled.vector.z, 1.0f);
}
} // namespace
