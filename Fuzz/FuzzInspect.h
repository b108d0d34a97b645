#pragma once
// `DataBuilder inspect`'s readers as the fuzz targets drive them: the same bytes inspected as
// text and as JSON must be refused or accepted alike; a refusal prints nothing, and an accepted
// JSON form is one well-formed JSON document.
#include <cstdio>
#include <sstream>
#include <string>
#include <unistd.h>
#include "Platform/Foundation/RapidJson.h"

// inspect(json, out) runs the reader once; the target traps on the first broken rule.
template <class Inspect>
void FuzzInspectBothForms(Inspect inspect)
{
    std::ostringstream text;
    const int textResult = inspect(false, text);
    std::ostringstream json;
    const int jsonResult = inspect(true, json);
    if (textResult != jsonResult)
        __builtin_trap();
    if (jsonResult != 0)
    {
        if (!text.str().empty() || !json.str().empty())
            __builtin_trap();
        return;
    }
    const std::string document = json.str();
    rapidjson::Document parsed;
    parsed.Parse(document.c_str(), document.size());
    if (document.empty() || parsed.HasParseError() || !parsed.IsObject())
        __builtin_trap();
}

// A folder of the target's own for files the readers open by path.
inline std::string FuzzInspectFolder(const char* name)
{
    return "/tmp/tevra-" + std::string(name) + "-fuzz-" + std::to_string(getpid());
}

inline void FuzzInspectWriteFile(const std::string& path, const uint8_t* data, size_t size)
{
    FILE* file = fopen(path.c_str(), "wb");
    if (file == nullptr)
        return;
    if (size != 0)
        fwrite(data, 1, size, file);
    fclose(file);
}
