#pragma once
// TreeWindState: the wind simulation of one tree kind. The tree's owner writes the parameters
// (response times, curves sampled at wind strengths 0, 1/9 .. 1, gust settings, the branch
// anchor); each Advance moves the current direction and strength towards their targets, runs
// gusts, integrates ten phases and writes the fifteen four-component vectors that the tree
// shaders read ("_ST_WindVector" .. "_ST_WindFrondRipple", in TreeWindOutput order).
//
//   TreeWindState wind;
//   wind.params.strengthResponse = 2.0f;
//   SetDirectionAndStrength(wind, Vector3f(1, 0, 0), 0.6f);
//   Advance(wind, true, time);
//   const Vector4f& vector = wind.outputs[kTreeWindVector];
//
// Main thread only. Gusts draw from one process-wide generator shared by every tree wind.
#include <cstdint>
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"

inline constexpr int kTreeWindCurveSamples = 10;
inline constexpr int kTreeWindPhaseCount = 10;
typedef float TreeWindCurve[kTreeWindCurveSamples];

enum TreeWindOutput : int
{
    kTreeWindVector = 0,
    kTreeWindGlobal,
    kTreeWindBranch,
    kTreeWindBranchTwitch,
    kTreeWindBranchWhip,
    kTreeWindBranchAnchor,
    kTreeWindBranchAdherences,
    kTreeWindTurbulences,
    kTreeWindLeaf1Ripple,
    kTreeWindLeaf1Tumble,
    kTreeWindLeaf1Twitch,
    kTreeWindLeaf2Ripple,
    kTreeWindLeaf2Tumble,
    kTreeWindLeaf2Twitch,
    kTreeWindFrondRipple,
    kTreeWindOutputCount,
};

// The shader property name of each output.
extern const char* const kTreeWindOutputNames[kTreeWindOutputCount];

struct TreeWindLeafParameters
{
    TreeWindCurve rippleCurve;
    TreeWindCurve tumbleCurves[3];
    TreeWindCurve twitchCurve;
    float twitchThrottle;
    float unused[4];
    float rippleScalar;
};

struct TreeWindParameters
{
    float strengthResponse;      // time to reach a new strength; also the base of gust timing
    float directionResponse;     // time to reach a new direction
    float anchorOffset;          // added to the direction's y before the branch anchor is formed
    float anchorDistanceScale;
    TreeWindCurve phaseRateCurves[kTreeWindPhaseCount];
    float globalDivisor;
    float globalScalar;
    TreeWindCurve globalCurve;
    TreeWindCurve globalAdherenceCurve;
    TreeWindCurve branch1Curve;
    TreeWindCurve branch1AdherenceCurve;
    TreeWindCurve branch1WhipCurve;
    float branch1Turbulence;
    float branch1Twitch[2];
    TreeWindCurve branch2Curve;
    TreeWindCurve branch2AdherenceCurve;
    TreeWindCurve branch2WhipCurve;
    float branch2Turbulence;
    float branch2Twitch[2];
    TreeWindLeafParameters leaf1;
    TreeWindLeafParameters leaf2;
    TreeWindCurve frondRippleCurve;
    float frondPair[2];
    float unused1[4];
    float phaseScale;
    float unused2[5];
    float gustFrequency;
    float gustStrengthMin;
    float gustStrengthMax;
    float gustDurationMin;
    float gustDurationMax;
    float gustRiseScalar;
    float gustFallScalar;
    float anchorPosition[3];
    float anchorScale;
    // Byte 3 set: branch-1 adherence is scaled by the anchor scale; byte 9: branch-2 adherence.
    uint8_t options[12];
    float unused3[4];
};

struct TreeWindState
{
    TreeWindParameters params = {};

    float currentStrength = 0.0f;
    Vector3f currentDirection{1.0f, 0.0f, 0.0f};
    double lastTime = -1.0; // -1 before the first update
    bool gustsEnabled = true;
    float currentGust = 0.0f;
    double gustTarget = 0.0;
    double gustRiseEnd = 0.0;
    double gustFallEnd = 0.0;
    double gustStart = 0.0;
    double gustAtStart = 0.0;
    double gustHoldEnd = 0.0;
    float strengthTarget = 0.0f;
    double strengthChangeStart = 0.0;
    double strengthChangeEnd = 0.0;
    float strengthAtStart = 0.0f;
    Vector3f directionTarget{1.0f, 0.0f, 0.0f};
    Vector3f halfwayDirection{1.0f, 0.0f, 0.0f};
    double directionChangeStart = 0.0;
    double directionChangeEnd = 0.0;
    Vector3f directionAtStart{1.0f, 0.0f, 0.0f};
    float offsets[2] = {0.0f, 0.0f};
    float phaseIncrements[kTreeWindPhaseCount] = {};
    float phases[kTreeWindPhaseCount] = {};
    Vector4f outputs[kTreeWindOutputCount] = {};
};

// Moves the simulation to time t; not enabled, it writes the rest outputs instead.
void Advance(TreeWindState& state, bool enabled, double time);
// New targets from the last update's time on; equal targets leave the change under way alone.
void SetDirectionAndStrength(TreeWindState& state, const Vector3f& direction, float strength);
// Records the time without simulating.
inline void SetLastTime(TreeWindState& state, double time)
{
    state.lastTime = time;
}
void UpdateGust(TreeWindState& state, double time, double step);
Vector3f ComputeBranchAnchor(const TreeWindState& state);
// The value of a curve at a strength: a linear blend of the two samples around 9 × strength.
float EvaluateTreeWindCurve(const TreeWindCurve& curve, float strength);

// The gust generator: xorshift128 from (0, 1, 1812433254, 1900727103), values in [0, 1).
float NextTreeWindRandom();
void ResetTreeWindRandom();
