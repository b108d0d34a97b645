/*
 * Borrows one or two temporary render textures from the pool and answers which one an eye draws
 * into. Allocate and Release must alternate, with the allocated flag guarding both. The textures
 * are held as PPtr references, so one destroyed by the pool reads as null.
 */
#include "Runtime/Graphics/RenderTextures/StereoRenderTexture.h"
#include "Runtime/Graphics/RenderTextures/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTextures/RenderTexture.h"
#include "Runtime/Graphics/StereoDisplay.h"
#include "Runtime/Logging/LogAssert.h"

StereoRenderTexture::~StereoRenderTexture()
{
    if (m_Allocated)
        Release();
}

void StereoRenderTexture::Allocate(const RenderTextureDesc& desc, int usage)
{
    FAIL_IF(m_Allocated, "StereoRenderTexture already allocated.");
    // Set before the pool is looked up, so without a pool the holder is allocated yet empty and
    // still needs its Release.
    m_Allocated = true;
    const bool needsSecond =
        usage == kStereoUsageOneEye || (usage == kStereoUsageDeviceSpecific && GetStereoDisplay() != nullptr &&
                                        !StereoDisplayCanRenderBothEyesInto(desc));
    RenderBufferManager* pool = GetRenderBufferManagerPtr();
    if (pool == nullptr)
        return;
    // The pool writes the sizes it settles on into the description it is given.
    RenderTextureDesc first = desc;
    m_First = pool->GetTempBuffer(first);
    if (needsSecond)
    {
        // A fresh copy, so that the sizes settled for the first eye do not alter the second
        // request.
        RenderTextureDesc second = desc;
        m_Second = pool->GetTempBuffer(second);
    }
}

void StereoRenderTexture::Release()
{
    FAIL_IF(!m_Allocated, "Can't release a temp StereoRenderTexture that is not allocated.");
    RenderBufferManager* pool = GetRenderBufferManagerPtr();
    if (pool != nullptr)
    {
        if (RenderTexture* first = m_First)
            pool->ReleaseTempBuffer(first);
        if (RenderTexture* second = m_Second)
            pool->ReleaseTempBuffer(second);
    }
    m_First = PPtr<RenderTexture>();
    m_Second = PPtr<RenderTexture>();
    m_Allocated = false;
}

RenderTexture* StereoRenderTexture::GetEyeTexture(int eye) const
{
    // Tests the ID, not the pointer: if the second texture was destroyed, eye 1 gets null and not
    // the other eye's texture.
    if (m_Second.GetInstanceID() != 0)
        return eye == 1 ? m_Second : m_First;
    return m_First;
}
