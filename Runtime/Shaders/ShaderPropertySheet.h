#pragma once
// The engine's container of shader property values: a flat table mapping a property name (a
// FastPropertyName id) and a kind to a value in one byte buffer. Entries are grouped by kind
// (floats, vectors, matrices, textures, constant buffers, buffers), each kind in the order its
// properties were added; values are appended to the byte buffer without padding.
//
//   ShaderPropertySheet sheet(kMemShader);
//   sheet.SetFloat(glossiness, 0, 0.5f);
//   sheet.SetArrayProperty(weights, kShaderPropVector, data, 8);
//   uint32_t offset = sheet.FindPropertyOffset(glossiness, kShaderPropFloat); // 0xFFFFFFFF: absent
#include <cstdint>
#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Shaders/ShaderImpl/ShaderTextureProperty.h"

class Matrix4x4f;

enum ShaderPropertyKind : int32_t
{
    kShaderPropFloat = 0,
    kShaderPropVector = 1,
    kShaderPropMatrix = 2,
    kShaderPropTexture = 3,
    kShaderPropConstantBuffer = 4,
    kShaderPropBuffer = 5,
    kShaderPropKindCount = 6,
};

// The bytes one element of each kind occupies.
inline constexpr uint32_t kShaderPropElementSize[kShaderPropKindCount] = {4, 16, 64, sizeof(ShaderTextureValue), 12, 4};

// A constant-buffer binding: the GPU buffer, and the range of it that the shader's buffer reads.
struct ShaderConstantBufferValue
{
    uint32_t bufferHandle;
    uint32_t offset;
    uint32_t size;
};

class ShaderPropertySheet
{
public:
    static constexpr uint32_t kNotFound = 0xFFFFFFFFu;
    static constexpr int kMaxArraySize = 1023;
    // Descriptor words: the value's byte offset in bits 0-19, its element count in bits 20-29.
    static constexpr uint32_t kOffsetMask = 0xFFFFFu;
    static constexpr int kArraySizeShift = 20;
    static constexpr uint32_t kArraySizeMask = 0x3FFu;
    static constexpr uint32_t kGammaFlag = 0x40000000u;
    // Flags the setters take: the value is a colour authored in gamma space; the property is new.
    static constexpr uint32_t kFlagGamma = 1;
    static constexpr uint32_t kFlagKnownNew = 2;

    // Inline with the destructor: the global shader pass context, which the object layer creates,
    // holds a sheet, and the object layer links nothing of this one's.
    explicit ShaderPropertySheet(MemLabelId label) : m_Names(label), m_Descriptors(label), m_Values(label) {}
    ShaderPropertySheet(const ShaderPropertySheet&) = delete;
    ShaderPropertySheet& operator=(const ShaderPropertySheet&) = delete;
    virtual ~ShaderPropertySheet() = default;

    int GetPropertyCount() const { return m_Ranges[kShaderPropKindCount]; }
    // Entries of a kind: indices [GetKindBegin(kind), GetKindEnd(kind)).
    int GetKindBegin(ShaderPropertyKind kind) const { return m_Ranges[kind]; }
    int GetKindEnd(ShaderPropertyKind kind) const { return m_Ranges[kind + 1]; }
    int32_t GetName(int index) const { return m_Names[index]; }
    uint32_t GetDescriptor(int index) const { return m_Descriptors[index]; }
    uint32_t GetOffset(int index) const { return m_Descriptors[index] & kOffsetMask; }
    int GetArraySize(int index) const
    {
        return static_cast<int>((m_Descriptors[index] >> kArraySizeShift) & kArraySizeMask);
    }
    const uint8_t* GetValueBytes() const { return m_Values.data(); }
    size_t GetValueByteCount() const { return m_Values.size(); }

    // The index of the property of that name and kind, or -1.
    int FindPropertyIndex(int32_t name, ShaderPropertyKind kind) const;
    // The byte offset of its value, or kNotFound.
    uint32_t FindPropertyOffset(int32_t name, ShaderPropertyKind kind) const;
    bool HasProperty(int32_t name) const;
    // The property's index; a new one gets arraySize elements (not cleared), an existing one keeps
    // its size.
    int FindOrAddProperty(int32_t name, ShaderPropertyKind kind, int arraySize, uint32_t flags);
    int AddNewProperty(int32_t name, ShaderPropertyKind kind, int arraySize);

    void SetFloat(int32_t name, uint32_t flags, float value);
    void SetVector(int32_t name, const float value[4], uint32_t flags);
    void SetMatrix(int32_t name, const Matrix4x4f& value, uint32_t flags);
    // Up to 1023 elements (more are capped with a warning); an existing array never grows, so a
    // longer write is capped to its size (warned too). Null data zeroes the elements. -1 for
    // count 0.
    int SetArrayProperty(int32_t name, ShaderPropertyKind kind, const void* data, int count);
    // The binding fields only; a new property starts as an unbound texture of any dimension.
    void SetTextureByID(int32_t name, TextureID id, int dimension, int32_t descriptor);
    // The binding's multisample flag (a render texture that shaders sample as multisampled).
    void SetTextureMultisampled(int32_t name, bool multisampled);
    int SetComputeBuffer(int32_t name, uint32_t bufferHandle, uint32_t flags);
    int SetConstantBuffer(int32_t name, uint32_t bufferHandle, uint32_t offset, uint32_t size, uint32_t flags);

    const ShaderTextureValue* GetTextureAt(int index) const;

    // The flat form in which a sheet crosses to the render thread, little-endian, unpadded: the
    // seven kind ranges (28 bytes), the P names, the P descriptors, the V value bytes, then the
    // value hash and the layout hash (0 here: this sheet keeps no hashes); V + 8P + 36 bytes.
    static constexpr uint32_t kFlattenedFixedSize = 36;
    uint64_t GetFlattenedSize() const;
    // Writes GetFlattenedSize() bytes.
    void WriteFlattened(void* destination) const;
    // Replaces this sheet's properties with those of a flat form of size bytes. A block that is
    // not a well-formed flat form is reported and refused (false), leaving the sheet empty.
    bool ReadFlattened(const void* data, uint64_t size);
    // Removes every property.
    void Clear();

private:
    uint8_t* ValueAt(int index) { return m_Values.data() + GetOffset(index); }
    int SetSingle(int32_t name, ShaderPropertyKind kind, const void* value, uint32_t flags);

    // r0..r6: r_k is the first entry of kind k, r6 the property count.
    int32_t m_Ranges[kShaderPropKindCount + 1] = {};
    dynamic_array<int32_t> m_Names;
    dynamic_array<uint32_t> m_Descriptors;
    dynamic_array<uint8_t> m_Values;
};
