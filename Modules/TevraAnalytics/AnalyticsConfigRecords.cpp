/*
 * Fills the analytics configuration records from JSON. Each Transfer pairs its members with fixed
 * keys, and a record that contains other records hands them to the same reader, which works down
 * the document from its current node. Maps of named limits and lists in which 0 means no value
 * need more than that: the helpers here move the reader to a chosen node and back, or filter a
 * list before it replaces the old one.
 */
#include "Modules/TevraAnalytics/AnalyticsConfigRecords.h"
#include "Modules/JSONSerialize/Public/JSONRead.h"
#include "Runtime/Serialize/StringTransfer.h"

namespace
{
// Reads limits from a node that is not the reader's current member (map entries, pairs).
void ConfigRecordsReadLimitsAt(JSONRead& transfer, const JSONValue* node, LimitEventConfig& limits)
{
    // Without a node the limits keep their defaults, as for a pair that has no "second".
    if (node == nullptr)
        return;
    // The reader has a single current position. It is put back afterwards, or the caller's next
    // reads would look for their keys inside this entry.
    const JSONValue* saved = transfer.GetCurrentNode();
    const char* savedType = transfer.GetCurrentTypeName();
    transfer.SetCurrentNode(node);
    transfer.SetCurrentTypeName(LimitEventConfig::GetTypeString());
    limits.Transfer(transfer);
    transfer.SetCurrentNode(saved);
    transfer.SetCurrentTypeName(savedType);
}

const JSONValue* ConfigRecordsMember(const JSONValue& object, const char* name)
{
    // Array elements can be of any JSON type, so one that is not an object counts as lacking the
    // member. The returned pointer refers into the document.
    if (!object.IsObject())
        return nullptr;
    JSONValue::ConstMemberIterator found = object.FindMember(name);
    return found != object.MemberEnd() ? &found->value : nullptr;
}

void ConfigRecordsReadNonZero(JSONRead& transfer, const char* name, std::vector<int32_t>& member)
{
    // Read into a temporary list first, so that a list without usable entries cannot wipe the
    // values already in member.
    std::vector<int32_t> read;
    transfer.Transfer(read, name);
    CopyNonZeroEntries(read, 20, member);
}
} // namespace

// Replaces destination with the non-zero entries and returns true, or leaves it as it was and
// returns false when there are none. The two must be different vectors, since clearing destination
// would otherwise empty the source in mid-loop.
bool CopyNonZeroEntries(const std::vector<int32_t>& source, size_t limit, std::vector<int32_t>& destination)
{
    bool copied = false;
    // The limit counts entries looked at, not entries copied: with limit 3, {0, 5, 0, 7} gives
    // {5}.
    const size_t count = std::min(limit, source.size());
    for (size_t i = 0; i < count; ++i)
    {
        if (source[i] == 0)
            continue;
        if (!copied)
            destination.clear();
        copied = true;
        destination.push_back(source[i]);
    }
    return copied;
}

void EventDataConfig::Transfer(JSONRead& transfer)
{
    transfer.Transfer(collectorName, "collector_name");
    transfer.Transfer(histogramThresholds, "histogram_thresholds");
    transfer.Transfer(interval, "interval");
    transfer.Transfer(period, "period");
    transfer.Transfer(custom, "custom");
}

void LimitEventConfig::Transfer(JSONRead& transfer)
{
    transfer.Transfer(enabled, "enabled");
    transfer.Transfer(limits, "limits");
    transfer.Transfer(maxEventPerHour, "max_event_per_hour");
    transfer.Transfer(maxNumOfItems, "max_num_of_items");
    transfer.Transfer(maxTotalItemsSize, "max_total_items_size");
    transfer.Transfer(continuousEventConfig, "continuous_event_config");
}

void NamedLimitEventConfig::Transfer(JSONRead& transfer)
{
    // Accepts an object keyed by name or an array of "first"/"second" pairs. An explicit null
    // empties the map, while no node at all leaves it alone.
    const JSONValue* node = transfer.GetCurrentNode();
    if (node == nullptr)
        return;
    if (node->IsNull())
    {
        entries.clear();
    }
    else if (node->IsObject())
    {
        entries.clear();
        for (JSONValue::ConstMemberIterator it = node->MemberBegin(); it != node->MemberEnd(); ++it)
        {
            // A new record for each entry, so a key missing here cannot take over the value of the
            // entry before.
            LimitEventConfig limits;
            ConfigRecordsReadLimitsAt(transfer, &it->value, limits);
            // If an object repeats a name, the later entry overwrites the earlier one.
            entries[core::string(it->name.GetString(), it->name.GetStringLength())] = limits;
        }
    }
    else if (node->IsArray())
    {
        entries.clear();
        for (JSONValue::ConstValueIterator it = node->Begin(); it != node->End(); ++it)
        {
            core::string name;
            const JSONValue* first = ConfigRecordsMember(*it, "first");
            if (first != nullptr && first->IsString())
                name.assign(first->GetString(), first->GetStringLength());
            // In the array form the first pair with a name wins, the opposite of the object form.
            // Pairs without a string as "first" share the empty name, so only the first of them is
            // kept.
            if (entries.find(name) != entries.end())
                continue;
            LimitEventConfig limits;
            ConfigRecordsReadLimitsAt(transfer, ConfigRecordsMember(*it, "second"), limits);
            entries[name] = limits;
        }
    }
    else
    {
        // Reached for booleans, numbers and strings; the entries read earlier stay.
        transfer.LogUnexpectedNodeType();
    }
}

namespace AnalyticsCoreConfig
{
void GroupingConfig::Transfer(JSONRead& transfer)
{
    transfer.Transfer(maxNumInQueue, "max_num_in_queue");
    transfer.Transfer(maxNumInGroup, "max_num_in_group");
    transfer.Transfer(maxKbytesInGroup, "max_kbytes_in_group");
    transfer.Transfer(maxTimeoutInSec, "max_timeout_in_sec");
    transfer.Transfer(archivedSessionExpiryTimeInSec, "archived_session_expiry_time_in_sec");
    transfer.Transfer(maxContinuousRequest, "max_continuous_request");
    transfer.Transfer(maxContinuousRequestTimeoutInSec, "max_continuous_request_timeout_in_sec");
}

void SessionConfig::Transfer(JSONRead& transfer)
{
    // Goes through a local that starts at 0, so a timeout of 0 in the document keeps the current
    // value instead of replacing it.
    int32_t resumeTimeout = 0;
    transfer.Transfer(resumeTimeout, "resume_timeout_in_sec");
    if (resumeTimeout != 0)
        resumeTimeoutInSec = resumeTimeout;
    ConfigRecordsReadNonZero(transfer, "dispatch_retry_in_sec", dispatchRetryInSec);
    transfer.Transfer(grouping, "grouping");
}

void EventsConfig::Transfer(JSONRead& transfer)
{
    transfer.Transfer(limits, "limits");
}

void ConfigValue::Transfer(JSONRead& transfer)
{
    transfer.Transfer(enabled, "enabled");
    transfer.Transfer(limitUserTracking, "limit_user_tracking");
    transfer.Transfer(playerOptedOut, "player_opted_out");
    transfer.Transfer(configEndPoint, "config_end_point");
    transfer.Transfer(eventsEndPoint, "events_end_point");
    transfer.Transfer(eventsNewEndPoint, "events_new_end_point");
    transfer.Transfer(protocolVersion, "protocol_version");
    // Like the dispatch retry times, this list keeps its old content unless one of the first 20
    // entries read is not 0.
    ConfigRecordsReadNonZero(transfer, "app_running_timeout_in_sec", appRunningTimeoutInSec);
    transfer.Transfer(session, "session");
    transfer.Transfer(events, "events");
}
} // namespace AnalyticsCoreConfig

namespace AnalyticsServiceConfig
{
void EventsConfig::Transfer(JSONRead& transfer)
{
    transfer.Transfer(customEvent, "custom_event");
    transfer.Transfer(customLimits, "custom_limits");
    transfer.Transfer(limits, "limits");
}

void ConfigValue::Transfer(JSONRead& transfer)
{
    transfer.Transfer(enabled, "enabled");
    transfer.Transfer(events, "events");
}
} // namespace AnalyticsServiceConfig
