#pragma once
// The sample serialized file of `DataBuilder serialized`: a small scene built in memory from
// engine classes, written with the serialized-file writer so that users can try `inspect` and
// the loaders on a file whose contents they know.
#include <string>
#include "DataBuilder/SerializedFileWriter.h"

// What the sample holds, by local ID: 1 game object "Mech" and 2 its transform at (1, 2, 3),
// 3 game object "Cockpit" and 4 its transform, a child of 2; 5 the tag manager with layer 8
// "Mechs"; 6 the build settings with one scene. The transform of "Turret", another child of 2,
// is not in the file: it is object 7 of the external "sharedassets0.assets". From version 11 one
// script reference (external 1, local ID 11500000) is listed.
constexpr const char* kSampleExternalPath = "sharedassets0.assets";
constexpr const char* kSampleScenePath = "Assets/Scenes/Arena.tevrascene";
constexpr long long kSampleScriptLocalID = 11500000;

// False with the reason when the file could not be written. Needs the object model running.
bool WriteSampleSerializedFile(const std::string& path, const SerializedFileWriter::Settings& settings,
                               std::string& error);
