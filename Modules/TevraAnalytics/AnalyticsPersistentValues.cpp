/*
 * Turns the values kept between launches into JSON text and back, and writes the identity header
 * either bare or under a name. SerializeValues and ParseValues create the writer or reader and
 * pass it to the object's virtual Write or Read, whose key names have to agree. Both header forms
 * go through WriteCommonHeaderFields, so they carry the same members in the same order.
 */
#include "Modules/TevraAnalytics/AnalyticsPersistentValues.h"
#include <vector>
#include "Modules/JSONSerialize/Public/JSONRead.h"
#include "Modules/JSONSerialize/Public/JSONWrite.h"
#include "Runtime/Serialize/StringTransfer.h"

namespace
{
// One {"first": name, "second": number} element of the registrations.
struct PersistentValuesRegisteredPair
{
    core::string first;
    // Stays 0 when the element has no "second".
    int32_t second = 0;

    static const char* GetTypeString() { return "pair"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(first, "first");
        transfer.Transfer(second, "second");
    }
};

// What happens depends on the node: a missing key or a root that is not an object leaves the map
// alone, null empties it, an array replaces it, and any other type is logged and leaves it alone.
void PersistentValuesReadRegistrations(JSONRead& reader, std::map<core::string, int32_t>& registrations)
{
    const JSONValue* root = reader.GetCurrentNode();
    if (root == nullptr || !root->IsObject())
        return;
    JSONValue::ConstMemberIterator found = root->FindMember("registered_events");
    if (found == root->MemberEnd())
        return;
    const JSONValue& node = found->value;
    if (node.IsNull())
    {
        registrations.clear();
        return;
    }
    if (!node.IsArray())
    {
        reader.LogUnexpectedNodeType();
        return;
    }
    // Emptied only now that the node is known to be an array, so a wrong type cannot lose the
    // existing registrations.
    registrations.clear();
    for (JSONValue::ConstValueIterator it = node.Begin(); it != node.End(); ++it)
    {
        // A new pair for each element, so nothing carries over from the one before. An element
        // that is not an object registers the defaults, an empty name with 0.
        PersistentValuesRegisteredPair pair;
        if (it->IsObject())
        {
            // The reader looks keys up in its current node, so it is moved to the element for the
            // two fields and then back to the root, where later reads expect it.
            reader.SetCurrentNode(&*it);
            pair.Transfer(reader);
            reader.SetCurrentNode(root);
        }
        registrations.emplace(pair.first, pair.second); // the first pair of a name wins
    }
}

void PersistentValuesWriteIfSet(JSONWrite& writer, core::string& text, const char* name)
{
    if (!text.empty())
        writer.Transfer(text, name);
}
} // namespace

namespace TevraEngine::Analytics
{
void BasePersistentValues::Reset()
{
    configEtag.clear();
    appInfoHash = 0;
    appInstalled = false;
}

void BasePersistentValues::Read(JSONRead& reader)
{
    reader.Transfer(configEtag, "config_etag");
    reader.Transfer(appInfoHash, "app_info_hash");
    reader.Transfer(appInstalled, "app_installed");
    reader.Transfer(engineVersion, "engine_ver");
    reader.Transfer(appVersion, "app_ver");
    PersistentValuesReadRegistrations(reader, registeredEvents);
}

void BasePersistentValues::Write(JSONWrite& writer)
{
    writer.Transfer(configEtag, "config_etag");
    writer.Transfer(appInfoHash, "app_info_hash");
    writer.Transfer(appInstalled, "app_installed");
    writer.Transfer(engineVersion, "engine_ver");
    writer.Transfer(appVersion, "app_ver");
    // The map goes out as a list of pairs, the shape the reading side expects: "a" with 3 becomes
    // {"first":"a","second":3}. The map iterates in name order, so equal registrations are listed
    // in the same order.
    std::vector<PersistentValuesRegisteredPair> pairs;
    for (const std::map<core::string, int32_t>::value_type& entry : registeredEvents)
        pairs.push_back({entry.first, entry.second});
    writer.Transfer(pairs, "registered_events");
}

core::string SerializeValues(BasePersistentValues& values)
{
    JSONWrite writer;
    values.Write(writer);
    core::string text;
    writer.OutputToString(text);
    return text;
}

void ParseValues(BasePersistentValues& values, const core::string& text)
{
    // With nothing stored yet, the fields keep the values they had.
    if (text.empty())
        return;
    JSONRead reader(text.c_str());
    values.Read(reader);
}

// The first six members are always written; the others only when they are set, so a missing key
// means 0, false or empty.
void WriteCommonHeaderFields(CommonHeader& header, JSONWrite& writer)
{
    writer.Transfer(header.appId, "appid");
    writer.Transfer(header.userId, "userid");
    writer.Transfer(header.sessionId, "sessionid");
    writer.Transfer(header.platform, "platform");
    writer.Transfer(header.platformId, "platformid");
    writer.Transfer(header.sdkVersion, "sdk_ver");
    if (header.sessionCount != 0)
        writer.Transfer(header.sessionCount, "session_count");
    if (header.debugDevice)
        writer.Transfer(header.debugDevice, "debug_device");
    PersistentValuesWriteIfSet(writer, header.cloudUserId, "clouduserid");
    PersistentValuesWriteIfSet(writer, header.cloudProjectId, "cloudprojectid");
    PersistentValuesWriteIfSet(writer, header.organizationId, "organizationid");
    PersistentValuesWriteIfSet(writer, header.localProjectId, "localprojectid");
    PersistentValuesWriteIfSet(writer, header.buildGuid, "build_guid");
    PersistentValuesWriteIfSet(writer, header.machineId, "machineid");
    PersistentValuesWriteIfSet(writer, header.deviceId, "deviceid");
    PersistentValuesWriteIfSet(writer, header.hubSessionGuid, "hub_session_guid");
    if (header.serviceDisabled)
        writer.Transfer(header.serviceDisabled, "service_disabled");
    if (!header.sessionTags.empty())
    {
        // The set is copied into a vector for the writer, which leaves the tags sorted and without
        // duplicates: "b", "a", "b" goes out as "a", "b".
        std::vector<core::string> tags(header.sessionTags.begin(), header.sessionTags.end());
        writer.Transfer(tags, "session_tags");
    }
}

core::string SerializeCommonHeader(CommonHeader& header)
{
    JSONWrite writer;
    WriteCommonHeaderFields(header, writer);
    core::string text;
    writer.OutputToString(text);
    return text;
}

core::string WriteCommonHeader(CommonHeader& header, const char* commonHeaderName, uint64_t microsecondsSinceStart)
{
    JSONWrite writer;
    // Makes the named object current, so the header fields and the time land inside it until
    // EndObject. With the name "common" and 1500 microseconds the text is
    // {"common":{"appid":...,"t_since_start":1500}}.
    writer.BeginObject(commonHeaderName);
    WriteCommonHeaderFields(header, writer);
    if (microsecondsSinceStart != 0)
        writer.Transfer(microsecondsSinceStart, "t_since_start");
    // The object has to be closed before the text is taken from the writer.
    writer.EndObject();
    core::string text;
    writer.OutputToString(text);
    return text;
}
} // namespace TevraEngine::Analytics
