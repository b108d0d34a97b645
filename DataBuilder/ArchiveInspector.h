#pragma once
// `DataBuilder inspect` for archives: opens an archive with the engine's own reader, prints its
// header, blocks and directory, then reads every file in it through the archive file system and
// reports the bytes read, failures and short reads, and the SHA-256 of what was read.
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

struct InspectedFile
{
    std::string path;
    uint64_t size = 0;
    uint64_t bytesRead = 0;
    bool failed = false; // the open or a read failed
    bool cameShort = false;
    std::string sha256; // lower-case hex of the bytes read
};

// 0 when the engine opened the archive (files that fail to read are reported, not refused); 1
// when the engine refused it. Text or one JSON document goes to out.
int InspectArchive(const std::string& path, bool json, std::ostream& out);
// SHA-256 of the bytes as lower-case hex.
std::string Sha256Hex(const uint8_t* bytes, size_t size);
