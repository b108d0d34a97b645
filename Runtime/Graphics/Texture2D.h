#pragma once
// A two-dimensional texture as engine code outside the texture subsystem uses it, and the
// built-in white texture that draws plain colours. The texture subsystem's class takes its place.
//
//   material->SetTexture(mainTex, GetBuiltinWhiteTexture());
#include "Runtime/Graphics/Texture.h"

class Texture2D : public Texture
{
    DECLARE_OBJECT_CLASS(Texture2D, Texture)

    Texture2D(MemLabelId label, ObjectCreationMode mode);
    ~Texture2D() override;

    int GetDataWidth() const override { return m_Width; }
    int GetDataHeight() const override { return m_Height; }
    int GetDimension() const override { return kTexDim2D; }
    void SetDataSize(int width, int height);

    // No pixels reach the device yet: there is nothing to drop or make again.
    void UnloadFromGfxDevice(bool /*forceUnloadAll*/) override {}
    void UploadToGfxDevice() override {}

private:
    int m_Width = 0;
    int m_Height = 0;
};

// A 4 x 4 white texture, created on first use (hide flags 61) and again if it was destroyed.
// Main thread.
Texture2D* GetBuiltinWhiteTexture();
