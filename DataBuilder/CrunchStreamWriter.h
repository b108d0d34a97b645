#pragma once
// Writes crunch streams (External/Crunch/CrunchStreamFormat.h): block data of a texture's levels
// and faces, each level LZ4-compressed, behind the header and directory the engine's
// decompressor reads.
//
//   CrunchStreamDescription description;
//   description.formatCode = 2; // DXT5
//   description.width = description.height = 64;
//   description.levels = 7;
//   description.faces = 6;
//   description.blocks = ...; // [level * faces + face]: that level's blocks, row-major
//   std::vector<uint8_t> stream;
//   std::string error;
//   if (!WriteCrunchStream(description, &stream, &error)) ...
#include <cstdint>
#include <string>
#include <vector>

struct CrunchStreamDescription
{
    uint32_t userData0 = 1; // the engine reads streams marked 1 only
    uint32_t userData1 = 0;
    uint32_t formatCode = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t levels = 1;
    uint32_t faces = 1;
    // One entry per level and face, level-major: exactly ceil(w / 4) x ceil(h / 4) blocks of the
    // format's block size each.
    std::vector<std::vector<uint8_t>> blocks;
};

// False with a reason in *error when the description is not one the stream can hold (sizes,
// counts, block data of the wrong length).
bool WriteCrunchStream(const CrunchStreamDescription& description, std::vector<uint8_t>* stream, std::string* error);
