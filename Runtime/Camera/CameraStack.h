#pragma once
// Camera stacks: consecutive cameras of a render list that draw into the same place render as
// one stack, either straight into the final target (the back buffer, or the cameras' target
// texture or buffers) or through one intermediate render texture that every camera of the
// stack draws into in turn and that the last camera's image filters resolve into the final
// target. The stack also keeps the render loops' built-in temporaries.
//
//   dynamic_array<CameraStack> stacks(kMemTempAlloc);
//   BuildCameraStacks(cameraIDs, stacks);
//   CameraStackRenderingState state;
//   state.BeginStack(stacks[0], true);
//   ... for each camera: state.SetCurrentCamera(camera), render ...
//   state.EndStack();
//   state.ReleaseTemporaries();
//
// Main thread only.
#include <cstdint>
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Graphics/Format/GraphicsFormat.h"
#include "Runtime/Graphics/RenderTextures/StereoRenderTexture.h"
#include "Runtime/Math/Rect.h"

class Camera;
class RenderSurfaceBase;
class RenderTexture;

// What makes two cameras share a stack.
struct CameraTargetDescriptor
{
    Rectf viewport;
    RenderTexture* targetTexture = nullptr;
    RenderSurfaceBase* colorBuffers[8] = {};
    RenderSurfaceBase* depthBuffer = nullptr;
    int32_t reserved = 0;
    // Set colour buffers that are not the device's back buffer (not compared).
    int32_t customColorBufferCount = 0;
    bool stereo = false;
    int32_t stereoMode = 0; // not compared

    bool operator==(const CameraTargetDescriptor& other) const;
    bool operator!=(const CameraTargetDescriptor& other) const { return !(*this == other); }
};

CameraTargetDescriptor DescribeCameraTarget(const Camera& camera);

struct CameraStack
{
    dynamic_array<int32_t> cameras{kMemTempAlloc};
    CameraTargetDescriptor descriptor;
    bool imageEffects = false;
    bool commandBufferEffects = false;
    bool hdr = false;
    bool deferred = false;
    bool msaa = false;
    bool dynamicResolution = false;
    bool cameraCommandBuffers = false;
};

// The enabled cameras of the list (instance IDs, in order) grouped into stacks.
void BuildCameraStacks(const dynamic_array<int32_t>& cameraIDs, dynamic_array<CameraStack>& stacks);

// Where a stack's cameras render.
enum CameraStackTargetType
{
    kCameraStackTargetIntermediate = 0,
    kCameraStackTargetTexture = 1,
    kCameraStackTargetBackBuffer = 2,
    kCameraStackTargetEyeIntermediate = 3,
    kCameraStackTargetEyeTexture = 4,
    kCameraStackTargetEyeArray = 5,
};

constexpr int kCameraStackBuiltinCount = 20;

class CameraStackRenderingState
{
public:
    CameraStackRenderingState() = default;
    ~CameraStackRenderingState();
    CameraStackRenderingState(const CameraStackRenderingState&) = delete;
    CameraStackRenderingState& operator=(const CameraStackRenderingState&) = delete;

    // Forgets everything; temporaries still held are given back first.
    void Reset();
    void BeginStack(const CameraStack& stack, bool firstStack);
    // A camera rendered on its own: the flags from that camera alone; the camera's current
    // target becomes the stack's render target.
    void BeginSingleCamera(Camera& camera);
    void EndStack();
    // Gives the built-in temporaries and the intermediate back to the pool.
    void ReleaseTemporaries();

    void SetCurrentCamera(Camera* camera) { m_CurrentCamera = camera; }
    Camera* GetCurrentCamera() const { return m_CurrentCamera; }
    Camera* GetFirstCamera() const { return m_FirstCamera; }
    Camera* GetLastCamera() const { return m_LastCamera; }
    bool IsLastCamera() const { return m_CurrentCamera != nullptr && m_CurrentCamera == m_LastCamera; }
    bool IsFirstStack() const { return m_FirstStack; }
    void SetTargetTexture(RenderTexture* texture) { m_Descriptor.targetTexture = texture; }
    const CameraTargetDescriptor& GetDescriptor() const { return m_Descriptor; }

    int GetTargetType() const { return m_TargetType; }
    bool HasImageEffects() const { return m_ImageEffects; }
    bool UsesHDR() const { return m_HDR; }
    bool UsesMSAA() const { return m_MSAA; }
    bool IsDeferred() const { return m_Deferred; }
    bool NeedsIntermediateClear() const;
    bool UsesDynamicScale() const;

    RenderTexture* GetSourceTarget() const { return GetTarget(true); }
    RenderTexture* GetDestinationTarget() const { return GetTarget(false); }
    // The current camera's target; the intermediate is made on first use.
    RenderTexture* GetOrCreateTarget();
    RenderTexture* GetFinalTarget() const;
    // The intermediate as it stands (null before its first use).
    RenderTexture* GetIntermediate() const;

    // The render loops' temporaries by type (type 1 is the active colour target, never kept).
    RenderTexture* CreateTemporaryBuiltin(int type, int width, int height, uint32_t depthKind,
                                          GraphicsFormat colorFormat, uint32_t tempFlags, int samples);
    RenderTexture* GetTemporaryBuiltin(int type) const;

private:
    RenderTexture* GetTarget(bool forSource) const;
    void ChooseTargetType();

    RenderTexture* m_Builtins[kCameraStackBuiltinCount] = {};
    StereoRenderTexture m_Intermediate;
    int m_TargetType = kCameraStackTargetIntermediate;
    Camera* m_CurrentCamera = nullptr;
    Camera* m_FirstCamera = nullptr;
    Camera* m_LastCamera = nullptr;
    CameraTargetDescriptor m_Descriptor;
    int m_CurrentEye = 0;
    bool m_ImageEffects = false;
    bool m_CommandBufferEffects = false;
    bool m_HDR = false;
    bool m_Deferred = false;
    bool m_MSAA = false;
    bool m_DynamicResolution = false;
    bool m_FirstStack = false;
    bool m_CameraCommandBuffers = false;
};

// A camera rendered on its own cannot disturb the stack of an enclosing render: the scope
// makes a stack of the camera alone current and puts the enclosing camera and stack back.
class CameraStackScope
{
public:
    explicit CameraStackScope(Camera& camera);
    ~CameraStackScope();
    CameraStackScope(const CameraStackScope&) = delete;
    CameraStackScope& operator=(const CameraStackScope&) = delete;

private:
    CameraStackRenderingState m_State;
    CameraStackRenderingState* m_SavedState;
    int32_t m_SavedCamera;
};

// The colour format of camera targets and their temporaries.
GraphicsFormat GetCameraTargetColorFormat(bool hdr, bool deferred, bool skipLdrFallbacks);
// The quality level's anti-aliasing as a sample count in [1, 8]; 1 without multisampled targets.
int GetQualityMSAASamples();
