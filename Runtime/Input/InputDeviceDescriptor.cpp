/*
 * Builds a device's JSON description by walking a fixed table of member names and string pointers,
 * passing each value through EscapeJsonString before it is appended.
 */
#include "Runtime/Input/InputDeviceDescriptor.h"
#include <cstdio>

std::string EscapeJsonString(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    // Bytes are read as unsigned so that those of 0x80 and above, as in UTF-8 text, are copied
    // unchanged instead of comparing as negative and being escaped as control characters.
    for (unsigned char c : text)
    {
        switch (c)
        {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (c < 0x20)
                {
                    char escaped[8];
                    std::snprintf(escaped, sizeof(escaped), "\\u%04x", c);
                    out += escaped;
                }
                else
                    out += static_cast<char>(c);
        }
    }
    return out;
}

std::string InputDeviceDescriptor::ToJson() const
{
    const std::pair<const char*, const std::string*> members[] = {
        {"interface", &interfaceName},   {"type", &type},     {"product", &product},
        {"manufacturer", &manufacturer}, {"serial", &serial}, {"version", &version},
    };
    std::string json = "{";
    for (const auto& [name, value] : members)
    {
        // A size above 1 means a member already follows the opening brace, so the first one gets
        // no comma.
        if (json.size() > 1)
            json += ',';
        json += '"';
        json += name;
        json += "\":\"";
        json += EscapeJsonString(*value);
        json += '"';
    }
    json += '}';
    return json;
}
