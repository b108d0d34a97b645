/*
 * Registers the plain 2D texture class and hands out one shared 4 x 4 white texture, remembered by
 * instance ID between calls.
 */
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/BaseClasses/PPtr.h"

Texture2D::Texture2D(MemLabelId label, ObjectCreationMode mode) : Texture(label, mode) {}

Texture2D::~Texture2D() = default;

void Texture2D::SetDataSize(int width, int height)
{
    m_Width = width;
    m_Height = height;
}

template <class TransferFunction>
void Texture2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

IMPLEMENT_OBJECT_CLASS(Texture2D, 28, kTypeNoFlags)
IMPLEMENT_OBJECT_SERIALIZE(Texture2D)

Texture2D* GetBuiltinWhiteTexture()
{
    // By instance ID: the engine's shutdown destroys every object, this one included.
    static int32_t s_WhiteTexture = 0;
    // On the first call the ID is still 0, and after a destroy it no longer leads to a Texture2D;
    // both cases fall through to creating one.
    if (Texture2D* existing = DynamicObjectCast<Texture2D>(Object::IDToPointer(s_WhiteTexture)))
        return existing;
    Texture2D* texture = CreateObjectFromCode<Texture2D>(kMemTexture);
    texture->SetName("White");
    texture->SetDataSize(4, 4);
    texture->SetHideFlags(61);
    s_WhiteTexture = texture->GetInstanceID();
    return texture;
}
