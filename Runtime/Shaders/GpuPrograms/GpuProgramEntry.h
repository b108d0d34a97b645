#pragma once
// One program entry of a shader's decompressed program blob turned into a complete sub-program
// record: tier-independent type, keywords, code, channel bindings, the parameter lists and the
// resources. Entries come from files: every count, length and text is checked against the bytes
// really there, and a damaged entry is refused as a whole (logged) with null.
//
//   uint32_t codeOffset = 0;
//   SerializedSubProgram* program = CreateSubProgramFromEntry(bytes, size, &codeOffset, keywordSpace);
//   if (program != nullptr)
//       ... TEVRA_DELETE(program, kMemShader);
#include <cstddef>
#include <cstdint>

struct SerializedSubProgram;
struct ShaderLocalKeywordSpace;

// Entry versions: the oldest readable one, and the newest without each later addition.
enum ShaderEntryVersion : uint32_t
{
    kShaderEntryOldestVersion = 201609010u,
    // Entries after this one have local keywords.
    kShaderEntryNoLocalKeywords = 201806139u,
    // Entries after this one have structures in their constant-buffer groups.
    kShaderEntryNoStructures = 201703279u,
    // Texture resources of entries after this one carry a flags integer.
    kShaderEntryNoTextureFlags = 201708219u,
    // Texture resources of entries after this one keep the sampler index in the extra integer
    // and the dimension and multisampling in the flags.
    kShaderEntryPackedTextureExtra = 201802149u,
};

// The entry's bytes from begin to end. codeOffset (may be null) receives the position of the
// code's first byte from the entry's start. Keyword names are created in the space's global and
// local maps. A new record (label "Shader", freed with TEVRA_DELETE) or null.
SerializedSubProgram* CreateSubProgramFromEntry(const uint8_t* begin, const uint8_t* end, uint32_t* codeOffset,
                                                ShaderLocalKeywordSpace& keywords);
SerializedSubProgram* CreateSubProgramFromEntry(const uint8_t* bytes, size_t size, uint32_t* codeOffset,
                                                ShaderLocalKeywordSpace& keywords);
