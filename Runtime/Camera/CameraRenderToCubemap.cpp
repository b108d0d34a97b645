// A camera renders the scene around it into the six faces of a cube: each face is drawn with a
// 90-degree square view into a temporary, then blitted into a cube render texture or read back
// into a readable cube-map texture's pixels.
#include <algorithm>
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraProfilerMarkers.h"
#include "Runtime/Camera/CameraStack.h"
#include "Runtime/Camera/Culling/CullResults.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/GfxDeviceInterface.h"
#include "Runtime/Graphics/Textures/Cubemap.h"
#include "Runtime/Graphics/Renderers/IntermediateRendererManager.h"
#include "Runtime/Graphics/RenderTextures/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTextures/RenderTexture.h"
#include "Runtime/Graphics/Renderers/RendererUpdates.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// Turns one camera into six square views, using a table of face rotations for the view matrices
// and a single render method for the work. Control runs in three phases: checks that may return
// early, a loop that culls, renders and copies each selected face, and a restore phase. The
// camera's own fields and the device's matrices are overwritten during the loop, so whatever the
// loop changes must be saved before it and put back after it. One pooled temporary serves all the
// faces, which is why each face is copied out before the next is drawn.
constexpr int kCubemapStereoCubemapKeyword = 31;

// The rows of each face's rotation; the view of face i is R_i times the translation to the
// camera's position.
const float kCubemapFaceRows[6][3][3] = {
    {{0, 0, -1}, {0, -1, 0}, {-1, 0, 0}}, {{0, 0, 1}, {0, -1, 0}, {1, 0, 0}}, {{1, 0, 0}, {0, 0, 1}, {0, -1, 0}},
    {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}},   {{1, 0, 0}, {0, -1, 0}, {0, 0, -1}}, {{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}},
};

// Copies the table into the upper 3x3 of an identity matrix, leaving no translation. Faces 0 to 5
// turn +x, -x, +y, -y, +z and -z into view-space -z: for face 0 the vector (1, 0, 0) becomes (0,
// 0, -1). The face indexes the table directly, so it must be 0 to 5.
Matrix4x4f CubemapFaceRotation(int face)
{
    Matrix4x4f rotation = Matrix4x4f::identity;
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            rotation.Get(row, column) = kCubemapFaceRows[face][row][column];
    return rotation;
}
} // namespace

// The translation applies first, so the rotation turns about the camera and not about the world
// origin. With face 4 and position (0, 0, 10), the point (0, 0, 15) moves to (0, 0, 5) and then
// turns to (0, 0, -5).
Matrix4x4f GetCubemapFaceViewMatrix(int face, const Vector3f& position)
{
    Matrix4x4f translation;
    translation.SetTranslate(-position);
    return CubemapFaceRotation(face) * translation;
}

// Returns false, with an error logged for a bad target or a missing temporary, before any camera
// field is changed. A mask that selects none of the six faces still returns true.
bool Camera::RenderToCubemap(Texture* target, int faceMask, SceneNodeFilterFunc* nodeFilter, void* filterData,
                             float sizeMultiplier, int kind)
{
    CameraProfilerScope sample(g_CameraMarkerRenderToCubemap);
    Cubemap* cubemap = dynamic_cast<Cubemap*>(target);
    // At most one of the two pointers is set, and the rest of the method branches on which. A null
    // target fails both casts and takes the error path below.
    RenderTexture* renderTarget = cubemap == nullptr ? dynamic_cast<RenderTexture*>(target) : nullptr;
    if (cubemap == nullptr && renderTarget == nullptr)
    {
        DebugStringToFileFormat(__FILE__, __LINE__, kLogModeError, GetInstanceID(),
                                "A valid cubemap texture or render texture must be provided for camera with name '%s'.",
                                GetName());
        return false;
    }
    GraphicsFormat faceFormat;
    if (renderTarget != nullptr)
    {
        if (renderTarget->GetDimension() != 4)
        {
            DebugStringToFileFormat(__FILE__, __LINE__, kLogModeError, GetInstanceID(),
                                    "Render texture must be a cubemap for camera with name '%s'", GetName());
            return false;
        }
        faceFormat = renderTarget->GetActualColorFormat();
    }
    else
    {
        if (!cubemap->IsReadable())
        {
            DebugStringToFileFormat(__FILE__, __LINE__, kLogModeError, GetInstanceID(),
                                    "Unable to render to cubemap for camera with name '%s'. Make sure it's marked as "
                                    "'Readable'.",
                                    GetName());
            return false;
        }
        const int textureFormat = int(cubemap->GetTextureFormat()) == -1 ? 5 : int(cubemap->GetTextureFormat());
        const GraphicsFormat pixels = GetGraphicsFormat(TextureFormat(textureFormat), false);
        // Fallbacks are refused, so the cube's own format must support pixel reads. The faces
        // themselves are drawn in the default LDR format chosen below.
        if (!GetGraphicsCaps().IsFormatSupported(pixels, kUsageReadPixels, GraphicsCaps::kFallbackNotAllowed))
        {
            DebugStringToFileFormat(__FILE__, __LINE__, kLogModeError, GetInstanceID(),
                                    "Camera (%s): Unsupported texture format for ReadPixels (%s, %d). Use "
                                    "SystemInfo.IsFormatSupported(format, FormatUsage.ReadPixels) to check supported "
                                    "formats",
                                    GetName(), GetFormatString(pixels).c_str(), textureFormat);
            return false;
        }
        faceFormat = GetGraphicsCaps().GetDefaultGraphicsFormat(kDefaultFormatLDR);
    }
    if (!IsGfxDevice())
        return false;
    GfxDevice& device = GetGfxDevice();
    bool beganFrame = false;
    // A frame is opened only if the caller has none open, and beganFrame records that. Each return
    // after this point has to close the frame under that same condition, or begin and end would no
    // longer pair up.
    if (!device.IsInsideFrame())
    {
        device.BeginFrame();
        beganFrame = true;
        if (!device.IsValidState())
        {
            device.EndFrame();
            return false;
        }
    }
    UpdateAllRenderers();
    // A negative multiplier counts as 0 and the result is at least 1. A 256-wide target with a
    // multiplier of 0.5 gives 128, and with -2 it gives 1.
    const int size = std::max(1, int(float(target->GetDataWidth()) * std::max(sizeMultiplier, 0.0f)));
    RenderBufferManager* pool = GetRenderBufferManagerPtr();
    const int samples = renderTarget != nullptr ? std::max(1, renderTarget->GetRenderTextureDesc().antiAliasing) : 1;
    RenderTexture* face = pool != nullptr ? pool->GetTempBuffer(size, size, kDepthFormatMin24bits, faceFormat, 0,
                                                                samples, 0)
                                          : nullptr;
    // Nothing has been saved or changed on the camera yet, so ending the frame is the only
    // clean-up this exit needs.
    if (face == nullptr)
    {
        DebugStringToFileFormat(__FILE__, __LINE__, kLogModeError, GetInstanceID(),
                                "Error while rendering to cubemap for camera with name '%s'. Failed to get temporary "
                                "render texture.",
                                GetName());
        if (beganFrame)
            device.EndFrame();
        return false;
    }

    // What the render changes, put back at the end.
    RenderManager& manager = GetRenderManager();
    const int32_t savedCamera = manager.GetCurrentCameraInstanceID();
    RenderTexture* savedActive = RenderTexture::GetActive(0);
    const Rectf savedViewport = device.GetViewport();
    const Matrix4x4f savedView = device.GetViewMatrix();
    const Matrix4x4f savedProjection = device.GetProjectionMatrix();
    const Matrix4x4f savedWorld = device.GetWorldMatrix();
    const PPtr<RenderTexture> savedTarget = m_TargetTexture;
    const int32_t savedPath = m_RenderingPath;
    const float savedFov = m_FieldOfView;
    const float savedAspect = m_Aspect;
    const bool savedImplicitAspect = m_ImplicitAspect;
    const bool savedImplicitView = m_ImplicitWorldToCamera;
    const Matrix4x4f savedExplicitView = m_WorldToCameraMatrix;
    const bool savedBackface = device.GetUserBackfaceMode();
    // Must come before the stack scope, whose constructor reads the camera's target texture to
    // describe the stack and to choose where it renders.
    m_TargetTexture = face;
    {
        CameraStackScope stackScope(*this);
        manager.SetCurrentCamera(this);
        // Half of 90 degrees has a tangent of 1, so with an aspect of 1 each view spans exactly
        // one cube side and neighbouring faces meet at their edges. The fields are written
        // directly, hence the explicit dirty mark on the projection.
        m_FieldOfView = 90.0f;
        m_Aspect = 1.0f;
        m_ImplicitAspect = false;
        MarkProjectionDirty();
        // The test uses the path the camera really renders with, while the override goes into the
        // requested path. Paths 1 and 3 are kept and others become 1 for this render.
        const int path = GetActualRenderingPath();
        if (path != 1 && path != 3)
            m_RenderingPath = 1;
        device.SetUserBackfaceMode(true);
        if (renderTarget != nullptr)
            RenderTexture::DiscardContents(renderTarget, true, true);
        // Read once before the loop, because the loop replaces the camera's view matrix for each
        // face.
        const Vector3f position = GetCameraToWorldMatrix().GetPosition();
        ShaderPassContext local;
        ShaderPassContext* global = GetGlobalShaderPassContextPtr();
        ShaderPassContext& passContext = global != nullptr ? *global : local;
        // The eyes of an omni-directional stereo cube look from the camera's own orientation and
        // render its world texture per face (the keyword asks the render for it).
        const bool stereoCube = kind == 0 || kind == 1;
        Matrix4x4f eyeView = Matrix4x4f::identity;
        // Without a Transform the identity stays, and the stereo faces then follow the world axes.
        if (stereoCube)
            if (const Transform* transform = QueryComponent<Transform>())
                eyeView = transform->GetWorldToLocalMatrixNoScale();
        for (int i = 0; i < 6; ++i)
        {
            // Bit i selects face i, so a mask of 5 renders faces 0 and 2 only.
            if ((faceMask & (1 << i)) == 0)
                continue;
            if (stereoCube)
            {
                passContext.keywords.Enable(kCubemapStereoCubemapKeyword);
                SetWorldToCameraMatrix(CubemapFaceRotation(i) * eyeView);
            }
            else
                SetWorldToCameraMatrix(GetCubemapFaceViewMatrix(i, position));
            {
                // Each face looks another way and so needs its own culling. The inner block ends
                // the life of the results before the face is copied.
                CullResults results;
                results.sceneCullingParameters.nodeFilter = nodeFilter;
                results.sceneCullingParameters.nodeFilterUserData = filterData;
                CullWithReplacement(nullptr, "", results);
                UpdateVelocity();
                Render(results, nullptr, kCameraRenderExplicit | kCameraRenderApplyViewport,
                       DefaultPerformRenderFunction::Instance());
            }
            if (HasIntermediateRendererManager())
                GetIntermediateRendererManager().Clear(GetInstanceID(), 0);
            // The face's colour is still read by the blit or the pixel read below, so it has to
            // survive this call.
            RenderTexture::DiscardContents(face, false, true);
            // Switched off before the blit, which runs with the same pass context and would
            // otherwise see the keyword too. The context may also be the global one, shared with
            // later rendering.
            if (stereoCube)
                passContext.keywords.Disable(kCubemapStereoCubemapKeyword);
            if (renderTarget != nullptr)
            {
                // The blit call carries no face index, so face i has to be bound here first.
                RenderTexture::SetActive(renderTarget, 0, i, 0);
                ImageFilters::Blit(passContext, face, renderTarget, -1, 0, Vector2f(1, 1), Vector2f(0, 0),
                                   kBlitKeepViewport);
            }
            else
            {
                RenderTexture::SetActive(face);
                // The rectangle is limited to the smaller of the two sizes, keeping it inside both
                // the temporary and the cube face.
                cubemap->ReadPixels(i, 0, 0, std::min(size, cubemap->GetDataWidth()),
                                   std::min(size, cubemap->GetDataHeight()), 0, 0, 0);
            }
        }
    }
    // A camera that derived its view goes back to deriving it, and one with an explicit matrix
    // gets that matrix again. Otherwise the last face's view would stay on the camera.
    if (savedImplicitView)
        ResetWorldToCameraMatrix();
    else
        SetWorldToCameraMatrix(savedExplicitView);
    m_RenderingPath = savedPath;
    m_FieldOfView = savedFov;
    m_Aspect = savedAspect;
    m_ImplicitAspect = savedImplicitAspect;
    MarkProjectionDirty();
    m_TargetTexture = savedTarget;
    manager.SetCurrentCameraInstanceID(savedCamera);
    RenderTexture::SetActive(savedActive);
    device.SetViewport(savedViewport);
    device.SetProjectionMatrix(savedProjection);
    device.SetViewMatrix(savedView);
    device.SetWorldMatrix(savedWorld);
    device.SetUserBackfaceMode(savedBackface);
    // Returned to the pool only now that neither the camera's target nor the active render texture
    // was left set to it by the loop.
    pool->ReleaseTempBuffer(face);
    if (cubemap != nullptr)
        cubemap->UpdateImageData();
    if (beganFrame)
        device.EndFrame();
    return true;
}
