#pragma once
// `DataBuilder inspect`'s readers as the fuzz targets drive them: the same bytes inspected as
// text and as JSON must be refused or accepted alike; a refusal prints nothing, and an accepted
// JSON form is one well-formed JSON document. The files such readers open are written from the
// input, whole or cut into parts.
#include <cstdint>
#include <cstdio>
#include <initializer_list>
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

// The input from byte `start` on, cut at 0xff bytes into the files named, in order, in `folder`:
// a part the input runs out before leaves its file out.
inline void FuzzInspectWriteParts(const std::string& folder, std::initializer_list<const char*> files,
                                  const uint8_t* data, size_t size, size_t start)
{
    for (const char* file : files)
    {
        if (start > size)
            break;
        size_t end = start;
        while (end < size && data[end] != 0xff)
            ++end;
        FuzzInspectWriteFile(folder + "/" + file, data + start, end - start);
        start = end + 1;
    }
}
