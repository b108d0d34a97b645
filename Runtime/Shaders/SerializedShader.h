#pragma once
// The parsed form of a shader as it is stored: properties, sub-shaders, passes with their render
// state, and every program variant with its keywords, channel bindings and parameter layout. The
// compiled code lives in the shader's program blob; a variant names its entry by index.
//
//   SerializedShader form;
//   form.m_Name = "Tevra/Unlit";
//   SerializedSubShader& sub = form.m_SubShaders.emplace_back();
//   SerializedPass& pass = sub.m_Passes.emplace_back();
//   pass.m_ProgramMask = (1u << kProgramSlotVertex) | (1u << kProgramSlotFragment);
//
// Every record transfers with the five visitors (the definitions and their instantiations live in
// SerializedShader.cpp, so this header stays light). Plain-stream readers refuse a stored count
// whose elements could not fit in the bytes left: each record says how few bytes it can take.
#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>
#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Core/CoreString.h"
#include "Runtime/Shaders/ParserBindChannels.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderKeywordSet.h"
#include "Runtime/Shaders/ShaderKeywords.h"

// The program slots of a stored pass by stage; slot s is in use when bit s of the pass's program
// mask is set.
enum SerializedProgramSlot : int32_t
{
    kProgramSlotNone = 0,
    kProgramSlotVertex = 1,
    kProgramSlotFragment = 2,
    kProgramSlotGeometry = 3,
    kProgramSlotHull = 4,
    kProgramSlotDomain = 5,
    kProgramSlotCount = 6,
};

// A render-state number: the constant val, or (name not -1) the material property of that name.
struct SerializedShaderFloatValue
{
    static const char* GetTypeString() { return "SerializedShaderFloatValue"; }
    static constexpr size_t kMinStoredSize = 8;
    float val = 0;
    FastPropertyName name;

    SerializedShaderFloatValue() = default;
    explicit SerializedShaderFloatValue(float value) : val(value) {}
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct SerializedShaderVectorValue
{
    static const char* GetTypeString() { return "SerializedShaderVectorValue"; }
    static constexpr size_t kMinStoredSize = 4 * 8 + 4;
    SerializedShaderFloatValue x, y, z, w;
    FastPropertyName name;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct SerializedStencilOp
{
    static const char* GetTypeString() { return "SerializedStencilOp"; }
    static constexpr size_t kMinStoredSize = 4 * 8;
    SerializedShaderFloatValue pass, fail, zFail, comp;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct SerializedShaderRTBlendState
{
    static const char* GetTypeString() { return "SerializedShaderRTBlendState"; }
    static constexpr size_t kMinStoredSize = 7 * 8;
    SerializedShaderFloatValue srcBlend{1};
    SerializedShaderFloatValue destBlend;
    SerializedShaderFloatValue srcBlendAlpha{1};
    SerializedShaderFloatValue destBlendAlpha;
    SerializedShaderFloatValue blendOp;
    SerializedShaderFloatValue blendOpAlpha;
    SerializedShaderFloatValue colMask{15};
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// Tag name to tag value, both interned shader tag IDs (ShaderTags.h), ascending by name ID.
struct SerializedTagMap
{
    static const char* GetTypeString() { return "SerializedTagMap"; }
    static constexpr size_t kMinStoredSize = 4;
    typedef std::map<int32_t, int32_t, std::less<int32_t>, stl_allocator<std::pair<const int32_t, int32_t>, kMemShaderId>>
        Map;
    Map tags;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct SerializedShaderState
{
    static const char* GetTypeString() { return "SerializedShaderState"; }
    static constexpr size_t kMinStoredSize = 4 + 8 * SerializedShaderRTBlendState::kMinStoredSize + 4 + 7 * 8 +
                                             3 * SerializedStencilOp::kMinStoredSize + 6 * 8 +
                                             SerializedShaderVectorValue::kMinStoredSize + 4 * 4 + 1;
    static constexpr int kRenderTargetCount = 8;

    core::string m_Name{kMemString};
    SerializedShaderFloatValue zClip, zTest, zWrite, culling, offsetFactor, offsetUnits, alphaToMask;
    SerializedShaderRTBlendState rtBlend[kRenderTargetCount];
    SerializedStencilOp stencilOp, stencilOpFront, stencilOpBack;
    SerializedShaderFloatValue stencilReadMask, stencilWriteMask, stencilRef, fogStart, fogEnd, fogDensity;
    SerializedShaderVectorValue fogColor;
    int32_t fogMode = -1;
    int32_t gpuProgramID = -1;
    SerializedTagMap m_Tags;
    int32_t m_LOD = 0;
    bool lighting = false;
    // Targets 1 to 7 blend on their own; otherwise target 0's blend applies to every target.
    bool rtSeparateBlend = false;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// One program variant.
struct SerializedSubProgram
{
    // Parameter records. m_NameText is not stored: the stored m_NameIndex names it through the pass's
    // name table, and the shader fills the text after reading.
    struct VectorParameter
    {
        static const char* GetTypeString() { return "VectorParameter"; }
        // Three ints and two bytes; the padding after them may be cut off at the end of a stream.
        static constexpr size_t kMinStoredSize = 14;
        core::string m_NameText{kMemString};
        int32_t m_NameIndex = -1;
        int32_t m_Index = -1;
        int32_t m_ArraySize = 0;
        int32_t m_Type = 0;
        int8_t m_Dim = 0;
        template <class TransferFunction>
        void Transfer(TransferFunction& transfer);
    };

    struct MatrixParameter
    {
        static const char* GetTypeString() { return "MatrixParameter"; }
        // Three ints and two bytes; the padding after them may be cut off at the end of a stream.
        static constexpr size_t kMinStoredSize = 14;
        core::string m_NameText{kMemString};
        int32_t m_NameIndex = -1;
        int32_t m_Index = -1;
        int32_t m_ArraySize = 0;
        int32_t m_Type = 0;
        int8_t m_RowCount = 0;
        template <class TransferFunction>
        void Transfer(TransferFunction& transfer);
    };

    struct TextureParameter
    {
        static const char* GetTypeString() { return "TextureParameter"; }
        // Three ints and two bytes; the padding after them may be cut off at the end of a stream.
        static constexpr size_t kMinStoredSize = 14;
        core::string m_NameText{kMemString};
        int32_t m_NameIndex = -1;
        int32_t m_Index = -1;
        int32_t m_SamplerIndex = -1;
        bool m_MultiSampled = false;
        int32_t m_Dim = 0;
        template <class TransferFunction>
        void Transfer(TransferFunction& transfer);
    };

    struct BufferBinding
    {
        static const char* GetTypeString() { return "BufferBinding"; }
        static constexpr size_t kMinStoredSize = 8;
        core::string m_NameText{kMemString};
        int32_t m_NameIndex = -1;
        int32_t m_Index = -1;
        template <class TransferFunction>
        void Transfer(TransferFunction& transfer);
    };

    struct StructParameter
    {
        static const char* GetTypeString() { return "StructParameter"; }
        static constexpr size_t kMinStoredSize = 24;
        core::string m_NameText{kMemString};
        int32_t m_NameIndex = -1;
        int32_t m_Index = -1;
        int32_t m_ArraySize = 0;
        int32_t m_StructSize = 0;
        std::vector<VectorParameter, stl_allocator<VectorParameter, kMemShaderId>> m_VectorMembers;
        std::vector<MatrixParameter, stl_allocator<MatrixParameter, kMemShaderId>> m_MatrixMembers;
        template <class TransferFunction>
        void Transfer(TransferFunction& transfer);
    };

    struct ConstantBuffer
    {
        static const char* GetTypeString() { return "ConstantBuffer"; }
        static constexpr size_t kMinStoredSize = 20;
        core::string m_NameText{kMemString};
        int32_t m_NameIndex = -1;
        std::vector<MatrixParameter, stl_allocator<MatrixParameter, kMemShaderId>> m_MatrixParams;
        std::vector<VectorParameter, stl_allocator<VectorParameter, kMemShaderId>> m_VectorParams;
        std::vector<StructParameter, stl_allocator<StructParameter, kMemShaderId>> m_StructParams;
        int32_t m_Size = 0;
        template <class TransferFunction>
        void Transfer(TransferFunction& transfer);
    };

    struct UAVParameter
    {
        static const char* GetTypeString() { return "UAVParameter"; }
        static constexpr size_t kMinStoredSize = 12;
        core::string m_NameText{kMemString};
        int32_t m_NameIndex = -1;
        int32_t m_Index = -1;
        int32_t m_OriginalIndex = -1;
        template <class TransferFunction>
        void Transfer(TransferFunction& transfer);
    };

    struct SamplerParameter
    {
        static const char* GetTypeString() { return "SamplerParameter"; }
        static constexpr size_t kMinStoredSize = 8;
        uint32_t sampler = 0;
        int32_t bindPoint = -1;
        template <class TransferFunction>
        void Transfer(TransferFunction& transfer);
    };

    static const char* GetTypeString() { return "SerializedSubProgram"; }
    static constexpr size_t kMinStoredSize = 4 + ParserBindChannels::kMinStoredSize + 4 + 4 + 4 + 8 * 4 + 4;
    static constexpr uint32_t kNoBlobIndex = 0xFFFFFFFFu;

    // A tier above 2 serves every tier.
    int32_t m_ShaderHardwareTier = 3;
    int32_t m_GpuProgramType = 0;
    int32_t m_ShaderRequirements = 0;
    // Not stored: filled when the variant is decoded from its blob entry.
    std::vector<uint8_t, stl_allocator<uint8_t, kMemDynamicArrayId>> m_ProgramCode;
    uint32_t m_BlobIndex = kNoBlobIndex;
    ParserBindChannels m_Channels;
    // The variant's keywords as integers of the pass's name table.
    StoredKeywordIndices m_GlobalKeywordIndices;
    StoredKeywordIndices m_LocalKeywordIndices;
    // Not stored: the keywords themselves, set from the two lists after reading.
    ShaderKeywordSet m_KeywordSet;
    std::vector<VectorParameter, stl_allocator<VectorParameter, kMemShaderId>> m_VectorParams;
    std::vector<MatrixParameter, stl_allocator<MatrixParameter, kMemShaderId>> m_MatrixParams;
    std::vector<TextureParameter, stl_allocator<TextureParameter, kMemShaderId>> m_TextureParams;
    std::vector<UAVParameter, stl_allocator<UAVParameter, kMemShaderId>> m_UAVParams;
    std::vector<BufferBinding, stl_allocator<BufferBinding, kMemShaderId>> m_BufferParams;
    std::vector<ConstantBuffer, stl_allocator<ConstantBuffer, kMemShaderId>> m_ConstantBuffers;
    std::vector<BufferBinding, stl_allocator<BufferBinding, kMemShaderId>> m_ConstantBufferBindings;
    std::vector<SamplerParameter, stl_allocator<SamplerParameter, kMemShaderId>> m_Samplers;
    // Not stored: set when older data's channel bindings were renumbered on reading; such bindings
    // win over those of the blob entry.
    bool m_OverrideBlobChannels = false;

    SerializedSubProgram();
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // Reading a program entry fills the lists one parameter at a time, in the entry's order.
    // A constant buffer with empty member lists.
    void AddConstantBuffer(const char* name, int32_t size);
    // Into a structure of the last constant buffer when the name is "<structure>.<member>" and
    // that buffer has a structure of exactly that name (the member keeps the text after the first
    // "."); else into the last constant buffer under the whole name; else into the record's own
    // list.
    void AddVectorParam(const char* name, int32_t index, int32_t arraySize, int32_t type, int32_t dimension);
    void AddMatrixParam(const char* name, int32_t index, int32_t arraySize, int32_t type, int32_t rowCount);
    // A structure with empty member lists in the last constant buffer; nothing without one.
    void AddStructParam(const char* name, int32_t index, int32_t arraySize, int32_t structSize);
    void AddTextureParam(const char* name, int32_t slot, int32_t samplerIndex, bool multiSampled, int32_t dimension);
    void AddConstantBufferBinding(const char* name, int32_t slot);
    void AddBufferParam(const char* name, int32_t slot);
    void AddUAVParam(const char* name, int32_t slot, int32_t originalIndex);
    void AddSampler(uint32_t sampler, int32_t bindPoint);

private:
    // The structure of the last constant buffer that a dotted name places its member in, with
    // the member's name; null when the name goes elsewhere.
    StructParameter* FindStructFor(const char* name, const char*& memberName);
};

struct SerializedProgram
{
    static const char* GetTypeString() { return "SerializedProgram"; }
    static constexpr size_t kMinStoredSize = 4;
    std::vector<SerializedSubProgram, stl_allocator<SerializedSubProgram, kMemShaderId>> m_SubPrograms;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

enum SerializedPassType : int32_t
{
    kSerializedPassNormal = 0,
    kSerializedPassUse = 1,
    kSerializedPassGrab = 2,
};

struct SerializedPass
{
    static const char* GetTypeString() { return "SerializedPass"; }
    static constexpr size_t kMinStoredSize =
        4 + 4 + ((SerializedShaderState::kMinStoredSize + 3) & ~size_t(3)) + 4 + 5 * 4 + 4 + 3 * 4 + 4;

    SerializedPassType m_Type = kSerializedPassNormal;
    SerializedShaderState m_State;
    uint32_t m_ProgramMask = 0;
    // Indexed by stage; slot 0 is never stored.
    SerializedProgram m_Programs[kProgramSlotCount];
    bool m_HasInstancingVariant = false;
    bool m_HasProceduralInstancingVariant = false;
    // A use-pass: the other shader's name, "/", the pass name.
    core::string m_UseName{kMemString};
    core::string m_Name{kMemString};
    // A grab pass: the texture property that receives the grab (empty: the default one).
    core::string m_TextureName{kMemString};
    SerializedTagMap m_Tags;
    // The names the sub-programs' parameters and keywords use, with their integers.
    StoredNameTable m_NameIndices;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct SerializedSubShader
{
    static const char* GetTypeString() { return "SerializedSubShader"; }
    static constexpr size_t kMinStoredSize = 12;
    std::vector<SerializedPass, stl_allocator<SerializedPass, kMemShaderId>> m_Passes;
    SerializedTagMap m_Tags;
    int32_t m_LOD = 0;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct SerializedTextureProperty
{
    static const char* GetTypeString() { return "SerializedTextureProperty"; }
    static constexpr size_t kMinStoredSize = 8;
    core::string m_DefaultName{kMemString};
    int32_t m_TexDim = 0;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// One material property the shader declares.
struct SerializedProperty
{
    static const char* GetTypeString() { return "SerializedProperty"; }
    static constexpr size_t kMinStoredSize = 4 + 4 + 4 + 4 + 4 + 16 + SerializedTextureProperty::kMinStoredSize;
    enum Type : int32_t
    {
        kColor = 0,
        kVector = 1,
        kFloat = 2,
        kRange = 3,
        kTexture = 4,
    };

    core::string m_Name{kMemString};
    core::string m_Description{kMemString};
    std::vector<core::string, stl_allocator<core::string, kMemShaderId>> m_Attributes;
    Type m_Type = kColor;
    uint32_t m_Flags = 0;
    float m_DefValue[4] = {0, 0, 0, 0};
    SerializedTextureProperty m_DefTexture;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct SerializedProperties
{
    static const char* GetTypeString() { return "SerializedProperties"; }
    static constexpr size_t kMinStoredSize = 4;
    std::vector<SerializedProperty, stl_allocator<SerializedProperty, kMemShaderId>> m_Props;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// A named role ("from") filled by the shader named "to".
struct SerializedShaderDependency
{
    static const char* GetTypeString() { return "SerializedShaderDependency"; }
    static constexpr size_t kMinStoredSize = 8;
    core::string from{kMemString};
    core::string to{kMemString};
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct SerializedShader
{
    static const char* GetTypeString() { return "SerializedShader"; }
    static constexpr size_t kMinStoredSize = 4 + 4 + 3 * 4 + 4 + 4;
    SerializedProperties m_PropInfo;
    std::vector<SerializedSubShader, stl_allocator<SerializedSubShader, kMemShaderId>> m_SubShaders;
    core::string m_Name{kMemString};
    core::string m_CustomEditorName{kMemString};
    core::string m_FallbackName{kMemString};
    std::vector<SerializedShaderDependency, stl_allocator<SerializedShaderDependency, kMemShaderId>> m_Dependencies;
    bool m_DisableNoSubshadersMessage = false;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// The stored name tables of one pass. Write: the pass's table is rebuilt from the names its
// parameter records hold (in order of first appearance, stage by stage for the stages of the
// program mask), and every variant's keyword lists from its keyword set. Read: every parameter
// whose integer the table knows gets its name, and every variant's keyword set is rebuilt from
// its lists, creating the keywords in the global map or the space's local one.
void WriteStoredKeywordAndNameTables(SerializedPass& pass, const ShaderLocalKeywordSpace& space);
void ReadStoredKeywordAndNameTables(SerializedPass& pass, ShaderLocalKeywordSpace& space);
