#include "DataBuilder/Tests/OpenGLES/WhiteTextureGLES.h"
#include <cstring>
#include "Runtime/Graphics/SharedTextureData.h"
#include "Runtime/Graphics/Texture2D.h"

Texture* MakeWhiteTextureGLES()
{
    Texture2D* white = CreateObjectFromCode<Texture2D>(kMemTexture);
    if (white->InitTexture(1, 1, kTexFormatRGBA32, 0, 1, -1))
    {
        std::memset(white->GetWritableTextureData()->GetData(), 0xFF, 4);
        white->UpdateImageData();
    }
    return white;
}

void DestroyWhiteTextureGLES(Texture* texture)
{
    DestroySingleObject(texture);
}

uint32_t TextureIDOfGLES(const Texture* texture)
{
    return texture != nullptr ? texture->GetTextureID() : 0;
}
