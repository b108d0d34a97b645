// The small value types: ranges with seeded random values, clamped interpolation and stepping,
// the quadratic curve, the unseen-renderer step throttle and point rotation.
#include <gtest/gtest.h>
#include <vector>
#include "Game/Battle/Commanders/FloatRange.h"
#include "Game/Battle/Common/PointRotation.h"
#include "Game/Battle/Common/QuadraticBezier.h"
#include "Game/Battle/Common/VisibilityThrottle.h"
#include "Game/Tests/Fixtures/GameSceneFixture.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Runtime/Graphics/Renderers/MeshRenderer.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "ScriptApi/CoreModule/Random.h"
#include "ScriptApi/CoreModule/Renderer.h"
#include "ScriptApi/Tests/ScriptArrayHelpers.h"

namespace
{
namespace te = TevraEngine;
using Game::FloatRange;

// Adds nothing to the fixture. The tests use its script runtime to allocate the value objects, and
// its scene for the one that needs a renderer.
class ValueUtilitiesTest : public GameSceneTest
{
};

TEST_F(ValueUtilitiesTest, RandomValuesFollowTheSeedAndStayInTheRange)
{
    FloatRange* range = FloatRange::New(2.0f, 4.0f);
    // The range is held only by a local pointer here and must survive the collection, as the draws
    // below still read it.
    osk::Collect();
    // Reseeds before each run, so the 32 values depend on the seed alone and two runs can be
    // compared exactly.
    auto draw = [&](int32_t seed) {
        te::Random::InitState(seed);
        std::vector<float> values;
        for (int i = 0; i < 32; ++i)
            values.push_back(range->RandomValue());
        return values;
    };
    const std::vector<float> first = draw(52);
    EXPECT_EQ(draw(52), first);
    EXPECT_NE(draw(53), first);
    // Guards against a generator that returns one constant, which would pass the bounds checks and
    // the repeated seed alike.
    bool varied = false;
    for (float value : first)
    {
        EXPECT_GE(value, 2.0f);
        EXPECT_LE(value, 4.0f);
        varied = varied || value != first[0];
    }
    EXPECT_TRUE(varied);
    // An empty range has one value.
    FloatRange* point = FloatRange::New(3.0f, 3.0f);
    EXPECT_EQ(point->RandomValue(), 3.0f);
}

TEST_F(ValueUtilitiesTest, InterpolationContainmentAndClampingKeepToTheEnds)
{
    FloatRange* range = FloatRange::New(2.0f, 4.0f);
    struct Case
    {
        // The same x is a fraction for Lerp and a value for Clamp and Contains. At 0.5, Lerp gives
        // 2 + 0.5 * 2 = 3, while Clamp lifts 0.5 to the minimum 2 and Contains refuses it. Lerp
        // limits the fraction to 0..1, and both ends count as contained.
        float x, lerp, clamp;
        bool contains;
    } cases[] = {
        {0.5f, 3.0f, 2.0f, false}, {1.5f, 4.0f, 2.0f, false}, {-1.0f, 2.0f, 2.0f, false},
        {4.0f, 4.0f, 4.0f, true},  {2.0f, 4.0f, 2.0f, true},  {5.0f, 4.0f, 4.0f, false},
        {3.25f, 4.0f, 3.25f, true},
    };
    for (const Case& c : cases)
    {
        EXPECT_FLOAT_EQ(range->Lerp(c.x), c.lerp) << c.x;
        EXPECT_FLOAT_EQ(range->Clamp(c.x), c.clamp) << c.x;
        EXPECT_EQ(range->Contains(c.x), c.contains) << c.x;
    }
}

// The range itself keeps the elapsed time between calls. Each 0.5 s of a 2 s duration is a quarter
// of the way, hence 2.5 after the first call. Quarters are exact in binary, so whole vectors can
// be compared for equality.
TEST_F(ValueUtilitiesTest, SteppingRunsFromMinToMaxOverTheDurationAndBack)
{
    FloatRange* range = FloatRange::New(2.0f, 4.0f);
    std::vector<float> forward;
    for (int i = 0; i < 5; ++i)
        forward.push_back(FloatRange::Step(range, 1, 0.5f, 2.0f));
    EXPECT_EQ(forward, (std::vector<float>{2.5f, 3.0f, 3.5f, 4.0f, 4.0f}));
    // Elapsed time stops at the duration even though five calls add up to 2.5 s. Without that
    // limit the first step back would still give 4 instead of 3.5.
    EXPECT_FLOAT_EQ(range->elapsed, 2.0f);
    std::vector<float> back;
    for (int i = 0; i < 5; ++i)
        back.push_back(FloatRange::Step(range, -1, 0.5f, 2.0f));
    EXPECT_EQ(back, (std::vector<float>{3.5f, 3.0f, 2.5f, 2.0f, 2.0f}));
    EXPECT_FLOAT_EQ(range->elapsed, 0.0f);
    // No duration: straight to the end the direction leads to, never a division by zero.
    EXPECT_EQ(FloatRange::Step(range, 1, 0.1f, 0.0f), 4.0f);
    EXPECT_EQ(FloatRange::Step(range, -1, 0.1f, 0.0f), 2.0f);
}

// The middle point pulls the curve without lying on it: at 0.5 the weights are 0.25, 0.5 and 0.25,
// which gives (1, 1). At 2 they are 1, -4 and 4, which gives (4, -8), so a caller that wants to
// stay between the ends must limit t itself.
TEST_F(ValueUtilitiesTest, TheCurveRunsThroughItsEndsAndIsNotClamped)
{
    auto* curve = static_cast<Game::QuadraticBezier*>(osk::AllocateObject(Game::QuadraticBezier::GetClass()));
    curve->Ctor(te::Vector3{0, 0, 0}, te::Vector3{1, 2, 0}, te::Vector3{2, 0, 0});
    struct Case
    {
        float t;
        te::Vector3 at;
    } cases[] = {{0.0f, {0, 0, 0}}, {1.0f, {2, 0, 0}}, {0.5f, {1, 1, 0}}, {2.0f, {4, -8, 0}}};
    for (const Case& c : cases)
    {
        const te::Vector3 at = curve->Evaluate(c.t);
        EXPECT_FLOAT_EQ(at.x, c.at.x) << c.t;
        EXPECT_FLOAT_EQ(at.y, c.at.y) << c.t;
    }
}

TEST_F(ValueUtilitiesTest, AnUnseenRendererTakesEveryFifthStepFivefold)
{
    ::GameObject& object = *MakeGameObject("Walker");
    AddComponent(object, "MeshFilter");
    // By its type record, which also links the renderer's class into this executable.
    auto* renderer = Wrap<te::Renderer>(AddComponent(object, TypeOf<::MeshRenderer>()));
    ASSERT_NE(renderer, nullptr);
    // The rest of the test depends on this: the expected pattern holds only for a renderer that is
    // not visible.
    ASSERT_FALSE(te::Renderer::get_isVisible(renderer)); // no camera sees it headless
    auto* throttle = static_cast<Game::VisibilityThrottle*>(osk::AllocateObject(Game::VisibilityThrottle::GetClass()));
    throttle->Ctor(renderer);
    osk::Collect();
    std::vector<float> steps;
    for (int i = 0; i < 11; ++i)
        steps.push_back(throttle->ScaleStep(0.02f));
    // Uses the same float product as the expected step, so the exact comparison holds. One step of
    // 0.1 in five calls covers the same time as five of 0.02, and the very first call already
    // takes one.
    const float big = 5.0f * 0.02f;
    EXPECT_EQ(steps, (std::vector<float>{big, 0, 0, 0, 0, big, 0, 0, 0, 0, big}));
    // A divisor that is not positive takes each step as it comes.
    throttle->divisor = 0;
    EXPECT_FLOAT_EQ(throttle->ScaleStep(0.02f), 0.02f);
    EXPECT_FLOAT_EQ(throttle->ScaleStep(0.02f), 0.02f);
}

TEST_F(ValueUtilitiesTest, BothRotationsTurnPointsCounterClockwiseAndSkipIndicesOutsideTheArray)
{
    using Rotate = osk::Array* (*)(osk::Array*, int32_t, int32_t, te::Vector2, float);
    // Both functions share a signature and must pass the same checks. The points are built anew in
    // each pass because the rotation changes them in place.
    for (Rotate rotate : {Rotate(&Game::PointRotation::RotateRange), Rotate(&Game::PointRotation::RotateRangeTrig)})
    {
        osk::Array* points = ArrayOf(te::Vector2::GetClass(),
                                                std::vector<te::Vector2>{{1, 0}, {3, 1}, {5, 5}});
        // First is raised to 0, so points 0 and 1 turn. A quarter turn counter-clockwise takes (x,
        // y) to (-y, x), so (3, 1) becomes (-1, 3). The array passed in is also the one returned.
        EXPECT_EQ(rotate(points, -4, 1, te::Vector2{0, 0}, 90.0f), points);
        std::vector<te::Vector2> turned = Elements<te::Vector2>(points);
        EXPECT_NEAR(turned[0].x, 0.0f, 1e-5f);
        EXPECT_NEAR(turned[0].y, 1.0f, 1e-5f);
        EXPECT_NEAR(turned[1].x, -1.0f, 1e-5f);
        EXPECT_NEAR(turned[1].y, 3.0f, 1e-5f);
        EXPECT_EQ(turned[2].x, 5.0f); // outside first..last
        // About another pivot, with the range running past the end.
        rotate(points, 2, 9, te::Vector2{4, 5}, 180.0f);
        // Read again because the vector is a copy. Only index 2 of 2..9 exists; its offset (1, 0)
        // from the pivot becomes (-1, 0), which puts it at (3, 5).
        turned = Elements<te::Vector2>(points);
        EXPECT_NEAR(turned[2].x, 3.0f, 1e-5f);
        EXPECT_NEAR(turned[2].y, 5.0f, 1e-5f);
    }
}
} // namespace
