// The threaded client's render state, transforms, viewport and scissor, constant buffers and
// immediate mode: mirrored on the client so that queries answer at once, then sent.
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/Mesh/DynamicVBO.h"
#include "Runtime/GfxDevice/threaded/ClientStateRecord.h"
#include "Runtime/GfxDevice/threaded/GfxCommandRecords.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"
#include "Runtime/GfxDevice/threaded/GpuProgramCreateRequest.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Threads/ThreadedStreamBuffer.h"

void GfxDeviceClient::InvalidateState()
{
    DefaultInvalidateState();
    m_WorldMatrix.SetIdentity();
    m_ProjectionMatrix.SetIdentity();
    m_Builtins.matrices[kBuiltinMatrixView].SetIdentity();
    m_Builtins.matrices[kBuiltinMatrixProjection].SetIdentity();
    m_Builtins.matrices[kBuiltinMatrixViewProjection].SetIdentity();
    m_WorldViewMatrix.SetIdentity();
    m_Builtins.dirty = true;
    m_WorldViewDirty = false;
    SendOrForward(kGfxCmdInvalidateState, &GfxDevice::InvalidateState);
}

int GfxDeviceClient::GetNativeApiLevel() const
{
    return m_RealDevice != nullptr ? m_RealDevice->GetNativeApiLevel() : 0;
}

void GfxDeviceClient::SetShaderHardwareTier(int tier)
{
    DefaultSetShaderHardwareTier(tier);
    WithRealDevice([&](GfxDevice& real) { real.SetShaderHardwareTier(tier); });
}

void GfxDeviceClient::SetDeviceSetting(int value)
{
    m_DeviceSetting = value;
    SendOrForward(kGfxCmdSetDeviceSetting, &GfxDevice::SetDeviceSetting, value);
}

void GfxDeviceClient::Clear(uint32_t clearFlags, const ColorRGBAf* color, float depth, uint32_t stencil)
{
    if (StatsTimerRuns())
        SetBoundLoadStates(kClientSurfaceCleared, (clearFlags & kGfxClearColor) != 0,
                           (clearFlags & (kGfxClearDepth | kGfxClearStencil)) != 0);
    if (!m_Serialize)
    {
        m_RealDevice->Clear(clearFlags, color, depth, stencil);
        return;
    }
    GfxClearCommand clear = {clearFlags, color != nullptr ? *color : ColorRGBAf{0, 0, 0, 0}, depth, stencil};
    Send(kGfxCmdClear, clear);
    Submit();
}

void GfxDeviceClient::SetInvertProjectionMatrix(bool invert)
{
    if (invert == m_Frame.invertProjection)
        return;
    {
        MirrorScope mirror(*this);
        DefaultSetInvertProjectionMatrix(invert);
    }
    SendOrForward(kGfxCmdSetInvertProjectionMatrix, &GfxDevice::SetInvertProjectionMatrix, invert);
}

void GfxDeviceClient::BlendBarrier()
{
    SendOrForward(kGfxCmdBlendBarrier, &GfxDevice::BlendBarrier);
}

int GfxDeviceClient::GetRenderJobCount(int itemCount) const
{
    return m_RealDevice->GetRenderJobCount(itemCount);
}

int GfxDeviceClient::GetMinItemsPerRenderJob() const
{
    return m_RealDevice->GetMinItemsPerRenderJob();
}

template <typename State, typename DeviceState>
const DeviceState* GfxDeviceClient::CreateState(StateCache<State, DeviceState>& cache, const State& state,
                                                GfxCommand id, const DeviceState* (GfxDevice::*create)(const State&))
{
    auto it = cache.find(state);
    if (it != cache.end())
        return &it->second;
    ClientStateRecord<DeviceState>& record = cache.emplace(state, ClientStateRecord<DeviceState>{{state}}).first->second;
    if (m_Serialize)
    {
        // The worker stores the real object into the record before any command can use it.
        Send(id, static_cast<const DeviceState*>(&record));
        Submit();
    }
    else
        record.real = (m_RealDevice->*create)(state);
    return &record;
}

const DeviceBlendState* GfxDeviceClient::CreateBlendState(const GfxBlendState& state)
{
    return CreateState(m_BlendStates, state, kGfxCmdCreateBlendState, &GfxDevice::CreateBlendState);
}

const DeviceDepthState* GfxDeviceClient::CreateDepthState(const GfxDepthState& state)
{
    return CreateState(m_DepthStates, state, kGfxCmdCreateDepthState, &GfxDevice::CreateDepthState);
}

const DeviceStencilState* GfxDeviceClient::CreateStencilState(const GfxStencilState& state)
{
    return CreateState(m_StencilStates, state, kGfxCmdCreateStencilState, &GfxDevice::CreateStencilState);
}

const DeviceRasterState* GfxDeviceClient::CreateRasterState(const GfxRasterState& state)
{
    return CreateState(m_RasterStates, state, kGfxCmdCreateRasterState, &GfxDevice::CreateRasterState);
}

void GfxDeviceClient::SetBlendState(const DeviceBlendState* state)
{
    if (!m_Serialize)
        m_RealDevice->SetBlendState(RealStateOf(state));
    else
        Send(kGfxCmdSetBlendState, state);
}

void GfxDeviceClient::SetRasterState(const DeviceRasterState* state)
{
    if (!m_Serialize)
        m_RealDevice->SetRasterState(RealStateOf(state));
    else
        Send(kGfxCmdSetRasterState, state);
}

void GfxDeviceClient::SetDepthState(const DeviceDepthState* state)
{
    if (!m_Serialize)
        m_RealDevice->SetDepthState(RealStateOf(state));
    else
        Send(kGfxCmdSetDepthState, state);
}

void GfxDeviceClient::SetStencilState(const DeviceStencilState* state, int stencilRef)
{
    if (!m_Serialize)
        m_RealDevice->SetStencilState(RealStateOf(state), stencilRef);
    else
        Send(kGfxCmdSetStencilState, state, int32_t(stencilRef));
}

void GfxDeviceClient::SetStencilRefBits(int bits)
{
    // Callers combine the bits with their reference themselves; the real device never needs them.
    // A display list keeps the value its recording ended with and sets it again at each call.
    m_StencilRefBits = bits;
    m_CurrentContext->stencilRefBits = uint32_t(bits);
}

void GfxDeviceClient::SetSRGBWrite(bool enable)
{
    m_SRGBWrite = enable;
    SendOrForward(kGfxCmdSetSRGBWrite, &GfxDevice::SetSRGBWrite, enable);
}

void GfxDeviceClient::SetUserBackfaceMode(bool invert)
{
    m_Frame.userBackfaceMode = invert;
    m_Frame.stateDirty = true;
    SendOrForward(kGfxCmdSetUserBackfaceMode, &GfxDevice::SetUserBackfaceMode, invert);
}

void GfxDeviceClient::SetForceCullMode(int cullMode)
{
    m_Frame.forceCullMode = cullMode;
    m_Frame.stateDirty = true;
    SendOrForward(kGfxCmdSetForceCullMode, &GfxDevice::SetForceCullMode, cullMode);
}

void GfxDeviceClient::SetWireframe(bool wireframe)
{
    m_Wireframe = wireframe;
    SendOrForward(kGfxCmdSetWireframe, &GfxDevice::SetWireframe, wireframe);
}

void GfxDeviceClient::SetWorldMatrix(const Matrix4x4f& world)
{
    DefaultSetWorldMatrix(world);
    SendOrForward(kGfxCmdSetWorldMatrix, &GfxDevice::SetWorldMatrix, world);
}

void GfxDeviceClient::SetViewMatrix(const Matrix4x4f& view)
{
    DefaultSetViewMatrix(view);
    SendOrForward(kGfxCmdSetViewMatrix, &GfxDevice::SetViewMatrix, view);
}

void GfxDeviceClient::SetProjectionMatrix(const Matrix4x4f& projection)
{
    DefaultSetProjectionMatrix(projection);
    SendOrForward(kGfxCmdSetProjectionMatrix, &GfxDevice::SetProjectionMatrix, projection);
}

void GfxDeviceClient::UpdateViewProjectionMatrix()
{
    DefaultUpdateViewProjectionMatrix();
    if (m_MirrorOnly)
        return;
    SendOrForward(kGfxCmdUpdateViewProjectionMatrix, &GfxDevice::UpdateViewProjectionMatrix);
}

// The client's stereo extension is a CPU mirror of the per-eye store (what GetStereoMatrix
// answers); the real device's extension keeps the constant buffers.
void GfxDeviceClient::UpdateStereoViewProjection(int eye)
{
    m_Stereo.UpdateStereoViewProjection(eye, true);
    SendOrForward(kGfxCmdUpdateStereoViewProjection, &GfxDevice::UpdateStereoViewProjection, eye);
}

void GfxDeviceClient::SetStereoMatrix(int eye, int matrixType, const Matrix4x4f& matrix)
{
    m_Stereo.SetStereoMatrix(eye, matrixType, matrix, true);
    SendOrForward(kGfxCmdSetStereoMatrix, &GfxDevice::SetStereoMatrix, eye, matrixType, matrix);
}

void GfxDeviceClient::SetStereoViewport(int eye, const Rectf& rect)
{
    m_Stereo.SetStereoViewport(eye, rect, true);
    SendOrForward(kGfxCmdSetStereoViewport, &GfxDevice::SetStereoViewport, eye, rect);
}

void GfxDeviceClient::SetStereoScissor(const Rectf rects[kStereoEyeCount])
{
    DefaultSetStereoScissor(rects);
    if (!m_Serialize)
    {
        m_RealDevice->SetStereoScissor(rects);
        return;
    }
    // Both rectangles by value: the caller's array is gone by the time the render thread reads.
    Send(kGfxCmdSetStereoScissor, rects[0], rects[1]);
}

void GfxDeviceClient::BindStereoConstantBuffers(int bufferA, int bufferB, int target, uint64_t size)
{
    SendOrForward(kGfxCmdBindStereoConstantBuffers, &GfxDevice::BindStereoConstantBuffers, bufferA, bufferB, target,
                  size);
}

void GfxDeviceClient::PushStereoGlobals()
{
    SendOrForward(kGfxCmdPushStereoGlobals, &GfxDevice::PushStereoGlobals);
}

void GfxDeviceClient::PopStereoGlobals()
{
    SendOrForward(kGfxCmdPopStereoGlobals, &GfxDevice::PopStereoGlobals);
}

void GfxDeviceClient::SetStereoActiveEyes(uint32_t eyeMask)
{
    if (eyeMask == m_Frame.stereoActiveEyes)
        return;
    DefaultSetStereoActiveEyes(eyeMask);
    SendOrForward(kGfxCmdSetStereoActiveEyes, &GfxDevice::SetStereoActiveEyes, eyeMask);
}

void GfxDeviceClient::CalculateDeviceProjectionMatrix(Matrix4x4f& m, bool openGLDepthRange, bool invertY) const
{
    // A pure function of the arguments and the real device's conventions.
    m_RealDevice->CalculateDeviceProjectionMatrix(m, openGLDepthRange, invertY);
}

void GfxDeviceClient::SetBackfaceMode(bool oddNegativeScale)
{
    SendOrForward(kGfxCmdSetBackfaceMode, &GfxDevice::SetBackfaceMode, oddNegativeScale);
}

void GfxDeviceClient::SetViewport(const Rectf& rect)
{
    m_Viewport = rect;
    SendOrForward(kGfxCmdSetViewport, &GfxDevice::SetViewport, rect);
}

void GfxDeviceClient::SetScissorRect(const Rectf& rect)
{
    m_ScissorRect = rect;
    m_ScissorState = 1;
    SendOrForward(kGfxCmdSetScissorRect, &GfxDevice::SetScissorRect, rect);
}

void GfxDeviceClient::DisableScissor()
{
    m_ScissorState = 0;
    SendOrForward(kGfxCmdDisableScissor, &GfxDevice::DisableScissor);
}

void GfxDeviceClient::SetStereoBackBuffer(int eye)
{
    SendOrForward(kGfxCmdSetStereoBackBuffer, &GfxDevice::SetStereoBackBuffer, eye);
}

void GfxDeviceClient::DiscardBackBuffer(int value)
{
    SendOrForward(kGfxCmdDiscardBackBuffer, &GfxDevice::DiscardBackBuffer, value);
}

void GfxDeviceClient::SetSinglePassStereo(int mode)
{
    DefaultSetSinglePassStereo(mode);
    SendOrForward(kGfxCmdSetSinglePassStereo, &GfxDevice::SetSinglePassStereo, mode);
}

void GfxDeviceClient::SetDeviceUserValue(const uint64_t* value)
{
    m_DeviceUserValue = *value;
    if (!m_Serialize)
    {
        m_RealDevice->SetDeviceUserValue(value);
        return;
    }
    Send(kGfxCmdSetDeviceUserValue);
    m_Writer.WriteArray(value, sizeof(*value));
    Submit();
}

void GfxDeviceClient::RestoreRenderState(const GfxDeviceRenderStateSnapshot& in)
{
    DefaultRestoreRenderState(in);
    if (m_MirrorOnly)
        return;
    WithRealDevice([&](GfxDevice& real) { real.RestoreRenderState(in); });
}

void GfxDeviceClient::CopyRenderStateFrom(const GfxDevice& other)
{
    if (&other == this)
        return;
    {
        MirrorScope mirror(*this);
        DefaultCopyRenderStateFrom(other);
    }
    for (RenderSurfaceBase*& surface : m_ActiveColorSurfaces)
        surface = nullptr;
    m_ActiveDepthSurface = nullptr;
    m_ActiveColorCount = 0;
    m_SRGBWrite = other.GetSRGBWrite();
}

// ---- constant buffers and geometry jobs --------------------------------------------------

void GfxDeviceClient::UpdateConstantBuffer(uint64_t key, const void* data, uint64_t size)
{
    if (!m_Serialize)
    {
        m_RealDevice->UpdateConstantBuffer(key, data, size);
        return;
    }
    // Without data there is nothing to copy, whatever the size says.
    if (data == nullptr)
        size = 0;
    Send(kGfxCmdUpdateConstantBuffer, GfxUpdateConstantBufferCommand{key, size});
    if (size > 0)
        m_Writer.WriteBufferData(data, size, false);
    else
        Submit();
}

void GfxDeviceClient::SetConstantBufferBindings(const uint64_t* keys, const uint64_t* previousKeys, uint64_t count,
                                                int stage)
{
    if (!m_Serialize)
    {
        m_RealDevice->SetConstantBufferBindings(keys, previousKeys, count, stage);
        return;
    }
    Send(kGfxCmdSetConstantBufferBindings, count);
    for (const uint64_t* array : {keys, previousKeys})
        if (void* p = m_Writer.Reserve(uint32_t(count * 8), 8))
            memcpy(p, array, count * 8);
    m_Writer.WriteValue<int32_t>(stage);
}

void GfxDeviceClient::AllocateConstantBufferUpdates(void** blocks, const uint64_t* sizes, uint64_t count)
{
    if (!m_Serialize)
    {
        m_RealDevice->AllocateConstantBufferUpdates(blocks, sizes, count);
        return;
    }
    // The blocks are freed on another thread (the render thread, after the update), so they come
    // from the job allocator, not from this thread's temporary stack.
    for (uint64_t i = 0; i < count; ++i)
        blocks[i] = TEVRA_MALLOC_ALIGNED(kMemTempJobAlloc, sizes[i], 16);
}

void GfxDeviceClient::UpdateConstantBuffers(JobFence& fence, void** blocks, const uint64_t* keys,
                                            const uint64_t* sizes, uint64_t count)
{
    if (!m_Serialize)
    {
        m_RealDevice->UpdateConstantBuffers(fence, blocks, keys, sizes, count);
        return;
    }
    if (m_RecordingDepth > 0)
    {
        // A display list replays its bytes at every call, but the blocks are freed after their
        // first update: the recording waits for the job that fills them and keeps their values
        // as plain updates, so each replay uploads the same values.
        if (fence.HasGroup())
            SyncFence(fence);
        fence.Clear();
        for (uint64_t i = 0; i < count; ++i)
        {
            UpdateConstantBuffer(keys[i], blocks[i], sizes[i]);
            TEVRA_FREE(kMemTempJobAlloc, blocks[i]);
            blocks[i] = nullptr;
        }
        return;
    }
    Send(kGfxCmdUpdateConstantBuffers, GfxUpdateConstantBuffersCommand{fence, count});
    for (const void* array : {static_cast<const void*>(blocks), static_cast<const void*>(keys),
                              static_cast<const void*>(sizes)})
        if (void* p = m_Writer.Reserve(uint32_t(count * 8), 8))
            memcpy(p, array, count * 8);
    Submit();
    // The render thread owns the fence and the blocks from here on.
    fence.Clear();
    for (uint64_t i = 0; i < count; ++i)
        blocks[i] = nullptr;
}

void GfxDeviceClient::SetGlobalConstantBufferData(const void* block)
{
    if (!m_Serialize)
    {
        m_RealDevice->SetGlobalConstantBufferData(block);
        return;
    }
    m_Writer.WriteCommand(kGfxCmdSetGlobalConstantBufferData);
    if (void* p = m_Writer.Reserve(kGfxGlobalConstantBufferSize, 8))
        memcpy(p, block, kGfxGlobalConstantBufferSize);
}

VertexDeclaration* GfxDeviceClient::GetVertexDeclaration(const VertexChannelsInfo& layout)
{
    // The back ends' declaration caches are shared by all threads.
    return m_RealDevice->GetVertexDeclaration(layout);
}

GpuProgram* GfxDeviceClient::CreateGpuProgram(int programType, const dynamic_array<uint8_t>& source,
                                              CreateGpuProgramOutput& output)
{
    if (!m_Threaded || IsGfxThread())
        return m_RealDevice->CreateGpuProgram(programType, source, output);
    GpuProgram* result = nullptr;
    GpuProgramCreateRequest* request = TEVRA_NEW(GpuProgramCreateRequest, kMemTempJobAlloc)();
    request->programType = programType;
    request->source.assign(source.begin(), source.end());
    request->output = &output;
    request->result = &result;
    request->done.Create();
    const bool writer = GetCurrentGfxThreadID() == m_WriterThread;
    m_DeviceWorker->QueueProgramRequest(request, writer);
    if (writer)
    {
        // In order with everything written so far to the ring (never into a recording).
        MainRingScope ring(*this);
        Send(kGfxCmdCreateGpuProgramQueue);
        Submit();
    }
    else
    {
        // Only the writing thread may write the ring: another thread just wakes the render
        // thread, which serves the queue whenever it runs out of commands.
        m_MainRing->WakeReader();
    }
    m_DeviceWorker->WaitForProgram(request->done);
    TEVRA_DELETE(request, kMemTempJobAlloc);
    return result;
}

void GfxDeviceClient::DestroyGpuProgram(GpuProgram* program)
{
    // A callback replayed on the render thread holds the real device already.
    if (IsGfxThread())
        m_RealDevice->DestroyGpuProgram(program);
    else
    {
        // A display list replayed later would use the program after it is gone.
        if (m_Serialize)
            MarkRecordFailed();
        SubmitOrForward(kGfxCmdDestroyGpuProgram, &GfxDevice::DestroyGpuProgram, program);
    }
}

void GfxDeviceClient::SetComputeBufferData(GfxBuffer* buffer, const void* data, uint32_t size, uint32_t offset)
{
    if (!m_Serialize)
    {
        m_RealDevice->SetComputeBufferData(buffer, data, size, offset);
        return;
    }
    const uint64_t length = data != nullptr ? size : 0;
    Send(kGfxCmdSetComputeBufferData, buffer, length, uint64_t(offset));
    if (length > 0)
        m_Writer.WriteBufferData(data, length, false);
    else
        Submit();
}

void GfxDeviceClient::UpdateSkinBonePoses(GfxBuffer* bones, SkinPoseData* pose)
{
    SendOrForward(kGfxCmdUpdateSkinBonePoses, &GfxDevice::UpdateSkinBonePoses, bones, pose);
}

void GfxDeviceClient::SkinOnGPU(const GpuSkinningSources& sources, void* unused, GfxBuffer* bones,
                                GfxBuffer* destination, int vertexCount, int bonesPerVertex, uint32_t channels)
{
    WithRealDevice([&](GfxDevice& real) {
        real.SkinOnGPU(sources, unused, bones, destination, vertexCount, bonesPerVertex, channels);
    });
}

void GfxDeviceClient::ApplyBlendShape(GfxBuffer* vertices, GfxBuffer* blendShapeVertices, int firstVertex,
                                      int vertexCount, uint32_t channels, float weight)
{
    WithRealDevice([&](GfxDevice& real) {
        real.ApplyBlendShape(vertices, blendShapeVertices, firstVertex, vertexCount, channels, weight);
    });
}

void GfxDeviceClient::EndGeometryJob(uint32_t& jobSlot)
{
    if (jobSlot == static_cast<uint32_t>(-1))
        return;
    if (!m_Threaded)
    {
        m_RealDevice->EndGeometryJob(jobSlot);
        return;
    }
    Send(kGfxCmdEndGeometryJob, jobSlot);
    jobSlot = static_cast<uint32_t>(-1);
}

void GfxDeviceClient::EndGeometryJobs(int count)
{
    if (!m_Threaded)
        m_RealDevice->EndGeometryJobs(count);
    else
    {
        Send(kGfxCmdEndGeometryJobs, int32_t(count));
        Submit();
    }
    // The job buffers the frame took through the client's own dynamic buffer are free for the
    // next frames: their next writes are mapped after this frame's draws, in command order.
    if (DynamicVBO* vbo = m_DynamicVBO.load(std::memory_order_acquire))
        vbo->EndFrame();
}

// ---- immediate mode ----------------------------------------------------------------------

void GfxDeviceClient::ImmediateVertex(float x, float y, float z)
{
    // Vertices, begins and ends wake the render thread; the attribute setters travel with them.
    SubmitOrForward(kGfxCmdImmediateVertex, &GfxDevice::ImmediateVertex, x, y, z);
}

void GfxDeviceClient::ImmediateNormal(float x, float y, float z)
{
    SendOrForward(kGfxCmdImmediateNormal, &GfxDevice::ImmediateNormal, x, y, z);
}

void GfxDeviceClient::ImmediateColor(float r, float g, float b, float a)
{
    SendOrForward(kGfxCmdImmediateColor, &GfxDevice::ImmediateColor, r, g, b, a);
}

void GfxDeviceClient::ImmediateTexCoordAll(float x, float y, float z)
{
    SendOrForward(kGfxCmdImmediateTexCoordAll, &GfxDevice::ImmediateTexCoordAll, x, y, z);
}

void GfxDeviceClient::ImmediateTexCoord(int unit, float x, float y, float z)
{
    SendOrForward(kGfxCmdImmediateTexCoord, &GfxDevice::ImmediateTexCoord, unit, x, y, z);
}

void GfxDeviceClient::ImmediateBegin(GfxPrimitiveType type, uint32_t channelMask)
{
    SubmitOrForward(kGfxCmdImmediateBegin, &GfxDevice::ImmediateBegin, type, channelMask);
}

void GfxDeviceClient::ImmediateEnd()
{
    // The draw marks the bound surfaces as drawn into, whichever thread runs it.
    BeforeDrawCall();
    SubmitOrForward(kGfxCmdImmediateEnd, &GfxDevice::ImmediateEnd);
}

void GfxDeviceClient::BeforeDrawCall()
{
    // Only load-state bookkeeping: the real device prepares its own draws.
    if (StatsTimerRuns())
        SetBoundLoadStates(kClientSurfaceDrawnInto, true, true);
}

void GfxDeviceClient::RestoreDeviceState(const char* reason)
{
    ForgetBackBufferSize();
    if (ForwardsSynchronous())
    {
        m_RealDevice->RestoreDeviceState(reason);
        PointProxiesAtBackBuffer(m_BackBufferProxies, m_RealDevice);
        return;
    }
    // The worker points the back-buffer records at the real device's again before it answers.
    MainRingScope ring(*this);
    Send(kGfxCmdRestoreDeviceState, reason, m_BackBufferProxies[0], m_BackBufferProxies[1]);
    SubmitAndWait();
}
