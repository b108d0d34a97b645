#pragma once
// The engine's container of shader property values: a flat table mapping a property name (a
// FastPropertyName id) and a kind to a value in one byte buffer. Entries are grouped by kind
// (floats, vectors, matrices, textures, constant buffers, buffers), each kind in the order its
// properties were added; values are appended to the byte buffer without padding. Colours flagged
// as gamma are kept in linear space when the project renders in linear colour space. A sheet is
// reference counted (atomically): a sheet that others hold is read-only to its owner.
//
//   ShaderPropertySheet sheet(kMemShader);
//   sheet.SetFloat(glossiness, 0, 0.5f);
//   sheet.SetArrayProperty(weights, kShaderPropVector, data, 8);
//   uint32_t offset = sheet.FindPropertyOffset(glossiness, kShaderPropFloat); // 0xFFFFFFFF: absent
//   sheet.ComputeHash();                                                       // after filling
#include <cstdint>
#include <cstring>
#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Shaders/ShaderImpl/ShaderTextureProperty.h"
#include "Runtime/Utilities/SharedObject.h"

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

// A texture property's name with the names of its "_ST", "_TexelSize" and "_HDR" companions;
// -1 for a companion the caller does not know (the sheet derives it from the name's text).
struct TexturePropertyKey
{
    int32_t name = -1;
    int32_t scaleOffsetName = -1;
    int32_t texelSizeName = -1;
    int32_t hdrDecodeName = -1;

    TexturePropertyKey() = default;
    // Implicit: a bare name is a key whose companions are derived.
    TexturePropertyKey(int32_t textureName) : name(textureName) {}
};

// What a texture reports for binding, taken when it is bound: the binding fields, its texel size
// vector (1/width, 1/height, width, height) and its HDR decode vector.
struct ShaderTextureBindingSnapshot
{
    TextureID textureID = 0;
    int32_t dimension = 0;
    int32_t descriptor = 0;
    uint8_t multisampled = 0;
    float texelSize[4] = {1, 1, 1, 1};
    float hdrDecode[4] = {1, 1, 0, 0};
};

class ShaderPropertySheet : public ThreadSharedObject<ShaderPropertySheet, SharedObjectFactory<ShaderPropertySheet>>
{
public:
    static constexpr uint32_t kNotFound = 0xFFFFFFFFu;
    static constexpr int kMaxArraySize = 1023;
    // Descriptor words: the value's byte offset in bits 0-19, its element count in bits 20-29,
    // the gamma flag and the flag of a texture's companion vectors.
    static constexpr uint32_t kOffsetMask = 0xFFFFFu;
    static constexpr int kArraySizeShift = 20;
    static constexpr uint32_t kArraySizeMask = 0x3FFu;
    static constexpr uint32_t kGammaFlag = 0x40000000u;
    static constexpr uint32_t kCompanionFlag = 0x80000000u;
    // Flags the setters take: the value is a colour authored in gamma space; the property is new.
    static constexpr uint32_t kFlagGamma = 1;
    static constexpr uint32_t kFlagKnownNew = 2;

    // Inline with the destructor: the global shader pass context, which the object layer creates,
    // holds a sheet, and the object layer links nothing of this one's.
    explicit ShaderPropertySheet(MemLabelId label)
        : ThreadSharedObject(label), m_Names(label), m_Descriptors(label), m_Values(label)
    {
    }
    // A copy (ranges, names, descriptors, values, both hashes) allocated with its own label.
    ShaderPropertySheet(const ShaderPropertySheet& source, MemLabelId label)
        : ThreadSharedObject(label), m_Names(label), m_Descriptors(label), m_Values(label)
    {
        CopyFrom(source);
    }
    ShaderPropertySheet(const ShaderPropertySheet&) = delete;
    ShaderPropertySheet& operator=(const ShaderPropertySheet&) = delete;
    ~ShaderPropertySheet() override = default;
    // A sheet on the heap with one reference, for sharing: the release of the last one destroys it.
    static ShaderPropertySheet* Create(MemLabelId label);
    // True for a dynamic sheet with values not yet committed.
    virtual bool HasPendingProperties() const { return false; }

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
    uint32_t GetValueHash() const { return m_ValueHash; }
    uint32_t GetLayoutHash() const { return m_LayoutHash; }

    // The index of the property of that name and kind, or -1.
    int FindPropertyIndex(int32_t name, ShaderPropertyKind kind) const
    {
        const int32_t* names = m_Names.data();
        for (int i = m_Ranges[kind], end = m_Ranges[kind + 1]; i < end; ++i)
        {
            if (names[i] == name)
                return i;
        }
        return -1;
    }
    // The byte offset of its value, or kNotFound.
    uint32_t FindPropertyOffset(int32_t name, ShaderPropertyKind kind) const
    {
        const int index = FindPropertyIndex(name, kind);
        return index < 0 ? kNotFound : GetOffset(index);
    }
    bool HasProperty(int32_t name) const;
    // The property's index; a new one gets arraySize elements (not cleared), an existing one keeps
    // its size. -1 (warned) when a new property's offset would pass the 20 bits of its descriptor.
    int FindOrAddProperty(int32_t name, ShaderPropertyKind kind, int arraySize, uint32_t flags);
    int AddNewProperty(int32_t name, ShaderPropertyKind kind, int arraySize);
    void ReserveProperties(int count);
    void ReserveValueBytes(size_t count);

    void SetFloat(int32_t name, uint32_t flags, float value);
    void SetVector(int32_t name, const float value[4], uint32_t flags)
    {
        // Most sets overwrite a vector that is there already and no colour: one scan, one copy.
        if ((flags & (kFlagKnownNew | kFlagGamma)) == 0)
        {
            const int index = FindPropertyIndex(name, kShaderPropVector);
            if (index >= 0 && (m_Descriptors[index] & kGammaFlag) == 0)
            {
                std::memcpy(m_Values.data() + (m_Descriptors[index] & kOffsetMask), value, 16);
                return;
            }
        }
        SetVectorSlow(name, value, flags);
    }
    // One component (0-3) of a vector; a new vector starts from the default.
    void SetVectorComponent(int32_t name, int component, const float defaultValue[4], uint32_t flags, float value);
    void SetMatrix(int32_t name, const Matrix4x4f& value, uint32_t flags);
    // Up to 1023 elements (more are capped with a warning); an existing array never grows, so a
    // longer write is capped to its size (warned too). Null data zeroes the elements. -1 for
    // count 0.
    int SetArrayProperty(int32_t name, ShaderPropertyKind kind, const void* data, int count);
    // Values read back in the space they were set in (gamma colours converted back).
    float GetFloatAt(int index) const;
    void GetVectorAt(int index, float out[4]) const;
    // Every element of the matrix property of that name; empty when absent.
    dynamic_array<Matrix4x4f> GetMatrixArray(int32_t name) const;

    int SetComputeBuffer(int32_t name, uint32_t bufferHandle, uint32_t flags);
    // Checked against the device's capabilities: refused with a warning (-1, nothing stored) when
    // the renderer cannot bind constant buffers or the offset does not suit its alignment.
    int SetConstantBuffer(int32_t name, uint32_t bufferHandle, uint32_t offset, uint32_t size, uint32_t flags);

    // Texture setters. All but SetTextureByID create the property with its three companions.
    // A binding snapshot (null or texture ID 0 unbinds: "_TexelSize" (1, 1, 1, 1)).
    void SetTextureFromBinding(const TexturePropertyKey& key, const ShaderTextureBindingSnapshot* binding);
    // A texture known only by ID: a 2D texture (unbound for 0) of that size and texel size.
    void SetTextureWithSize(const TexturePropertyKey& key, TextureID id, int width, int height, float texelX,
                            float texelY);
    // The binding fields only; a new property starts as an unbound texture of any dimension.
    void SetTextureByID(int32_t name, TextureID id, int dimension, int32_t descriptor);
    // The binding's multisample flag (a render texture that shaders sample as multisampled).
    void SetTextureMultisampled(int32_t name, bool multisampled);
    // The "_ST" companion: scale in x and y, offset in z and w, snapped to exactly 1 and 0.
    void SetTextureScaleOffset(const TexturePropertyKey& key, const float scale[2], const float offset[2]);
    void SetTextureScaleOffsetComponent(const TexturePropertyKey& key, int component, float value);
    // The vector at a companion index, (1, 1, 0, 0) for a negative one.
    void GetScaleOffsetByIndex(int companionIndex, float out[4]) const;
    // A whole texture value, stored unchanged (a saved value put back).
    void SetTextureValue(const TexturePropertyKey& key, const ShaderTextureValue& value);
    // Copies the source's binding, default texture and companions of the texture property; false
    // when the source has no such property.
    bool CopyTexturePropertyFrom(const ShaderPropertySheet& source, const TexturePropertyKey& key);
    // Every texture property bound to the ID is unbound (the texture is being destroyed).
    void ClearTextureID(TextureID id);

    const ShaderTextureValue* GetTextureAt(int index) const;

    void CopyFrom(const ShaderPropertySheet& source);
    // Removes every property and both hashes; keepMemory keeps the arrays' capacity.
    void Clear(bool keepMemory = false);
    // The hash of names and descriptors (the layout hash), then of the values; kept in the sheet.
    uint32_t ComputeHash();

    // The flat form in which a sheet crosses to the render thread, little-endian, unpadded: the
    // seven kind ranges (28 bytes), the P names, the P descriptors, the V value bytes, then the
    // value hash and the layout hash; V + 8P + 36 bytes.
    static constexpr uint32_t kFlattenedFixedSize = 36;
    uint64_t GetFlattenedSize() const;
    // Writes GetFlattenedSize() bytes.
    void WriteFlattened(void* destination) const;
    // Replaces this sheet's properties with those of a flat form of size bytes. The sheet reads
    // names, descriptors and values in place when the block is 4-byte aligned (it must outlive
    // the sheet's use then), copies them otherwise. A block that is not a well-formed flat form is
    // reported and refused (false), leaving the sheet empty.
    bool ReadFlattened(const void* data, uint64_t size);

protected:
    uint8_t* ValueAt(int index) { return m_Values.data() + GetOffset(index); }
    const uint8_t* ValueAt(int index) const { return m_Values.data() + GetOffset(index); }
    // Whether a property starting at the end of the value buffer has an offset that 20 bits hold;
    // warned when not.
    bool CanAddPropertyAtEnd(int32_t name) const;
    uint32_t MakeDescriptor(int arraySize) const;
    void AppendValueBytes(ShaderPropertyKind kind, int arraySize);

    // r0..r6: r_k is the first entry of kind k, r6 the property count.
    int32_t m_Ranges[kShaderPropKindCount + 1] = {};
    dynamic_array<int32_t> m_Names;
    dynamic_array<uint32_t> m_Descriptors;
    dynamic_array<uint8_t> m_Values;
    uint32_t m_ValueHash = 0;
    uint32_t m_LayoutHash = 0;

private:
    int SetSingle(int32_t name, ShaderPropertyKind kind, const void* value, uint32_t flags);
    void SetVectorSlow(int32_t name, const float value[4], uint32_t flags);
    void StoreVector(int index, const float value[4]);
    int GetOrAddTextureProperty(const TexturePropertyKey& key);
    // Index of the companion counted from the first vector, created when new.
    int AddCompanionProperty(int32_t textureName, int32_t companionName, const char* suffix);
    void SetCompanionVector(int companionIndex, const float value[4]);
    ShaderTextureValue ReadTexture(int index) const;
    void WriteTexture(int index, const ShaderTextureValue& value);
    void SetScaleOffset(int textureIndex, const TexturePropertyKey& key, const float scale[2], const float offset[2]);
};

