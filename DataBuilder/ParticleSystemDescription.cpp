#include "DataBuilder/ParticleSystemDescription.h"
#include <limits>
#include <vector>
#include "DataBuilder/JsonCurveKeys.h"
#include "DataBuilder/JsonFieldReader.h"
#include "Modules/ParticleSystem/ParticleSystem.h"

namespace
{
constexpr size_t kMostCurveKeys = 128;
constexpr double kLargest = 1e7;

using Json = rapidjson::Value;
using Fields = std::initializer_list<const char*>;

class Reader
{
public:
    Reader(JsonFieldReader& read) : m_Read(read) {}

    // An object member, absent as null; present but not an object refused.
    bool Section(const Json& parent, const std::string& at, const char* name, const Json*& out)
    {
        out = nullptr;
        if (!parent.HasMember(name))
            return true;
        out = &parent[name];
        return m_Read.Object(*out, JsonFieldReader::Join(at, name));
    }

    bool Float(const Json& o, const std::string& at, const char* name, double low, double high, float& out)
    {
        double value = out;
        if (!m_Read.Number(o, at, name, false, low, high, value))
            return false;
        out = float(value);
        return true;
    }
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
    bool Pair(const Json& o, const std::string& at, const char* name, double low, double high, Vector2f& out)
    {
        if (!o.HasMember(name))
            return true;
        const Json& v = o[name];
        const std::string here = JsonFieldReader::Join(at, name);
        if (!v.IsArray() || v.Size() != 2 || !v[0].IsNumber() || !v[1].IsNumber())
            return m_Read.Fail(here, "is not a pair of numbers");
        const double x = v[0].GetDouble(), y = v[1].GetDouble();
        if (!(x >= low && x <= high && y >= low && y <= high))
            return m_Read.Fail(here, "is outside " + std::to_string(low) + " to " + std::to_string(high));
        out = Vector2f(float(x), float(y));
        return true;
    }

    bool Triple(const Json& o, const std::string& at, const char* name, double low, double high, Vector3f& out)
    {
        if (!o.HasMember(name))
            return true;
        const Json& v = o[name];
        const std::string here = JsonFieldReader::Join(at, name);
        if (!v.IsArray() || v.Size() != 3 || !v[0].IsNumber() || !v[1].IsNumber() || !v[2].IsNumber())
            return m_Read.Fail(here, "is not three numbers");
        double c[3];
        for (rapidjson::SizeType i = 0; i < 3; ++i)
        {
            c[i] = v[i].GetDouble();
            if (!(c[i] >= low && c[i] <= high))
                return m_Read.Fail(here, "is outside " + std::to_string(low) + " to " + std::to_string(high));
        }
        out = Vector3f(float(c[0]), float(c[1]), float(c[2]));
        return true;
    }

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
        if (v.IsNumber())
        {
            double value = 0;
            if (!m_Read.Number(o, at, name, true, low, high, value))
                return false;
            curve.Reset(kMinMaxStateScalar, float(value));
            return true;
        }
        int mode = 0;
        double scalar = 1.0, minScalar = 1.0;
        if (!m_Read.Object(v, here) ||
            !m_Read.OnlyKnown(v, here, {"minMaxState", "scalar", "minScalar", "maxCurve", "minCurve"}) ||
            !m_Read.Choice(v, here, "minMaxState", true, {"constant", "curve", "twoCurves", "twoConstants"}, "curve mode",
                           mode) ||
            !m_Read.Number(v, here, "scalar", false, low, high, scalar) ||
            !m_Read.Number(v, here, "minScalar", false, low, high, minScalar))
            return false;
        const MinMaxCurveMode chosen = MinMaxCurveMode(mode);
        const bool usesMax = chosen == kMinMaxStateCurve || chosen == kMinMaxStateTwoCurves;
        if (usesMax != v.HasMember("maxCurve"))
            return m_Read.Fail(JsonFieldReader::Join(here, "maxCurve"),
                               usesMax ? "is missing (the mode takes a curve)" : "is given to a mode without curves");
        if ((chosen == kMinMaxStateTwoCurves) != v.HasMember("minCurve"))
            return m_Read.Fail(JsonFieldReader::Join(here, "minCurve"), chosen == kMinMaxStateTwoCurves
                                                                            ? "is missing (the mode takes two curves)"
                                                                            : "is given to a mode without two curves");
        curve.Reset(chosen, float(scalar));
        curve.minScalar = float(v.HasMember("minScalar") ? minScalar : scalar);
        if (usesMax && !Keys(v, here, "maxCurve", curve.GetMaxCurve().curve))
            return false;
        if (chosen == kMinMaxStateTwoCurves && !Keys(v, here, "minCurve", curve.GetMinCurve().curve))
            return false;
        curve.RebuildOptimized();
        return true;
    }

    bool Color(const Json& v, const std::string& here, int channels, ColorRGBAf& out)
    {
        if (!v.IsArray() || int(v.Size()) != channels)
            return m_Read.Fail(here, "is not a colour of " + std::to_string(channels) + " numbers");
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

    bool GradientKeys(const Json& g, const std::string& at, Gradient& gradient)
    {
        int mode = 0;
        const Json* colors = nullptr;
        const Json* alphas = nullptr;
        if (!m_Read.Object(g, at) || !m_Read.OnlyKnown(g, at, {"mode", "colorKeys", "alphaKeys"}) ||
            !m_Read.Choice(g, at, "mode", false, {"blend", "fixed"}, "gradient mode", mode) ||
            !m_Read.Array(g, at, "colorKeys", true, 1000, colors) || !m_Read.Array(g, at, "alphaKeys", true, 1000, alphas))
            return false;
        if (colors->Size() < 2 || colors->Size() > Gradient::kMaxKeys)
            return m_Read.Fail(JsonFieldReader::Join(at, "colorKeys"), "does not hold 2 to 8 keys");
        if (alphas->Size() < 2 || alphas->Size() > Gradient::kMaxKeys)
            return m_Read.Fail(JsonFieldReader::Join(at, "alphaKeys"), "does not hold 2 to 8 keys");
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
        gradient.SetColorKeys(colorKeys, int(colors->Size()));
        gradient.SetAlphaKeys(alphaKeys, int(alphas->Size()));
        gradient.SetMode(mode);
        return true;
    }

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
            value.minColor = value.maxColor = color;
            return true;
        }
        int mode = 0;
        if (!m_Read.Object(v, here) ||
            !m_Read.OnlyKnown(v, here, {"minMaxState", "minColor", "maxColor", "minGradient", "maxGradient"}) ||
            !m_Read.Choice(v, here, "minMaxState", true, {"color", "gradient", "twoColors", "twoGradients", "randomColor"},
                           "colour mode", mode))
            return false;
        const MinMaxGradientMode chosen = MinMaxGradientMode(mode);
        const bool usesMax = chosen == kMinMaxGradientGradient || chosen == kMinMaxGradientTwoGradients ||
                             chosen == kMinMaxGradientRandomColor;
        if (usesMax != v.HasMember("maxGradient"))
            return m_Read.Fail(JsonFieldReader::Join(here, "maxGradient"),
                               usesMax ? "is missing (the mode takes a gradient)" : "is given to a mode without gradients");
        if ((chosen == kMinMaxGradientTwoGradients) != v.HasMember("minGradient"))
            return m_Read.Fail(JsonFieldReader::Join(here, "minGradient"),
                               chosen == kMinMaxGradientTwoGradients ? "is missing (the mode takes two gradients)"
                                                                     : "is given to a mode without two gradients");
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

    JsonFieldReader& m_Read;
};

bool ReadMain(Reader& r, const Json& o, ParticleSystemReadOnlyState& s)
{
    const std::string at = "main";
    JsonFieldReader& read = r.m_Read;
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
    s.randomSeed = uint32_t(seed);
    // A fixed seed makes every play the same.
    if (o.HasMember("randomSeed") && !o.HasMember("autoRandomSeed"))
        s.autoRandomSeed = false;
    return true;
}

bool ReadInitial(Reader& r, const Json& o, InitialModule& m)
{
    const std::string at = "InitialModule";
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
    if (bursts == nullptr)
        return true;
    data.m_BurstCount = int32_t(bursts->Size());
    for (rapidjson::SizeType i = 0; i < bursts->Size(); ++i)
    {
        const Json& b = (*bursts)[i];
        const std::string here = JsonFieldReader::Element(at, "m_Bursts", i);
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

// A radius or arc: a number (its value), or its value, mode, spread step and loop speed.
bool ReadMultiMode(Reader& r, const Json& o, const std::string& at, const char* name, double high,
                   MultiModeParameter& p)
{
    if (!o.HasMember(name))
        return true;
    if (o[name].IsNumber())
        return r.Float(o, at, name, 0.0, high, p.value);
    const Json& v = o[name];
    const std::string here = JsonFieldReader::Join(at, name);
    int mode = p.mode;
    return r.m_Read.Object(v, here) && r.m_Read.OnlyKnown(v, here, {"value", "mode", "spread", "speed"}) &&
           r.Float(v, here, "value", 0.0, high, p.value) &&
           r.m_Read.Choice(v, here, "mode", false, {"random", "loop", "pingPong", "burstSpread"}, "shape mode", mode) &&
           (p.mode = mode, true) && r.Float(v, here, "spread", 0.0, 1.0, p.spread) &&
           r.Curve(v, here, "speed", -kLargest, kLargest, p.speed);
}

bool ReadShape(Reader& r, const Json& o, ShapeModule& m)
{
    const std::string at = "ShapeModule";
    // The geometric shapes only: a description names no mesh, sprite or texture.
    int type = -1;
    static const int kTypes[] = {kShapeSphere, kShapeHemisphere, kShapeCone,   kShapeBox,     kShapeConeVolume,
                                 kShapeCircle, kShapeSingleSidedEdge, kShapeBoxShell, kShapeBoxEdge, kShapeDonut,
                                 kShapeRectangle};
    if (!r.m_Read.OnlyKnown(o, at,
                            {"enabled", "type", "radius", "angle", "length", "radiusThickness", "donutRadius",
                             "boxThickness", "arc", "position", "rotation", "scale", "randomDirectionAmount",
                             "sphericalDirectionAmount", "randomPositionAmount", "alignToDirection"}) ||
        !r.Bool(o, at, "enabled", m.enabled) ||
        !r.m_Read.Choice(o, at, "type", false,
                         {"sphere", "hemisphere", "cone", "box", "coneVolume", "circle", "edge", "boxShell", "boxEdge",
                          "donut", "rectangle"},
                         "shape", type))
        return false;
    if (type >= 0)
        m.type = kTypes[type];
    return ReadMultiMode(r, o, at, "radius", kLargest, m.radius) && ReadMultiMode(r, o, at, "arc", 360.0, m.arc) &&
           r.Float(o, at, "angle", 0.0, 90.0, m.angle) && r.Float(o, at, "length", 0.0, kLargest, m.length) &&
           r.Float(o, at, "radiusThickness", 0.0, 1.0, m.radiusThickness) &&
           r.Float(o, at, "donutRadius", 0.0001, kLargest, m.donutRadius) &&
           r.Triple(o, at, "boxThickness", 0.0, 1.0, m.boxThickness) &&
           r.Triple(o, at, "position", -kLargest, kLargest, m.m_Position) &&
           r.Triple(o, at, "rotation", -kLargest, kLargest, m.m_Rotation) &&
           r.Triple(o, at, "scale", -kLargest, kLargest, m.m_Scale) &&
           r.Float(o, at, "randomDirectionAmount", 0.0, 1.0, m.randomDirectionAmount) &&
           r.Float(o, at, "sphericalDirectionAmount", 0.0, 1.0, m.sphericalDirectionAmount) &&
           r.Float(o, at, "randomPositionAmount", 0.0, kLargest, m.randomPositionAmount) &&
           r.Bool(o, at, "alignToDirection", m.alignToDirection);
}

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
    if (m.rowIndex >= m.tilesY)
        return r.m_Read.Fail("UVModule.rowIndex", "is not a row of the " + std::to_string(m.tilesY) + " rows");
    return true;
}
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
} // namespace

bool ReadParticleSystemDescription(const std::string& text, const std::string& shown, const std::string& fallbackName,
                                   ParticleSystem& system, std::string& name, std::string& error)
{
    rapidjson::Document document;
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
    static const char* const kSwitchOnly[] = {
        "SizeModule",          "RotationModule",  "ColorModule",      "VelocityModule",
        "InheritVelocityModule", "ForceModule",      "ClampVelocityModule",
        "SizeBySpeedModule",  "RotationBySpeedModule", "ColorBySpeedModule", "CollisionModule", "TriggerModule",
        "SubModule",          "LightsModule",        "TrailModule",     "CustomDataModule"};
    for (const auto& member : static_cast<const Json&>(document).GetObject())
    {
        const std::string key = member.name.GetString();
        bool known = key == "name" || key == "main" || key == "InitialModule" || key == "EmissionModule" ||
                     key == "UVModule" || key == "NoiseModule" || key == "ExternalForcesModule" ||
                     key == "ShapeModule";
        for (const char* module : kSwitchOnly)
            known = known || key == module;
        if (!known)
            return read.Fail(key, "is not a field of a particle system description");
    }
    name = fallbackName;
    if (!read.String(document, "", "name", false, name))
        return false;
    if (name.empty())
        return read.Fail("name", "is empty");
    Reader r(read);
    ParticleSystemModules& modules = system.GetModules();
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
    if (!r.Section(document, "", "NoiseModule", section) || (section != nullptr && !ReadNoise(r, *section, modules.noise)))
        return false;
    if (!r.Section(document, "", "ExternalForcesModule", section) ||
        (section != nullptr && !ReadExternalForces(r, *section, modules.externalForces)))
        return false;
    if (!r.Section(document, "", "ShapeModule", section) || (section != nullptr && !ReadShape(r, *section, modules.shape)))
        return false;
    bool failed = false;
    modules.ForEachInStoredOrder([&](auto& module) {
        const char* stored = module.GetTypeString();
        for (const char* switchOnly : kSwitchOnly)
            if (!failed && std::string(stored) == switchOnly && document.HasMember(stored))
            {
                const Json& o = document[stored];
                failed = !read.Object(o, stored) || !read.OnlyKnown(o, stored, {"enabled"}) ||
                         !read.Bool(o, stored, "enabled", false, module.enabled);
            }
    });
    if (failed)
        return false;
    const ParticleSystemEmissionData& emission = modules.emission.GetEmissionData();
    for (int i = 0; i < emission.m_BurstCount; ++i)
        if (emission.m_Bursts[i].time > system.GetReadOnlyState().lengthInSec)
            return read.Fail(JsonFieldReader::Element("EmissionModule", "m_Bursts", size_t(i)) + ".time",
                             "comes after the end of the cycle (main.lengthInSec)");
    system.CheckConsistency();
    return true;
}
