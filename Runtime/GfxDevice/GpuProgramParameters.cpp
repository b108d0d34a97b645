/*
 * Records what a GPU program reads and serialises the current values of those parameters into the
 * byte stream a back end walks. The Add functions append to the record, MakeReady then sorts each
 * value list and stores the counts of scalars, vectors and matrices, and both PrepareValues
 * overloads rely on that order and those counts. An entry names its value by position in the
 * sorted list, so writer and reader must share the same list. One PrepareValues resolves names
 * through a pair of sheets and writes an entry for each parameter. The other reads a single sheet
 * and leaves out what it does not hold.
 */
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include <algorithm>
#include <cstring>
#include "Runtime/GfxDevice/GfxDeviceRenderState.h"
#include "Runtime/Shaders/PropertySheetPair.h"
#include "Runtime/Shaders/ShaderImpl/BuiltinShaderParamNames.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/TextureBinding.h"

namespace
{
// These three tables run in parallel and are indexed by the result of ElementClass: 0 scalar, 1
// vector, 2 matrix. A change to the order of one has to be made in all three.
constexpr uint32_t kElementSize[3] = {4, 16, 64};
constexpr ShaderPropertyKind kElementKind[3] = {kShaderPropFloat, kShaderPropVector, kShaderPropMatrix};
constexpr GfxPatchKind kElementPatch[3] = {kGfxPatchFloat, kGfxPatchVector, kGfxPatchMatrix};

// Interns the name and records it in the set, unless it is a built-in one.
int32_t InternName(const char* name, ShaderPropertyNameSet* names)
{
    const int32_t id = FastPropertyName::FromName(name).index;
    if (names != nullptr && static_cast<uint32_t>(id) < FastPropertyName::kBuiltinVectorTag)
    {
        int32_t* at = std::lower_bound(names->begin(), names->end(), id);
        if (at == names->end() || *at != id)
            names->insert(at, id);
    }
    return id;
}

// Sorts by rows, columns, then matrices last, and counts the runs of scalars, vectors, matrices.
void SortAndCount(dynamic_array<ValueParameter>& values, uint32_t& scalars, uint32_t& vectors, uint32_t& matrices)
{
    std::stable_sort(values.begin(), values.end(),
                     [](const ValueParameter& a, const ValueParameter& b)
                     {
                         if (a.m_RowCount != b.m_RowCount)
                             return a.m_RowCount < b.m_RowCount;
                         if (a.m_ColCount != b.m_ColCount)
                             return a.m_ColCount < b.m_ColCount;
                         return a.m_IsMatrix < b.m_IsMatrix;
                     });
    const uint32_t count = static_cast<uint32_t>(values.size());
    uint32_t i = 0;
    while (i < count && values[i].m_ColCount == 1 && values[i].m_IsMatrix == 0)
        ++i;
    scalars = i;
    while (i < count && values[i].m_IsMatrix == 0)
        ++i;
    vectors = i - scalars;
    matrices = count - i;
}

// Bytes one section takes when each value is written at its full declared length: 4 for the end
// mark, then a 4-byte header plus data per value. One scalar and one vector array of 3 give 4 + (4
// + 4) + (4 + 48) = 64.
uint32_t ValueSectionBound(const dynamic_array<ValueParameter>& values, uint32_t scalars, uint32_t vectors)
{
    uint32_t size = 4;
    for (uint32_t i = 0; i < values.size(); ++i)
    {
        const uint32_t element = i < scalars ? 4 : i < scalars + vectors ? 16 : 64;
        const int32_t arraySize = values[i].m_ArraySize;
        size += arraySize > 0 ? 4 + element * static_cast<uint32_t>(arraySize) : 4 + element;
    }
    return size;
}

// Derives the element class from the position alone, which works only on a list that SortAndCount
// has ordered. With 2 scalars and 3 vectors, positions 0 and 1 are scalars, 2 to 4 are vectors,
// and 5 onwards are matrices.
int ElementClass(uint32_t position, uint32_t scalars, uint32_t vectors)
{
    return position < scalars ? 0 : position < scalars + vectors ? 1 : 2;
}

// Shifts the bytes out one by one, so the stream is little-endian on any host: 0x00030002 becomes
// 02 00 03 00.
void AppendU32(dynamic_array<uint8_t>& out, uint32_t value)
{
    const uint8_t bytes[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                              static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
    out.insert(out.end(), bytes, bytes + 4);
}

void AppendBytes(dynamic_array<uint8_t>& out, const void* data, size_t size)
{
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    out.insert(out.end(), bytes, bytes + size);
}

void AppendZeros(dynamic_array<uint8_t>& out, size_t size)
{
    out.resize_initialized(out.size() + size);
}

// Overwrites four bytes that are already in the buffer; it does not grow it. It serves counts that
// are known only after the items behind them have been written.
void WriteU32At(dynamic_array<uint8_t>& out, size_t at, uint32_t value)
{
    for (int b = 0; b < 4; ++b)
        out[at + b] = static_cast<uint8_t>(value >> (8 * b));
}

// Saturates instead of wrapping, so 70000 becomes 65535 and -3 becomes 0.
uint16_t Clamp16(int32_t value)
{
    return static_cast<uint16_t>(value < 0 ? 0 : value > 0xFFFF ? 0xFFFF : value);
}

// The record holds clamped 16-bit counts, while the running total adds the full declared count.
// The comparison with kGfxPatchMatrix relies on the three value kinds coming first in
// GfxPatchKind; a texture or buffer adds one.
void AddPatch(GfxPatchCollector& collector, GfxPatchKind kind, uint64_t position, int32_t name, int32_t source,
              int32_t textureIndex, int32_t samplerIndex, int32_t held, int32_t declared)
{
    GfxPatchRecord record = {};
    record.position = position;
    record.nameIndex = name;
    record.source = source;
    record.textureIndex = textureIndex;
    record.samplerIndex = samplerIndex;
    record.elementsHeld = Clamp16(held);
    record.elementsDeclared = Clamp16(declared);
    collector.patches[kind].push_back(record);
    collector.totals[kind] += kind <= kGfxPatchMatrix ? static_cast<uint32_t>(declared) : 1u;
}

// A value taken from the first sheet needs no patch record. One found nowhere does get a record,
// since a later replay may find it.
bool IsPatched(PropertySource source)
{
    return source == kPropertySourceSecond || source == kPropertySourceBuiltin || source == kPropertySourceNone;
}

// One section from the pair: every value gets its declared element count, zero past what the
// source holds.
void WritePairSection(const dynamic_array<ValueParameter>& values, uint32_t scalars, uint32_t vectors,
                      const PropertySheetPair& pair, dynamic_array<uint8_t>& out, uint64_t streamBase,
                      GfxPatchCollector* patches)
{
    // The loop runs over the sorted list, so i is the position the reader uses to look the value
    // up again.
    for (uint32_t i = 0; i < values.size(); ++i)
    {
        const ValueParameter& value = values[i];
        const int element = ElementClass(i, scalars, vectors);
        const PropertyLookup found = pair.FindValues(value.m_NameIndex, kElementKind[element]);
        // An array size of 0 means a single value, which still takes one element.
        const int32_t declared = value.m_ArraySize > 0 ? value.m_ArraySize : 1;
        const int32_t held = found.count < declared ? found.count : declared;
        // The header packs the position into the low 16 bits and the count into the high 16:
        // position 2 with 3 elements is 0x00030002. The count here is at least 1, so a header
        // cannot equal the section end mark 0x0000FFFF.
        AppendU32(out, i | (static_cast<uint32_t>(declared) << 16));
        // Taken after the header, so that a patch record points at the data itself. For a vector
        // array declared with 4 elements of which the source holds 2, 32 bytes are copied from the
        // source and 32 zero bytes follow.
        const size_t dataAt = out.size();
        AppendBytes(out, found.values, static_cast<size_t>(held) * kElementSize[element]);
        AppendZeros(out, static_cast<size_t>(declared - held) * kElementSize[element]);
        // The record gets the source's own count, not the one cut to the declared size: a source
        // with 6 elements for a declared 4 is recorded as 6 held, 4 declared.
        if (patches != nullptr && IsPatched(found.source))
            AddPatch(*patches, kElementPatch[element], streamBase + dataAt, value.m_NameIndex, found.offset, 0, 0,
                     found.count, declared);
    }
    AppendU32(out, GpuProgramParameters::kSectionEnd);
}

// One section from a single sheet: only what the sheet holds, as many elements as it holds.
void WriteSheetSection(const dynamic_array<ValueParameter>& values, uint32_t scalars, uint32_t vectors,
                       const ShaderPropertySheet& sheet, dynamic_array<uint8_t>& out)
{
    for (uint32_t i = 0; i < values.size(); ++i)
    {
        const ValueParameter& value = values[i];
        const int element = ElementClass(i, scalars, vectors);
        // A value the sheet lacks is skipped, but later values keep their list positions, so
        // positions in this section can have gaps.
        const int index = sheet.FindPropertyIndex(value.m_NameIndex, kElementKind[element]);
        if (index < 0)
            continue;
        const int32_t declared = value.m_ArraySize > 0 ? value.m_ArraySize : 1;
        const int32_t held = sheet.GetArraySize(index);
        const int32_t count = held < declared ? held : declared;
        AppendU32(out, i | (static_cast<uint32_t>(count) << 16));
        AppendBytes(out, sheet.GetValueBytes() + sheet.GetOffset(index),
                    static_cast<size_t>(count) * kElementSize[element]);
    }
    AppendU32(out, GpuProgramParameters::kSectionEnd);
}

// A constant buffer that is bound whole instead of being filled value by value. bufferIndex is the
// position in m_ConstantBuffers, not the bind index. These are collected while the sections are
// written, because the format puts their list at the very end.
struct BoundConstantBuffer
{
    uint32_t bufferIndex;
    ShaderConstantBufferValue value;
};

void WriteBoundBuffers(const dynamic_array<BoundConstantBuffer>& bound, dynamic_array<uint8_t>& out)
{
    AppendU32(out, static_cast<uint32_t>(bound.size()));
    for (const BoundConstantBuffer& b : bound)
    {
        AppendU32(out, b.bufferIndex);
        AppendU32(out, b.value.bufferHandle);
        AppendU32(out, b.value.offset);
        AppendU32(out, b.value.size);
    }
}
} // namespace

bool GpuProgramParameters::IsValidBufferIndex(int cbIndex) const
{
    return cbIndex >= 0 && cbIndex < static_cast<int>(m_ConstantBuffers.size());
}

// A negative index selects the values outside any buffer, and an index past the end gives null, on
// which the callers drop the value. The pointer leads into an element of m_ConstantBuffers, so it
// must not be kept across AddConstantBuffer, which may move the elements.
dynamic_array<ValueParameter>* GpuProgramParameters::ValueListOf(int cbIndex)
{
    if (cbIndex < 0)
        return &m_ValueParams;
    return IsValidBufferIndex(cbIndex) ? &m_ConstantBuffers[cbIndex].m_ValueParams : nullptr;
}

// The returned index is the cbIndex that the other Add functions take, so buffers have to be added
// before their contents.
int GpuProgramParameters::AddConstantBuffer(const char* name, int size, int bindIndex, ShaderPropertyNameSet* names)
{
    ConstantBufferParameter buffer;
    buffer.m_NameIndex = InternName(name, names);
    // Rounds up to a multiple of 16: 20 becomes 32, while 32 stays 32.
    buffer.m_Size = (size + 15) & ~15;
    buffer.m_BindIndex = bindIndex;
    buffer.m_Kind =
        std::strncmp(name, "TevraInstancing", 15) == 0 ? kConstantBufferInstancing : kConstantBufferOrdinary;
    m_ConstantBuffers.push_back(std::move(buffer));
    return static_cast<int>(m_ConstantBuffers.size()) - 1;
}

int GpuProgramParameters::AddStructParam(const char* name, int index, int structSize, int arraySize, int cbIndex,
                                         ShaderPropertyNameSet* names)
{
    if (!IsValidBufferIndex(cbIndex))
        return -1;
    StructParameter param;
    param.m_NameIndex = InternName(name, names);
    param.m_Index = index;
    param.m_StructSize = structSize;
    param.m_ArraySize = arraySize;
    std::vector<StructParameter>& structs = m_ConstantBuffers[cbIndex].m_StructParams;
    structs.push_back(std::move(param));
    return static_cast<int>(structs.size()) - 1;
}

void GpuProgramParameters::AddStructMember(int cbIndex, int structIndex, const StructMemberParameter& member)
{
    // A member of a struct that was never added is dropped.
    if (!IsValidBufferIndex(cbIndex) ||
        structIndex >= static_cast<int>(m_ConstantBuffers[cbIndex].m_StructParams.size()))
        return;
    m_ConstantBuffers[cbIndex].m_StructParams[structIndex].m_Members.push_back(member);
}

// The name is interned before the destination is chosen, so names of struct members, and of values
// dropped for a bad buffer index, enter the name set too. A struct member keeps no array size.
void GpuProgramParameters::AddVectorParam(const char* name, int index, int arraySize, int type, int dimension,
                                          int cbIndex, int structIndex, ShaderPropertyNameSet* names)
{
    const int32_t id = InternName(name, names);
    if (structIndex >= 0)
    {
        AddStructMember(cbIndex, structIndex,
                        StructMemberParameter{id, index, type, 1, static_cast<uint8_t>(dimension)});
        return;
    }
    if (dynamic_array<ValueParameter>* list = ValueListOf(cbIndex))
        list->push_back(ValueParameter{id, index, arraySize, type, 1, static_cast<uint8_t>(dimension), 0});
}

// A struct member is filed like a vector member and is never matched against the built-in
// matrices. Otherwise a built-in name fills its slot, and from slot 2 on the matrix also joins the
// value list.
void GpuProgramParameters::AddMatrixParam(const char* name, int index, int arraySize, int type, int rows, int columns,
                                          int cbIndex, int structIndex, uint32_t flags, ShaderPropertyNameSet* names)
{
    const int32_t id = InternName(name, names);
    if (structIndex >= 0)
    {
        AddStructMember(
            cbIndex, structIndex,
            StructMemberParameter{id, index, type, static_cast<uint8_t>(rows), static_cast<uint8_t>(columns)});
        return;
    }
    int32_t slot = -1;
    if (FindBuiltinMatrixParam(name, &slot) && slot < kBuiltinMatrixSlotCount)
    {
        BuiltinMatrixParameter& builtin = m_BuiltinMatrices[slot];
        builtin.location = index;
        builtin.rows = static_cast<int16_t>(rows);
        builtin.columns = static_cast<int16_t>(columns);
        builtin.constantBufferIndex = IsValidBufferIndex(cbIndex) ? cbIndex : -1;
        // Cleared first, so a matrix outside any buffer has key 0 even if the slot was filled
        // before.
        builtin.constantBufferKey = 0;
        if (builtin.constantBufferIndex >= 0)
        {
            const ConstantBufferParameter& buffer = m_ConstantBuffers[cbIndex];
            // The cast to unsigned keeps a negative name ID from spreading its sign into the size
            // half. Name ID 7 with size 64 gives 0x0000004000000007.
            builtin.constantBufferKey = static_cast<uint32_t>(buffer.m_NameIndex) |
                                        (static_cast<uint64_t>(static_cast<uint32_t>(buffer.m_Size)) << 32);
        }
        builtin.flag = (flags & 2) != 0 ? 1 : 0;
        // The object matrices change every draw and travel with it; the others are also values.
        if (slot <= 1)
            return;
    }
    if (dynamic_array<ValueParameter>* list = ValueListOf(cbIndex))
        list->push_back(ValueParameter{id, index, arraySize, type, static_cast<uint8_t>(rows),
                                       static_cast<uint8_t>(columns), static_cast<uint8_t>(flags & 1)});
}

void GpuProgramParameters::AddTextureParam(const char* name, int index, int samplerIndex, bool multiSampled,
                                           int dimension, ShaderPropertyNameSet* names)
{
    m_TextureParams.push_back(TextureParameter{InternName(name, names), index, samplerIndex,
                                               static_cast<uint8_t>(multiSampled ? 1 : 0), dimension});
}

void GpuProgramParameters::AddBufferParam(const char* name, int index, int arraySize, ShaderPropertyNameSet* names)
{
    m_BufferParams.push_back(BufferParameter{InternName(name, names), index, arraySize});
}

void GpuProgramParameters::AddUAVParam(const char* name, int index, ShaderPropertyNameSet* names, int32_t originalIndex,
                                       int32_t extra)
{
    m_UAVParams.push_back(UAVParameter{InternName(name, names), index, originalIndex, extra});
}

// Must run after the last value is added and before PrepareValues. A value appended later lies
// past the counted runs, so ElementClass would take it for a matrix and 64 bytes per element would
// be copied for it.
void GpuProgramParameters::MakeReady()
{
    SortAndCount(m_ValueParams, m_ScalarCount, m_VectorCount, m_MatrixCount);
    uint32_t bound = ValueSectionBound(m_ValueParams, m_ScalarCount, m_VectorCount);
    for (ConstantBufferParameter& buffer : m_ConstantBuffers)
    {
        SortAndCount(buffer.m_ValueParams, buffer.m_ScalarCount, buffer.m_VectorCount, buffer.m_MatrixCount);
        // An instancing or engine buffer counts only its 4-byte end mark here.
        bound += buffer.m_Kind != kConstantBufferOrdinary
                     ? 4
                     : ValueSectionBound(buffer.m_ValueParams, buffer.m_ScalarCount, buffer.m_VectorCount);
        // Room for one bound-buffer record of four 32-bit words, in case the buffer is bound
        // whole.
        bound += 16;
    }
    bound += 20 * static_cast<uint32_t>(m_UAVParams.size());
    bound += 8 * static_cast<uint32_t>(m_Samplers.size());
    bound += 16 * static_cast<uint32_t>(m_TextureParams.size());
    // The four single words between and after the lists: texture count, UAV end mark, sampler
    // count and bound-buffer count.
    bound += 16;
    m_PreparedSizeBound = bound;
}

// Appends the parts in the fixed order the reader expects. Patch positions are streamBase plus the
// offset from the start of out, so bytes already in out count towards them.
void GpuProgramParameters::PrepareValues(const ShaderPropertySheet* first, const ShaderPropertySheet* second,
                                         const BuiltinShaderValues& builtins, dynamic_array<uint8_t>& out,
                                         uint64_t streamBase, GfxPatchCollector* patches, bool* missingTexture) const
{
    out.reserve(out.size() + m_PreparedSizeBound);
    const PropertySheetPair pair(first, second, builtins);

    WritePairSection(m_ValueParams, m_ScalarCount, m_VectorCount, pair, out, streamBase, patches);
    dynamic_array<BoundConstantBuffer> bound(kMemTempAlloc);
    for (uint32_t b = 0; b < m_ConstantBuffers.size(); ++b)
    {
        const ConstantBufferParameter& buffer = m_ConstantBuffers[b];
        const PropertyLookup binding = pair.FindConstantBuffer(buffer.m_NameIndex);
        ShaderConstantBufferValue value;
        std::memcpy(&value, binding.values, sizeof(value));
        // A buffer with a non-zero handle is bound whole, so its values are not written. Its
        // section still gets an end mark, because the reader finds each buffer's section by
        // counting them.
        if (binding.source != kPropertySourceNone && value.bufferHandle != 0)
        {
            bound.push_back(BoundConstantBuffer{b, value});
            AppendU32(out, kSectionEnd);
        }
        else if (buffer.m_Kind != kConstantBufferOrdinary)
            AppendU32(out, kSectionEnd);
        else
            WritePairSection(buffer.m_ValueParams, buffer.m_ScalarCount, buffer.m_VectorCount, pair, out, streamBase,
                             patches);
    }

    bool anyMissing = false;
    // Each texture parameter gets a binding in this overload, so the count can be written ahead of
    // the loop.
    AppendU32(out, static_cast<uint32_t>(m_TextureParams.size()));
    for (const TextureParameter& param : m_TextureParams)
    {
        const TextureLookup found = pair.FindTexture(param.m_NameIndex, param.m_Dim);
        anyMissing |= found.source == kPropertySourceNone;
        const GfxTextureBinding binding = MakeTextureBinding(found.texture, param.m_Index, param.m_SamplerIndex,
                                                             param.m_MultiSampled != 0, param.m_Dim);
        const size_t at = out.size();
        AppendBytes(out, &binding, sizeof(binding));
        // Narrower than IsPatched: a texture found nowhere gets no patch record and is reported
        // through missingTexture instead.
        if (patches != nullptr && (found.source == kPropertySourceSecond || found.source == kPropertySourceBuiltin))
            AddPatch(*patches, kGfxPatchTexture, streamBase + at, param.m_NameIndex, found.offset, param.m_Index,
                     param.m_SamplerIndex, 1, 1);
    }

    for (uint32_t u = 0; u < m_UAVParams.size(); ++u)
    {
        const PropertyLookup found = pair.FindBuffer(m_UAVParams[u].m_NameIndex);
        uint32_t handle;
        std::memcpy(&handle, found.values, sizeof(handle));
        // The pair starts with the position in m_UAVParams, not the bind index. The patch offset
        // is taken after it and so points at the handle.
        AppendU32(out, u);
        const size_t at = out.size();
        AppendU32(out, handle);
        if (patches != nullptr && IsPatched(found.source))
            AddPatch(*patches, kGfxPatchBuffer, streamBase + at, m_UAVParams[u].m_NameIndex, found.offset, 0, 0, 1, 1);
    }
    AppendU32(out, kUAVListEnd);

    AppendU32(out, static_cast<uint32_t>(m_Samplers.size()));
    for (const SamplerParameter& sampler : m_Samplers)
    {
        AppendU32(out, sampler.sampler);
        AppendU32(out, sampler.bindPoint);
    }
    WriteBoundBuffers(bound, out);

    // Without a collector the caller's missingTexture is left untouched.
    if (patches != nullptr && missingTexture != nullptr)
        *missingTexture = anyMissing;
}

// Follows the same layout as the other overload, so one reader can walk both, but writes no patch
// records and no defaults.
void GpuProgramParameters::PrepareValues(const ShaderPropertySheet& sheet, dynamic_array<uint8_t>& out) const
{
    out.reserve(out.size() + m_PreparedSizeBound);

    WriteSheetSection(m_ValueParams, m_ScalarCount, m_VectorCount, sheet, out);
    dynamic_array<BoundConstantBuffer> bound(kMemTempAlloc);
    for (uint32_t b = 0; b < m_ConstantBuffers.size(); ++b)
    {
        const ConstantBufferParameter& buffer = m_ConstantBuffers[b];
        const int index = sheet.FindPropertyIndex(buffer.m_NameIndex, kShaderPropConstantBuffer);
        // Zeroed, so a buffer the sheet does not hold has handle 0 and takes the path for unbound
        // buffers.
        ShaderConstantBufferValue value = {};
        if (index >= 0)
            std::memcpy(&value, sheet.GetValueBytes() + sheet.GetOffset(index), sizeof(value));
        if (value.bufferHandle != 0)
        {
            bound.push_back(BoundConstantBuffer{b, value});
            AppendU32(out, kSectionEnd);
        }
        else if (buffer.m_Kind == kConstantBufferEngine)
            AppendU32(out, kSectionEnd);
        else
            WriteSheetSection(buffer.m_ValueParams, buffer.m_ScalarCount, buffer.m_VectorCount, sheet, out);
    }

    // Textures may be skipped below, so a zero holds the place and the real count is written after
    // the loop. An offset is kept rather than a pointer, since appending can move the storage.
    const size_t countAt = out.size();
    AppendU32(out, 0);
    uint32_t textureCount = 0;
    for (const TextureParameter& param : m_TextureParams)
    {
        const int index = sheet.FindPropertyIndex(param.m_NameIndex, kShaderPropTexture);
        if (index < 0)
            continue;
        const ShaderTextureValue& texture = *sheet.GetTextureAt(index);
        // Skips an empty texture and one of the wrong dimension: a parameter expecting 3 rejects a
        // texture of dimension 2, while one expecting 1 takes either.
        if (texture.textureID == 0 || (param.m_Dim != 1 && texture.dimension != param.m_Dim))
            continue;
        const GfxTextureBinding binding =
            MakeTextureBinding(texture, param.m_Index, param.m_SamplerIndex, param.m_MultiSampled != 0, param.m_Dim);
        AppendBytes(out, &binding, sizeof(binding));
        ++textureCount;
    }
    WriteU32At(out, countAt, textureCount);

    for (uint32_t u = 0; u < m_UAVParams.size(); ++u)
    {
        const int index = sheet.FindPropertyIndex(m_UAVParams[u].m_NameIndex, kShaderPropBuffer);
        if (index < 0)
            continue;
        uint32_t handle;
        std::memcpy(&handle, sheet.GetValueBytes() + sheet.GetOffset(index), sizeof(handle));
        AppendU32(out, u);
        AppendU32(out, handle);
    }
    AppendU32(out, kUAVListEnd);
    // A sampler count of zero keeps the bound-buffer list where the reader looks for it.
    AppendU32(out, 0);
    WriteBoundBuffers(bound, out);
}
