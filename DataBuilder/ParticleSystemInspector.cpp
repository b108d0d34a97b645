/*
 * Turns a particle system's settings into two forms in one pass: a readable text with one line for
 * each module, and a JSON object. Describe opens the JSON structure, writes the main settings,
 * then walks the modules in stored order and picks the matching function for each module type.
 * Those functions hand every setting to Account, which appends it to the text and the JSON
 * together, so the two stay in step. Live systems are described directly, while stored bytes are
 * first read into a temporary system that goes through the same path.
 */
#include "DataBuilder/ParticleSystemInspector.h"
#include <algorithm>
#include <sstream>
#include <utility>
#include "Modules/ParticleSystem/ParticleSystem.h"
#include "Platform/Foundation/RapidJson.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Serialize/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFlags.h"

namespace
{
using JsonWriter = rapidjson::Writer<rapidjson::StringBuffer>;

// The table is indexed by the mode's numeric value, so its order must follow the enum. A value
// above the last known mode gives "unknown" instead of reading past the table.
const char* CurveModeName(MinMaxCurveMode mode)
{
    static const char* const kNames[] = {"constant", "curve", "twoCurves", "twoConstants"};
    return mode <= kMinMaxStateTwoScalars ? kNames[mode] : "unknown";
}

// Same scheme as CurveModeName: the five names stand in enum order, and a new mode needs both a
// name here and a new upper bound in the test.
const char* ColorModeName(MinMaxGradientMode mode)
{
    static const char* const kNames[] = {"color", "gradient", "twoColors", "twoGradients", "randomColor"};
    return mode <= kMinMaxGradientRandomColor ? kNames[mode] : "unknown";
}

// A missing curve counts as 0 keys, so callers can pass the result of FindMinCurve or FindMaxCurve
// without testing it.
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
    // Each mode shows just the values it uses: a constant of 20 gives "constant 20", and two
    // constants 0.05 and 0.1 give "twoConstants 0.05..0.1".
    case kMinMaxStateScalar: out << " " << c.scalar; break;
    case kMinMaxStateTwoScalars: out << " " << c.minScalar << ".." << c.scalar; break;
    // Here the scalar multiplies the curve, hence the "x": a scalar of 2 with three keys gives
    // "curve x2 (3 keys)".
    case kMinMaxStateCurve: out << " x" << c.scalar << " (" << KeyCount(c.FindMaxCurve()) << " keys)"; break;
    // Takes twoCurves and also a mode outside the known range, which then reads "unknown". The
    // minimum curve's key count comes first.
    default:
        out << " x" << c.scalar << " (" << KeyCount(c.FindMinCurve()) << " and " << KeyCount(c.FindMaxCurve())
            << " keys)";
    }
    return out.str();
}

// Unlike CurveText, this writes the same keys whatever the mode, so a reader of the JSON can rely
// on them being there. Curves appear as key counts, not as key lists, so the result can't serve as
// a curve setting in a description.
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

// The text is shorter than the JSON: with two colours it shows the maximum colour alone, and with
// two gradients it counts the keys of the maximum gradient alone.
std::string ColorText(const MinMaxGradient& g)
{
    std::ostringstream out;
    out << ColorModeName(g.GetMode());
    const ColorRGBAf& c = g.maxColor;
    if (g.GetMode() == kMinMaxGradientColor || g.GetMode() == kMinMaxGradientTwoColors)
        out << " (" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ")";
    // Reached by the gradient modes and by randomColor. If no maximum gradient exists, the text
    // ends after the mode name.
    if (const Gradient* max = g.FindMaxGradient(); max != nullptr && g.GetMode() != kMinMaxGradientColor &&
                                                   g.GetMode() != kMinMaxGradientTwoColors)
        out << " (" << max->GetNumColorKeys() << " colour and " << max->GetNumAlphaKeys() << " alpha keys)";
    return out.str();
}

// Writes both colours and both gradients in every mode, so the set of keys does not depend on the
// mode.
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
        // The key has already been written and JSON needs a value after it, so a missing gradient
        // becomes null rather than being skipped.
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
    // Numbers use the stream's default six significant digits, while the JSON side writes the full
    // double: 1234567 reads 1.23457e+06 in the text and 1234567.0 in the JSON.
    std::ostringstream text;
    // Borrowed from Describe, which must keep the writer alive as long as the Account. Callers
    // open and close objects and arrays on it directly; the methods below add one key and its
    // value, so an object must be open when they run.
    JsonWriter& json;
    // True until a field follows the current heading. Code that writes its own heading, such as a
    // burst or a module line, must set it back to true, or the first field would be joined with a
    // comma.
    bool first = true;

    void Begin(const char* line) { text << line; first = true; }
    // Picks the mark before a field: ": " after a heading and ", " from then on, as in "particle
    // system: duration 5, looping". It must run once for each field, before the field's text.
    void Separator() { text << (first ? ": " : ", "); first = false; }
    // The key is the name used in the JSON and the label is the wording used in the text; the two
    // are independent, so a label can change without affecting readers of the JSON.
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
    // The text shows one of two full phrases with no label, so both must make sense alone, such as
    // "looping" and "not looping". The JSON gets a plain boolean.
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

// Needs an open JSON object, which Describe provides. The stop action, culling mode, space,
// scaling mode and ring buffer mode are written as their numeric values in both forms.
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
    // With an automatic seed the stored number is hidden and 0 is written, so a 0 here has to be
    // read together with autoRandomSeed.
    a.Int("randomSeed", "seed", s.autoRandomSeed ? 0 : int64_t(s.randomSeed));
    a.Flag("useRigidbodyForVelocity", "rigidbody velocity", "no rigidbody velocity", s.useRigidbodyForVelocity);
    a.Int("stopAction", "stop action", s.stopAction);
    a.Int("cullingMode", "culling mode", s.cullingMode);
    a.Int("moveWithTransform", "space", s.moveWithTransform);
    a.Int("scalingMode", "scaling mode", s.scalingMode);
    a.Int("ringBufferMode", "ring buffer mode", s.ringBufferMode);
    // The range is split into two flat numbers. Its two labels are meant to be read in sequence,
    // so 0 and 1 give "loop range 0, to 1"; keep the two calls adjacent.
    a.Number("ringBufferLoopStart", "loop range", s.ringBufferLoopRange.x);
    a.Number("ringBufferLoopEnd", "to", s.ringBufferLoopRange.y);
}

// The extra axis curves are written just when their 3D flag is set, so their keys can be absent
// from the JSON. The flags themselves are written in both cases and tell a reader which keys to
// expect.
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
    // This count also bounds the loop below, so entries of m_Bursts beyond it are not described.
    a.Int("m_BurstCount", "bursts", d.m_BurstCount);
    // The array has no counterpart in Account, so its brackets go straight to the writer. Fields
    // are then added inside the burst objects until EndArray.
    a.json.Key("m_Bursts");
    a.json.StartArray();
    for (int i = 0; i < d.m_BurstCount; ++i)
    {
        const ParticleSystemEmissionBurst& b = d.m_Bursts[i];
        // Each burst gets its own indented line, for instance "burst 0: at 0, count constant 20,
        // cycles 1, interval 0.01, probability 1". Settings added after this loop would run on
        // from the last burst's line, so new ones belong before it.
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

// All settings are written whichever mode is set. Paired labels form one phrase, so a sheet of 2
// by 2 reads "tiles 2, by 2", and the order of those calls matters.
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

void Color(Account& a, const ColorModule& m)
{
    a.Color("gradient", "colour", m.gradient);
}

// The speed range becomes two flat keys, as in the other by-speed modules.
void ColorBySpeed(Account& a, const ColorBySpeedModule& m)
{
    a.Color("gradient", "colour", m.gradient);
    a.Number("rangeMin", "speed range", m.range.x);
    a.Number("rangeMax", "to", m.range.y);
}

void ClampVelocity(Account& a, const ClampVelocityModule& m)
{
    a.Flag("separateAxis", "per axis", "speed", m.separateAxis);
    // Writes either the three axis limits or the single magnitude, never both, so the JSON keys
    // depend on separateAxis.
    if (m.separateAxis)
    {
        a.Curve("x", "limit x", m.x);
        a.Curve("y", "limit y", m.y);
        a.Curve("z", "limit z", m.z);
    }
    else
        a.Curve("magnitude", "limit", m.magnitude);
    a.Flag("inWorldSpace", "world space", "local space", m.inWorldSpace);
    a.Number("dampen", "dampen", m.dampen);
    a.Curve("drag", "drag", m.drag);
    a.Flag("multiplyDragByParticleSize", "drag by size", "drag not by size", m.multiplyDragByParticleSize);
    a.Flag("multiplyDragByParticleVelocity", "drag by speed", "drag not by speed", m.multiplyDragByParticleVelocity);
}

void InheritVelocity(Account& a, const InheritVelocityModule& m)
{
    a.Int("m_Mode", "mode", m.m_Mode);
    a.Curve("m_Curve", "share", m.m_Curve);
}

// Shared by the size and rotation modules, whose members for the further axes differ: the caller
// passes the curves with their names, and the template itself needs just separateAxes. Each name
// serves as JSON key and text label. The first curve is written in both cases, the other two when
// the axes are separate.
template <class Module>
void ThreeCurves(Account& a, const Module& m, const MinMaxCurve& first, const char* firstName, const MinMaxCurve& second,
                 const char* secondName, const MinMaxCurve& third, const char* thirdName)
{
    a.Flag("separateAxes", "per axis", "one curve", m.separateAxes);
    a.Curve(firstName, firstName, first);
    if (m.separateAxes)
    {
        a.Curve(secondName, secondName, second);
        a.Curve(thirdName, thirdName, third);
    }
}

void Force(Account& a, const ForceModule& m)
{
    a.Curve("x", "x", m.x);
    a.Curve("y", "y", m.y);
    a.Curve("z", "z", m.z);
    a.Flag("inWorldSpace", "world space", "local space", m.inWorldSpace);
    a.Flag("randomizePerFrame", "new pick every step", "one pick per particle", m.randomizePerFrame);
}

void Velocity(Account& a, const VelocityModule& m)
{
    // The table holds pointers into m, so nothing is copied. A further curve needs one more entry,
    // and the table's order is the order of the output.
    const std::pair<const char*, const MinMaxCurve*> curves[] = {
        {"x", &m.x}, {"y", &m.y}, {"z", &m.z}, {"orbitalX", &m.orbitalX}, {"orbitalY", &m.orbitalY},
        {"orbitalZ", &m.orbitalZ}, {"orbitalOffsetX", &m.orbitalOffsetX}, {"orbitalOffsetY", &m.orbitalOffsetY},
        {"orbitalOffsetZ", &m.orbitalOffsetZ}, {"radial", &m.radial}, {"speedModifier", &m.speedModifier}};
    for (const auto& [name, curve] : curves)
        a.Curve(name, name, *curve);
    a.Flag("inWorldSpace", "world space", "local space", m.inWorldSpace);
}

void CustomData(Account& a, const CustomDataModule& m)
{
    static const char* const kModes[] = {"off", "vector", "colour"};
    a.json.Key("streams");
    a.json.StartArray();
    // There are two streams, each an object of its own in the array and a line of its own in the
    // text.
    for (int s = 0; s < 2; ++s)
    {
        a.text << "\n      stream " << s;
        a.first = true;
        a.json.StartObject();
        // The mode's name is appended by hand, so the separator has to be written by hand too; it
        // also makes the next field start with a comma.
        a.Separator();
        // The clamp keeps the index inside the three names, while the JSON gets the stored number:
        // a mode of 5 reads "colour" in the text and 5 in the JSON.
        a.text << kModes[std::clamp(m.mode[s], 0, 2)];
        a.json.Key("mode");
        a.json.Int(m.mode[s]);
        a.Int("vectorComponentCount", "components", m.vectorComponentCount[s]);
        if (m.mode[s] == kCustomDataColor)
            a.Color("color", "colour", m.color[s]);
        if (m.mode[s] == kCustomDataVector)
        {
            static const char* const kNames[] = {"vector0", "vector1", "vector2", "vector3"};
            // The clamp matches the four names. A stored count of 0 still writes vector0 and a
            // count of 9 stops after vector3, whereas vectorComponentCount above reports the
            // stored number unchanged.
            for (int c = 0; c < std::clamp(m.vectorComponentCount[s], 1, 4); ++c)
                a.Curve(kNames[c], kNames[c], m.vector[s][c]);
        }
        a.json.EndObject();
    }
    a.json.EndArray();
}

// Axis curves depend on separateAxes, and remap curves on remapEnabled; remapY and remapZ need
// both flags. The flags are written regardless, so a reader can tell why a key is absent.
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
    // Just the length of the list is given. Empty entries count here, unlike the planes and shapes
    // of the collision and trigger modules.
    a.Int("influenceList", "listed fields", int64_t(m.influenceList.size()));
}

void Collision(Account& a, const CollisionModule& m)
{
    a.Int("type", "type", m.type);
    a.Int("collisionMode", "mode", m.collisionMode);
    a.Curve("m_Dampen", "dampen", m.m_Dampen);
    a.Curve("m_Bounce", "bounce", m.m_Bounce);
    a.Curve("m_EnergyLossOnCollision", "lifetime loss", m.m_EnergyLossOnCollision);
    a.Number("minKillSpeed", "kill below", m.minKillSpeed);
    a.Number("maxKillSpeed", "kill above", m.maxKillSpeed);
    a.Number("radiusScale", "radius scale", m.radiusScale);
    a.Int("quality", "quality", m.quality);
    a.Number("voxelSize", "voxel", m.voxelSize);
    a.Int("maxCollisionShapes", "shapes", m.maxCollisionShapes);
    a.Int("collidesWith", "layers", int64_t(m.collidesWith.m_Bits));
    a.Flag("collidesWithDynamic", "dynamic colliders", "static colliders", m.collidesWithDynamic);
    a.Number("colliderForce", "force", m.colliderForce);
    a.Flag("collisionMessages", "messages", "no messages", m.collisionMessages);
    // Counts the slots that refer to something: an instance id of 0 marks an empty slot, so five
    // slots with two filled give 2.
    int planes = 0;
    for (const PPtr<Transform>& plane : m.planes)
        planes += plane.GetInstanceID() != 0 ? 1 : 0;
    a.Int("planes", "planes", planes);
}

void Trigger(Account& a, const TriggerModule& m)
{
    a.Int("inside", "inside", m.inside);
    a.Int("outside", "outside", m.outside);
    a.Int("enter", "enter", m.enter);
    a.Int("exit", "exit", m.exit);
    a.Number("radiusScale", "radius scale", m.radiusScale);
    // Same count as for collision planes: slots with an instance id of 0 are left out, so the
    // number can be lower than the number of slots.
    int shapes = 0;
    for (const PPtr<Component>& shape : m.collisionShapes)
        shapes += shape.GetInstanceID() != 0 ? 1 : 0;
    a.Int("collisionShapes", "shapes", shapes);
}

void SubEmitters(Account& a, const SubModule& m)
{
    a.Int("subEmitterCount", "entries", int64_t(m.subEmitters.size()));
    a.json.Key("subEmitters");
    a.json.StartArray();
    for (size_t i = 0; i < m.subEmitters.size(); ++i)
    {
        const SubEmitterData& d = m.subEmitters[i];
        a.text << "\n      sub-emitter " << i;
        a.first = true;
        a.json.StartObject();
        a.Int("type", "type", d.type);
        a.Int("properties", "inherits", d.properties);
        a.Number("emitProbability", "probability", d.emitProbability);
        // Tells whether the entry refers to a system yet. Right after a description is read the
        // references are still null, so entries show "without a system" until the caller has
        // resolved the emitter names.
        a.Flag("resolved", "with a system", "without a system", d.emitter.GetInstanceID() != 0);
        a.json.EndObject();
    }
    a.json.EndArray();
}

// Nothing here depends on the mode, so ribbonCount is written for particle trails as well, and
// ratio for ribbons.
void Trail(Account& a, const TrailModule& m)
{
    a.Int("mode", "mode", m.mode);
    a.Number("ratio", "ratio", m.ratio);
    a.Curve("lifetime", "lifetime", m.lifetime);
    a.Number("minVertexDistance", "point distance", m.minVertexDistance);
    a.Int("textureMode", "texture mode", m.textureMode);
    a.Int("ribbonCount", "ribbons", m.ribbonCount);
    a.Flag("worldSpace", "world space", "system space", m.worldSpace);
    a.Flag("dieWithParticles", "dies with its particle", "outlives its particle", m.dieWithParticles);
    a.Flag("sizeAffectsLifetime", "size lengthens", "size does not lengthen", m.sizeAffectsLifetime);
    a.Curve("widthOverTrail", "width", m.widthOverTrail);
    a.Color("colorOverLifetime", "colour over lifetime", m.colorOverLifetime);
    a.Color("colorOverTrail", "colour over trail", m.colorOverTrail);
}

// Both results are assigned at the end, once every object and array is closed. The JSON holds
// "main" as an object and "modules" as an array whose elements carry their name in "module", a
// different layout from the descriptions, which key modules by name.
void Describe(const ParticleSystem& system, std::string& text, std::string& json)
{
    rapidjson::StringBuffer buffer;
    JsonWriter writer(buffer);
    // The Account refers to the same writer that is used directly below, so the nesting calls here
    // and the fields written by the module functions land in one document in call order.
    Account a{std::ostringstream(), writer};
    writer.StartObject();
    writer.Key("main");
    writer.StartObject();
    Main(a, system.GetReadOnlyState());
    writer.EndObject();
    writer.Key("modules");
    writer.StartArray();
    // GetModules is called on a non-const system, hence the cast. The walk must not change
    // anything: the module functions take their module by const reference.
    ParticleSystemModules& modules = const_cast<ParticleSystem&>(system).GetModules();
    // The generic lambda is instantiated for each module type, which lets the choice below be made
    // at compile time. Disabled modules are described too, marked "off".
    modules.ForEachInStoredOrder([&](auto& module) {
        using Module = std::decay_t<decltype(module)>;
        a.text << "\n    " << module.GetTypeString() << (module.enabled ? " on" : " off");
        a.first = true;
        writer.StartObject();
        writer.Key("module");
        writer.String(module.GetTypeString());
        writer.Key("enabled");
        writer.Bool(module.enabled);
        // Branches for other types are discarded, so each call compiles against the right module
        // class. A type with no branch causes no error: it still appears with its name and enabled
        // state, but without settings. A new module therefore needs a branch added here.
        if constexpr (std::is_same_v<Module, InitialModule>)
            Initial(a, module);
        else if constexpr (std::is_same_v<Module, EmissionModule>)
            Emission(a, module);
        else if constexpr (std::is_same_v<Module, UVModule>)
            TextureSheet(a, module);
        else if constexpr (std::is_same_v<Module, ColorModule>)
            Color(a, module);
        else if constexpr (std::is_same_v<Module, ColorBySpeedModule>)
            ColorBySpeed(a, module);
        else if constexpr (std::is_same_v<Module, ClampVelocityModule>)
            ClampVelocity(a, module);
        else if constexpr (std::is_same_v<Module, InheritVelocityModule>)
            InheritVelocity(a, module);
        else if constexpr (std::is_same_v<Module, SizeModule>)
            ThreeCurves(a, module, module.curve, "curve", module.y, "y", module.z, "z");
        else if constexpr (std::is_same_v<Module, SizeBySpeedModule>)
        {
            ThreeCurves(a, module, module.curve, "curve", module.y, "y", module.z, "z");
            a.Number("rangeMin", "speed range", module.range.x);
            a.Number("rangeMax", "to", module.range.y);
        }
        else if constexpr (std::is_same_v<Module, RotationModule>)
            ThreeCurves(a, module, module.curve, "curve", module.x, "x", module.y, "y");
        else if constexpr (std::is_same_v<Module, RotationBySpeedModule>)
        {
            // The rotation modules pass x and y as the further axes where the size modules pass y
            // and z; the names must stay matched to their curves, since they become the JSON keys.
            ThreeCurves(a, module, module.curve, "curve", module.x, "x", module.y, "y");
            a.Number("rangeMin", "speed range", module.range.x);
            a.Number("rangeMax", "to", module.range.y);
        }
        else if constexpr (std::is_same_v<Module, ForceModule>)
            Force(a, module);
        else if constexpr (std::is_same_v<Module, VelocityModule>)
            Velocity(a, module);
        else if constexpr (std::is_same_v<Module, CustomDataModule>)
            CustomData(a, module);
        else if constexpr (std::is_same_v<Module, NoiseModule>)
            Noise(a, module);
        else if constexpr (std::is_same_v<Module, ExternalForcesModule>)
            ExternalForces(a, module);
        else if constexpr (std::is_same_v<Module, CollisionModule>)
            Collision(a, module);
        else if constexpr (std::is_same_v<Module, TriggerModule>)
            Trigger(a, module);
        else if constexpr (std::is_same_v<Module, SubModule>)
            SubEmitters(a, module);
        else if constexpr (std::is_same_v<Module, TrailModule>)
            Trail(a, module);
        writer.EndObject();
    });
    writer.EndArray();
    writer.EndObject();
    text = a.text.str();
    json = buffer.GetString();
}
} // namespace

// Describe builds both forms in any case, and the JSON is dropped here. Code that needs both pays
// for two passes by calling this and the JSON version.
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

// Returns whether the bytes could be read. Text and json are replaced in either case, so a caller
// can show them without checking the result first.
bool DescribeStoredParticleSystem(const TypeTree& tree, const uint8_t* bytes, size_t size, bool bigEndian,
                                  std::string& text, std::string& json)
{
    ParticleSystem* system = NewObjectUnregistered<ParticleSystem>(kMemParticles);
    Object::AllocateInstanceIDAndRegister(system);
    // Must come before the transfer: run afterwards, it would overwrite the values just read.
    system->Reset();
    SafeBinaryRead reader(tree, bytes, size, bigEndian ? uint32_t(kTransferSwapEndian) : 0u);
    system->VirtualTransfer(reader);
    // Checked before describing, so a partly read system is not presented as if its settings were
    // real.
    const bool read = !reader.HasError();
    if (read)
        Describe(*system, text, json);
    else
    {
        text = "particle system: its data could not be read";
        // Still a valid JSON object, but with a single "error" key in place of "main" and
        // "modules".
        json = "{\"error\":\"its data could not be read\"}";
    }
    // Runs after success and failure alike, so the temporary system doesn't outlive the call. The
    // results are strings of their own and do not refer to it.
    DestroySingleObject(system);
    return read;
}
