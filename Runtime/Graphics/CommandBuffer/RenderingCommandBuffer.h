#pragma once
// A named, reference-counted list of recorded rendering commands, executed later at a camera or
// light event. Commands are records in a compact byte stream (a 32-bit kind at a 4-byte boundary,
// then the payload at the next 4- or 8-byte boundary); the resources they name live in side lists
// of the buffer and records carry indices into them.
//
//   RenderingCommandBuffer* buffer = RenderingCommandBuffer::Create(kMemRenderer, "Outline");
//   buffer->GetTemporaryRT(tempName, desc, 1);
//   buffer->SetRenderTarget(RenderingCommandBuffer::TemporaryTarget(tempName));
//   buffer->ClearRenderTarget(kGfxClearAll, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
//   ... attach to a camera event (holds a reference), then
//   buffer->Release();
#include <atomic>
#include <cstdint>
#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Core/CoreString.h"
#include "Runtime/Graphics/AsyncGPUReadbackManager.h"
#include "Runtime/Graphics/CommandBuffer/RenderCommandType.h"
#include "Runtime/Graphics/RenderTextures/RenderTextureDesc.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"

class GfxBuffer;
class ScriptingGCHandle;
struct PluginCustomBlitParams;
class ShaderPropertySheet;
struct GPUFence;

struct RenderingCommandDrawEntry
{
    int32_t rendererInstanceID = 0; // 0: the entry draws a mesh
    int32_t meshInstanceID = 0;
    int32_t materialIndex = -1;
    uint8_t flags = 0; // bit 0: instanced
};

class RenderingCommandBuffer
{
public:
    static constexpr int32_t kGraphicsQueue = 3;
    static constexpr uint32_t kExecutionFlagAsyncCompute = 2;

    // A new buffer with one reference, allocated with the label it keeps.
    static RenderingCommandBuffer* Create(MemLabelId label, const char* name);
    // A deep copy with one reference: stream and lists copied, one more reference on every
    // property block and fence; the name and execution flags are kept, the queue is the graphics queue and
    // the flags word is 0.
    static RenderingCommandBuffer* Copy(const RenderingCommandBuffer& source, MemLabelId label);

    // Use Release: the destructor is public only for the labelled delete.
    ~RenderingCommandBuffer();
    RenderingCommandBuffer(const RenderingCommandBuffer&) = delete;
    RenderingCommandBuffer& operator=(const RenderingCommandBuffer&) = delete;

    void AddRef() { m_RefCount.fetch_add(1, std::memory_order_relaxed); }
    // Drops one reference; the last one clears, destroys and frees the buffer.
    void Release();
    int GetRefCount() const { return m_RefCount.load(std::memory_order_relaxed); }

    // Empties the stream and every list (releasing the property blocks and fences) and the
    // execution flags;
    // the name and queue type stay.
    void Clear();

    const core::string& GetName() const { return m_Name; }
    // Null names the buffer "".
    void SetName(const char* name);
    const dynamic_array<uint8_t>& GetData() const { return m_Data; }
    MemLabelId GetLabel() const { return m_Label; }
    int32_t GetQueueType() const { return m_QueueType; }
    void SetQueueType(int32_t queue) { m_QueueType = queue; }
    uint32_t GetExecutionFlags() const { return m_ExecutionFlags; }
    void SetExecutionFlags(uint32_t flags) { m_ExecutionFlags = flags; }
    uint32_t GetFlags() const { return m_Flags; }

    const dynamic_array<ShaderPropertySheet*>& GetPropertyBlocks() const { return m_PropertyBlocks; }
    const dynamic_array<RenderingCommandDrawEntry>& GetDrawEntries() const { return m_DrawEntries; }
    const dynamic_array<int32_t>& GetTextures() const { return m_Textures; }
    const dynamic_array<int32_t>& GetMaterials() const { return m_Materials; }
    const dynamic_array<int32_t>& GetRenderTextures() const { return m_RenderTextures; }
    const dynamic_array<GPUFence*>& GetFences() const { return m_Fences; }
    // The script object of a listed script handle (null for an index outside the list, or a
    // collected object).
    ScriptingObjectPtr GetScriptObject(int64_t index) const;

    // References for recording: a listed render texture (or texture, as the command says), a
    // built-in target type, a temporary render texture by property name.
    static RenderTargetRef ListedTarget(int32_t listIndex) { return RenderTargetRef{listIndex, 0, -1}; }
    static RenderTargetRef BuiltinTarget(int32_t type) { return RenderTargetRef{-1, type, -1}; }
    static RenderTargetRef TemporaryTarget(int32_t nameID) { return RenderTargetRef{-1, 0, nameID}; }

    // The side lists: each call appends (or finds) the object ID and answers its index.
    int32_t AddRenderTexture(int32_t instanceID);
    int32_t AddTexture(int32_t instanceID);
    int32_t AddMaterial(int32_t instanceID);
    // Takes one reference on the block; null gives -1.
    int32_t AddPropertyBlock(ShaderPropertySheet* block);

    // Recording: one record per call, in the stream's layouts.
    void DrawRenderer(int32_t rendererInstanceID, int32_t materialInstanceID, int subMesh, int pass);
    void DrawMesh(int32_t meshInstanceID, const Matrix4x4f& matrix, int32_t materialInstanceID, int subMesh, int pass,
                  ShaderPropertySheet* properties);
    // The property block is required: it holds the per-instance data.
    void DrawMeshInstanced(int32_t meshInstanceID, int subMesh, int32_t materialInstanceID, int pass,
                           ShaderPropertySheet* properties);
    // Procedural draws: no vertex buffer, the shader builds vertices from the vertex and instance
    // index. An index buffer of null draws the indexed form unindexed; argument buffers hold the
    // draw's counts at the offset.
    void DrawProcedural(const Matrix4x4f& matrix, int32_t materialInstanceID, int pass, int32_t topology,
                        int32_t vertexCount, int32_t instanceCount, ShaderPropertySheet* properties);
    void DrawProceduralIndexed(GfxBuffer* indexBuffer, const Matrix4x4f& matrix, int32_t materialInstanceID, int pass,
                               int32_t topology, int32_t indexCount, int32_t instanceCount,
                               ShaderPropertySheet* properties);
    void DrawProceduralIndirect(const Matrix4x4f& matrix, int32_t materialInstanceID, int pass, int32_t topology,
                                uint32_t argumentBuffer, uint32_t argumentOffset, ShaderPropertySheet* properties);
    void DrawProceduralIndexedIndirect(GfxBuffer* indexBuffer, const Matrix4x4f& matrix, int32_t materialInstanceID,
                                       int pass, int32_t topology, uint32_t argumentBuffer, uint32_t argumentOffset,
                                       ShaderPropertySheet* properties);
    // Instances drawn as many times as the argument buffer says at the offset; the shader places
    // them (procedural instancing).
    void DrawMeshInstancedIndirect(int32_t meshInstanceID, int subMesh, int32_t materialInstanceID, int pass,
                                   uint32_t argumentBuffer, uint32_t argumentOffset, ShaderPropertySheet* properties);
    void SetRenderTarget(const RenderTargetRef& target, int mip = 0, int face = -1, int slice = 0,
                         uint8_t colorLoad = 0xFF, uint8_t colorStore = 0xFF, uint8_t depthLoad = 0xFF,
                         uint8_t depthStore = 0xFF);
    // The reference indexes the render texture list.
    void SetRandomWriteTarget(int32_t slot, const RenderTargetRef& target);
    // A compute buffer bound for random writes; without preserveCounter its counter restarts at 0.
    void SetRandomWriteTarget(int32_t slot, GfxBuffer* buffer, bool preserveCounter);
    void ClearRandomWriteTargets();
    void CopyCounterValue(GfxBuffer* source, GfxBuffer* destination, uint32_t destinationOffset);
    void SetViewport(float x, float y, float width, float height);
    void EnableScissor(float x, float y, float width, float height);
    void DisableScissor();
    // With a material, its pass (-1: every pass) draws the copy; without one, scale and offset
    // place the source, and the slices pick array elements.
    void Blit(const RenderTargetRef& source, const RenderTargetRef& destination, int32_t materialInstanceID = 0,
              int pass = -1, const float scale[2] = nullptr, const float offset[2] = nullptr, int32_t sourceSlice = 0,
              int32_t destinationSlice = 0);
    // Asynchronous readbacks of a buffer's bytes or a texture's region (mip, x, width, y, height,
    // z, depth, as the readback manager takes them) into the destination format. The callback
    // gets the finished request, or a failed one at once when the request cannot be made: a
    // script delegate (kept alive by the buffer), or engine code.
    enum ReadbackCallbackKind : int32_t
    {
        kReadbackCallbackNone = 0,
        kReadbackCallbackScript = 1,
        kReadbackCallbackNative = 2,
    };
    void RequestAsyncReadback(GfxBuffer* buffer, uint32_t size, uint32_t offset, ScriptingObjectPtr delegate,
                              AsyncGPUReadbackNativeCallback native = nullptr);
    void RequestAsyncReadback(int32_t textureInstanceID, const uint32_t region[7], uint32_t destinationFormat,
                              ScriptingObjectPtr delegate, AsyncGPUReadbackNativeCallback native = nullptr);
    // Converts an element of the source into an element of the destination, in its format.
    void ConvertTexture(int32_t sourceInstanceID, int32_t sourceElement, int32_t destinationInstanceID,
                        int32_t destinationElement);
    void ClearRenderTarget(uint32_t clearFlags, const ColorRGBAf& color, float depth, uint32_t stencil);
    void GetTemporaryRT(int32_t nameID, const RenderTextureDesc& desc, int32_t filterMode,
                        bool useDefaultStereoUsage = false);
    void ReleaseTemporaryRT(int32_t nameID);
    void SetGlobalFloat(int32_t nameID, float value);
    void SetGlobalVector(int32_t nameID, const float value[4]);
    void SetGlobalMatrix(int32_t nameID, const Matrix4x4f& value);
    void SetGlobalFloatArray(int32_t nameID, const float* values, uint32_t count);
    void SetGlobalVectorArray(int32_t nameID, const float* values, uint32_t count); // count vectors
    void SetGlobalMatrixArray(int32_t nameID, const Matrix4x4f* values, uint32_t count);
    void SetGlobalBuffer(int32_t nameID, uint32_t bufferHandle);
    void SetShaderKeyword(int32_t keywordIndex, bool enable);
    void SetViewProjectionMatrices(const Matrix4x4f& view, const Matrix4x4f& projection, bool setView = true,
                                   bool setProjection = true);
    void SetGlobalDepthBias(float bias, float slopeBias);
    // The reference indexes the render texture list.
    void SetShadowSamplingMode(const RenderTargetRef& shadowMap, int32_t mode);
    void BeginSample(const void* sampler);
    void EndSample(const void* sampler);
    void SetInvertCulling(bool invert);
    // Plug-in callbacks, run on the thread that executes the device's work.
    void IssuePluginEvent(void (*callback)(int eventId), int32_t eventID);
    void IssuePluginEventAndData(int (*callback)(int eventId, void* data), int32_t eventID, void* data);
    // A plug-in's own blit: its targets by render texture object ID (0: the built-in type or the
    // temporary named instead), command, parameter and flags words.
    struct PluginTargetRef
    {
        int32_t builtinType = 0;
        int32_t nameID = -1;
        int32_t renderTextureID = 0;
    };
    void IssuePluginCustomBlit(void (*callback)(const PluginCustomBlitParams&), uint32_t command,
                               const PluginTargetRef& source, const PluginTargetRef& destination,
                               uint32_t commandParam, uint32_t commandFlags);
    // A plug-in's update of a texture it fills itself: the texture, the plug-in's data, and which
    // version of the update record the plug-in reads.
    void IssuePluginTextureUpdate(void (*callback)(int eventId), uint32_t textureID, uint32_t userData,
                                  bool secondVersion);
    void IncrementUpdateCount(const RenderTargetRef& texture);
    // A whole-texture copy; both references index the texture list.
    void CopyTexture(const RenderTargetRef& source, const RenderTargetRef& destination);
    void GenerateMips(int32_t renderTextureInstanceID);
    // Compute: raw value bytes by name, a buffer bound to a kernel, a direct dispatch.
    void SetComputeParam(int32_t computeShaderInstanceID, int32_t nameID, const void* data, uint32_t size);
    // A texture by object ID, or (textureInstanceID 0) the render target the reference names.
    void SetComputeTextureParam(int32_t computeShaderInstanceID, int32_t kernel, int32_t nameID,
                                int32_t textureInstanceID, const RenderTargetRef& target, int32_t mipLevel);
    void SetComputeBufferParam(int32_t computeShaderInstanceID, int32_t kernel, int32_t nameID, uint32_t bufferHandle);
    void DispatchCompute(int32_t computeShaderInstanceID, int32_t kernel, int32_t x, int32_t y, int32_t z);
    // Fence commands; the buffer holds one reference on the fence for as long as it keeps the record.
    void CreateGPUFence(GPUFence* fence, int32_t stage, int32_t value);
    void WaitOnGPUFence(GPUFence* fence, int32_t stage);

    // A raw record of a kind: the payload bytes are copied after the kind word at the kind's
    // alignment (for kinds this class has no recorder of).
    void AppendRecord(uint32_t kind, const void* payload, size_t payloadSize);

private:
    RenderingCommandBuffer(MemLabelId label, const char* name);
    // Starts a record: aligns, writes the kind, aligns the payload; answers the payload's offset
    // with size bytes reserved (zeroed).
    size_t BeginRecord(uint32_t kind, size_t size);
    template <class T>
    void Put(size_t offset, const T& value);
    // A global array's record: the name, the element count, then the elements' bytes.
    void RecordGlobalArray(uint32_t kind, int32_t nameID, const void* values, size_t elementSize, uint32_t count);
    // An instanced mesh draw's record of `size` bytes: material slot, sub-mesh and pass first, the
    // property block and the draw entry last; the caller writes any words between (offset 8 on).
    size_t RecordInstancedMeshDraw(uint32_t kind, size_t size, int32_t meshInstanceID, int subMesh,
                                   int32_t materialInstanceID, int pass, ShaderPropertySheet* properties);
    // The procedural draws' record: an index buffer first when indexed, then the placement,
    // material, pass, topology, the two counts or argument words, and the property block.
    void RecordProceduralDraw(uint32_t kind, bool indexed, GfxBuffer* indexBuffer, const Matrix4x4f& matrix,
                              int32_t materialInstanceID, int pass, int32_t topology, uint32_t first,
                              uint32_t second, ShaderPropertySheet* properties);
    int32_t AddDrawEntry(const RenderingCommandDrawEntry& entry);
    void PutReadbackCallback(size_t at, ScriptingObjectPtr delegate, AsyncGPUReadbackNativeCallback native);

    MemLabelId m_Label;
    std::atomic<int> m_RefCount{1};
    dynamic_array<uint8_t> m_Data;
    dynamic_array<ShaderPropertySheet*> m_PropertyBlocks;
    dynamic_array<RenderingCommandDrawEntry> m_DrawEntries;
    dynamic_array<int32_t> m_Textures;
    dynamic_array<int32_t> m_Materials;
    dynamic_array<int32_t> m_RenderTextures;
    dynamic_array<GPUFence*> m_Fences;
    // Strong handles on the script objects commands name; records hold their list index.
    dynamic_array<ScriptingGCHandle*> m_ScriptHandles;
    core::string m_Name;
    int32_t m_QueueType = kGraphicsQueue;
    uint32_t m_ExecutionFlags = 0;
    uint32_t m_Flags = 0;
};
