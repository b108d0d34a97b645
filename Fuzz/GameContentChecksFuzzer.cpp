// The checks of what the game's content means (DataBuilder bundle), over any JSON: the input is
// read as the loader reads a file and checked as the project, a map and a unit prefab at once;
// it is passed or refused with a reason, never overrun or recursed on without bound.
#include <cstddef>
#include <cstdint>
#include <string>
#include "DataBuilder/GameContentChecks.h"
#include "Platform/Foundation/RapidJson.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    rapidjson::Document document;
    document.Parse<rapidjson::kParseIterativeFlag>(reinterpret_cast<const char*>(data), size);
    if (document.HasParseError() || !document.IsObject())
        return 0;
    ContentToCheck content;
    content.project = {"Project.json", &document, std::string(), std::string()};
    content.maps.push_back({"Maps/Map.json", &document, std::string(), std::string()});
    content.prefabs.push_back({"Units/Unit.json", &document, "Unit", "units/unit"});
    content.prefabs.push_back({"Units/Other.json", &document, "Other", std::string()});
    content.sceneNames = {"Arena", "Menu"};
    std::string error;
    if (!CheckGameContent(content, error) && error.empty())
        __builtin_trap(); // a refusal always says why
    return 0;
}
