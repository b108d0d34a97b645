#pragma once
// The texture through which the screen manager copies a frame rendered below the screen's
// resolution to the back buffer (ScreenManager::GetBlitTexture). It holds no pixels and no
// surfaces of its own: the display code binds its texture ID to the native texture of a display
// rendering surface, so that the final blit can sample that surface through it.
//
//   blit->SetSize(960, 540);
//   blit->BindNativeTexture(device, nativeColorTexture, kind);   // until unbound or destroyed
#include "Runtime/Graphics/Textures/Texture.h"

class GfxDevice;

class LowerResBlitTexture : public Texture
{
    DECLARE_OBJECT_CLASS(LowerResBlitTexture, Texture)

    LowerResBlitTexture(MemLabelId label, ObjectCreationMode mode);
    ~LowerResBlitTexture() override;

    // Clears the native binding of its ID before the texture's own clean-up.
    void CleanupBeforeDestroy() override;
    void ApplySettings() override {}
    int GetDataWidth() const override { return m_Width; }
    int GetDataHeight() const override { return m_Height; }
    int GetDimension() const override { return kTexDim2D; }
    void UnloadFromGfxDevice(bool /*forceUnloadAll*/) override {}
    void UploadToGfxDevice() override {}

    // The size of the surface it stands for.
    void SetSize(int width, int height);
    // Binds the texture ID to the native texture (RegisterNativeTexture); a null native texture
    // clears the binding.
    void BindNativeTexture(GfxDevice& device, void* nativeTexture, int kind);
    bool IsBoundToNativeTexture() const { return m_Bound; }

private:
    int32_t m_Width = 0;
    int32_t m_Height = 0;
    bool m_Bound = false;
};
