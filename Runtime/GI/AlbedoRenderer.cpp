/*
 * Draws the meta passes of mesh renderers' materials into a pooled render texture, then copies the
 * result to another texture or reads it back into the caller's memory. The albedo and emissive
 * entry points share RenderMetaPass, which sets up target and matrices and runs
 * AlbedoDrawRenderers twice. That function sets the global shader constants and draws the
 * sub-meshes, with a fallback for materials that have no meta pass. RenderMetaPass returns with
 * the target active and the frame open, so its callers have to finish the draw and release the
 * texture or keep track of it.
 */
#include "Runtime/GI/AlbedoRenderer.h"
#include <algorithm>
#include <cstring>
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/GI/GIDebugDrawing.h"
#include "Runtime/GI/TextureOperations.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceInterface.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Graphics/DrawUtil.h"
#include "Runtime/Graphics/Format/GraphicsFormat.h"
#include "Runtime/Graphics/Image/Image.h"
#include "Runtime/Graphics/LightmapSettings/LightmapSettings.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Renderers/MeshRenderer.h"
#include "Runtime/Graphics/RenderTextures/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTextures/RenderTexture.h"
#include "Runtime/Graphics/Textures/TextureCopy.h"
#include "Runtime/Logging/ConsolePrint.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/ColorUtility.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Shaders/DynamicPropertySheet.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderImpl/ShaderImpl.h"
#include "Runtime/Shaders/ShaderImpl/ShaderPass.h"
#include "Runtime/Shaders/ShaderImpl/SubShader.h"
#include "Runtime/Shaders/ShaderPassContext.h"

namespace
{
constexpr int32_t kAlbedoEmissionFormat = 48; // four 16-bit floats
constexpr float kAlbedoMaxOutputValue = 0.97f;

int32_t AlbedoProperty(const char* name)
{
    return FastPropertyName::FromName(name).index;
}

void AlbedoSetGlobalVector(ShaderPropertySheet& sheet, const char* name, const Vector4f& value)
{
    const float values[4] = {value.x, value.y, value.z, value.w};
    sheet.SetVector(AlbedoProperty(name), values, 0);
}

// The last pass of the shader's active sub-shader that is a meta pass; -1 without one.
int AlbedoFindMetaPass(const Material* material)
{
    if (material == nullptr)
        return -1;
    const Shader* shader = material->GetShader();
    const ShaderImpl* runtime = shader != nullptr ? shader->GetRuntimeShader() : nullptr;
    if (runtime == nullptr)
        return -1;
    const int active = runtime->GetActiveSubShaderIndex();
    // An index outside the list counts as having no meta pass, so GetSubShader is not asked for
    // it.
    if (active < 0 || active >= runtime->GetSubShaderCount())
        return -1;
    const SubShader& sub = runtime->GetSubShader(active);
    for (int pass = sub.GetPassCount() - 1; pass >= 0; --pass)
        if (sub.GetPass(pass)->GetPassType() == kPassMeta)
            return pass;
    return -1;
}

// The material can be set while the pass is -1. Drawing then goes on for materials with a meta
// pass of their own, and the others are reported and skipped.
struct AlbedoFallback
{
    Material* material = nullptr;
    int pass = -1;
};

// The pipeline's default material or the built-in "Standard" one, with its meta pass.
AlbedoFallback AlbedoPickFallback()
{
    AlbedoFallback fallback;
    fallback.material = Material::GetDefaultMaterial();
    fallback.pass = AlbedoFindMetaPass(fallback.material);
    if (fallback.pass < 0)
    {
        Material* standard = Material::GetBuiltinStandardMaterial();
        const int pass = AlbedoFindMetaPass(standard);
        // "Standard" takes over when it has a meta pass, or when there is no default material at
        // all. Otherwise the default stays with pass -1, so a null material in the result means
        // that neither exists.
        if (standard != nullptr && (pass >= 0 || fallback.material == nullptr))
        {
            fallback.material = standard;
            fallback.pass = pass;
        }
    }
    return fallback;
}

void AlbedoSetOutputConstants(ShaderPropertySheet& sheet)
{
    const LightmapSettings* settings = GetLightmapSettings();
    const float boost = settings != nullptr ? settings->GetGISettings().m_AlbedoBoost : 1.0f;
    // The shader gets the reciprocal: a boost of 2 becomes 0.5. A boost of 0 gives 1 instead of a
    // division by zero.
    sheet.SetFloat(AlbedoProperty("tevra_OneOverOutputBoost"), 0, boost != 0.0f ? 1.0f / boost : 1.0f);
    sheet.SetFloat(AlbedoProperty("tevra_MaxOutputValue"), 0, kAlbedoMaxOutputValue);
    sheet.SetFloat(AlbedoProperty("tevra_UseLinearSpace"), 0, GetActiveColorSpace() == 1 ? 1.0f : 0.0f);
}

// Gives the log messages a printable name even for a null object or an empty name.
const char* AlbedoObjectName(const Object* object)
{
    const char* name = object != nullptr ? object->GetName() : nullptr;
    return name != nullptr && name[0] != 0 ? name : "N/A";
}

// Draws one renderer, with one draw per material slot. A slot that cannot be drawn is skipped on
// its own, so the remaining slots still reach the target.
void AlbedoDrawMeshRenderer(GfxDevice& device, ShaderPassContext& context, MeshRenderer& renderer,
                            const AlbedoRendererRecord& record, bool emissionPass, uint32_t flags,
                            const AlbedoFallback& fallback)
{
    Mesh* mesh = renderer.GetCachedMesh();
    if (mesh == nullptr)
        return;
    // A statically batched renderer owns only a range of the mesh's sub-meshes, so its own count
    // goes before the mesh's.
    const int32_t subMeshCount = renderer.GetStaticBatchSubMeshCount() != 0 ? renderer.GetStaticBatchSubMeshCount()
                                                                            : mesh->GetSubMeshCount();
    const std::vector<AlbedoDrawItem> items =
        GetAlbedoDrawItems(renderer.GetMaterialCount(), renderer.GetStaticBatchFirstSubMesh(), subMeshCount);
    if (items.empty())
        return;
    const Matrix4x4f world = renderer.GetWorldMatrix();
    // The per-draw scale-offset rides beside the renderer's own properties.
    DynamicPropertySheet sheet(kMemTempAlloc);
    // The properties are copied, so adding the scale-offset below does not change the renderer's
    // own sheet.
    if (const ShaderPropertySheet* own = renderer.GetCustomPropertiesNoCreate())
        sheet.CopyFrom(*own);
    const float st[4] = {record.lightmapST.x, record.lightmapST.y, record.lightmapST.z, record.lightmapST.w};
    // Both names get the record's one scale-offset, so it applies whichever of them the shader
    // reads.
    sheet.AddPendingProperty(AlbedoProperty("tevra_LightmapST"), kShaderPropVector, 1, st);
    sheet.AddPendingProperty(AlbedoProperty("tevra_DynamicLightmapST"), kShaderPropVector, 1, st);
    sheet.CommitPendingProperties();
    SetLightmapScaleOffsetBuiltins(device, record.lightmapST);
    for (const AlbedoDrawItem& item : items)
    {
        Material* material = renderer.GetMaterial(item.materialIndex);
        // A null material also gives -1 and so takes the fallback path. After this block the
        // material is not null, because a fallback pass of 0 or more was found on an existing
        // material.
        int pass = AlbedoFindMetaPass(material);
        if (pass < 0)
        {
            if (fallback.pass < 0)
            {
                ConsolePrintf("GI: material '%s' does not have Meta pass, and could not find default material. "
                               "Object '%s' will not be affecting GI.\n",
                               AlbedoObjectName(material), AlbedoObjectName(&renderer));
                continue;
            }
            material = fallback.material;
            pass = fallback.pass;
        }
        // Comes after the substitution, so for a replaced material the lightmap flags of the
        // fallback decide. The albedo pass draws regardless of these flags.
        if (emissionPass && !DrawsMaterialInEmissionPass(flags, material->GetLightmapFlags()))
            continue;
        // A negative result means that the pass could not be set up; otherwise it is the channel
        // mask that the mesh draw needs.
        const int32_t channels = material->SetPass(pass, context);
        if (channels < 0)
        {
            TEVRA_LOG_ERROR_OBJECT(renderer.GetInstanceID(),
                                   "GI: Setting up material '%s' failed. Does your shader have compilation errors? "
                                   "Object '%s' will not be affecting GI.",
                                   AlbedoObjectName(material), AlbedoObjectName(&renderer));
            continue;
        }
        device.SetShaderPropertiesCopied(sheet);
        device.SetWorldMatrix(world);
        DrawUtil::DrawMeshSubMesh(uint32_t(channels), *mesh, item.subMesh, renderer.GetCachedAdditionalVertexStreams());
    }
}

// Sets the constants shared by all the renderers, draws each of them, and clears the meta controls
// again. Called once for filled triangles and once for wireframe.
void AlbedoDrawRenderers(GfxDevice& device, const std::vector<AlbedoRendererRecord>& renderers, bool emissionPass,
                         uint32_t flags)
{
    ShaderPassContext* context = GetGlobalShaderPassContextPtr();
    if (context == nullptr)
        return;
    const AlbedoFallback fallback = AlbedoPickFallback();
    // With neither fallback material present nothing is drawn, not even renderers whose own
    // materials have a meta pass.
    if (fallback.material == nullptr)
        return;
    ShaderPropertySheet& global = context->properties;
    AlbedoSetGlobalVector(global, "tevra_MetaVertexControl", GetMetaVertexControl(flags));
    AlbedoSetGlobalVector(global, "tevra_MetaFragmentControl", GetMetaFragmentControl(flags, !emissionPass));
    AlbedoSetOutputConstants(global);
    for (const AlbedoRendererRecord& record : renderers)
    {
        // Records hold instance IDs, so an object that no longer exists gives null and is skipped.
        // The type has to match exactly, which also makes the cast below valid.
        Object* object = Object::IDToPointer(record.instanceID);
        // Only mesh renderers draw: the engine has no terrains.
        if (object == nullptr || object->GetType() != TypeOf<MeshRenderer>())
            continue;
        AlbedoDrawMeshRenderer(device, *context, *static_cast<MeshRenderer*>(object), record, emissionPass, flags,
                               fallback);
    }
    // These live in the global sheet, where later draws would see them. Zero switches the meta
    // outputs off again; the output constants set above stay as they are.
    AlbedoSetGlobalVector(global, "tevra_MetaVertexControl", Vector4f(0, 0, 0, 0));
    AlbedoSetGlobalVector(global, "tevra_MetaFragmentControl", Vector4f(0, 0, 0, 0));
}

// Ends the frame the draw began and makes the back buffer the target again.
void AlbedoFinishDraw(GfxDevice& device, bool beganFrame)
{
    if (beganFrame)
        device.EndFrame();
    // Runs whether or not the frame was begun here, since RenderMetaPass leaves its target active
    // in both cases.
    RenderTexture::SetActive(nullptr);
}
} // namespace

std::vector<AlbedoDrawItem> GetAlbedoDrawItems(int32_t materialCount, int32_t firstSubMesh, int32_t subMeshCount)
{
    std::vector<AlbedoDrawItem> items;
    for (int32_t i = 0; i < materialCount; ++i)
    {
        // Surplus materials all draw the last sub-mesh: 3 materials with 2 sub-meshes starting at
        // 4 give sub-meshes 4, 5 and 5. Without a known count there is no clamping, and material i
        // simply takes sub-mesh firstSubMesh + i.
        const int32_t subMesh = subMeshCount > 0 ? std::min(i, subMeshCount - 1) + firstSubMesh : i + firstSubMesh;
        items.push_back({i, subMesh});
    }
    return items;
}

Vector4f GetMetaVertexControl(uint32_t flags)
{
    // Exactly one of the first two components is 1, so the flag chooses between two UV sets and
    // never enables both.
    return (flags & kAlbedoRenderStaticUVs) != 0 ? Vector4f(1, 0, 0, 0) : Vector4f(0, 1, 0, 0);
}

Vector4f GetMetaFragmentControl(uint32_t flags, bool albedoPass)
{
    // The albedo pass always outputs albedo, while the emission pass does so only when the flag
    // asks for it. Emission follows the flags alone, in either pass.
    const bool albedo = albedoPass || (flags & kAlbedoRenderAlbedoInEmission) != 0;
    const bool emission = (flags & (kAlbedoRenderRealtimeEmission | kAlbedoRenderBakedEmission)) != 0;
    return Vector4f(albedo ? 1.0f : 0.0f, emission ? 1.0f : 0.0f, 0.0f, 0.0f);
}

bool DrawsMaterialInEmissionPass(uint32_t renderFlags, uint32_t lightmapFlags)
{
    // Bit 4 vetoes both kinds of emission. With only the realtime render flag set, lightmap flags
    // of 1 draw, 5 do not because of the veto, and 2 do not because that bit belongs to baked
    // emission.
    const bool notBlack = (lightmapFlags & 4u) == 0;
    return ((renderFlags & kAlbedoRenderRealtimeEmission) != 0 && (lightmapFlags & 1u) != 0 && notBlack) ||
           ((renderFlags & kAlbedoRenderBakedEmission) != 0 && (lightmapFlags & 2u) != 0 && notBlack);
}

int32_t GetAlbedoTargetFormat(bool emissionPass)
{
    // Emission always uses the fixed float format, which can hold values above 1; albedo takes the
    // device's default.
    return emissionPass ? kAlbedoEmissionFormat : int32_t(GetGraphicsCaps().GetDefaultGraphicsFormat(0));
}

// Returns a pooled texture that the caller has to release, or null when there is no device, the
// size is not positive or the pool has no buffer. Those checks come before any device state is
// touched, so a null result leaves the device as it was.
RenderTexture* RenderMetaPass(bool emissionPass, int32_t width, int32_t height,
                              const std::vector<AlbedoRendererRecord>& renderers, uint32_t flags)
{
    if (!IsGfxDevice() || width <= 0 || height <= 0)
        return nullptr;
    const GraphicsFormat format = GraphicsFormat(GetAlbedoTargetFormat(emissionPass));
    RenderBufferManager* pool = GetRenderBufferManagerPtr();
    RenderTexture* target = pool != nullptr ? pool->GetTempBuffer(width, height, 0, format, 0, 1, 0) : nullptr;
    if (target == nullptr)
        return nullptr;
    GfxDevice& device = GetGfxDevice();
    // The frame is not ended here, because the caller still has to copy or read the target.
    // Callers note beforehand whether a frame was open.
    if (!device.IsInsideFrame())
        device.BeginFrame();
    const bool srgbWrite = device.GetSRGBWrite();
    // Conversion to sRGB on write is wanted only for albedo in an sRGB format; emission is stored
    // as linear values.
    device.SetSRGBWrite(!emissionPass && IsSRGBFormat(format));
    RenderTexture::SetActive(target);
    const ColorRGBAf clear = emissionPass ? ColorRGBAf(0, 0, 0, 1) : ColorRGBAf(0, 0, 0, 0);
    device.Clear(kGfxClearAll, &clear, 1.0f, 0);

    // Saved because the draws below replace all three matrices, and the caller may be in the
    // middle of other rendering.
    const Matrix4x4f world = device.GetWorldMatrix();
    const Matrix4x4f view = device.GetViewMatrix();
    const Matrix4x4f projection = device.GetProjectionMatrix();
    Matrix4x4f ortho;
    // Maps x and y from 0 to 1 onto the whole target, so positions given as lightmap coordinates
    // land on their texels.
    ortho.SetOrtho(0.0f, 1.0f, 0.0f, 1.0f, -1.0f, 1.0f);
    device.SetProjectionMatrix(ortho);
    device.SetViewMatrix(Matrix4x4f::identity);
    device.SetWorldMatrix(Matrix4x4f::identity);
    // The wireframe pass covers the thin triangles that plain rasterisation misses.
    AlbedoDrawRenderers(device, renderers, emissionPass, flags);
    // The previous mode is kept and put back, since it may already have been on.
    const bool wireframe = device.GetWireframe();
    device.SetWireframe(true);
    AlbedoDrawRenderers(device, renderers, emissionPass, flags);
    device.SetWireframe(wireframe);

    device.SetSRGBWrite(srgbWrite);
    device.SetWorldMatrix(world);
    device.SetViewMatrix(view);
    device.SetProjectionMatrix(projection);
    return target;
}

namespace
{
// Draws into a pooled texture and copies that to the caller's albedo or emissive texture. The
// pooled texture stays in the output, so it remains taken from the pool until a later call
// replaces it or the owner releases it.
bool AlbedoRenderToOutput(bool emissionPass, int32_t width, int32_t height,
                          const std::vector<AlbedoRendererRecord>& renderers, uint32_t flags,
                          AlbedoRenderOutput& output)
{
    if (!IsGfxDevice())
        return false;
    GfxDevice& device = GetGfxDevice();
    // Has to be read before RenderMetaPass, which may begin a frame itself; afterwards the device
    // would be inside a frame either way.
    const bool beganFrame = !device.IsInsideFrame();
    RenderTexture* target = RenderMetaPass(emissionPass, width, height, renderers, flags);
    if (target == nullptr)
    {
        if (beganFrame && device.IsInsideFrame())
            device.EndFrame();
        return false;
    }
    // A texture of an earlier pass goes back to the pool before this one takes its place.
    if (output.renderTexture != nullptr && output.renderTexture != target)
        if (RenderBufferManager* pool = GetRenderBufferManagerPtr())
            pool->ReleaseTempBuffer(output.renderTexture);
    output.renderTexture = target;
    RenderTexture* destination = emissionPass ? output.emissiveTexture : output.albedoTexture;
    // False is also the result when the output has no destination texture. The drawn texture is
    // still kept in the output then.
    const bool copied = destination != nullptr && CopyTexture(*target, *destination);
    AlbedoFinishDraw(device, beganFrame);
    return copied;
}

// Draws, reads the pixels back into an image and hands them to post as an array of Texel. The
// image lives only as long as this call, so post has to copy out what it needs.
template <typename Texel, typename Post>
bool AlbedoExtract(bool emissionPass, int32_t width, int32_t height,
                   const std::vector<AlbedoRendererRecord>& renderers, uint32_t flags, Post post)
{
    GfxDevice& device = GetGfxDevice();
    const bool beganFrame = !device.IsInsideFrame();
    const bool emission = (flags & (kAlbedoRenderRealtimeEmission | kAlbedoRenderBakedEmission)) != 0;
    Image image(width, height, emission ? kTexFormatRGBAHalf : kTexFormatARGB32, kMemGI);
    // Checked before drawing, so a failed allocation leaves no frame to end and no texture to
    // release.
    if (image.GetImageData() == nullptr)
        return false;
    RenderTexture* target = RenderMetaPass(emissionPass, width, height, renderers, flags);
    if (target == nullptr)
    {
        if (beganFrame && device.IsInsideFrame())
            device.EndFrame();
        return false;
    }
    // The pixels must be read before the texture goes back to the pool, where it can be handed out
    // again.
    const bool read = device.ReadbackImage(0, 0, width, height, image);
    GetRenderBufferManagerPtr()->ReleaseTempBuffer(target);
    AlbedoFinishDraw(device, beganFrame);
    // Tested only after the cleanup, so a failed read neither keeps the texture nor leaves the
    // frame open. The destination is not written in that case.
    if (!read)
        return false;
    post(reinterpret_cast<Texel*>(image.GetImageData()));
    return true;
}
} // namespace

bool RenderAlbedoToTexture(int32_t width, int32_t height, const std::vector<AlbedoRendererRecord>& renderers,
                           uint32_t flags, AlbedoRenderOutput& output)
{
    if (!CheckAlbedoDevice())
        return false;
    return AlbedoRenderToOutput(false, width, height, renderers, flags, output);
}

bool RenderEmissiveToTexture(int32_t width, int32_t height, const std::vector<AlbedoRendererRecord>& renderers,
                             uint32_t flags, AlbedoRenderOutput& output)
{
    return AlbedoRenderToOutput(true, width, height, renderers, flags, output);
}

bool ExtractAlbedo(int32_t width, int32_t height, const std::vector<AlbedoRendererRecord>& renderers,
                   uint8_t* destination, int32_t downsampleCount, int32_t dilationCount, uint32_t flags, bool dilate,
                   const ChartMask* chartMask)
{
    if (!CheckAlbedoDevice() || destination == nullptr)
        return false;
    return AlbedoExtract<uint8_t>(false, width, height, renderers, flags, [&](uint8_t* texels) {
        // The 8-bit image arrives with alpha first, and the copy below expects it last.
        ReorderAlbedoTexels(texels, size_t(width) * size_t(height));
        CopyAlbedoImage(texels, width, height, destination, downsampleCount, dilationCount, dilate, chartMask);
    });
}

bool ExtractEmissive(int32_t width, int32_t height, const std::vector<AlbedoRendererRecord>& renderers,
                     uint16_t* destination, int32_t downsampleCount, int32_t dilationCount, uint32_t flags,
                     bool dilate, const ChartMask* chartMask)
{
    // A missing device gives a plain false here, without the message that CheckAlbedoDevice
    // reports for albedo.
    if (!IsGfxDevice() || destination == nullptr)
        return false;
    return AlbedoExtract<uint16_t>(true, width, height, renderers, flags, [&](uint16_t* texels) {
        CopyEmissiveImage(texels, width, height, destination, downsampleCount, dilationCount, dilate, chartMask);
    });
}

bool CheckAlbedoDevice()
{
    // The renderer is asked for only when a device exists. A null renderer counts as no device
    // because it would draw nothing.
    FAIL_IF_V(!IsGfxDevice() || GetGfxDevice().GetRenderer() == kGfxRendererNull, false,
              "Error: Global Illumination requires a graphics device to render albedo.");
    return true;
}

// Turns ARGB into RGBA in place, 4 bytes per texel: 255, 10, 20, 30 becomes 10, 20, 30, 255. Alpha
// is saved first because the shift overwrites its byte.
void ReorderAlbedoTexels(uint8_t* texels, size_t count)
{
    for (size_t i = 0; i < count; ++i)
    {
        uint8_t* texel = texels + i * 4;
        const uint8_t alpha = texel[0];
        texel[0] = texel[1];
        texel[1] = texel[2];
        texel[2] = texel[3];
        texel[3] = alpha;
    }
}

void CopyAlbedoImage(const uint8_t* rgba, int32_t width, int32_t height, uint8_t* destination, int32_t downsampleCount,
                     int32_t dilationCount, bool dilate, const ChartMask* chartMask)
{
    if (rgba == nullptr || destination == nullptr || width <= 0 || height <= 0)
        return;
    // Without dilation the downsample count, dilation count and chart mask are all ignored. The
    // destination then needs room for the full image, for example 4 * 4 * 4 = 64 bytes for 4 by 4
    // texels.
    if (dilate)
        DilateAndDownsample8(rgba, width, height, downsampleCount, dilationCount, destination, chartMask);
    else
        memcpy(destination, rgba, size_t(width) * size_t(height) * 4);
}

// The counterpart for half floats: four 16-bit channels make 8 bytes per texel, so a plain copy of
// 4 by 4 texels needs 128 bytes. The channel order is left as it is.
void CopyEmissiveImage(const uint16_t* texels, int32_t width, int32_t height, uint16_t* destination,
                       int32_t downsampleCount, int32_t dilationCount, bool dilate, const ChartMask* chartMask)
{
    if (texels == nullptr || destination == nullptr || width <= 0 || height <= 0)
        return;
    if (dilate)
        DilateAndDownsampleHalf(texels, width, height, downsampleCount, dilationCount, destination, chartMask);
    else
        memcpy(destination, texels, size_t(width) * size_t(height) * 8);
}
