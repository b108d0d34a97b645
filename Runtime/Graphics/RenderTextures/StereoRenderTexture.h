#pragma once
// The target a camera rendering in stereo borrows from the temporary pool: one temporary render
// texture shared by both eyes, or one per eye. The eyes' usage says which: 1 (one eye per
// texture) always takes two; 3 (the display decides) takes two unless the stereo display can
// draw both eyes into the one described; any other usage takes one. The pair is given back to
// the pool by Release, or by the destructor while it is still allocated. Main thread only.
//
//   StereoRenderTexture target;
//   target.Allocate(desc, kStereoUsageOneEye);
//   RenderTexture* right = target.GetEyeTexture(1);
//   ...
//   target.Release();
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Graphics/RenderTextures/RenderTextureDesc.h"

class RenderTexture;

// How the eyes use a stereo target (the descriptor itself keeps no such field).
enum StereoTextureUsage
{
    kStereoUsageNone = 0,
    kStereoUsageOneEye = 1,
    kStereoUsageTwoEyes = 2,
    kStereoUsageDeviceSpecific = 3,
};

class StereoRenderTexture
{
public:
    StereoRenderTexture() = default;
    ~StereoRenderTexture();
    StereoRenderTexture(const StereoRenderTexture&) = delete;
    StereoRenderTexture& operator=(const StereoRenderTexture&) = delete;

    // Takes the texture (or the two) from the pool; an allocated pair is kept as it is, logged.
    void Allocate(const RenderTextureDesc& desc, int usage);
    // Gives the textures back to the pool; an unallocated holder changes nothing, logged.
    void Release();
    bool IsEmpty() const { return m_First.GetInstanceID() == 0; }
    bool IsAllocated() const { return m_Allocated; }
    // The eye's own texture when there are two, else the shared one for every eye (null once
    // the pool has destroyed it, as its clean-up does at shutdown).
    RenderTexture* GetEyeTexture(int eye) const;

private:
    PPtr<RenderTexture> m_First;
    PPtr<RenderTexture> m_Second;
    bool m_Allocated = false;
};
