/*
 * Records rendering commands into a byte stream and keeps beside it the lists that the records
 * refer to. A recording method usually adds its materials, textures, property blocks or draw
 * entries to those lists first, then lets BeginRecord append a kind word with a zeroed payload and
 * fills the fields with Put at fixed byte offsets. Those offsets are a contract with the code that
 * reads the stream, so both sides have to change together. The code here only appends to the lists
 * until Clear, which keeps recorded indices valid. Clear gives back property blocks, fences and
 * script handles; materials, textures and meshes are held as instance IDs only.
 */
#include "Runtime/Graphics/CommandBuffer/RenderingCommandBuffer.h"
#include "Runtime/Scripting/ScriptingGCHandle.h"
#include <cstring>
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GPUFence.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceInterface.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

namespace
{
// Rounds up to a multiple of alignment, which must be a power of two for the mask to work: 5 with
// alignment 4 becomes 8, and 8 stays 8.
size_t AlignUp(size_t value, size_t alignment)
{
    return (value + alignment - 1) & ~(alignment - 1);
}

// Returns the index of the ID, adding it only when it is new: with 7 and 9 in the list, 9 gives 1
// and 4 is appended as 2. The search is linear, so its cost grows with the number of distinct IDs
// in the buffer.
int32_t FindOrAppend(dynamic_array<int32_t>& list, int32_t instanceID)
{
    for (size_t i = 0; i < list.size(); ++i)
    {
        if (list[i] == instanceID)
            return static_cast<int32_t>(i);
    }
    list.push_back(instanceID);
    return static_cast<int32_t>(list.size() - 1);
}
} // namespace

RenderingCommandBuffer::RenderingCommandBuffer(MemLabelId label, const char* name)
    : m_Label(label), m_Data(label), m_PropertyBlocks(label), m_DrawEntries(label), m_Textures(label),
      m_Materials(label), m_RenderTextures(label), m_Fences(label), m_ScriptHandles(label), m_Name(name != nullptr ? name : "", label)
{
}

RenderingCommandBuffer::~RenderingCommandBuffer()
{
    // Gives back the references and handles the lists hold, which destroying lists of plain
    // pointers would not do.
    Clear();
}

RenderingCommandBuffer* RenderingCommandBuffer::Create(MemLabelId label, const char* name)
{
    // Allocated with the label that the object also stores, since Release needs the same label to
    // free it.
    return TEVRA_NEW(RenderingCommandBuffer, label)(label, name);
}

void RenderingCommandBuffer::SetName(const char* name)
{
    // A null name is accepted and stored as an empty one, as in the constructor.
    m_Name = name != nullptr ? name : "";
}

// Clones the stream byte for byte, which works because records name list entries by index and the
// lists are copied in the same order. What the lists own is then referenced or duplicated, so that
// source and copy can be cleared independently. The name and execution flags carry over, while the
// queue type goes back to graphics and m_Flags to zero.
RenderingCommandBuffer* RenderingCommandBuffer::Copy(const RenderingCommandBuffer& source, MemLabelId label)
{
    RenderingCommandBuffer* copy = Create(label, source.m_Name.c_str());
    copy->m_Data = source.m_Data;
    copy->m_PropertyBlocks = source.m_PropertyBlocks;
    for (ShaderPropertySheet* block : copy->m_PropertyBlocks)
    {
        if (block != nullptr)
            block->AddRef();
    }
    copy->m_DrawEntries = source.m_DrawEntries;
    copy->m_Textures = source.m_Textures;
    copy->m_Materials = source.m_Materials;
    copy->m_RenderTextures = source.m_RenderTextures;
    copy->m_Fences = source.m_Fences;
    // The copied records contain the fences' raw addresses, so the copy needs its own references
    // to keep those addresses valid after the source is cleared.
    for (GPUFence* fence : copy->m_Fences)
        fence->AddRef();
    // Handles of its own on the same objects, at the same indices the records name.
    for (const ScriptingGCHandle* handle : source.m_ScriptHandles)
    {
        ScriptingGCHandle* own = TEVRA_NEW(ScriptingGCHandle, label)();
        own->AcquireStrong(handle->Resolve());
        // Pushed in source order, as a record's handle index must find the same object in the
        // copy.
        copy->m_ScriptHandles.push_back(own);
    }
    copy->m_ExecutionFlags = source.m_ExecutionFlags;
    copy->m_QueueType = kGraphicsQueue;
    copy->m_Flags = 0;
    return copy;
}

void RenderingCommandBuffer::Release()
{
    // fetch_sub returns the count before the subtraction, so 1 means this was the last reference.
    // The acquire-release order makes the other threads' earlier writes visible before the object
    // is destroyed.
    if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
    {
        // Taken out of the object first, because m_Label is gone once the destructor has run.
        const MemLabelId label = m_Label;
        TEVRA_DELETE(this, label);
    }
}

// Empties the stream together with the lists, as records must not outlive the entries they index.
// The name, queue type and m_Flags are left as they were, so the buffer can be recorded again
// under the same identity.
void RenderingCommandBuffer::Clear()
{
    m_Data.clear();
    m_DrawEntries.clear();
    for (ShaderPropertySheet* block : m_PropertyBlocks)
    {
        if (block != nullptr)
            block->Release();
    }
    m_PropertyBlocks.clear();
    m_Textures.clear();
    m_Materials.clear();
    m_RenderTextures.clear();
    m_ExecutionFlags = 0;
    // A fence's last reference gives its handle back to the device. Without a device the fence
    // manager is gone too, and its shutdown freed every record it made.
    if (IsGfxDevice())
    {
        for (GPUFence* fence : m_Fences)
            fence->Release(GetGfxDevice());
    }
    m_Fences.clear();
    for (ScriptingGCHandle* handle : m_ScriptHandles)
    {
        // The handle lets go of its script object before the handle itself is freed; the strong
        // handle is what kept that object alive.
        handle->ReleaseAndClear();
        TEVRA_DELETE(handle, m_Label);
    }
    m_ScriptHandles.clear();
}

ScriptingObjectPtr RenderingCommandBuffer::GetScriptObject(int64_t index) const
{
    // An index of -1, which records without a script callback carry, gives the null object. The
    // sign is tested before the cast to unsigned.
    return index >= 0 && static_cast<uint64_t>(index) < m_ScriptHandles.size() ? m_ScriptHandles[index]->Resolve()
                                                                             : SCRIPTING_NULL;
}

int32_t RenderingCommandBuffer::AddRenderTexture(int32_t instanceID)
{
    return FindOrAppend(m_RenderTextures, instanceID);
}

int32_t RenderingCommandBuffer::AddTexture(int32_t instanceID)
{
    // Textures and render textures live in separate lists, so an index from one has no meaning in
    // the other.
    return FindOrAppend(m_Textures, instanceID);
}

int32_t RenderingCommandBuffer::AddMaterial(int32_t instanceID)
{
    return FindOrAppend(m_Materials, instanceID);
}

// Returns -1 for a null block, which the draw records store as it is. Unlike materials, blocks are
// not searched for duplicates: the same block passed to two draws gets two entries and two
// references.
int32_t RenderingCommandBuffer::AddPropertyBlock(ShaderPropertySheet* block)
{
    if (block == nullptr)
        return -1;
    block->AddRef();
    m_PropertyBlocks.push_back(block);
    return static_cast<int32_t>(m_PropertyBlocks.size() - 1);
}

// Each draw gets an entry of its own, even when its contents equal those of an earlier one.
int32_t RenderingCommandBuffer::AddDrawEntry(const RenderingCommandDrawEntry& entry)
{
    m_DrawEntries.push_back(entry);
    return static_cast<int32_t>(m_DrawEntries.size() - 1);
}

// Appends the kind word and a payload of the given size, and returns the payload's offset. With 5
// bytes in the stream, the kind goes to offset 8; a 4-aligned payload then starts at 12, an
// 8-aligned one at 16. A reader has to apply the same rounding to find the payload and the next
// record. The alignment counts from the start of the stream.
size_t RenderingCommandBuffer::BeginRecord(uint32_t kind, size_t size)
{
    const size_t kindAt = AlignUp(m_Data.size(), 4);
    const size_t payloadAt = AlignUp(kindAt + 4, IsRenderCommandEightAligned(kind) ? 8 : 4);
    // Growing may move the stream's memory, which is why callers get an offset and not a pointer.
    m_Data.resize_initialized(payloadAt + size);
    // Clears the padding after the kind and the whole payload, so fields a method doesn't write
    // read as zero.
    std::memset(m_Data.data() + kindAt, 0, payloadAt + size - kindAt);
    std::memcpy(m_Data.data() + kindAt, &kind, 4);
    return payloadAt;
}

// Copies the bytes of the value into the stream. The copy needs no alignment, so fields can sit at
// any offset, but T must be trivially copyable and its width decides how many bytes are written.
// That is why callers cast to the exact type. There is no bounds check: offset plus sizeof(T) has
// to stay within the size given to BeginRecord.
template <class T>
void RenderingCommandBuffer::Put(size_t offset, const T& value)
{
    std::memcpy(m_Data.data() + offset, &value, sizeof(T));
}

// Shortcut for payloads that already lie in memory as the record wants them.
void RenderingCommandBuffer::AppendRecord(uint32_t kind, const void* payload, size_t payloadSize)
{
    const size_t at = BeginRecord(kind, payloadSize);
    if (payloadSize > 0)
        std::memcpy(m_Data.data() + at, payload, payloadSize);
}

void RenderingCommandBuffer::DrawRenderer(int32_t rendererInstanceID, int32_t materialInstanceID, int subMesh, int pass)
{
    RenderingCommandDrawEntry entry;
    entry.rendererInstanceID = rendererInstanceID;
    entry.materialIndex = AddMaterial(materialInstanceID);
    // The entry repeats the material index of the record, and the record's last word leads back to
    // the entry.
    const int32_t drawEntry = AddDrawEntry(entry);
    const size_t at = BeginRecord(kRenderCommandDrawRenderer, 12);
    Put(at + 0, entry.materialIndex);
    // Sub-mesh and pass share one word, 16 bits each, so both must fit in -32768 to 32767; -1
    // survives the cast.
    Put(at + 4, static_cast<int16_t>(subMesh));
    Put(at + 6, static_cast<int16_t>(pass));
    Put(at + 8, drawEntry);
}

void RenderingCommandBuffer::DrawMesh(int32_t meshInstanceID, const Matrix4x4f& matrix, int32_t materialInstanceID,
                                      int subMesh, int pass, ShaderPropertySheet* properties)
{
    RenderingCommandDrawEntry entry;
    entry.meshInstanceID = meshInstanceID;
    entry.materialIndex = AddMaterial(materialInstanceID);
    const int32_t drawEntry = AddDrawEntry(entry);
    const int32_t block = AddPropertyBlock(properties);
    // The matrix takes bytes 0 to 63 and the remaining fields 64 to 79, which gives the 80 of the
    // command table.
    const size_t at = BeginRecord(kRenderCommandDrawMesh, 80);
    Put(at + 0, matrix);
    Put(at + 64, entry.materialIndex);
    Put(at + 68, static_cast<int16_t>(subMesh));
    Put(at + 70, static_cast<int16_t>(pass));
    Put(at + 72, block);
    Put(at + 76, drawEntry);
}

// Writes the four procedural kinds. The two words first and second depend on the kind: vertex or
// index count and instance count for direct draws, argument buffer and byte position in it for
// indirect ones. The caller must pass an indexed flag that matches the kind, since it alone
// decides whether the payload is 88 or 96 bytes.
void RenderingCommandBuffer::RecordProceduralDraw(uint32_t kind, bool indexed, GfxBuffer* indexBuffer,
                                                  const Matrix4x4f& matrix, int32_t materialInstanceID, int pass,
                                                  int32_t topology, uint32_t first, uint32_t second,
                                                  ShaderPropertySheet* properties)
{
    const int32_t material = AddMaterial(materialInstanceID);
    const int32_t block = AddPropertyBlock(properties);
    // The indexed kinds lead with the index buffer; the rest is laid out the same in every kind.
    const size_t lead = indexed ? 8 : 0;
    size_t at = BeginRecord(kind, 88 + lead);
    if (indexed)
        Put(at, static_cast<uint64_t>(reinterpret_cast<uintptr_t>(indexBuffer)));
    // Past the index buffer all kinds use the same offsets: the material is at 64 from here, so at
    // 72 in an indexed payload.
    at += lead;
    Put(at + 0, matrix);
    Put(at + 64, material);
    // A full 32-bit pass here, unlike the mesh draws, as there is no sub-mesh to share the word
    // with.
    Put(at + 68, static_cast<int32_t>(pass));
    Put(at + 72, topology);
    Put(at + 76, first);
    Put(at + 80, second);
    Put(at + 84, block);
}

void RenderingCommandBuffer::DrawProcedural(const Matrix4x4f& matrix, int32_t materialInstanceID, int pass,
                                            int32_t topology, int32_t vertexCount, int32_t instanceCount,
                                            ShaderPropertySheet* properties)
{
    RecordProceduralDraw(kRenderCommandDrawProcedural, false, nullptr, matrix, materialInstanceID, pass, topology,
                         static_cast<uint32_t>(vertexCount), static_cast<uint32_t>(instanceCount), properties);
}

void RenderingCommandBuffer::DrawProceduralIndexed(GfxBuffer* indexBuffer, const Matrix4x4f& matrix,
                                                   int32_t materialInstanceID, int pass, int32_t topology,
                                                   int32_t indexCount, int32_t instanceCount,
                                                   ShaderPropertySheet* properties)
{
    RecordProceduralDraw(kRenderCommandDrawProceduralIndexed, true, indexBuffer, matrix, materialInstanceID, pass,
                         topology, static_cast<uint32_t>(indexCount), static_cast<uint32_t>(instanceCount),
                         properties);
}

void RenderingCommandBuffer::DrawProceduralIndirect(const Matrix4x4f& matrix, int32_t materialInstanceID, int pass,
                                                    int32_t topology, uint32_t argumentBuffer, uint32_t argumentOffset,
                                                    ShaderPropertySheet* properties)
{
    RecordProceduralDraw(kRenderCommandDrawProceduralIndirect, false, nullptr, matrix, materialInstanceID, pass,
                         topology, argumentBuffer, argumentOffset, properties);
}

void RenderingCommandBuffer::DrawProceduralIndexedIndirect(GfxBuffer* indexBuffer, const Matrix4x4f& matrix,
                                                           int32_t materialInstanceID, int pass, int32_t topology,
                                                           uint32_t argumentBuffer, uint32_t argumentOffset,
                                                           ShaderPropertySheet* properties)
{
    RecordProceduralDraw(kRenderCommandDrawProceduralIndexedIndirect, true, indexBuffer, matrix, materialInstanceID,
                         pass, topology, argumentBuffer, argumentOffset, properties);
}

void RenderingCommandBuffer::SetRenderTarget(const RenderTargetRef& target, int mip, int face, int slice,
                                             uint8_t colorLoad, uint8_t colorStore, uint8_t depthLoad,
                                             uint8_t depthStore)
{
    const size_t at = BeginRecord(kRenderCommandSetRenderTarget, 28);
    // The target is three words, so the mip follows at 12; the four load and store actions are
    // single bytes that fill the last word.
    Put(at + 0, target);
    Put(at + 12, static_cast<int32_t>(mip));
    Put(at + 16, static_cast<int32_t>(face));
    Put(at + 20, static_cast<int32_t>(slice));
    Put(at + 24, colorLoad);
    Put(at + 25, colorStore);
    Put(at + 26, depthLoad);
    Put(at + 27, depthStore);
}

void RenderingCommandBuffer::ClearRandomWriteTargets()
{
    // The kind word is the whole record; there is no payload to fill.
    BeginRecord(kRenderCommandClearRandomWriteTargets, 0);
}

void RenderingCommandBuffer::SetViewport(float x, float y, float width, float height)
{
    // Stored as x, y, width, height in 16 bytes.
    const float rect[4] = {x, y, width, height};
    AppendRecord(kRenderCommandSetViewport, rect, sizeof(rect));
}

void RenderingCommandBuffer::EnableScissor(float x, float y, float width, float height)
{
    const float rect[4] = {x, y, width, height};
    AppendRecord(kRenderCommandEnableScissor, rect, sizeof(rect));
}

void RenderingCommandBuffer::DisableScissor()
{
    BeginRecord(kRenderCommandDisableScissor, 0);
}

void RenderingCommandBuffer::Blit(const RenderTargetRef& source, const RenderTargetRef& destination,
                                  int32_t materialInstanceID, int pass, const float scale[2], const float offset[2],
                                  int32_t sourceSlice, int32_t destinationSlice)
{
    // Instance ID 0 means no material and is recorded as -1, which keeps it out of the material
    // list.
    const int32_t material = materialInstanceID != 0 ? AddMaterial(materialInstanceID) : -1;
    const size_t at = BeginRecord(kRenderCommandBlit, 56);
    Put(at + 0, source);
    Put(at + 12, destination);
    Put(at + 24, material);
    Put(at + 28, static_cast<int16_t>(pass));
    // Each null pointer is replaced by its neutral value, so omitting both gives 1, 1, 0, 0:
    // unscaled and not shifted.
    const float scaleOffset[4] = {scale != nullptr ? scale[0] : 1.0f, scale != nullptr ? scale[1] : 1.0f,
                                  offset != nullptr ? offset[0] : 0.0f, offset != nullptr ? offset[1] : 0.0f};
    Put(at + 32, scaleOffset);
    Put(at + 48, sourceSlice);
    Put(at + 52, destinationSlice);
}

// Fills the last 24 bytes of both readback records. The native callback wins if both kinds are
// passed, and the delegate is then not kept. Offsets are relative to at, which is 16 for a buffer
// and 40 for a texture from the start of the payload; both are multiples of 8, so the 64-bit words
// stay aligned.
void RenderingCommandBuffer::PutReadbackCallback(size_t at, ScriptingObjectPtr delegate,
                                                 AsyncGPUReadbackNativeCallback native)
{
    // Three words: the handle (its index in the list, -1 none), the kind, the native callback.
    int64_t handle = -1;
    int32_t kind = kReadbackCallbackNone;
    if (native != nullptr)
        kind = kReadbackCallbackNative;
    else if (delegate != SCRIPTING_NULL)
    {
        ScriptingGCHandle* own = TEVRA_NEW(ScriptingGCHandle, m_Label)();
        // A strong handle keeps the delegate from being collected between recording and Clear. The
        // record stores the handle's index, which Copy can carry over unchanged.
        own->AcquireStrong(delegate);
        m_ScriptHandles.push_back(own);
        kind = kReadbackCallbackScript;
        handle = static_cast<int64_t>(m_ScriptHandles.size() - 1);
    }
    Put(at + 0, handle);
    Put(at + 8, kind);
    Put(at + 16, static_cast<uint64_t>(reinterpret_cast<uintptr_t>(native)));
}

void RenderingCommandBuffer::RequestAsyncReadback(GfxBuffer* buffer, uint32_t size, uint32_t offset,
                                                  ScriptingObjectPtr delegate, AsyncGPUReadbackNativeCallback native)
{
    const size_t at = BeginRecord(kRenderCommandRequestBufferAsyncReadback, 40);
    // Only the address is stored; no reference is taken on the buffer here.
    Put(at + 0, static_cast<uint64_t>(reinterpret_cast<uintptr_t>(buffer)));
    Put(at + 8, size);
    Put(at + 12, offset);
    // Runs after BeginRecord, which is fine because it extends the handle list and not the stream,
    // so at stays valid.
    PutReadbackCallback(at + 16, delegate, native);
}

void RenderingCommandBuffer::RequestAsyncReadback(int32_t textureInstanceID, const uint32_t region[7],
                                                  uint32_t destinationFormat, ScriptingObjectPtr delegate,
                                                  AsyncGPUReadbackNativeCallback native)
{
    // The texture by its place in the texture list, as every other command names textures: a
    // texture destroyed before the buffer runs is then no longer found.
    const int64_t texture = AddTexture(textureInstanceID);
    const size_t at = BeginRecord(kRenderCommandRequestTextureAsyncReadback, 64);
    Put(at + 0, texture);
    // Seven region words from 8 to 35, so the format is one 32-bit word at 36 (formats are 32-bit),
    // where an 8-byte one at 32 would overlap the seventh region word.
    for (int i = 0; i < 7; ++i)
        Put(at + 8 + 4 * size_t(i), region[i]);
    Put(at + 36, destinationFormat);
    PutReadbackCallback(at + 40, delegate, native);
}

void RenderingCommandBuffer::ConvertTexture(int32_t sourceInstanceID, int32_t sourceElement,
                                            int32_t destinationInstanceID, int32_t destinationElement)
{
    // Equal source and destination IDs share one list entry, so the record then names the same
    // index twice.
    const int32_t source = AddTexture(sourceInstanceID);
    const int32_t destination = AddTexture(destinationInstanceID);
    const size_t at = BeginRecord(kRenderCommandConvertTexture, 16);
    Put(at + 0, source);
    Put(at + 4, sourceElement);
    Put(at + 8, destination);
    Put(at + 12, destinationElement);
}

void RenderingCommandBuffer::ClearRenderTarget(uint32_t clearFlags, const ColorRGBAf& color, float depth,
                                               uint32_t stencil)
{
    const size_t at = BeginRecord(kRenderCommandClearRenderTarget, 28);
    // Copied into an array so that the record has the components in the order r, g, b, a whatever
    // the layout of ColorRGBAf.
    const float rgba[4] = {color.r, color.g, color.b, color.a};
    Put(at + 0, rgba);
    Put(at + 16, clearFlags);
    Put(at + 20, depth);
    Put(at + 24, stencil);
}

void RenderingCommandBuffer::GetTemporaryRT(int32_t nameID, const RenderTextureDesc& desc, int32_t filterMode,
                                            bool useDefaultStereoUsage)
{
    // A change in the descriptor's size would overwrite the filter mode at 52 or leave a gap
    // before it, so it has to stop the build here.
    static_assert(sizeof(RenderTextureDesc) == 48, "the descriptor fills offsets 4 to 51");
    const size_t at = BeginRecord(kRenderCommandGetTemporaryRT, 60);
    Put(at + 0, nameID);
    Put(at + 4, desc);
    Put(at + 52, filterMode);
    Put(at + 56, static_cast<uint8_t>(useDefaultStereoUsage ? 1 : 0));
}

void RenderingCommandBuffer::ReleaseTemporaryRT(int32_t nameID)
{
    AppendRecord(kRenderCommandReleaseTemporaryRT, &nameID, 4);
}

void RenderingCommandBuffer::SetGlobalFloat(int32_t nameID, float value)
{
    const size_t at = BeginRecord(kRenderCommandSetGlobalFloat, 8);
    Put(at, nameID);
    Put(at + 4, value);
}

void RenderingCommandBuffer::SetGlobalVector(int32_t nameID, const float value[4])
{
    const size_t at = BeginRecord(kRenderCommandSetGlobalVector, 20);
    Put(at, nameID);
    // The parameter is really a pointer, so Put would not store the 16 bytes it points to.
    std::memcpy(m_Data.data() + at + 4, value, 16);
}

void RenderingCommandBuffer::SetGlobalMatrix(int32_t nameID, const Matrix4x4f& value)
{
    const size_t at = BeginRecord(kRenderCommandSetGlobalMatrix, 68);
    Put(at, nameID);
    Put(at + 4, value);
}

// Writes the name, the element count and then the values. The count makes the record readable, as
// the table gives no fixed size for these kinds: three floats take 8 + 3 * 4 = 20 bytes. With a
// count of 0 the values are not read and may be null.
void RenderingCommandBuffer::RecordGlobalArray(uint32_t kind, int32_t nameID, const void* values,
                                               size_t elementSize, uint32_t count)
{
    const size_t at = BeginRecord(kind, 8 + elementSize * count);
    Put(at, nameID);
    Put(at + 4, count);
    if (count > 0)
        std::memcpy(m_Data.data() + at + 8, values, elementSize * count);
}

void RenderingCommandBuffer::SetGlobalFloatArray(int32_t nameID, const float* values, uint32_t count)
{
    RecordGlobalArray(kRenderCommandSetGlobalFloatArray, nameID, values, 4, count);
}

void RenderingCommandBuffer::SetGlobalVectorArray(int32_t nameID, const float* values, uint32_t count)
{
    // The count is in vectors, not floats: a count of 2 reads 8 floats from values.
    RecordGlobalArray(kRenderCommandSetGlobalVectorArray, nameID, values, 16, count);
}

void RenderingCommandBuffer::SetGlobalMatrixArray(int32_t nameID, const Matrix4x4f* values, uint32_t count)
{
    RecordGlobalArray(kRenderCommandSetGlobalMatrixArray, nameID, values, 64, count);
}

void RenderingCommandBuffer::SetShaderKeyword(int32_t keywordIndex, bool enable)
{
    const size_t at = BeginRecord(kRenderCommandSetShaderKeyword, 8);
    Put(at, keywordIndex);
    Put(at + 4, static_cast<uint8_t>(enable ? 1 : 0));
}

void RenderingCommandBuffer::SetViewProjectionMatrices(const Matrix4x4f& view, const Matrix4x4f& projection,
                                                       bool setView, bool setProjection)
{
    const size_t at = BeginRecord(kRenderCommandSetViewProjectionMatrices, 132);
    // The projection comes first, both here and in the flag bytes, the reverse of the parameter
    // order. Both matrices are written whatever the flags say, so the size stays fixed at 132.
    Put(at, projection);
    Put(at + 64, view);
    Put(at + 128, static_cast<uint8_t>(setProjection ? 1 : 0));
    Put(at + 129, static_cast<uint8_t>(setView ? 1 : 0));
}

void RenderingCommandBuffer::SetGlobalDepthBias(float bias, float slopeBias)
{
    const float values[2] = {bias, slopeBias};
    AppendRecord(kRenderCommandSetGlobalDepthBias, values, sizeof(values));
}

void RenderingCommandBuffer::BeginSample(const void* sampler)
{
    // The sampler is kept as an address widened to 64 bits, so the payload is 8 bytes on 32-bit
    // platforms too.
    const uint64_t value = reinterpret_cast<uintptr_t>(sampler);
    AppendRecord(kRenderCommandBeginSample, &value, 8);
}

void RenderingCommandBuffer::EndSample(const void* sampler)
{
    const uint64_t value = reinterpret_cast<uintptr_t>(sampler);
    AppendRecord(kRenderCommandEndSample, &value, 8);
}

void RenderingCommandBuffer::SetInvertCulling(bool invert)
{
    const uint8_t flag = invert ? 1 : 0;
    // A one-byte payload leaves the stream at an odd length; BeginRecord rounds up before it
    // writes the next kind word.
    AppendRecord(kRenderCommandSetInvertCulling, &flag, 1);
}

void RenderingCommandBuffer::IncrementUpdateCount(const RenderTargetRef& texture)
{
    AppendRecord(kRenderCommandIncrementUpdateCount, &texture, sizeof(texture));
}

void RenderingCommandBuffer::CopyTexture(const RenderTargetRef& source, const RenderTargetRef& destination)
{
    // The source fills 0 to 11 and the destination 36 to 47; the words between and after them, up
    // to 64, keep the zeros from BeginRecord.
    const size_t at = BeginRecord(kRenderCommandCopyTexture, 68);
    Put(at + 0, source);
    Put(at + 36, destination);
    Put(at + 64, int32_t(1));
}

void RenderingCommandBuffer::GenerateMips(int32_t renderTextureInstanceID)
{
    // Records the instance ID itself, not an index into one of the lists.
    AppendRecord(kRenderCommandGenerateMips, &renderTextureInstanceID, 4);
}

void RenderingCommandBuffer::CreateGPUFence(GPUFence* fence, int32_t stage, int32_t value)
{
    if (fence == nullptr)
        return;
    // The record holds only the fence's address, so this reference keeps the fence alive until
    // Clear. A null fence has returned above without leaving a record.
    fence->AddRef();
    m_Fences.push_back(fence);
    const size_t at = BeginRecord(kRenderCommandCreateGPUFence, 16);
    Put(at, static_cast<uint64_t>(reinterpret_cast<uintptr_t>(fence)));
    Put(at + 8, stage);
    Put(at + 12, value);
}

void RenderingCommandBuffer::WaitOnGPUFence(GPUFence* fence, int32_t stage)
{
    if (fence == nullptr)
        return;
    fence->AddRef();
    m_Fences.push_back(fence);
    const size_t at = BeginRecord(kRenderCommandWaitOnGPUFence, 16);
    Put(at, static_cast<uint64_t>(reinterpret_cast<uintptr_t>(fence)));
    // The stage sits at 12 here and at 8 in CreateGPUFence; bytes 8 to 11 stay zero.
    Put(at + 12, stage);
}

void RenderingCommandBuffer::SetShadowSamplingMode(const RenderTargetRef& shadowMap, int32_t mode)
{
    const size_t at = BeginRecord(kRenderCommandSetShadowSamplingMode, 16);
    Put(at, shadowMap);
    Put(at + 12, mode);
}

void RenderingCommandBuffer::SetRandomWriteTarget(int32_t slot, const RenderTargetRef& target)
{
    const size_t at = BeginRecord(kRenderCommandSetRandomWriteTargetTexture, 16);
    Put(at, slot);
    // The target follows the slot directly, which makes 4 + 12 = 16 bytes. The overload for
    // buffers has another layout and another kind.
    Put(at + 4, target);
}

void RenderingCommandBuffer::SetGlobalBuffer(int32_t nameID, uint32_t bufferHandle)
{
    const size_t at = BeginRecord(kRenderCommandSetGlobalBuffer, 8);
    Put(at, nameID);
    Put(at + 4, bufferHandle);
}

void RenderingCommandBuffer::IssuePluginEvent(void (*callback)(int eventId), int32_t eventID)
{
    const size_t at = BeginRecord(kRenderCommandIssuePluginEvent, 16);
    // The function's address is recorded as a number, so the code it points to has to stay loaded
    // while the record can still run.
    Put(at, static_cast<uint64_t>(reinterpret_cast<uintptr_t>(callback)));
    Put(at + 8, eventID);
}

void RenderingCommandBuffer::IssuePluginEventAndData(int (*callback)(int eventId, void* data), int32_t eventID,
                                                     void* data)
{
    const size_t at = BeginRecord(kRenderCommandIssuePluginEventAndData, 24);
    Put(at, static_cast<uint64_t>(reinterpret_cast<uintptr_t>(callback)));
    Put(at + 8, eventID);
    // Bytes 12 to 15 stay zero so that this second pointer falls on a multiple of 8. The data is
    // not copied, only its address.
    Put(at + 16, static_cast<uint64_t>(reinterpret_cast<uintptr_t>(data)));
}

void RenderingCommandBuffer::IssuePluginCustomBlit(void (*callback)(const PluginCustomBlitParams&), uint32_t command,
                                                   const PluginTargetRef& source, const PluginTargetRef& destination,
                                                   uint32_t commandParam, uint32_t commandFlags)
{
    const size_t at = BeginRecord(kRenderCommandIssuePluginCustomBlit, 48);
    Put(at, static_cast<uint64_t>(reinterpret_cast<uintptr_t>(callback)));
    Put(at + 8, command);
    // The offsets give each target reference 12 bytes: 12 to 23 and 24 to 35.
    Put(at + 12, source);
    Put(at + 24, destination);
    Put(at + 36, commandParam);
    Put(at + 40, commandFlags);
}

void RenderingCommandBuffer::IssuePluginTextureUpdate(void (*callback)(int eventId), uint32_t textureID,
                                                      uint32_t userData, bool secondVersion)
{
    const size_t at = BeginRecord(kRenderCommandIssuePluginTextureUpdate, 24);
    Put(at, static_cast<uint64_t>(reinterpret_cast<uintptr_t>(callback)));
    Put(at + 8, textureID);
    Put(at + 12, userData);
    Put(at + 16, static_cast<uint8_t>(secondVersion ? 1 : 0));
}

// Writes the fields the two instanced mesh draws have in common and returns the payload offset so
// that the caller can add its own. Material, sub-mesh and pass sit at the front, property block
// and draw entry in the last 8 bytes. With size 16 those are at 8 and 12; with size 24 they are at
// 16 and 20, which leaves 8 to 15 free.
size_t RenderingCommandBuffer::RecordInstancedMeshDraw(uint32_t kind, size_t size, int32_t meshInstanceID, int subMesh,
                                                      int32_t materialInstanceID, int pass,
                                                      ShaderPropertySheet* properties)
{
    RenderingCommandDrawEntry entry;
    entry.meshInstanceID = meshInstanceID;
    entry.materialIndex = AddMaterial(materialInstanceID);
    // Among the draws recorded here, only the instanced mesh draws set the entry's flags.
    entry.flags = 1;
    const int32_t drawEntry = AddDrawEntry(entry);
    const int32_t block = AddPropertyBlock(properties);
    const size_t at = BeginRecord(kind, size);
    Put(at + 0, entry.materialIndex);
    Put(at + 4, static_cast<int16_t>(subMesh));
    Put(at + 6, static_cast<int16_t>(pass));
    Put(at + size - 8, block);
    Put(at + size - 4, drawEntry);
    return at;
}

void RenderingCommandBuffer::DrawMeshInstanced(int32_t meshInstanceID, int subMesh, int32_t materialInstanceID,
                                               int pass, ShaderPropertySheet* properties)
{
    RecordInstancedMeshDraw(kRenderCommandDrawMeshInstanced, 16, meshInstanceID, subMesh, materialInstanceID, pass,
                            properties);
}

void RenderingCommandBuffer::DrawMeshInstancedIndirect(int32_t meshInstanceID, int subMesh, int32_t materialInstanceID,
                                                       int pass, uint32_t argumentBuffer, uint32_t argumentOffset,
                                                       ShaderPropertySheet* properties)
{
    const size_t at = RecordInstancedMeshDraw(kRenderCommandDrawMeshInstancedIndirect, 24, meshInstanceID, subMesh,
                                              materialInstanceID, pass, properties);
    // Fills the gap of 8 bytes that the shared code leaves open for a size of 24.
    Put(at + 8, argumentBuffer);
    Put(at + 12, argumentOffset);
}

void RenderingCommandBuffer::SetComputeParam(int32_t computeShaderInstanceID, int32_t nameID, const void* data,
                                             uint32_t size)
{
    // The size is widened before the addition, so on 64-bit platforms a large value cannot wrap
    // around in 32 bits. Sixteen bytes of data give a payload of 28.
    const size_t at = BeginRecord(kRenderCommandSetComputeParam, 12 + size_t(size));
    Put(at, computeShaderInstanceID);
    Put(at + 4, nameID);
    Put(at + 8, size);
    // With a size of 0 the data is not read and may be null.
    if (size > 0)
        std::memcpy(m_Data.data() + at + 12, data, size);
}

void RenderingCommandBuffer::SetComputeBufferParam(int32_t computeShaderInstanceID, int32_t kernel, int32_t nameID,
                                                   uint32_t bufferHandle)
{
    const size_t at = BeginRecord(kRenderCommandSetComputeBufferParam, 16);
    Put(at, computeShaderInstanceID);
    Put(at + 4, kernel);
    Put(at + 8, nameID);
    Put(at + 12, bufferHandle);
}

void RenderingCommandBuffer::DispatchCompute(int32_t computeShaderInstanceID, int32_t kernel, int32_t x, int32_t y,
                                             int32_t z)
{
    // The five fields end at 20; the last 8 bytes of the payload stay zero.
    const size_t at = BeginRecord(kRenderCommandDispatchCompute, 28);
    Put(at, computeShaderInstanceID);
    Put(at + 4, kernel);
    Put(at + 8, x);
    Put(at + 12, y);
    Put(at + 16, z);
}

void RenderingCommandBuffer::SetComputeTextureParam(int32_t computeShaderInstanceID, int32_t kernel, int32_t nameID,
                                                    int32_t textureInstanceID, const RenderTargetRef& target,
                                                    int32_t mipLevel)
{
    const size_t at = BeginRecord(kRenderCommandSetComputeTextureParam, 28);
    Put(at, computeShaderInstanceID);
    Put(at + 4, kernel);
    Put(at + 8, nameID);
    Put(at + 12, textureInstanceID);
    // Only two of the target's three words are recorded. Its list index is left out, and the
    // texture is given by the instance ID at 12 instead.
    Put(at + 16, target.builtinType);
    Put(at + 20, target.nameID);
    Put(at + 24, mipLevel);
}

void RenderingCommandBuffer::SetRandomWriteTarget(int32_t slot, GfxBuffer* buffer, bool preserveCounter)
{
    const size_t at = BeginRecord(kRenderCommandSetRandomWriteTargetBuffer, 16);
    Put(at, slot);
    Put(at + 4, static_cast<uint8_t>(preserveCounter ? 1 : 0));
    // Placed at 8 so that the address is aligned; the flag byte at 4 is followed by three zero
    // bytes.
    Put(at + 8, static_cast<uint64_t>(reinterpret_cast<uintptr_t>(buffer)));
}

void RenderingCommandBuffer::CopyCounterValue(GfxBuffer* source, GfxBuffer* destination, uint32_t destinationOffset)
{
    const size_t at = BeginRecord(kRenderCommandCopyCounterValue, 24);
    // Both addresses come first to stay on multiples of 8; the last 4 bytes, after the destination
    // offset, stay zero.
    Put(at, static_cast<uint64_t>(reinterpret_cast<uintptr_t>(source)));
    Put(at + 8, static_cast<uint64_t>(reinterpret_cast<uintptr_t>(destination)));
    Put(at + 16, destinationOffset);
}
