/*
 * Supplies the steps that a deferred loop combines around its own draws. Stencil bits are handed
 * to the object layers that some light leaves out, and each light's culling mask is then turned
 * into the set of those bits it must avoid. Shadow receivers are gathered into one bounding box
 * first, because preparing the lights starts shadow-map jobs from that box; releasing the list
 * ends those jobs. Light volumes are drawn from built-in meshes kept by reference between calls.
 * The depth and depth-normals textures are temporaries of the camera stack being rendered, so they
 * can be made only while one is current.
 */
#include "Runtime/Camera/RenderLoops/DeferredUtilities.h"
#include <cmath>
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraStack.h"
#include "Runtime/Camera/Culling/CullResults.h"
#include "Runtime/Camera/Shadows/PersistentShadowMaps.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/Shadows/ShadowMapRendering.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Camera/Lights/LightUtil.h"
#include "Runtime/Camera/RenderLoops/RenderLoopMarkers.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/Lights/SharedLightData.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceInterface.h"
#include "Runtime/Graphics/DrawUtil.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/RenderTextures/RenderTexture.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/BuiltinResourceTable.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPassContext.h"

namespace
{
ProfilerMarker s_DeferredCopyDepthMarker(kProfilerCategoryRender, "RenderDeferred.CopyDepth");

// By reference: a graphics clean-up may unload the built-in objects.
PPtr<Mesh> s_DeferredLightMeshRefs[3];
// The order is fixed: LoadLightMeshes assigns index 0 to the coarse sphere, 1 to the fine sphere
// and 2 to the pyramid.
const char* const kDeferredLightMeshNames[3] = {"icosahedron.fbx", "icosphere.fbx", "pyramid.fbx"};
// The texture filter mode that samples the nearest texel.
constexpr int kDeferredPointFilter = 0;

// Resolved depth: the colour format that makes a depth texture, depth surface option.
constexpr GraphicsFormat kDeferredDepthColorFormat = kFormatDepthAuto;
constexpr uint32_t kDeferredDepthTempFlags = 4u;
constexpr int kDeferredResolvedDepthType = 5;
constexpr int kDeferredDepthNormalsType = 4;

// Asks for the instance ID before the resource, so a table that is not ready or has no such mesh
// gives null without a load being requested.
Mesh* FindDeferredBuiltinMesh(const char* name)
{
    BuiltinResourceTable& table = GetBuiltinResources();
    if (!table.IsReady() || table.GetResourceInstanceID(TypeOf<Mesh>(), name) == 0)
        return nullptr;
    return static_cast<Mesh*>(table.GetResource(TypeOf<Mesh>(), name));
}
} // namespace

// The array has no initializer of its own, and 0 is a valid stencil bit, so a table that was never
// built must be filled with -1 to mean that no layer has a bit.
LightLayerTable::LightLayerTable()
{
    for (int32_t& bit : bits)
        bit = -1;
}

// Bits go out from 3 down to 0 in ascending layer order. A mask of layers 2, 5, 8, 9 and 12 gives
// 2→3, 5→2, 8→1, 9→0, while 12 keeps -1. The count still becomes 5, so a count above 4 tells that
// some layers got no bit.
void BuildLightLayerTable(LightLayerTable& table, uint32_t layerMask)
{
    table.count = 0;
    int next = 3;
    for (int layer = 0; layer < 32; ++layer)
    {
        table.bits[layer] = -1;
        if ((layerMask & (1u << layer)) == 0)
            continue;
        ++table.count;
        if (next >= 0)
            table.bits[layer] = next--;
    }
}

// Intersects the masks and inverts the result: masks 0xFFFFFFFF and 0xFFFFFFFE intersect to
// 0xFFFFFFFE, which leaves layer 0 as excluded. With no lights the intersection stays full and the
// answer is 0.
uint32_t ExcludedLightLayers(const ActiveLights& lights)
{
    uint32_t all = 0xFFFFFFFFu;
    for (size_t i = 0; i < lights.count; ++i)
    {
        // A zero mask would empty the intersection and report all 32 layers as excluded, using up
        // the four stencil bits on layers that no other light leaves out.
        const uint32_t mask = lights.lights[i].cullingMask;
        if (mask != 0)
            all &= mask;
    }
    return ~all;
}

// If layers 8 and 9 hold bits 3 and 2, a light that leaves out only layer 9 gets 0x04. A left-out
// layer without a bit adds nothing, so the result cannot express that exclusion.
uint32_t LightLayerStencilMask(uint32_t cullingMask, const LightLayerTable& table)
{
    if (cullingMask == 0xFFFFFFFFu)
        return 0;
    uint32_t bits = 0;
    for (int layer = 0; layer < 32; ++layer)
    {
        if ((cullingMask & (1u << layer)) == 0 && table.bits[layer] >= 0)
            bits |= 1u << table.bits[layer];
    }
    return bits;
}

// The height is a fraction of the viewport; exactly 0.25 still takes the coarse sphere.
bool UsesFineLightSphere(const ActiveLight& light)
{
    return light.screenRects[0].height > 0.25f;
}

DeferredLightMeshes LoadLightMeshes()
{
    Mesh* meshes[3];
    for (int i = 0; i < 3; ++i)
    {
        // The reference yields null both before the first lookup and after the mesh was unloaded,
        // so either case goes through the lookup again.
        meshes[i] = s_DeferredLightMeshRefs[i];
        if (meshes[i] == nullptr)
        {
            meshes[i] = FindDeferredBuiltinMesh(kDeferredLightMeshNames[i]);
            // Storing ID 0 for a missing mesh keeps the reference empty, and the next call tries
            // again.
            s_DeferredLightMeshRefs[i] = PPtr<Mesh>::FromInstanceID(meshes[i] != nullptr ? meshes[i]->GetInstanceID() : 0);
        }
    }
    DeferredLightMeshes result;
    result.coarseSphere = meshes[0];
    result.fineSphere = meshes[1];
    result.pyramid = meshes[2];
    return result;
}

void DrawScreenRect(GfxDevice& device, const Camera& camera, const Rectf& rect, float depth)
{
    // The corners run around the rectangle, (x, y), (x, y+h), (x+w, y+h), (x+w, y), as a quad
    // primitive needs; pairing them in another order would make it cross itself.
    const float xs[4] = {rect.x, rect.x, rect.x + rect.width, rect.x + rect.width};
    const float ys[4] = {rect.y, rect.y + rect.height, rect.y + rect.height, rect.y};
    device.ImmediateBegin(kPrimitiveQuads, 0);
    for (int c = 0; c < 4; ++c)
    {
        const Vector3f world = camera.ViewportToWorldPoint(Vector3f(xs[c], ys[c], depth));
        device.ImmediateTexCoordAll(world.x, world.y, world.z);
        // In front of the full-screen orthographic projection's near plane by the distance.
        device.ImmediateVertex(xs[c], ys[c], -depth);
    }
    device.ImmediateEnd();
}

void DrawLightShape(GfxDevice& device, const Camera& camera, const ActiveLight& light, bool forceQuad,
                    uint32_t channels)
{
    const int type = light.type;
    const SharedLightData* data = light.data;
    // A light without shared data also gets the quad, since the spot volume takes its matrix and
    // cotangent from that data.
    if (forceQuad || type == kLightDirectional || type == kLightRectangle || type == kLightDisc || data == nullptr)
    {
        // Slightly beyond the near plane, so that rounding does not clip the quad: a near distance
        // of 0.3 puts it at 0.3003.
        DrawScreenRect(device, camera, light.screenRects[0], camera.GetNear() * 1.001f);
        return;
    }
    const DeferredLightMeshes meshes = LoadLightMeshes();
    const float range = light.range;
    Matrix4x4f matrix;
    Mesh* mesh = nullptr;
    if (type == kLightSpot)
    {
        // The volume widens by range over cotangent: range 10 and cotangent 2 scale the pyramid to
        // 5 by 5 by 10. A cotangent of zero or less is replaced by 1, which avoids a division by
        // zero and makes the width equal to the range.
        const float cotangent = data->GetSpotCotangent() > 0.0f ? data->GetSpotCotangent() : 1.0f;
        matrix = data->GetWorldMatrix();
        matrix.Scale(Vector3f(range / cotangent, range / cotangent, range));
        mesh = meshes.pyramid;
    }
    else
    {
        matrix.SetTranslate(light.position);
        matrix.Scale(Vector3f(range, range, range));
        mesh = UsesFineLightSphere(light) ? meshes.fineSphere : meshes.coarseSphere;
    }
    if (mesh != nullptr)
        DrawUtil::DrawMeshRaw(channels, *mesh, 0, matrix, 1);
}

// The entries point into the given lights, which must therefore outlive the list. Resizing to 0
// releases no shadow job, so a list that was filled before has to pass through
// ReleasePreparedLights first.
void PrepareLights(PreparedLightList& list, const ActiveLights& lights, CullResults& results,
                   const PersistentShadowMaps* store, const MinMaxAABB& receivers, int32_t pixelWidth,
                   int32_t pixelHeight)
{
    list.lights.resize_uninitialized(0);
    list.mainLight = PreparedLight();
    const QualitySettings* quality = GetQualitySettingsPtr();
    const bool shadows = quality != nullptr && quality->GetCurrent().shadows != 0;
    auto prepare = [&](const ActiveLight& light) {
        PreparedLight prepared;
        prepared.light = &light;
        // A stored map takes precedence: a job is started only when none was found. A negative
        // shadowed-light index means the light has no record, and the upper bound is checked
        // before the record is read.
        if (store != nullptr && light.data != nullptr)
            prepared.cachedShadow = FindPersistentShadowMap(*store, light.data->m_LightInstanceID);
        if (prepared.cachedShadow == nullptr && shadows && light.shadowedLightIndex >= 0 &&
            size_t(light.shadowedLightIndex) < results.shadowedLights.size())
            prepared.shadowJob = PrepareShadowMapJob(results, results.shadowedLights[size_t(light.shadowedLightIndex)],
                                                     light, receivers, pixelWidth, pixelHeight);
        return prepared;
    };
    // The loop takes the first entries of the array up to this sum, so it relies on directional,
    // spot and point lights standing before the other kinds.
    const size_t onScreen =
        lights.counts[kActiveDirectional] + lights.counts[kActiveSpot] + lights.counts[kActivePoint];
    list.lights.reserve(onScreen);
    // The main light is the first entry when there is one. It is skipped in the loop by address
    // and prepared afterwards, so it gets one job at most and never appears in both places.
    const ActiveLight* main = lights.hasMainLight && lights.count != 0 ? &lights.lights[0] : nullptr;
    for (size_t i = 0; i < onScreen && i < lights.count; ++i)
    {
        const ActiveLight* light = &lights.lights[i];
        if (light != main)
            list.lights.push_back(prepare(*light));
    }
    if (main != nullptr)
        list.mainLight = prepare(*main);
}

// The jobs are released before the list is cleared, because the entries hold the pointers needed
// to reach them.
void ReleasePreparedLights(PreparedLightList& list)
{
    for (PreparedLight& light : list.lights)
        ReleaseShadowMapJob(light.shadowJob);
    ReleaseShadowMapJob(list.mainLight.shadowJob);
    list.lights.clear_dealloc();
    list.mainLight = PreparedLight();
}

// The distance test uses the item's single view depth, and a depth equal to the shadow distance
// still counts. An accepted node adds its whole box, even the part beyond that distance; two
// opposite corners are enough since the box is axis-aligned.
bool AddDeferredShadowReceiver(MinMaxAABB& bounds, const RenderNode& node, float viewDepth, float shadowDistance)
{
    const bool receives = ((node.rendererData.rendererFlags >> 8) & 1u) != 0;
    if (!receives || viewDepth > shadowDistance)
        return false;
    const AABB& world = node.transformInfo.worldAABB;
    bounds.Encapsulate(world.m_Center - world.m_Extent);
    bounds.Encapsulate(world.m_Center + world.m_Extent);
    return true;
}

void PadDeferredShadowReceivers(MinMaxAABB& bounds)
{
    // Bounds that nothing extended have their minimum above their maximum and are left alone. The
    // negated comparison also returns for NaN.
    if (!(bounds.min.x <= bounds.max.x))
        return;
    // Gives flat receivers some thickness: a ground plane at y = 0 becomes a box from -0.01 to
    // 0.01.
    const Vector3f pad(0.01f, 0.01f, 0.01f);
    bounds.min = bounds.min - pad;
    bounds.max = bounds.max + pad;
}

Texture* SetLightCookie(const ActiveLight& light, Material& material)
{
    Texture* cookie = nullptr;
    // A cookie ID whose texture cannot be found leaves the pointer null, so that light takes the
    // spot cookie as well.
    if (light.hasCookie && light.cookieTextureID != 0)
        cookie = PPtr<Texture>::FromInstanceID(light.cookieTextureID);
    if (cookie == nullptr)
    {
        // Looked up once and kept (by reference: a scene change may destroy it).
        static PPtr<Texture> s_SpotCookie;
        // While the stored ID is 0 the settings are asked on each call; once it is set, they are
        // not asked again.
        if (s_SpotCookie.GetInstanceID() == 0)
            if (const RenderSettings* settings = GetRenderSettings())
                s_SpotCookie = PPtr<Texture>::FromInstanceID(settings->GetSpotCookieInstanceID());
        cookie = s_SpotCookie;
    }
    // Set even when null, so that a material shared between lights does not keep the previous
    // light's cookie.
    material.SetTexture(FastPropertyName::FromName("_LightTexture0"), cookie);
    return cookie;
}

RenderTexture* CreateDeferredTemporary(int type, int width, int height, uint32_t depthKind, GraphicsFormat format,
                                       uint32_t flags, const char* name)
{
    CameraStackRenderingState* stack = GetRenderManager().GetCurrentCameraStack();
    if (stack == nullptr)
    {
        TEVRA_LOG_ERROR("No camera stack is rendering: the temporary '%s' cannot be made", name);
        return nullptr;
    }
    RenderTexture* texture = stack->CreateTemporaryBuiltin(type, width, height, depthKind, format, flags, 1);
    if (texture == nullptr)
        return nullptr;
    // The name and filter mode are given before Create makes the device texture.
    texture->SetName(name);
    texture->SetFilterMode(kDeferredPointFilter);
    texture->Create();
    return texture;
}

// True says that the device takes the copy, not that a texture will exist:
// MakeResolvedDepthTexture can still return null when the temporary cannot be made.
bool CanResolveDeferredDepth(const GfxDevice& device)
{
    const int renderer = device.GetRenderer();
    return renderer == kGfxRendererOpenGLES3x || renderer == kGfxRendererOpenGLCore;
}

RenderTexture* MakeResolvedDepthTexture(GfxDevice& device, int width, int height, uint32_t depthKind)
{
    if (!CanResolveDeferredDepth(device))
        return nullptr;
    RenderLoopMarkerScope marker(s_DeferredCopyDepthMarker);
    RenderTexture* texture = CreateDeferredTemporary(kDeferredResolvedDepthType, width, height, depthKind,
                                                     kDeferredDepthColorFormat, kDeferredDepthTempFlags, "Deferred Depth");
    if (texture == nullptr)
        return nullptr;
    // Into the surface shaders sample: the depth surface of a depth-only target, else the colour
    // surface standing in for it on devices that render no depth textures.
    RenderSurfaceBase* depth = texture->GetDepthSurface();
    RenderSurfaceBase* sampled =
        depth != nullptr && depth->textureID == texture->GetTextureID() ? depth : texture->GetColorSurface();
    // The source is whatever depth surface is active at this moment, so the call must come while
    // the depth buffer to be copied is still bound.
    device.ResolveDepthSurface(device.GetActiveRenderDepthSurface(), sampled);
    return texture;
}

// The new texture is made the active target and the previous one is not restored, so the caller
// has to set its own target before drawing on.
RenderTexture* MakeCombinedDepthNormalsTexture(const Camera& camera, ShaderPassContext& passContext)
{
    // Made on first use; given the shader again when the one it had was unloaded (the material
    // outlives it and would otherwise draw nothing).
    static PPtr<Material> s_CombineMaterialRef;
    Material* combine = s_CombineMaterialRef;
    if (combine == nullptr || combine->GetShader() == nullptr)
    {
        Shader* shader = FindShaderByName("Hidden/Internal-CombineDepthNormals");
        if (shader == nullptr)
            return nullptr;
        if (combine != nullptr)
            combine->SetShader(shader);
        else
        {
            combine = Material::CreateMaterial(shader, Material::kEngineMaterialHideFlags);
            s_CombineMaterialRef = PPtr<Material>::FromInstanceID(combine != nullptr ? combine->GetInstanceID() : 0);
            if (combine == nullptr)
                return nullptr;
        }
    }
    RenderTexture* texture =
        CreateDeferredTemporary(kDeferredDepthNormalsType, int(camera.GetPixelRect().x + camera.GetPixelRect().width),
                                int(camera.GetPixelRect().y + camera.GetPixelRect().height), 0, kFormatRGBA8_UNorm, 0,
                                "Camera DepthNormals");
    if (texture == nullptr)
        return nullptr;
    // The normals textures hold world-space normals: the combine turns them to the camera's view.
    combine->SetMatrix(FastPropertyName::FromName("_WorldToViewMatrix"), camera.GetWorldToCameraMatrix());
    // Clear works on the active target, so the texture has to be activated first.
    RenderTexture::SetActive(texture);
    const ColorRGBAf flatNormal(0.5f, 0.5f, 1.0f, 1.0f);
    GetGfxDevice().Clear(kGfxClearColor, &flatNormal, 1.0f, 0);
    ImageFilters::BlitMaterial(passContext, nullptr, texture, 0, combine, 0, kBlitSetRenderTarget);
    // The property indices are looked up once and kept. Both names get the same texture.
    static const int32_t s_DepthNormals = FastPropertyName::FromName("_CameraDepthNormalsTexture").index;
    static const int32_t s_LastDepthNormals = FastPropertyName::FromName("_LastCameraDepthNormalsTexture").index;
    SetDeferredGlobalTexture(passContext, s_DepthNormals, texture);
    SetDeferredGlobalTexture(passContext, s_LastDepthNormals, texture);
    return texture;
}

// The properties receive the texture's ID and not the object, so a texture that gets another ID
// has to be set again.
void SetDeferredGlobalTexture(ShaderPassContext& context, int32_t name, const Texture* texture)
{
    context.properties.SetTextureByID(name, texture != nullptr ? texture->GetTextureID() : TextureID(), 2, 0);
}
