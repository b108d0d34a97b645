// The per-update values of an audio source: roll-off gains by mode, distance curves, reverb-zone
// mix, Doppler pitch and velocities.
#include <gtest/gtest.h>
#include <cmath>
#include <limits>
#include "Modules/Audio/AudioSourceCache.h"

namespace
{
// The pairs are added in the order listed, so the tests below list their keys by rising time.
AnimationCurve AudioSourceCacheTestCurve(std::initializer_list<std::pair<float, float>> keys)
{
    AnimationCurve curve;
    for (const auto& [time, value] : keys)
        curve.AddKey(Keyframe(time, value));
    return curve;
}
} // namespace

// Logarithmic rows fit min / (min + scale × (distance − min)): at distance 2 with minimum 1, scale
// 1 gives 1/2 and scale 2 gives 1/3. Inside the minimum distance the gain stays at 1. Linear rows
// fit (max − distance) / (max − min), so 5 of 0 to 10 gives 0.5. Equal limits give 1 even at
// distance 50, and a mode without a rule, here 7, also gives 1.
TEST(AudioSourceCache, RolloffGainsFollowTheirMode)
{
    const AnimationCurve falling = AudioSourceCacheTestCurve({{0.0f, 1.0f}, {1.0f, 0.0f}});
    struct Case
    {
        int mode;
        float distance, minDistance, maxDistance, scale, gain;
    };
    const Case cases[] = {
        {kAudioRolloffLogarithmic, 0.5f, 1.0f, 500.0f, 1.0f, 1.0f},
        {kAudioRolloffLogarithmic, 1.0f, 1.0f, 500.0f, 1.0f, 1.0f},
        {kAudioRolloffLogarithmic, 2.0f, 1.0f, 500.0f, 1.0f, 0.5f},
        {kAudioRolloffLogarithmic, 100.0f, 1.0f, 500.0f, 1.0f, 0.01f},
        {kAudioRolloffLogarithmic, 2.0f, 1.0f, 500.0f, 2.0f, 1.0f / 3.0f},
        {kAudioRolloffLogarithmic, 0.0f, 1.0f, 500.0f, 1.0f, 1.0f}, // no listener: distance 0
        {kAudioRolloffLinear, 5.0f, 0.0f, 10.0f, 1.0f, 0.5f},
        {kAudioRolloffLinear, 50.0f, 3.0f, 3.0f, 1.0f, 1.0f},
        {kAudioRolloffLinear, 20.0f, 0.0f, 10.0f, 1.0f, 0.0f},
        {kAudioRolloffCustom, 50.0f, 1.0f, 100.0f, 1.0f, 0.5f}, // half way down the falling curve
        {kAudioRolloffCustom, 25.0f, 1.0f, 0.0f, 1.0f, 1.0f},
        {7, 25.0f, 1.0f, 100.0f, 1.0f, 1.0f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(c.gain, AudioRolloffGain(c.mode, c.distance, c.minDistance, c.maxDistance, c.scale, falling), 1e-6f)
            << "mode " << c.mode << " at " << c.distance;
}

// The curve is read at distance / maximum, so 50 of 100 reads the ramp at 0.5. A single key wins
// whatever its time, a zero maximum yields the first key instead of dividing by zero, and an empty
// curve yields 0.
TEST(AudioSourceCache, CurvesWithOneKeyOrNoMaximumDistanceGiveTheirFirstValue)
{
    const AnimationCurve single = AudioSourceCacheTestCurve({{0.3f, 0.8f}});
    const AnimationCurve ramp = AudioSourceCacheTestCurve({{0.0f, 0.0f}, {1.0f, 1.0f}});
    EXPECT_EQ(0.8f, AudioSourceCurveValue(single, 50.0f, 100.0f));
    EXPECT_NEAR(0.5f, AudioSourceCurveValue(ramp, 50.0f, 100.0f), 1e-6f);
    EXPECT_EQ(0.0f, AudioSourceCurveValue(ramp, 50.0f, 0.0f));
    EXPECT_EQ(0.0f, AudioSourceCurveValue(AnimationCurve(), 50.0f, 100.0f));
}

TEST(AudioSourceCache, ReverbZoneMixGivesTheRoomLevel)
{
    struct Case
    {
        bool bypass;
        float value, mix;
        int room;
    };
    // Up to 1 the room level fits 2000 × log10(value): 0.5 gives −602 and 1 gives 0. The value 1.1
    // gives 1000, where that formula would give only about 83, so the range above 1 follows its
    // own scale. Inputs are held between 0 and 1.1, and bypass acts like a value of 0.
    const Case cases[] = {{false, 1.1f, 1.1f, 1000},  {false, 2.0f, 1.1f, 1000}, {false, 0.5f, 0.5f, -602},
                          {false, 1.0f, 1.0f, 0},     {false, 0.0f, 0.0f, -10000}, {false, -1.0f, 0.0f, -10000},
                          {true, 0.5f, 0.0f, -10000}};
    for (const Case& c : cases)
    {
        // Neither start value is expected by a row, so an output that is left unwritten fails the
        // check.
        float mix = -1.0f;
        int room = 1;
        AudioReverbZoneMix(c.bypass, c.value, mix, room);
        EXPECT_NEAR(c.mix, mix, 1e-6f) << c.value;
        EXPECT_EQ(c.room, room) << c.value;
    }
}

TEST(AudioSourceCache, DopplerPitchRisesTowardsTheListenerAndFallsAway)
{
    // The source sits on the positive x axis, so a negative x velocity brings it closer. The
    // pitches fit 1 − velocity / 340, with the shift scaled by blend: −34 gives 1.1, or 1.05 at
    // half blend. At 1000 the formula would fall to about −1.94, and the last row wants a floor
    // just above zero.
    const Vector3f fromListener(10.0f, 0.0f, 0.0f);
    struct Case
    {
        float level, blend;
        Vector3f velocity;
        float pitch;
    };
    const Case cases[] = {
        {1.0f, 1.0f, Vector3f(-34.0f, 0.0f, 0.0f), 1.1f}, {1.0f, 1.0f, Vector3f(34.0f, 0.0f, 0.0f), 0.9f},
        {1.0f, 0.5f, Vector3f(-34.0f, 0.0f, 0.0f), 1.05f}, {1.0f, 0.5f, Vector3f(34.0f, 0.0f, 0.0f), 0.95f},
        {0.0f, 1.0f, Vector3f(-34.0f, 0.0f, 0.0f), 1.0f},  {1.0f, 0.0f, Vector3f(-34.0f, 0.0f, 0.0f), 1.0f},
        {1.0f, 1.0f, Vector3f(1000.0f, 0.0f, 0.0f), 0.000001f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(c.pitch, AudioDopplerPitch(c.level, c.blend, 1.0f, fromListener, c.velocity), 1e-5f)
            << c.level << " " << c.blend << " " << c.velocity.x;
    // With no distance there is no direction to measure the velocity along, so the pitch must stay
    // exactly 1.
    EXPECT_EQ(1.0f, AudioDopplerPitch(1.0f, 1.0f, 1.0f, Vector3f(0.0f, 0.0f, 0.0f), Vector3f(5.0f, 0.0f, 0.0f)))
        << "at the listener's place";
}

TEST(AudioSourceCache, AStepOfZeroGivesNoVelocityNotAnInfiniteOne)
{
    const Vector3f a(1.0f, 2.0f, 3.0f), b(2.0f, 2.0f, 3.0f);
    // The step is (1, 0, 0) in 0.02 seconds, hence 50 units per second.
    EXPECT_EQ(Vector3f(50.0f, 0.0f, 0.0f), AudioVelocityFromStep(a, b, 0.02f));
    EXPECT_EQ(Vector3f(0.0f, 0.0f, 0.0f), AudioVelocityFromStep(a, b, 0.0f));
    const Vector3f paused = AudioVelocityFromStep(a, b, 0.0f);
    EXPECT_EQ(1.0f, AudioDopplerPitch(1.0f, 1.0f, 1.0f, Vector3f(10.0f, 0.0f, 0.0f), paused)) << "not NaN";
    // Ordered comparisons with NaN are false, so a guard of the form "step <= 0" would let this
    // value through.
    EXPECT_EQ(Vector3f(0.0f, 0.0f, 0.0f), AudioVelocityFromStep(a, b, std::numeric_limits<float>::quiet_NaN()));
}
