#include "Modules/GameCenter/GameCenterImages.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/Graphics/Textures/TextureImageLoading.h"
#include "Runtime/Scripting/ScriptingWrapperCreation.h"

namespace
{
constexpr int kBlankImageSide = 76;

// A PNG's size from its header chunk; 0 x 0 when the bytes are too short to hold one.
void PngSize(const std::vector<uint8_t>& png, int& width, int& height)
{
    width = height = 0;
    if (png.size() < 24)
        return;
    const auto word = [&png](size_t at)
    { return uint32_t(png[at]) << 24 | uint32_t(png[at + 1]) << 16 | uint32_t(png[at + 2]) << 8 | png[at + 3]; };
    width = int(std::min<uint32_t>(word(16), 16384));
    height = int(std::min<uint32_t>(word(20), 16384));
}

Texture2D* NewTexture(int width, int height)
{
    Texture2D* texture = CreateObjectFromCode<Texture2D>(kMemTexture);
    // The initialisation may refuse the size; the texture is handed on all the same.
    texture->InitTexture(width, height, kTexFormatARGB32, 0, 1, -1);
    return texture;
}
} // namespace

ScriptingObjectPtr NewBlankPlayerImage()
{
    return Scripting::GetOrCreateScriptingWrapper(NewTexture(kBlankImageSide, kBlankImageSide));
}

ScriptingObjectPtr PlayerPhotoToTexture(const std::vector<uint8_t>* png, const GKError* /*error*/)
{
    if (png == nullptr)
        return NewBlankPlayerImage();
    int width = 0, height = 0;
    PngSize(*png, width, height);
    Texture2D* texture = NewTexture(width, height);
    LoadImageIntoTexture(*texture, png->data(), png->size());
    return Scripting::GetOrCreateScriptingWrapper(texture);
}
