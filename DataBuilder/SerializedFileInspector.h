#pragma once
// `DataBuilder inspect` for serialized files: opens the file with the engine's own reader and
// prints its header, stored types with their trees, objects with their fields decoded through
// the stored trees, script references and externals.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>

#include "Runtime/Serialize/SerializedFile.h"

struct TypeRecord;

// The path goes through the virtual file system, so it may name a file inside a mounted
// archive; shownPath is what the report calls it. 0 when the engine opened the file (objects
// whose data does not follow their tree are reported, not refused); 1 when the engine refused
// it, its log entries having gone to the log. Text or one JSON document goes to out.
int InspectSerializedFile(const std::string& path, const std::string& shownPath, bool json, std::ostream& out);
// The options the loader opens the file at path with: the built-in resources files with the
// built-in resource option (a file without type trees is not held to the engine version).
uint32_t SerializedFileOpenOptions(const std::string& path);
// Opens the file at path as inspect does and calls visit with every object entry of the class; visit answers false when it refused the object. 1 when the
// engine refused the file (said on err) or visit refused an object, else 0.
int InspectObjectsOfClass(const std::string& path, const TypeRecord* type, std::ostream& err,
                          const std::function<bool(SerializedFile& file, const SerializedFile::ObjectEntry& entry)>& visit);

// True when the bytes start with the text of one of the archive signatures. A serialized file
// starts with its big-endian metadata size, which would have to exceed 1 GiB to look like one.
bool StartsWithArchiveSignature(const uint8_t* bytes, size_t size);
