/*
 * Replays a recorded byte stream of rendering commands on the graphics device. Three steps run in
 * order: PrepareCommandBufferState turns the buffer's object IDs into pointers, takes references
 * on material data and builds render nodes for the draw entries; ExecuteCommandBufferCommands
 * walks the stream; ReleaseCommandBufferState gives back what the first step took. For each record
 * the walk works out the payload size, wraps the payload in a CommandReader and passes it to
 * CommandExecutor::Run, which reads fields at fixed byte offsets. Commands share the device, the
 * pass context and the temporary-texture list, so what one record sets is seen by the records
 * after it.
 */
#include "Runtime/Graphics/CommandBuffer/RenderingCommandBufferExecution.h"
#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Allocator/PageAllocator.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/RenderNodeQueuePrepareContext.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/Graphics/AsyncGPUReadbackManager.h"
#include "Runtime/GfxDevice/GfxDeviceInterface.h"
#include "Runtime/GfxDevice/InstancingBatcher.h"
#include "Runtime/GfxDevice/InstancingSupport.h"
#include "Runtime/GfxDevice/PluginCustomBlit.h"
#include "Runtime/GfxDevice/PluginCustomTextureUpdate.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/Graphics/Billboard/BillboardBatchManager.h"
#include "Runtime/Graphics/CommandBuffer/RenderingCommandBuffer.h"
#include "Runtime/Graphics/DrawUtil.h"
#include "Runtime/Graphics/GraphicsHelper.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Renderers/MeshRenderingData.h"
#include "Runtime/Graphics/Renderers/FillMeshRenderingData.h"
#include "Runtime/Graphics/RenderTextures/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTextures/RenderTexture.h"
#include "Runtime/Graphics/Textures/GeneratedTextures.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/Graphics/Textures/TextureCopy.h"
#include "Runtime/Graphics/Renderers/Renderer.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Logging/LogMessageOnce.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Shaders/ApplyPassWithSharedData.h"
#include "Runtime/Shaders/ComputeShader.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/ShaderImpl.h"
#include "Runtime/Shaders/ShaderImpl/ShaderSubProgram.h"
#include "Runtime/Shaders/ShaderImpl/SubShader.h"
#include "Runtime/Shaders/SharedMaterialData.h"

namespace
{
// Also the number of slots per list in the SetRTBuffers record: its three colour lists start at 4,
// 36 and 68 and the depth words at 100, so each list has 32 / 4 = 8 entries. Raising this number
// alone would make RunSetRTBuffers read one list's entries out of the next.
constexpr int kMaxColorTargets = 8;

// Looks the object up by ID at the moment of the call and checks its type. The result is null for
// ID 0, for an ID with no object and for an object of another type, so callers can treat all three
// as "gone" with one null test.
template <class T>
T* ResolveObject(int32_t instanceID)
{
    if (instanceID == 0)
        return nullptr;
    Object* object = PPtrToObject(instanceID);
    return object != nullptr && object->Is<T>() ? static_cast<T*>(object) : nullptr;
}

// Formats into a fixed buffer before handing the text on. Text past 511 characters is cut off by
// snprintf, and the arguments are not checked against the format, so strings have to be passed as
// char pointers.
template <class... Args>
void LogOnce(int32_t mode, const char* format, Args... args)
{
    char text[512];
    std::snprintf(text, sizeof(text), format, args...);
    LogMessageOnce(text, mode);
}

// The alignment must be a power of two, because the mask is built from alignment - 1. With 4, 21
// becomes (21 + 3) & ~3 = 24 and 24 stays 24; with 8, 28 becomes 32.
size_t AlignUp(size_t value, size_t alignment)
{
    return (value + alignment - 1) & ~(alignment - 1);
}

// Reads the stream bounded by its end: a record cut short reads as zeros and stops the walk.
class CommandReader
{
public:
    CommandReader(const uint8_t* data, size_t size, size_t at) : m_Data(data), m_Size(size), m_At(at) {}
    // T must be plain data, since the bytes are copied straight over it. The copy also makes the
    // read independent of T's alignment: the stream promises 4 or 8 bytes for the start of a
    // payload, not for each field in it.
    template <class T>
    T Get(size_t offset) const
    {
        T value{};
        if (m_At + offset + sizeof(T) <= m_Size)
            std::memcpy(&value, m_Data + m_At + offset, sizeof(T));
        return value;
    }
    // Gives a pointer into the stream itself, with no copy, so it lives only as long as the
    // buffer's data stays unchanged. A range that would pass the end gives null instead of a
    // shorter range.
    const uint8_t* Bytes(size_t offset, size_t count) const
    {
        return m_At + offset + count <= m_Size ? m_Data + m_At + offset : nullptr;
    }

private:
    const uint8_t* m_Data;
    size_t m_Size;
    // Where the payload starts in the stream, after the kind word and any alignment padding. The
    // offsets given to Get and Bytes count from here, so offset 0 is the first payload byte and
    // not the kind.
    size_t m_At;
};

// The payload size of the record at at, or -1 when it runs past the stream.
int64_t PayloadSize(uint32_t kind, const CommandReader& reader, size_t payloadAt, size_t streamSize)
{
    // A negative fixed size marks a kind whose length depends on a count held in its own payload.
    // That count sits at offset 8 for a compute parameter and at 4 for the arrays.
    int64_t size = GetRenderCommandFixedPayloadSize(kind);
    if (size < 0)
    {
        const uint64_t count = reader.Get<uint32_t>(kind == kRenderCommandSetComputeParam ? 8 : 4);
        // Bytes per counted element: a compute parameter counts bytes, the float array 4-byte
        // floats, the vector array 16-byte vectors and the remaining kind 64-byte matrices. A
        // float array of 3 takes 8 + 3 * 4 = 20 bytes and a matrix array of 2 takes 8 + 2 * 64 =
        // 136. The array case in CommandExecutor::Run has the same unit sizes and must be changed
        // together with these.
        const uint64_t unit = kind == kRenderCommandSetComputeParam       ? 1
                              : kind == kRenderCommandSetGlobalFloatArray  ? 4
                              : kind == kRenderCommandSetGlobalVectorArray ? 16
                                                                           : 64;
        const uint64_t head = kind == kRenderCommandSetComputeParam ? 12 : 8;
        // An element takes at least one byte, so a count above the stream size cannot fit. If the
        // count itself was cut off it read as 0, and the final test still refuses the record,
        // because the head ends exactly where the count ends.
        if (count > streamSize)
            return -1;
        size = static_cast<int64_t>(head + count * unit);
    }
    return payloadAt + static_cast<uint64_t>(size) <= streamSize ? size : -1;
}

// Writes only the don't-care values into the surface, so whatever action it already holds survives
// any other load or store value. A null surface is passed over.
void SetPendingActions(RenderSurfaceBase* surface, uint8_t load, uint8_t store)
{
    if (surface == nullptr)
        return;
    if (load == kLoadActionDontCare)
        surface->loadAction = kLoadActionDontCare;
    if (store == kStoreActionDontCare)
        surface->storeAction = kStoreActionDontCare;
}

// What SaveDeviceState reads from the device before the first command and
// ExecuteCommandBufferCommands puts back after the last. The surface and texture pointers are
// borrowed, not owned. A targetCount of 0 means nothing was bound, and is restored as the back
// buffer.
struct SavedDeviceState
{
    float depthBias = 0.0f, slopeBias = 0.0f;
    bool scissor = false;
    Rectf scissorRect;
    Matrix4x4f projection, world, view;
    int targetCount = 0;
    RenderSurfaceBase* colors[kMaxColorTargets] = {};
    RenderSurfaceBase* depth = nullptr;
    RenderTexture* textures[kMaxColorTargets] = {};
    int mip = 0;
};

// Carries out single records for one walk of one buffer. It keeps references to the buffer, the
// pass context and the state, so these must outlive it. Its public members collect what the
// commands changed, and ExecuteCommandBufferCommands reads them after the walk to decide what
// needs restoring.
class CommandExecutor
{
public:
    CommandExecutor(const RenderingCommandBuffer& buffer, ShaderPassContext& context, RenderingCommandBufferState& state)
        : m_Buffer(buffer), m_Context(context), m_State(state), m_Device(GetGfxDevice())
    {
    }

    // Runs one record; false ends the walk.
    bool Run(uint32_t kind, const CommandReader& r);
    // The values that follow the view: the billboard camera vectors.
    void MatricesChanged();

    // Set once a command has changed, or may have changed, the bound render targets. Without it
    // the targets bound before the buffer are not put back at the end, so a new command that
    // rebinds targets has to set it too.
    bool m_TargetsChanged = false;
    bool m_ScissorChanged = false;
    // The last shadow map whose sampling mode a command changed, and its filter mode before.
    int32_t m_ShadowMapID = 0;
    int m_ShadowMapFilter = 0;

private:
    // The list keeps one slot for each ID the buffer recorded, so null here means either an index
    // outside the list, such as -1 for "not listed", or a listed texture that no longer exists.
    Texture* ListedRenderTexture(int32_t index) const
    {
        return index >= 0 && static_cast<size_t>(index) < m_State.m_RenderTextures.size()
                   ? m_State.m_RenderTextures[index]
                   : nullptr;
    }
    Texture* ListedTexture(int32_t index) const
    {
        return index >= 0 && static_cast<size_t>(index) < m_State.m_Textures.size() ? m_State.m_Textures[index]
                                                                                    : nullptr;
    }
    // The sheets belong to the command buffer and are only borrowed for the draw. A null result
    // means a draw without a block, which is normal for most draws but makes RunDrawMeshInstanced
    // give up.
    ShaderPropertySheet* PropertyBlock(int32_t index) const
    {
        const dynamic_array<ShaderPropertySheet*>& blocks = m_Buffer.GetPropertyBlocks();
        return index >= 0 && static_cast<size_t>(index) < blocks.size() ? blocks[index] : nullptr;
    }
    // The node built for a draw entry, or -1.
    int32_t NodeIndex(int32_t entry) const
    {
        return entry >= 0 && static_cast<size_t>(entry) < m_State.m_NodeIndices.size() ? m_State.m_NodeIndices[entry]
                                                                                         : -1;
    }
    // The node queue when the draw entry's node is in it (outIndex set), else null.
    RenderNodeQueue* EntryNode(int32_t entry, uint32_t& outIndex) const
    {
        const int32_t nodeIndex = NodeIndex(entry);
        RenderNodeQueue* queue = m_State.m_NodeQueue;
        if (nodeIndex < 0 || queue == nullptr || static_cast<uint32_t>(nodeIndex) >= queue->GetNodeCount())
            return nullptr;
        outIndex = static_cast<uint32_t>(nodeIndex);
        return queue;
    }
    // Applies the pass (every pass for -1) of the material's shader with the material's keywords
    // and calls draw with each successful pass's channel mask. kindName names the command in the
    // invalid-pass message.
    // extraKeyword (a keyword index, or -1) is on in the pass context for the applications.
    // m_AppliedVariants holds the variants of the pass being drawn.
    template <class DrawFunc>
    void ForEachAppliedPass(int32_t materialIndex, int pass, const char* kindName, DrawFunc draw,
                            int extraKeyword = -1);
    bool RunDrawRenderer(const CommandReader& r);
    bool RunDrawMesh(const CommandReader& r);
    bool RunDrawProcedural(uint32_t kind, const CommandReader& r);
    bool RunDrawMeshInstanced(const CommandReader& r);
    bool RunDrawMeshInstancedIndirect(const CommandReader& r);
    bool RunBlit(const CommandReader& r);
    bool RunCopyTexture(const CommandReader& r);
    bool RunSetComputeTexture(const CommandReader& r);
    bool RunSetRTBuffers(const CommandReader& r);
    // A plug-in blit's target: the render texture of a non-zero object ID, else resolved.
    Texture* PluginTarget(const RenderingCommandBuffer::PluginTargetRef& ref, const char* commandName) const
    {
        // A non-zero object ID wins, and the type and name are then not looked at. An ID whose
        // render texture is gone gives null and does not fall back to them.
        if (ref.renderTextureID != 0)
            return ResolveObject<RenderTexture>(ref.renderTextureID);
        Texture* texture = nullptr;
        return m_State.GetAndCheckRT(ref.builtinType, ref.nameID, commandName, texture) ? texture : nullptr;
    }
    // The callback words of a readback record at the offset, given to the request.
    void AttachReadbackCallback(const AsyncGPUReadbackRequest& request, const CommandReader& r, size_t at);
    void SetGlobalVectorOrMatrix(int32_t name, const float* values, bool matrix);

    const RenderingCommandBuffer& m_Buffer;
    // Filled by ForEachAppliedPass just before it calls draw and reset before the next pass, so it
    // is meaningful only inside the draw callback. A stage the applied pass left unset is null.
    ShaderSubProgram* m_AppliedVariants[kShaderStageSlotCount] = {};
    ShaderPassContext& m_Context;
    RenderingCommandBufferState& m_State;
    GfxDevice& m_Device;
};

// Reads three values relative to at: a script object handle at 0, the callback kind at 8 and a
// native function pointer at 16. For the buffer readback at is 16, so they lie at 16, 24 and 32;
// for the texture readback at is 40, so they lie at 40, 48 and 56. The refused path uses static
// functions, so it does not need a manager to exist.
void CommandExecutor::AttachReadbackCallback(const AsyncGPUReadbackRequest& request, const CommandReader& r,
                                             size_t at)
{
    // A request that was made gets the callback; one that was refused calls it at once, failed.
    const bool made = !AsyncGPUReadbackManager::IsStale(request);
    if (r.Get<int32_t>(at + 8) == RenderingCommandBuffer::kReadbackCallbackNative)
    {
        const auto native =
            reinterpret_cast<AsyncGPUReadbackNativeCallback>(static_cast<uintptr_t>(r.Get<uint64_t>(at + 16)));
        if (made)
            GetAsyncGPUReadbackManager().SetNativeCallback(request, native);
        else
            AsyncGPUReadbackManager::InvokeFailed(native);
        return;
    }
    ScriptingObjectPtr delegate = m_Buffer.GetScriptObject(r.Get<int64_t>(at));
    if (made)
        GetAsyncGPUReadbackManager().SetCallback(request, delegate);
    else
        AsyncGPUReadbackManager::InvokeFailed(delegate);
}

// Recomputes values derived from the device's current view matrix, so it has to run after that
// matrix is set. SetViewProjectionMatrices calls it, and so does the final restore, which would
// otherwise leave billboards facing the camera of the buffer.
void CommandExecutor::MatricesChanged()
{
    // The billboard camera values follow the view: its inverse's translation is the camera position.
    const Matrix4x4f& view = m_Device.GetViewMatrix();
    Matrix4x4f inverse;
    // Stays at the origin when the view matrix cannot be inverted, so the call below still gets
    // defined numbers.
    Vector3f position(0, 0, 0);
    if (InvertAffineMatrix(view, inverse))
        position = Vector3f(inverse.Get(0, 3), inverse.Get(1, 3), inverse.Get(2, 3));
    // The face-camera-position choice stays the camera's (its quality setting set the keyword).
    const bool faceCameraPos = m_Context.keywords.IsEnabled(GetBillboardBatchManager().GetFaceCameraPosKeyword());
    SetBillboardShaderParams(m_Context.keywords, m_Device.GetBuiltinParamValues(), faceCameraPos, view, position);
}

// A built-in name carries a tag and a slot index in its bits, and its value goes straight into the
// device's built-in table. Other names go into the pass context's property sheet. values must
// point at 4 floats for a vector and 16 for a matrix.
void CommandExecutor::SetGlobalVectorOrMatrix(int32_t name, const float* values, bool matrix)
{
    const uint32_t tag = static_cast<uint32_t>(name) & FastPropertyName::kBuiltinTagMask;
    const uint32_t index = static_cast<uint32_t>(name) & FastPropertyName::kBuiltinIndexMask;
    BuiltinShaderValues& builtins = m_Device.GetBuiltinParamValues();
    // The tag must match the kind of value and the index must lie inside the table. A vector under
    // a matrix tag, or an index past the last slot, falls through to the property sheet instead of
    // writing outside the array.
    if (!matrix && tag == FastPropertyName::kBuiltinVectorTag && index < BuiltinShaderValues::kVectorCount)
    {
        std::memcpy(builtins.vectors[index], values, 16);
        // The memcpy goes around any setter, so the change has to be flagged by hand for the
        // device to take the new values up.
        builtins.dirty = true;
    }
    else if (matrix && tag == FastPropertyName::kBuiltinMatrixTag && index < kBuiltinMatrixCount)
    {
        std::memcpy(builtins.matrices[index].m_Data, values, 64);
        builtins.dirty = true;
    }
    else if (matrix)
    {
        Matrix4x4f m;
        std::memcpy(m.m_Data, values, 64);
        m_Context.properties.SetMatrix(name, m, 0);
    }
    else
        m_Context.properties.SetVector(name, values, 0);
}

template <class DrawFunc>
void CommandExecutor::ForEachAppliedPass(int32_t materialIndex, int pass, const char* kindName, DrawFunc draw,
                                         int extraKeyword)
{
    // The index comes from the record and may be -1. m_MaterialData and m_Shaders are filled side
    // by side, one entry per material, so one range test covers both. A material that is gone, has
    // no shader or has a shader without subshaders draws nothing and logs nothing here.
    if (materialIndex < 0 || static_cast<size_t>(materialIndex) >= m_State.m_MaterialData.size())
        return;
    SharedMaterialData* data = m_State.m_MaterialData[materialIndex];
    Shader* shader = m_State.m_Shaders[materialIndex];
    if (data == nullptr || shader == nullptr)
        return;
    ShaderImpl* runtime = shader->GetRuntimeShader();
    if (runtime == nullptr || runtime->GetSubShaderCount() == 0)
        return;
    const int active = runtime->GetActiveSubShaderIndex();
    // Falls back to subshader 0 when the active index is outside the list. This is valid because a
    // count of 0 has already returned above.
    const SubShader& sub = runtime->GetSubShader(active >= 0 && active < runtime->GetSubShaderCount() ? active : 0);
    const int passCount = sub.GetPassCount();
    if (pass != -1 && (pass < 0 || pass >= passCount))
    {
        char text[128];
        // The message is formatted twice. This step puts in the command name and turns %%i into
        // %i; LogOnce then puts in the pass number. For DrawMesh and pass 7 the text first ends in
        // "index %i in DrawMesh" and then in "index 7 in DrawMesh". A command name containing a
        // percent sign would break the second step.
        std::snprintf(text, sizeof(text), "RenderingCommandBuffer: invalid pass index %%i in %s", kindName);
        LogOnce(kLogModeError, text, pass);
        return;
    }
    // Kept as a full copy because both the extra keyword and the pass applications work on the
    // shared context. Restoring it after the loop leaves the next record with just the keywords
    // that SetShaderKeyword commands and the caller put there.
    const ShaderKeywordSet savedKeywords = m_Context.keywords;
    if (extraKeyword >= 0)
        m_Context.keywords.Enable(extraKeyword);
    // A half-open range: for a shader of 3 passes, pass -1 gives 0 to 3 and runs all of them,
    // while pass 1 gives 1 to 2 and runs one.
    const int first = pass == -1 ? 0 : pass, last = pass == -1 ? passCount : pass + 1;
    for (int p = first; p < last; ++p)
    {
        // Cleared before each application so that a stage the next pass does not fill cannot show
        // the variant of the pass before, which would hand RunDrawMeshInstanced the wrong
        // instancing buffers.
        for (ShaderSubProgram*& variant : m_AppliedVariants)
            variant = nullptr;
        const int32_t channels = ApplyPassWithSharedDataKeywords(*data, m_Context, shader, *sub.GetPass(p), p, nullptr,
                                                                 m_AppliedVariants, nullptr);
        // A result of -1 means the pass could not be applied, so nothing is drawn for it and the
        // loop goes on. Otherwise the number is the mask of vertex channels that the draw has to
        // supply.
        if (channels != -1)
            draw(static_cast<uint32_t>(channels));
    }
    m_Context.keywords = savedKeywords;
}

// Payload: material index at 0, submesh at 4 and pass at 6 as 16-bit words, property block index
// at 8 and draw entry at 12. The node supplies the mesh data, the block supplies the per-instance
// values, and the batcher issues the draws once for each applied pass.
bool CommandExecutor::RunDrawMeshInstanced(const CommandReader& r)
{
    uint32_t nodeIndex = 0;
    RenderNodeQueue* queue = EntryNode(r.Get<int32_t>(12), nodeIndex);
    if (queue == nullptr)
        return true;
    const MeshRenderingData* data = GetMeshRenderingData(queue->GetNode(nodeIndex));
    if (data == nullptr)
        return true;
    // The block is the instance data: without one there is nothing to draw.
    const ShaderPropertySheet* block = PropertyBlock(r.Get<int32_t>(8));
    if (block == nullptr)
    {
        LogOnce(kLogModeError, "RenderingCommandBuffer: DrawMeshInstanced without instance data is not drawn (in %s)",
                m_Buffer.GetName().c_str());
        return true;
    }
    const int32_t materialIndex = r.Get<int32_t>(0);
    // This can be null here, but the callback below uses it without a test. That holds because
    // ForEachAppliedPass looks up the same index and returns before calling draw when the material
    // data is null.
    const SharedMaterialData* material =
        materialIndex >= 0 && static_cast<size_t>(materialIndex) < m_State.m_MaterialData.size()
            ? m_State.m_MaterialData[materialIndex]
            : nullptr;
    const int subMesh = r.Get<int16_t>(4);
    ForEachAppliedPass(
        materialIndex, r.Get<int16_t>(6), "DrawMeshInstanced",
        [&](uint32_t channels) {
            // Each pass gets a batcher of its own variants' instancing buffers; a pass without
            // them draws nothing.
            const GpuProgramParameters* stages[InstancingBatcher::kProgramStageCount] = {};
            for (int i = 0; i < InstancingBatcher::kProgramStageCount && i < kShaderStageSlotCount; ++i)
                stages[i] = m_AppliedVariants[i] != nullptr ? m_AppliedVariants[i]->parameters : nullptr;
            InstancingBatcher batcher;
            // The batcher takes the material's property sheet through a shared_ptr, while the
            // sheet is a member of reference-counted material data. The reference taken here is
            // given back by the shared_ptr's deleter, so the sheet lives as long as a holder of
            // the pointer does. Dropping this line would release a reference that was never taken.
            material->AddRef();
            batcher.Init(stages, std::shared_ptr<const ShaderPropertySheet>(
                                     &material->properties, [material](const ShaderPropertySheet*) { material->Release(); }));
            if (batcher.GetMaxInstances() != InstancingBatcher::kNoInstancing)
                batcher.RenderProcedural(m_Device, *block, false, *data, subMesh, channels, nullptr, -1);
        },
        kInstancingOnKeyword);
    return true;
}

// Payload: material index at 0, submesh at 4, pass at 6, arguments buffer ID at 8, byte offset
// into it at 12, property block at 16 and draw entry at 20. The draw's range from PrepareDraw is
// not passed on, because the amounts to draw come from the arguments buffer.
bool CommandExecutor::RunDrawMeshInstancedIndirect(const CommandReader& r)
{
    uint32_t nodeIndex = 0;
    RenderNodeQueue* queue = EntryNode(r.Get<int32_t>(20), nodeIndex);
    if (queue == nullptr)
        return true;
    const MeshRenderingData* data = GetMeshRenderingData(queue->GetNode(nodeIndex));
    if (data == nullptr)
        return true;
    const int subMesh = r.Get<int16_t>(4);
    const ComputeBufferID arguments = r.Get<uint32_t>(8);
    const uint32_t offset = r.Get<uint32_t>(12);
    ShaderPropertySheet* block = PropertyBlock(r.Get<int32_t>(16));
    // The shader places the instances itself: its procedural-instancing variant is asked for.
    ForEachAppliedPass(
        r.Get<int32_t>(0), r.Get<int16_t>(6), "DrawMeshInstancedIndirect",
        [&](uint32_t channels) {
            // Done inside the callback, after the pass is applied, so that each pass gets the
            // block's values on top of what its own application set. RunDrawMesh and
            // RunDrawProcedural follow the same order.
            if (block != nullptr)
                m_Device.SetShaderPropertiesShared(*block);
            MeshDrawBuffers draw;
            if (data->PrepareDraw(m_Device, subMesh, channels, draw))
                m_Device.DrawBuffersIndirect(draw.indexBuffer, draw.indexStride, draw.vertexBuffers, draw.strides,
                                             draw.streamCount, draw.declaration, arguments, offset);
        },
        kProceduralInstancingOnKeyword);
    return true;
}

// Payload: material index at 0, submesh at 4, pass at 6 and draw entry at 8. The world matrix
// comes from the renderer's node, unlike RunDrawMesh, which takes it from the record. The drawing
// itself is left to the node's own callback, called once for each applied pass.
bool CommandExecutor::RunDrawRenderer(const CommandReader& r)
{
    uint32_t nodeIndex = 0;
    RenderNodeQueue* queue = EntryNode(r.Get<int32_t>(8), nodeIndex);
    if (queue == nullptr)
        return true;
    const RenderNode& node = queue->GetNode(nodeIndex);
    m_Device.SetWorldMatrixAndType(node.transformInfo.worldMatrix, node.transformInfo.transformType);
    int subMesh = r.Get<int16_t>(4);
    const StaticBatchInfo& batch = node.rendererData.staticBatchInfo;
    // A statically batched renderer owns a run of submeshes within a combined mesh, so the
    // requested number is first held to that run and then moved to its start. With 2 submeshes
    // starting at 5, a request for 3 becomes 1 and then 6. Without the limit it would become 8 and
    // draw another object's part.
    if (batch.subMeshCount > 0 && subMesh > batch.subMeshCount - 1)
        subMesh = batch.subMeshCount - 1;
    subMesh += batch.firstSubMesh;
    ForEachAppliedPass(r.Get<int32_t>(0), r.Get<int16_t>(6), "DrawRenderer", [&](uint32_t channels) {
        if (node.drawCallback != nullptr)
            node.drawCallback(*queue, nodeIndex, channels, subMesh);
    });
    return true;
}

// Payload: world matrix at 0, material index at 64, submesh at 68, pass at 70, property block at
// 72 and draw entry at 76. The node is there only for the mesh data prepared before the walk; its
// own transform is not used.
bool CommandExecutor::RunDrawMesh(const CommandReader& r)
{
    uint32_t nodeIndex = 0;
    RenderNodeQueue* queue = EntryNode(r.Get<int32_t>(76), nodeIndex);
    if (queue == nullptr)
        return true;
    const MeshRenderingData* data = GetMeshRenderingData(queue->GetNode(nodeIndex));
    if (data == nullptr)
        return true;
    const Matrix4x4f matrix = r.Get<Matrix4x4f>(0);
    // The transform type is worked out from the matrix with a small tolerance, because a matrix
    // from the record comes with no stored classification.
    m_Device.SetWorldMatrixAndType(matrix, ComputeTransformType(matrix, 1e-5f));
    const int subMesh = r.Get<int16_t>(68);
    ShaderPropertySheet* block = PropertyBlock(r.Get<int32_t>(72));
    ForEachAppliedPass(r.Get<int32_t>(64), r.Get<int16_t>(70), "DrawMesh", [&](uint32_t channels) {
        if (block != nullptr)
            m_Device.SetShaderPropertiesShared(*block);
        MeshDrawBuffers draw;
        if (data->PrepareDraw(m_Device, subMesh, channels, draw))
            m_Device.DrawBuffers(draw.indexBuffer, draw.indexStride, draw.vertexBuffers, draw.strides,
                                 draw.streamCount, &draw.range, 1, draw.declaration);
    });
    return true;
}

// Four kinds share one layout, moved on by 8 bytes when an index buffer handle leads: the property
// block index is at 84 for the plain forms and at 92 for the indexed ones. No mesh is involved, so
// there is no draw entry to look up and the callback leaves its channel mask unused.
bool CommandExecutor::RunDrawProcedural(uint32_t kind, const CommandReader& r)
{
    // The indexed forms lead with their 8-byte index buffer handle.
    const bool indexed = kind == kRenderCommandDrawProceduralIndexed || kind == kRenderCommandDrawProceduralIndexedIndirect;
    const size_t at = indexed ? 8 : 0;
    GfxBuffer* indexBuffer = indexed ? reinterpret_cast<GfxBuffer*>(static_cast<uintptr_t>(r.Get<uint64_t>(0))) : nullptr;
    const Matrix4x4f matrix = r.Get<Matrix4x4f>(at);
    const int32_t material = r.Get<int32_t>(at + 64);
    const int32_t pass = r.Get<int32_t>(at + 68);
    const GfxPrimitiveType topology = static_cast<GfxPrimitiveType>(r.Get<int32_t>(at + 72));
    // Two words whose meaning depends on the kind. The direct forms pass them on as signed draw
    // amounts; the indirect forms turn the first into a compute buffer ID and the second into an
    // offset.
    const int32_t first = r.Get<int32_t>(at + 76), second = r.Get<int32_t>(at + 80);
    ShaderPropertySheet* block = PropertyBlock(r.Get<int32_t>(at + 84));
    m_Device.SetWorldMatrixAndType(matrix, 1);
    const char* name = GetRenderCommandName(kind);
    ForEachAppliedPass(material, pass, name, [&](uint32_t) {
        if (block != nullptr)
            m_Device.SetShaderPropertiesShared(*block);
        switch (kind)
        {
        case kRenderCommandDrawProcedural: DrawUtil::DrawProcedural(topology, first, second); break;
        case kRenderCommandDrawProceduralIndexed:
            // An indexed draw recorded without a buffer is drawn as a plain procedural one with
            // the same two numbers. The indirect indexed form has no such fallback and passes the
            // handle on as it is.
            if (indexBuffer == nullptr)
                DrawUtil::DrawProcedural(topology, first, second);
            else
                DrawUtil::DrawProceduralIndexed(topology, indexBuffer, first, second);
            break;
        case kRenderCommandDrawProceduralIndirect:
            DrawUtil::DrawProceduralIndirect(topology, static_cast<ComputeBufferID>(first), static_cast<uint32_t>(second));
            break;
        // Stands for the indexed indirect kind alone, since Run sends just the four procedural
        // kinds here. A fifth kind added to that list would land in this branch unless it gets a
        // case of its own.
        default:
            DrawUtil::DrawProceduralIndexedIndirect(topology, indexBuffer, static_cast<ComputeBufferID>(first),
                                                    static_cast<uint32_t>(second));
            break;
        }
    });
    return true;
}

// Payload: source at 0, destination at 12, material index at 24, pass at 28, scale at 32, offset
// at 40, source slice at 48 and destination slice at 52. Scale, offset and source slice are read
// only when no material was recorded. A destination that cannot be resolved ends the command
// before anything is touched, whereas a missing source does not.
bool CommandExecutor::RunBlit(const CommandReader& r)
{
    const RenderTargetRef sourceRef = r.Get<RenderTargetRef>(0);
    const RenderTargetRef destinationRef = r.Get<RenderTargetRef>(12);
    // The source: a listed texture; none for the current target, whose pixels the copy then takes
    // as they stand; else resolved, going on without a source when that fails.
    Texture* source = ListedTexture(sourceRef.listIndex);
    if (source == nullptr && sourceRef.builtinType != kBuiltinTargetCurrentActive &&
        !m_State.GetAndCheckRT(sourceRef.builtinType, sourceRef.nameID, "Blit source", source))
        source = nullptr;
    Texture* destinationTexture = ListedRenderTexture(destinationRef.listIndex);
    // The listed texture goes in as the starting value and is left alone when the reference has
    // neither a built-in type nor a name. Success with a null texture is possible and stands for
    // the back buffer, which is why null passes the test that follows.
    if (!m_State.GetAndCheckRT(destinationRef.builtinType, destinationRef.nameID, "Blit destination", destinationTexture))
        return true;
    RenderTexture* destination =
        destinationTexture != nullptr && destinationTexture->Is<RenderTexture>() ? static_cast<RenderTexture*>(destinationTexture)
                                                                                 : nullptr;
    if (destinationTexture != nullptr && destination == nullptr)
        return true; // only a render texture is drawn into
    m_TargetsChanged = true;
    // The current target keeps its own target set-up; any other is made active by the blit.
    uint32_t flags = destinationRef.builtinType != kBuiltinTargetCurrentActive ? kBlitSetRenderTarget : 0u;
    const int32_t materialIndex = r.Get<int32_t>(24);
    Material* material = materialIndex >= 0 && static_cast<size_t>(materialIndex) < m_State.m_Materials.size()
                             ? m_State.m_Materials[materialIndex]
                             : nullptr;
    const int destinationSlice = r.Get<int32_t>(52);
    if (material != nullptr)
    {
        if (material->HasProperty(FastPropertyName::FromName("_MainTex")))
            flags |= kBlitSetMainTexture;
        ImageFilters::BlitMaterial(m_Context, source, destination, destinationSlice, material, r.Get<int16_t>(28),
                                   flags);
    }
    else if (materialIndex < 0)
    {
        const Vector2f scale(r.Get<float>(32), r.Get<float>(36));
        const Vector2f offset(r.Get<float>(40), r.Get<float>(44));
        const int sourceSlice = r.Get<int32_t>(48);
        // Between two render textures of one size and format, a whole copy is the device's copy
        // (the same pixels as the copy shader draws, without a draw); anything else draws the quad.
        const RenderTexture* sourceTarget =
            source != nullptr && source->Is<RenderTexture>() ? static_cast<const RenderTexture*>(source) : nullptr;
        // Each condition removes a case where a raw copy would give different pixels or is not
        // possible: scaling, shifting, a chosen slice, depth, a difference in size or format, or a
        // device without texture copies. A 512x512 source and a 256x256 destination, for example,
        // go to the quad, which resamples.
        const bool deviceCopy = sourceTarget != nullptr && destination != nullptr && source != destination &&
                                scale == Vector2f(1.0f, 1.0f) && offset == Vector2f(0.0f, 0.0f) && sourceSlice <= 0 &&
                                destinationSlice <= 0 && !sourceTarget->IsDepthTexture() &&
                                source->GetDataWidth() == destination->GetDataWidth() &&
                                source->GetDataHeight() == destination->GetDataHeight() &&
                                sourceTarget->GetActualColorFormat() == destination->GetActualColorFormat() &&
                                GetGraphicsCaps().copyTextureSupport != 0;
        if (deviceCopy)
        {
            // CopyTexture works on texture IDs, so the destination has to exist on the device
            // before its ID is read in the next line.
            RenderTexture::EnsureCreated(destination);
            m_Device.CopyTexture(source->GetTextureID(), destination->GetTextureID());
        }
        else
            ImageFilters::Blit(m_Context, source, destination, sourceSlice, destinationSlice, scale, offset, flags);
    }
    // A listed material that is gone draws nothing.
    if (destination != nullptr)
        destination->IncrementUpdateCount();
    return true;
}

// Payload: source reference at 0 with its position words at 12 to 32, destination reference at 36
// with its position words at 48 to 60, and the copy mode at 64. Both ends may be any listed
// texture; a reference that is not listed is resolved as a target.
bool CommandExecutor::RunCopyTexture(const CommandReader& r)
{
    const RenderTargetRef sourceRef = r.Get<RenderTargetRef>(0);
    const RenderTargetRef destinationRef = r.Get<RenderTargetRef>(36);
    Texture* source = ListedTexture(sourceRef.listIndex);
    if (source == nullptr && !m_State.GetAndCheckRT(sourceRef.builtinType, sourceRef.nameID, "Copy source", source))
        return true;
    Texture* destination = ListedTexture(destinationRef.listIndex);
    if (destination == nullptr &&
        !m_State.GetAndCheckRT(destinationRef.builtinType, destinationRef.nameID, "Copy destination", destination))
        return true;
    // Resolving can succeed and still give no texture, for instance for a camera target that is
    // the back buffer or for a reference with no type and no name. There is no texture ID to copy
    // with then.
    if (source == nullptr || destination == nullptr)
        return true;
    if (destination->Is<RenderTexture>())
        RenderTexture::EnsureCreated(static_cast<RenderTexture*>(destination));
    const TextureID from = source->GetTextureID(), to = destination->GetTextureID();
    // The mode says how many of the position words count. Mode 1 uses none, mode 2 the words at 12
    // and 48, mode 3 adds those at 16 and 52, and mode 4 adds the rectangle at 20 to 32 and its
    // destination corner at 56 and 60. Another mode returns before the update count goes up, as no
    // pixels changed.
    switch (r.Get<int32_t>(64))
    {
    case 1: m_Device.CopyTexture(from, to); break;
    case 2: m_Device.CopyTextureRegion(from, r.Get<int32_t>(12), 0, -1, to, r.Get<int32_t>(48), 0); break;
    case 3:
        m_Device.CopyTextureRegion(from, r.Get<int32_t>(12), r.Get<int32_t>(16), 1, to, r.Get<int32_t>(48),
                                   r.Get<int32_t>(52));
        break;
    case 4:
        m_Device.CopyTextureRect(from, r.Get<int32_t>(12), r.Get<int32_t>(16), r.Get<int32_t>(20), r.Get<int32_t>(24),
                                 r.Get<int32_t>(28), r.Get<int32_t>(32), to, r.Get<int32_t>(48), r.Get<int32_t>(52),
                                 r.Get<int32_t>(56), r.Get<int32_t>(60));
        break;
    default: return true;
    }
    destination->IncrementUpdateCount();
    return true;
}

// Looks for the texture in three places in turn: the object ID at 12, the target type and name at
// 16 and 20, then the built-in black texture. The mip level is at 24. The binding is made on the
// shader object, not on the device, so it must come before the dispatch that uses it.
bool CommandExecutor::RunSetComputeTexture(const CommandReader& r)
{
    ComputeShader* shader = ResolveObject<ComputeShader>(r.Get<int32_t>(0));
    if (shader == nullptr)
        return true;
    Texture* texture = ResolveObject<Texture>(r.Get<int32_t>(12));
    if (texture == nullptr)
    {
        // A separate variable, so that a lookup that fails cannot leave a value behind in texture
        // and block the fallback to black.
        Texture* resolved = nullptr;
        if (m_State.GetAndCheckRT(r.Get<int32_t>(16), r.Get<int32_t>(20), "SetComputeTextureParam", resolved))
            texture = resolved;
    }
    // Without a texture or a target the kernel reads the built-in black texture; before the
    // built-in textures are made its slot stays unbound (ID 0).
    if (texture == nullptr)
        texture = GetBlackTexture();
    if (texture != nullptr && texture->Is<RenderTexture>())
        RenderTexture::EnsureCreated(static_cast<RenderTexture*>(texture));
    int mip = r.Get<int32_t>(24);
    // Valid levels are 0 to count - 1, so a texture with one level accepts just 0. A wrong level
    // is reported and replaced by 0, and the binding still happens. A null texture has no level
    // count to compare with and skips the test.
    if (texture != nullptr && (mip < 0 || mip >= texture->GetMipmapCount()))
    {
        TEVRA_LOG_ERROR("Attempting to bind MIP %d of Texture ID %d as an UAV, but the texture only has %d MIP levels!",
                        mip, static_cast<int>(texture->GetTextureID()), texture->GetMipmapCount());
        mip = 0;
    }
    const bool randomWrite = texture != nullptr && texture->Is<RenderTexture>() &&
                             static_cast<RenderTexture*>(texture)->EnableRandomWrite();
    shader->SetTextureParam(r.Get<int32_t>(4), r.Get<int32_t>(8), texture != nullptr ? texture->GetTextureID() : 0,
                            texture != nullptr ? texture->GetDimension() : 2, mip, 0, !randomWrite);
    return true;
}

// Payload: colour count at 0, then list indices from 4, built-in types from 36 and names from 68,
// followed by the depth reference at 100 to 108 and three more words for the set-up at 112 to 120.
// Colour 2, for example, is read from 12, 44 and 76. The lookups all come before SetActive, so one
// that fails leaves the current targets bound.
bool CommandExecutor::RunSetRTBuffers(const CommandReader& r)
{
    const int32_t count = r.Get<int32_t>(0);
    // The count is used as an index limit for the colors array, so a value outside 1 to 8 has to
    // be turned away before the loop.
    if (count < 1 || count > kMaxColorTargets)
        return true;
    RenderSurfaceBase* colors[kMaxColorTargets] = {};
    RenderTexture* first = nullptr;
    for (int32_t i = 0; i < count; ++i)
    {
        Texture* texture = ListedRenderTexture(r.Get<int32_t>(4 + 4 * i));
        if (!m_State.GetAndCheckRT(r.Get<int32_t>(36 + 4 * i), r.Get<int32_t>(68 + 4 * i), "SetRenderTarget color buffer",
                                   texture))
            return true;
        RenderTexture* target = texture != nullptr && texture->Is<RenderTexture>()
                                    ? RenderTexture::EnsureCreated(static_cast<RenderTexture*>(texture))
                                    : nullptr;
        // A reference that resolves to no render texture stands for the back buffer, so its
        // surface goes in the slot instead of null.
        colors[i] = target != nullptr ? target->GetColorSurface() : m_Device.GetBackBufferColorSurface();
        if (i == 0)
            first = target;
    }
    Texture* depthTexture = ListedRenderTexture(r.Get<int32_t>(100));
    if (!m_State.GetAndCheckRT(r.Get<int32_t>(104), r.Get<int32_t>(108), "SetRenderTarget depth buffer", depthTexture))
        return true;
    RenderTexture* depthTarget = depthTexture != nullptr && depthTexture->Is<RenderTexture>()
                                     ? RenderTexture::EnsureCreated(static_cast<RenderTexture*>(depthTexture))
                                     : nullptr;
    RenderSurfaceBase* depth = depthTarget != nullptr ? depthTarget->GetDepthSurface() : m_Device.GetBackBufferDepthSurface();
    RenderTexture::SetActive(count, colors, depth, first, r.Get<int32_t>(112), r.Get<int32_t>(116), r.Get<int32_t>(120),
                             0);
    m_TargetsChanged = true;
    return true;
}

// Sends each kind to its handler or handles it in place. Offsets count from the start of the
// payload and must match what the recording side wrote. Objects that are gone make a command do
// nothing, and the walk continues with the next record.
bool CommandExecutor::Run(uint32_t kind, const CommandReader& r)
{
    switch (kind)
    {
    case kRenderCommandDrawRenderer: return RunDrawRenderer(r);
    case kRenderCommandDrawMesh: return RunDrawMesh(r);
    case kRenderCommandDrawProcedural:
    case kRenderCommandDrawProceduralIndexed:
    case kRenderCommandDrawProceduralIndirect:
    case kRenderCommandDrawProceduralIndexedIndirect: return RunDrawProcedural(kind, r);
    case kRenderCommandDrawMeshInstancedIndirect: return RunDrawMeshInstancedIndirect(r);
    case kRenderCommandDrawMeshInstanced: return RunDrawMeshInstanced(r);
    case kRenderCommandSetRenderTarget:
    {
        const RenderTargetRef ref = r.Get<RenderTargetRef>(0);
        Texture* texture = ListedRenderTexture(ref.listIndex);
        if (!m_State.GetAndCheckRT(ref.builtinType, ref.nameID, "SetRenderTarget", texture))
            return true;
        RenderTexture* target = texture != nullptr && texture->Is<RenderTexture>()
                                    ? RenderTexture::EnsureCreated(static_cast<RenderTexture*>(texture))
                                    : nullptr;
        // Don't-care loads and stores reach the set-up through the surfaces' pending actions; other
        // values leave its defaults.
        RenderSurfaceBase* color = target != nullptr ? target->GetColorSurface() : m_Device.GetBackBufferColorSurface();
        RenderSurfaceBase* depth = target != nullptr ? target->GetDepthSurface() : m_Device.GetBackBufferDepthSurface();
        SetPendingActions(color, r.Get<uint8_t>(24), r.Get<uint8_t>(25));
        SetPendingActions(depth, r.Get<uint8_t>(26), r.Get<uint8_t>(27));
        RenderTexture::SetActive(target, r.Get<int32_t>(12), r.Get<int32_t>(16), r.Get<int32_t>(20));
        m_TargetsChanged = true;
        return true;
    }
    case kRenderCommandClearRandomWriteTargets: m_Device.ClearRandomWriteTargets(); return true;
    case kRenderCommandSetRandomWriteTargetBuffer:
    {
        // Handles to buffers travel in the stream as raw 64-bit pointers and are used without a
        // lookup. Unlike textures and shaders, which are found again by instance ID, a buffer must
        // therefore still be alive when the stream runs.
        GfxBuffer* buffer = reinterpret_cast<GfxBuffer*>(static_cast<uintptr_t>(r.Get<uint64_t>(8)));
        // A zero byte at offset 4 asks for the buffer's counter to start again from 0; a non-zero
        // byte keeps the count from earlier work. The reset comes before the bind.
        if (buffer != nullptr && r.Get<uint8_t>(4) == 0)
            m_Device.SetComputeBufferCounter(buffer, 0);
        m_Device.SetRandomWriteTargetBuffer(r.Get<int32_t>(0), buffer != nullptr ? buffer->GetComputeBufferID() : 0);
        return true;
    }
    case kRenderCommandCopyCounterValue:
    {
        GfxBuffer* source = reinterpret_cast<GfxBuffer*>(static_cast<uintptr_t>(r.Get<uint64_t>(0)));
        GfxBuffer* destination = reinterpret_cast<GfxBuffer*>(static_cast<uintptr_t>(r.Get<uint64_t>(8)));
        if (source != nullptr && destination != nullptr)
            m_Device.CopyComputeBufferCount(source, destination, r.Get<uint32_t>(16));
        return true;
    }
    case kRenderCommandSetRandomWriteTargetTexture:
    {
        const int32_t slot = r.Get<int32_t>(0);
        const RenderTargetRef ref = r.Get<RenderTargetRef>(4);
        Texture* texture = ListedRenderTexture(ref.listIndex);
        if (!m_State.GetAndCheckRT(ref.builtinType, ref.nameID, "SetRWTexture target", texture) || texture == nullptr ||
            !texture->Is<RenderTexture>())
            return true;
        RenderTexture* target = static_cast<RenderTexture*>(texture);
        if ((target->GetRenderTextureDesc().flags & kRTFlagEnableRandomWrite) == 0)
        {
            LogOnce(kLogModeError,
                    "CommandBuffer: RenderTexture '%s' cannot be used with SetRandomWriteTarget because it does not "
                    "have random write enabled",
                    target->GetName());
            // The slot is emptied rather than left alone, so that a shader does not write into the
            // texture an earlier command had put there.
            m_Device.SetRandomWriteTargetTexture(slot, 0);
            return true;
        }
        RenderTexture::EnsureCreated(target);
        m_Device.SetRandomWriteTargetTexture(slot, target->GetTextureID());
        return true;
    }
    case kRenderCommandSetViewport:
        m_Device.SetViewport(Rectf(r.Get<float>(0), r.Get<float>(4), r.Get<float>(8), r.Get<float>(12)));
        return true;
    case kRenderCommandEnableScissor:
        m_Device.SetScissorRect(Rectf(r.Get<float>(0), r.Get<float>(4), r.Get<float>(8), r.Get<float>(12)));
        m_ScissorChanged = true;
        return true;
    case kRenderCommandDisableScissor:
        m_Device.DisableScissor();
        m_ScissorChanged = true;
        return true;
    case kRenderCommandBlit: return RunBlit(r);
    case kRenderCommandCopyTexture: return RunCopyTexture(r);
    case kRenderCommandConvertTexture:
    {
        // A refused conversion says why itself; unlisted textures convert nothing.
        Texture* source = ListedTexture(r.Get<int32_t>(0));
        Texture* destination = ListedTexture(r.Get<int32_t>(8));
        if (source != nullptr && destination != nullptr)
            ConvertTexture(*source, r.Get<int32_t>(4), *destination, r.Get<int32_t>(12));
        return true;
    }
    case kRenderCommandSetComputeParam:
    {
        const uint32_t count = r.Get<uint32_t>(8);
        ComputeShader* shader = ResolveObject<ComputeShader>(r.Get<int32_t>(0));
        // The count is in bytes. Bytes checks the whole range before the shader is given a pointer
        // into the stream, so SetValueParam gets either count readable bytes or no call.
        if (shader != nullptr && r.Bytes(12, count) != nullptr)
            shader->SetValueParam(r.Get<int32_t>(4), count, r.Bytes(12, count));
        return true;
    }
    case kRenderCommandSetComputeTextureParam: return RunSetComputeTexture(r);
    case kRenderCommandSetComputeBufferParam:
        if (ComputeShader* shader = ResolveObject<ComputeShader>(r.Get<int32_t>(0)))
            shader->SetBufferParam(r.Get<int32_t>(4), r.Get<int32_t>(8), r.Get<uint32_t>(12));
        return true;
    case kRenderCommandDispatchCompute:
    {
        ComputeShader* shader = ResolveObject<ComputeShader>(r.Get<int32_t>(0));
        if (shader == nullptr)
            return true;
        const int32_t kernel = r.Get<int32_t>(4);
        // A non-zero arguments buffer ID selects the indirect dispatch, with its offset at 24.
        // Otherwise the three group counts at 8, 12 and 16 are used. Both forms pass the context's
        // properties, so the kernel can see globals set by earlier records.
        const uint32_t arguments = r.Get<uint32_t>(20);
        if (arguments != 0)
            shader->DispatchIndirect(kernel, arguments, r.Get<uint32_t>(24), &m_Context.properties);
        else
            shader->Dispatch(kernel, r.Get<int32_t>(8), r.Get<int32_t>(12), r.Get<int32_t>(16), &m_Context.properties);
        return true;
    }
    case kRenderCommandGenerateMips:
        if (RenderTexture* texture = ResolveObject<RenderTexture>(r.Get<int32_t>(0)))
            texture->GenerateMips();
        return true;
    case kRenderCommandResolveAntiAliasedSurface:
        if (RenderTexture* texture = ResolveObject<RenderTexture>(r.Get<int32_t>(0)))
            texture->ResolveAntiAliasedSurface(ResolveObject<RenderTexture>(r.Get<int32_t>(4)));
        return true;
    case kRenderCommandSetRTBuffers: return RunSetRTBuffers(r);
    case kRenderCommandClearRenderTarget:
    {
        const ColorRGBAf color(r.Get<float>(0), r.Get<float>(4), r.Get<float>(8), r.Get<float>(12));
        GraphicsHelper::Clear(r.Get<uint32_t>(16), color, r.Get<float>(20), r.Get<uint32_t>(24), m_Context);
        return true;
    }
    case kRenderCommandGetTemporaryRT:
    {
        const int32_t name = r.Get<int32_t>(0);
        RenderTextureDesc desc = r.Get<RenderTextureDesc>(4);
        // A non-zero byte at 56 means the surface usage was not fixed at recording time. It is
        // chosen here from the device's present stereo mode, so a SetSinglePassStereo record
        // earlier in the stream affects it.
        if (r.Get<uint8_t>(56) != 0)
            desc.surfaceUsage = m_Device.GetSinglePassStereo() != 0 ? 2 : 0;
        RenderBufferManager* pool = GetRenderBufferManagerPtr();
        RenderTexture* texture = pool != nullptr ? pool->GetTempBuffer(desc) : nullptr;
        if (texture == nullptr)
            return true;
        texture->SetFilterMode(r.Get<int32_t>(52));
        // The entry does two jobs: later records find the texture by this name, and whoever owns
        // the list knows what to return to the pool. The global property set next is what lets
        // shaders sample the texture under the same name.
        m_State.m_TempRTs->push_back(TempRTPair{name, texture});
        m_Context.properties.SetTextureWithSize(TexturePropertyKey(name), texture->GetTextureID(),
                                                texture->GetDataWidth(), texture->GetDataHeight(),
                                                1.0f / static_cast<float>(texture->GetDataWidth()),
                                                1.0f / static_cast<float>(texture->GetDataHeight()));
        return true;
    }
    case kRenderCommandReleaseTemporaryRT:
    {
        const int32_t name = r.Get<int32_t>(0);
        TempRTList& list = *m_State.m_TempRTs;
        for (size_t i = 0; i < list.size(); ++i)
        {
            if (list[i].nameID != name)
                continue;
            if (RenderBufferManager* pool = GetRenderBufferManagerPtr())
                pool->ReleaseTempBuffer(list[i].texture);
            // The last entry moves into the freed slot and the list shrinks by one, so removal
            // needs no shifting but does not keep the order. The loop must stop here: the moved
            // entry now sits at i and would be skipped by ++i. When the released entry is the last
            // one, it is copied onto itself and then removed.
            list[i] = list.back();
            list.pop_back();
            break;
        }
        return true;
    }
    case kRenderCommandSetSinglePassStereo: m_Device.SetSinglePassStereo(r.Get<int32_t>(0)); return true;
    case kRenderCommandSetGlobalFloat: m_Context.properties.SetFloat(r.Get<int32_t>(0), 0, r.Get<float>(4)); return true;
    case kRenderCommandSetGlobalBuffer:
        m_Context.properties.SetComputeBuffer(r.Get<int32_t>(0), r.Get<uint32_t>(4), 0);
        return true;
    case kRenderCommandSetGlobalConstantBuffer:
        // The payload words are not in argument order: the int32_t at 4 is passed first and the
        // word at 0 second.
        m_Context.properties.SetConstantBuffer(r.Get<int32_t>(4), r.Get<uint32_t>(0), r.Get<uint32_t>(8),
                                               r.Get<uint32_t>(12), 0);
        return true;
    case kRenderCommandSetGlobalVector:
    {
        float v[4];
        // Copied into a float array first, so the stream's bytes are not read through a float
        // pointer. There is no null test on Bytes, so this relies on the size given for this kind
        // covering 4 + 16 = 20 bytes, which PayloadSize has then checked against the end of the
        // stream. The matrix case needs 4 + 64 = 68 in the same way.
        std::memcpy(v, r.Bytes(4, 16), 16);
        SetGlobalVectorOrMatrix(r.Get<int32_t>(0), v, false);
        return true;
    }
    case kRenderCommandSetGlobalMatrix:
    {
        float m[16];
        std::memcpy(m, r.Bytes(4, 64), 64);
        SetGlobalVectorOrMatrix(r.Get<int32_t>(0), m, true);
        return true;
    }
    case kRenderCommandSetGlobalTexture:
    {
        const int32_t name = r.Get<int32_t>(0);
        const RenderTargetRef ref = r.Get<RenderTargetRef>(4);
        Texture* texture = ListedTexture(ref.listIndex);
        // A type of -1 skips the lookup, so the listed texture stands as it is. With another type
        // a failed lookup ends the command and the property keeps its earlier value.
        if (ref.builtinType != -1 && !m_State.GetAndCheckRT(ref.builtinType, ref.nameID, "SetGlobalTexture", texture))
            return true;
        if (texture != nullptr)
            m_Context.properties.SetTextureWithSize(TexturePropertyKey(name), texture->GetTextureID(),
                                                    texture->GetDataWidth(), texture->GetDataHeight(),
                                                    1.0f / static_cast<float>(texture->GetDataWidth()),
                                                    1.0f / static_cast<float>(texture->GetDataHeight()));
        return true;
    }
    case kRenderCommandSetGlobalFloatArray:
    case kRenderCommandSetGlobalVectorArray:
    case kRenderCommandSetGlobalMatrixArray:
    {
        const uint32_t count = r.Get<uint32_t>(4);
        const ShaderPropertyKind propertyKind = kind == kRenderCommandSetGlobalFloatArray    ? kShaderPropFloat
                                                : kind == kRenderCommandSetGlobalVectorArray ? kShaderPropVector
                                                                                             : kShaderPropMatrix;
        const size_t unit = kind == kRenderCommandSetGlobalFloatArray ? 4 : kind == kRenderCommandSetGlobalVectorArray ? 16 : 64;
        // An empty array is ignored, so the values set earlier under that name stay in force. For
        // 3 vectors the range is 3 * 16 = 48 bytes from offset 8.
        if (count > 0 && r.Bytes(8, unit * count) != nullptr)
            m_Context.properties.SetArrayProperty(r.Get<int32_t>(0), propertyKind, r.Bytes(8, unit * count),
                                                  static_cast<int>(count));
        return true;
    }
    case kRenderCommandSetShaderKeyword:
        // Changes the keywords of the context the caller passed in. They hold for the records that
        // follow and are not part of the state restored after the walk, so they are still set when
        // the buffer has finished.
        if (r.Get<uint8_t>(4) != 0)
            m_Context.keywords.Enable(r.Get<int32_t>(0));
        else
            m_Context.keywords.Disable(r.Get<int32_t>(0));
        return true;
    case kRenderCommandSetViewProjectionMatrices:
    {
        const Matrix4x4f projection = r.Get<Matrix4x4f>(0);
        const Matrix4x4f view = r.Get<Matrix4x4f>(64);
        const bool setProjection = r.Get<uint8_t>(128) != 0, setView = r.Get<uint8_t>(129) != 0;
        // The flags at 128 and 129 say which of the two matrices in the record count. When both
        // do, the projection goes in before the view; when the view is left alone, the combined
        // matrix is refreshed by an explicit call.
        if (setProjection)
        {
            m_Device.SetProjectionMatrix(projection);
            if (setView)
                m_Device.SetViewMatrix(view);
            else
                m_Device.UpdateViewProjectionMatrix();
        }
        else if (setView)
            m_Device.SetViewMatrix(view);
        MatricesChanged();
        return true;
    }
    case kRenderCommandSetShadowSamplingMode:
    {
        const RenderTargetRef ref = r.Get<RenderTargetRef>(0);
        Texture* texture = ListedRenderTexture(ref.listIndex);
        if (!m_State.GetAndCheckRT(ref.builtinType, ref.nameID, "Shadowmap", texture) || texture == nullptr ||
            !texture->Is<RenderTexture>())
            return true;
        RenderTexture* shadowMap = static_cast<RenderTexture*>(texture);
        if (!shadowMap->IsDepthTexture())
            return true;
        const int mode = r.Get<int32_t>(12);
        shadowMap->SetShadowSamplingMode(mode);
        m_ShadowMapID = shadowMap->GetInstanceID();
        // Read before the filter is changed below. The restore after the walk writes this value
        // back, and taken later it would be the 0 that mode 1 puts in.
        m_ShadowMapFilter = shadowMap->GetSettings().m_FilterMode;
        if (mode == 1)
            shadowMap->SetFilterMode(0);
        return true;
    }
    case kRenderCommandSetGlobalDepthBias: m_Device.SetDepthBias(r.Get<float>(0), r.Get<float>(4)); return true;
    case kRenderCommandBeginSample:
    case kRenderCommandEndSample: return true;
    case kRenderCommandIssuePluginEvent:
    {
        const auto callback =
            reinterpret_cast<GfxDevice::PluginEventCallback>(static_cast<uintptr_t>(r.Get<uint64_t>(0)));
        if (callback != nullptr)
            m_Device.IssuePluginEventAndData(callback, r.Get<int32_t>(8));
        return true;
    }
    case kRenderCommandIssuePluginEventAndData:
    {
        const auto callback = reinterpret_cast<GfxDevice::PluginCallback>(static_cast<uintptr_t>(r.Get<uint64_t>(0)));
        void* data = reinterpret_cast<void*>(static_cast<uintptr_t>(r.Get<uint64_t>(16)));
        if (callback != nullptr)
            m_Device.ExecuteCallback(callback, r.Get<int32_t>(8), data, 0);
        return true;
    }
    case kRenderCommandIssuePluginCustomBlit:
    {
        const auto callback =
            reinterpret_cast<void (*)(const PluginCustomBlitParams&)>(static_cast<uintptr_t>(r.Get<uint64_t>(0)));
        // A null callback means there is nothing to call, so the targets are not looked up and no
        // warning about them is logged. With a callback, the plug-in is called even if a texture
        // is missing: the source ID is then 0 and the destination keeps the value it was
        // constructed with.
        if (callback == nullptr)
            return true;
        PluginCustomBlitParams parameters;
        parameters.command = r.Get<uint32_t>(8);
        Texture* source = PluginTarget(r.Get<RenderingCommandBuffer::PluginTargetRef>(12), "Blit source");
        Texture* destination = PluginTarget(r.Get<RenderingCommandBuffer::PluginTargetRef>(24), "Blit destination");
        parameters.sourceTexture = source != nullptr ? source->GetTextureID() : 0;
        if (destination != nullptr && destination->Is<RenderTexture>())
        {
            RenderTexture* target = RenderTexture::EnsureCreated(static_cast<RenderTexture*>(destination));
            // A depth texture is handed over by its depth surface, as that is where its content
            // is; other render textures are handed over by their colour surface.
            parameters.destination = target->IsDepthTexture() ? target->GetDepthSurface() : target->GetColorSurface();
        }
        parameters.commandParam = r.Get<uint32_t>(36);
        parameters.commandFlags = r.Get<uint32_t>(40);
        m_Device.IssuePluginCustomBlit(callback, parameters);
        return true;
    }
    case kRenderCommandIssuePluginTextureUpdate:
    {
        const auto callback = reinterpret_cast<GfxDevice::PluginEventCallback>(static_cast<uintptr_t>(r.Get<uint64_t>(0)));
        if (callback == nullptr)
            return true;
        PluginCustomTextureUpdateParams parameters;
        // The event tells the plug-in which version of the update record it is given.
        parameters.eventId = r.Get<uint8_t>(16);
        // Texture and user data are 32-bit words in the stream, widened here to pointer size
        // because the parameter struct has pointer fields. They must not be read as 64-bit handles
        // like the callback at 0.
        parameters.texture = reinterpret_cast<void*>(static_cast<uintptr_t>(r.Get<uint32_t>(8)));
        parameters.userData = reinterpret_cast<void*>(static_cast<uintptr_t>(r.Get<uint32_t>(12)));
        m_Device.IssuePluginCustomTextureUpdate(callback, parameters);
        return true;
    }
    case kRenderCommandDrawOcclusionMesh:
        return true; // only a VR device has an occlusion mesh, and there is none
    case kRenderCommandCreateGPUFence:
        if (GPUFence* fence = reinterpret_cast<GPUFence*>(static_cast<uintptr_t>(r.Get<uint64_t>(0))))
            m_Device.InsertGPUFence(fence, r.Get<int32_t>(8), r.Get<int32_t>(12));
        return true;
    case kRenderCommandWaitOnGPUFence:
        if (GPUFence* fence = reinterpret_cast<GPUFence*>(static_cast<uintptr_t>(r.Get<uint64_t>(0))))
            m_Device.WaitOnGPUFence(fence, r.Get<int32_t>(12));
        return true;
    case kRenderCommandSetInvertCulling: m_Device.SetUserBackfaceMode(r.Get<uint8_t>(0) != 0); return true;
    case kRenderCommandRequestBufferAsyncReadback:
    {
        AsyncGPUReadbackManager* manager = GetAsyncGPUReadbackManagerPtr();
        GfxBuffer* buffer = reinterpret_cast<GfxBuffer*>(static_cast<uintptr_t>(r.Get<uint64_t>(0)));
        // With no manager the request is a default-constructed one. The callback words are still
        // read and passed on, so the code waiting for the readback is not simply forgotten.
        const AsyncGPUReadbackRequest request =
            manager != nullptr ? manager->RequestBuffer(buffer, r.Get<uint32_t>(8), r.Get<uint32_t>(12))
                               : AsyncGPUReadbackRequest();
        AttachReadbackCallback(request, r, 16);
        return true;
    }
    case kRenderCommandRequestTextureAsyncReadback:
    {
        AsyncGPUReadbackManager* manager = GetAsyncGPUReadbackManagerPtr();
        const int64_t index = r.Get<int64_t>(0);
        // The index is 64 bits wide here but the list takes 32. The range test comes before the
        // cast, because a value such as 4294967296 would otherwise be cut down to 0 and pick the
        // first texture.
        Texture* texture = index >= 0 && index <= INT32_MAX ? ListedTexture(static_cast<int32_t>(index)) : nullptr;
        uint32_t region[7];
        for (int i = 0; i < 7; ++i)
            region[i] = r.Get<uint32_t>(8 + 4 * i);
        // A texture that is gone is refused by the manager's checks like any other bad request.
        const AsyncGPUReadbackRequest request =
            manager != nullptr ? manager->RequestTexture(texture, region[0], region[1], region[2], region[3], region[4],
                                                         region[5], region[6], r.Get<uint32_t>(36))
                               : AsyncGPUReadbackRequest();
        AttachReadbackCallback(request, r, 40);
        return true;
    }
    case kRenderCommandIncrementUpdateCount:
    {
        const RenderTargetRef ref = r.Get<RenderTargetRef>(0);
        Texture* texture = ListedTexture(ref.listIndex);
        // The current target is not looked up when it is what the reference names, so the texture
        // stays null and no count is raised for it.
        if (texture == nullptr && ref.builtinType != kBuiltinTargetCurrentActive &&
            !m_State.GetAndCheckRT(ref.builtinType, ref.nameID, "Blit source", texture))
            return true;
        if (texture != nullptr)
            texture->IncrementUpdateCount();
        return true;
    }
    default:
        // Every kind the stream holds has its case above; one added to the stream before the walk
        // knows it is said once, then skipped.
        LogOnce(kLogModeWarning, "RenderingCommandBuffer: command %s is not executed on this device (in %s)",
                GetRenderCommandName(kind), m_Buffer.GetName().c_str());
        return true;
    }
}

// Only reads from the device, and must run before the first command, since later the values would
// already be those the buffer set. It also runs before the queue is switched.
void SaveDeviceState(GfxDevice& device, SavedDeviceState& saved)
{
    device.GetDepthBias(saved.depthBias, saved.slopeBias);
    saved.scissor = device.IsScissorEnabled();
    saved.scissorRect = device.GetScissorRect();
    saved.projection = device.GetProjectionMatrix();
    saved.world = device.GetWorldMatrix();
    saved.view = device.GetViewMatrix();
    saved.targetCount = device.GetActiveRenderTargetCount();
    // The arrays have 8 slots, so a larger count is cut down before the loop uses it as its limit.
    // The restore passes on the same reduced count.
    if (saved.targetCount > kMaxColorTargets)
        saved.targetCount = kMaxColorTargets;
    for (int i = 0; i < saved.targetCount; ++i)
    {
        saved.colors[i] = device.GetActiveRenderColorSurface(i);
        saved.textures[i] = RenderTexture::GetActive(i);
    }
    saved.depth = device.GetActiveRenderDepthSurface();
    saved.mip = device.GetActiveMipLevel();
}
} // namespace

// The temporary list starts out as the state's own and is swapped for the caller's in
// PrepareCommandBufferState. Since m_TempRTs can point at a member of this same object, a plain
// copy of the state would still point into the original. The lists use the temporary allocator,
// which suits a state that lives for one execution.
RenderingCommandBufferState::RenderingCommandBufferState(const RenderingCommandBuffer& buffer)
    : m_Buffer(&buffer), m_TempRTs(&m_OwnTempRTs), m_OwnTempRTs(kMemTempAlloc), m_RenderTextures(kMemTempAlloc),
      m_Textures(kMemTempAlloc), m_Materials(kMemTempAlloc), m_Shaders(kMemTempAlloc), m_MaterialData(kMemTempAlloc),
      m_NodeIndices(kMemTempAlloc)
{
}

// A linear search that gives the first entry with the name, or null without a message when there
// is none. The pointer goes into the list itself, so it must not be kept across a get or release
// of a temporary texture, which can move or overwrite entries.
const TempRTPair* RenderingCommandBufferState::FindTempRTPair(int32_t nameID) const
{
    if (!m_SetUp)
    {
        FastPropertyName name;
        name.index = nameID;
        TEVRA_LOG_ERROR("CommandBufferState %s FindTempRTPair %s called while command buffer is not setup for execution",
                        m_Buffer->GetName().c_str(), name.GetName());
        return nullptr;
    }
    for (const TempRTPair& pair : *m_TempRTs)
    {
        if (pair.nameID == nameID)
            return &pair;
    }
    return nullptr;
}

// Turns a target reference into a texture, and returns false only when the command should give up
// on it. True does not promise a texture: a null camera target means the back buffer, there may be
// no active render texture, and a reference with no type and no name leaves the caller's own value
// in place. Callers must test the pointer separately.
bool RenderingCommandBufferState::GetAndCheckRT(int32_t type, int32_t nameID, const char* commandName,
                                                Texture*& texture) const
{
    FAIL_IF_V(!m_SetUp, false, "CommandBufferState %s GetAndCheckRT called while command buffer is not setup for execution",
              m_Buffer->GetName().c_str());
    if (type == kBuiltinTargetCurrentActive)
    {
        texture = RenderTexture::GetActive(0);
        return true;
    }
    // Types outside the built-in range mean that the name counts. This test also guards the table
    // lookup below, which uses the type as an array index.
    if (type < kBuiltinTargetCurrentActive || type >= kBuiltinTargetCount)
    {
        // No type and no name: the caller has usually put a listed texture into the parameter
        // beforehand, and it must come through unchanged.
        if (nameID == -1)
            return true;
        const TempRTPair* pair = FindTempRTPair(nameID);
        if (pair != nullptr && pair->texture != nullptr)
        {
            texture = pair->texture;
            return true;
        }
        texture = nullptr;
        FastPropertyName name;
        name.index = nameID;
        LogOnce(kLogModeWarning, "CommandBuffer: temporary render texture %s not found while executing %s (%s)",
                name.GetName(), m_Buffer->GetName().c_str(), commandName);
        return false;
    }
    texture = m_BuiltinTargets[type];
    if (texture != nullptr || type == kBuiltinTargetCameraTarget)
        return true;
    LogOnce(kLogModeWarning, "CommandBuffer: built-in render texture type %i not found while executing %s (%s)", type,
            m_Buffer->GetName().c_str(), commandName);
    return false;
}

// Builds everything the walk needs before the first device call of the stream. The returned state
// holds references and memory and must go to ReleaseCommandBufferState. tempRTs, builtins,
// cameraTarget and nodeQueue may each be null; a list or queue that is passed in stays the
// caller's.
RenderingCommandBufferState* PrepareCommandBufferState(const RenderingCommandBuffer& buffer, TempRTList* tempRTs,
                                                       const CommandBufferBuiltinTargets* builtins,
                                                       RenderTexture* cameraTarget, RenderNodeQueue* nodeQueue)
{
    RenderingCommandBufferState* state = TEVRA_NEW(RenderingCommandBufferState, kMemTempAlloc)(buffer);
    if (tempRTs != nullptr)
        state->m_TempRTs = tempRTs;
    // Objects that are gone are stored as null rather than left out. Records refer to these lists
    // by position, so dropping one would shift the objects after it onto the wrong index.
    for (int32_t id : buffer.GetRenderTextures())
        state->m_RenderTextures.push_back(ResolveObject<RenderTexture>(id));
    for (int32_t id : buffer.GetTextures())
        state->m_Textures.push_back(ResolveObject<Texture>(id));
    for (int32_t id : buffer.GetMaterials())
        state->m_Materials.push_back(ResolveObject<Material>(id));
    if (builtins != nullptr)
        std::memcpy(state->m_BuiltinTargets, builtins->targets, sizeof(state->m_BuiltinTargets));
    // Comes after the table is copied, so an explicit camera target wins over the one in the
    // table.
    if (cameraTarget != nullptr)
        state->m_BuiltinTargets[kBuiltinTargetCameraTarget] = cameraTarget;
    for (Material* material : state->m_Materials)
    {
        // One push to each list for each material, null included, keeps both lists in step with
        // m_Materials. The data taken here carries a reference that ReleaseCommandBufferState
        // gives back.
        state->m_Shaders.push_back(material != nullptr ? material->GetShader() : nullptr);
        state->m_MaterialData.push_back(material != nullptr ? material->AcquireSharedMaterialData() : nullptr);
    }
    // Every draw entry gets a node after the ones already in the queue; an entry whose renderer,
    // mesh or material is gone keeps a reset node and index -1.
    const dynamic_array<RenderingCommandDrawEntry>& entries = buffer.GetDrawEntries();
    if (!entries.empty())
    {
        if (nodeQueue == nullptr)
            nodeQueue = state->m_OwnNodeQueue = TEVRA_NEW(RenderNodeQueue, kMemTempAlloc)(kMemTempAlloc);
        state->m_NodeQueue = nodeQueue;
        dynamic_array<RenderNode>& nodes = nodeQueue->GetNodeArray();
        // Node numbers carry on from what the queue already holds: with 10 nodes present and 3
        // entries, the entries get nodes 10, 11 and 12. The array is grown once, before the loop,
        // so each entry has its place even when an earlier one is skipped.
        const size_t base = nodes.size();
        nodes.resize_uninitialized(base + entries.size());
        // The resize leaves the new nodes with undefined bytes. Zeroing them gives a skipped entry
        // null callbacks and null custom data, so code that goes over the whole queue finds
        // nothing to call there.
        std::memset(static_cast<void*>(nodes.data() + base), 0, sizeof(RenderNode) * entries.size());
        state->m_NodeIndices.resize_initialized(entries.size(), -1);
        PageAllocatorCursor cursor(nodeQueue->GetPageAllocator());
        for (size_t i = 0; i < entries.size(); ++i)
        {
            const RenderingCommandDrawEntry& entry = entries[i];
            const int32_t nodeIndex = static_cast<int32_t>(base + i);
            Material* material = entry.materialIndex >= 0 &&
                                         static_cast<size_t>(entry.materialIndex) < state->m_Materials.size()
                                     ? state->m_Materials[entry.materialIndex]
                                     : nullptr;
            if (material == nullptr)
                continue;
            if (Renderer* renderer = ResolveObject<Renderer>(entry.rendererInstanceID))
            {
                // RunDrawRenderer later takes the world matrix from the node, so the renderer's
                // transform has to be current before the node is filled. The node index actually
                // used is the one AddAsRenderNode returns.
                renderer->UpdateTransformInfo();
                RenderNodePrepareInfo info = {};
                info.nodeIndex = nodeIndex;
                info.pageCursor = &cursor;
                state->m_NodeIndices[i] = renderer->AddAsRenderNode(*nodeQueue, info);
                continue;
            }
            Mesh* mesh = ResolveObject<Mesh>(entry.meshInstanceID);
            if (mesh == nullptr)
                continue;
            // Bit 0 of the flags marks an instanced mesh draw. When its material has no instancing
            // variants, the entry keeps index -1 and the draw record finds no node, so the
            // complaint is made here and not during the walk.
            if ((entry.flags & 1) != 0 && !material->GetEnableInstancingVariants())
            {
                LogOnce(kLogModeError,
                        "CommandBuffer: material '%s' cannot be used with DrawMeshInstanced because it doesn't "
                        "enable instancing.",
                        material->GetName());
                continue;
            }
            // Pending mesh changes are built first, since the rendering data below is taken from
            // the mesh as it stands now. A mesh changed after this point is not picked up again by
            // the walk.
            if (mesh->GetDirtyFlags() != 0)
                mesh->CreateMesh();
            RenderNode& node = nodeQueue->GetNode(static_cast<uint32_t>(nodeIndex));
            node.customData = FillMeshRenderingData(*mesh, nullptr, cursor);
            if (node.customData == nullptr)
                continue;
            node.meshWord = static_cast<int32_t>(mesh->GetMeshID());
            // The node now holds mesh rendering data, and this callback is what cleans it up when
            // the node goes. It is set only after the fill succeeded, so it does not run on a node
            // without data.
            node.cleanupCallback = &DrawUtil::CleanupMeshNode;
            state->m_NodeIndices[i] = nodeIndex;
        }
    }
    // Set last, because FindTempRTPair and GetAndCheckRT refuse to answer while it is false.
    state->m_SetUp = true;
    return state;
}

// Walks the stream once and then, unless told not to, puts the device back as it was. A record is
// a kind word aligned to 4 followed by a payload aligned to 4 or 8, with both alignments counted
// from the start of the stream. An empty stream returns before the device is touched.
void ExecuteCommandBufferCommands(const RenderingCommandBuffer& buffer, ShaderPassContext& passContext,
                                  RenderingCommandBufferState& state, uint32_t flags, int32_t queueType)
{
    const dynamic_array<uint8_t>& data = buffer.GetData();
    if (data.empty())
        return;
    GfxDevice& device = GetGfxDevice();
    SavedDeviceState saved;
    SaveDeviceState(device, saved);
    const bool asyncQueue = queueType != RenderingCommandBuffer::kGraphicsQueue;
    device.ExecuteCommandBufferQueue(queueType);
    if (asyncQueue && (buffer.GetExecutionFlags() & RenderingCommandBuffer::kExecutionFlagAsyncCompute) == 0)
        LogOnce(kLogModeError,
                "CommandBuffer '%s' is being executed on an async compute queue but does not have the "
                "CommandBufferExecutionFlag AsyncCompute. Use CommandBuffer.SetExecutionFlags() to fix this.",
                buffer.GetName().c_str());

    CommandExecutor executor(buffer, passContext, state);
    const char* previous = "none";
    size_t position = 0;
    while (position < data.size())
    {
        // Payloads can end on an odd byte. A 5-byte compute parameter whose payload starts at 4
        // ends at 4 + 12 + 5 = 21, so the next kind word is at 24. Aligning can also step past the
        // end, and the test below then ends the walk.
        position = AlignUp(position, 4);
        if (position + 4 > data.size())
            break;
        uint32_t kind;
        std::memcpy(&kind, data.data() + position, 4);
        // The length of an unknown kind cannot be worked out, so there is no way to find where the
        // next record starts. The walk has to stop instead of skipping one record.
        if (kind >= kRenderCommandCount)
        {
            LogOnce(kLogModeError, "Unknown RenderingCommandBuffer command: %d (previous command: %s) in %s",
                    static_cast<int>(kind), previous, buffer.GetName().c_str());
            break;
        }
        // For an 8-aligned kind at position 24 the kind word ends at 28 and the payload starts at
        // 32; at position 20 it starts at 24 with no gap. The recording side must pad in the same
        // way, or the fields are read 4 bytes off.
        const size_t payloadAt = AlignUp(position + 4, IsRenderCommandEightAligned(kind) ? 8 : 4);
        const CommandReader reader(data.data(), data.size(), payloadAt);
        // Checked before Run, so that the handlers work on a payload lying wholly inside the
        // stream and a record that is cut short is not carried out in part.
        const int64_t size = PayloadSize(kind, reader, payloadAt, data.size());
        if (size < 0)
        {
            LogOnce(kLogModeError, "RenderingCommandBuffer: command %s runs past the end of %s",
                    GetRenderCommandName(kind), buffer.GetName().c_str());
            break;
        }
        executor.Run(kind, reader);
        // Only reports: the command has already run by this point. previous is updated after the
        // message, so it still names the record before this one.
        if (asyncQueue && !IsRenderCommandAsyncComputeKind(kind))
            LogOnce(kLogModeError,
                    "Command buffer %s contains at least one command (command type: %s) that is not suitable to be "
                    "executed in async compute: (previous command: %s)",
                    buffer.GetName().c_str(), GetRenderCommandName(kind), previous);
        previous = GetRenderCommandName(kind);
        position = payloadAt + static_cast<size_t>(size);
    }

    // Goes back to the graphics queue before the early return below, because a caller who wants
    // the state left alone still expects the usual queue. The restoring calls then run on the
    // graphics queue too.
    if (asyncQueue)
        device.ExecuteCommandBufferQueue(RenderingCommandBuffer::kGraphicsQueue);
    if ((flags & kCommandBufferDontRestoreState) != 0)
        return;
    // The ID is 0 when no command touched a shadow map, and ResolveObject then gives null. Looking
    // it up again by ID also covers a shadow map that went away during the walk.
    if (RenderTexture* shadowMap = ResolveObject<RenderTexture>(executor.m_ShadowMapID))
    {
        shadowMap->SetShadowSamplingMode(0);
        shadowMap->SetFilterMode(executor.m_ShadowMapFilter);
    }
    if (executor.m_TargetsChanged)
    {
        // Nothing bound before the buffer: the back buffer is the device's own starting target.
        if (saved.targetCount == 0)
            RenderTexture::SetActive(nullptr);
        else
            RenderTexture::SetActive(saved.targetCount, saved.colors, saved.depth, saved.textures[0], saved.mip, -1, 0,
                                     0);
    }
    device.SetDepthBias(saved.depthBias, saved.slopeBias);
    if (executor.m_ScissorChanged)
    {
        if (saved.scissor)
            device.SetScissorRect(saved.scissorRect);
        else
            device.DisableScissor();
    }
    // Draw records overwrite the world matrix and SetViewProjectionMatrices the other two, so all
    // three go back whether or not a record changed them. MatricesChanged must stay last, because
    // it derives the billboard values from the view restored here.
    device.SetViewMatrix(saved.view);
    device.SetProjectionMatrix(saved.projection);
    device.SetWorldMatrix(saved.world);
    executor.MatricesChanged();
}

// Undoes PrepareCommandBufferState; null is allowed. Call it after the walk, as the node queue and
// material data it frees are used by the draw records.
void ReleaseCommandBufferState(RenderingCommandBufferState* state)
{
    if (state == nullptr)
        return;
    if (RenderBufferManager* pool = GetRenderBufferManagerPtr())
    {
        // Goes through the state's own list, not m_TempRTs. When the caller supplied a list, the
        // own one is empty, and the textures that were not released stay with the caller, for
        // example for a following buffer to find by name.
        for (const TempRTPair& pair : state->m_OwnTempRTs)
            pool->ReleaseTempBuffer(pair.texture);
    }
    for (SharedMaterialData* data : state->m_MaterialData)
    {
        if (data != nullptr)
            data->Release();
    }
    // Only a queue the state made itself is deleted. In a queue passed in by the caller, the nodes
    // added for this buffer remain after the state is gone.
    if (state->m_OwnNodeQueue != nullptr)
        TEVRA_DELETE(state->m_OwnNodeQueue, kMemTempAlloc);
    TEVRA_DELETE(state, kMemTempAlloc);
}

// The whole sequence for a caller that needs nothing in between. Passing the same tempRTs list to
// several calls lets one buffer use a temporary texture that an earlier one created; without a
// list, those left over are returned to the pool at the end of this call.
void ExecuteCommandBuffer(const RenderingCommandBuffer& buffer, ShaderPassContext& passContext, uint32_t flags,
                          int32_t queueType, TempRTList* tempRTs, const CommandBufferBuiltinTargets* builtins,
                          RenderTexture* cameraTarget, RenderNodeQueue* nodeQueue)
{
    RenderingCommandBufferState* state = PrepareCommandBufferState(buffer, tempRTs, builtins, cameraTarget, nodeQueue);
    ExecuteCommandBufferCommands(buffer, passContext, *state, flags, queueType);
    ReleaseCommandBufferState(state);
}
