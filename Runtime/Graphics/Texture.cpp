/*
 * Registers the abstract texture base as class 27 and stores a size in pixels; serialization
 * passes straight to the base class, so the size is not transferred.
 */
#include "Runtime/Graphics/Texture.h"
#include "Runtime/BaseClasses/ObjectDefines.h"

Texture::Texture(MemLabelId label, ObjectCreationMode mode) : NamedObject(label, mode) {}

Texture::~Texture() = default;

void Texture::SetDataSize(int width, int height)
{
    m_Width = width;
    m_Height = height;
}

template <class TransferFunction>
void Texture::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

IMPLEMENT_OBJECT_CLASS(Texture, 27, kTypeIsAbstract)
IMPLEMENT_OBJECT_SERIALIZE(Texture)
