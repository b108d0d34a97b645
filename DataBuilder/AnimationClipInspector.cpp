/*
 * Turns an animation clip into a readable account, as text and as JSON, and gets the class name
 * out of a stored script asset. Both forms take their curves from one shared list and their
 * settings straight from the clip. For a stored clip, a temporary object is filled from the bytes,
 * described in both forms and destroyed. While script names are wanted, a capturing loader
 * replaces the installed one during the transfer, and two file-wide pointers then let the curve
 * naming reach that capture and the caller's table. Those pointers are shared state, so only one
 * stored clip can be described at a time.
 */
#include "DataBuilder/AnimationClipInspector.h"
#include <sstream>
#include <vector>
#include "Modules/Animation/AnimationClip.h"
#include "Modules/Animation/ClipMuscleConstant.h"
#include "Platform/Foundation/RapidJson.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/ObjectLoader.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/Managed/ScriptAsset.h"
#include "Runtime/Serialize/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFlags.h"

namespace
{
// One curve of the account, whatever its kind.
struct ClipCurveLine
{
    // Points at a string literal, so nothing owns or frees it; the three names below are copies
    // held by the line itself.
    const char* kind;
    std::string path;
    std::string className;
    std::string attribute;
    size_t keys;
};

// While a stored clip is read alone, its references within its own file become stand-in IDs
// (below 0) that remember the local ID, so that its curves' scripts can be named from the file's
// script assets.
class StoredReferenceCapture final : public IObjectLoader
{
public:
    // Finding and loading are answered with nothing, so that reading a clip alone brings in no
    // other object. Only the two ID conversions below do any work.
    Object* LoadMissingObject(int32_t) override { return nullptr; }
    Object* ProduceReferencedObject(int32_t) override { return nullptr; }
    Object* FindPendingObject(int32_t) override { return nullptr; }
    bool IsObjectAvailable(int32_t) override { return false; }
    void MakeObjectNotPersistent(int32_t, int) override {}
    void InstanceIDToFileAndLocalID(int32_t instanceID, int32_t& fileIndex, int64_t& localID) override
    {
        fileIndex = 0;
        localID = LocalIDOf(instanceID);
    }
    // Each accepted reference gets the next negative ID: the first, to local ID 7 say, makes the
    // list one long and returns -1, the second returns -2. A local ID met twice gets two IDs, both
    // leading back to it.
    int32_t FileAndLocalIDToInstanceID(int32_t fileIndex, int64_t localID) override
    {
        // 0 means no reference. It is returned for references into other files, for empty ones and
        // once the list is full, and such a curve is then named as if it had no script.
        if (fileIndex != 0 || localID == 0 || m_LocalIDs.size() >= 100000)
            return 0;
        m_LocalIDs.push_back(localID);
        return -static_cast<int32_t>(m_LocalIDs.size());
    }
    // Undoes the numbering: -1 becomes index 0 and -2 index 1. The ID is widened before it is
    // negated, so that the lowest 32-bit value does not overflow. 0, positive IDs and IDs never
    // handed out give 0.
    int64_t LocalIDOf(int32_t instanceID) const
    {
        const int64_t index = -static_cast<int64_t>(instanceID) - 1;
        return index >= 0 && index < static_cast<int64_t>(m_LocalIDs.size()) ? m_LocalIDs[size_t(index)] : 0;
    }

private:
    // The entry at index i belongs to the ID -(i + 1), so entries may only be appended; removing
    // or reordering them would make IDs already given out name other scripts.
    std::vector<int64_t> m_LocalIDs;
};

// What the stored clip being described can name its scripts by (null outside such a reading).
const StoredReferenceCapture* s_Capture = nullptr;
// Set and cleared together with the capture, since an ID can be turned into a class name only with
// both: ID to local ID by the capture, local ID to name by this map.
const std::map<int64_t, std::string>* s_ScriptClasses = nullptr;

// The class a float curve animates; for a script's field, the behaviours' class with the script's
// class ("ScriptBehaviour(Beacon)"), or "(script not found)" where the script cannot be named.
std::string FloatCurveClass(const FloatCurve& c)
{
    // A curve without a type gives an empty class, which the text account shows as "-" and the
    // JSON as an empty string.
    std::string name = c.type != nullptr ? c.type->className : "";
    const int32_t id = c.script.GetInstanceID();
    if (id == 0)
        return name;
    // The sign tells where the script is to be found: a positive ID is looked up as an object, a
    // negative one goes through the capture. Either way a failed lookup falls through to the
    // "(script not found)" ending.
    if (id > 0)
    {
        if (const ScriptAsset* script = c.script)
            return name + "(" + script->GetScriptClassName().c_str() + ")";
    }
    else if (s_Capture != nullptr && s_ScriptClasses != nullptr)
    {
        // An ID the capture does not know becomes local ID 0, which the capture never records, so
        // it is looked up like any other missing script.
        const auto found = s_ScriptClasses->find(s_Capture->LocalIDOf(id));
        if (found != s_ScriptClasses->end())
            return name + "(" + found->second + ")";
    }
    return name + "(script not found)";
}

// The one source of curves for both accounts, which keeps their number and order the same. Curves
// are grouped by kind, and within a kind they keep the clip's order. Transform curves store no
// attribute of their own here, so class and attribute are written out for them.
std::vector<ClipCurveLine> ClipCurveLines(const AnimationClip& clip)
{
    std::vector<ClipCurveLine> lines;
    for (const QuaternionCurve& c : clip.GetRotationCurves())
        lines.push_back({"rotation", c.path.c_str(), "Transform", "m_LocalRotation", c.curve.GetKeyCount()});
    for (const Vector3Curve& c : clip.GetEulerCurves())
        lines.push_back({"euler", c.path.c_str(), "Transform", "m_LocalEulerAngles", c.curve.GetKeyCount()});
    for (const Vector3Curve& c : clip.GetPositionCurves())
        lines.push_back({"position", c.path.c_str(), "Transform", "m_LocalPosition", c.curve.GetKeyCount()});
    for (const Vector3Curve& c : clip.GetScaleCurves())
        lines.push_back({"scale", c.path.c_str(), "Transform", "m_LocalScale", c.curve.GetKeyCount()});
    for (const FloatCurve& c : clip.GetFloatCurves())
        lines.push_back({"float", c.path.c_str(), FloatCurveClass(c), c.attribute.c_str(), c.curve.GetKeyCount()});
    // The curve of this kind is a plain container of keys, hence size() where the others have
    // GetKeyCount().
    for (const PPtrCurve& c : clip.GetPPtrCurves())
        lines.push_back({"pptr", c.path.c_str(), c.type != nullptr ? c.type->className : "", c.attribute.c_str(),
                         c.curve.size()});
    return lines;
}

// Rotation curves of a compressed clip are stored in the packed form (and kept unpacked once read).
size_t StoredCompressedCurves(const AnimationClip& clip)
{
    // Counts every rotation curve or none, because compression is a setting of the whole clip: 3
    // rotation curves give 3 when it is set and 0 when it is not. Other kinds of curve are not
    // counted.
    return clip.IsCompressed() ? clip.GetRotationCurves().size() : 0;
}
} // namespace

std::string DescribeAnimationClip(AnimationClip& clip)
{
    std::ostringstream out;
    const std::pair<float, float> range = clip.GetRange();
    out << "clip '" << clip.GetName() << "': range " << range.first << " to " << range.second << " s; wrap mode "
        << clip.GetWrapMode() << "; sample rate " << clip.GetSampleRate() << "; "
        << (clip.IsLegacy() ? "legacy" : "not legacy") << "; " << (clip.IsCompressed() ? "compressed" : "not compressed");
    // Collected before anything is written about curves, because their number comes ahead of the
    // list.
    const std::vector<ClipCurveLine> lines = ClipCurveLines(clip);
    const size_t events = clip.GetEvents().size();
    out << "\n      " << lines.size() << (lines.size() == 1 ? " curve (" : " curves (") << StoredCompressedCurves(clip)
        << " stored compressed), " << events << (events == 1 ? " event" : " events") << "; "
        << (clip.GetUseHighQualityCurve() ? "high-quality curves" : "low-quality curves");
    // These parts appear only when they apply, so a clip without them has a shorter second line;
    // the JSON form writes their keys every time.
    if (clip.GetHasGenericRootTransform())
        out << "; generic root transform";
    if (clip.GetHasMotionFloatCurves())
        out << "; motion float curves";
    if (const skelvor::animation::ClipMuscleConstant* muscle = clip.GetMuscleClip())
        out << "; muscle clip " << muscle->m_StartTime << " to " << muscle->m_StopTime << " s";
    for (const ClipCurveLine& line : lines)
        out << "\n      curve " << line.kind << " '" << line.path << "' " << (line.className.empty() ? "-" : line.className)
            << " " << line.attribute << ": " << line.keys << (line.keys == 1 ? " key" : " keys");
    for (const AnimationEvent& event : clip.GetEvents())
        out << "\n      event at " << event.time << " s: " << event.functionName.c_str() << " (string \""
            << event.data.c_str() << "\", float " << event.floatParameter << ", int " << event.intParameter << ")";
    return out.str();
}

// Writes the fields in a fixed order with every key present, so a reader of the JSON need not test
// for missing ones. The wrap mode is given as its stored number, as in the text.
std::string DescribeAnimationClipJson(AnimationClip& clip)
{
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> json(buffer);
    const std::pair<float, float> range = clip.GetRange();
    json.StartObject();
    json.Key("name");
    json.String(clip.GetName());
    json.Key("range");
    json.StartArray();
    json.Double(range.first);
    json.Double(range.second);
    json.EndArray();
    json.Key("wrapMode");
    json.Int(clip.GetWrapMode());
    json.Key("sampleRate");
    json.Double(clip.GetSampleRate());
    json.Key("legacy");
    json.Bool(clip.IsLegacy());
    json.Key("compressed");
    json.Bool(clip.IsCompressed());
    json.Key("useHighQualityCurve");
    json.Bool(clip.GetUseHighQualityCurve());
    json.Key("hasGenericRootTransform");
    json.Bool(clip.GetHasGenericRootTransform());
    json.Key("hasMotionFloatCurves");
    json.Bool(clip.GetHasMotionFloatCurves());
    json.Key("muscleClip");
    // A clip without muscle data gets null here, which keeps it distinct from one whose range is 0
    // to 0.
    if (const skelvor::animation::ClipMuscleConstant* muscle = clip.GetMuscleClip())
    {
        json.StartArray();
        json.Double(muscle->m_StartTime);
        json.Double(muscle->m_StopTime);
        json.EndArray();
    }
    else
        json.Null();
    json.Key("curves");
    json.StartArray();
    for (const ClipCurveLine& line : ClipCurveLines(clip))
    {
        json.StartObject();
        json.Key("kind");
        json.String(line.kind);
        json.Key("path");
        json.String(line.path.c_str());
        json.Key("class");
        json.String(line.className.c_str());
        json.Key("attribute");
        json.String(line.attribute.c_str());
        json.Key("keys");
        json.Uint64(line.keys);
        json.EndObject();
    }
    json.EndArray();
    json.Key("compressedCurves");
    json.Uint64(StoredCompressedCurves(clip));
    json.Key("events");
    json.StartArray();
    for (const AnimationEvent& event : clip.GetEvents())
    {
        json.StartObject();
        json.Key("time");
        json.Double(event.time);
        json.Key("function");
        json.String(event.functionName.c_str());
        json.Key("string");
        json.String(event.data.c_str());
        json.Key("float");
        json.Double(event.floatParameter);
        json.Key("int");
        json.Int(event.intParameter);
        json.EndObject();
    }
    json.EndArray();
    json.EndObject();
    // The text belongs to the local buffer; returning a std::string copies it before the buffer
    // goes away.
    return buffer.GetString();
}

// Creates a clip, fills it through the type tree, describes it and destroys it on both outcomes.
// With scriptClasses null no capture takes place, and negative script IDs are then reported as not
// found. text and json are both set whatever the result.
bool DescribeStoredAnimationClip(const TypeTree& tree, const uint8_t* bytes, size_t size, bool bigEndian,
                                 std::string& text, std::string& json,
                                 const std::map<int64_t, std::string>* scriptClasses)
{
    AnimationClip* clip = NewObjectUnregistered<AnimationClip>(kMemAnimation);
    Object::AllocateInstanceIDAndRegister(clip);
    // Defaults go in before the transfer, so that they cannot replace values that were read.
    clip->Reset();
    // The tool reads one object at a time on its main thread: for this reading the capture
    // stands in for whatever loader is installed, which gets its place back right after.
    StoredReferenceCapture capture;
    const bool capturing = scriptClasses != nullptr;
    // Remembered before the exchange below, since it has to be put back once the transfer is over.
    IObjectLoader* installed = GetObjectLoader();
    if (capturing)
        SetObjectLoader(&capture);
    uint32_t options = bigEndian ? uint32_t(kTransferSwapEndian) : 0u;
    // Goes with the capturing loader under the same condition, so that the reader is asked for
    // file references just when the capture is there to answer for them.
    if (capturing)
        options |= kTransferFileReferences;
    SafeBinaryRead reader(tree, bytes, size, options);
    clip->VirtualTransfer(reader);
    // Put back before the result is even looked at, so that a failed reading cannot leave the
    // engine pointing at a local object that is about to vanish.
    if (capturing)
        SetObjectLoader(installed);
    // A clip with a reading error is neither woken nor described, as its fields may be only partly
    // filled.
    const bool read = !reader.HasError();
    if (read)
    {
        clip->AwakeFromLoad(kAwakeFromLoadFromCode);
        // Needed only while the curves are named. Both pointers are cleared right after, because
        // the capture lives on this function's stack.
        s_Capture = capturing ? &capture : nullptr;
        s_ScriptClasses = scriptClasses;
        text = DescribeAnimationClip(*clip);
        json = DescribeAnimationClipJson(*clip);
        s_Capture = nullptr;
        s_ScriptClasses = nullptr;
    }
    else
    {
        text = "clip: its data could not be read";
        json = "{\"error\":\"its data could not be read\"}";
    }
    DestroySingleObject(clip);
    return read;
}

// Reads the script asset the same way as a clip but without a capture, since only its own class
// name is wanted. Its results can fill the table of names by local ID that the clip reading takes.
std::string StoredScriptClassName(const TypeTree& tree, const uint8_t* bytes, size_t size, bool bigEndian)
{
    ScriptAsset* script = NewObjectUnregistered<ScriptAsset>();
    Object::AllocateInstanceIDAndRegister(script);
    script->Reset();
    SafeBinaryRead reader(tree, bytes, size, bigEndian ? uint32_t(kTransferSwapEndian) : 0u);
    script->VirtualTransfer(reader);
    // Copied into a string of its own, because the asset holding the name is destroyed on the next
    // line.
    const std::string name = reader.HasError() ? std::string() : std::string(script->GetScriptClassName().c_str());
    DestroySingleObject(script);
    return name;
}
