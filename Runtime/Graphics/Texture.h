#pragma once
// The base of the engine's textures as far as engine code outside the texture subsystem uses it:
// a named asset with a size in pixels. The texture subsystem's classes take its place.
#include "Runtime/BaseClasses/NamedObject.h"

class Texture : public NamedObject
{
    DECLARE_OBJECT_CLASS(Texture, NamedObject)

    Texture(MemLabelId label, ObjectCreationMode mode);
    ~Texture() override;

    int GetDataWidth() const { return m_Width; }
    int GetDataHeight() const { return m_Height; }
    void SetDataSize(int width, int height);

    // Drop the texture's GPU data, and make it again from the texture's own data (after the
    // graphics context was lost). A texture without GPU data has nothing to do.
    virtual void UnloadFromGfxDevice() {}
    virtual void UploadToGfxDevice() {}

protected:
    int m_Width = 0;
    int m_Height = 0;
};
