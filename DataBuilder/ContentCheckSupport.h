#pragma once
// What the content checks (GameContentChecks.cpp, GameSideChecks.cpp) read the loaded JSON with,
// and how they word a refusal.
#include <string>
#include "DataBuilder/GameContentChecks.h"

namespace content_checks
{
typedef rapidjson::Value Json;

// The member of an object, or null when the value is no object or lacks it.
inline const Json* Member(const Json& object, const char* name)
{
    if (!object.IsObject())
        return nullptr;
    const auto it = object.FindMember(name);
    return it != object.MemberEnd() ? &it->value : nullptr;
}

// A text value, or empty for anything else.
inline std::string Text(const Json* value)
{
    return value != nullptr && value->IsString() ? std::string(value->GetString(), value->GetStringLength())
                                                 : std::string();
}

inline std::string Quoted(const std::string& text)
{
    return "\"" + text + "\"";
}

// Always false, with the refusal "'<file>': <place>: <reason>" in `error`.
inline bool Refuse(const ContentFile& file, const std::string& place, const std::string& reason, std::string& error)
{
    error = "'" + file.path + "': " + place + ": " + reason;
    return false;
}
} // namespace content_checks
