#include "DataBuilder/ParticleSystemInspector.h"
#include <sstream>
#include "Modules/ParticleSystem/ParticleSystem.h"
#include "Platform/Foundation/RapidJson.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Serialize/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFlags.h"

namespace
{
using JsonWriter = rapidjson::Writer<rapidjson::StringBuffer>;

const char* CurveModeName(MinMaxCurveMode mode)
{
    static const char* const kNames[] = {"constant", "curve", "twoCurves", "twoConstants"};
    return mode <= kMinMaxStateTwoScalars ? kNames[mode] : "unknown";
}

const char* ColorModeName(MinMaxGradientMode mode)
{
    static const char* const kNames[] = {"color", "gradient", "twoColors", "twoGradients", "randomColor"};
    return mode <= kMinMaxGradientRandomColor ? kNames[mode] : "unknown";
}

size_t KeyCount(const OptimizedCurve* curve)
{
    return curve != nullptr ? curve->curve.GetKeyCount() : 0;
}

// A curve setting as text: its mode, its scalars and the keys of the curves it uses.
std::string CurveText(const MinMaxCurve& c)
{
    std::ostringstream out;
    out << CurveModeName(c.GetMode());
    switch (c.GetMode())
    {
    case kMinMaxStateScalar: out << " " << c.scalar; break;
    case kMinMaxStateTwoScalars: out << " " << c.minScalar << ".." << c.scalar; break;
    case kMinMaxStateCurve: out << " x" << c.scalar << " (" << KeyCount(c.FindMaxCurve()) << " keys)"; break;
    default:
        out << " x" << c.scalar << " (" << KeyCount(c.FindMinCurve()) << " and " << KeyCount(c.FindMaxCurve())
            << " keys)";
    }
    return out.str();
}

void CurveJson(JsonWriter& json, const MinMaxCurve& c)
{
    json.StartObject();
    json.Key("minMaxState");
    json.String(CurveModeName(c.GetMode()));
    json.Key("scalar");
    json.Double(c.scalar);
    json.Key("minScalar");
    json.Double(c.minScalar);
    json.Key("maxCurveKeys");
    json.Uint64(KeyCount(c.FindMaxCurve()));
    json.Key("minCurveKeys");
    json.Uint64(KeyCount(c.FindMinCurve()));
    json.Key("isOptimized");
    json.Bool(c.IsOptimized());
    json.EndObject();
}

std::string ColorText(const MinMaxGradient& g)
{
    std::ostringstream out;
    out << ColorModeName(g.GetMode());
    const ColorRGBAf& c = g.maxColor;
    if (g.GetMode() == kMinMaxGradientColor || g.GetMode() == kMinMaxGradientTwoColors)
        out << " (" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ")";
    if (const Gradient* max = g.FindMaxGradient(); max != nullptr && g.GetMode() != kMinMaxGradientColor &&
                                                   g.GetMode() != kMinMaxGradientTwoColors)
        out << " (" << max->GetNumColorKeys() << " colour and " << max->GetNumAlphaKeys() << " alpha keys)";
    return out.str();
}

void ColorJson(JsonWriter& json, const MinMaxGradient& g)
{
    auto color = [&](const char* key, const ColorRGBAf& c) {
        json.Key(key);
        json.StartArray();
        json.Double(c.r);
        json.Double(c.g);
        json.Double(c.b);
        json.Double(c.a);
        json.EndArray();
    };
    auto gradient = [&](const char* key, const Gradient* value) {
        json.Key(key);
        if (value == nullptr)
        {
            json.Null();
            return;
        }
        json.StartObject();
        json.Key("colorKeys");
        json.Int(value->GetNumColorKeys());
        json.Key("alphaKeys");
        json.Int(value->GetNumAlphaKeys());
        json.Key("mode");
        json.Int(value->GetMode());
        json.EndObject();
    };
    json.StartObject();
    json.Key("minMaxState");
    json.String(ColorModeName(g.GetMode()));
    color("minColor", g.minColor);
    color("maxColor", g.maxColor);
    gradient("minGradient", g.FindMinGradient());
    gradient("maxGradient", g.FindMaxGradient());
    json.EndObject();
}

// Walks the settings once for both forms: each field a name, a text and a JSON writer.
struct Account
{
    std::ostringstream text;
    JsonWriter& json;
    bool first = true;

    void Begin(const char* line) { text << line; first = true; }
    void Separator() { text << (first ? ": " : ", "); first = false; }
    void Number(const char* key, const char* label, double value)
    {
        Separator();
        text << label << " " << value;
        json.Key(key);
        json.Double(value);
    }
    void Int(const char* key, const char* label, int64_t value)
    {
        Separator();
        text << label << " " << value;
        json.Key(key);
        json.Int64(value);
    }
    void Flag(const char* key, const char* on, const char* off, bool value)
    {
        Separator();
        text << (value ? on : off);
        json.Key(key);
        json.Bool(value);
    }
    void Curve(const char* key, const char* label, const MinMaxCurve& c)
    {
        Separator();
        text << label << " " << CurveText(c);
        json.Key(key);
        CurveJson(json, c);
    }
    void Color(const char* key, const char* label, const MinMaxGradient& g)
    {
        Separator();
        text << label << " " << ColorText(g);
        json.Key(key);
        ColorJson(json, g);
    }
};

void Main(Account& a, const ParticleSystemReadOnlyState& s)
{
    a.Begin("particle system");
    a.Number("lengthInSec", "duration", s.lengthInSec);
    a.Flag("looping", "looping", "not looping", s.looping);
    a.Flag("prewarm", "prewarm", "no prewarm", s.prewarm);
    a.Curve("startDelay", "start delay", s.startDelay);
    a.Number("simulationSpeed", "speed", s.simulationSpeed);
    a.Flag("playOnAwake", "plays on awake", "does not play on awake", s.playOnAwake);
    a.Flag("useUnscaledTime", "unscaled time", "scaled time", s.useUnscaledTime);
    a.Flag("autoRandomSeed", "automatic seed", "fixed seed", s.autoRandomSeed);
    a.Int("randomSeed", "seed", s.autoRandomSeed ? 0 : int64_t(s.randomSeed));
    a.Flag("useRigidbodyForVelocity", "rigidbody velocity", "no rigidbody velocity", s.useRigidbodyForVelocity);
    a.Int("stopAction", "stop action", s.stopAction);
    a.Int("cullingMode", "culling mode", s.cullingMode);
    a.Int("moveWithTransform", "space", s.moveWithTransform);
    a.Int("scalingMode", "scaling mode", s.scalingMode);
    a.Int("ringBufferMode", "ring buffer mode", s.ringBufferMode);
    a.Number("ringBufferLoopStart", "loop range", s.ringBufferLoopRange.x);
    a.Number("ringBufferLoopEnd", "to", s.ringBufferLoopRange.y);
}

void Initial(Account& a, const InitialModule& m)
{
    a.Curve("startLifetime", "lifetime", m.startLifetime);
    a.Curve("startSpeed", "speed", m.startSpeed);
    a.Color("startColor", "colour", m.startColor);
    a.Curve("startSize", "size", m.startSize);
    if (m.size3D)
    {
        a.Curve("startSizeY", "size y", m.startSizeY);
        a.Curve("startSizeZ", "size z", m.startSizeZ);
    }
    a.Flag("size3D", "3D size", "uniform size", m.size3D);
    if (m.rotation3D)
    {
        a.Curve("startRotationX", "rotation x", m.startRotationX);
        a.Curve("startRotationY", "rotation y", m.startRotationY);
    }
    a.Curve("startRotation", "rotation", m.startRotation);
    a.Flag("rotation3D", "3D rotation", "rotation about z", m.rotation3D);
    a.Number("randomizeRotationDirection", "flip rotation", m.randomizeRotationDirection);
    a.Curve("gravityModifier", "gravity", m.gravityModifier);
    a.Int("maxNumParticles", "at most", m.maxNumParticles);
}

void Emission(Account& a, const EmissionModule& m)
{
    const ParticleSystemEmissionData& d = m.GetEmissionData();
    a.Curve("rateOverTime", "rate over time", d.rateOverTime);
    a.Curve("rateOverDistance", "over distance", d.rateOverDistance);
    a.Int("m_BurstCount", "bursts", d.m_BurstCount);
    a.json.Key("m_Bursts");
    a.json.StartArray();
    for (int i = 0; i < d.m_BurstCount; ++i)
    {
        const ParticleSystemEmissionBurst& b = d.m_Bursts[i];
        a.text << "\n      burst " << i;
        a.first = true;
        a.json.StartObject();
        a.Number("time", "at", b.time);
        a.Curve("countCurve", "count", b.countCurve);
        a.Int("cycleCount", "cycles", b.cycleCount);
        a.Number("repeatInterval", "interval", b.repeatInterval);
        a.Number("probability", "probability", b.probability);
        a.json.EndObject();
    }
    a.json.EndArray();
}

void TextureSheet(Account& a, const UVModule& m)
{
    a.Int("mode", "mode", m.mode);
    a.Int("timeMode", "time mode", m.timeMode);
    a.Number("fps", "fps", m.fps);
    a.Curve("frameOverTime", "frame over time", m.frameOverTime);
    a.Curve("startFrame", "start frame", m.startFrame);
    a.Number("speedRangeMin", "speed range", m.speedRange.x);
    a.Number("speedRangeMax", "to", m.speedRange.y);
    a.Int("tilesX", "tiles", m.tilesX);
    a.Int("tilesY", "by", m.tilesY);
    a.Int("animationType", "animation", m.animationType);
    a.Int("rowIndex", "row", m.rowIndex);
    a.Int("rowMode", "row mode", m.rowMode);
    a.Number("cycles", "cycles", m.cycles);
    a.Int("uvChannelMask", "uv channels", m.uvChannelMask);
    a.Number("flipU", "flip u", m.flipU);
    a.Number("flipV", "flip v", m.flipV);
}

void Noise(Account& a, const NoiseModule& m)
{
    a.Curve("strength", "strength", m.strength);
    if (m.separateAxes)
    {
        a.Curve("strengthY", "strength y", m.strengthY);
        a.Curve("strengthZ", "strength z", m.strengthZ);
    }
    a.Flag("separateAxes", "per axis", "all axes", m.separateAxes);
    a.Number("frequency", "frequency", m.frequency);
    a.Flag("damping", "damped", "not damped", m.damping);
    a.Int("octaves", "octaves", m.octaves);
    a.Number("octaveMultiplier", "octave weight", m.octaveMultiplier);
    a.Number("octaveScale", "octave scale", m.octaveScale);
    a.Int("quality", "quality", m.quality);
    a.Curve("scrollSpeed", "scroll", m.scrollSpeed);
    a.Flag("remapEnabled", "remapped", "not remapped", m.remapEnabled);
    if (m.remapEnabled)
    {
        a.Curve("remap", "remap", m.remap);
        if (m.separateAxes)
        {
            a.Curve("remapY", "remap y", m.remapY);
            a.Curve("remapZ", "remap z", m.remapZ);
        }
    }
    a.Curve("positionAmount", "position", m.positionAmount);
    a.Curve("rotationAmount", "rotation", m.rotationAmount);
    a.Curve("sizeAmount", "size", m.sizeAmount);
}

void ExternalForces(Account& a, const ExternalForcesModule& m)
{
    a.Curve("multiplierCurve", "multiplier", m.multiplierCurve);
    a.Int("influenceFilter", "filter", m.influenceFilter);
    a.Int("influenceMask", "layers", int64_t(m.influenceMask.m_Bits));
    a.Int("influenceList", "listed fields", int64_t(m.influenceList.size()));
}

void Parameter(Account& a, const char* key, const char* label, const MultiModeParameter& p)
{
    static const char* const kModes[] = {"random", "loop", "pingPong", "burstSpread"};
    a.Separator();
    a.text << label << " " << p.value << " (" << kModes[p.mode & 3] << ", spread " << p.spread << ", speed "
           << CurveText(p.speed) << ")";
    a.json.Key(key);
    a.json.StartObject();
    a.json.Key("value");
    a.json.Double(p.value);
    a.json.Key("mode");
    a.json.String(kModes[p.mode & 3]);
    a.json.Key("spread");
    a.json.Double(p.spread);
    a.json.Key("speed");
    CurveJson(a.json, p.speed);
    a.json.EndObject();
}

void Vector(Account& a, const char* key, const char* label, const Vector3f& v)
{
    a.Separator();
    a.text << label << " (" << v.x << ", " << v.y << ", " << v.z << ")";
    a.json.Key(key);
    a.json.StartArray();
    a.json.Double(v.x);
    a.json.Double(v.y);
    a.json.Double(v.z);
    a.json.EndArray();
}

void Shape(Account& a, const ShapeModule& m)
{
    a.Int("type", "type", m.type);
    Parameter(a, "radius", "radius", m.radius);
    a.Number("radiusThickness", "thickness", m.radiusThickness);
    a.Number("angle", "angle", m.angle);
    a.Number("length", "length", m.length);
    a.Number("donutRadius", "donut radius", m.donutRadius);
    Vector(a, "boxThickness", "box thickness", m.boxThickness);
    Parameter(a, "arc", "arc", m.arc);
    Vector(a, "m_Position", "position", m.m_Position);
    Vector(a, "m_Rotation", "rotation", m.m_Rotation);
    Vector(a, "m_Scale", "scale", m.m_Scale);
    a.Int("placementMode", "placement", m.placementMode);
    a.Int("m_Mesh", "mesh", m.m_Mesh.GetInstanceID() != 0);
    a.Int("m_Texture", "texture", m.m_Texture.GetInstanceID() != 0);
    a.Number("randomDirectionAmount", "random direction", m.randomDirectionAmount);
    a.Number("sphericalDirectionAmount", "spherical direction", m.sphericalDirectionAmount);
    a.Number("randomPositionAmount", "random position", m.randomPositionAmount);
    a.Flag("alignToDirection", "aligned to direction", "not aligned", m.alignToDirection);
}

void Describe(const ParticleSystem& system, std::string& text, std::string& json)
{
    rapidjson::StringBuffer buffer;
    JsonWriter writer(buffer);
    Account a{std::ostringstream(), writer};
    writer.StartObject();
    writer.Key("main");
    writer.StartObject();
    Main(a, system.GetReadOnlyState());
    writer.EndObject();
    writer.Key("modules");
    writer.StartArray();
    ParticleSystemModules& modules = const_cast<ParticleSystem&>(system).GetModules();
    modules.ForEachInStoredOrder([&](auto& module) {
        using Module = std::decay_t<decltype(module)>;
        a.text << "\n    " << module.GetTypeString() << (module.enabled ? " on" : " off");
        a.first = true;
        writer.StartObject();
        writer.Key("module");
        writer.String(module.GetTypeString());
        writer.Key("enabled");
        writer.Bool(module.enabled);
        if constexpr (std::is_same_v<Module, InitialModule>)
            Initial(a, module);
        else if constexpr (std::is_same_v<Module, EmissionModule>)
            Emission(a, module);
        else if constexpr (std::is_same_v<Module, UVModule>)
            TextureSheet(a, module);
        else if constexpr (std::is_same_v<Module, NoiseModule>)
            Noise(a, module);
        else if constexpr (std::is_same_v<Module, ExternalForcesModule>)
            ExternalForces(a, module);
        else if constexpr (std::is_same_v<Module, ShapeModule>)
            Shape(a, module);
        writer.EndObject();
    });
    writer.EndArray();
    writer.EndObject();
    text = a.text.str();
    json = buffer.GetString();
}
} // namespace

std::string DescribeParticleSystem(const ParticleSystem& system)
{
    std::string text, json;
    Describe(system, text, json);
    return text;
}

std::string DescribeParticleSystemJson(const ParticleSystem& system)
{
    std::string text, json;
    Describe(system, text, json);
    return json;
}

bool DescribeStoredParticleSystem(const TypeTree& tree, const uint8_t* bytes, size_t size, bool bigEndian,
                                  std::string& text, std::string& json)
{
    ParticleSystem* system = NewObjectUnregistered<ParticleSystem>(kMemParticles);
    Object::AllocateInstanceIDAndRegister(system);
    system->Reset();
    SafeBinaryRead reader(tree, bytes, size, bigEndian ? uint32_t(kTransferSwapEndian) : 0u);
    system->VirtualTransfer(reader);
    const bool read = !reader.HasError();
    if (read)
        Describe(*system, text, json);
    else
    {
        text = "particle system: its data could not be read";
        json = "{\"error\":\"its data could not be read\"}";
    }
    DestroySingleObject(system);
    return read;
}
