/*
 * Runs the chain of full-screen image filters over a camera's picture and provides the blit that
 * the chain, texture conversion and custom render textures share. AddImageFilter keeps two ordered
 * lists, and DoRender passes the picture from filter to filter through pooled temporaries. Blit
 * picks a built-in material to suit its textures and hands over to BlitMaterial, which saves the
 * device state, draws a quad for each pass and restores the state. A null render texture stands
 * for the back buffer. Temporaries come from the render buffer pool and have to be given back to
 * it.
 */
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Camera/ImageFilterTextureConversion.h"
#include <algorithm>
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraStack.h"
#include "Runtime/Camera/BuiltinShaderMaterial.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/GfxDevice/GfxDeviceInterface.h"
#include "Runtime/Graphics/RenderTextures/CustomRenderTextureManager.h"
#include "Runtime/Graphics/RenderTextures/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTextures/RenderTexture.h"
#include "Runtime/Graphics/Textures/TextureBindingInfo.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Profiler/ProfilerMarker.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderImpl/ShaderImpl.h"
#include "Runtime/Shaders/ShaderImpl/SubShader.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Utilities/StaticCallbackNode.h"

namespace
{
ProfilerMarker s_ImageFiltersChainMarker(kProfilerCategoryRender, "Camera.ImageEffects");
ProfilerMarker s_ImageFiltersBlitMarker(kProfilerCategoryRender, "Graphics.Blit");

// Hidden, not saved, not unloaded.
constexpr uint32_t kImageFiltersMaterialHideFlags = 61;

// The order is bound to the kBlitMaterial constants: GetBlitMaterial uses one index for both this
// table and the material slots below.
const char* const kImageFiltersBlitShaderNames[kBlitMaterialCount] = {
    "Hidden/BlitCopy",
    "Hidden/VR/BlitTexArraySlice",
    "Hidden/BlitCopyDepth",
    "Hidden/ConvertTexture",
    "Hidden/BlitToDepth",
    "Hidden/BlitToDepth_MSAA",
    "Hidden/VR/BlitTexArraySliceToDepth",
    "Hidden/VR/BlitTexArraySliceToDepth_MSAA",
    "Hidden/VR/BlitFromTex2DToTexArraySlice",
};

PPtr<Material> s_ImageFiltersBlitMaterials[kBlitMaterialCount];

// Position of the filter's behaviour among its game object's components, used as the sort key. A
// filter with no behaviour or game object gets -1 and so sorts ahead of those with an index of 0
// or more.
int ImageFiltersComponentIndex(const ImageFilter& filter)
{
    const GameObject* gameObject = filter.behaviour != nullptr ? filter.behaviour->GetGameObjectPtr() : nullptr;
    return gameObject != nullptr ? gameObject->GetComponentIndex(filter.behaviour) : -1;
}

// Kind and command buffer use are left out of the comparison, so adding a filter again with either
// of them changed replaces the old entry.
bool ImageFiltersSameFilter(const ImageFilter& a, const ImageFilter& b)
{
    return a.behaviour == b.behaviour && a.callback == b.callback;
}

int ImageFiltersRemoveFrom(dynamic_array<ImageFilter>& filters, const ImageFilter& filter)
{
    int removedWithCommandBuffers = 0;
    // Walks from the end, so that an erase moves only entries already visited.
    for (size_t i = filters.size(); i-- > 0;)
    {
        if (!ImageFiltersSameFilter(filters[i], filter))
            continue;
        // Counts by the flag stored in the list, not by the argument's, so the total drops by
        // exactly what adding the entry put on.
        removedWithCommandBuffers += filters[i].usesCommandBuffer ? 1 : 0;
        filters.erase(filters.begin() + ptrdiff_t(i));
    }
    return removedWithCommandBuffers;
}

CameraStackRenderingState* ImageFiltersCurrentStack()
{
    RenderManager* manager = GetRenderManagerPtr();
    return manager != nullptr ? manager->GetCurrentCameraStack() : nullptr;
}

bool ImageFiltersIsFloatFormat(GraphicsFormat format)
{
    return IsIEEE754Format(format) || IsFloat32Format(format) || IsHalfFormat(format);
}

// A target about to be drawn into: its surfaces exist (null is the back buffer).
void ImageFiltersPrepareTarget(RenderTexture* target)
{
    if (target != nullptr)
        RenderTexture::EnsureCreated(target);
}

// Accepts null, because the back buffer never came from the pool.
void ImageFiltersRelease(RenderTexture* texture)
{
    if (texture == nullptr)
        return;
    if (RenderBufferManager* pool = GetRenderBufferManagerPtr())
        pool->ReleaseTempBuffer(texture);
}

// Creates the target's surfaces before the callback draws into it. A filter without a callback
// leaves the target's content as it was.
void ImageFiltersRun(const ImageFilter& filter, RenderTexture* source, RenderTexture* target)
{
    if (IsGfxDevice())
        GetGfxDevice().BeginProfileEvent(&s_ImageFiltersChainMarker);
    ImageFiltersPrepareTarget(target);
    if (filter.callback != nullptr)
        filter.callback(filter.behaviour, source, target);
    if (IsGfxDevice())
        GetGfxDevice().EndProfileEvent(&s_ImageFiltersChainMarker);
}

bool ImageFiltersIsArray(const RenderTexture* texture)
{
    return texture != nullptr && texture->GetDimension() == 5;
}

// The screen quad over the unit square at depth 0.1, V swapped when flipping.
void ImageFiltersDrawQuad(GfxDevice& device, const Rectf& uv, bool flip)
{
    // With uv covering 0..1 and flip set, v0 is 1 and v1 is 0, so the bottom edge of the quad
    // samples the top of the texture.
    const float v0 = flip ? uv.GetYMax() : uv.y;
    const float v1 = flip ? uv.y : uv.GetYMax();
    device.ImmediateBegin(kPrimitiveQuads, 0);
    device.ImmediateTexCoordAll(uv.x, v0, 0.0f);
    device.ImmediateVertex(0.0f, 0.0f, 0.1f);
    device.ImmediateTexCoordAll(uv.x, v1, 0.0f);
    device.ImmediateVertex(0.0f, 1.0f, 0.1f);
    device.ImmediateTexCoordAll(uv.GetXMax(), v1, 0.0f);
    device.ImmediateVertex(1.0f, 1.0f, 0.1f);
    device.ImmediateTexCoordAll(uv.GetXMax(), v0, 0.0f);
    device.ImmediateVertex(1.0f, 0.0f, 0.1f);
    device.ImmediateEnd();
}

// Declared ahead because the install callback takes its address before the definition.
void ImageFiltersCustomRenderTextureBlit(Material& material, int pass, RenderTexture& destination);

// Texture conversion and custom render textures draw through the blit.
void ImageFiltersInstallConversion(void*)
{
    InstallImageFilterTextureConversion(true);
    SetCustomRenderTextureBlit(&ImageFiltersCustomRenderTextureBlit);
}

void ImageFiltersRemoveConversion(void*)
{
    InstallImageFilterTextureConversion(false);
    SetCustomRenderTextureBlit(nullptr);
}

StaticCallbackNode s_ImageFiltersConversionNode(&ImageFiltersInstallConversion, &ImageFiltersRemoveConversion);

const FastPropertyName& ImageFiltersMainTex()
{
    // Looked up on first use and then kept, so the name is not resolved during static
    // initialisation.
    static const FastPropertyName s_Name = FastPropertyName::FromName("_MainTex");
    return s_Name;
}

// The pass over the whole target the custom render texture manager bound (a face or a slice):
// no target is set here, and the material's own main texture stays bound.
void ImageFiltersCustomRenderTextureBlit(Material& material, int pass, RenderTexture& destination)
{
    ShaderPassContext local;
    ShaderPassContext* global = GetGlobalShaderPassContextPtr();
    // Flags of 0 request no target change. BlitMaterial still binds a main texture when the
    // material has that property, which is why the material's own texture is passed as the source.
    ImageFilters::BlitMaterial(global != nullptr ? *global : local, material.GetTexture(ImageFiltersMainTex()),
                               &destination, 0, &material, pass, 0);
}
} // namespace

ImageFilters::ImageFilters() : m_OpaqueFilters(kMemCamera), m_AfterFilters(kMemCamera) {}

ImageFilters::~ImageFilters() = default;

// Each list stays sorted by kind and then by component index, with equal entries in the order they
// were added. Everything that is not opaque shares the second list.
void ImageFilters::AddImageFilter(const ImageFilter& filter)
{
    // Removing first keeps a filter from appearing twice, and keeps the command buffer count right
    // when it is added again.
    RemoveImageFilter(filter);
    if (filter.usesCommandBuffer)
        ++m_CommandBufferFilterCount;
    dynamic_array<ImageFilter>& filters = filter.kind == kImageFilterOpaque ? m_OpaqueFilters : m_AfterFilters;
    const int index = ImageFiltersComponentIndex(filter);
    size_t position = 0;
    // Looks from the end for the last entry that may stand before the new one. With indices 1, 3,
    // 3 of the same kind, a new 3 goes to position 3, a new 2 to position 1, and a new 0 finds
    // none and goes to the front.
    for (size_t i = filters.size(); i-- > 0;)
    {
        const ImageFilter& other = filters[i];
        if (other.kind < filter.kind || (other.kind == filter.kind && ImageFiltersComponentIndex(other) <= index))
        {
            position = i + 1;
            break;
        }
    }
    filters.insert(filters.begin() + ptrdiff_t(position), filter);
}

// Searches both lists, since the filter may have been stored under a different kind than the one
// passed in.
void ImageFilters::RemoveImageFilter(const ImageFilter& filter)
{
    m_CommandBufferFilterCount -= ImageFiltersRemoveFrom(m_OpaqueFilters, filter);
    m_CommandBufferFilterCount -= ImageFiltersRemoveFrom(m_AfterFilters, filter);
}

RenderTexture* ImageFilters::RenderOpaqueImageFilters(const dynamic_array<ImageFilter>& filters)
{
    CameraStackRenderingState* stack = ImageFiltersCurrentStack();
    if (stack == nullptr)
        return nullptr;
    ShaderPassContext local;
    ShaderPassContext* global = GetGlobalShaderPassContextPtr();
    RenderTexture* source = stack->GetSourceTarget();
    // Source and destination are the same target here, so an empty list does nothing, and a chain
    // that would end by reading its own target goes through a temporary in DoRender.
    DoRender(global != nullptr ? *global : local, source, source, filters);
    return stack->GetOrCreateTarget();
}

RenderTexture* ImageFilters::RenderImageFilters(const dynamic_array<ImageFilter>& filters)
{
    CameraStackRenderingState* stack = ImageFiltersCurrentStack();
    if (stack == nullptr)
        return nullptr;
    ShaderPassContext local;
    ShaderPassContext* global = GetGlobalShaderPassContextPtr();
    RenderTexture* source = stack->GetSourceTarget();
    RenderTexture* destination = stack->GetDestinationTarget();
    // The destination starts with the source's flip state, as a filter callback may draw without
    // going through BlitMaterial, which sets that state itself.
    if (destination != nullptr && source != nullptr)
        destination->SetFlipState(source->GetFlipState());
    DoRender(global != nullptr ? *global : local, source, destination, filters);
    return stack->IsLastCamera() ? stack->GetFinalTarget() : stack->GetOrCreateTarget();
}

// Each filter reads the result of the one before it: the first reads the source, the last writes
// the destination, and pooled temporaries lie between. The source and destination stay the
// caller's and are never released here.
void ImageFilters::DoRender(ShaderPassContext& passContext, RenderTexture* source, RenderTexture* destination,
                            const dynamic_array<ImageFilter>& filters)
{
    ProfilerMarkerScope sample(s_ImageFiltersChainMarker);
    const bool device = IsGfxDevice();
    if (device)
        GetGfxDevice().BeginProfileEvent(&s_ImageFiltersChainMarker);
    RenderManager* manager = GetRenderManagerPtr();
    Camera* camera = manager != nullptr ? manager->GetCurrentCamera() : nullptr;
    CameraStackRenderingState* stack = ImageFiltersCurrentStack();
    const size_t count = filters.size();
    // With no filters the work shrinks to a plain copy, or to nothing when both ends are the same
    // target.
    if (count == 0)
    {
        if (source != destination)
        {
            ImageFiltersPrepareTarget(destination);
            // Kept because the copy below can change the viewport, both directly and by binding
            // the destination.
            const Rectf viewport = device ? GetGfxDevice().GetViewport() : Rectf();
            if (destination != nullptr && stack != nullptr && stack->IsLastCamera() && camera != nullptr && device)
            {
                GetGfxDevice().SetViewport(ToRectf(RoundRectToPixels(camera->GetPixelRect())));
                // kBlitKeepViewport is needed so that binding the destination does not undo the
                // camera rectangle set just above.
                Blit(passContext, source, destination, -1, 0, Vector2f(1, 1), Vector2f(0, 0),
                     kBlitSetRenderTarget | kBlitKeepViewport);
            }
            else
                Blit(passContext, source, destination);
            if (device)
                GetGfxDevice().SetViewport(viewport);
        }
        // This path returns early, so it has to close the profile event itself to keep begin and
        // end paired.
        if (device)
            GetGfxDevice().EndProfileEvent(&s_ImageFiltersChainMarker);
        return;
    }
    // A null source counts as not HDR.
    bool hdr = source != nullptr && ImageFiltersIsFloatFormat(source->GetActualColorFormat());
    RenderTexture* current = source;
    // A chain that starts after scaling first copies the source into a target without the dynamic
    // scaling flag. A single filter working in place skips this, as it gets its own temporary
    // further down.
    if (filters[0].kind == kImageFilterAfterScale && !(source == destination && count == 1))
    {
        RenderTexture* scaled = GetImageEffectTemp(false, hdr, 1, false, false, ImageFiltersIsArray(source), false);
        ImageFiltersPrepareTarget(scaled);
        Blit(passContext, source, scaled);
        current = scaled;
    }
    // Stops one short of the end: with three filters it runs 0 and 1, and filter 2 is left for the
    // code after the loop.
    for (size_t i = 0; i + 1 < count; ++i)
    {
        // Once a filter has brought the picture down to LDR, hdr stays false for all the
        // temporaries that follow.
        hdr = hdr && !filters[i].transformsToLDR;
        // The next filter's kind decides about dynamic scaling, because it is the one that will
        // read this temporary.
        RenderTexture* next = current != nullptr
                                  ? GetImageEffectTempLike(*current, hdr, filters[i + 1].kind == kImageFilterAfterScale)
                                  : GetImageEffectTemp(false, hdr, 1, false, false, false, false);
        ImageFiltersPrepareTarget(next);
        ImageFiltersRun(filters[i], current, next);
        // A temporary goes back to the pool as soon as its reader has run, so the chain holds at
        // most two of its own at a time. The comparison protects the caller's source.
        if (current != source)
            ImageFiltersRelease(current);
        current = next;
    }
    const ImageFilter& last = filters[count - 1];
    RenderTexture* target = destination;
    RenderTexture* temporary = nullptr;
    // A filter must not read and write the same target. This arises when a single filter runs in
    // place; its output then goes to a temporary and is copied back.
    if (current == destination)
    {
        const bool afterScale = last.kind == kImageFilterAfterScale;
        temporary = destination != nullptr ? GetImageEffectTempLike(*destination, hdr && !last.transformsToLDR, afterScale)
                                           : GetImageEffectTemp(false, hdr, 1, false, false, false, false);
        target = temporary;
    }
    ImageFiltersRun(last, current, target);
    // The last input is given back under the same rule as in the loop: only if it is not the
    // caller's source.
    if (current != source)
        ImageFiltersRelease(current);
    if (temporary != nullptr)
    {
        ImageFiltersPrepareTarget(destination);
        // The copy back has to come before the release, after which the pool may hand the
        // temporary to someone else.
        Blit(passContext, temporary, destination, -1, ImageFiltersIsArray(destination) ? -1 : 0);
        ImageFiltersRelease(temporary);
    }
    if (device)
        GetGfxDevice().EndProfileEvent(&s_ImageFiltersChainMarker);
}

// Chooses the material from the two textures and leaves the drawing to BlitMaterial. A null source
// means reading back from the frame buffer, which uses no material at all.
void ImageFilters::Blit(ShaderPassContext& passContext, Texture* source, RenderTexture* destination, int sourceSlice,
                        int destinationSlice, const Vector2f& scale, const Vector2f& offset, uint32_t flags)
{
    if (source == nullptr && destination != nullptr)
    {
        // The frame buffer as it stands, the current camera's part of it while one renders.
        Rectf rect(0.0f, 0.0f, float(destination->GetDataWidth()), float(destination->GetDataHeight()));
        RenderManager* manager = GetRenderManagerPtr();
        if (manager != nullptr && manager->IsCurrentCameraRendering())
            rect = ToRectf(RoundRectToPixels(manager->GetCurrentCamera()->GetPixelRect()));
        destination->GrabPixels(int(rect.x), int(rect.y), int(rect.width), int(rect.height));
        return;
    }
    // Catches a null source with a null destination as well as a texture copied onto itself;
    // neither draws anything.
    if (source == nullptr || source == destination)
        return;
    // Null for a source that is not a render texture, which therefore cannot take the depth copy.
    const RenderTexture* sourceTexture = dynamic_cast<const RenderTexture*>(source);
    const bool sourceArray = source->GetDimension() == 5 && sourceSlice >= 0;
    // Only slices from 1 up count as an array destination; slice 0 is served by the plain copy. A
    // null destination is let through, as it has no dimension to check.
    const bool destinationArray = destinationSlice >= 1 && (destination == nullptr || ImageFiltersIsArray(destination));
    int index = kBlitMaterialCopy;
    // The order matters: a depth source takes the depth copy even when slices are involved, and a
    // 2D source going into an array is recognised before the general slice case.
    if (sourceTexture != nullptr && sourceTexture->IsDepthTexture())
        index = kBlitMaterialCopyDepth;
    else if (source->GetDimension() == 2 && destinationArray)
        index = kBlitMaterialFromTex2DToTexArraySlice;
    else if (sourceArray || destinationArray)
        index = kBlitMaterialTexArraySlice;
    Material* material = GetBlitMaterial(index);
    if (material == nullptr)
        return;
    // This is the slice to read. The slice to write travels separately, as destinationSlice, to
    // the target binding in BlitMaterial.
    if (index == kBlitMaterialFromTex2DToTexArraySlice || index == kBlitMaterialTexArraySlice)
        material->SetFloat(FastPropertyName::FromName("_ArraySliceIndex"), float(sourceSlice));
    BlitMaterial(passContext, source, destination, destinationSlice, material, -1, flags, -1, scale, offset);
}

// Draws the material's passes as a quad over the whole viewport. A pass of -1 draws every pass of
// the first sub-shader. Matrices, backface mode and stereo mode are restored at the end, while a
// newly bound render target stays active for the caller.
void ImageFilters::BlitMaterial(ShaderPassContext& passContext, Texture* source, RenderTexture* destination,
                                int destinationSlice, Material* material, int pass, uint32_t flags, int /*eye*/,
                                const Vector2f& scale, const Vector2f& offset)
{
    if (material == nullptr || !IsGfxDevice())
        return;
    Shader* shader = material->GetShader();
    ShaderImpl* runtime = shader != nullptr ? shader->GetRuntimeShader() : nullptr;
    // Stays 0 when there is no shader or sub-shader; a pass of -1 then draws nothing, and any
    // other number is rejected below.
    const int passCount = runtime != nullptr && runtime->GetSubShaderCount() > 0 ? runtime->GetSubShader(0).GetPassCount() : 0;
    // A material that has a _MainTex property receives the source even if the caller did not ask
    // for it.
    if ((flags & kBlitSetMainTexture) == 0 && material->HasProperty(ImageFiltersMainTex()))
        flags |= kBlitSetMainTexture;
    // With two passes only -1, 0 and 1 get through. The check stands before any device state
    // changes, so returning here leaves nothing to restore.
    if (pass != -1 && (pass < 0 || pass >= passCount))
    {
        DebugStringToFileFormat(__FILE__, __LINE__, kLogModeError, material->GetInstanceID(),
                                "Invalid pass number (%d) for Graphics.Blit (Material \"%s\" with %d passes)", pass,
                                material->GetName(), passCount);
        return;
    }
    ProfilerMarkerScope sample(s_ImageFiltersBlitMarker);
    GfxDevice& device = GetGfxDevice();
    // Saved by value, because the same device state is overwritten for the quad a few lines on.
    const Matrix4x4f savedView = device.GetViewMatrix();
    const Matrix4x4f savedWorld = device.GetWorldMatrix();
    const Matrix4x4f savedProjection = device.GetProjectionMatrix();
    const bool savedBackface = device.GetUserBackfaceMode();
    device.SetUserBackfaceMode(false);
    // No VR device: the blit never draws side by side, so the stereo scope only turns a
    // single-pass mode off for the copy.
    const int savedStereo = device.GetSinglePassStereo();
    if (savedStereo != 0)
        device.SetSinglePassStereo(0);
    Matrix4x4f ortho;
    // Maps the unit square of the quad onto the whole viewport; the quad's depth of 0.1 lies
    // between the two planes.
    ortho.SetOrtho(0.0f, 1.0f, 0.0f, 1.0f, -1.0f, 100.0f);
    device.SetProjectionMatrix(ortho);
    device.SetViewMatrix(Matrix4x4f::identity);
    device.SetWorldMatrix(Matrix4x4f::identity);

    RenderTexture* active = RenderTexture::GetActive(0);
    // A multisampled active target forces the binding below even without the flag, together with
    // the request to resolve what is bound.
    const bool activeMultisampled = active != nullptr && active->GetRenderTextureDesc().antiAliasing > 1;
    if ((flags & kBlitSetRenderTarget) != 0 || activeMultisampled)
    {
        const uint32_t dimension = destination != nullptr ? uint32_t(destination->GetDimension()) : 2u;
        // Only these dimensions have a face or slice to choose, and a negative request such as -1
        // becomes 0. For the others the slice is 0 whatever was passed.
        const int slice = dimension == 5 || dimension == 3 || dimension == 6 ? std::max(destinationSlice, 0) : 0;
        uint32_t activate = (flags & kBlitKeepViewport) != 0 ? kRTActivateKeepViewport : 0u;
        if (activeMultisampled)
            activate |= kRTActivateResolveBound;
        // The flip state and the passes below rely on the target being bound by now; when this
        // branch is skipped, the quad goes to whatever target was already active.
        RenderTexture::SetActive(destination, 0, -1, slice, activate);
    }
    // A source stored upside down is drawn with V flipped; the destination remembers whether
    // its content ends up flipped.
    const bool flip = source != nullptr && source->GetTexelSizeY() < 0.0f;
    // Stereo eye targets keep the flip state they have.
    if (destination != nullptr && (destination->GetRenderTextureDesc().flags & kRTFlagStereoEyeTarget) == 0)
    {
        const RenderTexture* sourceTexture = dynamic_cast<const RenderTexture*>(source);
        const bool sourceEye =
            sourceTexture != nullptr && (sourceTexture->GetRenderTextureDesc().flags & kRTFlagStereoEyeTarget) != 0;
        // A stereo eye source hands on its own recorded state; for other sources the state follows
        // the sign of the texel height, just as the drawn V does.
        destination->SetFlipState(sourceEye ? sourceTexture->GetFlipState() : flip);
    }

    // The source is bound through a sheet for this draw alone, so the shared material's own
    // texture and tiling stay unchanged.
    ShaderPropertySheet perDraw(kMemTempAlloc);
    if ((flags & kBlitSetMainTexture) != 0)
    {
        ShaderTextureBindingSnapshot binding;
        FillTextureBindingInfo(binding, source, false);
        const TexturePropertyKey key(ImageFiltersMainTex().index);
        perDraw.SetTextureFromBinding(key, &binding);
        // The first row is the scale and the second the offset, passed separately below.
        const float st[2][2] = {{scale.x, scale.y}, {offset.x, offset.y}};
        perDraw.SetTextureScaleOffset(key, st[0], st[1]);
    }
    // The range is half open: -1 with three passes gives 0 to 3, and pass 2 gives 2 to 3, which is
    // that pass alone.
    const int first = pass == -1 ? 0 : pass;
    const int end = pass == -1 ? passCount : pass + 1;
    const Rectf uv(0.0f, 0.0f, 1.0f, 1.0f);
    for (int p = first; p < end; ++p)
    {
        // A pass that cannot be applied is left out, and the remaining ones are still drawn.
        if (material->SetPass(p, passContext) < 0)
            continue;
        // Repeated for each pass, between applying it and drawing, so that every quad is drawn
        // with the source binding.
        device.SetShaderPropertiesCopied(perDraw);
        ImageFiltersDrawQuad(device, uv, flip);
    }

    // Mirrors the condition at the start: the mode is written back only if it was changed there.
    if (savedStereo != 0)
        device.SetSinglePassStereo(savedStereo);
    device.SetUserBackfaceMode(savedBackface);
    device.SetProjectionMatrix(savedProjection);
    device.SetViewMatrix(savedView);
    device.SetWorldMatrix(savedWorld);
}

// Returns null for an index out of range, silently, and for a shader that is not loaded yet, with
// an error in the log. Blit and the texture conversion both give up on null.
Material* GetBlitMaterial(int index)
{
    if (index < 0 || index >= kBlitMaterialCount)
        return nullptr;
    // A kept material whose shader was unloaded takes the one loaded since.
    Material* material = NamedShaderMaterial(s_ImageFiltersBlitMaterials[index], kImageFiltersBlitShaderNames[index],
                                             kImageFiltersMaterialHideFlags);
    if (material == nullptr)
        TEVRA_LOG_ERROR("Unable to blit. Shader is not yet initialized!");
    return material;
}

// Returns a pooled target sized relative to the camera's, or null without a pool. The caller has
// to give it back through ImageFiltersRelease or the pool.
RenderTexture* GetImageEffectTemp(bool withDepth, bool hdr, int samples, bool halfWidth, bool halfHeight,
                                  bool textureArray, bool dynamicScale)
{
    RenderBufferManager* pool = GetRenderBufferManagerPtr();
    if (pool == nullptr)
        return nullptr;
    uint32_t tempFlags = textureArray ? kTempFlag2DArray : 0u;
    if (dynamicScale)
        tempFlags |= kTempFlagDynamicallyScalable;
    // Width and height are passed as codes, not pixels: -1 for the full side and -2 for the halved
    // one. An array target gets two slices, any other gets one.
    RenderTexture* texture = pool->GetTempBuffer(halfWidth ? -2 : -1, halfHeight ? -2 : -1, textureArray ? 2 : 1,
                                                 withDepth ? kDepthFormatMin24bits : kDepthFormatNone,
                                                 GetCameraTargetColorFormat(hdr, false, true), tempFlags, samples, 0);
    // The pool may return null, which is passed on to the caller unchanged.
    if (texture != nullptr)
    {
        texture->SetName("ImageEffects Temp");
        texture->CorrectVerticalTexelSize(false);
    }
    return texture;
}

// Keeps the size, dimension and remaining flags of the given target, but takes a single sample, no
// depth and a colour format chosen by hdr. The caller has to release the result.
RenderTexture* GetImageEffectTempLike(const RenderTexture& like, bool hdr, bool clearDynamicScale)
{
    RenderBufferManager* pool = GetRenderBufferManagerPtr();
    if (pool == nullptr)
        return nullptr;
    // A copy, so the changes below do not reach the texture it was taken from.
    RenderTextureDesc desc = like.GetRenderTextureDesc();
    desc.antiAliasing = 1;
    desc.depthFormat = kDepthFormatNone;
    desc.colorFormat = GetCameraTargetColorFormat(hdr, false, true);
    // Clears just this one bit; the other flags carry over from the model texture.
    if (clearDynamicScale)
        desc.flags &= ~kRTFlagDynamicallyScalable;
    RenderTexture* texture = pool->GetTempBuffer(desc);
    if (texture != nullptr)
    {
        texture->SetName("ImageEffects Temp");
        texture->CorrectVerticalTexelSize(false);
    }
    return texture;
}
