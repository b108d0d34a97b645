#include "Runtime/Graphics/LowerResBlitTexture.h"
#include "Runtime/BaseClasses/ObjectDefines.h"

LowerResBlitTexture::LowerResBlitTexture(MemLabelId label, ObjectCreationMode mode) : Texture(label, mode) {}

LowerResBlitTexture::~LowerResBlitTexture() = default;

template <class TransferFunction>
void LowerResBlitTexture::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

IMPLEMENT_OBJECT_CLASS(LowerResBlitTexture, 1480428607, kTypeNoFlags)
IMPLEMENT_OBJECT_SERIALIZE(LowerResBlitTexture)
