#pragma once
// What the analytics service keeps across launches (the configuration's ETag, the last
// device-info hash, whether the install was reported, the versions seen at the last install or
// update), and the identity block sent with every upload. Both are JSON objects in a fixed
// member order.
//
//   TevraEngine::Analytics::PersistentValues values;
//   ParseValues(values, storedText);   // a damaged text keeps what it cannot read
//   core::string text = SerializeValues(values);
#include <cstdint>
#include <map>
#include <set>
#include "Runtime/Core/CoreString.h"

class JSONRead;
class JSONWrite;

namespace TevraEngine::Analytics
{
class BasePersistentValues
{
public:
    virtual ~BasePersistentValues() = default;
    // Clears the ETag, the hash and the installed flag; the versions and registrations stay.
    virtual void Reset();
    // Each key when present; absent keys leave their fields.
    virtual void Read(JSONRead& reader);
    virtual void Write(JSONWrite& writer);

    core::string configEtag;
    uint32_t appInfoHash = 0;
    bool appInstalled = false;
    core::string engineVersion;
    core::string appVersion;
    // Kept and written back unchanged.
    std::map<core::string, int32_t> registeredEvents;
};

class PersistentValues : public BasePersistentValues
{
};

core::string SerializeValues(BasePersistentValues& values);
// Nothing for an empty text; otherwise the root object's keys.
void ParseValues(BasePersistentValues& values, const core::string& text);

struct CommonHeader
{
    core::string appId;
    core::string userId;
    uint64_t sessionId = 0;
    core::string platform = "iPhonePlayer";
    uint32_t platformId = 8;
    core::string sdkVersion;
    uint64_t sessionCount = 0; // written when not 0
    bool debugDevice = false;  // written when true
    core::string cloudUserId;
    core::string cloudProjectId;
    core::string organizationId;
    core::string localProjectId;
    core::string buildGuid;
    core::string machineId;
    core::string deviceId;
    core::string hubSessionGuid;
    bool serviceDisabled = false; // written when true
    std::set<core::string> sessionTags;
};

// The header's members, into the writer's current object.
void WriteCommonHeaderFields(CommonHeader& header, JSONWrite& writer);
// {"appid":...,...} as compact text.
core::string SerializeCommonHeader(CommonHeader& header);
// {"<name>":{header..., "t_since_start": microseconds when not 0}}: the first line of a
// configuration request.
core::string WriteCommonHeader(CommonHeader& header, const char* commonHeaderName, uint64_t microsecondsSinceStart);
} // namespace TevraEngine::Analytics
