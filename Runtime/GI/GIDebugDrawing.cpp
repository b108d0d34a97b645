/*
 * Draws debug views of lightmapping data straight through the graphics device: wire boxes, a
 * texture with a frame around it, and a mesh renderer's charts as wireframe. The arithmetic for
 * layout, shader settings and box lines sits in functions that touch no device, and the drawing
 * functions feed their results into cached materials. Each draw sets the material's properties
 * first, then calls SetPass, and submits geometry only if the pass was accepted. The scale-offset
 * built-ins are shared device state, so a view that depends on them writes them before its pass.
 */
#include "Runtime/GI/GIDebugDrawing.h"
#include <cmath>
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceInterface.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/GI/EnlightenSceneMapping.h"
#include "Runtime/Graphics/DrawUtil.h"
#include "Runtime/Graphics/LightmapSettings/LightmapSettings.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Renderers/MeshRenderer.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Math/ColorUtility.h"

namespace
{
constexpr uint32_t kGIDebugHideFlags = 61;
constexpr int32_t kGIDebugGraphicsFormatRGB9E5 = 73;
// The built-in vectors "tevra_LightmapST" and "tevra_DynamicLightmapST".
constexpr int kGIDebugBuiltinLightmapST = 0x42;
constexpr int kGIDebugBuiltinDynamicLightmapST = 0x43;

// The debug materials' property names, interned on first use.
FastPropertyName GIDebugProperty(const char* name)
{
    return FastPropertyName::FromName(name);
}

// The debug materials, made once on first use; null while the shader is missing.
Material* GIDebugMaterial(const char* shaderName, int32_t& instanceID)
{
    // The cache holds an instance ID and not a pointer, so a material that has since been
    // destroyed fails the lookup and is made again instead of being used after its end.
    if (instanceID != 0)
        if (Material* made = DynamicObjectCast<Material>(Object::IDToPointer(instanceID)))
            return made;
    Shader* shader = FindShaderByName(shaderName);
    if (shader == nullptr)
        return nullptr;
    Material* material = Material::CreateMaterial(shader, kGIDebugHideFlags);
    // An ID of 0 means that nothing is cached, so after a failed creation the next call tries
    // again.
    instanceID = material != nullptr ? material->GetInstanceID() : 0;
    return material;
}

Material* GIDebugColourMaterial()
{
    // Each of these functions needs its own static ID. A shared one would hand back whichever
    // material was made first.
    static int32_t s_ID = 0;
    return GIDebugMaterial("Unlit/Color", s_ID);
}

Material* GIDebugTextureMaterial()
{
    static int32_t s_ID = 0;
    return GIDebugMaterial("Hidden/GIDebug/TextureUV", s_ID);
}

Material* GIDebugChartsMaterial()
{
    static int32_t s_ID = 0;
    return GIDebugMaterial("Hidden/GIDebug/UV1sAsPositions", s_ID);
}

// Maps 0 to 255 onto 0 to 1, so 51 becomes 0.2.
ColorRGBAf GIDebugByteColour(int r, int g, int b, int a)
{
    return ColorRGBAf(float(r) / 255.0f, float(g) / 255.0f, float(b) / 255.0f, float(a) / 255.0f);
}

// Callers must not submit geometry when this gives false: the material or context is missing, or
// the pass was refused with a negative result.
bool GIDebugSetColourPass(const ColorRGBAf& colour)
{
    Material* material = GIDebugColourMaterial();
    ShaderPassContext* context = GetGlobalShaderPassContextPtr();
    if (material == nullptr || context == nullptr)
        return false;
    // Set before SetPass so that the pass is applied with this colour.
    material->SetColor(GIDebugProperty("_Color"), colour);
    return material->SetPass(0, *context) >= 0;
}

// The device's viewport and matrices, put back when it goes.
struct GIDebugDeviceState
{
    // Copies the state when constructed and writes it back in the destructor, so early returns
    // restore it as well. Declare it before the first change to the device, which must outlive it.
    explicit GIDebugDeviceState(GfxDevice& device)
        : device(device), viewport(device.GetViewport()), world(device.GetWorldMatrix()), view(device.GetViewMatrix()),
          projection(device.GetProjectionMatrix())
    {
    }
    ~GIDebugDeviceState()
    {
        device.SetViewport(viewport);
        device.SetProjectionMatrix(projection);
        device.SetViewMatrix(view);
        device.SetWorldMatrix(world);
    }
    GfxDevice& device;
    Rectf viewport;
    Matrix4x4f world;
    Matrix4x4f view;
    Matrix4x4f projection;
};

// Emits the unit square with texture coordinates equal to its positions. It covers the whole
// viewport only under a projection from 0 to 1 with identity view and world matrices, so the
// viewport decides where it lands.
void GIDebugFullQuad(GfxDevice& device)
{
    device.ImmediateBegin(kPrimitiveQuads, 0);
    const float corners[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    for (const auto& corner : corners)
    {
        device.ImmediateTexCoordAll(corner[0], corner[1], 0.0f);
        device.ImmediateVertex(corner[0], corner[1], 0.0f);
    }
    device.ImmediateEnd();
}
} // namespace

// With a positive exposure, which acts here as a size factor, the texture is fitted into the
// screen with its proportions kept. Otherwise it keeps its own pixel size.
GITextureViewLayout ComputeGITextureViewLayout(int32_t textureWidth, int32_t textureHeight, int32_t screenWidth,
                                               int32_t screenHeight, float exposure)
{
    float width = float(textureWidth);
    float height = float(textureHeight);
    // The size tests keep the aspect division and the later division by aspect away from zero.
    if (exposure > 0.0f && textureWidth > 0 && textureHeight > 0)
    {
        const float aspect = float(textureHeight) / float(textureWidth);
        const float byHeight = std::floor((float(screenHeight) - 10.0f + 0.5f) * exposure);
        const float byWidth = std::floor(aspect * std::floor((float(screenWidth) - 10.0f + 0.5f) * exposure));
        // The smaller height satisfies both limits. A 512 x 256 texture on a 1010 x 410 screen at
        // exposure 1 has aspect 0.5, so the limits are 400 by height and 500 by width. The result
        // is 800 x 400.
        height = std::fmin(byHeight, byWidth);
        width = height / aspect;
    }
    GITextureViewLayout layout;
    // One pixel larger on each side than the texture rectangle: for 800 x 400 the frame is 802 x
    // 402 at 4, and the texture lies at 5.
    layout.frame = Rectf(4.0f, 4.0f, width + 2.0f, height + 2.0f);
    layout.texture = Rectf(5.0f, 5.0f, width, height);
    return layout;
}

// Turns a view kind into shader inputs. Fields that no condition touches keep the defaults of
// GITextureViewSettings, and callerDecode counts only for kind 5.
GITextureViewSettings GetGITextureViewSettings(int32_t kind, bool samplesRGB9E5, bool linearProject,
                                               const Vector4f& callerDecode)
{
    GITextureViewSettings settings;
    if (kind == 3 && !samplesRGB9E5)
        settings.decode.x = 5.0f;
    if (kind == 5)
        settings.decode = callerDecode;
    // Only kinds 2 and 3 are converted, and only when the project is not linear.
    settings.convertToLinear = (kind == 2 || kind == 3) && !linearProject ? 1.0f : 0.0f;
    // Kind 7 is left out on purpose of the test: 5, 6 and 8 to 14 use set 0, and the other kinds
    // use set 1. DrawUVCharts picks its scale and offset by the same choice.
    const bool staticSet = kind == 5 || kind == 6 || (kind >= 8 && kind <= 14);
    settings.staticUV1 = staticSet ? 1.0f : 0.0f;
    settings.chartUVSet = staticSet ? 0 : 1;
    return settings;
}

// Writes 12 edges as 24 points, two per line: 8 for the bottom face, 8 for the top and 8 for the
// uprights. The caller's array must hold all 24.
void GetGIDebugWireBoxLines(const Vector3f& centre, const Vector3f& extents, Vector3f lines[24])
{
    // Grown by one percent so that the lines do not coincide with the surfaces they enclose:
    // extents of 1 reach from -1.01 to 1.01 around the centre.
    const Vector3f grown = extents + extents * 0.01f;
    const Vector3f lo = centre - grown;
    const Vector3f hi = centre + grown;
    const Vector3f bottom[4] = {{lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, lo.y, hi.z}, {lo.x, lo.y, hi.z}};
    int n = 0;
    for (int face = 0; face < 2; ++face)
    {
        const float y = face == 0 ? lo.y : hi.y;
        for (int i = 0; i < 4; ++i)
        {
            const Vector3f& a = bottom[i];
            // The remainder closes the loop, joining corner 3 back to corner 0.
            const Vector3f& b = bottom[(i + 1) % 4];
            lines[n++] = Vector3f(a.x, y, a.z);
            lines[n++] = Vector3f(b.x, y, b.z);
        }
    }
    for (int i = 0; i < 4; ++i)
    {
        lines[n++] = Vector3f(bottom[i].x, lo.y, bottom[i].z);
        lines[n++] = Vector3f(bottom[i].x, hi.y, bottom[i].z);
    }
}

// Writes the same value to both vectors, so the result does not depend on which of the two a
// shader reads.
void SetLightmapScaleOffsetBuiltins(GfxDevice& device, const Vector4f& scaleOffset)
{
    BuiltinShaderValues& builtins = device.GetBuiltinParamValues();
    for (int slot : {kGIDebugBuiltinLightmapST, kGIDebugBuiltinDynamicLightmapST})
    {
        builtins.vectors[slot][0] = scaleOffset.x;
        builtins.vectors[slot][1] = scaleOffset.y;
        builtins.vectors[slot][2] = scaleOffset.z;
        builtins.vectors[slot][3] = scaleOffset.w;
    }
    // The vectors are written directly into the device's value block, so the change has to be
    // flagged by hand.
    builtins.dirty = true;
}

void DrawWireBounds(const Vector3f& centre, const Vector3f& extents)
{
    if (!IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    const Matrix4x4f world = device.GetWorldMatrix();
    // The box corners are already in world space, so a leftover object matrix would move them.
    // View and projection stay the caller's.
    device.SetWorldMatrix(Matrix4x4f::identity);
    if (GIDebugSetColourPass(GIDebugByteColour(51, 111, 244, 95)))
    {
        Vector3f lines[24];
        GetGIDebugWireBoxLines(centre, extents, lines);
        device.ImmediateBegin(kPrimitiveLines, 0);
        for (const Vector3f& point : lines)
            device.ImmediateVertex(point.x, point.y, point.z);
        device.ImmediateEnd();
    }
    // Outside the condition, so the matrix is put back even when the pass was refused.
    device.SetWorldMatrix(world);
}

// Returns true only once the texture quad has been submitted. A false result can still leave the
// frame drawn, because the texture's material is checked after it.
bool DrawGITextureView(Texture2D* texture, int32_t kind, float exposure, int32_t screenWidth, int32_t screenHeight)
{
    if (texture == nullptr || !IsGfxDevice())
        return false;
    GfxDevice& device = GetGfxDevice();
    GIDebugDeviceState saved(device);
    const GITextureViewLayout layout = ComputeGITextureViewLayout(texture->GetDataWidth(), texture->GetDataHeight(),
                                                                  screenWidth, screenHeight, exposure);
    Matrix4x4f projection;
    // Matches the unit square of GIDebugFullQuad, so each quad fills the viewport set just before
    // it.
    projection.SetOrtho(0.0f, 1.0f, 0.0f, 1.0f, -1.0f, 1.0f);
    device.SetProjectionMatrix(projection);
    device.SetViewMatrix(Matrix4x4f::identity);
    device.SetWorldMatrix(Matrix4x4f::identity);
    const ColorRGBAf frame = exposure > 0.0f ? GIDebugByteColour(255, 255, 255, 255) : GIDebugByteColour(242, 184, 68, 255);
    if (GIDebugSetColourPass(frame))
    {
        // The frame is a filled quad drawn first. The texture then covers all but its outer pixel,
        // so the two draws cannot be swapped.
        device.SetViewport(layout.frame);
        GIDebugFullQuad(device);
    }
    Material* material = GIDebugTextureMaterial();
    ShaderPassContext* context = GetGlobalShaderPassContextPtr();
    if (material == nullptr || context == nullptr)
        return false;
    const bool samplesRGB9E5 = GetGraphicsCaps().IsFormatSupported(GraphicsFormat(kGIDebugGraphicsFormatRGB9E5),
                                                                   kUsageSample, GraphicsCaps::kFallbackNotAllowed);
    const GITextureViewSettings settings =
        GetGITextureViewSettings(kind, samplesRGB9E5, GetActiveColorSpace() == 1, Vector4f(-1, 1, 0, 0));
    material->SetTexture(GIDebugProperty("_MainTex"), texture);
    material->SetVector(GIDebugProperty("_Decode_HDR"), settings.decode);
    material->SetFloat(GIDebugProperty("_ConvertToLinearSpace"), settings.convertToLinear);
    material->SetFloat(GIDebugProperty("_StaticUV1"), settings.staticUV1);
    material->SetFloat(GIDebugProperty("_Exposure"), 0.0f);
    // Scale 1 and offset 0 leave the quad's texture coordinates unchanged, whatever an earlier
    // draw left in these vectors.
    SetLightmapScaleOffsetBuiltins(device, Vector4f(1, 1, 0, 0));
    if (material->SetPass(0, *context) < 0)
        return false;
    device.SetViewport(layout.texture);
    GIDebugFullQuad(device);
    return true;
}

// Draws nothing when the object, mesh, material or device is missing. The kind decides between the
// static and the dynamic set, and highlighted changes only the colour.
void DrawUVCharts(int32_t kind, Object* object, bool highlighted)
{
    // The type must be exactly MeshRenderer, which is what makes the static_cast below valid.
    // Derived types are turned away too.
    if (object == nullptr || !IsGfxDevice() || object->GetType() != TypeOf<MeshRenderer>())
        return;
    MeshRenderer& renderer = *static_cast<MeshRenderer*>(object);
    Mesh* mesh = renderer.GetCachedMesh();
    Material* material = GIDebugChartsMaterial();
    ShaderPassContext* context = GetGlobalShaderPassContextPtr();
    if (mesh == nullptr || material == nullptr || context == nullptr)
        return;
    // Only chartUVSet is used, and it depends on kind alone, so the other arguments can be fixed
    // values.
    const int32_t set = GetGITextureViewSettings(kind, false, false, Vector4f(-1, 1, 0, 0)).chartUVSet;
    Vector4f scaleOffset = set == 0 ? renderer.GetLightmapTilingOffset() : renderer.GetLightmapTilingOffsetDynamic();
    // For the dynamic set, the transform stored in the scene mapping takes precedence. The
    // renderer's own one remains when there are no settings or no entry for its instance ID.
    if (set == 1)
        if (const LightmapSettings* settings = GetLightmapSettings())
            if (const EnlightenRendererInformation* entry =
                    settings->GetEnlightenSceneMapping().FindRendererInformation(renderer.GetInstanceID()))
                scaleOffset = entry->dynamicLightmapSTInSystem;
    GfxDevice& device = GetGfxDevice();
    SetLightmapScaleOffsetBuiltins(device, scaleOffset);
    material->SetColor(GIDebugProperty("_Color"),
                       highlighted ? GIDebugByteColour(250, 250, 0, 95) : GIDebugByteColour(51, 111, 244, 95));
    material->SetFloat(GIDebugProperty("_StaticUV1"), set == 0 ? 1.0f : 0.0f);
    // A non-negative result is passed on as the channels for the mesh draw, so it is kept and not
    // just tested.
    const int32_t channels = material->SetPass(0, *context);
    if (channels < 0)
        return;
    // Switched on after the last early return, so it cannot stay on for later draws.
    device.SetWireframe(true);
    DrawUtil::DrawMeshSubMesh(uint32_t(channels), *mesh, 0, nullptr);
    device.SetWireframe(false);
}
