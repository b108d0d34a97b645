#pragma once
// The texture through which the screen manager copies a frame rendered below the screen's
// resolution to the back buffer (ScreenManager::GetBlitTexture). For now it has neither pixels
// nor a device texture: the texture subsystem gives it both when it replaces this class's body.
#include "Runtime/Graphics/Texture.h"

class LowerResBlitTexture : public Texture
{
    DECLARE_OBJECT_CLASS(LowerResBlitTexture, Texture)

    LowerResBlitTexture(MemLabelId label, ObjectCreationMode mode);
    ~LowerResBlitTexture() override;

    int GetDataWidth() const override { return 0; }
    int GetDataHeight() const override { return 0; }
    int GetDimension() const override { return kTexDim2D; }
    void UnloadFromGfxDevice(bool /*forceUnloadAll*/) override {}
    void UploadToGfxDevice() override {}
};
