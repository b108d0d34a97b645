// Touches on the battlefield cast from the main camera through real colliders: the picker picks
// the highest-priority pickable around the hit, ends touches as taps, repeated taps or drops by
// their on-screen distance, and turns a second finger into pinch amounts; the world touch area
// does the same for whatever collider the ray hits, with a fixed pixel threshold and a pinch
// measured from the centre of all slots' start points.
#include <gtest/gtest.h>
#include <cstdio>
#include <string>
#include <vector>
#include "Game/Interface/Touch/WorldTouchMath.h"
#include "Game/Tests/Fixtures/WorldTouchFixture.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
namespace te = TevraEngine;
using Game::kTouchBegan;
using Game::kTouchCancelled;
using Game::kTouchEnded;
using Game::kTouchMoved;
using Game::kTouchStationary;
typedef std::vector<std::string> Lines;

te::Vector2 Offset(te::Vector2 p, float dx, float dy)
{
    return te::Vector2{p.x + dx, p.y + dy};
}

// The log without the frames' own lines.
Lines Events()
{
    Lines kept;
    for (const std::string& line : gametests::TakeLog())
        if (line.rfind("frame ", 0) != 0)
            kept.push_back(line);
    return kept;
}

TEST_F(WorldTouchTest, ThePickIsTheHighestPriorityAroundTheHitThenTheNearest)
{
    struct Case
    {
        int32_t near, side, far;
        const char* picked;
    } cases[] = {
        {1, 1, 1, "Near"}, // equal priorities: the nearest to the hit point
        {1, 1, 2, "Far"},  // a higher priority leads whatever its distance
        {1, 3, 2, "Side"},
        {-4, -4, -4, "Near"}, // negative priorities are candidates too
    };
    MakeGround();
    gametests::Pickable* near = MakeUnit("Near", 2.0f, 0.0f, 0);
    gametests::Pickable* side = MakeUnit("Side", 0.0f, -3.0f, 0);
    gametests::Pickable* far = MakeUnit("Far", 4.0f, 0.0f, 0);
    Game::WorldPicker* picker = MakePicker(1);
    for (const Case& c : cases)
    {
        near->priority = c.near;
        side->priority = c.side;
        far->priority = c.far;
        picker->HandleTouch(At(0, kTouchBegan, Pixel(0.0f, 0.0f)));
        picker->HandleTouch(At(0, kTouchEnded, Pixel(0.0f, 0.0f)));
        const std::string name = c.picked;
        EXPECT_EQ(Events(), (Lines{"picked " + name, "picked " + name + " at (0.0, 0.0, 0.0)",
                                   "tapped " + name + " at (0.0, 0.5, 0.0)", "released " + name}))
            << c.picked;
        RunFrames(30); // the repeat time runs out
    }
}

TEST_F(WorldTouchTest, ATouchEndsAsATapWithinFiveWorldUnitsOnScreenAndOtherwiseAsADrop)
{
    MakeGround();
    MakeUnit("Walker", 0.0f, 0.0f, 1);
    MakeUnit("Target", 6.0f, 0.0f, 1);
    Game::WorldPicker* picker = MakePicker(1);
    // Orthographic size 10 on a 480-pixel-high screen: five world units are 120 pixels.
    EXPECT_FLOAT_EQ(picker->GetTapThreshold(), 120.0f);
    struct Case
    {
        float dx, dy;
        const char* moved;
        const char* ended;
    } cases[] = {
        {119.0f, 0.0f, "dragged Walker to (5.0, 0.5, 0.0)", "tapped Walker at (5.0, 0.5, 0.0)"},
        // At the threshold: dropped onto the nearest pickable around the ground hit.
        {120.0f, 0.0f, "dragged Walker to (5.0, 0.5, 0.0)", "dropped Walker on Target at (5.0, 0.0, 0.0)"},
        {0.0f, 240.0f, "dragged Walker to (0.0, 0.5, 10.0)", "dropped Walker on none at (0.0, 0.0, 10.0)"},
        // Past the ground the ray misses: the point on the plane through the pick.
        {1440.0f, 0.0f, "dragged Walker to (60.0, 0.5, 0.0)", "dropped Walker on none at (60.0, 0.5, 0.0)"},
    };
    for (const Case& c : cases)
    {
        const te::Vector2 start = Pixel(0.0f, 0.0f);
        const te::Vector2 end = Offset(start, c.dx, c.dy);
        picker->HandleTouch(At(0, kTouchBegan, start));
        picker->HandleTouch(At(0, kTouchStationary, start));
        picker->HandleTouch(At(0, kTouchMoved, end, te::Vector2{3.0f, 4.0f}));
        picker->HandleTouch(At(0, kTouchEnded, end));
        char by[64];
        std::snprintf(by, sizeof(by), "dragged Walker by (%.1f, %.1f)", c.dx, c.dy);
        EXPECT_EQ(Events(),
                  (Lines{"picked Walker", "picked Walker at (0.0, 1.0, 0.0)", c.moved, by, c.ended, "released Walker"}))
            << c.dx << " " << c.dy;
        RunFrames(30);
    }
}

TEST_F(WorldTouchTest, RepeatedTapsWithinHalfASecondCountUpToTwo)
{
    MakeGround();
    MakeUnit("Walker", 0.0f, 0.0f, 1);
    Game::WorldPicker* picker = MakePicker(1);
    struct Step
    {
        int framesBefore;
        const char* ended;
    } steps[] = {{0, "tapped"}, {20, "double-tapped"}, {20, "double-tapped"}, {30, "tapped"}};
    for (const Step& step : steps)
    {
        RunFrames(step.framesBefore);
        picker->HandleTouch(At(0, kTouchBegan, Pixel(0.0f, 0.0f)));
        picker->HandleTouch(At(0, kTouchEnded, Pixel(0.0f, 0.0f)));
        const Lines lines = Events();
        ASSERT_EQ(lines.size(), 4u);
        EXPECT_EQ(lines[2], std::string(step.ended) + " Walker at (0.0, 0.5, 0.0)") << step.framesBefore;
    }
    EXPECT_EQ(osk::ArrayElements<Game::PickSlot*>(picker->slots)[0]->tapCount, 1);
}

TEST_F(WorldTouchTest, ASecondFingerCancelsThePickAndBothFingersThenPinch)
{
    MakeGround();
    MakeUnit("Walker", 0.0f, 0.0f, 1);
    Game::WorldPicker* picker = MakePicker(2);
    const te::Vector2 first = Pixel(0.0f, 0.0f);
    picker->HandleTouch(At(0, kTouchBegan, first));
    picker->HandleTouch(At(1, kTouchBegan, Offset(first, 100.0f, 0.0f)));
    // Apart by 40 pixels, then together by 10 against the other finger's last position.
    picker->HandleTouch(At(1, kTouchMoved, Offset(first, 140.0f, 0.0f), te::Vector2{40.0f, 0.0f}));
    picker->HandleTouch(At(0, kTouchMoved, Offset(first, 10.0f, 0.0f), te::Vector2{10.0f, 0.0f}));
    picker->HandleTouch(At(0, kTouchEnded, Offset(first, 10.0f, 0.0f)));
    picker->HandleTouch(At(1, kTouchEnded, Offset(first, 140.0f, 0.0f)));
    EXPECT_EQ(Events(), (Lines{"picked Walker", "picked Walker at (0.0, 1.0, 0.0)", "canceled Walker", "touches 2",
                               "pinched 40.0", "pinched -10.0"}));
    // Both lifted: the next touch picks again.
    picker->HandleTouch(At(0, kTouchBegan, first));
    EXPECT_EQ(Events(), (Lines{"picked Walker", "picked Walker at (0.0, 1.0, 0.0)"}));
    EXPECT_EQ(picker->CountActiveTouches(), 1);
}

TEST_F(WorldTouchTest, TheAreaReportsTheHitColliderAndTapsWithinThirtyPixels)
{
    MakeGround();
    MakeUnit("Walker", 0.0f, 0.0f, 1);
    Game::WorldTouchArea* area = MakeArea(1);
    struct Case
    {
        float dy;
        const char* ended;
    } cases[] = {
        // 29 and 30 pixels are 1.21 and 1.25 world units up the screen.
        {29.0f, "tapped Walker at (0.0, 0.5, 1.2"},
        {30.0f, "dropped Walker on Ground at (0.0, 0.0, 1."},
    };
    for (const Case& c : cases)
    {
        const te::Vector2 start = Pixel(0.0f, 0.0f);
        area->HandleTouch(At(0, kTouchBegan, start));
        area->HandleTouch(At(0, kTouchMoved, Offset(start, 0.0f, c.dy), te::Vector2{0.0f, c.dy}));
        area->HandleTouch(At(0, kTouchEnded, Offset(start, 0.0f, c.dy)));
        char by[48];
        std::snprintf(by, sizeof(by), "dragged Walker by (0.0, %.1f)", c.dy);
        const Lines lines = Events();
        ASSERT_EQ(lines.size(), 6u) << c.dy;
        EXPECT_EQ(lines[0], "touched Walker at (0.0, 1.0, 0.0)");
        EXPECT_EQ(lines[1], "pressed Walker");
        EXPECT_EQ(lines[3], by);
        EXPECT_EQ(lines[4].rfind(c.ended, 0), 0u) << lines[4];
        EXPECT_EQ(lines[5], "released Walker");
        RunFrames(30);
    }
    // A quick second touch on the same object ends as a repeated tap, however many came before.
    for (const char* ended : {"tapped", "double-tapped", "double-tapped"})
    {
        area->HandleTouch(At(0, kTouchBegan, Pixel(0.0f, 0.0f)));
        area->HandleTouch(At(0, kTouchEnded, Pixel(0.0f, 0.0f)));
        EXPECT_EQ(Events()[2], std::string(ended) + " Walker at (0.0, 0.5, 0.0)");
    }
    // A touch on nothing forgets the held object; a cancelled one is released as cancelled.
    area->HandleTouch(At(0, kTouchBegan, Pixel(0.0f, 0.0f)));
    area->HandleTouch(At(0, kTouchCancelled, Pixel(0.0f, 0.0f)));
    area->HandleTouch(At(0, kTouchBegan, Pixel(70.0f, 0.0f)));
    area->HandleTouch(At(0, kTouchEnded, Pixel(70.0f, 0.0f)));
    EXPECT_EQ(Events(), (Lines{"touched Walker at (0.0, 1.0, 0.0)", "pressed Walker", "canceled Walker"}));
}

TEST_F(WorldTouchTest, TheAreaPinchesFromTheCentreOfAllSlotsStartPoints)
{
    MakeGround();
    MakeUnit("Walker", 0.0f, 0.0f, 1);
    Game::WorldTouchArea* area = MakeArea(3);
    const te::Vector2 first = Pixel(0.0f, 0.0f); // (320, 240)
    area->HandleTouch(At(0, kTouchBegan, first));
    area->HandleTouch(At(1, kTouchBegan, Offset(first, 100.0f, 0.0f)));
    // The centre counts the idle third slot as (0,0): (246.7, 160), left and below both fingers,
    // so both fingers moving right move away from it.
    area->HandleTouch(At(1, kTouchMoved, Offset(first, 110.0f, 0.0f), te::Vector2{10.0f, 0.0f}));
    area->HandleTouch(At(0, kTouchMoved, Offset(first, -10.0f, 0.0f), te::Vector2{-10.0f, 0.0f}));
    area->HandleTouch(At(0, kTouchMoved, Offset(first, 0.0f, 0.0f), te::Vector2{10.0f, 0.0f}));
    area->HandleTouch(At(0, kTouchEnded, first));
    area->HandleTouch(At(1, kTouchEnded, Offset(first, 110.0f, 0.0f)));
    EXPECT_EQ(Events(), (Lines{"touched Walker at (0.0, 1.0, 0.0)", "pressed Walker", "canceled Walker", "pinched 10.0",
                               "pinched -10.0", "pinched 10.0"}));
}

TEST_F(WorldTouchTest, UnknownFingersAndPhasesAreIgnoredAndAMissingCameraIsRefused)
{
    MakeGround();
    MakeUnit("Walker", 0.0f, 0.0f, 1);
    Game::WorldPicker* picker = MakePicker(1);
    Game::WorldTouchArea* area = MakeArea(1);
    for (int32_t finger : {1, -1})
    {
        EXPECT_TRUE(picker->HandleTouch(At(finger, kTouchBegan, Pixel(0.0f, 0.0f))));
        EXPECT_TRUE(area->HandleTouch(At(finger, kTouchBegan, Pixel(0.0f, 0.0f))));
    }
    EXPECT_TRUE(picker->HandleTouch(At(0, 7, Pixel(0.0f, 0.0f))));
    EXPECT_TRUE(area->HandleTouch(At(0, 7, Pixel(0.0f, 0.0f))));
    EXPECT_EQ(Events(), Lines{});
    EXPECT_EQ(picker->CountActiveTouches() + area->CountActiveTouches(), 0);

    picker->worldCamera = nullptr;
    area->worldCamera = nullptr;
    LogCapture capture;
    EXPECT_TRUE(picker->HandleTouch(At(0, kTouchBegan, Pixel(0.0f, 0.0f))));
    EXPECT_TRUE(area->HandleTouch(At(0, kTouchBegan, Pixel(0.0f, 0.0f))));
    EXPECT_EQ(Events(), Lines{});
    EXPECT_TRUE(capture.Contains("WorldPicker: there is no main camera to cast touches into the world from"));
    EXPECT_TRUE(capture.Contains("WorldTouchArea: there is no main camera to cast touches into the world from"));
}
} // namespace

namespace
{
TEST(WorldTouchMathTest, ARayMeetsTheHorizontalPlaneAndOneParallelToItStaysFinite)
{
    struct Case
    {
        te::Vector3 origin, direction;
        float height;
        te::Vector3 expected;
    } cases[] = {
        {{1.0f, 20.0f, 2.0f}, {0.0f, -1.0f, 0.0f}, 0.5f, {1.0f, 0.5f, 2.0f}},
        {{0.0f, 10.0f, 0.0f}, {0.6f, -0.8f, 0.0f}, 2.0f, {6.0f, 2.0f, 0.0f}},
        // Parallel to the plane: the origin at the plane's height, never infinities.
        {{3.0f, 5.0f, -4.0f}, {1.0f, 0.0f, 0.0f}, 0.0f, {3.0f, 0.0f, -4.0f}},
    };
    for (const Case& c : cases)
    {
        te::Ray ray;
        ray.m_Origin = c.origin;
        ray.m_Direction = c.direction;
        const te::Vector3 p = Game::PointAtHeight(ray, c.height);
        EXPECT_NEAR(p.x, c.expected.x, 1e-4f);
        EXPECT_NEAR(p.y, c.expected.y, 1e-4f);
        EXPECT_NEAR(p.z, c.expected.z, 1e-4f);
    }
}

TEST_F(WorldTouchTest, AMainCameraWithoutAnOrthographicSizeGivesNoTapDistanceWithAnError)
{
    Game::WorldPicker* picker = MakePicker(1);
    te::Camera::set_orthographicSize(picker->worldCamera, 0.0f);
    LogCapture capture;
    EXPECT_EQ(picker->GetTapThreshold(), 0.0f);
    EXPECT_TRUE(capture.Contains("WorldPicker: the main camera's orthographic size must be above 0")) << capture.Text();
}
} // namespace
