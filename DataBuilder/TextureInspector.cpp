#include "DataBuilder/TextureInspector.h"
#include "DataBuilder/TextureContent.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Serialize/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFlags.h"

std::string DescribeStoredTexture(const TypeTree& tree, const uint8_t* bytes, size_t size, bool bigEndian)
{
    Texture2D* texture = NewObjectUnregistered<Texture2D>(kMemTexture);
    Object::AllocateInstanceIDAndRegister(texture);
    texture->Reset();
    // Only the description is wanted: the pixels of a texture that is not readable stay out.
    const uint32_t options = kTransferWithoutTexturePixels | (bigEndian ? kTransferSwapEndian : 0u);
    SafeBinaryRead reader(tree, bytes, size, options);
    texture->VirtualTransfer(reader);
    std::string account;
    if (reader.HasError())
        account = "texture: its data could not be read";
    else if (texture->GetDataWidth() == 0)
        account = "texture: no pixels (its description was refused or is empty)";
    else
    {
        const int mips = texture->GetMipmapCount();
        const int64_t imageBytes = int64_t(texture->GetCompleteImageSize()) * texture->GetImageCount();
        account = "texture: " + std::to_string(texture->GetDataWidth()) + " x " +
                  std::to_string(texture->GetDataHeight()) + ", " + GetTextureFormatName(texture->GetTextureFormat()) +
                  ", " + std::to_string(mips) + (mips == 1 ? " mip, " : " mips, ") +
                  (texture->IsReadable() ? "readable, " : "not readable, ") + std::to_string(imageBytes) + " bytes";
        if (texture->GetStreamData().size != 0)
            account += " in '" + std::string(texture->GetStreamData().path.c_str()) + "'";
    }
    DestroySingleObject(texture);
    return account;
}
