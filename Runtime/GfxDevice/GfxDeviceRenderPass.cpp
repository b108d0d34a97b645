// The device base's render passes: validation, and the emulation that runs each sub-pass as a
// render-target change with the loads, stores and clears the pass needs, then resolves.
#include <algorithm>
#include "Runtime/GfxDevice/GfxDeviceInterface.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPassContext.h"

namespace
{
// First use of an attachment that no sub-pass writes: later than any sub-pass.
constexpr int kNeverUsed = 0x7FFFFFF;

// Gathers, over the whole pass, the sub-pass indices that write one attachment. The defaults are
// chosen for min and max: the first write at sub-pass i turns first into i, and last can only grow
// from 0.
struct AttachmentUse
{
    int first = kNeverUsed;
    int last = 0;
    // Holds for the whole pass, without saying which sub-pass does the reading.
    bool readAsInput = false;
};

// A clear or don't-care may take effect only where the attachment is first written; later it would
// throw away what earlier sub-passes drew. With Clear and writes in sub-passes 0 and 2, sub-pass 0
// keeps Clear, while sub-pass 2 gets Load because 0 < 2.
uint8_t PlanLoad(int loadAction, const AttachmentUse& use, int subPass)
{
    if ((loadAction == kLoadActionClear || loadAction == kLoadActionDontCare) && use.first < subPass)
        return kLoadActionLoad;
    return static_cast<uint8_t>(loadAction);
}

uint8_t PlanStore(int storeAction, const AttachmentUse& use, int subPass)
{
    // A resolve happens once, when the pass ends; until then the samples are kept.
    if (storeAction == kStoreActionResolve || storeAction == kStoreActionStoreAndResolve)
        return kStoreActionStore;
    // Contents may be dropped only after the last write, and only if no sub-pass reads them as
    // input. With last = 2, a DontCare becomes Store in sub-passes 0 and 1 and stays DontCare in
    // 2.
    if (storeAction == kStoreActionDontCare && (use.last > subPass || use.readAsInput))
        return kStoreActionStore;
    return static_cast<uint8_t>(storeAction);
}
} // namespace

// Checks everything the later steps index or dereference without checking again: surfaces,
// attachment indices and per-sub-pass counts. It stops at the first problem, logs it and returns
// false.
bool GfxDevice::ValidateRenderPassSetup(const RenderPassSetup& setup) const
{
    if (setup.attachments.empty())
    {
        TEVRA_LOG_ERROR("BeginRenderPass: No attachments specified");
        return false;
    }
    if (setup.subPasses.empty())
    {
        TEVRA_LOG_ERROR("BeginRenderPass: No subpasses specified");
        return false;
    }
    int width = 0, height = 0, samples = 0;
    for (size_t i = 0; i < setup.attachments.size(); ++i)
    {
        const RenderSurfaceBase* surface = setup.attachments[i].surface;
        if (surface == nullptr)
        {
            TEVRA_LOG_ERROR("BeginRenderPass: Attachment surface == NULL");
            return false;
        }
        // The reference size and sample count come from the first surface whose width and height
        // are both non-zero; surfaces without a size are skipped by the comparison. For 0x0,
        // 1920x1080, 1280x720, the second becomes the reference and the third is rejected.
        if (i == 0 || width == 0 || height == 0)
        {
            width = surface->width;
            height = surface->height;
            samples = surface->samples;
            continue;
        }
        if (surface->width != 0 && surface->height != 0)
        {
            if (surface->width != width || surface->height != height)
            {
                TEVRA_LOG_ERROR(
                    "BeginRenderPass: Attachment resolutions must match: (%dx%d) vs (%dx%d) in attachment %d", width,
                    height, surface->width, surface->height, static_cast<int>(i));
                return false;
            }
            if (surface->samples != samples)
            {
                TEVRA_LOG_ERROR("BeginRenderPass: Attachment AA sample counts must match");
                return false;
            }
        }
    }
    const int attachmentCount = static_cast<int>(setup.attachments.size());
    // A negative index passes, as it means the pass has no depth attachment. This range check must
    // come before the surface lookup below.
    if (setup.depthAttachment >= attachmentCount)
    {
        TEVRA_LOG_ERROR("BeginRenderPass: Attachment index %d out of range", setup.depthAttachment);
        return false;
    }
    if (setup.depthAttachment >= 0 && setup.attachments[setup.depthAttachment].surface->colorSurface != 0)
    {
        TEVRA_LOG_ERROR("BeginRenderPass: Cannot use color surface as depth attachment");
        return false;
    }
    for (const RenderPassSetup::SubPass& subPass : setup.subPasses)
    {
        // The counts are bounded before the loop below uses them to index the colour and input
        // arrays.
        if (subPass.colorCount < 0 || subPass.colorCount > kMaxColorRenderTargets || subPass.inputCount < 0 ||
            subPass.inputCount > kMaxColorRenderTargets)
        {
            TEVRA_LOG_ERROR("BeginRenderPass: Too many attachments in a subpass");
            return false;
        }
        // One loop covers both lists, colours first: with colorCount 2, c = 3 reads inputs[1].
        // Inputs get only the range check, so a depth surface may be read as input but not written
        // as colour.
        for (int c = 0; c < subPass.colorCount + subPass.inputCount; ++c)
        {
            const int index = c < subPass.colorCount ? subPass.colors[c] : subPass.inputs[c - subPass.colorCount];
            if (index < 0 || index >= attachmentCount)
            {
                TEVRA_LOG_ERROR("BeginRenderPass: Attachment index %d out of range", index);
                return false;
            }
            if (c < subPass.colorCount && setup.attachments[index].surface->colorSurface == 0)
            {
                TEVRA_LOG_ERROR("BeginRenderPass: Cannot use depth surface as color attachment");
                return false;
            }
        }
    }
    return true;
}

// A rejected setup returns before anything changes, so the stored pass and m_CurrentSubPass keep
// their values.
void GfxDevice::BeginRenderPass(const RenderPassSetup& setup)
{
    if (!ValidateRenderPassSetup(setup))
        return;
    // The pass is copied because later sub-passes and the end of the pass read it after this call
    // has returned. Copying is skipped when the caller hands in the stored pass itself.
    if (&setup != &m_RenderPass)
    {
        m_RenderPass.subPasses = setup.subPasses;
        m_RenderPass.attachments = setup.attachments;
        m_RenderPass.depthAttachment = setup.depthAttachment;
    }
    // Must be set before the implementation runs: DefaultBeginRenderPass starts the first sub-pass
    // itself, and DefaultNextSubPass picks its sub-pass by this index.
    m_CurrentSubPass = 0;
    BeginRenderPassImpl(m_RenderPass);
}

void GfxDevice::NextSubPass()
{
    // A negative index means that no pass is open.
    if (m_CurrentSubPass < 0)
    {
        TEVRA_LOG_ERROR("NextSubPass: Not inside a renderpass");
        return;
    }
    // The index also advances on a call past the end. With two sub-passes, the second call makes
    // it 2, starts nothing and logs; EndRenderPass still closes the pass, since it only refuses a
    // negative index.
    ++m_CurrentSubPass;
    if (m_CurrentSubPass < static_cast<int>(m_RenderPass.subPasses.size()))
        NextSubPassImpl();
    else
        TEVRA_LOG_ERROR("NextSubPass: Already at the last subpass");
}

void GfxDevice::EndRenderPass()
{
    if (m_CurrentSubPass < 0)
    {
        TEVRA_LOG_ERROR("EndRenderPass: Not inside a renderpass");
        return;
    }
    EndRenderPassImpl();
    // Reset only after the implementation has finished, so the pass still counts as open while it
    // resolves.
    m_CurrentSubPass = -1;
}

// Plans all sub-passes before the first one starts, because whether contents can be dropped
// depends on later sub-passes. The setup must match m_RenderPass, from which DefaultNextSubPass
// takes the surfaces that go with these plans.
void GfxDevice::DefaultBeginRenderPass(const RenderPassSetup& setup)
{
    const int subPassCount = static_cast<int>(setup.subPasses.size());
    dynamic_array<AttachmentUse> uses(setup.attachments.size(), AttachmentUse(), kMemTempAlloc);
    // Depth is bound in every sub-pass, so its use spans the whole pass. With three sub-passes and
    // Clear, it is cleared in 0 and loaded in 1 and 2.
    if (setup.depthAttachment >= 0)
    {
        uses[setup.depthAttachment].first = 0;
        uses[setup.depthAttachment].last = subPassCount - 1;
    }
    for (int i = 0; i < subPassCount; ++i)
    {
        const RenderPassSetup::SubPass& subPass = setup.subPasses[i];
        for (int k = 0; k < subPass.inputCount; ++k)
            uses[subPass.inputs[k]].readAsInput = true;
        for (int c = 0; c < subPass.colorCount; ++c)
        {
            AttachmentUse& use = uses[subPass.colors[c]];
            use.first = std::min(use.first, i);
            use.last = std::max(use.last, i);
        }
    }
    // Entries start out uninitialised and only the first colorCount colour slots are filled below,
    // so readers must stay within that count.
    m_SubPassPlans.resize_uninitialized(static_cast<size_t>(subPassCount));
    for (int i = 0; i < subPassCount; ++i)
    {
        const RenderPassSetup::SubPass& subPass = setup.subPasses[i];
        SubPassPlan& plan = m_SubPassPlans[i];
        for (int c = 0; c < subPass.colorCount; ++c)
        {
            const RenderPassSetup::Attachment& attachment = setup.attachments[subPass.colors[c]];
            plan.colorLoad[c] = PlanLoad(attachment.loadAction, uses[subPass.colors[c]], i);
            plan.colorStore[c] = PlanStore(attachment.storeAction, uses[subPass.colors[c]], i);
        }
        // Placeholders for a pass without depth; DefaultNextSubPass ignores them in that case.
        plan.depthLoad = kLoadActionLoad;
        plan.depthStore = kStoreActionStore;
        if (setup.depthAttachment >= 0)
        {
            const RenderPassSetup::Attachment& depth = setup.attachments[setup.depthAttachment];
            plan.depthLoad = PlanLoad(depth.loadAction, uses[setup.depthAttachment], i);
            plan.depthStore = PlanStore(depth.storeAction, uses[setup.depthAttachment], i);
        }
    }
    // Sub-pass 0 starts by the same route as the later ones, which needs the plans to be complete
    // here.
    NextSubPassImpl();
}

namespace
{
// Shaders read a sub-pass's input attachments k as the global textures "_TevraFBInput<k>".
int32_t FramebufferInputName(int k)
{
    // k must be below kMaxColorRenderTargets. If that limit grows, names must be added, or the
    // extra entries are null.
    static const char* const kNames[kMaxColorRenderTargets] = {
        "_TevraFBInput0", "_TevraFBInput1", "_TevraFBInput2", "_TevraFBInput3",
        "_TevraFBInput4", "_TevraFBInput5", "_TevraFBInput6", "_TevraFBInput7",
    };
    return FastPropertyName::FromName(kNames[k]).index;
}
} // namespace

// Binds the targets of the current sub-pass with their planned actions, clears where the plan says
// so, then publishes the input attachments as global textures.
void GfxDevice::DefaultNextSubPass()
{
    const RenderPassSetup::SubPass& subPass = m_RenderPass.subPasses[m_CurrentSubPass];
    const SubPassPlan& plan = m_SubPassPlans[m_CurrentSubPass];
    GfxRenderTargetSetup setup;
    setup.flags = kRenderTargetFromPassEmulation;
    setup.colorCount = static_cast<uint32_t>(subPass.colorCount);
    uint32_t clearFlags = 0;
    ColorRGBAf clearColor(0.0f, 0.0f, 0.0f, 0.0f);
    for (int c = 0; c < subPass.colorCount; ++c)
    {
        const RenderPassSetup::Attachment& attachment = m_RenderPass.attachments[subPass.colors[c]];
        setup.color[c] = attachment.surface;
        setup.colorLoadAction[c] = plan.colorLoad[c];
        setup.colorStoreAction[c] = plan.colorStore[c];
        // Mip level, face and slice exist once per target setup, so the first colour attachment
        // supplies them; a sub-pass without colours keeps the defaults of the setup.
        if (c == 0)
        {
            setup.mipLevel = attachment.MipLevel();
            setup.cubeFace = attachment.CubeFace();
            setup.depthSlice = attachment.DepthSlice();
        }
        if (plan.colorLoad[c] == kLoadActionClear)
        {
            memcpy(&clearColor, attachment.clearValue, sizeof(clearColor));
            clearFlags |= kGfxClearColor;
        }
    }
    float clearDepth = 1.0f;
    uint32_t clearStencil = 0;
    if (m_RenderPass.depthAttachment >= 0)
    {
        const RenderPassSetup::Attachment& depth = m_RenderPass.attachments[m_RenderPass.depthAttachment];
        setup.depth = depth.surface;
        setup.depthLoadAction = plan.depthLoad;
        setup.depthStoreAction = plan.depthStore;
        if (plan.depthLoad == kLoadActionClear)
        {
            clearDepth = depth.ClearDepth();
            clearStencil = depth.ClearStencil();
            clearFlags |= kGfxClearDepth | kGfxClearStencil;
        }
        if (subPass.readOnlyDepth)
            setup.flags |= kRenderTargetReadOnlyDepth;
    }
    // Targets are set before the clear, because Clear takes no target and acts on what is bound.
    SetRenderTargets(setup);
    if (clearFlags != 0)
        Clear(clearFlags, &clearColor, clearDepth, clearStencil);

    ShaderPassContext* context = GetGlobalShaderPassContextPtr();
    if (context == nullptr)
        return;
    for (int k = 0; k < subPass.inputCount && k < kMaxColorRenderTargets; ++k)
    {
        // Reading the surface as a texture relies on PlanStore having kept the contents of
        // attachments used as input.
        const RenderSurfaceBase* input = m_RenderPass.attachments[subPass.inputs[k]].surface;
        context->properties.SetTextureByID(FramebufferInputName(k), input->textureID,
                                           static_cast<int>(input->dimension), 0);
    }
}

// Performs the resolves that PlanStore postponed by turning both resolve actions into Store. An
// attachment that can't be resolved is logged and skipped, so the remaining ones are still
// handled.
void GfxDevice::DefaultEndRenderPass()
{
    for (const RenderPassSetup::Attachment& attachment : m_RenderPass.attachments)
    {
        if (attachment.storeAction != kStoreActionResolve && attachment.storeAction != kStoreActionStoreAndResolve)
            continue;
        RenderSurfaceBase* surface = attachment.surface;
        if (surface->resolveSurface == nullptr)
        {
            TEVRA_LOG_ERROR("Error: Attempting to resolve render surface with no resolve target specified.");
            continue;
        }
        if (surface->samples <= 1)
        {
            TEVRA_LOG_ERROR("Error: Attempting to resolve a render surface that isn't antialiased.");
            continue;
        }
        if (surface->colorSurface != 0)
            ResolveColorSurface(surface, surface->resolveSurface);
        else
            ResolveDepthSurface(surface, surface->resolveSurface);
    }
}
