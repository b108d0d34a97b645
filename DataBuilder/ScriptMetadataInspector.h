#pragma once
// `DataBuilder inspect` for the scripting metadata file of a bundle's `Managed` folder: reads it
// with the scripting runtime's own reader and lists its assemblies, each with its class count,
// its class-name hash and whether this program holds the same compiled code (the check the
// player makes at start-up).
#include <ostream>
#include <string>

// True when the file starts with the metadata file's signature.
bool FileStartsWithScriptMetadataSignature(const std::string& path);
// 0 when the runtime's reader accepts the file, 1 when it refuses it (its log entry says why).
// Text or one JSON document goes to out.
int InspectScriptMetadata(const std::string& path, bool json, std::ostream& out);
