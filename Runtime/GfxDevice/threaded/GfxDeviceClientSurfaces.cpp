// The threaded client's render-surface records, bound render targets and textures. The client
// hands out records of its own; the worker (or the client itself while it forwards) applies
// every operation to the real device's record behind each.
#include <cmath>
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GfxFrameSyncPoint.h"
#include "Runtime/GfxDevice/SurfaceScaleManager.h"
#include "Runtime/GfxDevice/TextureArrayUploadBytes.h"
#include "Runtime/GfxDevice/threaded/GfxCommandRecords.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Shaders/GraphicsCaps.h"

namespace
{
// The cast is unchecked, so the pointer must be one of this client's own records. A record of the
// real device does not have the client fields, and reading loadState or realSurface through it
// would go out of bounds.
ClientRenderSurface* AsClient(RenderSurfaceBase* surface)
{
    return static_cast<ClientRenderSurface*>(surface);
}

// Null is accepted, so callers can pass the bound slots as they are, empty ones included.
void SetLoadState(RenderSurfaceBase* surface, uint32_t state)
{
    if (surface != nullptr)
        AsClient(surface)->loadState = state;
}

// Copies the description of a client record into its real record, which is made as new.
void PrepareRealRecord(ClientRenderSurface* client)
{
    // Only the base part is copied, so the client's own fields stay out of the real record. The
    // real record must already exist: realSurface is dereferenced without a check.
    RenderSurfaceBase* real = client->realSurface;
    *real = static_cast<const RenderSurfaceBase&>(*client);
    // The copied flags may still carry the failure mark that an earlier creation left on the
    // client record. The new attempt starts without it.
    real->flags &= ~kSurfaceCreateFailed;
}

// The real surface for a bound entry, after pointing its resolve target at the real record of
// the client's resolve target; null (the back buffer) for a missing record.
RenderSurfaceBase* BindableRealSurface(RenderSurfaceBase* client)
{
    RenderSurfaceBase* real = RealSurfaceOf(client);
    // A real record implies a client record, so client can be read here. The link is renewed at
    // each bind because PrepareRealRecord copies the client's whole base part, which leaves a
    // client pointer in the real record's resolveSurface.
    if (real != nullptr)
        real->resolveSurface = RealSurfaceOf(client->resolveSurface);
    return real;
}
} // namespace

// The label decides who must free the record: views are made and freed under kMemGfxDevice,
// surfaces under kMemGfxThread. The two must match.
ClientRenderSurface* NewClientSurfaceRecord(MemLabelId label, bool colorSurface)
{
    ClientRenderSurface* surface =
        static_cast<ClientRenderSurface*>(TEVRA_MALLOC_ALIGNED(label, sizeof(ClientRenderSurface), 16));
    // The memory is raw and no constructor runs, so this clear gives the fields their starting
    // values. realSurface is null and isView is 0 until someone sets them.
    memset(static_cast<void*>(surface), 0, sizeof(*surface));
    surface->samples = 1;
    surface->colorSurface = colorSurface ? 1 : 0;
    surface->dimension = 2;
    return surface;
}

// Index 0 is the colour proxy and index 1 the depth proxy. Without a real device both are set to
// null, so they do not keep pointers to records that may be gone.
void PointProxiesAtBackBuffer(ClientRenderSurface* const proxies[2], GfxDevice* real)
{
    proxies[0]->realSurface = real != nullptr ? real->GetBackBufferColorSurface() : nullptr;
    proxies[1]->realSurface = real != nullptr ? real->GetBackBufferDepthSurface() : nullptr;
}

void GfxDeviceClient::SetBackBufferColorDepthSurface(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    // The cached size belongs to the old back buffer. It is dropped before anything else, so that
    // the next size query asks the real device again.
    ForgetBackBufferSize();
    if (m_Serialize)
    {
        // The worker has the real device describe its back buffer by the real records and
        // points the proxies at the real device's back-buffer records.
        Send(kGfxCmdSetBackBufferColorDepthSurface, color, depth, m_BackBufferProxies[0], m_BackBufferProxies[1]);
        Submit();
    }
    else
    {
        m_RealDevice->SetBackBufferColorDepthSurface(RealSurfaceOf(color), RealSurfaceOf(depth));
        PointProxiesAtBackBuffer(m_BackBufferProxies, m_RealDevice);
    }
    RenderSurfaceBase* const given[2] = {color, depth};
    for (int i = 0; i < 2; ++i)
    {
        // A null argument leaves that proxy's description as it was; the other one is still
        // updated.
        if (given[i] == nullptr)
            continue;
        ClientRenderSurface* proxy = m_BackBufferProxies[i];
        // Assigning through the base type copies the description and leaves the proxy's
        // realSurface alone, since that field is set by PointProxiesAtBackBuffer, on the worker
        // when commands are serialized. The client fields outside the base have to be copied one
        // by one.
        static_cast<RenderSurfaceBase&>(*proxy) = *given[i];
        proxy->viewWord = AsClient(given[i])->viewWord;
        proxy->loadState = AsClient(given[i])->loadState;
        // The assignment above replaced this mark with the given surface's value, so it is set
        // again. SetRenderTargetsImpl relies on it to leave the back buffer out of its size check.
        proxy->backBuffer = 1;
    }
    RememberBackBufferSources(color, depth);
}

// A view has no real record of its own, so nothing is sent to the worker. Its realSurface stays
// null until InitRenderSurfaceView fills it in, which has to happen before the view is used.
RenderSurfaceBase* GfxDeviceClient::AllocRenderSurfaceView()
{
    ClientRenderSurface* view = NewClientSurfaceRecord(kMemGfxDevice, true);
    view->mipCount = 1;
    view->isView = 1;
    return view;
}

void GfxDeviceClient::InitRenderSurfaceView(RenderSurfaceBase*& view, RenderSurfaceBase* surface, int value)
{
    FAIL_IF(view == nullptr || surface == nullptr, "InitRenderSurfaceView needs a view and a surface");
    ClientRenderSurface* record = AsClient(view);
    FAIL_IF(record->isView == 0, "InitRenderSurfaceView: the record is not a view");
    // A view of a view stands for the surface behind it.
    ClientRenderSurface* viewed = AsClient(surface);
    // One step is enough because a view is only ever pointed at a surface that is not a view. If A
    // is a view of S, then A's realSurface is S, and a view B made from A also ends up pointing at
    // S.
    if (viewed->isView != 0)
        viewed = static_cast<ClientRenderSurface*>(viewed->realSurface);
    static_cast<RenderSurfaceBase&>(*record) = static_cast<const RenderSurfaceBase&>(*surface);
    // For a view this field holds the client record behind it, while for a surface from
    // AllocRenderSurface it holds the real device's record. Code that follows realSurface has to
    // tell the two apart by isView.
    record->realSurface = viewed;
    record->viewWord = uint32_t(value);
    record->loadState = kClientSurfaceNothingPending;
}

// Frees the view's record alone; the surface behind it is untouched. The caller's pointer is
// cleared through the reference, so a second release does nothing.
void GfxDeviceClient::ReleaseRenderSurfaceView(RenderSurfaceBase*& view)
{
    if (view != nullptr)
        TEVRA_FREE(kMemGfxDevice, view);
    view = nullptr;
}

void GfxDeviceClient::SetBoundLoadStates(uint32_t state, bool colors, bool depth)
{
    if (colors)
        for (RenderSurfaceBase* surface : m_ActiveColorSurfaces)
            SetLoadState(surface, state);
    if (depth)
        SetLoadState(m_ActiveDepthSurface, state);
}

// For commands whose only argument is the surface pointer. The record must stay allocated until
// the worker has carried the command out.
void GfxDeviceClient::SendSurface(GfxCommand id, RenderSurfaceBase* surface)
{
    Send(id, surface);
    Submit();
}

// ---- surface records ---------------------------------------------------------------------

void GfxDeviceClient::SetFrameTimingInfo(const FrameTimingInfo& info)
{
    if (!m_Serialize)
    {
        m_RealDevice->SetFrameTimingInfo(info);
        return;
    }
    // The caller's record lives for the whole run.
    Send(kGfxCmdSetFrameTimingInfo, &info);
}

void GfxDeviceClient::SetSurfaceScale(RenderSurfaceBase* surface, float widthScale, float heightScale)
{
    // The same split recurs through these methods. A direct call translates to the real record
    // here, but a command carries the client pointer, because the worker fills in realSurface when
    // it reaches the allocation and this thread may not see it yet.
    if (!m_Serialize)
        m_RealDevice->SetSurfaceScale(RealSurfaceOf(surface), widthScale, heightScale);
    else
        Send(kGfxCmdSetSurfaceScale, surface, widthScale, heightScale);
}

// Colour and depth surfaces use the same client record type, so the argument makes no difference.
uint32_t GfxDeviceClient::GetRenderSurfaceRecordSize(bool) const
{
    return sizeof(ClientRenderSurface);
}

RenderSurfaceBase* GfxDeviceClient::AllocRenderSurface(bool colorSurface)
{
    ClientRenderSurface* surface = NewClientSurfaceRecord(kMemGfxThread, colorSurface);
    if (!m_Serialize)
        surface->realSurface = m_RealDevice->AllocRenderSurface(colorSurface);
    else
    {
        // The caller gets its record at once, without waiting. realSurface is still null at this
        // point and is filled in by the worker, so later operations on the surface must go through
        // the stream, behind this command.
        Send(kGfxCmdAllocRenderSurface, static_cast<RenderSurfaceBase*>(surface), colorSurface);
        Submit();
    }
    return surface;
}

void GfxDeviceClient::DeallocRenderSurface(RenderSurfaceBase* surface)
{
    if (surface == nullptr)
        return;
    if (!m_Serialize)
    {
        // The real record goes first: RealSurfaceOf reads the client record to find it, so freeing
        // the client record earlier would lose the way to it.
        m_RealDevice->DeallocRenderSurface(RealSurfaceOf(surface));
        TEVRA_FREE(kMemGfxThread, surface);
        return;
    }
    // The worker frees the client record once it has freed the real one.
    SendSurface(kGfxCmdDeallocRenderSurface, surface);
}

bool GfxDeviceClient::CreateColorRenderSurfacePlatform(RenderSurfaceBase* surface, GraphicsFormat format)
{
    // Done on the calling thread in both modes and before the description is copied, so that
    // whatever this call stores in the surface is part of the copy that the worker or the real
    // record receives.
    m_RealDevice->CreateRenderSurfaceTextureID(surface);
    if (m_Serialize)
    {
        // The description travels by value next to the pointer. The worker creates the surface
        // from its state at this call, even if the caller changes the client record before the
        // command is reached.
        Send(kGfxCmdCreateColorRenderSurfacePlatform,
             GfxCreateSurfaceCommand{uint32_t(format), uint64_t(uintptr_t(surface)), *surface});
        Submit();
        // This means that the creation was queued, not that it succeeded. The result is only known
        // to the caller on the direct path below.
        return true;
    }
    ClientRenderSurface* client = AsClient(surface);
    PrepareRealRecord(client);
    const bool created = m_RealDevice->CreateColorRenderSurfacePlatform(client->realSurface, format);
    // Callers hold the client record and not the real one, so the failure has to be marked here to
    // be visible to them.
    if (!created)
        client->flags |= kSurfaceCreateFailed;
    return created;
}

bool GfxDeviceClient::CreateDepthRenderSurfacePlatform(RenderSurfaceBase* surface, int depthFormat)
{
    // The same order as for colour surfaces: the texture id first, then the copy of the
    // description, then the creation.
    m_RealDevice->CreateRenderSurfaceTextureID(surface);
    if (m_Serialize)
    {
        Send(kGfxCmdCreateDepthRenderSurfacePlatform,
             GfxCreateSurfaceCommand{uint32_t(depthFormat), uint64_t(uintptr_t(surface)), *surface});
        Submit();
        // As for colour surfaces, true only says that the command was queued; a failure on the
        // worker does not reach this return value.
        return true;
    }
    ClientRenderSurface* client = AsClient(surface);
    PrepareRealRecord(client);
    const bool created = m_RealDevice->CreateDepthRenderSurfacePlatform(client->realSurface, depthFormat);
    if (!created)
        client->flags |= kSurfaceCreateFailed;
    return created;
}

// The client record stays allocated and can be used for another creation; DeallocRenderSurface is
// what frees it.
void GfxDeviceClient::DestroyRenderSurfacePlatform(RenderSurfaceBase* surface)
{
    if (!m_Serialize)
        m_RealDevice->DestroyRenderSurfacePlatform(RealSurfaceOf(surface));
    else
        SendSurface(kGfxCmdDestroyRenderSurfacePlatform, surface);
}

void GfxDeviceClient::CopyRenderSurfaceDesc(RenderSurfaceBase* dst, const RenderSurfaceBase* src)
{
    ClientRenderSurface* to = AsClient(dst);
    const ClientRenderSurface* from = static_cast<const ClientRenderSurface*>(src);
    // The copy deliberately goes field group by field group and leaves realSurface out. Each
    // client record keeps its own real record; if two shared one, deallocating both would free it
    // twice.
    static_cast<RenderSurfaceBase&>(*to) = static_cast<const RenderSurfaceBase&>(*from);
    to->viewWord = from->viewWord;
    to->loadState = from->loadState;
    if (!m_Serialize)
        m_RealDevice->CopyRenderSurfaceDesc(to->realSurface, from->realSurface);
    else
    {
        Send(kGfxCmdCopyRenderSurfaceDesc, dst, src);
        Submit();
    }
}

// ---- surface options, contents and load states ---------------------------------------------

void GfxDeviceClient::SetRenderSurfaceColorOption(RenderSurfaceBase* surface, bool enable)
{
    if (!m_Serialize)
        m_RealDevice->SetRenderSurfaceColorOption(RealSurfaceOf(surface), enable);
    else
        Send(kGfxCmdSetRenderSurfaceColorOption, surface, enable);
}

void GfxDeviceClient::SetRenderSurfaceDepthOption(RenderSurfaceBase* surface, bool enable)
{
    if (!m_Serialize)
        m_RealDevice->SetRenderSurfaceDepthOption(RealSurfaceOf(surface), enable);
    else
        Send(kGfxCmdSetRenderSurfaceDepthOption, surface, enable);
}

void GfxDeviceClient::SetRenderSurfaceSampler(RenderSurfaceBase* surface, int filter, int anisotropy, bool wrap,
                                              float mipBias)
{
    if (!m_Serialize)
        m_RealDevice->SetRenderSurfaceSampler(RealSurfaceOf(surface), filter, anisotropy, wrap, mipBias);
    else
        Send(kGfxCmdSetRenderSurfaceSampler, surface, int32_t(filter), int32_t(anisotropy), wrap, mipBias);
}

void GfxDeviceClient::SetRenderDepthSurfaceSampler(RenderSurfaceBase* surface, bool compare, int filter, int anisotropy,
                                                   bool wrap, float mipBias)
{
    if (!m_Serialize)
        m_RealDevice->SetRenderDepthSurfaceSampler(RealSurfaceOf(surface), compare, filter, anisotropy, wrap, mipBias);
    else
        Send(kGfxCmdSetRenderDepthSurfaceSampler, surface, compare, int32_t(filter), int32_t(anisotropy), wrap,
             mipBias);
}

void GfxDeviceClient::SetRenderSurfaceUsage(RenderSurfaceBase* surface, uint32_t flags)
{
    if (!m_Serialize)
    {
        m_RealDevice->SetRenderSurfaceUsage(RealSurfaceOf(surface), flags);
        return;
    }
    // Value-initialised, so that a field not set below goes into the stream as zero.
    GfxSurfaceUsageCommand command{};
    command.surface = reinterpret_cast<uintptr_t>(surface);
    command.flags = flags;
    Send(kGfxCmdSetRenderSurfaceUsage, command);
}

void GfxDeviceClient::DiscardContents(RenderSurfaceBase*& surface)
{
    if (surface == nullptr)
        return;
    // The client's view of the surface changes at once, in both modes. The real record follows
    // either in the direct call or when the worker reaches the command.
    SetLoadState(surface, kClientSurfaceNothingPending);
    surface->loadAction = kLoadActionDontCare;
    if (!m_Serialize)
        m_RealDevice->DiscardContents(AsClient(surface)->realSurface);
    else
        SendSurface(kGfxCmdDiscardContents, surface);
}

// Works on the client records of the bound targets alone; no command is sent and the real device
// is not told.
void GfxDeviceClient::ResetActiveTargetsLoadState()
{
    SetBoundLoadStates(kClientSurfaceNothingPending, true, true);
}

void GfxDeviceClient::ResetSurfaceLoadState(RenderSurfaceBase* surface)
{
    SetLoadState(surface, kClientSurfaceNothingPending);
}

void GfxDeviceClient::AliasRenderSurfacePlatform(RenderSurfaceBase* surface, TextureID id)
{
    if (m_Serialize)
    {
        // As with creation, the description is sent by value, so the worker rebuilds the real
        // record from its state at this call and not from whatever the client record holds later.
        Send(kGfxCmdAliasRenderSurfacePlatform, GfxAliasSurfaceCommand{uint64_t(uintptr_t(surface)), id, 0, *surface});
        return;
    }
    ClientRenderSurface* client = AsClient(surface);
    PrepareRealRecord(client);
    m_RealDevice->AliasRenderSurfacePlatform(client->realSurface, id);
}

void GfxDeviceClient::ResolveColorSurface(RenderSurfaceBase* src, RenderSurfaceBase* dst)
{
    // Checked before the split between the two modes, so a missing surface is reported while the
    // caller is still on the stack and not later on the worker.
    FAIL_IF(src == nullptr || dst == nullptr, "ResolveColorSurface needs both surfaces");
    if (!m_Serialize)
        m_RealDevice->ResolveColorSurface(RealSurfaceOf(src), RealSurfaceOf(dst));
    else
    {
        Send(kGfxCmdResolveColorSurface, src, dst);
        Submit();
    }
}

void GfxDeviceClient::ResolveDepthSurface(RenderSurfaceBase* src, RenderSurfaceBase* dst)
{
    FAIL_IF(src == nullptr || dst == nullptr, "ResolveDepthSurface needs both surfaces");
    if (!m_Serialize)
        m_RealDevice->ResolveDepthSurface(RealSurfaceOf(src), RealSurfaceOf(dst));
    else
    {
        Send(kGfxCmdResolveDepthSurface, src, dst);
        Submit();
    }
}

void GfxDeviceClient::GenerateMips(RenderSurfaceBase* surface)
{
    if (!m_Serialize)
        m_RealDevice->GenerateMips(RealSurfaceOf(surface));
    else
        SendSurface(kGfxCmdGenerateMips, surface);
}

// ---- bound render targets ----------------------------------------------------------------

void GfxDeviceClient::SetRenderTargetsImpl(const GfxRenderTargetSetup& setup)
{
    // Limits the slot indexes used below to the size of the arrays, whatever count the caller
    // passes.
    const uint32_t count = std::min<uint32_t>(setup.colorCount, kMaxColorRenderTargets);
    // This has to run before the slots are overwritten below, since it compares the old bindings
    // with the new ones. A surface that stays in its slot is left unmarked.
    if (StatsTimerRuns())
    {
        // A surface that stops being bound while it holds contents is marked so.
        for (uint32_t i = 0; i < uint32_t(kMaxColorRenderTargets); ++i)
        {
            RenderSurfaceBase* old = m_ActiveColorSurfaces[i];
            if (old != nullptr && (i >= count || setup.color[i] != old) && AsClient(old)->loadState != 0)
                AsClient(old)->loadState = kClientSurfaceUnboundWithContents;
        }
        RenderSurfaceBase* oldDepth = m_ActiveDepthSurface;
        if (oldDepth != nullptr && setup.depth != oldDepth && AsClient(oldDepth)->loadState != 0)
            AsClient(oldDepth)->loadState = kClientSurfaceUnboundWithContents;
    }
    // Every slot is written, not just the first count. Going from four colours to two sets slots 2
    // and 3 to null, so no stale surface is found there later.
    for (uint32_t i = 0; i < uint32_t(kMaxColorRenderTargets); ++i)
        m_ActiveColorSurfaces[i] = i < count ? setup.color[i] : nullptr;
    m_ActiveDepthSurface = setup.depth;
    m_ActiveColorCount = static_cast<int>(setup.colorCount);

    RenderSurfaceBase* color0 = m_ActiveColorSurfaces[0];
    // A mismatch is only logged; the targets are bound all the same. The check reads client
    // records and skips the back buffer and setups without a colour or depth surface.
    if (color0 != nullptr && color0->backBuffer == 0 && setup.depth != nullptr &&
        (setup.depth->width != color0->width || setup.depth->height != color0->height))
        TEVRA_LOG_ERROR("Dimensions of color surface does not match dimensions of depth surface");

    if (m_Serialize)
    {
        Send(kGfxCmdSetRenderTargets, setup);
        Submit();
        return;
    }
    // The setup given keeps its client pointers, which the active slots also hold. The translation
    // to real records is done on a copy.
    GfxRenderTargetSetup real = setup;
    for (uint32_t i = 0; i < count; ++i)
        real.color[i] = BindableRealSurface(setup.color[i]);
    real.depth = BindableRealSurface(setup.depth);
    m_RealDevice->SetRenderTargets(real);
}

void GfxDeviceClient::BeginRenderPassImpl(const RenderPassSetup& setup)
{
    // The begin, next and end calls all test this same capability, so a pass that starts on the
    // default path also advances and ends there.
    if (!GetGraphicsCaps().hasNativeRenderPass)
    {
        DefaultBeginRenderPass(setup);
        return;
    }
    if (!m_Serialize)
    {
        // The pointers are replaced in a copy, because GetActiveRenderColorSurface and its depth
        // counterpart hand out the client's surfaces and not the real ones.
        RenderPassSetup real;
        real.subPasses = setup.subPasses;
        real.attachments = setup.attachments;
        real.depthAttachment = setup.depthAttachment;
        for (RenderPassSetup::Attachment& attachment : real.attachments)
            attachment.surface = BindableRealSurface(attachment.surface);
        m_RealDevice->BeginRenderPass(real);
        return;
    }
    // The depth index, the attachments and the sub-passes; the render thread links the
    // surfaces to their real records.
    m_Writer.WriteCommand(kGfxCmdBeginRenderPass);
    // The reader must take the values in this exact order. Each count comes before its array, so
    // that the reader knows how many elements follow. The elements are copied as raw bytes, so
    // their types must stay trivially copyable.
    m_Writer.WriteValue<int32_t>(setup.depthAttachment);
    m_Writer.WriteValue<uint32_t>(static_cast<uint32_t>(setup.attachments.size()));
    m_Writer.WriteArray(setup.attachments.data(), setup.attachments.size() * sizeof(RenderPassSetup::Attachment));
    m_Writer.WriteValue<uint32_t>(static_cast<uint32_t>(setup.subPasses.size()));
    m_Writer.WriteArray(setup.subPasses.data(), setup.subPasses.size() * sizeof(RenderPassSetup::SubPass));
    // Submitted once, after the last array, so the command is complete when it is handed over.
    Submit();
}

void GfxDeviceClient::NextSubPassImpl()
{
    if (!GetGraphicsCaps().hasNativeRenderPass)
        DefaultNextSubPass();
    else if (!m_Serialize)
        m_RealDevice->NextSubPass();
    else
    {
        Send(kGfxCmdNextSubPass);
        Submit();
    }
}

void GfxDeviceClient::EndRenderPassImpl()
{
    if (!GetGraphicsCaps().hasNativeRenderPass)
        DefaultEndRenderPass();
    else if (!m_Serialize)
        m_RealDevice->EndRenderPass();
    else
    {
        Send(kGfxCmdEndRenderPass);
        Submit();
    }
}

RenderSurfaceBase* GfxDeviceClient::GetActiveRenderColorSurface(int index) const
{
    // An index of -1 means that no sub-pass is running, and the plainly bound targets apply.
    if (GetCurrentSubPassIndex() != -1)
    {
        // Inside a render pass: the attachment the current sub-pass writes as that colour.
        const RenderPassSetup::SubPass& subPass = m_RenderPass.subPasses[size_t(GetCurrentSubPassIndex())];
        if (index < 0 || index >= subPass.colorCount)
            return nullptr;
        // Two lookups: the sub-pass names an attachment, and the attachment holds the surface.
        // With colors {2, 0}, index 1 gives attachment 0.
        return m_RenderPass.attachments[size_t(subPass.colors[index])].surface;
    }
    if (index < 0 || index >= kMaxColorRenderTargets)
        return nullptr;
    return m_ActiveColorSurfaces[index];
}

RenderSurfaceBase* GfxDeviceClient::GetActiveRenderDepthSurface() const
{
    // The depth attachment belongs to the whole pass, so each of its sub-passes gets the same
    // answer. A negative index means the pass has no depth.
    if (GetCurrentSubPassIndex() != -1)
        return m_RenderPass.depthAttachment >= 0
                   ? m_RenderPass.attachments[size_t(m_RenderPass.depthAttachment)].surface
                   : nullptr;
    return m_ActiveDepthSurface;
}

int GfxDeviceClient::GetActiveRenderTargetCount() const
{
    if (GetCurrentSubPassIndex() != -1)
        return m_RenderPass.subPasses[size_t(GetCurrentSubPassIndex())].colorCount;
    return m_ActiveColorCount;
}

int GfxDeviceClient::ActiveRenderTargetSize(bool width) const
{
    const RenderSurfaceBase* color = m_ActiveColorSurfaces[0];
    if (color == nullptr)
        return 0;
    int size = width ? color->width : color->height;
    // Only the size cache changes: the answer is the same as a read of the real record.
    if (size == 0)
        size = const_cast<GfxDeviceClient*>(this)->RealTargetSize(color, width);
    // Surfaces without dynamic scaling report their full size. The others are scaled and rounded
    // up: a height of 1081 at a scale of 0.5 is 540.5 and is reported as 541.
    if ((color->flags & kSurfaceCreateDynamicScale) == 0)
        return size;
    const SurfaceScaleManager& scales = SurfaceScaleManager::Get();
    return static_cast<int>(std::ceil((width ? scales.GetWidthScale() : scales.GetHeightScale()) * float(size)));
}

int GfxDeviceClient::RealTargetSize(const RenderSurfaceBase* surface, bool width)
{
    auto sizeOf = [width](const RenderSurfaceBase* real)
    { return real != nullptr ? (width ? real->width : real->height) : 0; };
    // Without a render thread, or while this thread holds the device, nothing else touches it.
    if (!m_Threaded || !m_Serialize)
        return sizeOf(RealSurfaceOf(surface));
    // The render thread describes the real records and re-points the back-buffer records as it
    // carries out the commands before this query: they are read once it has caught up and given
    // the device up.
    if (surface != m_BackBufferProxies[0])
        return WithRealDevice([&](GfxDevice&) { return sizeOf(RealSurfaceOf(surface)); });
    // Width and height are read in a single hand-over of the device, so asking for the height
    // after the width does not make this thread wait again.
    if (!m_BackBufferSizeKnown)
    {
        WithRealDevice(
            [&](GfxDevice&)
            {
                const RenderSurfaceBase* real = RealSurfaceOf(surface);
                m_BackBufferSize[0] = real != nullptr ? real->width : 0;
                m_BackBufferSize[1] = real != nullptr ? real->height : 0;
            });
        m_BackBufferSizeKnown = true;
    }
    return m_BackBufferSize[width ? 0 : 1];
}

// ---- textures ----------------------------------------------------------------------------

TextureID GfxDeviceClient::AllocTextureID()
{
    // Goes straight to the real device even while the render thread is running, so the id is
    // available at once. The real device must therefore allow ids to be handed out from this
    // thread at any time.
    return m_RealDevice->AllocTextureID();
}

void GfxDeviceClient::CreateRenderSurfaceTextureID(RenderSurfaceBase* surface)
{
    m_RealDevice->CreateRenderSurfaceTextureID(surface);
}

void GfxDeviceClient::FreeTextureID(TextureID id)
{
    // The id is given back immediately and not in stream order, unlike DeleteTexture, which can be
    // queued.
    m_RealDevice->FreeTextureID(id);
}

void GfxDeviceClient::RegisterNativeTexture(TextureID id, void* nativeTexture, int kind)
{
    // The command id and the member function must name the same operation with the same arguments,
    // since the mode decides which of them is used.
    SubmitOrForward(kGfxCmdRegisterNativeTexture, &GfxDevice::RegisterNativeTexture, id, nativeTexture, kind);
}

void GfxDeviceClient::UnregisterNativeTexture(TextureID id)
{
    SubmitOrForward(kGfxCmdUnregisterNativeTexture, &GfxDevice::UnregisterNativeTexture, id);
}

void GfxDeviceClient::ReplaceTexture(void* context, TextureID dst, TextureID src)
{
    WithRealDevice([&](GfxDevice& real) { real.ReplaceTexture(context, dst, src); });
}

bool GfxDeviceClient::AsyncUploadBegin(TextureID id, int dimension, int width, int height, int mipCount, void** record)
{
    // The caller needs the return value, and the record pointer is its own memory, so this cannot
    // simply be queued. The other asynchronous upload calls take the same route to the real
    // device.
    return WithRealDevice([&](GfxDevice& real)
                          { return real.AsyncUploadBegin(id, dimension, width, height, mipCount, record); });
}

void* GfxDeviceClient::AsyncUploadCreate(TextureID id, GraphicsFormat format, int width, int height, int mipCount,
                                         uint32_t flags)
{
    return WithRealDevice([&](GfxDevice& real)
                          { return real.AsyncUploadCreate(id, format, width, height, mipCount, flags); });
}

int GfxDeviceClient::AsyncUploadGetBuffer(void* upload, void** buffer)
{
    return WithRealDevice([&](GfxDevice& real) { return real.AsyncUploadGetBuffer(upload, buffer); });
}

void GfxDeviceClient::AsyncUploadRelease(void* upload)
{
    WithRealDevice([&](GfxDevice& real) { real.AsyncUploadRelease(upload); });
}

void GfxDeviceClient::AsyncUploadFinish(void** upload)
{
    WithRealDevice([&](GfxDevice& real) { real.AsyncUploadFinish(upload); });
}

void GfxDeviceClient::AsyncUploadCommit(void* upload)
{
    WithRealDevice([&](GfxDevice& real) { real.AsyncUploadCommit(upload); });
}

// Texture data is always copied into the stream: upload flags do not promise that the caller
// keeps its memory until the render thread has used it.
void GfxDeviceClient::SendUpload(GfxCommand id, const void* record, uint32_t recordSize, const void* data,
                                 uint64_t size)
{
    // The contents are uploaded once: a display list cannot upload them again at each call.
    MarkRecordFailed();
    // The order is fixed: the command, the record, then the texture bytes. The record is copied as
    // raw memory, so the reader must use the same struct layout.
    m_Writer.WriteCommand(id);
    if (void* p = m_Writer.Reserve(recordSize, 4))
        memcpy(p, record, recordSize);
    m_Writer.WriteBufferData(data, size, false);
}

void GfxDeviceClient::UploadTexture2D(TextureID id, int dimension, const uint8_t* data, int dataSize, int width,
                                      int height, GraphicsFormat format, int mipCount, uint32_t flags)
{
    if (!m_Serialize)
    {
        m_RealDevice->UploadTexture2D(id, dimension, data, dataSize, width, height, format, mipCount, flags);
        return;
    }
    const GfxUploadTexture2DCommand r = {id, dimension, dataSize, width, height, uint32_t(format), mipCount, flags, 0};
    // A negative size is clamped to 0 before it is widened. Without that, -1 would become
    // 18446744073709551615 bytes.
    SendUpload(kGfxCmdUploadTexture2D, &r, sizeof(r), data, uint64_t(std::max(dataSize, 0)));
}

void GfxDeviceClient::UploadTextureSubData2D(TextureID id, const uint8_t* data, int dataSize, int mip, int x, int y,
                                             int width, int height, GraphicsFormat format, uint32_t uploadFlags)
{
    if (!m_Serialize)
    {
        m_RealDevice->UploadTextureSubData2D(id, data, dataSize, mip, x, y, width, height, format, uploadFlags);
        return;
    }
    const GfxUploadTextureSubData2DCommand r = {id, dataSize, mip, x, y, width, height, uint32_t(format), uploadFlags};
    SendUpload(kGfxCmdUploadTextureSubData2D, &r, sizeof(r), data, uint64_t(std::max(dataSize, 0)));
}

void GfxDeviceClient::UploadTextureCube(TextureID id, const uint8_t* data, int dataSize, int faceDataSize, int size,
                                        GraphicsFormat format, int mipCount, uint32_t flags)
{
    if (!m_Serialize)
    {
        m_RealDevice->UploadTextureCube(id, data, dataSize, faceDataSize, size, format, mipCount, flags);
        return;
    }
    // Cube, 3D and array uploads share this record, and the meaning of its four integers depends
    // on the command. Here they are the face size and the edge; for 3D they are width, height and
    // depth.
    const GfxUploadTextureCommand r = {id, dataSize, {faceDataSize, size, 0, 0}, uint32_t(format), mipCount, flags};
    SendUpload(kGfxCmdUploadTextureCube, &r, sizeof(r), data, uint64_t(std::max(dataSize, 0)));
}

void GfxDeviceClient::UploadTexture3D(TextureID id, const uint8_t* data, int dataSize, int width, int height, int depth,
                                      GraphicsFormat format, int mipCount, uint32_t flags)
{
    if (!m_Serialize)
    {
        m_RealDevice->UploadTexture3D(id, data, dataSize, width, height, depth, format, mipCount, flags);
        return;
    }
    const GfxUploadTextureCommand r = {id, dataSize, {width, height, depth, 0}, uint32_t(format), mipCount, flags};
    SendUpload(kGfxCmdUploadTexture3D, &r, sizeof(r), data, uint64_t(std::max(dataSize, 0)));
}

void GfxDeviceClient::DeleteTexture(TextureID id)
{
    // Jobs still reading the texture finish before it goes.
    GfxDeviceFrameSyncCleanup();
    SubmitOrForward(kGfxCmdDeleteTexture, &GfxDevice::DeleteTexture, id);
}

void GfxDeviceClient::UploadTexture2DArray(TextureID id, const uint8_t* data, int dataSize, int width, int height,
                                           int depth, GraphicsFormat format, int mipCount, uint32_t flags)
{
    if (!m_Serialize)
    {
        m_RealDevice->UploadTexture2DArray(id, data, dataSize, width, height, depth, format, mipCount, flags);
        return;
    }
    // dataSize is one slice; the data holds all of them.
    const uint64_t bytes = Texture2DArrayUploadBytes(dataSize, depth);
    // The total must fit in 32 bits. With slices of 67108864 bytes, 63 slices make 4227858432
    // bytes and pass, while 64 make 4294967296, one more than the limit allows.
    FAIL_IF(bytes > UINT32_MAX, "UploadTexture2DArray: %llu bytes of slices refused", (unsigned long long)bytes);
    // The record still holds the size of one slice; only the data that follows it has the total
    // length.
    const GfxUploadTextureCommand r = {id, dataSize, {width, height, depth, 0}, uint32_t(format), mipCount, flags};
    SendUpload(kGfxCmdUploadTexture2DArray, &r, sizeof(r), data, bytes);
}

void GfxDeviceClient::UploadTextureCubeArray(TextureID id, const uint8_t* data, int dataSize, int faceDataSize,
                                             int size, int count, GraphicsFormat format, int mipCount, uint32_t flags)
{
    if (!m_Serialize)
    {
        m_RealDevice->UploadTextureCubeArray(id, data, dataSize, faceDataSize, size, count, format, mipCount, flags);
        return;
    }
    // faceDataSize is one face; the data holds six of them per cube.
    const uint64_t bytes = TextureCubeArrayUploadBytes(faceDataSize, count);
    // With faces of 1048576 bytes a cube takes 6291456. That allows 682 cubes, while 683 exceed
    // the 32-bit limit and are refused.
    FAIL_IF(bytes > UINT32_MAX, "UploadTextureCubeArray: %llu bytes of faces refused", (unsigned long long)bytes);
    const GfxUploadTextureCommand r = {id, dataSize, {faceDataSize, size, count, 0}, uint32_t(format), mipCount, flags};
    SendUpload(kGfxCmdUploadTextureCubeArray, &r, sizeof(r), data, bytes);
}

void GfxDeviceClient::CopyTexture(TextureID src, TextureID dst)
{
    // Like an upload, a copy marks a display list that is being recorded as failed. The mark is
    // set only when the copy goes through the command stream.
    if (m_Serialize)
        MarkRecordFailed();
    SubmitOrForward(kGfxCmdCopyTexture, &GfxDevice::CopyTexture, src, dst);
}

void GfxDeviceClient::CopyTextureRegion(TextureID src, int srcElement, int srcMip, int srcMipCount, TextureID dst,
                                        int dstElement, int dstMip)
{
    if (m_Serialize)
        MarkRecordFailed();
    SubmitOrForward(kGfxCmdCopyTextureRegion, &GfxDevice::CopyTextureRegion, src, srcElement, srcMip, srcMipCount, dst,
                    dstElement, dstMip);
}

void GfxDeviceClient::CopyTextureRect(TextureID src, int srcElement, int srcMip, int x, int y, int width, int height,
                                      TextureID dst, int dstElement, int dstMip, int dstX, int dstY)
{
    if (m_Serialize)
        MarkRecordFailed();
    SubmitOrForward(kGfxCmdCopyTextureRect, &GfxDevice::CopyTextureRect, src, srcElement, srcMip, x, y, width, height,
                    dst, dstElement, dstMip, dstX, dstY);
}

void GfxDeviceClient::UpdateExternalTexture(TextureID id, uint32_t value1, uint32_t value2, uint32_t value3,
                                            const void* data, uint32_t dataSize, uint32_t value4)
{
    if (!m_Serialize)
    {
        m_RealDevice->UpdateExternalTexture(id, value1, value2, value3, data, dataSize, value4);
        return;
    }
    MarkRecordFailed();
    // The size in the record tells the reader whether bytes follow. Null data with a dataSize of
    // 256 is sent as size 0 with no bytes, so the two always agree.
    const uint32_t size = data != nullptr ? dataSize : 0;
    Send(kGfxCmdUpdateExternalTexture, GfxUpdateExternalTextureCommand{id, value1, value2, value3, size, value4});
    if (size > 0)
        m_Writer.WriteBufferData(data, size, false);
    Submit();
}

uint64_t GfxDeviceClient::CreateExternalTexture(TextureID id, int format, int flags, int width, int height)
{
    // The texture is made now, once: a display list cannot make it again at each call.
    if (m_RecordingDepth > 0)
        MarkRecordFailed();
    if (ForwardsSynchronous())
        return m_RealDevice->CreateExternalTexture(id, format, flags, width, height);
    // 1 x 1 unless the real device answers otherwise.
    MainRingScope ring(*this);
    // Both 32-bit halves hold 1, which makes 4294967297. The caller gets this value if the worker
    // leaves the result untouched.
    uint64_t result = (uint64_t(1) << 32) | 1u;
    Send(kGfxCmdCreateExternalTexture,
         GfxCreateExternalTextureCommand{id, format, flags, width, height, uint64_t(uintptr_t(&result))});
    // The command carries the address of the local result, so this thread has to wait here. With a
    // plain Submit the worker could write into a stack frame that has already been left.
    SubmitAndWait();
    return result;
}
