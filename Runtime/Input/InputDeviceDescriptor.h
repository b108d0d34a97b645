#pragma once
// How a platform back end describes a device it registers: six strings, sent on as a compact
// JSON object with the members in a fixed order (empty strings stay as empty members).
#include <string>

struct InputDeviceDescriptor
{
    std::string interfaceName;
    std::string type;
    std::string product;
    std::string manufacturer;
    std::string serial;
    std::string version;

    std::string ToJson() const;
};

// The text as the body of a JSON string: quotes, backslashes and control characters escaped.
std::string EscapeJsonString(const std::string& text);
