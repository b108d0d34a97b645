#pragma once
// What one GPU program reads: its values (scalars, vectors, matrices, alone or in arrays, inside
// or outside constant buffers), constant buffers with their struct arrays, textures, buffers,
// random-write buffers, samplers, and the slots of the built-in per-draw matrices. Shader loading
// fills the record through the Add operations, then calls MakeReady once.
//
// Before a draw PrepareValues turns the record and the current property sheets into the prepared
// values: one compact byte buffer that the back end walks to set constants, textures, random-write
// buffers, samplers and constant-buffer bindings. The buffer crosses to the render thread inside
// the command stream, so its format is fixed (all integers little-endian):
//
//   value section (values outside constant buffers), then one per constant buffer:
//       entries { u32 position | count << 16; count elements of 4, 16 or 64 bytes }, u32 0xFFFF
//   u32 texture count, then 16-byte bindings { i32 index, i32 sampler, u32 multisampled, u32 ID }
//   { u32 UAV index, u32 buffer handle } pairs, closed by u32 0xFFFFFFFF
//   u32 sampler count, then 8-byte sampler records
//   u32 bound-buffer count, then { u32 buffer index, u32 handle, u32 offset, u32 size }
//
// A position indexes the (sorted) value list of its section: scalars first, then vectors, then
// matrices, so the reader knows the element size from the position alone.
#include <cstdint>
#include <vector>
#include "Runtime/Containers/DynamicArray.h"

class ShaderPropertySheet;
struct BuiltinShaderValues;

// Distinct property name IDs in ascending (signed) order.
typedef dynamic_array<int32_t> ShaderPropertyNameSet;

struct ValueParameter
{
    int32_t m_NameIndex;
    // Byte offset in the constant buffer, or the back end's location outside any buffer.
    int32_t m_Index;
    // 0 for a single value.
    int32_t m_ArraySize;
    int32_t m_Type;
    uint8_t m_RowCount;
    uint8_t m_ColCount;
    uint8_t m_IsMatrix;
};

struct StructMemberParameter
{
    int32_t m_NameIndex;
    // Byte offset inside one element of the struct.
    int32_t m_Index;
    int32_t m_Type;
    uint8_t m_RowCount;
    uint8_t m_ColCount;
};

struct StructParameter
{
    int32_t m_NameIndex;
    int32_t m_Index;
    int32_t m_StructSize;
    int32_t m_ArraySize;
    dynamic_array<StructMemberParameter> m_Members;
};

enum ConstantBufferKind : int32_t
{
    kConstantBufferOrdinary = 0,
    kConstantBufferInstancing = 1,
    // A stereo or draw-information buffer the engine fills itself.
    kConstantBufferEngine = 2,
};

struct ConstantBufferParameter
{
    int32_t m_NameIndex = -1;
    dynamic_array<ValueParameter> m_ValueParams;
    std::vector<StructParameter> m_StructParams;
    int32_t m_Size = 0;
    int32_t m_BindIndex = -1;
    int32_t m_Kind = kConstantBufferOrdinary;
    uint32_t m_ScalarCount = 0;
    uint32_t m_VectorCount = 0;
    uint32_t m_MatrixCount = 0;
};

struct TextureParameter
{
    int32_t m_NameIndex;
    int32_t m_Index;
    int32_t m_SamplerIndex;
    uint8_t m_MultiSampled;
    // The dimension the shader expects; 1 any.
    int32_t m_Dim;
};

struct BufferParameter
{
    int32_t m_NameIndex;
    int32_t m_Index;
    int32_t m_ArraySize;
};

struct UAVParameter
{
    int32_t m_NameIndex;
    int32_t m_Index;
    int32_t m_OriginalIndex;
    int32_t m_Extra;
};

struct SamplerParameter
{
    uint32_t sampler;
    uint32_t bindPoint;
};

// Where a program reads one of the built-in per-draw matrices.
struct BuiltinMatrixParameter
{
    // -1: the program does not read it.
    int32_t location = -1;
    int16_t rows = 0;
    int16_t columns = 0;
    // The buffer's name ID in the low half, its size in the high half.
    uint64_t constantBufferKey = 0;
    // -1: outside any buffer.
    int32_t constantBufferIndex = -1;
    uint8_t flag = 0;
};

// The 32-byte record that lets a recorded draw be replayed with fresh values: where in the
// command stream the data sits and where it came from.
struct GfxPatchRecord
{
    uint64_t position;
    int32_t nameIndex;
    // The offset in the sheet the value came from, or its built-in index.
    int32_t source;
    // A texture's index and sampler index; zero for values and buffers.
    int32_t textureIndex;
    int32_t samplerIndex;
    uint16_t elementsHeld;
    uint16_t elementsDeclared;
    uint32_t padding;
};
static_assert(sizeof(GfxPatchRecord) == 32, "patch records are 32 bytes in the display list");

enum GfxPatchKind : int
{
    kGfxPatchFloat = 0,
    kGfxPatchVector = 1,
    kGfxPatchMatrix = 2,
    kGfxPatchTexture = 3,
    kGfxPatchBuffer = 4,
    kGfxPatchKindCount = 5,
};

struct GfxPatchCollector
{
    dynamic_array<GfxPatchRecord> patches[kGfxPatchKindCount];
    // Elements to patch: the declared counts of values, one per texture or buffer.
    uint32_t totals[kGfxPatchKindCount] = {};
};

class GpuProgramParameters
{
public:
    static constexpr int kBuiltinMatrixSlotCount = 6;
    static constexpr uint32_t kSectionEnd = 0x0000FFFFu;
    static constexpr uint32_t kUAVListEnd = 0xFFFFFFFFu;

    GpuProgramParameters() = default;

    // Appends a constant buffer of size bytes (rounded up to 16); a name starting with
    // "TevraInstancing" makes it an instancing buffer. Returns its index.
    int AddConstantBuffer(const char* name, int size, int bindIndex, ShaderPropertyNameSet* names);
    // A struct array inside buffer cbIndex; returns its index there, or -1 for a bad buffer index.
    int AddStructParam(const char* name, int index, int structSize, int arraySize, int cbIndex,
                       ShaderPropertyNameSet* names);
    // cbIndex -1: outside buffers; structIndex -1: not a struct member.
    void AddVectorParam(const char* name, int index, int arraySize, int type, int dimension, int cbIndex,
                        int structIndex, ShaderPropertyNameSet* names);
    // flags bit 0: the record's matrix flag; bit 1: the built-in slot's flag.
    void AddMatrixParam(const char* name, int index, int arraySize, int type, int rows, int columns, int cbIndex,
                        int structIndex, uint32_t flags, ShaderPropertyNameSet* names);
    void AddTextureParam(const char* name, int index, int samplerIndex, bool multiSampled, int dimension,
                         ShaderPropertyNameSet* names);
    void AddBufferParam(const char* name, int index, int arraySize, ShaderPropertyNameSet* names);
    void AddUAVParam(const char* name, int index, ShaderPropertyNameSet* names, int32_t originalIndex, int32_t extra);
    void AddSampler(uint32_t sampler, uint32_t bindPoint)
    {
        m_Samplers.push_back(SamplerParameter{sampler, bindPoint});
    }

    // Sorts the value lists, counts their kinds and computes the prepared-size bound.
    void MakeReady();

    // The prepared values for a draw, appended to out. Built-in names are read from builtins,
    // others from the first sheet, then the second (either may be null); every parameter gets
    // an entry, a zero or default one when found nowhere. With patches, every value, texture and
    // buffer that may change before a recorded draw replays gets a patch record at streamBase +
    // its offset in out; missingTexture (when given) tells whether some texture was found nowhere.
    void PrepareValues(const ShaderPropertySheet* first, const ShaderPropertySheet* second,
                       const BuiltinShaderValues& builtins, dynamic_array<uint8_t>& out, uint64_t streamBase,
                       GfxPatchCollector* patches, bool* missingTexture) const;
    // From one sheet alone: only what the sheet holds gets an entry, no samplers are written.
    void PrepareValues(const ShaderPropertySheet& sheet, dynamic_array<uint8_t>& out) const;

    uint32_t GetScalarCount() const { return m_ScalarCount; }
    uint32_t GetVectorCount() const { return m_VectorCount; }
    uint32_t GetMatrixCount() const { return m_MatrixCount; }
    uint32_t GetPreparedSizeBound() const { return m_PreparedSizeBound; }
    const dynamic_array<ValueParameter>& GetValueParams() const { return m_ValueParams; }
    const std::vector<TextureParameter>& GetTextureParams() const { return m_TextureParams; }
    const std::vector<BufferParameter>& GetBufferParams() const { return m_BufferParams; }
    const dynamic_array<UAVParameter>& GetUAVParams() const { return m_UAVParams; }
    const dynamic_array<SamplerParameter>& GetSamplers() const { return m_Samplers; }
    const std::vector<ConstantBufferParameter>& GetConstantBuffers() const { return m_ConstantBuffers; }
    std::vector<ConstantBufferParameter>& GetConstantBuffers() { return m_ConstantBuffers; }
    // Slots in order: object-to-world, world-to-object, view, inverse view, projection,
    // view-projection.
    const BuiltinMatrixParameter& GetBuiltinMatrixParam(int slot) const { return m_BuiltinMatrices[slot]; }

private:
    dynamic_array<ValueParameter>* ValueListOf(int cbIndex);
    bool IsValidBufferIndex(int cbIndex) const;
    void AddStructMember(int cbIndex, int structIndex, const StructMemberParameter& member);

    uint32_t m_ScalarCount = 0;
    uint32_t m_VectorCount = 0;
    uint32_t m_MatrixCount = 0;
    uint32_t m_PreparedSizeBound = 0;
    dynamic_array<ValueParameter> m_ValueParams;
    std::vector<TextureParameter> m_TextureParams;
    std::vector<BufferParameter> m_BufferParams;
    dynamic_array<UAVParameter> m_UAVParams;
    dynamic_array<SamplerParameter> m_Samplers;
    std::vector<ConstantBufferParameter> m_ConstantBuffers;
    BuiltinMatrixParameter m_BuiltinMatrices[kBuiltinMatrixSlotCount];
};
