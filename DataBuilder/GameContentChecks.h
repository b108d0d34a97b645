#pragma once
// What the game's content means, checked once the loader has read every file and before anything
// is built: the loader and the field filler check shapes and types; these checks refuse content
// that is well formed but would make a wrong game. Each refusal names the file, the place in it
// and the reason:
//   - keys a description does not take (a misspelt "behaviours" would drop a prefab's behaviours);
//   - two prefabs whose game objects share a name (references by name would reach only one);
//   - a map object named like the child of a prefab placed in the same map ("Autocannon/Muzzle");
//   - negative costs and prices, and amounts above their caps;
//   - scene names the bundle does not hold;
//   - a map whose match ends when a side has no structure, with a side that starts with none;
//   - product ids and structure paths that name nothing of a side's unit factory, and a side of
//     a fought match that has nothing to act with (GameSideChecks.h);
//   - a project without a scene the game's flow loads by name (Game/Screens/Menus/FlowSceneNames.h).
// The tables of keys and rules are in GameContentChecks.cpp.
#include <string>
#include <vector>
#include "Platform/Foundation/RapidJson.h"

// One file of the content as the loader read it.
struct ContentFile
{
    std::string path;                           // as refusals name it
    const rapidjson::Value* document = nullptr; // the file's object
    std::string prefabName;                     // a unit prefab's name in the maps ("Walker"); empty for others
    std::string resourcePath;                   // a prefab's path in the resources ("units/walker"); empty for others
};

struct ContentToCheck
{
    ContentFile project;
    std::vector<ContentFile> maps;
    // Every prefab that is built: the units the maps place, the project's parts, its resources.
    std::vector<ContentFile> prefabs;
    // Every scene of the bundle by the name the game loads it with.
    std::vector<std::string> sceneNames;
};

// True when the content passes every check; otherwise false with the first refusal,
// "'<file>': <place>: <reason>".
bool CheckGameContent(const ContentToCheck& content, std::string& error);
