/*
 * Draws a skybox material around a camera. RenderSkyboxMaterial sets a camera-centred world
 * matrix, an infinite-far projection and the sun values, then chooses by the active subshader's
 * pass count: six passes draw one cube face each, another count draws the whole sphere once per
 * suitable pass. Both paths build their static vertex buffer on first use and keep it in one
 * shared record tied to the device that made it. The face and sphere functions only apply passes
 * and draw, so matrices and sun values must be set before them.
 */
#include "Runtime/Camera/Skybox/SkyboxRendering.h"
#include <cmath>
#include <cstring>
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/Lights/Light.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/GfxDevice/DrawBuffersRange.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GfxDeviceInterface.h"
#include "Runtime/GfxDevice/extensions/StereoSupportExt.h"
#include "Runtime/GfxDevice/VertexDeclaration.h"
#include "Runtime/Graphics/Mesh/VertexFormat.h"
#include "Runtime/Math/SphericalHarmonicsL2.h"
#include "Runtime/Profiler/ProfilerMarker.h"
#include "Runtime/SceneManager/TevraScene.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/BuiltinShaderParamNames.h"
#include "Runtime/Shaders/ShaderImpl/ShaderImpl.h"
#include "Runtime/Shaders/ShaderImpl/ShaderPass.h"
#include "Runtime/Shaders/ShaderKeywordMap.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/Shaders/SharedMaterialData.h"
#include "Runtime/Transform/Transform.h"

namespace
{
ProfilerMarker s_RenderSkyboxMarker(kProfilerCategoryRender, "Camera.RenderSkybox");

// The cube and the sphere are built independently. A null buffer means it is not built yet or
// could not be created, so the next draw tries again.
struct SkyboxBuffers
{
    // The device the buffers were made on.
    GfxDevice* owner = nullptr;
    GfxBuffer* cube = nullptr;
    VertexDeclaration* cubeDeclaration = nullptr;
    GfxBuffer* sphere = nullptr;
    VertexDeclaration* sphereDeclaration = nullptr;
    uint32_t sphereVertexCount = 0;
};
SkyboxBuffers s_Skybox;

// Corners TL, TR, BR, BL of each face.
const float kCubeFaces[6][4][3] = {
    {{-1, 1, 1}, {1, 1, 1}, {1, -1, 1}, {-1, -1, 1}},     // +z
    {{1, 1, -1}, {-1, 1, -1}, {-1, -1, -1}, {1, -1, -1}}, // -z
    {{1, 1, 1}, {1, 1, -1}, {1, -1, -1}, {1, -1, 1}},     // +x
    {{-1, 1, -1}, {-1, 1, 1}, {-1, -1, 1}, {-1, -1, -1}}, // -x
    {{-1, 1, -1}, {1, 1, -1}, {1, 1, 1}, {-1, 1, 1}},     // +y
    {{-1, -1, 1}, {1, -1, 1}, {1, -1, -1}, {-1, -1, -1}}, // -y
};
const float kCornerUVs[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
// Two triangles per face: (TL, TR, BR) and (TL, BR, BL).
const int kFaceCorners[6] = {0, 1, 2, 0, 2, 3};

// Position takes bytes 0 to 11, colour 12 to 15 and the texture coordinate starts at 16, so a
// vertex has 24 bytes with two coordinates and 28 with three. The code that writes the vertices
// has to keep to these offsets.
VertexDeclaration* MakeDeclaration(GfxDevice& device, int uvDimension)
{
    VertexChannelsInfo layout;
    layout.channels[kShaderChannelVertex] = ChannelInfo{0, 0, kVertexFormatFloat, 3};
    layout.channels[kShaderChannelColor] = ChannelInfo{0, 12, kVertexFormatUNorm8, 4};
    layout.channels[kShaderChannelTexCoord0] = ChannelInfo{0, 16, kVertexFormatFloat, uint8_t(uvDimension)};
    return device.GetVertexDeclaration(layout);
}

// Returns null, with nothing uploaded, when the device cannot create the buffer.
GfxBuffer* MakeVertexBuffer(GfxDevice& device, const void* data, uint32_t vertexCount, uint32_t stride)
{
    GfxBufferDesc desc;
    desc.size = uint64_t(vertexCount) * stride;
    desc.stride = stride;
    desc.target = kGfxBufferTargetVertex;
    desc.usage = kGfxBufferUsageStatic;
    GfxBuffer* buffer = device.CreateBuffer(desc);
    if (buffer != nullptr)
        device.UpdateBuffer(buffer, data, 0);
    return buffer;
}

// Buffers of another device (one installed without the reset that releases them) are forgotten,
// never drawn from: their device may be gone.
void AdoptDevice(GfxDevice& device)
{
    if (s_Skybox.owner != &device)
    {
        s_Skybox = SkyboxBuffers();
        s_Skybox.owner = &device;
    }
}

bool EnsureCubeBuffer(GfxDevice& device)
{
    AdoptDevice(device);
    if (s_Skybox.cube != nullptr)
        return true;
    // The loops below write 6 faces * 6 corners = 36 vertices, so the constants that size this
    // stack array must leave room for them.
    uint8_t bytes[kSkyboxCubeVertexCount * kSkyboxCubeVertexStride];
    uint8_t* out = bytes;
    const uint8_t white[4] = {255, 255, 255, 255};
    for (int face = 0; face < 6; ++face)
    {
        for (int corner : kFaceCorners)
        {
            std::memcpy(out, kCubeFaces[face][corner], 12);
            std::memcpy(out + 12, white, 4);
            std::memcpy(out + 16, kCornerUVs[corner], 8);
            out += kSkyboxCubeVertexStride;
        }
    }
    s_Skybox.cubeDeclaration = MakeDeclaration(device, 2);
    s_Skybox.cube = MakeVertexBuffer(device, bytes, kSkyboxCubeVertexCount, kSkyboxCubeVertexStride);
    return s_Skybox.cube != nullptr;
}

// A zero vector comes back unchanged, which avoids a division by zero.
Vector3f Normalized(const Vector3f& v)
{
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return length > 0.0f ? Vector3f(v.x / length, v.y / length, v.z / length) : v;
}

// The result lies on the unit sphere, not on the chord: (1, 0, 0) and (0, 1, 0) average to (0.5,
// 0.5, 0), which becomes about (0.707, 0.707, 0).
Vector3f Midpoint(const Vector3f& a, const Vector3f& b)
{
    return Normalized(Vector3f((a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f, (a.z + b.z) * 0.5f));
}

float DistanceSquared(const Vector3f& a, const Vector3f& b)
{
    const float x = a.x - b.x, y = a.y - b.y, z = a.z - b.z;
    return x * x + y * y + z * z;
}

// The corners must not refer into `out`, whose elements can move as it grows; the callers here
// pass locals or elements of another array.
void Push(dynamic_array<Vector3f>& out, const Vector3f& a, const Vector3f& b, const Vector3f& c)
{
    out.push_back(a);
    out.push_back(b);
    out.push_back(c);
}

// Triangles near the horizon get split once more: the band where a skybox's gradient changes
// fastest gets the finer tessellation.
void RefineNearHorizon(const dynamic_array<Vector3f>& in, dynamic_array<Vector3f>& out, float threshold)
{
    // `in` and `out` must be different arrays, because `out` is emptied before `in` is read.
    out.clear();
    for (size_t t = 0; t + 2 < in.size(); t += 3)
    {
        const Vector3f v[3] = {in[t], in[t + 1], in[t + 2]};
        // All three corners have to lie within the threshold: at 0.5, a triangle with heights 0,
        // 0.38 and 0.71 is copied whole.
        const float maxY = std::fmax(std::fabs(v[0].y), std::fmax(std::fabs(v[1].y), std::fabs(v[2].y)));
        if (maxY > threshold)
        {
            Push(out, v[0], v[1], v[2]);
            continue;
        }
        // The base is the edge whose ends differ least in y; the apex is the vertex opposite it.
        int apex = 0;
        float smallest = 1e30f;
        for (int e = 0; e < 3; ++e)
        {
            // Edge e joins the two vertices other than e. Heights 0, 0.38, 0 give differences
            // 0.38, 0, 0.38, so the apex is vertex 1; on a tie the first edge wins.
            const float dy = std::fabs(v[(e + 1) % 3].y - v[(e + 2) % 3].y);
            if (dy < smallest)
            {
                smallest = dy;
                apex = e;
            }
        }
        const Vector3f& a = v[apex];
        const Vector3f& b = v[(apex + 1) % 3];
        const Vector3f& c = v[(apex + 2) % 3];
        const Vector3f ab = Midpoint(a, b);
        const Vector3f ac = Midpoint(a, c);
        // Only the two edges that meet at the apex are split. The base b to c stays whole, so one
        // triangle becomes three: this tip and the two halves of the quadrilateral.
        Push(out, a, ab, ac);
        // The quadrilateral ab, b, c, ac split along its shorter diagonal, keeping the winding.
        if (DistanceSquared(ab, c) <= DistanceSquared(b, ac))
        {
            Push(out, ab, b, c);
            Push(out, ab, c, ac);
        }
        else
        {
            Push(out, ab, b, ac);
            Push(out, b, c, ac);
        }
    }
}

bool EnsureSphereBuffer(GfxDevice& device)
{
    AdoptDevice(device);
    if (s_Skybox.sphere != nullptr)
        return true;
    dynamic_array<Vector3f> positions(kMemTempAlloc);
    BuildSkyboxSphereVertices(positions);
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    // The bytes can start uninitialized because the loop writes 12 + 4 + 12 = 28 of them for each
    // vertex.
    bytes.resize_uninitialized(positions.size() * kSkyboxSphereVertexStride);
    const uint8_t white[4] = {255, 255, 255, 255};
    for (size_t i = 0; i < positions.size(); ++i)
    {
        uint8_t* out = bytes.data() + i * kSkyboxSphereVertexStride;
        std::memcpy(out, &positions[i], 12);
        std::memcpy(out + 12, white, 4);
        // The unit position doubles as the texture coordinate, so the shader receives the
        // direction from the sphere's centre.
        std::memcpy(out + 16, &positions[i], 12);
    }
    s_Skybox.sphereDeclaration = MakeDeclaration(device, 3);
    s_Skybox.sphere = MakeVertexBuffer(device, bytes.data(), uint32_t(positions.size()), kSkyboxSphereVertexStride);
    // The count stays 0 when creation fails, in step with the null buffer.
    s_Skybox.sphereVertexCount = s_Skybox.sphere != nullptr ? uint32_t(positions.size()) : 0;
    return s_Skybox.sphere != nullptr;
}

// The draw has no index buffer: vertices are taken three at a time from `firstVertex` on.
void DrawTriangles(GfxDevice& device, GfxBuffer* buffer, uint32_t stride, VertexDeclaration* declaration,
                   uint32_t firstVertex, uint32_t vertexCount)
{
    DrawBuffersRange range;
    range.topology = kPrimitiveTriangles;
    range.firstVertex = firstVertex;
    range.vertexCount = vertexCount;
    range.instanceCount = 1;
    GfxBuffer* const streams[1] = {buffer};
    const uint32_t strides[1] = {stride};
    device.DrawBuffers(nullptr, 0, streams, strides, 1, &range, 1, declaration);
}

// Whether the material switched off the pass by its light mode.
bool IsPassDisabled(Material& material, const ShaderPass& pass)
{
    const SharedMaterialData* data = material.GetSharedMaterialData();
    if (data == nullptr || data->disabledPasses.empty())
        return false;
    const int32_t lightMode = FindShaderTag(pass.m_Tags, kTagLightMode);
    // Disabled passes are matched by light mode tag, so a pass without that tag cannot be switched
    // off here.
    if (lightMode == 0)
        return false;
    for (int32_t id : data->disabledPasses)
    {
        if (id == lightMode)
            return true;
    }
    return false;
}

// Null when there is no shader, no runtime shader or no subshader. An active index outside the
// range falls back to subshader 0.
const SubShader* ActiveSubShader(const Material& material)
{
    const Shader* shader = material.GetShader();
    const ShaderImpl* runtime = shader != nullptr ? shader->GetRuntimeShader() : nullptr;
    if (runtime == nullptr || runtime->GetSubShaderCount() == 0)
        return nullptr;
    const int index = runtime->GetActiveSubShaderIndex();
    return &runtime->GetSubShader(index >= 0 && index < runtime->GetSubShaderCount() ? index : 0);
}

void SetVector(GfxDevice& device, const char* name, float x, float y, float z, float w)
{
    int32_t index = 0;
    // A name that is not a built-in vector is skipped, leaving the values and the dirty flag as
    // they were.
    if (!FindBuiltinVectorParam(name, &index))
        return;
    float* v = device.GetBuiltinParamValues().vectors[index];
    v[0] = x;
    v[1] = y;
    v[2] = z;
    v[3] = w;
    device.GetBuiltinParamValues().dirty = true;
}

// The infinite-far form of a projection, so that the skybox is never cut by the far plane.
Matrix4x4f MakeInfiniteFar(Matrix4x4f projection, float nearPlane)
{
    // Only depth entries change, so the field of view stays. For a perspective matrix the near
    // plane still lands at depth -1: ((1 - e) * n + n * (e - 2)) / n = -1. Far away the depth
    // tends to 1 - e, so a positive e holds the sky just short of the far limit.
    const float e = GetGraphicsCaps().projectionEpsilon * 1e-6f;
    projection.Get(2, 2) = e - 1.0f;
    projection.Get(3, 2) = -1.0f;
    projection.Get(2, 3) = nearPlane * (e - 2.0f);
    return projection;
}

uint64_t SceneMaskOf(const Camera& camera)
{
    const GameObject* go = camera.GetGameObjectPtr();
    // A camera without a game object gets a mask with all bits set, so it excludes no scene.
    return go != nullptr ? go->GetSceneCullingMask() : ~uint64_t(0);
}
} // namespace

void BuildSkyboxSphereVertices(dynamic_array<Vector3f>& out)
{
    const Vector3f px(1, 0, 0), nx(-1, 0, 0), py(0, 1, 0), ny(0, -1, 0), pz(0, 0, 1), nz(0, 0, -1);
    dynamic_array<Vector3f> a(kMemTempAlloc);
    // The octahedron, wound counter-clockwise seen from outside.
    Push(a, py, pz, px);
    Push(a, py, px, nz);
    Push(a, py, nz, nx);
    Push(a, py, nx, pz);
    Push(a, ny, px, pz);
    Push(a, ny, nz, px);
    Push(a, ny, nx, nz);
    Push(a, ny, pz, nx);
    dynamic_array<Vector3f> b(kMemTempAlloc);
    // Each pass cuts every triangle into four at its edge midpoints, three corners and a centre
    // with the same winding: 8 triangles become 32, then 128.
    for (int pass = 0; pass < 2; ++pass)
    {
        b.clear();
        for (size_t t = 0; t + 2 < a.size(); t += 3)
        {
            const Vector3f& v0 = a[t];
            const Vector3f& v1 = a[t + 1];
            const Vector3f& v2 = a[t + 2];
            const Vector3f m01 = Midpoint(v0, v1), m12 = Midpoint(v1, v2), m20 = Midpoint(v2, v0);
            Push(b, v0, m01, m20);
            Push(b, m01, v1, m12);
            Push(b, m20, m12, v2);
            Push(b, m01, m12, m20);
        }
        // The swap makes this pass's result the next one's input and leaves the last result in
        // `a`. It must wait until the loop is over, since v0, v1 and v2 refer into `a`.
        a.swap(b);
    }
    // The second call works on the output of the first, so triangles within 0.25 of the horizon
    // can be split twice and those reaching up to 0.5 once. The result ends up in `a`.
    RefineNearHorizon(a, b, 0.5f);
    RefineNearHorizon(b, a, 0.25f);
    out.clear();
    out.insert(out.end(), a.begin(), a.end());
}

void ReleaseSkyboxBuffers()
{
    // Buffers are deleted only through the device that made them; if another device is current, or
    // none, the record is just cleared.
    if (IsGfxDevice() && s_Skybox.owner == &GetGfxDevice())
    {
        GfxDevice& device = GetGfxDevice();
        if (s_Skybox.cube != nullptr)
            device.DeleteBuffer(s_Skybox.cube);
        if (s_Skybox.sphere != nullptr)
            device.DeleteBuffer(s_Skybox.sphere);
    }
    // Declarations belong to the device's cache.
    s_Skybox = SkyboxBuffers();
}

void SetupSkyboxSunValues(const Camera& camera, GfxDevice& device)
{
    const RenderSettings* settings = GetRenderSettings();
    Light* sun = settings != nullptr ? settings->GetSun(SceneMaskOf(camera)) : nullptr;
    // The vector points towards the light, against the direction it shines in, which is why it
    // starts from the transform's local -z. Without a sun it stays (0, 0, -1).
    Vector3f direction(0.0f, 0.0f, -1.0f);
    if (sun != nullptr)
    {
        if (const Transform* transform = sun->QueryComponent<Transform>())
            direction = transform->TransformDirection(Vector3f(0.0f, 0.0f, -1.0f));
    }
    // A w of 0 marks a directional light: xyz is a direction, not a position.
    SetVector(device, "_WorldSpaceLightPos0", direction.x, direction.y, direction.z, 0.0f);
    // With no sun the colour is all zero, so the skybox shader sees a black light, not the last
    // light's colour.
    const ColorRGBAf color = sun != nullptr ? sun->GetLightData().GetFinalColor() : ColorRGBAf(0, 0, 0, 0);
    SetVector(device, "_LightColor0", color.r, color.g, color.b, color.a);

    // No per-vertex lights, and a zero light probe with its keyword off.
    static const char* const kVertexLightGroups[] = {"tevra_LightColor", "tevra_LightPosition", "tevra_SpotDirection",
                                                     "tevra_LightAtten"};
    // Built-in values stay in the device's table between draws, so the 4 * 8 names, such as
    // "tevra_LightColor0" to "tevra_LightColor7", are zeroed one by one to clear what earlier
    // draws may have left.
    for (const char* group : kVertexLightGroups)
    {
        for (int i = 0; i < 8; ++i)
        {
            char name[48];
            std::snprintf(name, sizeof(name), "%s%d", group, i);
            SetVector(device, name, 0, 0, 0, 0);
        }
    }
    SetVector(device, "tevra_VertexLightParams", 0, 0, 0, 0);
    for (const char* name : kProbeShaderVectorNames)
    {
        // The prefix takes 6 characters and the terminator 1, which leaves 25 for the name; a
        // longer one would be cut.
        char full[32];
        std::snprintf(full, sizeof(full), "tevra_%s", name);
        SetVector(device, full, 0, 0, 0, 0);
    }
    if (ShaderPassContext* context = GetGlobalShaderPassContextPtr())
        context->keywords.Disable(GetGlobalKeywordMap().Create("LIGHTPROBE_SH"));
}

// `face` picks both the pass and the cube side, so the shader's passes have to follow the order of
// kCubeFaces: +z, -z, +x, -x, +y, -y.
void DrawSkyboxFace(Material& material, int face)
{
    if (face < 0 || face >= 6 || !IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    if (!EnsureCubeBuffer(device))
        return;
    const SubShader* sub = ActiveSubShader(material);
    if (sub == nullptr || face >= sub->GetPassCount())
        return;
    ShaderPass* pass = sub->GetPass(face);
    if (pass == nullptr || IsPassDisabled(material, *pass))
        return;
    ShaderPassContext* context = GetGlobalShaderPassContextPtr();
    // A negative result means the pass was not applied; drawing anyway would use whatever state
    // was set before.
    if (context == nullptr || material.ApplyPass(*pass, *context, material.GetShader(), face) < 0)
        return;
    // Each face owns six consecutive vertices, so face 2 (+x) draws vertices 12 to 17.
    DrawTriangles(device, s_Skybox.cube, kSkyboxCubeVertexStride, s_Skybox.cubeDeclaration, uint32_t(6 * face), 6);
}

void DrawSkyboxSphere(Material& material)
{
    if (!IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    if (!EnsureSphereBuffer(device))
        return;
    const SubShader* sub = ActiveSubShader(material);
    ShaderPassContext* context = GetGlobalShaderPassContextPtr();
    if (sub == nullptr || context == nullptr)
        return;
    for (int i = 0; i < sub->GetPassCount(); ++i)
    {
        ShaderPass* pass = sub->GetPass(i);
        if (pass == nullptr)
            continue;
        const int32_t type = pass->GetPassType();
        // Only these three pass types draw a sky; others, such as shadow caster passes, are left
        // out. Each pass that remains covers the full sphere, in pass order.
        if ((type != kPassAlways && type != kPassVertex && type != kPassForwardBase) || IsPassDisabled(material, *pass))
            continue;
        if (material.ApplyPass(*pass, *context, material.GetShader(), i) < 0)
            continue;
        DrawTriangles(device, s_Skybox.sphere, kSkyboxSphereVertexStride, s_Skybox.sphereDeclaration, 0,
                      s_Skybox.sphereVertexCount);
    }
}

void RenderSkyboxMaterial(Material* material, const Camera& camera)
{
    if (material == nullptr || !IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    ProfilerMarkerScope sample(s_RenderSkyboxMarker);
    device.BeginProfileEvent(&s_RenderSkyboxMarker);
    {
        // The inner block bounds this scope: its destructor runs at the closing brace, after the
        // stereo globals are popped and before the profile event ends.
        DeviceMatrixScope keepMatrices(device);
        const Matrix4x4f cameraToWorld = camera.GetCameraToWorldMatrix();
        const Vector3f position(cameraToWorld.Get(0, 3), cameraToWorld.Get(1, 3), cameraToWorld.Get(2, 3));
        Matrix4x4f translation, scale;
        translation.SetTranslate(position);
        // A far plane of 1000 gives a scale of 10000. That lies beyond the camera's own far plane
        // and relies on the infinite-far projection not to be clipped.
        const float size = camera.GetFar() * 10.0f;
        scale.SetScale(Vector3f(size, size, size));
        // Scale applies first, then the move to the camera's position, so the sky stays centred on
        // the camera and does not shift as it travels.
        const Matrix4x4f world = translation * scale;
        // The near plane is pulled in to a hundredth, 0.3 to 0.003 for example, and the same value
        // must go to both projection steps below.
        const float nearPlane = camera.GetNear() * 0.01f;
        if (device.GetSinglePassStereo() == 0)
        {
            Matrix4x4f projection;
            // An orthographic camera starts from the identity. MakeInfiniteFar then puts -1 in the
            // w row, so w grows with distance and the sky is still drawn in perspective.
            if (camera.GetOrthographic())
                projection.SetIdentity();
            else
                projection = camera.GetSkyboxProjectionMatrix(nearPlane);
            device.SetProjectionMatrix(MakeInfiniteFar(projection, nearPlane));
            device.UpdateViewProjectionMatrix();
            device.SetWorldMatrix(world);
        }
        else
        {
            // Each eye keeps its view; both get the skybox's infinite-far projection.
            device.PushStereoGlobals();
            for (int eye = 0; eye < kStereoEyeCount; ++eye)
            {
                Matrix4x4f view;
                device.GetStereoMatrix(eye, kStereoMatrixView, view);
                device.SetStereoMatrix(eye, kStereoMatrixProjection,
                                       MakeInfiniteFar(camera.GetSkyboxProjectionMatrix(nearPlane), nearPlane));
                device.SetStereoMatrix(eye, kStereoMatrixView, view);
            }
            device.SetWorldMatrix(world);
        }
        SetupSkyboxSunValues(camera, device);

        const SubShader* sub = ActiveSubShader(*material);
        // A null subshader also takes the sphere path, which returns without drawing.
        if (sub != nullptr && sub->GetPassCount() == 6)
        {
            for (int face = 0; face < 6; ++face)
                DrawSkyboxFace(*material, face);
        }
        else
            DrawSkyboxSphere(*material);
        // The mode is read again here, so it must not change during the draw, or the push above
        // would lose its matching pop.
        if (device.GetSinglePassStereo() != 0)
            device.PopStereoGlobals();
    }
    device.EndProfileEvent(&s_RenderSkyboxMarker);
}
