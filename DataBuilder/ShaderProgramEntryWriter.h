#pragma once
// The program entry of a shader blob part: one compiled sub-program (code, keywords, vertex
// channel bindings, parameter groups and resources) in the compact little-endian form the player
// parses. Every integer is a uint32; a text is its byte count, its bytes and zero bytes up to the
// next multiple of 4.
#include <cstdint>
#include <string>
#include <vector>

// The entry version written: newer than every layout threshold the reader knows, so entries carry
// local keywords, structure lists and texture flags.
constexpr uint32_t kShaderProgramEntryVersion = 201806140u;

// Data types of parameters as the devices read them.
enum ShaderParamDataType : uint32_t
{
    kShaderParamFloat = 0,
    kShaderParamInt = 1,
    kShaderParamBool = 2,
    kShaderParamHalf = 3,
    kShaderParamShort = 4,
    kShaderParamUInt = 5,
};

struct ShaderEntryParameter
{
    std::string name;
    uint32_t dataType = kShaderParamFloat;
    uint32_t rowCount = 1;
    uint32_t columnCount = 1;
    bool isMatrix = false;
    uint32_t arraySize = 0; // 0 for a single value
    uint32_t index = 0;     // byte offset inside its constant buffer, or slot outside any
};

struct ShaderEntryStructure
{
    std::string name;
    uint32_t index = 0;
    uint32_t arraySize = 0;
    uint32_t structSize = 0;
    std::vector<ShaderEntryParameter> members; // named by the member alone
};

// Group 0 of an entry holds the parameters outside constant buffers; every later group is one
// constant buffer.
struct ShaderEntryGroup
{
    std::string name;
    uint32_t size = 0;
    std::vector<ShaderEntryParameter> params;
    std::vector<ShaderEntryStructure> structs;
};

enum ShaderEntryResourceKind : uint32_t
{
    kShaderEntryTexture = 0,
    kShaderEntryConstantBufferBinding = 1,
    kShaderEntryBuffer = 2,
    kShaderEntryRandomWrite = 3,
    kShaderEntryInlineSampler = 4,
};

struct ShaderEntryResource
{
    std::string name;
    uint32_t kind = kShaderEntryTexture;
    uint32_t index = 0; // slot, or bind point
    uint32_t extra = 0; // texture: sampler index (0xFFFFFFFF for none)
    // Textures only: dimension shifted left 1, OR 1 when multisampled.
    uint32_t flags = 0;
};

struct ShaderProgramEntry
{
    uint32_t programType = 0;
    uint32_t stats[4] = {0, 0, 0, 0};
    std::vector<std::string> globalKeywords;
    std::vector<std::string> localKeywords;
    std::vector<uint8_t> code;
    uint32_t sourceMap = 0;
    std::vector<std::pair<int32_t, int32_t>> channels; // (source, target)
    std::vector<ShaderEntryGroup> groups;              // group 0 first
    std::vector<ShaderEntryResource> resources;
};

// Appends the entry's bytes to `out`, which must hold a multiple of 4 bytes.
void WriteShaderProgramEntry(const ShaderProgramEntry& entry, std::vector<uint8_t>& out);

// A blob part before compression: the entry count, an (offset, size) pair per entry and the
// entries, each starting at a multiple of 4.
std::vector<uint8_t> BuildShaderBlobPart(const std::vector<std::vector<uint8_t>>& entries);
