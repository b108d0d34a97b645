/*
 * Moves a tree's wind through time and turns it into shader vectors. SetDirectionAndStrength only
 * records targets and the time span of each change; Advance then works in a fixed order: gust,
 * direction, strength, their clamped sum, phases, outputs. That sum fixes one point at which the
 * curves are read for the whole update. Progress is kept in the state passed in, except for the
 * random generator, which all states share, so the order in which gusting winds are advanced
 * affects their gusts.
 */
#include "Modules/Terrain/Public/TreeWindState.h"
#include <algorithm>
#include <cmath>

// The position in the list is the TreeWindOutput value, so both must be changed together. A
// missing entry would still compile and leave a null pointer at the end.
const char* const kTreeWindOutputNames[kTreeWindOutputCount] = {
    "_ST_WindVector",       "_ST_WindGlobal",           "_ST_WindBranch",      "_ST_WindBranchTwitch",
    "_ST_WindBranchWhip",   "_ST_WindBranchAnchor",     "_ST_WindBranchAdherences", "_ST_WindTurbulences",
    "_ST_WindLeaf1Ripple",  "_ST_WindLeaf1Tumble",      "_ST_WindLeaf1Twitch", "_ST_WindLeaf2Ripple",
    "_ST_WindLeaf2Tumble",  "_ST_WindLeaf2Twitch",      "_ST_WindFrondRipple",
};

namespace
{
struct TreeWindRandomState
{
    uint32_t x, y, z, w;
};
// These words must match the ones in ResetTreeWindRandom, or a reset would not repeat the sequence
// of a fresh process. They must not all be 0, since a xorshift generator never leaves that state.
TreeWindRandomState s_TreeWindRandom = {0u, 1u, 1812433254u, 1900727103u};

// Where a curve is read at a strength: two sample indices and the blend between them.
struct CurvePoint
{
    int first, second;
    float fraction;
};

CurvePoint CurvePointAt(float strength)
{
    // Ten samples span nine intervals: strength 0.5 gives 4.5, so samples 4 and 5 are blended with
    // fraction 0.5.
    const float scaled = 9.0f * strength;
    const int i = static_cast<int>(scaled);
    // From strength 1 on there is no sample i + 1 to read, so both indices stay on the last one.
    if (i >= 9)
        return {9, 9, 0.0f};
    if (i < 0)
        return {0, 0, 0.0f};
    return {i, i + 1, scaled - static_cast<float>(i)};
}

float Sample(const TreeWindCurve& curve, const CurvePoint& at)
{
    return curve[at.first] * (1.0f - at.fraction) + curve[at.second] * at.fraction;
}

// A zero vector stays zero.
Vector3f NormalizeOrZero(const Vector3f& v)
{
    const float length = Magnitude(v);
    return length > 0.0f ? v / length : Vector3f(0.0f, 0.0f, 0.0f);
}

// How far a change from start to end has come at t, clamped to [0, 1]; 1 when it takes no time.
float Progress(double t, double start, double end)
{
    // Also avoids 0 / 0, both for a response time of 0 and for a new state whose start and end are
    // still 0.
    if (start == end)
        return 1.0f;
    return static_cast<float>(std::clamp((t - start) / (end - start), 0.0, 1.0));
}

double Logistic(double x)
{
    // The exponent runs from -6 to 6 as x goes from 0 to 1, so the result runs from about 0.0025
    // through 0.5 to 0.9975 and does not quite reach 0 or 1.
    return 1.0 / (1.0 + std::exp(-(6.0 * x - 6.0 * (1.0 - x))));
}

// Touches only the components that Advance writes too; the others, such as w of the ripples, keep
// what they hold. Scale factors rest at 1 rather than 0.
void WriteRestOutputs(TreeWindState& state)
{
    Vector4f* out = state.outputs;
    out[kTreeWindVector] = Vector4f(1.0f, 0.0f, 0.0f, 0.0f);
    out[kTreeWindGlobal] = Vector4f(0.0f, 0.0f, 1.0f, 1.0f);
    out[kTreeWindBranch] = Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
    out[kTreeWindBranchTwitch] = Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
    out[kTreeWindBranchWhip].x = out[kTreeWindBranchWhip].y = 0.0f;
    out[kTreeWindBranchAnchor] = Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
    out[kTreeWindBranchAdherences].x = out[kTreeWindBranchAdherences].y = out[kTreeWindBranchAdherences].z = 0.0f;
    out[kTreeWindTurbulences].x = out[kTreeWindTurbulences].y = 0.0f;
    for (TreeWindOutput ripple : {kTreeWindLeaf1Ripple, kTreeWindLeaf2Ripple})
    {
        out[ripple].x = 0.0f;
        out[ripple].y = 0.0f;
        out[ripple].z = 1.0f;
    }
    for (TreeWindOutput tumble : {kTreeWindLeaf1Tumble, kTreeWindLeaf2Tumble})
        out[tumble] = Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
    for (TreeWindOutput twitch : {kTreeWindLeaf1Twitch, kTreeWindLeaf2Twitch})
        out[twitch].x = out[twitch].y = out[twitch].z = 0.0f;
    out[kTreeWindFrondRipple] = Vector4f(0.0f, 0.0f, 0.0f, 1.0f);
}

// 10 × throttle / rate, or 0 when the rate is too small to divide by.
float TwitchRate(float throttle, float rate)
{
    return rate < 1.1920929e-7f ? 0.0f : 10.0f * throttle / rate;
}

void WriteLeafOutputs(const TreeWindState& state, const TreeWindLeafParameters& leaf, const CurvePoint& at,
                      int ripplePhase, int tumblePhase, int twitchPhase, float twitchRate, Vector4f& ripple,
                      Vector4f& tumble, Vector4f& twitch)
{
    ripple.x = state.phases[ripplePhase];
    ripple.y = Sample(leaf.rippleCurve, at);
    ripple.z = leaf.rippleScalar;
    tumble = Vector4f(state.phases[tumblePhase], Sample(leaf.tumbleCurves[0], at), Sample(leaf.tumbleCurves[1], at),
                      Sample(leaf.tumbleCurves[2], at));
    // The twitch vector carries its phase in z, unlike ripple and tumble, which carry theirs in x.
    twitch.x = Sample(leaf.twitchCurve, at);
    twitch.y = twitchRate;
    twitch.z = state.phases[twitchPhase];
}
} // namespace

float NextTreeWindRandom()
{
    TreeWindRandomState& s = s_TreeWindRandom;
    // Mixes the oldest word into the newest and shifts the rest along. Each call changes the
    // shared state, so an added or dropped draw alters every later gust.
    const uint32_t t = s.x ^ (s.x << 11);
    s.x = s.y;
    s.y = s.z;
    s.z = s.w;
    s.w = s.w ^ (s.w >> 19) ^ t ^ (t >> 8);
    return static_cast<float>(s.w & 0x7FFFFFu) * 1.1920930e-7f;
}

void ResetTreeWindRandom()
{
    s_TreeWindRandom = {0u, 1u, 1812433254u, 1900727103u};
}

float EvaluateTreeWindCurve(const TreeWindCurve& curve, float strength)
{
    return Sample(curve, CurvePointAt(strength));
}

void SetDirectionAndStrength(TreeWindState& state, const Vector3f& direction, float strength)
{
    // Compared with the target, not the current direction, so a caller may repeat the same wind on
    // every update without restarting the turn.
    if (direction != state.directionTarget)
    {
        const float responseTime = state.params.directionResponse;
        state.directionTarget = direction;
        state.directionChangeStart = state.lastTime;
        // For unit vectors a is 0 for the same direction, 0.5 for a quarter turn and 1 for the
        // opposite one. The turn therefore takes between half and all of the response time.
        const float a = 1.0f - (Dot(state.currentDirection, direction) + 1.0f) * 0.5f;
        state.directionChangeEnd = state.lastTime + (responseTime * a + 0.5f * responseTime * (1.0f - a));
        // Starting from where the wind points now lets a new target interrupt a running turn
        // without a jump.
        state.directionAtStart = state.currentDirection;
        // Opposite directions cancel to a zero vector here; the blend in Advance then keeps the
        // start direction in its first half and the target in its second.
        state.halfwayDirection = NormalizeOrZero((state.currentDirection + direction) / 2.0f);
    }
    if (strength != state.strengthTarget)
    {
        const float responseTime = state.params.strengthResponse;
        state.strengthChangeStart = state.lastTime;
        const float g = std::fabs(strength - state.currentStrength);
        // With a response time of 2, a change of 0.2 takes 2 × 0.2 + 0.5 × 2 × 0.8 = 1.2.
        state.strengthChangeEnd = state.lastTime + (responseTime * g + 0.5f * responseTime * (1.0f - g));
        state.strengthAtStart = state.currentStrength;
        state.strengthTarget = strength;
    }
}

void UpdateGust(TreeWindState& state, double t, double step)
{
    const TreeWindParameters& p = state.params;
    // A gust may follow a finished one or replace one that is holding, but never interrupts a rise
    // or a fall. When this is false, the next condition draws no random number.
    const bool mayStart = t > state.gustFallEnd || (t > state.gustRiseEnd && t < state.gustHoldEnd);
    // The step is on both sides, so it only rules out a start when it is 0. A frequency of 10
    // needs a draw above 0.9.
    if (mayStart && double(p.gustFrequency) * step * 0.01 > (1.0 - double(NextTreeWindRandom())) * step)
    {
        state.gustStart = t;
        state.gustAtStart = state.currentGust;
        double r = NextTreeWindRandom();
        double target = p.gustStrengthMin * r + p.gustStrengthMax * (1.0 - r);
        // Leaves room for the steady strength: at strength 0.7 a drawn target of 0.5 becomes 0.3.
        if (target > 1.0 - state.currentStrength)
            target = 1.0 - state.currentStrength;
        state.gustTarget = target;
        const double a = std::fabs(target - state.currentStrength);
        const double d = p.strengthResponse * a + 0.5 * p.strengthResponse * (1.0 - a);
        // A gust that replaces a stronger one goes down to its target, so it is timed with the
        // fall scalar.
        const double scalar = target > state.currentGust ? p.gustRiseScalar : p.gustFallScalar;
        r = NextTreeWindRandom();
        state.gustRiseEnd = t + scalar * (d * r + 2.0 * d * (1.0 - r));
        r = NextTreeWindRandom();
        state.gustHoldEnd = state.gustRiseEnd + (p.gustDurationMin * r + p.gustDurationMax * (1.0 - r));
        r = NextTreeWindRandom();
        state.gustFallEnd = state.gustHoldEnd + p.gustFallScalar * (2.0 * d * r + 3.0 * d * (1.0 - r));
    }
    // Between the end of the rise and the end of the hold neither branch below applies, and the
    // gust keeps its last value.
    double gust = state.currentGust;
    if (t < state.gustRiseEnd)
    {
        const double x = (t - state.gustStart) / (state.gustRiseEnd - state.gustStart);
        const double q = Logistic(x);
        gust = q * state.gustTarget + (1.0 - q) * state.gustAtStart;
    }
    else if (t > state.gustHoldEnd && state.gustFallEnd > 0.0 && state.gustFallEnd > state.gustHoldEnd)
    {
        const double x = (t - state.gustHoldEnd) / (state.gustFallEnd - state.gustHoldEnd);
        const double q = 0.5 * x + 0.5 * Logistic(x);
        gust = (1.0 - q) * state.gustTarget;
    }
    // After the fall has ended x keeps growing past 1, which makes the gust negative; the clamp
    // turns that into 0 until the next gust.
    state.currentGust = static_cast<float>(std::clamp(gust, 0.0, 1.0));
}

Vector3f ComputeBranchAnchor(const TreeWindState& state)
{
    const TreeWindParameters& p = state.params;
    const Vector3f& d = state.currentDirection;
    const Vector3f a = NormalizeOrZero(Vector3f(d.x, d.y + p.anchorOffset, d.z));
    return Vector3f(p.anchorPosition[0], p.anchorPosition[1], p.anchorPosition[2]) +
           a * (p.anchorScale * p.anchorDistanceScale);
}

void Advance(TreeWindState& state, bool enabled, double t)
{
    // The first update has no earlier time to measure from; a step of 0 keeps the phases from
    // leaping by the absolute time.
    const double step = state.lastTime == -1.0 ? 0.0 : t - state.lastTime;
    state.lastTime = t;
    if (!enabled)
    {
        WriteRestOutputs(state);
        return;
    }
    const TreeWindParameters& p = state.params;
    // Runs before the strength is updated, so the gust is fitted to the strength of the previous
    // update.
    if (state.gustsEnabled)
        UpdateGust(state, t, step);

    const float u = Progress(t, state.directionChangeStart, state.directionChangeEnd);
    // Half linear, half smoothstep: u = 0.25 gives 0.125 + 0.078 = 0.203. The turn goes through
    // the halfway direction, reached at f = 0.5.
    const float f = 0.5f * u + 0.5f * u * u * (3.0f - 2.0f * u);
    const Vector3f blended = f < 0.5f ? Lerp(state.directionAtStart, state.halfwayDirection, 2.0f * f)
                                      : Lerp(state.halfwayDirection, state.directionTarget, 2.0f * (f - 0.5f));
    state.currentDirection = NormalizeOrZero(blended);

    const float v = Progress(t, state.strengthChangeStart, state.strengthChangeEnd);
    const float w = v * v * (3.0f - 2.0f * v);
    state.currentStrength = state.strengthTarget * w + state.strengthAtStart * (1.0f - w);

    const float s = std::clamp(state.currentGust + state.currentStrength, 0.0f, 1.0f);
    const Vector3f& dir = state.currentDirection;
    const float stepF = static_cast<float>(step);
    state.offsets[0] += stepF * (p.phaseScale * (dir.x * s));
    state.offsets[1] += stepF * (p.phaseScale * (dir.y * s));

    const CurvePoint at = CurvePointAt(s);
    for (int k = 0; k < kTreeWindPhaseCount; ++k)
    {
        // Adding rate × step, rather than multiplying the rate by the time, keeps a phase
        // continuous when the strength changes its rate.
        state.phaseIncrements[k] = stepF * Sample(p.phaseRateCurves[k], at);
        state.phases[k] += state.phaseIncrements[k];
    }

    Vector4f* out = state.outputs;
    out[kTreeWindVector] = Vector4f(dir.x, dir.y, dir.z, s);
    out[kTreeWindGlobal] = Vector4f(state.phases[0], Sample(p.globalCurve, at),
                                    p.globalDivisor == 0.0f ? 1.0f : 1.0f / p.globalDivisor, p.globalScalar);
    out[kTreeWindBranch] = Vector4f(state.phases[1], Sample(p.branch1Curve, at), state.phases[2], Sample(p.branch2Curve, at));
    out[kTreeWindBranchTwitch] = Vector4f(p.branch1Twitch[0], p.branch1Twitch[1], p.branch2Twitch[0], p.branch2Twitch[1]);
    out[kTreeWindBranchWhip].x = Sample(p.branch1WhipCurve, at);
    out[kTreeWindBranchWhip].y = Sample(p.branch2WhipCurve, at);

    const Vector3f anchor = ComputeBranchAnchor(state);
    const float anchorLength = Magnitude(anchor);
    if (anchorLength > 0.0f)
        out[kTreeWindBranchAnchor] =
            Vector4f(anchor.x / anchorLength, anchor.y / anchorLength, anchor.z / anchorLength, anchorLength);
    else
        out[kTreeWindBranchAnchor] = Vector4f(0.0f, 0.0f, 0.0f, 0.0f);

    Vector4f& adherences = out[kTreeWindBranchAdherences];
    adherences.x = Sample(p.globalAdherenceCurve, at);
    adherences.y = Sample(p.branch1AdherenceCurve, at) * (p.options[3] != 0 ? p.anchorScale : 1.0f);
    adherences.z = Sample(p.branch2AdherenceCurve, at) * (p.options[9] != 0 ? p.anchorScale : 1.0f);
    out[kTreeWindTurbulences].x = p.branch1Turbulence;
    out[kTreeWindTurbulences].y = p.branch2Turbulence;

    // The twitch rate must be sampled from the curve of the same phase that is passed as twitch
    // phase: 5 for leaf 1, 8 for leaf 2.
    WriteLeafOutputs(state, p.leaf1, at, 3, 4, 5, TwitchRate(p.leaf1.twitchThrottle, Sample(p.phaseRateCurves[5], at)),
                     out[kTreeWindLeaf1Ripple], out[kTreeWindLeaf1Tumble], out[kTreeWindLeaf1Twitch]);
    WriteLeafOutputs(state, p.leaf2, at, 6, 7, 8, TwitchRate(p.leaf2.twitchThrottle, Sample(p.phaseRateCurves[8], at)),
                     out[kTreeWindLeaf2Ripple], out[kTreeWindLeaf2Tumble], out[kTreeWindLeaf2Twitch]);
    out[kTreeWindFrondRipple] = Vector4f(state.phases[9], Sample(p.frondRippleCurve, at), p.frondPair[0], p.frondPair[1]);
}
