#pragma once
// `DataBuilder inspect` for a crunch stream (a crunched texture's data saved to a file): its
// header (user-data words, format code, size, levels, faces) and where each level of each face
// lies, then the whole stream unpacked as the engine unpacks a texture's crunched data.
#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include "Runtime/Graphics/Format/GraphicsFormat.h"

// The crunched texture format whose data a stream of this format code is (DXT5Crunched for the
// codes no crunched format names).
TextureFormat CrunchedTextureFormatOfCode(uint32_t code);
// True when the file starts with the crunch stream signature.
bool FileStartsWithCrunchSignature(const std::string& path);
// 0 when the engine unpacks the stream, 1 when it refuses it (its log entry says why). Text or one
// JSON document goes to out.
int InspectCrunchStream(const std::string& path, bool json, std::ostream& out);
// The same over bytes in memory.
int InspectCrunchStreamBytes(const uint8_t* bytes, size_t size, const std::string& shownName, bool json,
                             std::ostream& out);
