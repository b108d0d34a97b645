/*
 * Points a texture ID at a native texture and takes it back: at most one registration is held at a
 * time, m_Bound records it, and both rebinding and destruction unregister it.
 */
#include "Runtime/Graphics/LowerResBlitTexture.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/GfxDevice/GfxDeviceInterface.h"

LowerResBlitTexture::LowerResBlitTexture(MemLabelId label, ObjectCreationMode mode) : Texture(label, mode) {}

LowerResBlitTexture::~LowerResBlitTexture() = default;

void LowerResBlitTexture::SetSize(int width, int height)
{
    m_Width = width > 0 ? width : 0;
    m_Height = height > 0 ? height : 0;
}

void LowerResBlitTexture::BindNativeTexture(GfxDevice& device, void* nativeTexture, int kind)
{
    if (m_Bound)
        device.UnregisterNativeTexture(GetTextureID());
    m_Bound = nativeTexture != nullptr;
    if (m_Bound)
        device.RegisterNativeTexture(GetTextureID(), nativeTexture, kind);
}

void LowerResBlitTexture::CleanupBeforeDestroy()
{
    // Without a graphics device there is nothing to unregister from, so then just the flag is
    // reset; with it cleared, a repeated call does not unregister twice.
    if (m_Bound && IsGfxDevice())
        GetGfxDevice().UnregisterNativeTexture(GetTextureID());
    m_Bound = false;
    Super::CleanupBeforeDestroy();
}

template <class TransferFunction>
void LowerResBlitTexture::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

IMPLEMENT_OBJECT_CLASS(LowerResBlitTexture, 1480428607, kTypeNoFlags)
IMPLEMENT_OBJECT_SERIALIZE(LowerResBlitTexture)
