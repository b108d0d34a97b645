/*
 * Stores a flare's texture, layout, fog switch and elements, and turns them into the plain
 * FlareAsset view that drawing reads. Loading fills the fields through Transfer, and AwakeFromLoad
 * then brings them into range through CheckConsistency. Setters write the fields directly, so
 * GetAsset rebuilds the view at each call.
 */
#include "Runtime/Camera/Flares/Flare.h"
#include <algorithm>
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Graphics/Textures/Texture.h"
#include "Runtime/Serialize/MathTransfer.h"
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Serialize/TransferFunctions.h"

template <>
struct SerializeTraits<FlareElement>
{
    // Three words, a colour and four flags.
    static constexpr size_t kMinStoredSize = 32;
    static const char* GetTypeString() { return "FlareElement"; }

    template <class TransferFunction>
    static void Transfer(FlareElement& data, TransferFunction& transfer)
    {
        transfer.Transfer(data.imageIndex, "m_ImageIndex");
        transfer.Transfer(data.position, "m_Position");
        transfer.Transfer(data.size, "m_Size");
        transfer.Transfer(data.color, "m_Color");
        transfer.Transfer(data.useLightColor, "m_UseLightColor");
        transfer.Transfer(data.rotate, "m_Rotate");
        transfer.Transfer(data.zoom, "m_Zoom");
        transfer.Transfer(data.fade, "m_Fade");
        // Words, colour and flags take 12 + 16 + 4 = 32 bytes, the minimum above, so a flag added
        // here needs that constant raised as well.
        transfer.Align();
    }
};

Flare::Flare(MemLabelId label, ObjectCreationMode mode) : Super(label, mode)
{
}

void Flare::Reset()
{
    Super::Reset();
    m_FlareTexture = PPtr<Texture>();
    m_TextureLayout = 0;
    m_UseFog = true;
    m_Elements.clear();
}

void Flare::SetTexture(Texture* texture)
{
    m_FlareTexture = PPtr<Texture>(texture);
}

void Flare::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    CheckConsistency();
}

void Flare::CheckConsistency()
{
    Super::CheckConsistency();
    // A loaded layout of 9 becomes 5 and -2 becomes 0. Image indices get no upper bound.
    m_TextureLayout = std::clamp(m_TextureLayout, 0, kFlareLayoutCount - 1);
    for (FlareElement& element : m_Elements)
        element.imageIndex = std::max(element.imageIndex, 0);
}

// The reference is to one view kept in the flare, which the next call overwrites; a caller that
// needs an older state must copy it.
const FlareAsset& Flare::GetAsset() const
{
    const Texture* texture = m_FlareTexture;
    m_Asset.textureInstanceID = texture != nullptr ? texture->GetInstanceID() : 0;
    m_Asset.textureWidth = texture != nullptr ? std::max(texture->GetDataWidth(), 1) : 1;
    m_Asset.textureHeight = texture != nullptr ? std::max(texture->GetDataHeight(), 1) : 1;
    // SetTextureLayout stores its value unchecked, so the clamp is repeated here.
    m_Asset.textureLayout = std::clamp(m_TextureLayout, 0, kFlareLayoutCount - 1);
    m_Asset.useFog = m_UseFog;
    m_Asset.elements.assign(m_Elements.begin(), m_Elements.end());
    return m_Asset;
}

template <class TransferFunction>
void Flare::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_FlareTexture, "m_FlareTexture");
    transfer.Transfer(m_TextureLayout, "m_TextureLayout");
    transfer.Transfer(m_Elements, "m_Elements");
    transfer.Transfer(m_UseFog, "m_UseFog");
    transfer.Align();
}

IMPLEMENT_OBJECT_CLASS(Flare, kClassIDFlare, kTypeNoFlags)
IMPLEMENT_OBJECT_SERIALIZE(Flare)
