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

Texture* MakeGradientLightmapGLES()
{
    Texture2D* lightmap = CreateObjectFromCode<Texture2D>(kMemTexture);
    if (lightmap->InitTexture(4, 4, kTexFormatRGBA32, 0, 1, -1))
    {
        uint8_t* texels = lightmap->GetWritableTextureData()->GetData();
        for (int y = 0; y < 4; ++y)
        {
            for (int x = 0; x < 4; ++x)
            {
                uint8_t* t = texels + (y * 4 + x) * 4;
                t[0] = uint8_t(40 + x * 70);
                t[1] = uint8_t(30 + x * 30 + y * 20);
                t[2] = uint8_t(200 - x * 55);
                t[3] = 255;
            }
        }
        lightmap->UpdateImageData();
    }
    return lightmap;
}

void DestroyWhiteTextureGLES(Texture* texture)
{
    DestroySingleObject(texture);
}

uint32_t TextureIDOfGLES(const Texture* texture)
{
    return texture != nullptr ? texture->GetTextureID() : 0;
}

int32_t InstanceIDOfGLES(const Texture* texture)
{
    return texture != nullptr ? texture->GetInstanceID() : 0;
}
