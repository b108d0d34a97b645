/*
 * Turns the JSON text of a particle system description into settings written straight into a
 * ParticleSystem. The entry function parses the text, refuses unknown top-level names, and then
 * hands each section that is present to the function for that module. Those functions go through
 * one Reader, which treats an absent member as "keep the present value" and passes failures to a
 * shared JsonFieldReader that holds the error text. The first failure ends the reading with false,
 * and by then earlier fields may already be written to the system. Checks that span two sections,
 * and the system's own consistency pass, run last because they need the final values.
 */
#include "DataBuilder/ParticleSystemDescription.h"
#include <algorithm>
#include <limits>
#include <vector>
#include "DataBuilder/JsonCurveKeys.h"
#include "DataBuilder/JsonFieldReader.h"
#include "Modules/ParticleSystem/ParticleSystem.h"

namespace
{
// The most keys a curve's list may hold.
constexpr size_t kMostCurveKeys = 128;
// Limit handed to the curve key reader, and also the bound on both sides of zero for the scalars
// of the custom data vectors.
constexpr double kLargest = 1e7;

using Json = rapidjson::Value;
using Fields = std::initializer_list<const char*>;

// Typed access to optional members for the module functions below. The methods return true when
// the member is absent and false once an error has been reported, so calls can be chained with &&
// or || and stop at the first bad field. The `at` argument is the path of the enclosing object and
// serves the error message alone.
class Reader
{
public:
    Reader(JsonFieldReader& read) : m_Read(read) {}

    // An object member, absent as null; present but not an object refused.
    bool Section(const Json& parent, const std::string& at, const char* name, const Json*& out)
    {
        // Cleared first because the caller uses one pointer for all sections: without this, an
        // absent section would leave the previous section's object in it, and that would be read
        // as the wrong module.
        out = nullptr;
        if (!parent.HasMember(name))
            return true;
        // Reached only when the member exists; RapidJSON's operator[] asserts on a missing name.
        out = &parent[name];
        return m_Read.Object(*out, JsonFieldReader::Join(at, name));
    }

    // Starts from the field's present value, so that an optional member that is absent writes the
    // same number back. The detour through double loses nothing for a float. The limits are
    // inclusive in the callers' sense: they are passed on as the lowest and highest allowed value.
    bool Float(const Json& o, const std::string& at, const char* name, double low, double high, float& out)
    {
        double value = out;
        if (!m_Read.Number(o, at, name, false, low, high, value))
            return false;
        out = float(value);
        return true;
    }
    // The copy in a plain int gives the field reader the type it writes, and the field itself is
    // touched only after the number has been accepted.
    bool Int(const Json& o, const std::string& at, const char* name, int low, int high, int32_t& out)
    {
        int value = out;
        if (!m_Read.Integer(o, at, name, false, low, high, value))
            return false;
        out = value;
        return true;
    }
    bool Bool(const Json& o, const std::string& at, const char* name, bool& out)
    {
        return m_Read.Bool(o, at, name, false, out);
    }
    // Reads a two-number array such as [0, 0.5]. Both numbers share one range, and their order is
    // not compared. An absent member leaves the pair alone; an array of any other length is
    // refused, and so is one with a non-number in it.
    bool Pair(const Json& o, const std::string& at, const char* name, double low, double high, Vector2f& out)
    {
        if (!o.HasMember(name))
            return true;
        const Json& v = o[name];
        const std::string here = JsonFieldReader::Join(at, name);
        if (!v.IsArray() || v.Size() != 2 || !v[0].IsNumber() || !v[1].IsNumber())
            return m_Read.Fail(here, "is not a pair of numbers");
        const double x = v[0].GetDouble(), y = v[1].GetDouble();
        // Written as a negated "is inside" test so that a NaN, for which every comparison is
        // false, would be refused too. The message prints the limits with six decimals, for
        // example "0.000000 to 1.000000".
        if (!(x >= low && x <= high && y >= low && y <= high))
            return m_Read.Fail(here, "is outside " + std::to_string(low) + " to " + std::to_string(high));
        out = Vector2f(float(x), float(y));
        return true;
    }

    // Fills a curve from a key list that must be present, since callers ask for it just when the
    // chosen mode uses that curve. The keys are gathered in a local vector first, so a bad key
    // leaves the old curve untouched.
    bool Keys(const Json& o, const std::string& at, const char* name, AnimationCurve& curve)
    {
        const Json* keys = nullptr;
        if (!m_Read.Array(o, at, name, true, kMostCurveKeys, keys))
            return false;
        std::vector<Keyframe> made;
        if (!ReadCurveKeys(m_Read, *keys, at, name, {0.0, 1.0, kLargest}, kCurveTangentsLinear, made))
            return false;
        curve.Assign(made.data(), made.data() + made.size());
        return true;
    }

    // A curve setting within [low, high] for its scalars.
    bool Curve(const Json& o, const std::string& at, const char* name, double low, double high, MinMaxCurve& curve)
    {
        if (!o.HasMember(name))
            return true;
        const Json& v = o[name];
        const std::string here = JsonFieldReader::Join(at, name);
        // The short form: "startSpeed": 5 means the same as an object in constant mode with scalar
        // 5. The number is fetched again through the field reader so that the range is checked and
        // reported as for other fields.
        if (v.IsNumber())
        {
            double value = 0;
            if (!m_Read.Number(o, at, name, true, low, high, value))
                return false;
            curve.Reset(kMinMaxStateScalar, float(value));
            return true;
        }
        int mode = 0;
        // In the object form the whole setting is replaced, so a scalar left out is 1 and not the
        // value the curve held before. This differs from the plain numeric fields, which keep
        // their present value.
        double scalar = 1.0, minScalar = 1.0;
        if (!m_Read.Object(v, here) ||
            !m_Read.OnlyKnown(v, here, {"minMaxState", "scalar", "minScalar", "maxCurve", "minCurve"}) ||
            !m_Read.Choice(v, here, "minMaxState", true, {"constant", "curve", "twoCurves", "twoConstants"}, "curve mode",
                           mode) ||
            !m_Read.Number(v, here, "scalar", false, low, high, scalar) ||
            !m_Read.Number(v, here, "minScalar", false, low, high, minScalar))
            return false;
        // The position of the chosen name is cast to the enum, so the names above must stay in the
        // enum's order. A new mode has to be added at the matching place in both.
        const MinMaxCurveMode chosen = MinMaxCurveMode(mode);
        const bool usesMax = chosen == kMinMaxStateCurve || chosen == kMinMaxStateTwoCurves;
        // One comparison catches both mistakes, a curve that is missing and a curve that the mode
        // would ignore. With "twoConstants" and a "maxCurve" it compares false with true and fails
        // with the second message.
        if (usesMax != v.HasMember("maxCurve"))
            return m_Read.Fail(JsonFieldReader::Join(here, "maxCurve"),
                               usesMax ? "is missing (the mode takes a curve)" : "is given to a mode without curves");
        if ((chosen == kMinMaxStateTwoCurves) != v.HasMember("minCurve"))
            return m_Read.Fail(JsonFieldReader::Join(here, "minCurve"), chosen == kMinMaxStateTwoCurves
                                                                            ? "is missing (the mode takes two curves)"
                                                                            : "is given to a mode without two curves");
        // Reset comes before the keys are filled in below and takes the mode together with the
        // scalar; the lower scalar is not among its arguments and is set separately.
        curve.Reset(chosen, float(scalar));
        // Without "minScalar" both ends are equal: {"minMaxState": "twoConstants", "scalar": 3}
        // gives 3 to 3 and not 1 to 3.
        curve.minScalar = float(v.HasMember("minScalar") ? minScalar : scalar);
        if (usesMax && !Keys(v, here, "maxCurve", curve.GetMaxCurve().curve))
            return false;
        if (chosen == kMinMaxStateTwoCurves && !Keys(v, here, "minCurve", curve.GetMinCurve().curve))
            return false;
        // Has to stay after both key lists, because the keys were written directly into the curves
        // and anything built from them earlier would not reflect them.
        curve.RebuildOptimized();
        return true;
    }

    // Reads an array of exactly `channels` numbers, each from 0 to 1. Gradient colour keys use
    // three channels and the other colours four. The output is assigned after the last channel has
    // passed, so a failure leaves it as it was.
    bool Color(const Json& v, const std::string& here, int channels, ColorRGBAf& out)
    {
        if (!v.IsArray() || int(v.Size()) != channels)
            return m_Read.Fail(here, "is not a colour of " + std::to_string(channels) + " numbers");
        // The fourth entry stays 1 when three channels are read: [1, 0.5, 0] becomes an opaque
        // colour with alpha 1.
        float c[4] = {0, 0, 0, 1};
        for (int i = 0; i < channels; ++i)
        {
            if (!v[i].IsNumber() || !(v[i].GetDouble() >= 0.0 && v[i].GetDouble() <= 1.0))
                return m_Read.Fail(here, "has a channel that is not a number from 0 to 1");
            c[i] = float(v[i].GetDouble());
        }
        out = ColorRGBAf(c[0], c[1], c[2], c[3]);
        return true;
    }

    // Reads a gradient whose colours and alphas are two separate key lists, each with its own
    // times. Both lists are required, while the mode may be left out and is then "blend".
    // Everything is parsed into local arrays, and the gradient is changed only after the last key
    // has been accepted.
    bool GradientKeys(const Json& g, const std::string& at, Gradient& gradient)
    {
        int mode = 0;
        const Json* colors = nullptr;
        const Json* alphas = nullptr;
        if (!m_Read.Object(g, at) || !m_Read.OnlyKnown(g, at, {"mode", "colorKeys", "alphaKeys"}) ||
            !m_Read.Choice(g, at, "mode", false, {"blend", "fixed"}, "gradient mode", mode) ||
            !m_Read.Array(g, at, "colorKeys", true, 1000, colors) || !m_Read.Array(g, at, "alphaKeys", true, 1000, alphas))
            return false;
        // The limit of 1000 above is deliberately wider than this one, so that a list of nine keys
        // arrives here and gets the message naming the allowed count. The 8 in the text is written
        // out and must be changed along with Gradient::kMaxKeys.
        if (colors->Size() < 2 || colors->Size() > Gradient::kMaxKeys)
            return m_Read.Fail(JsonFieldReader::Join(at, "colorKeys"), "does not hold 2 to 8 keys");
        if (alphas->Size() < 2 || alphas->Size() > Gradient::kMaxKeys)
            return m_Read.Fail(JsonFieldReader::Join(at, "alphaKeys"), "does not hold 2 to 8 keys");
        // Fixed arrays of kMaxKeys entries; the two size checks above are what keeps the loops
        // below inside them.
        GradientColorKey colorKeys[Gradient::kMaxKeys];
        GradientAlphaKey alphaKeys[Gradient::kMaxKeys];
        for (rapidjson::SizeType i = 0; i < colors->Size(); ++i)
        {
            const Json& key = (*colors)[i];
            const std::string here = JsonFieldReader::Element(at, "colorKeys", i);
            double time = 0;
            if (!m_Read.Object(key, here) || !m_Read.OnlyKnown(key, here, {"time", "color"}) ||
                !m_Read.Number(key, here, "time", true, 0.0, 1.0, time))
                return false;
            if (!key.HasMember("color"))
                return m_Read.Fail(JsonFieldReader::Join(here, "color"), "is missing");
            if (!Color(key["color"], JsonFieldReader::Join(here, "color"), 3, colorKeys[i].color))
                return false;
            // Only the time and the three colour channels of a key are read here; opacity over the
            // gradient comes from the alpha list, whose keys may lie at other times.
            colorKeys[i].time = float(time);
        }
        for (rapidjson::SizeType i = 0; i < alphas->Size(); ++i)
        {
            const Json& key = (*alphas)[i];
            const std::string here = JsonFieldReader::Element(at, "alphaKeys", i);
            double time = 0, alpha = 1;
            if (!m_Read.Object(key, here) || !m_Read.OnlyKnown(key, here, {"time", "alpha"}) ||
                !m_Read.Number(key, here, "time", true, 0.0, 1.0, time) ||
                !m_Read.Number(key, here, "alpha", true, 0.0, 1.0, alpha))
                return false;
            alphaKeys[i] = GradientAlphaKey{float(alpha), float(time)};
        }
        // The counts are passed along because the arrays may be only partly filled: with three
        // keys, the entries from index 3 on hold nothing from the description.
        gradient.SetColorKeys(colorKeys, int(colors->Size()));
        gradient.SetAlphaKeys(alphaKeys, int(alphas->Size()));
        gradient.SetMode(mode);
        return true;
    }

    // Reads a colour setting in one of two forms: a plain array of four numbers for a single
    // colour, or an object that names its mode and brings the colours or gradients for it. It is
    // the colour counterpart of Curve and refuses gradients that don't fit the mode in the same
    // way.
    bool ColorSetting(const Json& o, const std::string& at, const char* name, MinMaxGradient& value)
    {
        if (!o.HasMember(name))
            return true;
        const Json& v = o[name];
        const std::string here = JsonFieldReader::Join(at, name);
        if (v.IsArray())
        {
            ColorRGBAf color;
            if (!Color(v, here, 4, color))
                return false;
            value.Reset(kMinMaxGradientColor);
            // Both ends get the colour, so the setting doesn't depend on which of the two is
            // looked at.
            value.minColor = value.maxColor = color;
            return true;
        }
        int mode = 0;
        if (!m_Read.Object(v, here) ||
            !m_Read.OnlyKnown(v, here, {"minMaxState", "minColor", "maxColor", "minGradient", "maxGradient"}) ||
            !m_Read.Choice(v, here, "minMaxState", true, {"color", "gradient", "twoColors", "twoGradients", "randomColor"},
                           "colour mode", mode))
            return false;
        // As with curves, the name's position becomes the enum value, which ties the order of the
        // list above to the enum.
        const MinMaxGradientMode chosen = MinMaxGradientMode(mode);
        // "randomColor" needs a gradient as well, so three of the five modes require
        // "maxGradient", and "twoGradients" alone takes "minGradient" too.
        const bool usesMax = chosen == kMinMaxGradientGradient || chosen == kMinMaxGradientTwoGradients ||
                             chosen == kMinMaxGradientRandomColor;
        if (usesMax != v.HasMember("maxGradient"))
            return m_Read.Fail(JsonFieldReader::Join(here, "maxGradient"),
                               usesMax ? "is missing (the mode takes a gradient)" : "is given to a mode without gradients");
        if ((chosen == kMinMaxGradientTwoGradients) != v.HasMember("minGradient"))
            return m_Read.Fail(JsonFieldReader::Join(here, "minGradient"),
                               chosen == kMinMaxGradientTwoGradients ? "is missing (the mode takes two gradients)"
                                                                     : "is given to a mode without two gradients");
        // Reset must precede the colours and gradients, which are then written into the reset
        // value. A colour that is left out keeps what Reset gave it. Unlike gradients, "minColor"
        // and "maxColor" are accepted in every mode.
        value.Reset(chosen);
        if (v.HasMember("maxColor") && !Color(v["maxColor"], JsonFieldReader::Join(here, "maxColor"), 4, value.maxColor))
            return false;
        if (v.HasMember("minColor") && !Color(v["minColor"], JsonFieldReader::Join(here, "minColor"), 4, value.minColor))
            return false;
        if (usesMax && !GradientKeys(v["maxGradient"], JsonFieldReader::Join(here, "maxGradient"), value.GetMaxGradient()))
            return false;
        if (chosen == kMinMaxGradientTwoGradients &&
            !GradientKeys(v["minGradient"], JsonFieldReader::Join(here, "minGradient"), value.GetMinGradient()))
            return false;
        return true;
    }

    // Held by reference and public: the module functions call it directly for the checks that
    // Reader doesn't wrap, such as unknown names and choices. It must outlive the Reader.
    JsonFieldReader& m_Read;
};

// Reads the settings of the system itself, which live in its read-only state and not in a module.
// The name check stands first in the chain, so a misspelt field is reported before any value is
// written. After that the fields are applied one by one, and the chain ends at the first that is
// refused.
bool ReadMain(Reader& r, const Json& o, ParticleSystemReadOnlyState& s)
{
    const std::string at = "main";
    JsonFieldReader& read = r.m_Read;
    // The seed is unsigned but travels through a signed int, the type the field reader handles.
    // The bits survive the round trip, so a seed that isn't mentioned comes back unchanged.
    int seed = int(s.randomSeed);
    if (!read.OnlyKnown(o, at,
                        {"lengthInSec", "simulationSpeed", "stopAction", "cullingMode", "ringBufferMode",
                         "ringBufferLoopRange", "looping", "prewarm", "playOnAwake", "useUnscaledTime",
                         "autoRandomSeed", "useRigidbodyForVelocity", "startDelay", "moveWithTransform",
                         "scalingMode", "randomSeed"}) ||
        !r.Float(o, at, "lengthInSec", 0.05, 100000.0, s.lengthInSec) ||
        !r.Float(o, at, "simulationSpeed", 0.0, 100.0, s.simulationSpeed) ||
        !r.Int(o, at, "stopAction", 0, 3, s.stopAction) || !r.Int(o, at, "cullingMode", 0, 3, s.cullingMode) ||
        !r.Int(o, at, "ringBufferMode", 0, 2, s.ringBufferMode) ||
        !r.Pair(o, at, "ringBufferLoopRange", 0.0, 1.0, s.ringBufferLoopRange) || !r.Bool(o, at, "looping", s.looping) ||
        !r.Bool(o, at, "prewarm", s.prewarm) || !r.Bool(o, at, "playOnAwake", s.playOnAwake) ||
        !r.Bool(o, at, "useUnscaledTime", s.useUnscaledTime) || !r.Bool(o, at, "autoRandomSeed", s.autoRandomSeed) ||
        !r.Bool(o, at, "useRigidbodyForVelocity", s.useRigidbodyForVelocity) ||
        !r.Curve(o, at, "startDelay", 0.0, 100000.0, s.startDelay) ||
        !r.Int(o, at, "moveWithTransform", 0, 1, s.moveWithTransform) || !r.Int(o, at, "scalingMode", 0, 2, s.scalingMode) ||
        !read.Integer(o, at, "randomSeed", false, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), seed))
        return false;
    // A negative number selects the upper half of the seeds: -1 becomes 4294967295. An
    // "autoRandomSeed" given in the description wins over the rule below, whatever its value.
    s.randomSeed = uint32_t(seed);
    // A fixed seed makes every play the same.
    if (o.HasMember("randomSeed") && !o.HasMember("autoRandomSeed"))
        s.autoRandomSeed = false;
    return true;
}

// One chain of && whose value is the result: the name check, then each field with its range. An
// absent field keeps what the module already holds. The ranges limit the scalars of a curve
// setting; the keys of its curves go through the common limits in Keys.
bool ReadInitial(Reader& r, const Json& o, InitialModule& m)
{
    const std::string at = "InitialModule";
    // Rotations may go either way, so the three rotation curves share this bound on both sides of
    // zero.
    constexpr double kAngle = 1745.3292;
    return r.m_Read.OnlyKnown(o, at,
                              {"enabled", "startLifetime", "startSpeed", "startColor", "startSize", "startSizeY",
                               "startSizeZ", "startRotationX", "startRotationY", "startRotation",
                               "randomizeRotationDirection", "maxNumParticles", "size3D", "rotation3D",
                               "gravityModifier"}) &&
           r.Bool(o, at, "enabled", m.enabled) && r.Curve(o, at, "startLifetime", 0.0001, 100000.0, m.startLifetime) &&
           r.Curve(o, at, "startSpeed", -100000.0, 100000.0, m.startSpeed) &&
           r.ColorSetting(o, at, "startColor", m.startColor) &&
           r.Curve(o, at, "startSize", 0.0, 100000.0, m.startSize) &&
           r.Curve(o, at, "startSizeY", 0.0, 100000.0, m.startSizeY) &&
           r.Curve(o, at, "startSizeZ", 0.0, 100000.0, m.startSizeZ) &&
           r.Curve(o, at, "startRotationX", -kAngle, kAngle, m.startRotationX) &&
           r.Curve(o, at, "startRotationY", -kAngle, kAngle, m.startRotationY) &&
           r.Curve(o, at, "startRotation", -kAngle, kAngle, m.startRotation) &&
           r.Float(o, at, "randomizeRotationDirection", 0.0, 1.0, m.randomizeRotationDirection) &&
           r.Int(o, at, "maxNumParticles", 0, 1000000, m.maxNumParticles) && r.Bool(o, at, "size3D", m.size3D) &&
           r.Bool(o, at, "rotation3D", m.rotation3D) &&
           r.Curve(o, at, "gravityModifier", -100000.0, 100000.0, m.gravityModifier);
}

// Reads the two emission rates and the list of bursts. The bursts sit in a fixed array inside the
// emission data, so the list is limited to kMaxBurstCount before any slot is written.
bool ReadEmission(Reader& r, const Json& o, EmissionModule& m)
{
    const std::string at = "EmissionModule";
    ParticleSystemEmissionData& data = m.GetEmissionData();
    const Json* bursts = nullptr;
    if (!r.m_Read.OnlyKnown(o, at, {"enabled", "rateOverTime", "rateOverDistance", "m_Bursts"}) ||
        !r.Bool(o, at, "enabled", m.enabled) || !r.Curve(o, at, "rateOverTime", 0.0, 10000000.0, data.rateOverTime) ||
        !r.Curve(o, at, "rateOverDistance", 0.0, 10000000.0, data.rateOverDistance) ||
        !r.m_Read.Array(o, at, "m_Bursts", false, ParticleSystemEmissionData::kMaxBurstCount, bursts))
        return false;
    // No list at all keeps the bursts the module has. An empty list is different: it goes on, sets
    // the count to 0 and so removes them.
    if (bursts == nullptr)
        return true;
    data.m_BurstCount = int32_t(bursts->Size());
    for (rapidjson::SizeType i = 0; i < bursts->Size(); ++i)
    {
        const Json& b = (*bursts)[i];
        const std::string here = JsonFieldReader::Element(at, "m_Bursts", i);
        // The slot is filled in place and isn't reset first, so a field that a burst leaves out
        // keeps the value already in that slot. The burst's time is compared with the length of
        // the cycle at the very end of the reading, when that length is final.
        ParticleSystemEmissionBurst& slot = data.m_Bursts[i];
        if (!r.m_Read.Object(b, here) ||
            !r.m_Read.OnlyKnown(b, here, {"time", "countCurve", "cycleCount", "repeatInterval", "probability"}) ||
            !r.Float(b, here, "time", 0.0, 100000.0, slot.time) ||
            !r.Curve(b, here, "countCurve", 0.0, 100000.0, slot.countCurve) ||
            !r.Int(b, here, "cycleCount", 0, 1000000, slot.cycleCount) ||
            !r.Float(b, here, "repeatInterval", 0.01, 100000.0, slot.repeatInterval) ||
            !r.Float(b, here, "probability", 0.0, 1.0, slot.probability))
            return false;
    }
    return true;
}

// Reads the texture sheet settings. "mode" has the range 0 to 0, so the field may be written but
// takes no other value. The scalars of the two frame curves stop at 0.9999, just short of 1.
bool ReadTextureSheet(Reader& r, const Json& o, UVModule& m)
{
    const std::string at = "UVModule";
    if (!r.m_Read.OnlyKnown(o, at,
                            {"enabled", "mode", "timeMode", "fps", "frameOverTime", "startFrame", "speedRange",
                             "tilesX", "tilesY", "animationType", "rowIndex", "cycles", "uvChannelMask", "rowMode",
                             "flipU", "flipV"}) ||
        !r.Bool(o, at, "enabled", m.enabled) || !r.Int(o, at, "mode", 0, 0, m.mode) ||
        !r.Int(o, at, "timeMode", 0, 2, m.timeMode) || !r.Float(o, at, "fps", 0.0001, 100000.0, m.fps) ||
        !r.Curve(o, at, "frameOverTime", 0.0, 0.9999, m.frameOverTime) ||
        !r.Curve(o, at, "startFrame", 0.0, 0.9999, m.startFrame) ||
        !r.Pair(o, at, "speedRange", 0.0, 100000.0, m.speedRange) || !r.Int(o, at, "tilesX", 1, 1023, m.tilesX) ||
        !r.Int(o, at, "tilesY", 1, 511, m.tilesY) || !r.Int(o, at, "animationType", 0, 1, m.animationType) ||
        !r.Int(o, at, "rowIndex", 0, 510, m.rowIndex) || !r.Float(o, at, "cycles", 0.0001, 100000.0, m.cycles) ||
        !r.Int(o, at, "uvChannelMask", -1, 63, m.uvChannelMask) || !r.Int(o, at, "rowMode", 0, 2, m.rowMode) ||
        !r.Float(o, at, "flipU", 0.0, 1.0, m.flipU) || !r.Float(o, at, "flipV", 0.0, 1.0, m.flipV))
        return false;
    // Needs both fields, so it follows the chain and compares final values, including a tile count
    // the description didn't mention. Rows count from 0: with "tilesY" 4 the rows 0 to 3 pass and
    // 4 is refused. It applies even when the module is disabled.
    if (m.rowIndex >= m.tilesY)
        return r.m_Read.Fail("UVModule.rowIndex", "is not a row of the " + std::to_string(m.tilesY) + " rows");
    return true;
}
// The over-lifetime and by-speed modules: every field under its stored name.
bool ReadColor(Reader& r, const Json& o, ColorModule& m)
{
    const std::string at = "ColorModule";
    return r.m_Read.OnlyKnown(o, at, {"enabled", "gradient"}) && r.Bool(o, at, "enabled", m.enabled) &&
           r.ColorSetting(o, at, "gradient", m.gradient);
}

// "range" is a pair of speeds, both from 0 to 100000; as for other pairs, leaving it out keeps the
// present range.
bool ReadColorBySpeed(Reader& r, const Json& o, ColorBySpeedModule& m)
{
    const std::string at = "ColorBySpeedModule";
    return r.m_Read.OnlyKnown(o, at, {"enabled", "gradient", "range"}) && r.Bool(o, at, "enabled", m.enabled) &&
           r.ColorSetting(o, at, "gradient", m.gradient) && r.Pair(o, at, "range", 0.0, 100000.0, m.range);
}

// The limits for speed and drag can't be negative here, unlike the signed curves of the force and
// velocity modules, and "dampen" is a fraction from 0 to 1.
bool ReadClampVelocity(Reader& r, const Json& o, ClampVelocityModule& m)
{
    const std::string at = "ClampVelocityModule";
    return r.m_Read.OnlyKnown(o, at,
                              {"enabled", "x", "y", "z", "magnitude", "drag", "inWorldSpace", "separateAxis",
                               "multiplyDragByParticleSize", "multiplyDragByParticleVelocity", "dampen"}) &&
           r.Bool(o, at, "enabled", m.enabled) && r.Curve(o, at, "x", 0.0, 100000.0, m.x) &&
           r.Curve(o, at, "y", 0.0, 100000.0, m.y) && r.Curve(o, at, "z", 0.0, 100000.0, m.z) &&
           r.Curve(o, at, "magnitude", 0.0, 100000.0, m.magnitude) && r.Curve(o, at, "drag", 0.0, 100000.0, m.drag) &&
           r.Bool(o, at, "inWorldSpace", m.inWorldSpace) && r.Bool(o, at, "separateAxis", m.separateAxis) &&
           r.Bool(o, at, "multiplyDragByParticleSize", m.multiplyDragByParticleSize) &&
           r.Bool(o, at, "multiplyDragByParticleVelocity", m.multiplyDragByParticleVelocity) &&
           r.Float(o, at, "dampen", 0.0, 1.0, m.dampen);
}

// The two names keep their "m_" because that is how these fields are stored; "mode" or "curve"
// would be refused as unknown.
bool ReadInheritVelocity(Reader& r, const Json& o, InheritVelocityModule& m)
{
    const std::string at = "InheritVelocityModule";
    return r.m_Read.OnlyKnown(o, at, {"enabled", "m_Mode", "m_Curve"}) && r.Bool(o, at, "enabled", m.enabled) &&
           r.Int(o, at, "m_Mode", 0, 1, m.m_Mode) && r.Curve(o, at, "m_Curve", -100000.0, 100000.0, m.m_Curve);
}

// Three curves of one vector: x, y and z (or curve, y, z) must share one mode.
bool SameMode(Reader& r, const std::string& at, const char* names, const MinMaxCurve& a, const MinMaxCurve& b,
              const MinMaxCurve& c)
{
    // Two comparisons are enough, since b and c both equal to a are equal to each other. The modes
    // are those of the fields after reading, not of the JSON: a description that makes x a curve
    // and leaves out y and z fails if those two are still constants.
    if (a.GetMode() == b.GetMode() && a.GetMode() == c.GetMode())
        return true;
    return r.m_Read.Fail(at, std::string("has ") + names + " in different modes");
}

// The first axis is stored as "curve", next to "y" and "z"; a member called "x" is refused.
bool ReadSize(Reader& r, const Json& o, SizeModule& m)
{
    const std::string at = "SizeModule";
    return r.m_Read.OnlyKnown(o, at, {"enabled", "curve", "y", "z", "separateAxes"}) &&
           r.Bool(o, at, "enabled", m.enabled) && r.Curve(o, at, "curve", -100000.0, 100000.0, m.curve) &&
           r.Curve(o, at, "y", -100000.0, 100000.0, m.y) && r.Curve(o, at, "z", -100000.0, 100000.0, m.z) &&
           r.Bool(o, at, "separateAxes", m.separateAxes);
}

// The same curves as in the size module, with a pair of speeds in addition. The curves' scalars
// may be negative, the speeds may not.
bool ReadSizeBySpeed(Reader& r, const Json& o, SizeBySpeedModule& m)
{
    const std::string at = "SizeBySpeedModule";
    return r.m_Read.OnlyKnown(o, at, {"enabled", "curve", "y", "z", "range", "separateAxes"}) &&
           r.Bool(o, at, "enabled", m.enabled) && r.Curve(o, at, "curve", -100000.0, 100000.0, m.curve) &&
           r.Curve(o, at, "y", -100000.0, 100000.0, m.y) && r.Curve(o, at, "z", -100000.0, 100000.0, m.z) &&
           r.Pair(o, at, "range", 0.0, 100000.0, m.range) && r.Bool(o, at, "separateAxes", m.separateAxes);
}

// Here "curve" stands beside "x" and "y", so the field without an axis letter is not the same axis
// as in the size modules.
bool ReadRotation(Reader& r, const Json& o, RotationModule& m)
{
    const std::string at = "RotationModule";
    return r.m_Read.OnlyKnown(o, at, {"enabled", "x", "y", "curve", "separateAxes"}) &&
           r.Bool(o, at, "enabled", m.enabled) && r.Curve(o, at, "x", -100000.0, 100000.0, m.x) &&
           r.Curve(o, at, "y", -100000.0, 100000.0, m.y) && r.Curve(o, at, "curve", -100000.0, 100000.0, m.curve) &&
           r.Bool(o, at, "separateAxes", m.separateAxes);
}

// Follows the rotation module's names and adds the speed range. Nothing is carried over between
// the two modules: each is read from its own section into its own object.
bool ReadRotationBySpeed(Reader& r, const Json& o, RotationBySpeedModule& m)
{
    const std::string at = "RotationBySpeedModule";
    return r.m_Read.OnlyKnown(o, at, {"enabled", "x", "y", "curve", "range", "separateAxes"}) &&
           r.Bool(o, at, "enabled", m.enabled) && r.Curve(o, at, "x", -100000.0, 100000.0, m.x) &&
           r.Curve(o, at, "y", -100000.0, 100000.0, m.y) && r.Curve(o, at, "curve", -100000.0, 100000.0, m.curve) &&
           r.Pair(o, at, "range", 0.0, 100000.0, m.range) && r.Bool(o, at, "separateAxes", m.separateAxes);
}

// SameMode is the last link of the chain because it looks at the curves in the module, which must
// all have been read by then.
bool ReadForce(Reader& r, const Json& o, ForceModule& m)
{
    const std::string at = "ForceModule";
    return r.m_Read.OnlyKnown(o, at, {"enabled", "x", "y", "z", "inWorldSpace", "randomizePerFrame"}) &&
           r.Bool(o, at, "enabled", m.enabled) && r.Curve(o, at, "x", -100000.0, 100000.0, m.x) &&
           r.Curve(o, at, "y", -100000.0, 100000.0, m.y) && r.Curve(o, at, "z", -100000.0, 100000.0, m.z) &&
           r.Bool(o, at, "inWorldSpace", m.inWorldSpace) && r.Bool(o, at, "randomizePerFrame", m.randomizePerFrame) &&
           SameMode(r, at, "x, y and z", m.x, m.y, m.z);
}

// Reads eleven curves with one common range, then checks three groups of three for a shared mode.
// "radial" and "speedModifier" belong to no group and may each have a mode of their own.
bool ReadVelocity(Reader& r, const Json& o, VelocityModule& m)
{
    const std::string at = "VelocityModule";
    if (!r.m_Read.OnlyKnown(o, at,
                            {"enabled", "x", "y", "z", "orbitalX", "orbitalY", "orbitalZ", "orbitalOffsetX",
                             "orbitalOffsetY", "orbitalOffsetZ", "radial", "speedModifier", "inWorldSpace"}) ||
        !r.Bool(o, at, "enabled", m.enabled) || !r.Bool(o, at, "inWorldSpace", m.inWorldSpace))
        return false;
    // Pairs each stored name with the field it fills. A curve added to the module needs an entry
    // here and its name in the list above: without the name it is refused, without the entry it is
    // accepted but not read.
    const std::pair<const char*, MinMaxCurve*> curves[] = {
        {"x", &m.x}, {"y", &m.y}, {"z", &m.z}, {"orbitalX", &m.orbitalX}, {"orbitalY", &m.orbitalY},
        {"orbitalZ", &m.orbitalZ}, {"orbitalOffsetX", &m.orbitalOffsetX}, {"orbitalOffsetY", &m.orbitalOffsetY},
        {"orbitalOffsetZ", &m.orbitalOffsetZ}, {"radial", &m.radial}, {"speedModifier", &m.speedModifier}};
    for (const auto& [name, curve] : curves)
        if (!r.Curve(o, at, name, -100000.0, 100000.0, *curve))
            return false;
    // Runs after the loop, so the order of the members in the JSON doesn't matter. The first group
    // that differs is the one reported.
    return SameMode(r, at, "x, y and z", m.x, m.y, m.z) &&
           SameMode(r, at, "orbitalX, orbitalY and orbitalZ", m.orbitalX, m.orbitalY, m.orbitalZ) &&
           SameMode(r, at, "orbitalOffsetX, orbitalOffsetY and orbitalOffsetZ", m.orbitalOffsetX, m.orbitalOffsetY,
                    m.orbitalOffsetZ);
}

// Reads two sets of custom data whose field names end in the number of the set. The names are
// composed in the same way twice, first for the check of unknown members and then for the reading,
// and the two places must stay in step.
bool ReadCustomData(Reader& r, const Json& o, CustomDataModule& m)
{
    const std::string at = "CustomDataModule";
    std::vector<std::string> names = {"enabled"};
    for (int s = 0; s < 2; ++s)
    {
        const std::string n = std::to_string(s);
        // For set 0 this gives mode0, vectorComponentCount0 and color0, and the loop adds
        // vector0_0 to vector0_3. With "enabled" and the seven names of set 1 there are fifteen in
        // all.
        names.insert(names.end(), {"mode" + n, "vectorComponentCount" + n, "color" + n});
        for (int c = 0; c < 4; ++c)
            names.push_back("vector" + n + "_" + std::to_string(c));
    }
    // Does the work of OnlyKnown for names that are put together at run time instead of being
    // written out as a list of literals.
    for (const auto& member : o.GetObject())
        if (std::find(names.begin(), names.end(), member.name.GetString()) == names.end())
            return r.m_Read.Fail(JsonFieldReader::Join(at, member.name.GetString()), "is not a field of this module");
    if (!r.Bool(o, at, "enabled", m.enabled))
        return false;
    for (int s = 0; s < 2; ++s)
    {
        const std::string n = std::to_string(s);
        // The strings behind c_str() are temporaries that live until the end of the whole
        // condition, so the pointers are valid during the calls. They must not be kept longer.
        if (!r.Int(o, at, ("mode" + n).c_str(), 0, 2, m.mode[s]) ||
            !r.Int(o, at, ("vectorComponentCount" + n).c_str(), 1, 4, m.vectorComponentCount[s]) ||
            !r.ColorSetting(o, at, ("color" + n).c_str(), m.color[s]))
            return false;
        // All four components are read whatever the component count says, so a component beyond
        // the count is still checked and stored.
        for (int c = 0; c < 4; ++c)
            if (!r.Curve(o, at, ("vector" + n + "_" + std::to_string(c)).c_str(), -kLargest, kLargest, m.vector[s][c]))
                return false;
    }
    return true;
}

// Reads the noise settings. The amounts, strengths and remap curves are signed and share one
// limit, while "frequency" must be above zero. "octaves" runs from 1 to 4, so there is at least
// one.
bool ReadNoise(Reader& r, const Json& o, NoiseModule& m)
{
    const std::string at = "NoiseModule";
    constexpr double kLimit = 100000.0;
    return r.m_Read.OnlyKnown(o, at,
                              {"enabled", "strength", "strengthY", "strengthZ", "separateAxes", "frequency", "damping",
                               "octaves", "octaveMultiplier", "octaveScale", "quality", "scrollSpeed", "remap",
                               "remapY", "remapZ", "remapEnabled", "positionAmount", "rotationAmount",
                               "sizeAmount"}) &&
           r.Bool(o, at, "enabled", m.enabled) && r.Curve(o, at, "strength", -kLimit, kLimit, m.strength) &&
           r.Curve(o, at, "strengthY", -kLimit, kLimit, m.strengthY) &&
           r.Curve(o, at, "strengthZ", -kLimit, kLimit, m.strengthZ) && r.Bool(o, at, "separateAxes", m.separateAxes) &&
           r.Float(o, at, "frequency", 0.0001, kLimit, m.frequency) && r.Bool(o, at, "damping", m.damping) &&
           r.Int(o, at, "octaves", 1, 4, m.octaves) && r.Float(o, at, "octaveMultiplier", 0.0, 1.0, m.octaveMultiplier) &&
           r.Float(o, at, "octaveScale", 1.0, 4.0, m.octaveScale) && r.Int(o, at, "quality", 0, 2, m.quality) &&
           r.Curve(o, at, "scrollSpeed", -kLimit, kLimit, m.scrollSpeed) &&
           r.Curve(o, at, "remap", -kLimit, kLimit, m.remap) && r.Curve(o, at, "remapY", -kLimit, kLimit, m.remapY) &&
           r.Curve(o, at, "remapZ", -kLimit, kLimit, m.remapZ) && r.Bool(o, at, "remapEnabled", m.remapEnabled) &&
           r.Curve(o, at, "positionAmount", -kLimit, kLimit, m.positionAmount) &&
           r.Curve(o, at, "rotationAmount", -kLimit, kLimit, m.rotationAmount) &&
           r.Curve(o, at, "sizeAmount", -kLimit, kLimit, m.sizeAmount);
}

// Force fields are placed by code, never by content: a description names the layers whose
// fields it takes, not fields.
bool ReadExternalForces(Reader& r, const Json& o, ExternalForcesModule& m)
{
    const std::string at = "ExternalForcesModule";
    // The mask is handled as a signed int like the random seed. Each bit stands for one layer:
    // bits 0 and 3 make 1 + 8 = 9, and -1 sets all 32 bits.
    int mask = int(m.influenceMask.m_Bits);
    if (!r.m_Read.OnlyKnown(o, at, {"enabled", "multiplierCurve", "influenceFilter", "influenceMask"}) ||
        !r.Bool(o, at, "enabled", m.enabled) || !r.Curve(o, at, "multiplierCurve", 0.0, 100000.0, m.multiplierCurve) ||
        !r.Int(o, at, "influenceFilter", 0, 2, m.influenceFilter) ||
        !r.m_Read.Integer(o, at, "influenceMask", false, std::numeric_limits<int>::min(),
                          std::numeric_limits<int>::max(), mask))
        return false;
    m.influenceMask.m_Bits = uint32_t(mask);
    return true;
}

// Reads the collision settings. Type, mode and quality are given as words, the other settings as
// numbers, switches, curves and a layer mask. "m_Dampen", "m_Bounce" and "m_EnergyLossOnCollision"
// are written with their prefix, as stored.
bool ReadCollision(Reader& r, const Json& o, CollisionModule& m)
{
    const std::string at = "CollisionModule";
    JsonFieldReader& read = r.m_Read;
    // Local copies start from the module's values, so a choice that is left out writes the old
    // value back. They also mean that these three and the mask change only when the whole section
    // is valid, while the remaining fields are written as they are read.
    int type = m.type, mode = m.collisionMode, quality = m.quality;
    int mask = int(m.collidesWith.m_Bits);
    if (!read.OnlyKnown(o, at,
                        {"enabled", "type", "collisionMode", "colliderForce", "multiplyColliderForceByCollisionAngle",
                         "multiplyColliderForceByParticleSpeed", "multiplyColliderForceByParticleSize", "m_Dampen",
                         "m_Bounce", "m_EnergyLossOnCollision", "minKillSpeed", "maxKillSpeed", "radiusScale",
                         "collidesWithDynamic", "maxCollisionShapes", "interiorCollisions", "collidesWith", "quality",
                         "voxelSize", "collisionMessages"}) ||
        !r.Bool(o, at, "enabled", m.enabled) ||
        !read.Choice(o, at, "type", false, {"planes", "world"}, "collision type", type) ||
        !read.Choice(o, at, "collisionMode", false, {"3D", "2D"}, "collision mode", mode) ||
        !r.Float(o, at, "colliderForce", 0.0, 100000.0, m.colliderForce) ||
        !r.Bool(o, at, "multiplyColliderForceByCollisionAngle", m.multiplyColliderForceByCollisionAngle) ||
        !r.Bool(o, at, "multiplyColliderForceByParticleSpeed", m.multiplyColliderForceByParticleSpeed) ||
        !r.Bool(o, at, "multiplyColliderForceByParticleSize", m.multiplyColliderForceByParticleSize) ||
        !r.Curve(o, at, "m_Dampen", 0.0, 1.0, m.m_Dampen) || !r.Curve(o, at, "m_Bounce", 0.0, 2.0, m.m_Bounce) ||
        !r.Curve(o, at, "m_EnergyLossOnCollision", 0.0, 1.0, m.m_EnergyLossOnCollision) ||
        !r.Float(o, at, "minKillSpeed", 0.0, 100000.0, m.minKillSpeed) ||
        !r.Float(o, at, "maxKillSpeed", 0.0, 100000.0, m.maxKillSpeed) ||
        !r.Float(o, at, "radiusScale", 0.0001, 100000.0, m.radiusScale) ||
        !r.Bool(o, at, "collidesWithDynamic", m.collidesWithDynamic) ||
        !r.Int(o, at, "maxCollisionShapes", 0, 1000000, m.maxCollisionShapes) ||
        !r.Bool(o, at, "interiorCollisions", m.interiorCollisions) ||
        !read.Integer(o, at, "collidesWith", false, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(),
                      mask) ||
        !read.Choice(o, at, "quality", false, {"high", "medium", "low"}, "collision quality", quality) ||
        !r.Float(o, at, "voxelSize", 0.0001, 100000.0, m.voxelSize) ||
        !r.Bool(o, at, "collisionMessages", m.collisionMessages))
        return false;
    // The numbers are positions in the lists of names above, so "planes" is 0 and "world" is 1.
    // Reordering a list would change what a description means.
    m.type = type;
    m.collisionMode = mode;
    m.quality = quality;
    m.collidesWith.m_Bits = uint32_t(mask);
    return true;
}

// Reads one action for each of four trigger events. The action is stored as its position in the
// common list: "ignore" 0, "kill" 1, "callback" 2.
bool ReadTrigger(Reader& r, const Json& o, TriggerModule& m)
{
    const std::string at = "TriggerModule";
    JsonFieldReader& read = r.m_Read;
    // A named list is used so that the four events can't drift apart. Its array of pointers lives
    // as long as this variable, which covers all four calls.
    const std::initializer_list<const char*> actions = {"ignore", "kill", "callback"};
    int inside = m.inside, outside = m.outside, enter = m.enter, exit = m.exit;
    if (!read.OnlyKnown(o, at, {"enabled", "inside", "outside", "enter", "exit", "radiusScale"}) ||
        !r.Bool(o, at, "enabled", m.enabled) || !read.Choice(o, at, "inside", false, actions, "trigger action", inside) ||
        !read.Choice(o, at, "outside", false, actions, "trigger action", outside) ||
        !read.Choice(o, at, "enter", false, actions, "trigger action", enter) ||
        !read.Choice(o, at, "exit", false, actions, "trigger action", exit) ||
        !r.Float(o, at, "radiusScale", 0.0001, 100000.0, m.radiusScale))
        return false;
    m.inside = inside;
    m.outside = outside;
    m.enter = enter;
    m.exit = exit;
    return true;
}

// Reads the trail settings. "ratio" and the scalars of "lifetime" are fractions from 0 to 1, and
// "ribbonCount" starts at 1, so zero ribbons can't be described.
bool ReadTrail(Reader& r, const Json& o, TrailModule& m)
{
    const std::string at = "TrailModule";
    JsonFieldReader& read = r.m_Read;
    // Copied out and written back after the chain, as for the collision choices, so a failure in a
    // later field leaves both modes as they were.
    int mode = m.mode, textureMode = m.textureMode;
    if (!read.OnlyKnown(o, at,
                        {"enabled", "mode", "ratio", "lifetime", "minVertexDistance", "textureMode", "ribbonCount",
                         "shadowBias", "worldSpace", "dieWithParticles", "sizeAffectsWidth", "sizeAffectsLifetime",
                         "inheritParticleColor", "generateLightingData", "splitSubEmitterRibbons",
                         "attachRibbonsToTransform", "colorOverLifetime", "widthOverTrail", "colorOverTrail"}) ||
        !r.Bool(o, at, "enabled", m.enabled) ||
        !read.Choice(o, at, "mode", false, {"particles", "ribbon"}, "trail mode", mode) ||
        !r.Float(o, at, "ratio", 0.0, 1.0, m.ratio) || !r.Curve(o, at, "lifetime", 0.0, 1.0, m.lifetime) ||
        !r.Float(o, at, "minVertexDistance", 0.0, 100000.0, m.minVertexDistance) ||
        !read.Choice(o, at, "textureMode", false, {"stretch", "tile", "distributePerSegment", "repeatPerSegment"},
                     "trail texture mode", textureMode) ||
        !r.Int(o, at, "ribbonCount", 1, 100000, m.ribbonCount) ||
        !r.Float(o, at, "shadowBias", 0.0, 100000.0, m.shadowBias) || !r.Bool(o, at, "worldSpace", m.worldSpace) ||
        !r.Bool(o, at, "dieWithParticles", m.dieWithParticles) ||
        !r.Bool(o, at, "sizeAffectsWidth", m.sizeAffectsWidth) ||
        !r.Bool(o, at, "sizeAffectsLifetime", m.sizeAffectsLifetime) ||
        !r.Bool(o, at, "inheritParticleColor", m.inheritParticleColor) ||
        !r.Bool(o, at, "generateLightingData", m.generateLightingData) ||
        !r.Bool(o, at, "splitSubEmitterRibbons", m.splitSubEmitterRibbons) ||
        !r.Bool(o, at, "attachRibbonsToTransform", m.attachRibbonsToTransform) ||
        !r.ColorSetting(o, at, "colorOverLifetime", m.colorOverLifetime) ||
        !r.Curve(o, at, "widthOverTrail", 0.0, 100000.0, m.widthOverTrail) ||
        !r.ColorSetting(o, at, "colorOverTrail", m.colorOverTrail))
        return false;
    m.mode = mode;
    m.textureMode = textureMode;
    return true;
}

// The entries; each emitter is a name the caller resolves (a child of the prefab).
bool ReadSubEmitters(Reader& r, const Json& o, SubModule& m, std::vector<std::string>& emitters)
{
    const std::string at = "SubModule";
    JsonFieldReader& read = r.m_Read;
    const Json* list = nullptr;
    if (!read.OnlyKnown(o, at, {"enabled", "subEmitters"}) || !r.Bool(o, at, "enabled", m.enabled) ||
        !read.Array(o, at, "subEmitters", false, 64, list))
        return false;
    // Without a list the module keeps its entries and the caller's names are not touched. An empty
    // list goes on and clears both.
    if (list == nullptr)
        return true;
    // A list replaces the old entries instead of adding to them. From here on the two vectors grow
    // together, so the name at an index belongs to the entry at the same index; the caller relies
    // on that to connect them.
    m.subEmitters.clear();
    emitters.clear();
    // The position of a name is the number of its bit in `properties`, so the order is part of the
    // format: color 1, size 2, rotation 4, lifetime 8, duration 16.
    static const char* const kInherited[] = {"color", "size", "rotation", "lifetime", "duration"};
    for (rapidjson::SizeType i = 0; i < list->Size(); ++i)
    {
        const Json& e = (*list)[i];
        const std::string here = JsonFieldReader::Element(at, "subEmitters", i);
        SubEmitterData data;
        std::string emitter;
        int type = 0;
        const Json* inherit = nullptr;
        if (!read.Object(e, here) || !read.OnlyKnown(e, here, {"emitter", "type", "inherit", "emitProbability"}) ||
            !read.String(e, here, "emitter", true, emitter) ||
            !read.Choice(e, here, "type", true, {"birth", "collision", "death", "trigger", "manual"},
                         "sub-emitter type", type) ||
            !read.Array(e, here, "inherit", false, 5, inherit) ||
            !r.Float(e, here, "emitProbability", 0.0, 1.0, data.emitProbability))
            return false;
        // The field reader accepts an empty string for a required member, so an entry that names
        // no emitter has to be refused here.
        if (emitter.empty())
            return read.Fail(JsonFieldReader::Join(here, "emitter"), "is empty");
        data.type = type;
        // The null test covers an entry without "inherit", which adds no bits.
        for (rapidjson::SizeType k = 0; inherit != nullptr && k < inherit->Size(); ++k)
        {
            const Json& flag = (*inherit)[k];
            // Stays -1 for a word that isn't in the list and for an element that isn't a string;
            // both are then refused. The type is tested before GetString, which RapidJSON allows
            // on strings only.
            int bit = -1;
            for (int b = 0; b < 5; ++b)
                if (flag.IsString() && std::string(flag.GetString()) == kInherited[b])
                    bit = b;
            if (bit < 0)
                return read.Fail(JsonFieldReader::Element(here, "inherit", k),
                                 "is not one of color, size, rotation, lifetime, duration");
            // Bits are combined with OR, so ["color", "rotation"] adds 1 and 4, making 5, and a
            // word given twice changes nothing.
            data.properties |= 1 << bit;
        }
        // Both vectors get their element after the entry has passed all its checks, which keeps
        // them equal in length even when a later entry fails.
        m.subEmitters.push_back(data);
        emitters.push_back(emitter);
    }
    return true;
}
} // namespace

// The form without sub-emitter names. They are still read and checked, and the entries still reach
// the system, but the names are dropped with the local vector.
bool ReadParticleSystemDescription(const std::string& text, const std::string& shown, const std::string& fallbackName,
                                   ParticleSystem& system, std::string& name, std::string& error)
{
    std::vector<std::string> subEmitters;
    return ReadParticleSystemDescription(text, shown, fallbackName, system, name, subEmitters, error);
}

bool ReadParticleSystemDescription(const std::string& text, const std::string& shown, const std::string& fallbackName,
                                   ParticleSystem& system, std::string& name, std::vector<std::string>& subEmitters,
                                   std::string& error)
{
    subEmitters.clear();
    rapidjson::Document document;
    // The iterative flag keeps RapidJSON from recursing for nested values, so deeply nested text
    // can't exhaust the call stack. The length is passed, so the text needn't end in a zero.
    document.Parse<rapidjson::kParseIterativeFlag>(text.data(), text.size());
    if (document.HasParseError())
    {
        error = "'" + shown + "' is not JSON: " + rapidjson::GetParseError_En(document.GetParseError()) +
                " at offset " + std::to_string(document.GetErrorOffset());
        return false;
    }
    JsonFieldReader read(shown, error);
    if (!document.IsObject())
        return read.Fail("", "does not hold an object");
    // Modules for which a description can give nothing but "enabled"; they are handled by the loop
    // over all modules near the end.
    static const char* const kSwitchOnly[] = {"ShapeModule", "LightsModule"};
    // Modules read through readSection below. A name listed here without a matching call there
    // would be accepted and then silently ignored, so the two must be changed together.
    static const char* const kBuilt[] = {"ColorModule",       "ColorBySpeedModule",    "ClampVelocityModule",
                                         "InheritVelocityModule", "SizeModule",        "SizeBySpeedModule",
                                         "RotationModule",    "RotationBySpeedModule", "ForceModule",
                                         "VelocityModule",    "CustomDataModule"};
    // All top-level names are checked before the first setting is written, so a misspelt module
    // leaves the system untouched.
    for (const auto& member : static_cast<const Json&>(document).GetObject())
    {
        const std::string key = member.name.GetString();
        bool known = key == "name" || key == "main" || key == "InitialModule" || key == "EmissionModule" ||
                     key == "UVModule" || key == "NoiseModule" || key == "ExternalForcesModule" ||
                     key == "CollisionModule" || key == "TriggerModule" || key == "SubModule" ||
                     key == "TrailModule";
        for (const char* module : kSwitchOnly)
            known = known || key == module;
        for (const char* module : kBuilt)
            known = known || key == module;
        if (!known)
            return read.Fail(key, "is not a field of a particle system description");
    }
    // The fallback goes in first and a "name" in the description replaces it. The check for an
    // empty name follows, so it covers both sources.
    name = fallbackName;
    if (!read.String(document, "", "name", false, name))
        return false;
    if (name.empty())
        return read.Fail("name", "is empty");
    Reader r(read);
    // The modules are changed in place, not in a copy. After a false result the system can hold a
    // mixture of old and new settings and shouldn't be used as if the description had been
    // applied.
    ParticleSystemModules& modules = system.GetModules();
    // Shared by all sections; each call of Section sets it anew, to null when the section is
    // absent.
    const Json* section = nullptr;
    if (!r.Section(document, "", "main", section) || (section != nullptr && !ReadMain(r, *section, system.GetReadOnlyState())))
        return false;
    if (!r.Section(document, "", "InitialModule", section) || (section != nullptr && !ReadInitial(r, *section, modules.initial)))
        return false;
    if (!r.Section(document, "", "EmissionModule", section) ||
        (section != nullptr && !ReadEmission(r, *section, modules.emission)))
        return false;
    if (!r.Section(document, "", "UVModule", section) || (section != nullptr && !ReadTextureSheet(r, *section, modules.uv)))
        return false;
    // Joins the two steps for one module: find the section, then read it if it is there. An absent
    // section counts as success. The reading function is passed in because each module has its own
    // type.
    const auto readSection = [&](const char* stored, auto&& readModule) {
        return r.Section(document, "", stored, section) && (section == nullptr || readModule(*section));
    };
    // The || chain stops at the first module that fails, so `error` describes that one. The order
    // of the calls is fixed here and doesn't follow the order in the JSON.
    if (!readSection("ColorModule", [&](const Json& o) { return ReadColor(r, o, modules.color); }) ||
        !readSection("ColorBySpeedModule", [&](const Json& o) { return ReadColorBySpeed(r, o, modules.colorBySpeed); }) ||
        !readSection("ClampVelocityModule", [&](const Json& o) { return ReadClampVelocity(r, o, modules.clampVelocity); }) ||
        !readSection("InheritVelocityModule",
              [&](const Json& o) { return ReadInheritVelocity(r, o, modules.inheritVelocity); }) ||
        !readSection("SizeModule", [&](const Json& o) { return ReadSize(r, o, modules.size); }) ||
        !readSection("SizeBySpeedModule", [&](const Json& o) { return ReadSizeBySpeed(r, o, modules.sizeBySpeed); }) ||
        !readSection("RotationModule", [&](const Json& o) { return ReadRotation(r, o, modules.rotation); }) ||
        !readSection("RotationBySpeedModule",
              [&](const Json& o) { return ReadRotationBySpeed(r, o, modules.rotationBySpeed); }) ||
        !readSection("ForceModule", [&](const Json& o) { return ReadForce(r, o, modules.force); }) ||
        !readSection("VelocityModule", [&](const Json& o) { return ReadVelocity(r, o, modules.velocity); }) ||
        !readSection("CustomDataModule", [&](const Json& o) { return ReadCustomData(r, o, modules.customData); }))
        return false;
    if (!r.Section(document, "", "NoiseModule", section) || (section != nullptr && !ReadNoise(r, *section, modules.noise)))
        return false;
    if (!r.Section(document, "", "ExternalForcesModule", section) ||
        (section != nullptr && !ReadExternalForces(r, *section, modules.externalForces)))
        return false;
    if (!r.Section(document, "", "CollisionModule", section) ||
        (section != nullptr && !ReadCollision(r, *section, modules.collision)))
        return false;
    if (!r.Section(document, "", "TriggerModule", section) ||
        (section != nullptr && !ReadTrigger(r, *section, modules.trigger)))
        return false;
    // The emitter names go out to the caller's vector; here they are not checked against any
    // existing object.
    if (!r.Section(document, "", "SubModule", section) ||
        (section != nullptr && !ReadSubEmitters(r, *section, modules.sub, subEmitters)))
        return false;
    if (!r.Section(document, "", "TrailModule", section) ||
        (section != nullptr && !ReadTrail(r, *section, modules.trail)))
        return false;
    // The visit can't be broken off from inside the lambda, so this flag makes the remaining
    // modules pass without work and keeps the first error.
    bool failed = false;
    // The modules have different types, hence the generic lambda; the stored name of each decides
    // whether it is one of the switch-only ones. This way their "enabled" is reached without a
    // reading function for each.
    modules.ForEachInStoredOrder([&](auto& module) {
        const char* stored = module.GetTypeString();
        for (const char* switchOnly : kSwitchOnly)
            if (!failed && std::string(stored) == switchOnly && document.HasMember(stored))
            {
                const Json& o = document[stored];
                // Evaluated left to right: the value must be an object before its members are
                // looked up. A section without "enabled", an empty object, is valid and changes
                // nothing.
                failed = !read.Object(o, stored) || !read.OnlyKnown(o, stored, {"enabled"}) ||
                         !read.Bool(o, stored, "enabled", false, module.enabled);
            }
    });
    if (failed)
        return false;
    // Compares two sections, so it waits until both are read. It uses the values in the system, so
    // bursts that were there before are checked against a newly shortened cycle too. With a length
    // of 5, a burst at 5 passes and one at 5.5 is refused.
    const ParticleSystemEmissionData& emission = modules.emission.GetEmissionData();
    for (int i = 0; i < emission.m_BurstCount; ++i)
        if (emission.m_Bursts[i].time > system.GetReadOnlyState().lengthInSec)
            return read.Fail(JsonFieldReader::Element("EmissionModule", "m_Bursts", size_t(i)) + ".time",
                             "comes after the end of the cycle (main.lengthInSec)");
    // Called last and only on success, when all the settings it may look at are in place.
    system.CheckConsistency();
    return true;
}
