/*
 * Fills a temporary colour buffer with reflected light, then draws that buffer over the lighting
 * target. RenderDeferredReflections clears the buffer, draws the sky cube with the first pass of
 * the material and blends the probes in sorted order, choosing a screen quad or a box for each.
 * AddReflectionsToLighting runs afterwards with the second pass of the same material. Both write
 * blend factors into that shared material and _LightAsQuad into the global pass context, so each
 * has to set its own values before SetPass. Stencil bits written with the G-buffer keep the sky
 * and probe draws on deferred pixels.
 */
#include "Runtime/Camera/RenderLoops/DeferredReflections.h"
#include <algorithm>
#include <cmath>
#include <limits>
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraStack.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/RenderLoops/DeferredLighting.h"
#include "Runtime/Camera/RenderLoops/DeferredUtilities.h"
#include "Runtime/Camera/RenderLoops/PerObjectPropertyCaches.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/RenderLoops/RenderLoopMarkers.h"
#include "Runtime/Camera/ReflectionProbes/ReflectionProbes.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceInterface.h"
#include "Runtime/Graphics/DrawUtil.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/RenderTextures/RenderTexture.h"
#include "Runtime/Misc/BuiltinResourceTable.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderImpl/ShaderImpl.h"
#include "Runtime/Shaders/ShaderImpl/SubShader.h"
#include "Runtime/Shaders/ShaderPassContext.h"

namespace
{
ProfilerMarker s_ReflectionsMarker(kProfilerCategoryRender, "RenderDeferred.Reflections");
ProfilerMarker s_DefaultReflectionMarker(kProfilerCategoryRender, "RenderDeferred.DefaultReflection");
ProfilerMarker s_ReflProbeQuadMarker(kProfilerCategoryRender, "RenderDeferred.ReflProbeQuad");
ProfilerMarker s_ReflectionsToEmissiveMarker(kProfilerCategoryRender, "RenderDeferred.ReflectionsToEmissive");
BuiltinVectorSlot s_ReflectionSpecCubeHDR("tevra_SpecCube0_HDR");
BuiltinVectorSlot s_ReflectionBoxMax("tevra_SpecCube0_BoxMax");
BuiltinVectorSlot s_ReflectionBoxMin("tevra_SpecCube0_BoxMin");
BuiltinVectorSlot s_ReflectionProbePosition("tevra_SpecCube0_ProbePosition");
BuiltinVectorSlot s_ReflectionProbePosition1("tevra_SpecCube1_ProbePosition");
constexpr int kReflectionsBufferType = 14;
constexpr int kReflectionsEventBefore = 21;
constexpr int kReflectionsEventAfter = 22;

// Counts the passes of the sub-shader in use, taking a negative active index as 0. A missing
// shader, runtime shader or sub-shader gives 0, which AddReflectionsToLighting treats like a
// single pass.
int ReflectionPassCount(const Material& material)
{
    const Shader* shader = material.GetShader();
    const ShaderImpl* runtime = shader != nullptr ? shader->GetRuntimeShader() : nullptr;
    if (runtime == nullptr || runtime->GetSubShaderCount() == 0)
        return 0;
    return runtime->GetSubShader(std::max(0, runtime->GetActiveSubShaderIndex())).GetPassCount();
}

// The cube goes into the pass properties and its decode values straight to the device, so both
// have to be set before the draw that samples them.
void SetReflectionCube(ShaderPassContext& pass, int32_t textureID, const Vector4f& decode, GfxDevice& device)
{
    static const int32_t s_SpecCube = FastPropertyName::FromName("tevra_SpecCube0").index;
    pass.properties.SetTextureByID(s_SpecCube, TextureID(textureID), 4, 0);
    s_ReflectionSpecCubeHDR.Set(device, decode);
}

// Both variants test bit 0x80, which DeferredObjectStencilRef puts into the reference of G-buffer
// objects. The marked one also tests 0x10, the bit for pixels inside the probe's volume. The
// caller must pass the matching reference, 0x80 or 0x90.
GfxStencilState ReflectionStencil(bool marked)
{
    GfxStencilState stencil;
    stencil.enabled = 1;
    stencil.readMask = marked ? 0x90 : 0x80;
    // With mask 0x10 the marked draw can change nothing but the volume bit, so the object bits
    // survive for the next probe and the lights.
    stencil.writeMask = marked ? 0x10 : 0xFF;
    stencil.func[0] = stencil.func[1] = 3;
    if (marked)
    {
        stencil.pass[0] = stencil.pass[1] = 1;
        stencil.fail[0] = stencil.fail[1] = 1;
        stencil.depthFail[0] = stencil.depthFail[1] = 1;
    }
    return stencil;
}
} // namespace

// Later draws blend over earlier ones. Importance 1 goes before 2 whatever the sizes; at equal
// importance extents (5, 5, 5), squared length 75, go before (2, 2, 2) with 12.
bool CompareReflectionProbes(const ReflectionProbeOrderKey& a, const ReflectionProbeOrderKey& b)
{
    if (a.importance != b.importance)
        return a.importance < b.importance;
    return SqrMagnitude(a.extents) > SqrMagnitude(b.extents);
}

// Measures the centre's depth along the view direction, so cameraForward must have unit length or
// be zero. With near 0.3, far 100 and extents (3, 4, 0) the radius is 5: at depth 10 the sphere
// spans 5 to 15 and is marked; at depth 4 it spans -1 to 9 and sets nearHit; at depth 97 it
// reaches 102 and sets farHit.
ReflectionProbeShape ChooseReflectionProbeShape(const Vector3f& centre, const Vector3f& extents,
                                                const Vector3f& cameraPosition, const Vector3f& cameraForward,
                                                float nearPlane, float farPlane)
{
    const float radius = Magnitude(extents);
    const float depth = Dot(centre - cameraPosition, cameraForward);
    ReflectionProbeShape shape;
    shape.farHit = farPlane * 0.999f <= depth + radius;
    shape.nearHit = nearPlane >= depth - radius;
    shape.quad = shape.farHit && shape.nearHit;
    shape.marked = !shape.farHit && !shape.nearHit;
    return shape;
}

// A null return comes before the clear and before either camera event. Otherwise the function
// binds its own buffer, so the caller has to bind its target again afterwards.
RenderTexture* RenderDeferredReflections(RenderLoopContext& context, Material& reflections, bool hdr,
                                         RenderSurfaceBase* depthSurface, int width, int height)
{
    RenderLoopMarkerScope marker(s_ReflectionsMarker);
    GfxDevice& device = GetGfxDevice();
    ShaderPassContext& pass = *GetGlobalShaderPassContextPtr();
    Camera& camera = *context.camera;
    RenderTexture* buffer = CreateDeferredTemporary(kReflectionsBufferType, width, height, 0,
                                                    GetCameraTargetColorFormat(hdr, true, false), 0,
                                                    "Deferred Reflections");
    if (buffer == nullptr)
        return nullptr;
    RenderSurfaceBase* color = buffer->GetColorSurface();
    RenderTexture::SetActive(1, &color, depthSurface, buffer, 0, -1, 0, 0);
    const ColorRGBAf zero(0, 0, 0, 0);
    device.Clear(kGfxClearColor, &zero, 1.0f, 0);
    device.SetUserBackfaceMode(false);
    camera.ExecuteCameraEvent(kReflectionsEventBefore);

    // Slightly beyond the near plane, 0.3003 for a near of 0.3, so a screen quad at this distance
    // is not clipped by the plane.
    const float nearDistance = camera.GetNear() * 1.001f;
    const float farDistance = camera.GetFar();
    const Matrix4x4f cameraToWorld = camera.GetCameraToWorldMatrix();
    // The camera looks along its negative z axis, and the division removes any scale in the
    // matrix. A degenerate axis gives a zero vector; with a positive near distance each probe then
    // has depth 0 and counts as nearHit.
    Vector3f forward = -cameraToWorld.GetAxisZ();
    const float length = Magnitude(forward);
    forward = length > 1e-5f ? forward / length : Vector3f(0, 0, 0);
    const Vector3f cameraPosition = cameraToWorld.GetPosition();

    GfxStencilState disabledDesc;
    const DeviceStencilState* disabled = device.CreateStencilState(disabledDesc);
    device.SetStencilState(disabled, 0);
    GfxDepthState always;
    always.depthWrite = 0;
    always.depthFunc = 8;
    GfxDepthState greater;
    greater.depthWrite = 0;
    greater.depthFunc = 5;
    GfxDepthState lessEqual;
    lessEqual.depthWrite = 0;
    GfxRasterState cullFront;
    cullFront.cullMode = 1;
    GfxRasterState cullBack;

    static const int32_t s_LightAsQuad = FastPropertyName::FromName("_LightAsQuad").index;
    const FastPropertyName srcBlend = FastPropertyName::FromName("_SrcBlend");
    const FastPropertyName dstBlend = FastPropertyName::FromName("_DstBlend");
    const float inf = std::numeric_limits<float>::infinity();

    // The sky where no probe covers a deferred pixel.
    const ReflectionProbes* probes = GetReflectionProbes();
    const ReflectionProbeDefaultRecord* sky = probes != nullptr ? probes->GetDefaultData() : nullptr;
    SetReflectionCube(pass, sky != nullptr ? sky->textureID : 0, sky != nullptr ? sky->decodeValues : Vector4f(1, 1, 0, 0),
                      device);
    // The sky has no volume: infinite bounds leave no position outside the box, and w of the
    // position is 0, as for a probe without box projection.
    s_ReflectionBoxMax.Set(device, Vector4f(inf, inf, inf, 1));
    s_ReflectionBoxMin.Set(device, Vector4f(-inf, -inf, -inf, 1));
    s_ReflectionProbePosition.Set(device, Vector4f(0, 0, 0, 0));
    s_ReflectionProbePosition1.Set(device, Vector4f(0, 0, 0, 1));
    pass.properties.SetFloat(s_LightAsQuad, 0, 1.0f);
    reflections.SetFloat(srcBlend, 1.0f);
    reflections.SetFloat(dstBlend, 0.0f);
    if (sky != nullptr && sky->textureID != 0)
    {
        RenderLoopMarkerScope skyMarker(s_DefaultReflectionMarker);
        DeviceMatrixScope matrices(device);
        LoadFullScreenOrthoMatrix(device, 0.0f, farDistance);
        Matrix4x4f identity;
        identity.SetIdentity();
        device.SetWorldMatrix(identity);
        if (reflections.SetPass(0, pass) >= 0)
        {
            device.SetDepthState(device.CreateDepthState(always));
            device.SetStencilState(device.CreateStencilState(ReflectionStencil(false)), 0x80);
            DrawScreenRect(device, camera, Rectf(0, 0, 1, 1), nearDistance);
        }
    }

    // The probes, in order, blended over it.
    if (probes != nullptr && !probes->GetProbeBounds().empty())
    {
        const dynamic_array<ReflectionProbeBoundsRecord>& bounds = probes->GetProbeBounds();
        const dynamic_array<ReflectionProbeDataRecord>& data = probes->GetProbeData();
        // Bounds and data are parallel arrays, so indices are sorted instead of records, up to the
        // shorter length. std::sort is not stable, so probes equal in importance and size may come
        // in either order.
        dynamic_array<uint32_t> order(kMemTempAlloc);
        for (uint32_t i = 0; i < bounds.size() && i < data.size(); ++i)
            order.push_back(i);
        std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
            return CompareReflectionProbes(ReflectionProbeOrderKey{data[a].importance, bounds[a].extents},
                                           ReflectionProbeOrderKey{data[b].importance, bounds[b].extents});
        });
        reflections.SetFloat(srcBlend, 5.0f);
        reflections.SetFloat(dstBlend, 10.0f);
        // Stays null while the built-in resources are not ready or lack the cube; probes drawn as
        // quads do not need it, the others are skipped.
        Mesh* box = nullptr;
        BuiltinResourceTable& table = GetBuiltinResources();
        if (table.IsReady() && table.GetResourceInstanceID(TypeOf<Mesh>(), "Cube.fbx") != 0)
            box = static_cast<Mesh*>(table.GetResource(TypeOf<Mesh>(), "Cube.fbx"));
        for (uint32_t index : order)
        {
            const ReflectionProbeBoundsRecord& b = bounds[index];
            const ReflectionProbeDataRecord& d = data[index];
            const Vector3f c = b.center, e = b.extents;
            const float blend = d.blendDistance;
            // The drawn box covers the blend zone too: extent 5 with blend distance 1 gives an
            // edge of 12 instead of 10. The box limits passed on below stay at the bare extents.
            Matrix4x4f drawMatrix;
            drawMatrix.SetTranslate(c);
            drawMatrix.Scale(Vector3f(2 * (e.x + blend), 2 * (e.y + blend), 2 * (e.z + blend)));
            SetReflectionCube(pass, d.textureID, d.decodeValues, device);
            s_ReflectionBoxMax.Set(device, Vector4f(c.x + e.x, c.y + e.y, c.z + e.z, 1));
            s_ReflectionBoxMin.Set(device, Vector4f(c.x - e.x, c.y - e.y, c.z - e.z, 1));
            const Vector3f p = d.worldMatrix.GetPosition();
            s_ReflectionProbePosition.Set(device, Vector4f(p.x, p.y, p.z, d.boxProjection != 0 ? 1.0f : 0.0f));
            // The blend distance travels in w and is held at 0.001 or more, so a probe without a
            // blend zone does not pass a zero.
            s_ReflectionProbePosition1.Set(device, Vector4f(0, 0, 0, std::max(blend, 0.001f)));
            const ReflectionProbeShape shape =
                ChooseReflectionProbeShape(c, e, cameraPosition, forward, nearDistance, farDistance);
            pass.properties.SetFloat(s_LightAsQuad, 0, shape.quad ? 1.0f : 0.0f);
            // Lives for one iteration, so a quad's ortho projection and identity matrix are gone
            // before the next probe's box is drawn, also when the body leaves through continue.
            DeviceMatrixScope matrices(device);
            if (shape.quad)
            {
                RenderLoopMarkerScope quadMarker(s_ReflProbeQuadMarker);
                LoadFullScreenOrthoMatrix(device, 0.0f, farDistance);
                Matrix4x4f identity;
                identity.SetIdentity();
                device.SetWorldMatrix(identity);
                const bool forced = device.GetUserBackfaceMode();
                if (forced)
                    device.SetForceCullMode(0);
                if (reflections.SetPass(0, pass) >= 0)
                {
                    device.SetStencilState(device.CreateStencilState(ReflectionStencil(false)), 0x80);
                    device.SetDepthState(device.CreateDepthState(always));
                    DrawScreenRect(device, camera, Rectf(0, 0, 1, 1), nearDistance);
                }
                if (forced)
                    device.SetForceCullMode(-1);
                continue;
            }
            if (box == nullptr)
                continue;
            // A box that neither holds the camera nor crosses a clip plane shades only the pixels
            // inside it: its volume is marked first.
            const bool marked = shape.marked && HasDeferredStencilWriteMaterial();
            if (marked)
            {
                const int32_t markChannels =
                    SetupLightVolumeStencilMark(device, pass, MakeVolumeMarkStencil(0), 0x80);
                if (markChannels >= 0)
                    DrawUtil::DrawMeshRaw(uint32_t(markChannels), *box, 0, drawMatrix, 1);
            }
            const int32_t channels = reflections.SetPass(0, pass);
            if (channels < 0)
                continue;
            device.SetStencilState(device.CreateStencilState(ReflectionStencil(marked)), marked ? 0x90 : 0x80);
            // Close to the box the near plane may cut its front faces away, so the back faces are
            // drawn and shade where the scene lies in front of them. Otherwise the front faces
            // shade where the scene lies at or behind them.
            device.SetRasterState(device.CreateRasterState(shape.nearHit ? cullFront : cullBack));
            device.SetDepthState(device.CreateDepthState(shape.nearHit ? greater : lessEqual));
            DrawUtil::DrawMeshRaw(uint32_t(channels), *box, 0, drawMatrix, 1);
        }
    }
    // The probe draws leave their stencil test active; it is switched off so that commands run by
    // the camera event are not limited by it.
    device.SetStencilState(disabled, 0);
    camera.ExecuteCameraEvent(kReflectionsEventAfter);
    return buffer;
}

bool AddReflectionsToLighting(RenderLoopContext& context, Material& reflections, RenderTexture* buffer,
                              RenderTexture* lightingTarget, RenderSurfaceBase* depthSurface, bool hdr)
{
    RenderLoopMarkerScope marker(s_ReflectionsToEmissiveMarker);
    if (ReflectionPassCount(reflections) <= 1 || buffer == nullptr)
        return false;
    GfxDevice& device = GetGfxDevice();
    ShaderPassContext& pass = *GetGlobalShaderPassContextPtr();
    Camera& camera = *context.camera;
    // The sky draw left 1 and 0 in this material, or the probes 5 and 10, so both factors have to
    // be written again before SetPass.
    reflections.SetFloat(FastPropertyName::FromName("_SrcBlend"), hdr ? 1.0f : 2.0f);
    reflections.SetFloat(FastPropertyName::FromName("_DstBlend"), hdr ? 1.0f : 0.0f);
    SetDeferredGlobalTexture(pass, FastPropertyName::FromName("_CameraReflectionsTexture").index, buffer);
    // The last probe may have left this at 0 for a box; the full-screen quad needs 1.
    pass.properties.SetFloat(FastPropertyName::FromName("_LightAsQuad").index, 0, 1.0f);
    if (lightingTarget != nullptr)
    {
        RenderSurfaceBase* color = lightingTarget->GetColorSurface();
        RenderTexture::SetActive(1, &color, depthSurface, lightingTarget, 0, -1, 0, 0);
    }
    DeviceMatrixScope matrices(device);
    LoadFullScreenOrthoMatrix(device, 0.0f, camera.GetFar());
    Matrix4x4f identity;
    identity.SetIdentity();
    device.SetWorldMatrix(identity);
    if (reflections.SetPass(1, pass) >= 0)
        DrawScreenRect(device, camera, Rectf(0, 0, 1, 1), camera.GetNear() * 1.001f);
    return true;
}
