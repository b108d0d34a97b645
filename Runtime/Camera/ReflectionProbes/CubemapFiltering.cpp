/*
 * Draws cube map faces as textured quads to blend two cube maps or to blur a cube map's mip chain.
 * Both jobs load a 0..1 orthographic projection for their duration and go through DrawCubeFace,
 * which consumes the per-draw values in a CubemapPassState. BlendCubemaps finishes in one call.
 * ConvolveCubemap can be spread over several calls by mip range and face mask, using the scratch
 * texture as the second half of a ping-pong, and returns 1 when the chain is finished.
 */
#include "Runtime/Camera/ReflectionProbes/CubemapFiltering.h"
#include <algorithm>
#include <cmath>
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/BuiltinShaderMaterial.h"
#include "Runtime/Camera/CameraProfilerMarkers.h"
#include "Runtime/GfxDevice/GfxDeviceInterface.h"
#include "Runtime/Graphics/RenderTextures/RenderTexture.h"
#include "Runtime/Graphics/Textures/TextureBindingInfo.h"
#include "Runtime/Graphics/Textures/TextureSettings.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

namespace
{
constexpr uint32_t kCubemapFilteringHideFlags = 61;
// This is 1 - 1/65536, one step of the size by which ConvolveCubemap lowers z after each face.
constexpr float kCubemapFilteringFirstZ = 0.9999847f;

// The four corner directions of each face (+x, -x, +y, -y, +z, -z), the quad's 3D coordinates.
const float kCubemapFilteringCorners[6][4][3] = {
    {{1, 1, 1}, {1, 1, -1}, {1, -1, -1}, {1, -1, 1}},     {{-1, 1, -1}, {-1, 1, 1}, {-1, -1, 1}, {-1, -1, -1}},
    {{-1, 1, -1}, {1, 1, -1}, {1, 1, 1}, {-1, 1, 1}},     {{-1, -1, 1}, {1, -1, 1}, {1, -1, -1}, {-1, -1, -1}},
    {{-1, 1, 1}, {1, 1, 1}, {1, -1, 1}, {-1, -1, 1}},     {{1, 1, -1}, {-1, 1, -1}, {-1, -1, -1}, {1, -1, -1}},
};

// A kept material whose shader was unloaded takes the one loaded since under the same name.
Material* CubemapFilteringMaterial(PPtr<Material>& slot, const char* shaderName)
{
    return NamedShaderMaterial(slot, shaderName, kCubemapFilteringHideFlags);
}

PPtr<Material> s_CubeBlendMaterial;
PPtr<Material> s_CubeBlurMaterial;
PPtr<Material> s_CubeCopyMaterial;

int32_t CubemapFilteringName(const char* name)
{
    return FastPropertyName::FromName(name).index;
}

// The pass applied for the faces drawn next, and their per-draw values.
struct CubemapPassState
{
    Material* material = nullptr;
    int32_t passHandle = -1;
    ShaderPropertySheet sheet{kMemTempAlloc};

    // Applying a pass is skipped while the material stays the same, so anything set on the
    // material itself must be set before the first Use. Values that change between faces go
    // through the sheet instead.
    void Use(Material* next)
    {
        if (next == material)
            return;
        material = next;
        ShaderPassContext local;
        ShaderPassContext* global = GetGlobalShaderPassContextPtr();
        passHandle = next->SetPass(0, global != nullptr ? *global : local);
    }
    void SetFloat(const char* name, float value) { sheet.SetFloat(CubemapFilteringName(name), 0, value); }
    void SetTexture(const char* name, Texture* texture)
    {
        ShaderTextureBindingSnapshot binding;
        FillTextureBindingInfo(binding, texture, false);
        sheet.SetTextureFromBinding(TexturePropertyKey(CubemapFilteringName(name)), &binding);
    }
};

void DrawCubeFace(GfxDevice& device, CubemapPassState& state, RenderTexture* target, int mip, int face, float z)
{
    RenderTexture::SetActive(target, mip, face, 0);
    device.SetShaderPropertiesCopied(state.sheet);
    // The device has its own copy by now. Clearing the sheet here, even when no pass is applied,
    // means each face must have its values set again.
    state.sheet.Clear(true);
    if (state.passHandle < 0)
        return;
    const float(*corner)[3] = kCubemapFilteringCorners[face];
    device.ImmediateBegin(kPrimitiveQuads, 0);
    // The coordinate is set before the vertex it belongs to. Corners go 0, 3, 2, 1 to match the
    // vertex order; on +x, (1, 1, 1) lands at (0, 0) and (1, -1, -1) at (1, 1), so the centre
    // looks along (1, 0, 0).
    device.ImmediateTexCoordAll(corner[0][0], corner[0][1], corner[0][2]);
    device.ImmediateVertex(0.0f, 0.0f, z);
    device.ImmediateTexCoordAll(corner[3][0], corner[3][1], corner[3][2]);
    device.ImmediateVertex(0.0f, 1.0f, z);
    device.ImmediateTexCoordAll(corner[2][0], corner[2][1], corner[2][2]);
    device.ImmediateVertex(1.0f, 1.0f, z);
    device.ImmediateTexCoordAll(corner[1][0], corner[1][1], corner[1][2]);
    device.ImmediateVertex(1.0f, 0.0f, z);
    device.ImmediateEnd();
}

// The device's matrices around the cube work, with the 0..1 orthographic projection loaded.
class CubemapFilteringMatrices
{
public:
    // The initialisers read the device's matrices before the body overwrites them. The destructor
    // restores them on each way out of the enclosing scope.
    explicit CubemapFilteringMatrices(GfxDevice& device)
        : m_Device(device),
          m_View(device.GetViewMatrix()),
          m_World(device.GetWorldMatrix()),
          m_Projection(device.GetProjectionMatrix())
    {
        Matrix4x4f ortho;
        ortho.SetOrtho(0.0f, 1.0f, 0.0f, 1.0f, -1.0f, 100.0f);
        device.SetProjectionMatrix(ortho);
        device.SetViewMatrix(Matrix4x4f::identity);
        device.SetWorldMatrix(Matrix4x4f::identity);
    }
    ~CubemapFilteringMatrices()
    {
        m_Device.SetProjectionMatrix(m_Projection);
        m_Device.SetViewMatrix(m_View);
        m_Device.SetWorldMatrix(m_World);
    }

private:
    GfxDevice& m_Device;
    Matrix4x4f m_View;
    Matrix4x4f m_World;
    Matrix4x4f m_Projection;
};

bool CubemapFilteringIsSRGB(const RenderTexture& texture)
{
    return (texture.GetRenderTextureDesc().flags & kRTFlagSRGB) != 0;
}
} // namespace

Material* GetCubemapFilteringMaterial(int kind)
{
    switch (kind)
    {
        case kCubemapBlendMaterial:
            return CubemapFilteringMaterial(s_CubeBlendMaterial, "Hidden/CubeBlend");
        case kCubemapBlurMaterial:
            return CubemapFilteringMaterial(s_CubeBlurMaterial, "Hidden/CubeBlur");
        case kCubemapCopyMaterial:
            return CubemapFilteringMaterial(s_CubeCopyMaterial, "Hidden/CubeCopy");
        default:
            return nullptr;
    }
}

bool BlendCubemaps(Texture* a, Texture* b, RenderTexture* destination, float t)
{
    CameraProfilerScope sample(g_CameraMarkerBlendCubemap);
    Material* material = GetCubemapFilteringMaterial(kCubemapBlendMaterial);
    // False means only that the material is unavailable. Without a destination or a device the
    // function returns true and draws nothing.
    if (material == nullptr)
        return false;
    if (destination == nullptr || !IsGfxDevice())
        return true;
    material->SetTexture(FastPropertyName::FromName("_TexA"), a);
    material->SetTexture(FastPropertyName::FromName("_TexB"), b);
    // NaN is turned into 0 first because a clamp would let it through; 1.7 becomes 1.
    material->SetFloat(FastPropertyName::FromName("_value"), std::clamp(std::isnan(t) ? 0.0f : t, 0.0f, 1.0f));
    GfxDevice& device = GetGfxDevice();
    CubemapFilteringMatrices matrices(device);
    device.SetSRGBWrite(CubemapFilteringIsSRGB(*destination));
    CubemapPassState state;
    state.Use(material);
    const RenderTextureDesc& desc = destination->GetRenderTextureDesc();
    // Only level 0 is drawn when the destination has no mips or generates them itself. Otherwise
    // each level is drawn, so a width of 128 gives levels 0 to 7.
    const bool oneMip = (desc.flags & kRTFlagMipMap) == 0 || (desc.flags & kRTFlagAutoGenerateMips) != 0;
    for (int mip = 0; (destination->GetDataWidth() >> mip) >= 1; ++mip)
    {
        for (int face = 0; face < 6; ++face)
        {
            // Set inside the face loop because drawing a face clears the sheet.
            state.SetFloat("_Level", float(mip));
            DrawCubeFace(device, state, destination, mip, face, kCubemapFilteringFirstZ);
        }
        if (oneMip)
            break;
    }
    RenderTexture::SetActive(nullptr);
    return true;
}

// Returns -1 when a texture or material is missing, 0 when there is no device or more work
// remains, and 1 when the chain is complete and the mask includes face 5, the last one. A caller
// that splits the faces should therefore do face 5 last.
int ConvolveCubemap(RenderTexture* target, RenderTexture* scratch, int flags, int faceMask, int firstMip, int lastMip,
                    bool finalize)
{
    CameraProfilerScope sample(g_CameraMarkerReflectionProbesConvolution);
    if (target == nullptr || scratch == nullptr)
        return -1;
    Material* blur = GetCubemapFilteringMaterial(kCubemapBlurMaterial);
    Material* copy = GetCubemapFilteringMaterial(kCubemapCopyMaterial);
    if (blur == nullptr || copy == nullptr)
        return -1;
    if (!IsGfxDevice())
        return 0;
    // The passes read exact levels, so both textures are point sampled. The target stays that way
    // until a call returns 1.
    target->SetFilterMode(kTexFilterPoint);
    scratch->SetFilterMode(kTexFilterPoint);
    GfxDevice& device = GetGfxDevice();
    // A frame is opened only if none is running, and only that one is closed at the end. The inner
    // block ends first, so the matrices are restored while the frame is still open.
    const bool beganFrame = !device.IsInsideFrame();
    if (beganFrame)
        device.BeginFrame();
    int result = 0;
    {
        CubemapFilteringMatrices matrices(device);
        device.SetSRGBWrite(CubemapFilteringIsSRGB(*scratch));
        CubemapPassState state;
        float z = kCubemapFilteringFirstZ;
        // The casts make a lastMip of -1 the largest unsigned value, which removes the upper
        // limit, while a negative firstMip would select no level to blur.
        const uint32_t first = uint32_t(firstMip);
        const uint32_t last = uint32_t(lastMip);
        const int size = target->GetDataWidth();
        const auto eachFace = [&](Material* material, RenderTexture* destination, int mip, Texture* source,
                                  float level, bool blurValues, float texel) {
            for (int face = 0; face < 6; ++face)
            {
                if ((faceMask & (1 << face)) == 0)
                    continue;
                state.Use(material);
                state.SetTexture("_MainTex", source);
                state.SetFloat("_Level", level);
                if (blurValues)
                {
                    state.SetFloat("_Texel", texel);
                    state.SetFloat("_Scale", 1.0f);
                    state.SetFloat("_Radius", 3.0f);
                }
                DrawCubeFace(device, state, destination, mip, face, z);
                z -= 1.0f / 65536.0f;
            }
        };
        bool blurComplete = false;
        if (size >= 2)
        {
            // s is the width of level i and texel its inverse. A size of 128 starts at level 1
            // with 64 and 1/64, and ends at level 7 with 1 and 1.
            int s = size / 2;
            float texel = 1.0f / float(s);
            for (uint32_t i = 1; s >= 1; ++i)
            {
                // When first is even, level first - 1 is odd and will be read from scratch. The
                // branch after this one copies it there from the target, for example level 3 when
                // first is 4, unless bit 0 of flags is set.
                if (i <= last && i >= first)
                {
                    // Odd levels are written to scratch and even ones to the target, each read
                    // from level i - 1 in the other texture, so a draw does not sample the texture
                    // it writes.
                    const bool odd = (i & 1) != 0;
                    eachFace(blur, odd ? scratch : target, int(i), odd ? target : scratch, float(i - 1), true, texel);
                }
                else if (i <= last && i + 1 == first && (i & 1) != 0 && (flags & 1) == 0 && target != scratch)
                    eachFace(copy, scratch, int(i), target, float(i), false, 0.0f);
                // The blur is complete only if the one-texel level is within the range, which is
                // level 7 for a size of 128.
                if (s == 1)
                    blurComplete = i <= last;
                texel *= 2.0f;
                s /= 2;
            }
        }
        if (blurComplete && finalize)
        {
            // Scratch already holds the odd levels blurred in this call. Even levels, and those
            // below first, come from the target, so scratch then has the whole chain.
            for (uint32_t j = 0; (size >> j) >= 1; ++j)
            {
                if (j < first || (j & 1) == 0)
                    eachFace(copy, scratch, int(j), target, float(j), false, 0.0f);
            }
            // The levels computed below are fractional, so sampling has to blend between two mips.
            scratch->SetFilterMode(kTexFilterTrilinear);
            // Starts at 1, so level 0 of the target keeps its unfiltered image.
            for (uint32_t t = 1; (size >> t) >= 1; ++t)
            {
                float level = 7.0f;
                if ((size >> t) > 1)
                {
                    // Picks the blurred level for mip t. With size 128 and t = 3, r is 0.5 and b
                    // about 68.6; d stops at 6, low is 64, and level is 5 + 4.6 / 64, about 5.07.
                    // At t = 6, b is 256, d is 8 and level is 7. The one-texel mip skips this and
                    // takes 7.
                    const float r = float(t) / 6.0f;
                    const float b = 2.0f * float(size) * std::pow(r, 1.9f);
                    int d = 0;
                    while (d < 8 && std::ldexp(1.0f, d + 1) <= b)
                        ++d;
                    const float low = std::ldexp(1.0f, d);
                    level = float(d - 1) + (b - low) / (2.0f * low - low);
                }
                eachFace(copy, target, int(t), scratch, level, false, 0.0f);
            }
            result = (faceMask & (1 << 5)) != 0 ? 1 : 0;
        }
        else if (target != scratch && size >= 2)
        {
            // The odd levels of this call exist only in scratch, so they are copied back. The
            // target then holds the whole range, and a later call can go on from it.
            uint32_t lastCopied = 0;
            for (uint32_t i = 1; (size >> i) >= 1; i += 2)
            {
                if (i < first || i > last)
                    continue;
                eachFace(copy, target, int(i), scratch, float(i), false, 0.0f);
                lastCopied = i;
            }
            result = lastCopied != 0 && (size >> lastCopied) == 1 && (faceMask & (1 << 5)) != 0 ? 1 : 0;
        }
        // Unbinds the last face, so the target is no longer the active render texture when the
        // caller samples it.
        RenderTexture::SetActive(nullptr);
    }
    if (result == 1)
        target->SetFilterMode(kTexFilterTrilinear);
    if (beganFrame)
        device.EndFrame();
    return result;
}
