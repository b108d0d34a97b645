/*
 * Implements the render texture: a description of size, format and flags, plus up to three device
 * surfaces made from it (colour, resolved colour, depth). Setters that shape the surfaces refuse
 * to run once these exist; creation checks the description, works out sample count, mips and
 * texture IDs, and asks the device for the surfaces as one unit. Release drops them but keeps the
 * object and its description, so it can be created anew. Awake textures stay in one list for
 * ReleaseAll. Sampler settings, texel size and the device's byte count follow the surfaces, so
 * creation and destruction update them in a fixed order.
 */
#include "Runtime/Graphics/RenderTextures/RenderTexture.h"
#include <algorithm>
#include <cmath>
#include <cstring>
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/GfxDeviceInterface.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/GfxDevice/SurfaceScaleManager.h"
#include "Runtime/Graphics/Format/TextureFormat.h"
#include "Runtime/Graphics/RenderTextures/RenderTextureMap.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/ColorUtility.h"
#include "Runtime/Profiler/ProfilerMarker.h"
#include "Runtime/Serialize/TransferFunctions.h"
#include "Runtime/Shaders/GraphicsCaps.h"

// Decides together with DescHash which textures the pool treats as interchangeable. A field
// missing here would let a request receive a texture that differs in it.
bool RenderTextureDesc::operator==(const RenderTextureDesc& other) const
{
    return width == other.width && height == other.height && antiAliasing == other.antiAliasing &&
           volumeDepth == other.volumeDepth && mipCount == other.mipCount && colorFormat == other.colorFormat &&
           depthFormat == other.depthFormat && dimension == other.dimension &&
           shadowSamplingMode == other.shadowSamplingMode && surfaceUsage == other.surfaceUsage &&
           flags == other.flags && memoryless == other.memoryless;
}

namespace
{
// Registered at start-up for profilers; only the resolves are bracketed.
[[maybe_unused]] ProfilerMarker s_GrabPixelsMarker(kProfilerCategoryRender, "RenderTexture.GrabPixels");
ProfilerMarker s_ResolveAAMarker(kProfilerCategoryRender, "RenderTexture.ResolveAA");
} // namespace

namespace
{
// Every awake render texture, for ReleaseAll.
dynamic_array<RenderTexture*>& LiveRenderTextures()
{
    static dynamic_array<RenderTexture*> s_List(kMemRenderTexture);
    return s_List;
}

bool IsPowerOfTwo(int value)
{
    return value > 0 && (value & (value - 1)) == 0;
}

// True when the colour format is one of the two automatic depth formats and the device can render
// to it. Without the capability the same texture is treated as an ordinary colour one.
bool IsDepthOnly(GraphicsFormat format, const GraphicsCaps& caps)
{
    return (format == kFormatDepthAuto && caps.hasRenderToDepthTexture) ||
           (format == kFormatShadowAuto && caps.hasRenderToShadowMap);
}

// Lets the checks run without a texture, as the pool does before it has one; messages then carry
// ID 0.
int InstanceIDOf(const RenderTexture* texture)
{
    return texture != nullptr ? texture->GetInstanceID() : 0;
}

// The description values no table may be indexed with: refused before anything reads them.
bool CheckDescValues(const RenderTextureDesc& desc, int instanceID)
{
    if (desc.depthFormat >= kDepthFormatCount)
    {
        TEVRA_LOG_ERROR_OBJECT(instanceID, "Invalid DepthBufferFormat!");
        return false;
    }
    if (desc.colorFormat >= kGraphicsFormatCount)
    {
        TEVRA_LOG_ERROR_OBJECT(instanceID, "Invalid format used to a RenderTexture object");
        return false;
    }
    return true;
}

// Used for the memory estimate, and indexed only after the format has been compared with
// kDepthFormatCount.
constexpr uint32_t kDepthBytesPerTexel[kDepthFormatCount] = {0, 2, 4};
} // namespace

// The second ID is taken for the object's whole life, though only some layouts hand it to the
// depth surface. That way the ID stays the same across release and re-creation.
RenderTexture::RenderTexture(MemLabelId label, ObjectCreationMode mode)
    : Texture(label, mode), m_SecondaryTextureID(TakeTextureID())
{
    m_TextureSettings.m_WrapU = kTexWrapClamp;
    m_TextureSettings.m_WrapV = kTexWrapClamp;
    m_TextureSettings.m_WrapW = kTexWrapClamp;
    m_FlipState = !GetGraphicsCaps().textureOriginBottom;
}

RenderTexture::~RenderTexture()
{
    // CleanupBeforeDestroy leaves 0 here, so a real ID is returned at this point only if that step
    // never ran.
    GiveBackTextureID(m_SecondaryTextureID);
}

// The order matters: holders let go first, then the surfaces are released while the object is
// still intact, then the list entry and the second ID go, and the base class finishes.
void RenderTexture::CleanupBeforeDestroy()
{
    // Cameras rendering into it go back to the display.
    Camera::OnRenderTextureReleased(GetInstanceID());
    if (RenderManager* manager = GetRenderManagerPtr())
        manager->OnRenderTextureReleased(GetInstanceID());
    Release();
    if (m_ListIndex >= 0)
    {
        dynamic_array<RenderTexture*>& list = LiveRenderTextures();
        RenderTexture* last = list.back();
        // The last texture moves into the freed slot, which avoids shifting the list. In a list of
        // five, removing index 1 puts the texture from index 4 there. If this texture is the last
        // one itself, it gets its own index back for a moment, so -1 has to be written afterwards.
        list[m_ListIndex] = last;
        last->m_ListIndex = m_ListIndex;
        list.pop_back();
        m_ListIndex = -1;
    }
    UnregisterTextureIDFor(m_SecondaryTextureID);
    GiveBackTextureID(m_SecondaryTextureID);
    m_SecondaryTextureID = 0;
    Super::CleanupBeforeDestroy();
}

void RenderTexture::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // GetTempBuffer applies the same limits before it builds its key. If they drift apart, a
    // temporary texture is filed on release under a key that its request does not look for.
    m_Desc.width = std::max(m_Desc.width, 1);
    m_Desc.height = std::max(m_Desc.height, 1);
    m_Desc.volumeDepth = std::max(m_Desc.volumeDepth, 1);
    m_Desc.antiAliasing = std::clamp(m_Desc.antiAliasing, 1, 32);
    if (IsDepthFormat(m_Desc.colorFormat))
        m_Desc.flags &= ~kRTFlagMipMap;
    if (m_Desc.dimension == kTexDimCube)
        m_Desc.height = m_Desc.width;
    // A texture can awake more than once; the index keeps it from being listed twice.
    if (m_ListIndex < 0)
    {
        m_ListIndex = static_cast<int>(LiveRenderTextures().size());
        LiveRenderTextures().push_back(this);
    }
    UpdateTexelSizeAndMipCount();
}

int RenderTexture::GetDataDepth() const
{
    switch (m_Desc.dimension)
    {
    case kTexDim3D:
    case kTexDim2DArray:
    case kTexDimCubeArray:
        return m_Desc.volumeDepth;
    case kTexDimCube:
        return 6;
    default:
        return 1;
    }
}

bool RenderTexture::IsMemoryless() const
{
    return (m_Desc.memoryless & (IsDepthTexture() ? kMemorylessDepth : kMemorylessColor)) != 0;
}

bool RenderTexture::Create(uint32_t createFlags)
{
    return CreateSurfaces(createFlags);
}

// Checks the description in place and may adjust it: it halves oversized power-of-two sizes, drops
// the memoryless colour bit when random write is on, gives a depth-only texture a depth buffer,
// and sets the shadow sampling mode. Creation passes the texture's own description, so the
// adjustments stay; pass a copy to keep the original. Without a texture the colour format is
// judged as it stands, with no replacement looked up.
bool RenderTexture::ValidateDesc(RenderTextureDesc& desc, const RenderTexture* texture, const GraphicsCaps& caps)
{
    const int id = InstanceIDOf(texture);
    if (!CheckDescValues(desc, id))
        return false;
    if (desc.width < 1 || desc.height < 1)
    {
        TEVRA_LOG_ERROR_OBJECT(id, "RenderTexture.Create failed: width & height must be larger than 0");
        return false;
    }
    if (desc.dimension == kTexDimCube && (!IsPowerOfTwo(desc.width) || desc.width != desc.height))
    {
        TEVRA_LOG_ERROR_OBJECT(id, "RenderTexture.Create failed: cube maps must be power of two and width must "
                                   "match height");
        return false;
    }
    const int maxSize = caps.maxRenderTextureSize;
    if (desc.width > maxSize || desc.height > maxSize)
    {
        // Only power-of-two sizes are shrunk, both sides together: with a limit of 4096,
        // 16384x1024 becomes 8192x512 and then 4096x256. Other oversized requests fail.
        if (!IsPowerOfTwo(desc.width) || !IsPowerOfTwo(desc.height))
        {
            TEVRA_LOG_ERROR_OBJECT(id, "RenderTexture.Create failed: requested size is too large.");
            return false;
        }
        // Sides never go below 4 in the loop, so with a smaller limit it would never end.
        if (maxSize < 4)
        {
            TEVRA_LOG_ERROR_OBJECT(id, "RenderTexture.Create failed: maxRenderTextureSize(%d) is too small", maxSize);
            return false;
        }
        while (desc.width > maxSize || desc.height > maxSize)
        {
            desc.width = std::max(desc.width / 2, 4);
            desc.height = std::max(desc.height / 2, 4);
        }
    }
    // With replacement allowed, the checks below look at the format the surfaces will really get,
    // not the requested one.
    const GraphicsFormat format =
        texture != nullptr ? GetActualColorFormat(texture, desc.colorFormat,
                                                  (desc.flags & kRTFlagDisableCompatibleFormat) == 0)
                           : desc.colorFormat;
    if (!caps.IsFormatSupported(format, kUsageRender, 0))
    {
        TEVRA_LOG_ERROR_OBJECT(id, "RenderTexture.Create failed: format unsupported - %s (%d).",
                               GetFormatString(format).c_str(), static_cast<int>(desc.colorFormat));
        return false;
    }
    // Random writes are tested on the linear counterpart, so an sRGB format passes if its linear
    // form supports load and store.
    if ((desc.flags & kRTFlagEnableRandomWrite) != 0 &&
        !caps.IsFormatSupported(GetLinearFormat(format), kUsageLoadStore, 0))
    {
        TEVRA_LOG_ERROR_OBJECT(id, "RenderTexture.Create failed: format unsupported for random writes - %s (%d).",
                               GetFormatString(format).c_str(), static_cast<int>(desc.colorFormat));
        return false;
    }
    if (desc.dimension == kTexDimCube && !caps.hasRenderToDepthCubemap && IsDepthFormat(desc.colorFormat))
    {
        TEVRA_LOG_ERROR_OBJECT(id, "RenderTexture.Create failed: depth cubemap not supported.");
        return false;
    }
    if (desc.dimension == kTexDimCubeArray && (caps.shaderCapsFlags & kShaderCapsCubeArrays) == 0)
    {
        TEVRA_LOG_ERROR_OBJECT(id, "RenderTexture.Create failed: CubeArray textures are not supported.");
        return false;
    }
    if (desc.dimension == kTexDim2DArray && (caps.shaderCapsFlags & kShaderCaps2DArrays) == 0)
    {
        TEVRA_LOG_ERROR_OBJECT(id, "RenderTexture.Create failed: 2DArray textures are not supported.");
        return false;
    }
    if (desc.dimension == kTexDim3D &&
        (!caps.has3DRenderTextures ||
         !(caps.has3DRenderTexturesWithoutRandomWrite || (desc.flags & kRTFlagEnableRandomWrite) != 0)))
    {
        TEVRA_LOG_ERROR_OBJECT(id, "RenderTexture.Create failed: volume texture not supported.");
        return false;
    }
    if ((desc.flags & kRTFlagEnableRandomWrite) != 0 && (desc.memoryless & kMemorylessColor) != 0)
    {
        DebugStringToFileFormat(__FILE__, __LINE__, kLogModeWarning, id, "%s",
                                "RenderTexture.Create: enableRandomWrite and RenderTextureMemoryless.Color are not "
                                "compatible, excluding RenderTextureMemoryles.Color.");
        desc.memoryless &= ~kMemorylessColor;
    }
    // A depth-only texture keeps its contents in the depth surface, so it cannot do without a
    // depth buffer; a 3D one cannot have any.
    const bool depthOnly = IsDepthOnly(desc.colorFormat, caps);
    if (desc.dimension == kTexDim3D)
    {
        if (depthOnly || desc.depthFormat != kDepthFormatNone)
        {
            TEVRA_LOG_ERROR_OBJECT(id, "RenderTexture.Create failed: 3D textures with depth are not supported.");
            return false;
        }
    }
    else if (depthOnly && desc.depthFormat == kDepthFormatNone)
    {
        DebugStringToFileFormat(__FILE__, __LINE__, kLogModeWarning, id, "%s",
                                "RenderTexture.Create: Depth|ShadowMap RenderTexture requested without a depth "
                                "buffer. Changing to a 16 bit depth buffer.");
        desc.depthFormat = kDepthFormatMin16bits;
    }
    if (desc.colorFormat == kFormatShadowAuto)
        desc.shadowSamplingMode = 0;
    return true;
}

// Finds the format that the surfaces get. With fallback allowed this is the device's compatible
// format, with a warning if it differs. Without fallback the requested format is returned even
// when it is unsupported, only with an error in the log, so a caller must still test support, as
// ValidateDesc does. kFormatNone comes back for an out-of-range format or when nothing compatible
// exists.
GraphicsFormat RenderTexture::GetActualColorFormat(const RenderTexture* texture, GraphicsFormat format,
                                                   bool allowFallback)
{
    const int id = InstanceIDOf(texture);
    const GraphicsCaps& caps = GetGraphicsCaps();
    if (format >= kGraphicsFormatCount)
    {
        TEVRA_LOG_ERROR_OBJECT(id, "Invalid format used to a RenderTexture object");
        return kFormatNone;
    }
    const GraphicsFormat compatible = caps.GetCompatibleFormat(format, kUsageRender);
    const bool gammaSRGB = GetActiveColorSpace() == 0 && IsSRGBFormat(format);
    if (compatible == kFormatNone)
    {
        TEVRA_LOG_ERROR_OBJECT(id,
                               "Failed to create RenderTexture with %s (%d) format. The platform doesn't support "
                               "that format, and it doesn't have a compatible format.",
                               GetFormatString(format).c_str(), static_cast<int>(format));
        return kFormatNone;
    }
    if (allowFallback)
    {
        if (gammaSRGB)
        {
            DebugStringToFileFormat(__FILE__, __LINE__, kLogModeWarning, id, "%s",
                                    "Requested RenderTexture with sRGB format. sRGB formats are not supported in "
                                    "gamma mode, fallback to a UNorm format.");
            return compatible;
        }
        if (compatible != format)
            DebugStringToFileFormat(__FILE__, __LINE__, kLogModeWarning, id,
                                    "Requested RenderTexture format %s (%d) is not supported on this platform, "
                                    "using %s (%d) fallback format",
                                    GetFormatString(format).c_str(), static_cast<int>(format),
                                    GetFormatString(compatible).c_str(), static_cast<int>(compatible));
        return compatible;
    }
    if (gammaSRGB)
    {
        TEVRA_LOG_ERROR_OBJECT(id, "Failed to create RenderTexture with an sRGB format. sRGB formats are not "
                                   "supported in gamma mode.");
        return format;
    }
    if (!caps.IsFormatSupported(format, kUsageRender, 0))
        TEVRA_LOG_ERROR_OBJECT(id,
                               "Failed to create RenderTexture with %s (%d) format. That format isn't supported. "
                               "You can use %s (%d) format instead.",
                               GetFormatString(format).c_str(), static_cast<int>(format),
                               GetFormatString(compatible).c_str(), static_cast<int>(compatible));
    return format;
}

GraphicsFormat RenderTexture::GetActualColorFormat() const
{
    return GetActualColorFormat(this, m_Desc.colorFormat, (m_Desc.flags & kRTFlagDisableCompatibleFormat) == 0);
}

// Builds the surfaces in steps: check the values, choose the samples, decide which surface gets
// which texture ID, gather the flags, create, and then register. Later steps read the results of
// earlier ones, so keep the order. Calling it on a created texture changes nothing and returns
// true.
bool RenderTexture::CreateSurfaces(uint32_t createFlags)
{
    if (IsCreated())
        return true;
    FAIL_IF_V(!IsGfxDevice(), false, "RenderTexture.Create failed: no graphics device");
    GfxDevice& device = GetGfxDevice();
    const GraphicsCaps& caps = GetGraphicsCaps();
    DestroySurfaces();
    // Values no table may be indexed with are refused even when the caller skips validation.
    if (!CheckDescValues(m_Desc, GetInstanceID()))
        return false;
    const bool linear = GetActiveColorSpace() == 1;
    // Conversion on write needs the flag, linear colour space and a format that is not floating
    // point; otherwise the texture is set up as linear.
    const bool sRGBWrite = (m_Desc.flags & kRTFlagSRGB) != 0 && linear && !IsIEEE754Format(m_Desc.colorFormat);
    if ((createFlags & kRTCreateSkipValidation) == 0 && !ValidateDesc(m_Desc, this, caps))
        return false;
    const GraphicsFormat format = GetActualColorFormat();
    const bool depthOnly = IsDepthOnly(format, caps);
    const bool twoD = m_Desc.dimension == kTexDim2D;
    const bool array = m_Desc.dimension == kTexDim2DArray;
    bool useMips = (m_Desc.flags & kRTFlagMipMap) != 0 &&
                   ((IsPowerOfTwo(m_Desc.width) && IsPowerOfTwo(m_Desc.height)) || caps.npotSupport == 2);

    // Samples: without a depth buffer the request stands; with one, the largest count both the
    // colour and the depth format render with.
    int samples = std::min(m_Desc.antiAliasing, 32);
    if (m_Desc.depthFormat == kDepthFormatNone)
        samples = std::max(samples, 1);
    else
    {
        // Stays 1 for cubes, 3D textures and cube arrays with a depth buffer, for 2D arrays unless
        // the device has multisampled array targets, and wherever multisampling is missing.
        int accepted = 1;
        if (caps.hasMultiSample && (twoD || (array && caps.hasMultiSampledArrayTargets)))
        {
            const GraphicsFormat depthGraphicsFormat = device.GetDepthBufferGraphicsFormat(m_Desc.depthFormat);
            // A request for 8 tries 8, 4 and 2. If the colour format renders with 8 but the depth
            // format only with 4, the result is 4; if no count suits both, it is 1.
            for (int s = samples; s >= 2; s /= 2)
            {
                const FormatUsage usage = GetRenderUsageForSampleCount(s);
                if (caps.IsFormatSupported(format, usage, 0) &&
                    caps.IsFormatSupported(depthGraphicsFormat, usage, 0))
                {
                    accepted = s;
                    break;
                }
            }
        }
        samples = accepted;
    }
    const bool msaa = samples >= 2;
    bool sampleDirect = false;
    if (msaa)
    {
        // A multisampled surface gets no mips. It is read directly when binding it is requested or
        // the shader can sample that dimension; otherwise a separate surface is resolved into,
        // unless the flags rule it out.
        useMips = false;
        sampleDirect = (m_Desc.flags & kRTFlagBindMS) != 0 || (twoD && caps.hasMultisampledTextureSample2D) ||
                       (array && caps.hasMultisampledTextureSample2DArray);
    }

    // Texture IDs of the surfaces.
    TextureID colorID = 0, resolveID = 0, depthID = 0;
    // The main ID goes to the surface that shaders are to read: the depth surface for a
    // single-sampled depth-only texture, the colour surface when it can be sampled, otherwise the
    // resolved one. With 4 samples, an RGBA8 format and no direct sampling, colorID is 0 and
    // resolveID is m_TexID.
    m_SecondaryIDInUse = false;
    const bool bindDepth = (m_Desc.flags & kRTFlagBindDepthAsTexture) != 0;
    if (depthOnly)
    {
        if (!msaa || (m_Desc.flags & (kRTFlagBindMS | kRTFlagKeepMSDepthTextureID)) != 0)
            depthID = m_TexID;
    }
    else
    {
        if (!msaa || sampleDirect)
            colorID = m_TexID;
        else
            resolveID = m_TexID;
        // The second ID lets depth be read beside colour. It is given on request, or without one
        // when the texture is single-sampled 2D or 2D array, has a depth buffer and the device can
        // sample it. A 2D array also gets it when sampled directly with a non-zero surfaceUsage.
        bool secondary = bindDepth;
        if (m_Desc.depthFormat != kDepthFormatNone && caps.hasSampleRenderTextureDepth)
        {
            if (twoD)
                secondary = bindDepth || !msaa;
            else if (array)
                secondary = bindDepth || (sampleDirect && m_Desc.surfaceUsage != 0) || !msaa;
        }
        if (secondary)
        {
            depthID = m_SecondaryTextureID;
            m_SecondaryIDInUse = true;
        }
    }

    const bool dynamicScale = (m_Desc.flags & kRTFlagDynamicallyScalable) != 0 && caps.hasDynamicResolution;
    const bool notFlipped = (m_Desc.flags & kRTFlagFlipOnTopOrigin) == 0;
    uint32_t colorFlags = 0;
    if (useMips)
        colorFlags |= 0x2;
    if (sRGBWrite)
        colorFlags |= 0x4;
    if ((m_Desc.flags & kRTFlagEnableRandomWrite) != 0)
        colorFlags |= 0x10;
    if (depthOnly || (colorID == 0 && !msaa))
        colorFlags |= 0x40;
    if ((m_Desc.flags & kRTFlagAutoGenerateMips) != 0)
        colorFlags |= 0x80;
    if (dynamicScale)
        colorFlags |= 0x100;
    if (m_Desc.surfaceUsage != 0)
        colorFlags |= 0x200;
    if ((m_Desc.antiAliasing == 1 && (m_Desc.memoryless & kMemorylessColor) != 0) ||
        (m_Desc.antiAliasing > 1 && (m_Desc.memoryless & kMemorylessMSAA) != 0))
        colorFlags |= 0x2000;
    if ((m_Desc.flags & kRTFlagBindMS) != 0)
        colorFlags |= 0x4000;
    if (notFlipped)
        colorFlags |= 0x8000;
    GraphicsFormat colorFormat = format;
    // Depth-only textures still get a colour surface, since creation treats a missing one as
    // failure. Formats with 4 bits per channel take half the room of the RGBA8 used when neither
    // is supported.
    if (depthOnly)
    {
        if (caps.IsFormatSupported(kFormatRGBA4_UNorm, kUsageRender, 0))
            colorFormat = kFormatRGBA4_UNorm;
        else if (caps.IsFormatSupported(kFormatBGRA4_UNorm, kUsageRender, 0))
            colorFormat = kFormatBGRA4_UNorm;
        else
            colorFormat = kFormatRGBA8_UNorm;
    }
    const int depth = (twoD || m_Desc.dimension == kTexDimCube) ? 1 : m_Desc.volumeDepth;
    m_ColorSurface = device.CreateRenderColorSurface(colorID, m_Desc.width, m_Desc.height, samples, depth,
                                                     m_Desc.mipCount, m_Desc.dimension, colorFormat, colorFlags);
    // resolveWanted below repeats this condition. The two must agree, or a resolve surface that
    // was never requested would be taken for a refused one.
    if (msaa && !sampleDirect && (m_Desc.flags & (kRTFlagNoResolvedColorSurface | kRTFlagBindMS)) == 0)
        m_ResolvedColorSurface = device.CreateRenderColorSurface(resolveID, m_Desc.width, m_Desc.height, 1, depth,
                                                                 m_Desc.mipCount, m_Desc.dimension, colorFormat,
                                                                 colorFlags);
    if (msaa && !caps.textureOriginBottom)
        m_FlipState = true;

    uint32_t depthFlags = 0;
    if (format == kFormatShadowAuto)
        depthFlags |= 0x8;
    if ((m_Desc.flags & kRTFlagDepthSurfaceOption) != 0)
        depthFlags |= 0x20;
    if (dynamicScale)
        depthFlags |= 0x100;
    if (m_Desc.surfaceUsage != 0)
        depthFlags |= 0x200;
    // A depth surface is requested even without a depth buffer, because a null one counts as
    // failure below; these bits tell the device about the case.
    if (m_Desc.depthFormat == kDepthFormatNone)
    {
        depthFlags |= 0x1000;
        if (depthID == 0)
            depthFlags |= 0x40;
    }
    if ((m_Desc.memoryless & kMemorylessDepth) != 0)
        depthFlags |= 0x2000;
    m_DepthIsMSBindable = (m_Desc.flags & kRTFlagBindMS) != 0 || (msaa && bindDepth);
    if (m_DepthIsMSBindable)
        depthFlags |= 0x4000;
    if (notFlipped)
        depthFlags |= 0x8000;
    m_DepthSurface = device.CreateRenderDepthSurface(depthID, m_Desc.width, m_Desc.height, samples, depth,
                                                     m_Desc.dimension, m_Desc.depthFormat, depthFlags);

    // A null surface, or one the device marked failed, is its refusal. (A threaded device marks
    // the record later, when the render thread has tried.)
    const bool resolveWanted = msaa && !sampleDirect &&
                               (m_Desc.flags & (kRTFlagNoResolvedColorSurface | kRTFlagBindMS)) == 0;
    const auto refused = [](const RenderSurfaceBase* surface)
    { return surface == nullptr || (surface->flags & kSurfaceCreateFailed) != 0; };
    // Creation is all or nothing: one refusal removes the surfaces that did succeed.
    // DestroySurfaces is not used for that, as it would subtract bytes that have not been added
    // yet.
    if (refused(m_ColorSurface) || refused(m_DepthSurface) || (resolveWanted && refused(m_ResolvedColorSurface)))
    {
        TEVRA_LOG_ERROR_OBJECT(GetInstanceID(), "RenderTexture.Create failed");
        for (RenderSurfaceBase** surface : {&m_ColorSurface, &m_ResolvedColorSurface, &m_DepthSurface})
            if (*surface != nullptr)
                device.DestroyRenderSurface(*surface);
        m_ColorSurface = m_ResolvedColorSurface = m_DepthSurface = nullptr;
        m_SecondaryIDInUse = false;
        return false;
    }

    // The size is 0 until the surfaces exist, so it is added here. DestroySurfaces subtracts the
    // figure computed again from the description, which only balances if the description stays the
    // same in between.
    device.AddRenderTextureBytes(static_cast<int64_t>(GetRuntimeMemorySize()));
    RegisterTextureID();
    if (m_SecondaryIDInUse)
        RegisterTextureIDFor(m_SecondaryTextureID);
    device.SetRenderSurfaceName(m_ColorSurface, GetName());
    device.SetRenderSurfaceName(m_DepthSurface, GetName());
    RenderTextureMap::Update(m_ColorSurface, this);
    RenderTextureMap::Update(m_DepthSurface, this);
    // ApplySettings comes last because it reads the colour space stored here and does nothing
    // without surfaces.
    SetColorSpaceNoApply(sRGBWrite ? 1 : 0);
    UpdateTexelSizeAndMipCount();
    ApplySettings();
    return true;
}

// The steps before the surfaces go need the pointers: map entries are removed by surface, cameras
// are told the addresses, and the byte count is 0 once the pointers are cleared. Without a device
// the pointers are only forgotten.
void RenderTexture::DestroySurfaces()
{
    if (!IsCreated())
        return;
    RenderTextureMap::Remove(m_ColorSurface);
    RenderTextureMap::Remove(m_DepthSurface);
    // Cameras rendering into these surfaces must not keep their addresses.
    RenderSurfaceBase* const going[3] = {m_ColorSurface, m_ResolvedColorSurface, m_DepthSurface};
    Camera::OnRenderSurfacesDestroyed(going, 3, GetInstanceID());
    if (!IsGfxDevice())
    {
        m_ColorSurface = m_ResolvedColorSurface = m_DepthSurface = nullptr;
        return;
    }
    GfxDevice& device = GetGfxDevice();
    device.AddRenderTextureBytes(-static_cast<int64_t>(GetRuntimeMemorySize()));
    for (RenderSurfaceBase** surface : {&m_ColorSurface, &m_ResolvedColorSurface, &m_DepthSurface})
    {
        if (*surface != nullptr)
            device.DestroyRenderSurface(*surface);
        *surface = nullptr;
    }
}

// Looks for a way in which the texture is still bound: as active, in a colour slot, or as depth
// target. The first hit logs one warning and makes warned true, which then also unbinds the target
// before the surfaces are destroyed.
void RenderTexture::Release()
{
    if (!IsCreated())
        return;
    if (IsGfxDevice())
    {
        GfxDevice& device = GetGfxDevice();
        bool warned = false;
        if (GetActive(0) == this)
        {
            DebugStringToFileFormat(__FILE__, __LINE__, kLogModeWarning, GetInstanceID(), "%s",
                                    "Releasing render texture that is set to be RenderTexture.active!");
            warned = true;
        }
        else
        {
            for (int i = 0; i < kMaxColorRenderTargets && !warned; ++i)
            {
                RenderSurfaceBase* bound = device.GetActiveRenderColorSurface(i);
                if (bound != nullptr &&
                    (bound == m_ColorSurface || bound == m_ResolvedColorSurface || bound == m_DepthSurface))
                {
                    DebugStringToFileFormat(__FILE__, __LINE__, kLogModeWarning, GetInstanceID(), "%s",
                                            "Releasing render texture that has a target bound as an active color "
                                            "surface!");
                    warned = true;
                }
            }
        }
        if (!warned && m_DepthSurface != nullptr && device.GetActiveRenderDepthSurface() == m_DepthSurface)
        {
            DebugStringToFileFormat(__FILE__, __LINE__, kLogModeWarning, GetInstanceID(), "%s",
                                    "Releasing render texture that has a target bound as an active depth surface!");
            warned = true;
        }
        if (warned)
            SetActive(nullptr, 0, -1, 0, 0);
    }
    DestroySurfaces();
}

void RenderTexture::ReleaseAll()
{
    // Clearing the active target first keeps the releases below from finding one of these textures
    // active. The objects stay alive and listed and can be created again.
    SetActive(nullptr, 0, -1, 0, 0);
    // Releasing changes no membership, so the list can be walked as it is.
    for (RenderTexture* texture : LiveRenderTextures())
        texture->Release();
}

int RenderTexture::GetLiveCount()
{
    return static_cast<int>(LiveRenderTextures().size());
}

// Derives texel size and level count from the description. 512x256 gives 1/512 and 1/256; where
// the full chain has 10 levels, a mipCount of 4 gives 4, while -1 gives all 10. Without the mip
// flag there is 1 level. Both texel sizes come out positive, so a sign set by
// CorrectVerticalTexelSize is lost.
void RenderTexture::UpdateTexelSizeAndMipCount()
{
    int mipCount = 1;
    if (m_Desc.width != 0 && m_Desc.height != 0)
    {
        SetTexelSize(1.0f / static_cast<float>(m_Desc.width), 1.0f / static_cast<float>(m_Desc.height));
        mipCount = (m_Desc.flags & kRTFlagMipMap) != 0 ? CalculateMipMapCount(m_Desc.width, m_Desc.height, 1) : 1;
        if (m_Desc.mipCount >= 0 && m_Desc.mipCount < mipCount)
            mipCount = m_Desc.mipCount;
    }
    Texture::SetMipCount(mipCount);
}

void RenderTexture::ApplySettings()
{
    if (!IsCreated() || !IsGfxDevice())
        return;
    // Works on a copy, so the limits put on for this format do not overwrite the settings that the
    // user chose.
    TextureSettings settings = m_TextureSettings;
    const GraphicsFormat format = m_Desc.colorFormat < kGraphicsFormatCount ? m_Desc.colorFormat : kFormatNone;
    ClampFilterModeToRenderFormat(settings, format);
    // Depth contents, be it the texture itself or a depth surface under the second ID, are sampled
    // with clamp and without anisotropy; both IDs get the same settings.
    if (IsDepthFormat(format) || m_SecondaryIDInUse)
    {
        settings.m_WrapU = settings.m_WrapV = settings.m_WrapW = kTexWrapClamp;
        settings.m_Aniso = 0;
    }
    if ((m_Desc.flags & kRTFlagStereoEyeTarget) != 0)
        settings.m_Aniso = 0;
    const int colorSpace = GetActiveColorSpace() == 1 ? m_ColorSpace : 0;
    const bool npot = !IsPowerOfTwo(m_Desc.width) || !IsPowerOfTwo(m_Desc.height);
    GfxDevice& device = GetGfxDevice();
    settings.Apply(device, m_TexID, GetDimension(), HasMipMap(), colorSpace, GetShadowSamplingMode(), npot);
    if (m_SecondaryIDInUse)
        settings.Apply(device, m_SecondaryTextureID, GetDimension(), HasMipMap(), colorSpace,
                       GetShadowSamplingMode(), npot);
}

// Estimates the bytes from the description, not from the device. Example with 1024x1024, 4 bytes
// of colour, 4 bytes of depth and 4 samples: 4 MiB plus 4 MiB, times 4, is 32 MiB, and a resolved
// surface adds 4 MiB for 36 MiB.
uint64_t RenderTexture::GetRuntimeMemorySize() const
{
    if (!IsCreated())
        return 0;
    const GraphicsCaps& caps = GetGraphicsCaps();
    const uint64_t pixels = static_cast<uint64_t>(m_Desc.width) * static_cast<uint64_t>(m_Desc.height);
    const GraphicsFormat format = m_Desc.colorFormat < kGraphicsFormatCount ? m_Desc.colorFormat : kFormatNone;
    const bool memorylessCaps = m_Desc.antiAliasing > 1 ? caps.hasMemorylessMultisampleTargets
                                                        : caps.hasMemorylessTargets;
    uint64_t color = 0;
    // A surface that stores nothing costs nothing, but only on a device that really has memoryless
    // targets.
    if (m_ColorSurface != nullptr && !((m_ColorSurface->flags & kSurfaceCreateNoStore) != 0 && memorylessCaps))
        color = pixels * GetBlockSize(format);
    if (m_Desc.dimension == kTexDim3D || m_Desc.dimension == kTexDim2DArray || m_Desc.dimension == kTexDimCubeArray)
        color *= static_cast<uint64_t>(m_Desc.volumeDepth);
    else if (m_Desc.dimension == kTexDimCube)
        color *= 6;
    // Each mip level has a quarter of the texels of the one above, and 1/4 + 1/16 + ... comes to
    // one third: 3 MiB become 4 MiB.
    if ((m_Desc.flags & kRTFlagMipMap) != 0)
        color += color / 3;
    uint64_t total = color;
    if (m_DepthSurface != nullptr && m_Desc.depthFormat < kDepthFormatCount &&
        !((m_DepthSurface->flags & kSurfaceCreateNoStore) != 0 && caps.hasMemorylessTargets))
        total += pixels * kDepthBytesPerTexel[m_Desc.depthFormat];
    total *= static_cast<uint64_t>(std::max(m_Desc.antiAliasing, 1));
    if (m_ResolvedColorSurface != nullptr)
        total += pixels * GetBlockSize(format);
    return total;
}

void RenderTexture::GenerateMips()
{
    const int id = GetInstanceID();
    if (m_ColorSurface == nullptr)
    {
        TEVRA_LOG_ERROR_OBJECT(id, "RenderTexture.GenerateMips failed: render texture is not rendered into yet, or "
                                   "does not have a color surface.");
        return;
    }
    if ((m_Desc.flags & kRTFlagMipMap) == 0)
    {
        TEVRA_LOG_ERROR_OBJECT(id, "RenderTexture.GenerateMips failed: render texture does not have mip maps (set "
                                   "useMipMap to true).");
        return;
    }
    if ((m_Desc.flags & kRTFlagAutoGenerateMips) != 0)
    {
        TEVRA_LOG_ERROR_OBJECT(id, "RenderTexture.GenerateMips failed:  mipmaps for this render texture are "
                                   "generated automatically (set autoGenerateMips to false to disable that "
                                   "behavior).");
        return;
    }
    GetGfxDevice().GenerateMips(m_ColorSurface);
}

// Without a target the texture resolves into its own resolved surface, and does nothing if it has
// none. With one it resolves into the target's colour surface, so the target must have been
// created before.
void RenderTexture::ResolveAntiAliasedSurface(RenderTexture* target)
{
    if (!IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    if (target == nullptr)
    {
        if (m_ResolvedColorSurface != nullptr && m_ColorSurface != nullptr)
        {
            ProfilerMarkerScope scope(s_ResolveAAMarker);
            device.BeginProfileEvent(&s_ResolveAAMarker);
            device.ResolveColorSurface(m_ColorSurface, m_ResolvedColorSurface);
            device.EndProfileEvent(&s_ResolveAAMarker);
        }
        return;
    }
    if (target->m_ColorSurface == nullptr)
        return;
    {
        ProfilerMarkerScope scope(s_ResolveAAMarker);
        device.BeginProfileEvent(&s_ResolveAAMarker);
        if (m_ColorSurface != nullptr)
            device.ResolveColorSurface(m_ColorSurface, target->m_ColorSurface);
        device.EndProfileEvent(&s_ResolveAAMarker);
    }
    // The copied image keeps its orientation, so the target has to report the same flip state.
    target->m_FlipState = m_FlipState;
}

void RenderTexture::GrabPixels(int x, int y, int width, int height)
{
    if (!Create())
        return;
    // With antiAliasing above 1 the pixels go into the resolved surface; if the texture has none,
    // the grab ends without effect.
    RenderSurfaceBase* destination = m_Desc.antiAliasing > 1 ? m_ResolvedColorSurface : m_ColorSurface;
    if (destination == nullptr)
        return;
    ClampRectToSize(x, y, width, height);
    if ((destination->flags & kSurfaceCreateNoStore) != 0)
    {
        TEVRA_LOG_ERROR_OBJECT(GetInstanceID(), "Cannot grab pixels into RenderTexture from memoryless texture. "
                                                "Remove memoryless flag from Texture.");
        return;
    }
    GetGfxDevice().GrabIntoRenderTexture(destination, m_DepthSurface, x, y, width, height);
}

void RenderTexture::DiscardContents(RenderTexture* texture, bool discardColor, bool discardDepth)
{
    if (!IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    RenderSurfaceBase* color = texture != nullptr ? texture->m_ColorSurface : device.GetBackBufferColorSurface();
    RenderSurfaceBase* depth = texture != nullptr ? texture->m_DepthSurface : device.GetBackBufferDepthSurface();
    if (discardColor && color != nullptr)
        device.DiscardContents(color);
    if (discardDepth && depth != nullptr)
        device.DiscardContents(depth);
}

void RenderTexture::ClampRectToSize(int& x, int& y, int& width, int& height) const
{
    // The part left of the edge is cut off the width: x -10 with width 100 becomes x 0 with width
    // 90.
    if (x < 0)
    {
        width += x;
        x = 0;
    }
    if (y < 0)
    {
        height += y;
        y = 0;
    }
    width = std::min(width, m_Desc.width);
    height = std::min(height, m_Desc.height);
}

// Starts from the absolute value, so repeated calls with the same argument do not toggle the sign:
// height 512 gives -1/512 each time for flipped. Where the origin is at the bottom nothing
// changes.
void RenderTexture::CorrectVerticalTexelSize(bool flipped)
{
    if (GetGraphicsCaps().textureOriginBottom)
        return;
    const float size = std::fabs(m_TexelSizeY);
    SetTexelSize(m_TexelSizeX, flipped ? -size : size);
}

bool RenderTexture::IsDynamicallyScalable() const
{
    return (m_Desc.flags & kRTFlagDynamicallyScalable) != 0 && GetGraphicsCaps().hasDynamicResolution;
}

int RenderTexture::GetScaledWidth() const
{
    if (!IsDynamicallyScalable())
        return m_Desc.width;
    // Rounded up, so a fraction of a pixel still gets a whole one: 1001 at scale 0.5 is 500.5 and
    // gives 501.
    return static_cast<int>(std::ceil(static_cast<float>(m_Desc.width) * SurfaceScaleManager::Get().GetWidthScale()));
}

int RenderTexture::GetScaledHeight() const
{
    if (!IsDynamicallyScalable())
        return m_Desc.height;
    return static_cast<int>(
        std::ceil(static_cast<float>(m_Desc.height) * SurfaceScaleManager::Get().GetHeightScale()));
}

// Guard of the setters: true means that the change may go ahead. After creation the description
// has to match the surfaces, so a change is refused with the setter's message.
bool RenderTexture::CheckNotCreated(const char* message) const
{
    if (!IsCreated())
        return true;
    TEVRA_LOG_ERROR_OBJECT(GetInstanceID(), "%s", message);
    return false;
}

// Logs an error on a created texture even if the value is the same; SetDepthFormat and some others
// compare first and stay silent.
void RenderTexture::SetWidth(int width)
{
    if (!CheckNotCreated("Setting width of already created render texture is not supported!"))
        return;
    m_Desc.width = width;
    UpdateTexelSizeAndMipCount();
}

void RenderTexture::SetHeight(int height)
{
    if (!CheckNotCreated("Setting height of already created render texture is not supported!"))
        return;
    m_Desc.height = height;
    UpdateTexelSizeAndMipCount();
}

void RenderTexture::SetColorFormat(GraphicsFormat format)
{
    if (format >= kGraphicsFormatCount)
    {
        TEVRA_LOG_ERROR_OBJECT(GetInstanceID(), "Invalid format used to a RenderTexture object");
        return;
    }
    if (!CheckNotCreated("Setting color format of already created render texture is not supported!"))
        return;
    m_Desc.colorFormat = format;
}

void RenderTexture::SetDepthFormat(uint32_t depthFormat)
{
    if (depthFormat >= kDepthFormatCount)
    {
        TEVRA_LOG_ERROR_OBJECT(GetInstanceID(), "Invalid DepthBufferFormat!");
        return;
    }
    if (m_Desc.depthFormat == depthFormat)
        return;
    if (!CheckNotCreated("Setting depth format of already created render texture is not supported!"))
        return;
    m_Desc.depthFormat = depthFormat;
}

void RenderTexture::SetMipMap(bool mipMap)
{
    if (!CheckNotCreated("Setting mipmap mode of already created render texture is not supported!"))
        return;
    SetDescFlag(kRTFlagMipMap, mipMap);
    UpdateTexelSizeAndMipCount();
}

void RenderTexture::SetMipCount(int mipCount)
{
    if (!CheckNotCreated("Setting mipmap count of already created render texture is not supported!"))
        return;
    // Zero is stored as -1, the value for the full chain, just as the pool does in its key.
    m_Desc.mipCount = mipCount == 0 ? -1 : mipCount;
    UpdateTexelSizeAndMipCount();
}

// The flag and the format are kept in step. Even when the flag is right already, the format is
// converted as long as nothing is created, because SetColorFormat may have left the two apart.
void RenderTexture::SetSRGBReadWrite(bool sRGB)
{
    if (((m_Desc.flags & kRTFlagSRGB) != 0) != sRGB)
    {
        if (!CheckNotCreated("Setting sRGB mode of already created render texture is not supported!"))
            return;
        SetDescFlag(kRTFlagSRGB, sRGB);
    }
    else if (IsCreated())
        return;
    if (m_Desc.colorFormat < kGraphicsFormatCount)
        m_Desc.colorFormat = sRGB ? GetSRGBFormat(m_Desc.colorFormat) : GetLinearFormat(m_Desc.colorFormat);
}

void RenderTexture::SetAutoGenerateMips(bool generate)
{
    if (((m_Desc.flags & kRTFlagAutoGenerateMips) != 0) == generate)
        return;
    if (!CheckNotCreated("Setting mipmap generation of already created render texture is not supported!"))
        return;
    SetDescFlag(kRTFlagAutoGenerateMips, generate);
}

void RenderTexture::SetUseDynamicScale(bool dynamicScale)
{
    if (((m_Desc.flags & kRTFlagDynamicallyScalable) != 0) == dynamicScale)
        return;
    if (!CheckNotCreated("Setting dynamic scaling of already created render texture is not supported!"))
        return;
    SetDescFlag(kRTFlagDynamicallyScalable, dynamicScale);
}

void RenderTexture::SetAntiAliasing(int samples)
{
    if (samples < 1)
    {
        TEVRA_LOG_ERROR_OBJECT(GetInstanceID(), "Invalid antiAliasing value (must be at least 1)");
        return;
    }
    if (m_Desc.antiAliasing == samples)
        return;
    if (!CheckNotCreated("Setting anti-aliasing of already created render texture is not supported!"))
        return;
    m_Desc.antiAliasing = samples;
}

void RenderTexture::SetBindTextureMS(bool bindMS)
{
    // The check reads the stored dimension. SetRenderTextureDesc copies the whole record before it
    // calls the setters, so the new dimension is the one judged.
    if (bindMS && m_Desc.dimension != kTexDim2D && m_Desc.dimension != kTexDim2DArray)
    {
        TEVRA_LOG_ERROR_OBJECT(GetInstanceID(), "Invalid operation for this texture type");
        return;
    }
    if (((m_Desc.flags & kRTFlagBindMS) != 0) == bindMS)
        return;
    if (!CheckNotCreated("Setting bind as Texture2DMS of already created render texture is not supported!"))
        return;
    SetDescFlag(kRTFlagBindMS, bindMS);
}

void RenderTexture::SetVolumeDepth(int depth)
{
    if (m_Desc.volumeDepth == depth)
        return;
    if (!CheckNotCreated("Setting volume depth of already created render texture is not supported!"))
        return;
    m_Desc.volumeDepth = depth;
}

void RenderTexture::SetDimension(int dimension)
{
    if (dimension < kTexDim2D || dimension > kTexDimCubeArray)
    {
        TEVRA_LOG_ERROR_OBJECT(GetInstanceID(),
                               "Setting unsupported RenderTexture dimension %d (only 2D, Cube, 3D, 2DArray, CubeArray "
                               "are supported)",
                               dimension);
        return;
    }
    if (static_cast<int>(m_Desc.dimension) == dimension)
        return;
    if (!CheckNotCreated("Setting dimension of already created render texture is not supported!"))
        return;
    m_Desc.dimension = static_cast<uint32_t>(dimension);
}

// Works after creation too, since it changes how the texture is sampled and not its surfaces;
// ApplySettings passes the mode on at once. Ignored for any colour format but kFormatShadowAuto.
void RenderTexture::SetShadowSamplingMode(int mode)
{
    if (m_Desc.colorFormat != kFormatShadowAuto || static_cast<int>(m_Desc.shadowSamplingMode) == mode)
        return;
    m_Desc.shadowSamplingMode = static_cast<uint32_t>(mode);
    ApplySettings();
}

// Changes the bit without checks and without updating anything derived from it. The pool needs
// that to switch the script flag on textures that are already created; a bit that shapes the
// surfaces belongs to its named setter.
void RenderTexture::SetDescFlag(uint32_t flag, bool set)
{
    if (set)
        m_Desc.flags |= flag;
    else
        m_Desc.flags &= ~flag;
}

void RenderTexture::SetRenderTextureDesc(const RenderTextureDesc& desc)
{
    if (!CheckNotCreated("Setting render texture desc of already created render texture is not supported!"))
        return;
    // Copied whole first, because several fields have no setter call below and because setters
    // look at each other's fields.
    m_Desc = desc;
    // The setters run over the copied values for their checks and derived state; values they
    // report stay in the record, and creation refuses them.
    SetWidth(desc.width);
    SetHeight(desc.height);
    SetColorFormat(desc.colorFormat);
    SetDepthFormat(desc.depthFormat);
    SetMipMap((desc.flags & kRTFlagMipMap) != 0);
    SetMipCount(desc.mipCount);
    // Has to follow the colour format, as the flag decides here: an sRGB format with the flag
    // clear is turned into its linear counterpart. GetTempBuffer sets the flag from the format
    // beforehand, so a pooled texture keeps its format.
    SetSRGBReadWrite((desc.flags & kRTFlagSRGB) != 0);
    SetAntiAliasing(desc.antiAliasing);
    SetBindTextureMS((desc.flags & kRTFlagBindMS) != 0);
    SetDimension(static_cast<int>(desc.dimension));
}

void RenderTexture::SetRenderTextureDescFromScript(const RenderTextureDesc& desc)
{
    // Checked here as well, since SetRenderTextureDesc returns nothing: without this a refused
    // description would still set the script flag below.
    if (!CheckNotCreated("Setting render texture desc of already created render texture is not supported!"))
        return;
    SetRenderTextureDesc(desc);
    m_Desc.flags |= kRTFlagCreatedFromScript;
}

// Reads and writes through one sequence of calls, so names, types and order here are the stored
// layout; changing them changes what existing data means.
template <class TransferFunction>
void RenderTexture::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if constexpr (requires { transfer.SetVersion(int16_t{3}); })
        transfer.SetVersion(3);
    int32_t colorFormat = static_cast<int32_t>(m_Desc.colorFormat);
    int32_t depthFormat = static_cast<int32_t>(m_Desc.depthFormat);
    int32_t dimension = static_cast<int32_t>(m_Desc.dimension);
    bool mipMap = (m_Desc.flags & kRTFlagMipMap) != 0;
    bool generateMips = (m_Desc.flags & kRTFlagAutoGenerateMips) != 0;
    bool sRGB = (m_Desc.flags & kRTFlagSRGB) != 0;
    bool dynamicScale = (m_Desc.flags & kRTFlagDynamicallyScalable) != 0;
    bool bindMS = (m_Desc.flags & kRTFlagBindMS) != 0;
    // Stored the other way round from the flag: true means that replacement is allowed.
    bool enableCompatibleFormat = (m_Desc.flags & kRTFlagDisableCompatibleFormat) == 0;
    transfer.Transfer(m_Desc.width, "m_Width");
    transfer.Transfer(m_Desc.height, "m_Height");
    transfer.Transfer(m_Desc.antiAliasing, "m_AntiAliasing");
    transfer.Transfer(m_Desc.mipCount, "m_MipCount");
    transfer.Transfer(depthFormat, "m_DepthFormat");
    transfer.Transfer(colorFormat, "m_ColorFormat");
    transfer.Transfer(mipMap, "m_MipMap");
    transfer.Transfer(generateMips, "m_GenerateMips");
    transfer.Transfer(sRGB, "m_SRGB");
    transfer.Transfer(dynamicScale, "m_UseDynamicScale");
    transfer.Transfer(bindMS, "m_BindMS");
    transfer.Transfer(enableCompatibleFormat, "m_EnableCompatibleFormat");
    // Six bools in a row can end off alignment, so the stream is aligned before the settings.
    transfer.Align();
    transfer.Transfer(m_TextureSettings, "m_TextureSettings");
    transfer.Transfer(dimension, "m_Dimension");
    transfer.Transfer(m_Desc.volumeDepth, "m_VolumeDepth");
    if constexpr (TransferFunction::IsReading())
    {
        // These bits are replaced by the loaded values; all others, such as the script flag, keep
        // their state.
        const uint32_t kStoredFlags = kRTFlagMipMap | kRTFlagAutoGenerateMips | kRTFlagSRGB |
                                      kRTFlagDynamicallyScalable | kRTFlagBindMS | kRTFlagDisableCompatibleFormat;
        uint32_t flags = m_Desc.flags & ~kStoredFlags;
        flags |= mipMap ? uint32_t{kRTFlagMipMap} : 0u;
        flags |= generateMips ? uint32_t{kRTFlagAutoGenerateMips} : 0u;
        flags |= dynamicScale ? uint32_t{kRTFlagDynamicallyScalable} : 0u;
        flags |= bindMS ? uint32_t{kRTFlagBindMS} : 0u;
        flags |= enableCompatibleFormat ? 0u : uint32_t{kRTFlagDisableCompatibleFormat};
        GraphicsFormat format = static_cast<GraphicsFormat>(static_cast<uint32_t>(colorFormat));
        bool legacyFormat = false;
        if constexpr (requires { transfer.IsVersionSmallerOrEqual(int16_t{1}); })
            legacyFormat = transfer.IsVersionSmallerOrEqual(1);
        // Up to version 1 the number was a RenderTextureFormat, which has to be combined with the
        // sRGB setting to give a GraphicsFormat.
        if (legacyFormat)
            format = GetGraphicsFormat(static_cast<RenderTextureFormat>(colorFormat), sRGB);
        // Out-of-range values are kept as they are: creation refuses them with their message.
        if (format < kGraphicsFormatCount)
        {
            // sRGB survives loading only in linear colour space. In gamma mode the format becomes
            // the linear counterpart and the flag stays clear, so format and flag agree again.
            const bool storedSRGB = GetActiveColorSpace() == 1 && sRGB;
            format = storedSRGB ? GetSRGBFormat(format) : GetLinearFormat(format);
            flags |= storedSRGB ? uint32_t{kRTFlagSRGB} : 0u;
        }
        m_Desc.colorFormat = format;
        m_Desc.depthFormat = static_cast<uint32_t>(depthFormat);
        m_Desc.dimension = static_cast<uint32_t>(dimension);
        m_Desc.flags = flags;
    }
}

IMPLEMENT_OBJECT_CLASS(RenderTexture, 84, kTypeNoFlags)
IMPLEMENT_OBJECT_SERIALIZE(RenderTexture)
