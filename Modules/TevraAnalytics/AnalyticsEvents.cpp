/*
 * Turns an event into one JSON text. BuildEventJson creates the writer, writes the type and calls
 * the event's virtual WriteParams; the overrides add their own members and call the base version
 * for the shared ones. They write into the writer's current node, so the same overrides serve both
 * the flat and the nested layout.
 */
#include "Modules/TevraAnalytics/AnalyticsEvents.h"
#include "Runtime/Serialize/StringTransfer.h"
#include "Runtime/Utilities/Word.h"

namespace TevraEngine::Analytics
{
void BaseAnalyticsEvent::WriteParams(JSONWrite& writer)
{
    writer.Transfer(m_Ts, "ts");
    if (m_TSinceStart != 0)
        writer.Transfer(m_TSinceStart, "t_since_start");
}

void BaseAnalyticsEventWithParam::WriteParams(JSONWrite& writer)
{
    const JSONValue& params = m_Params->GetDocument();
    // Without parameters nothing is added, not even an empty group.
    if (params.IsObject() && params.MemberCount() != 0)
    {
        JSONValue& current = writer.GetCurrentNode();
        if (!m_GroupName.empty())
        {
            // A copy made with the target's allocator, so the new tree does not depend on the
            // parameters' own document and the event can be built again.
            JSONValue group(params, writer.GetAllocator());
            writer.AppendToNode(current, m_GroupName.c_str(), group);
        }
        else
        {
            for (JSONValue::ConstMemberIterator it = params.MemberBegin(); it != params.MemberEnd(); ++it)
            {
                JSONValue value(it->value, writer.GetAllocator());
                const core::string name(it->name.GetString(), it->name.GetStringLength());
                writer.AppendToNode(current, name.c_str(), value);
            }
        }
    }
    // The timestamps follow the parameters here, whereas the limit notices below write them first.
    BaseAnalyticsEvent::WriteParams(writer);
}

void UserCustomEvent::WriteParams(JSONWrite& writer)
{
    BaseAnalyticsEventWithParam::WriteParams(writer);
    writer.Transfer(m_CustomName, "name");
}

void EventLimitReachedEvent::WriteParams(JSONWrite& writer)
{
    BaseAnalyticsEvent::WriteParams(writer);
    writer.Transfer(m_Limit, "limit");
    writer.Transfer(m_TimeRemainingInMsec, "time_remaining_in_msec");
    writer.Transfer(m_LimitReachedInMsec, "limit_reached_in_msec");
    if (!m_LimitedName.empty())
        writer.Transfer(m_LimitedName, "name");
}

void EventLimitResumedEvent::WriteParams(JSONWrite& writer)
{
    BaseAnalyticsEvent::WriteParams(writer);
    writer.Transfer(m_DroppedEvents, "dropped_events");
    if (!m_LimitedName.empty())
        writer.Transfer(m_LimitedName, "name");
}

core::string BuildEventJson(BaseAnalyticsEvent& event, core::string& out, uint32_t version, const char* prefix)
{
    JSONWrite writer;
    core::string type;
    if (version != 0)
    {
        // Only a null prefix counts as none: an empty one would give ".appStart.v1".
        type = prefix != nullptr ? FormatString("%s.%s.v%u", prefix, event.GetName().c_str(), version)
                                 : FormatString("%s.v%u", event.GetName().c_str(), version);
        writer.Transfer(type, "type");
        JSONValue& root = writer.GetCurrentNode();
        JSONValue message(rapidjson::kObjectType);
        writer.SetCurrentNode(message);
        event.WriteParams(writer);
        // The message is a local value, so the root is made current again before the message is
        // attached and goes out of scope.
        writer.SetCurrentNode(root);
        writer.AppendToNode(root, "msg", message);
    }
    else
    {
        type = event.GetName();
        writer.Transfer(type, "type");
        event.WriteParams(writer);
    }
    out.clear();
    writer.OutputToString(out);
    return type;
}
} // namespace TevraEngine::Analytics
