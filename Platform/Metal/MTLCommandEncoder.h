#pragma once
// Render, compute and blit command encoders. Every message is kept in the encoder's call log
// with its arguments. What the CPU can do runs on the worker when the buffer executes: a render
// encoder clears its attachments by their load actions and resolves them by their store actions
// (draws are only recorded); a blit encoder copies and fills bytes; compute dispatches are only
// recorded. Messages after endEncoding are refused (logged).
#include <cstdarg>
#include <cstdint>
#include <functional>
#include "Platform/Metal/MTLCallLog.h"
#include "Platform/Metal/MTLDrawRecord.h"
#include "Platform/Metal/MTLObject.h"
#include "Platform/Metal/MTLRenderCommandTypes.h"
#include "Platform/Metal/MTLRenderPassDescriptor.h"
#include "Platform/Metal/MTLTextureTypes.h"

class MTLBuffer;
class MTLCommandBuffer;
class MTLComputePipelineState;
class MTLDepthStencilState;
class MTLDevice;
class MTLFence;
class MTLRenderPipelineState;
class MTLResource;
class MTLSamplerState;
class MTLTexture;

class MTLCommandEncoder : public MTLObject
{
public:
    MTLCommandBuffer* commandBuffer() const { return m_Buffer; }
    MTLDevice* device() const;
    bool isEnded() const { return m_Ended; }

    virtual void endEncoding();
    void pushDebugGroup(const char* name);
    void popDebugGroup();
    void insertDebugSignpost(const char* name);
    // Groups pushed and not popped.
    int debugGroupDepth() const { return m_DebugDepth; }

    const MTLCallLog& calls() const { return m_Calls; }

protected:
    explicit MTLCommandEncoder(MTLCommandBuffer* buffer) : m_Buffer(buffer) {}
    // Records a message; false (logged) once ended.
    bool Log(const char* selector, const char* format = "", ...);
    // Keeps the resource alive until the worker has run the work that uses it.
    void AddWork(std::function<void()> work);

private:
    MTLCommandBuffer* m_Buffer;
    MTLCallLog m_Calls;
    int m_DebugDepth = 0;
    bool m_Ended = false;
};

class MTLRenderCommandEncoder : public MTLCommandEncoder
{
public:
    MTLRenderCommandEncoder(MTLCommandBuffer* buffer, const MTLRenderPassDescriptor& descriptor);
    const char* className() const override { return "MTLRenderCommandEncoder"; }
    const char* protocolName() const override { return "MTLRenderCommandEncoder"; }
    // The pass as begun (store actions as changed since).
    const MTLRenderPassDescriptor& passDescriptor() const { return *m_Pass; }

    void setRenderPipelineState(MTLRenderPipelineState* state);
    void setDepthStencilState(MTLDepthStencilState* state);
    void setStencilReferenceValue(uint32_t value);
    void setStencilFrontReferenceValue(uint32_t front, uint32_t back);
    void setCullMode(MTLCullMode mode);
    void setFrontFacingWinding(MTLWinding winding);
    void setTriangleFillMode(MTLTriangleFillMode mode);
    void setDepthBias(float bias, float slopeScale, float clamp);
    void setDepthClipMode(MTLDepthClipMode mode);
    void setViewport(const MTLViewport& viewport);
    void setScissorRect(const MTLScissorRect& rect);
    void setBlendColor(float red, float green, float blue, float alpha);
    void setVisibilityResultMode(MTLVisibilityResultMode mode, uint64_t offset);
    void setVertexBuffer(MTLBuffer* buffer, uint64_t offset, uint64_t index);
    void setVertexBufferOffset(uint64_t offset, uint64_t index);
    void setVertexBuffers(MTLBuffer* const* buffers, const uint64_t* offsets, MTLRange range);
    void setVertexBytes(const void* bytes, uint64_t length, uint64_t index);
    void setFragmentBuffer(MTLBuffer* buffer, uint64_t offset, uint64_t index);
    void setFragmentBufferOffset(uint64_t offset, uint64_t index);
    void setFragmentBuffers(MTLBuffer* const* buffers, const uint64_t* offsets, MTLRange range);
    void setFragmentBytes(const void* bytes, uint64_t length, uint64_t index);
    void setVertexTexture(MTLTexture* texture, uint64_t index);
    void setFragmentTexture(MTLTexture* texture, uint64_t index);
    void setVertexSamplerState(MTLSamplerState* sampler, uint64_t index);
    void setFragmentSamplerState(MTLSamplerState* sampler, uint64_t index);
    // Consecutive slots in one message: range.length objects from the arrays.
    void setVertexTextures(MTLTexture* const* textures, MTLRange range);
    void setFragmentTextures(MTLTexture* const* textures, MTLRange range);
    void setVertexSamplerStates(MTLSamplerState* const* samplers, MTLRange range);
    void setFragmentSamplerStates(MTLSamplerState* const* samplers, MTLRange range);
    void setTessellationFactorBuffer(MTLBuffer* buffer, uint64_t offset, uint64_t instanceStride);
    void setTessellationFactorScale(float scale);
    void drawPrimitives(MTLPrimitiveType type, uint64_t vertexStart, uint64_t vertexCount, uint64_t instanceCount = 1,
                        uint64_t baseInstance = 0);
    void drawPrimitivesIndirect(MTLPrimitiveType type, MTLBuffer* indirectBuffer, uint64_t indirectOffset);
    void drawIndexedPrimitives(MTLPrimitiveType type, uint64_t indexCount, MTLIndexType indexType, MTLBuffer* indexBuffer,
                               uint64_t indexBufferOffset, uint64_t instanceCount = 1, int64_t baseVertex = 0,
                               uint64_t baseInstance = 0);
    void drawIndexedPrimitivesIndirect(MTLPrimitiveType type, MTLIndexType indexType, MTLBuffer* indexBuffer,
                                       uint64_t indexBufferOffset, MTLBuffer* indirectBuffer, uint64_t indirectOffset);
    void drawPatches(uint64_t controlPoints, uint64_t patchStart, uint64_t patchCount, MTLBuffer* patchIndexBuffer,
                     uint64_t patchIndexBufferOffset, uint64_t instanceCount, uint64_t baseInstance);
    void waitForFence(MTLFence* fence, uint32_t stages);
    void updateFence(MTLFence* fence, uint32_t stages);
    // Store actions decided at the end of the pass (for attachments begun with "unknown").
    void setColorStoreAction(MTLStoreAction action, uint64_t index);
    void setDepthStoreAction(MTLStoreAction action);
    void setStencilStoreAction(MTLStoreAction action);

    void endEncoding() override;
    uint64_t drawCount() const { return m_Draws; }

private:
    ~MTLRenderCommandEncoder() override;
    // Whether a draw may be encoded: a pipeline is set and its attachment formats and sample count
    // are the pass's, as the real driver's validation demands; logs the refusal otherwise.
    bool PipelineFitsPass(const char* selector) const;
    // A draw that was encoded, into the device's draw log with the state it was encoded under.
    void RecordDraw(MTLPrimitiveType type, const MTLBuffer* indexBuffer, uint64_t start, uint64_t count,
                    uint32_t indexBytes, uint64_t instanceCount);
    // Fills a textured-quad draw on the worker when the pipeline declares one (MTLTextureQuad.h):
    // indices from the buffer (null: count vertices from start).
    void RunTextureQuad(MTLPrimitiveType type, const MTLBuffer* indexBuffer, uint64_t start, uint64_t count,
                        uint32_t indexBytes);
    MTLRenderPassDescriptor* m_Pass;
    uint64_t m_Draws = 0;
    // Vertex buffer 0 and the viewport, for the draws the layer fills (not retained).
    const MTLBuffer* m_VertexBuffer0 = nullptr;
    uint64_t m_VertexOffset0 = 0;
    bool m_HasViewport = false;
    MTLViewport m_Viewport = {};
    // What a draw is encoded under (for the draw log).
    MTLDrawRecord m_DrawState;
};

class MTLComputeCommandEncoder : public MTLCommandEncoder
{
public:
    explicit MTLComputeCommandEncoder(MTLCommandBuffer* buffer) : MTLCommandEncoder(buffer) {}
    const char* className() const override { return "MTLComputeCommandEncoder"; }
    const char* protocolName() const override { return "MTLComputeCommandEncoder"; }

    void setComputePipelineState(MTLComputePipelineState* state);
    void setBuffer(MTLBuffer* buffer, uint64_t offset, uint64_t index);
    void setBufferOffset(uint64_t offset, uint64_t index);
    void setBuffers(MTLBuffer* const* buffers, const uint64_t* offsets, MTLRange range);
    void setBytes(const void* bytes, uint64_t length, uint64_t index);
    void setTexture(MTLTexture* texture, uint64_t index);
    void setSamplerState(MTLSamplerState* sampler, uint64_t index);
    void setTextures(MTLTexture* const* textures, MTLRange range);
    void setSamplerStates(MTLSamplerState* const* samplers, MTLRange range);
    void setThreadgroupMemoryLength(uint64_t length, uint64_t index);
    void setStageInRegion(const MTLRegion& region);
    void dispatchThreadgroups(const MTLSize& threadgroups, const MTLSize& threadsPerThreadgroup);
    void dispatchThreadgroupsWithIndirectBuffer(MTLBuffer* indirectBuffer, uint64_t offset,
                                                const MTLSize& threadsPerThreadgroup);
    void waitForFence(MTLFence* fence);
    void updateFence(MTLFence* fence);
};

class MTLBlitCommandEncoder : public MTLCommandEncoder
{
public:
    explicit MTLBlitCommandEncoder(MTLCommandBuffer* buffer) : MTLCommandEncoder(buffer) {}
    const char* className() const override { return "MTLBlitCommandEncoder"; }
    const char* protocolName() const override { return "MTLBlitCommandEncoder"; }

    // Each copy is checked when recorded (refused and logged when out of bounds) and runs on the
    // worker.
    void copyFromBuffer(MTLBuffer* source, uint64_t sourceOffset, MTLBuffer* destination, uint64_t destinationOffset,
                        uint64_t size);
    void copyFromBuffer(MTLBuffer* source, uint64_t sourceOffset, uint64_t sourceBytesPerRow,
                        uint64_t sourceBytesPerImage, const MTLSize& sourceSize, MTLTexture* destination,
                        uint64_t destinationSlice, uint64_t destinationLevel, const MTLOrigin& destinationOrigin);
    void copyFromTexture(MTLTexture* source, uint64_t sourceSlice, uint64_t sourceLevel, const MTLOrigin& sourceOrigin,
                         const MTLSize& sourceSize, MTLBuffer* destination, uint64_t destinationOffset,
                         uint64_t destinationBytesPerRow, uint64_t destinationBytesPerImage);
    void copyFromTexture(MTLTexture* source, uint64_t sourceSlice, uint64_t sourceLevel, const MTLOrigin& sourceOrigin,
                         const MTLSize& sourceSize, MTLTexture* destination, uint64_t destinationSlice,
                         uint64_t destinationLevel, const MTLOrigin& destinationOrigin);
    void fillBuffer(MTLBuffer* buffer, uint64_t location, uint64_t length, uint8_t value);
    // Each level from the one above by a 2 x 2 box filter (8-bit-per-channel formats; others
    // are only recorded).
    void generateMipmapsForTexture(MTLTexture* texture);
    void synchronizeResource(MTLResource* resource);
    void optimizeContentsForGPUAccess(MTLTexture* texture);
    void waitForFence(MTLFence* fence);
    void updateFence(MTLFence* fence);
};
