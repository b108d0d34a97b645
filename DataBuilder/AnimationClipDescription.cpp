/*
 * Turns the JSON description of an animation clip into settings, float curves and events on an
 * AnimationClip. The text is parsed, the top-level fields are checked, and each curve and event is
 * read by its own helper into local arrays; the clip is written only once all of that has
 * succeeded. A failure therefore returns false with the clip untouched and a message in the
 * caller's error string, which the helpers reach through the shared JsonFieldReader.
 */
#include "DataBuilder/AnimationClipDescription.h"
#include <algorithm>
#include <cmath>
#include <limits>
#include "DataBuilder/JsonCurveKeys.h"
#include "DataBuilder/JsonFieldReader.h"
#include "Modules/Animation/AnimationClip.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/GameCode/Component.h"
#include "Runtime/Managed/ScriptAsset.h"
#include "Runtime/Managed/ScriptBehaviour.h"

namespace
{
// Bounds that keep a described clip to what content needs.
constexpr size_t kClipMostCurves = 1024;
// Per curve, not per clip: 1024 full curves would hold 67,108,864 keys.
constexpr size_t kClipMostKeys = 65536;
constexpr size_t kClipMostEvents = 4096;
// Applied on both sides of zero, so keys and events may have times from -3600 to 3600.
constexpr double kClipLongest = 3600.0;
// Well below the largest float, about 3.4e38, so a number that passes stays finite when narrowed.
constexpr double kClipLargestValue = 1e30;

// Fills the curve only after its last check. The lookup may be null as long as the curve names no
// script.
bool ReadClipCurve(JsonFieldReader& read, const rapidjson::Value& object, const std::string& at,
                   const ClipScriptLookup* scripts, FloatCurve& curve)
{
    std::string path, className, attribute, scriptName;
    int tangents = 0;
    const rapidjson::Value* keys = nullptr;
    // The object check has to come first, because HasMember further down needs an object; the
    // chain stops at the first failure. The class is required only when there is no script member.
    if (!read.Object(object, at) ||
        !read.OnlyKnown(object, at, {"path", "class", "script", "attribute", "tangents", "keys"}) ||
        !read.String(object, at, "path", false, path) || !read.String(object, at, "script", false, scriptName) ||
        !read.String(object, at, "class", !object.HasMember("script"), className) ||
        !read.String(object, at, "attribute", true, attribute) ||
        !read.Choice(object, at, "tangents", false, {"flat", "linear", "step"}, "tangent kind", tangents) ||
        !read.Array(object, at, "keys", true, kClipMostKeys, keys))
        return false;
    if (attribute.empty())
        return read.Fail(JsonFieldReader::Join(at, "attribute"), "is empty");
    // Goes by the member's presence, not its text, so that an empty script name is an error and
    // not taken for a curve without a script.
    const bool scripted = object.HasMember("script");
    if (scripted && scriptName.empty())
        return read.Fail(JsonFieldReader::Join(at, "script"), "is empty");
    // A script alone is enough: the class is then filled in as the behaviours' own, and an empty
    // class beside a script is treated the same way.
    if (scripted && className.empty())
        className = TypeOf<ScriptBehaviour>()->className;
    const TypeRecord* type = TypeManager::Get().FindTypeByName(className.c_str());
    if (type == nullptr || !(type->IsDerivedFrom(TypeOf<Component>()) || type == TypeOf<GameObject>()))
        return read.Fail(JsonFieldReader::Join(at, "class"),
                         "names \"" + className + "\", which is no component class of the engine nor GameObject");
    ScriptAsset* script = nullptr;
    if (scripted)
    {
        // A script field lives on the behaviour of that script: the class is the behaviours'.
        if (type != TypeOf<ScriptBehaviour>())
            return read.Fail(JsonFieldReader::Join(at, "class"),
                             "is \"" + className + "\", but a curve on a script's field is on a ScriptBehaviour");
        // A null pointer and an empty lookup both count as having no scripts.
        if (scripts == nullptr || !*scripts)
            return read.Fail(JsonFieldReader::Join(at, "script"), "names a script where no scripts are known");
        // Filled by the lookup when it finds nothing, and appended to the message.
        std::string why;
        script = (*scripts)(scriptName, why);
        if (script == nullptr)
            return read.Fail(JsonFieldReader::Join(at, "script"), "names \"" + scriptName + "\": " + why);
    }
    std::vector<Keyframe> read_keys;
    // The tangent kind is the position in the list of names above (flat 0, linear 1, step 2), so
    // that list and CurveTangents must keep the same order. Left out, it stays 0, flat.
    if (!ReadCurveKeys(read, *keys, at, "keys", {-kClipLongest, kClipLongest, kClipLargestValue},
                       CurveTangents(tangents), read_keys))
        return false;
    const size_t n = read_keys.size();
    curve.path = path.c_str();
    curve.attribute = attribute.c_str();
    curve.type = type;
    curve.script = script;
    curve.curve.Assign(read_keys.data(), read_keys.data() + n);
    // The keys were replaced directly, so whatever the curve had cached from earlier ones must go.
    curve.curve.InvalidateCache();
    return true;
}

// Only the time and the function are required; the other parameters are stored even when left out,
// as an empty string, 0 and 0.
bool ReadClipEvent(JsonFieldReader& read, const rapidjson::Value& object, const std::string& at, AnimationEvent& event)
{
    double time = 0.0, number = 0.0;
    int integer = 0;
    std::string function, text;
    if (!read.Object(object, at) || !read.OnlyKnown(object, at, {"time", "function", "string", "float", "int"}) ||
        !read.Number(object, at, "time", true, -kClipLongest, kClipLongest, time) ||
        !read.String(object, at, "function", true, function) || !read.String(object, at, "string", false, text) ||
        !read.Number(object, at, "float", false, -kClipLargestValue, kClipLargestValue, number) ||
        !read.Integer(object, at, "int", false, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(),
                      integer))
        return false;
    if (function.empty())
        return read.Fail(JsonFieldReader::Join(at, "function"), "is empty");
    event.time = float(time);
    event.functionName = function.c_str();
    event.data = text.c_str();
    event.floatParameter = float(number);
    event.intParameter = integer;
    return true;
}
} // namespace

// The fallback name serves a description without a name; a name given as empty text is refused,
// not replaced.
bool ReadAnimationClipDescription(const std::string& text, const std::string& shown, const std::string& fallbackName,
                                  AnimationClip& clip, std::string& error, const ClipScriptLookup* scripts)
{
    rapidjson::Document document;
    // Iterative parsing keeps deeply nested text from using up the call stack, as recursive
    // parsing could.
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
    // These initial values are the defaults for members the description leaves out.
    std::string name = fallbackName;
    int wrap = 0;
    bool legacy = true, compressed = false;
    double sampleRate = 60.0;
    const rapidjson::Value* curves = nullptr;
    const rapidjson::Value* events = nullptr;
    if (!read.OnlyKnown(document, "",
                        {"name", "wrapMode", "legacy", "sampleRate", "compressed", "curves", "events"}) ||
        !read.String(document, "", "name", false, name) ||
        !read.Choice(document, "", "wrapMode", false, {"default", "once", "loop", "pingPong", "clampForever"},
                     "wrap mode", wrap) ||
        !read.Bool(document, "", "legacy", false, legacy) || !read.Bool(document, "", "compressed", false, compressed) ||
        !read.Number(document, "", "sampleRate", false, 0.001, 100000.0, sampleRate) ||
        !read.Array(document, "", "curves", false, kClipMostCurves, curves) ||
        !read.Array(document, "", "events", false, kClipMostEvents, events))
        return false;
    // Either one alone is enough: a clip may consist of events only.
    if (curves == nullptr && events == nullptr)
        return read.Fail("", "holds neither curves nor events");
    if (name.empty())
        return read.Fail("name", "is empty");
    // Collected here first, so that a bad later curve or event does not leave the clip half
    // filled.
    dynamic_array<FloatCurve> floatCurves(kMemAnimation);
    if (curves != nullptr)
        for (rapidjson::SizeType i = 0; i < curves->Size(); ++i)
        {
            FloatCurve curve;
            if (!ReadClipCurve(read, (*curves)[i], JsonFieldReader::Element("", "curves", i), scripts, curve))
                return false;
            floatCurves.push_back(curve);
        }
    std::vector<AnimationEvent> readEvents;
    if (events != nullptr)
        for (rapidjson::SizeType i = 0; i < events->Size(); ++i)
        {
            AnimationEvent event;
            if (!ReadClipEvent(read, (*events)[i], JsonFieldReader::Element("", "events", i), event))
                return false;
            readEvents.push_back(event);
        }
    // Events are put in time order, and those at equal times keep the order of the description: A
    // at 1.0, B at 0.5 and C at 1.0 become B, A, C. The times compared are the narrowed floats.
    std::stable_sort(readEvents.begin(), readEvents.end(),
                     [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
    // Indexed by the position of the wrap mode's name in the list above: "loop" is 2 and gives 2,
    // "pingPong" is 3 and gives 4, "clampForever" is 4 and gives 8. A new name needs its value at
    // the same position here.
    static const int kWrapModes[] = {0, 1, 2, 4, 8};
    clip.SetName(name.c_str());
    clip.SetWrapMode(kWrapModes[wrap]);
    clip.SetLegacy(legacy);
    clip.SetCompressed(compressed);
    clip.SetSampleRate(float(sampleRate));
    // Curves and events are appended, so any the clip already has remain. Events it already has
    // are not sorted in with the new ones.
    for (const FloatCurve& curve : floatCurves)
        clip.GetFloatCurves().push_back(curve);
    for (const AnimationEvent& event : readEvents)
        clip.GetEvents().push_back(event);
    return true;
}
