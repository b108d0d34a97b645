/*
 * Builds small textures in code, so that tests need no picture files and know the value of each
 * texel. The makers follow one path: create the object, allocate its storage, write the texels in
 * place, then call UpdateImageData once they are complete. Where the storage cannot be set up, the
 * object is still returned, without texels written, and the caller still has to destroy it.
 */
#include "DataBuilder/Tests/OpenGLES/WhiteTextureGLES.h"
#include <algorithm>
#include <cmath>
#include <cstring>
#include "Runtime/Graphics/Textures/Cubemap.h"
#include "Runtime/Graphics/Textures/SharedTextureData.h"
#include "Runtime/Graphics/Textures/Texture2D.h"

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
                // The ranges stay within a byte: red runs from 40 to 250, green from 30 to 180 and
                // blue from 200 down to 35. Larger steps could wrap around.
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

Texture* MakeFaceColouredCubeGLES()
{
    static const uint8_t kFaces[6][3] = {{230, 60, 40}, {40, 200, 220}, {90, 150, 255},
                                         {110, 70, 30}, {60, 220, 70}, {240, 220, 50}};
    Cubemap* cube = CreateObjectFromCode<Cubemap>(kMemTexture);
    if (!cube->InitTexture(8, 8, kFormatRGBA8_UNorm, 0, 1))
        return cube;
    SharedTextureData* data = cube->GetWritableTextureData();
    for (int face = 0; face < 6; ++face)
    {
        // The faces lie one after another in a single block, GetImageSize bytes apart, in the
        // order of the colour table.
        uint8_t* texels = data->GetData() + size_t(face) * data->GetImageSize();
        for (int i = 0; i < 64; ++i)
        {
            texels[i * 4 + 0] = kFaces[face][0];
            texels[i * 4 + 1] = kFaces[face][1];
            texels[i * 4 + 2] = kFaces[face][2];
            texels[i * 4 + 3] = 255;
        }
    }
    cube->UpdateImageData();
    return cube;
}

Texture* MakeFlareGlowGLES()
{
    Texture2D* glow = CreateObjectFromCode<Texture2D>(kMemTexture);
    if (glow->InitTexture(16, 16, kTexFormatRGBA32, 0, 1, -1))
    {
        uint8_t* texels = glow->GetWritableTextureData()->GetData();
        for (int y = 0; y < 16; ++y)
        {
            for (int x = 0; x < 16; ++x)
            {
                // The centre, 7.5, lies between texels 7 and 8, which keeps the glow symmetric.
                const float dx = (float(x) - 7.5f) / 7.5f, dy = (float(y) - 7.5f) / 7.5f;
                // Corners lie further out than 1; without the limit, the square below would
                // brighten them again.
                const float d = std::min(std::sqrt(dx * dx + dy * dy), 1.0f);
                // The four middle texels have d of about 0.094 and get 209, so full white is not
                // reached.
                const uint8_t v = uint8_t((1.0f - d) * (1.0f - d) * 255.0f + 0.5f);
                uint8_t* t = texels + (y * 16 + x) * 4;
                t[0] = t[1] = t[2] = v;
                t[3] = 255;
            }
        }
        glow->UpdateImageData();
    }
    return glow;
}

Texture* MakeGUIFrameTextureGLES()
{
    Texture2D* frame = CreateObjectFromCode<Texture2D>(kMemTexture);
    if (!frame->InitTexture(16, 16, kTexFormatRGBA32, 0, 1, -1))
        return frame;
    uint8_t* texels = frame->GetWritableTextureData()->GetData();
    for (int y = 0; y < 16; ++y)
    {
        for (int x = 0; x < 16; ++x)
        {
            static const uint8_t kFrame[4] = {250, 140, 30, 255}, kLine[4] = {255, 235, 200, 255},
                                 kTeal[4] = {30, 170, 160, 255}, kNavy[4] = {20, 30, 90, 255};
            // The distance to the nearest edge: texel (5, 2) has ring 2 and is frame, and ring 3
            // is the light line. Inside, texel (4, 4) gives 2 + 2, even, so teal; texel (6, 4)
            // gives 3 + 2, odd, so navy.
            const int ring = std::min(std::min(x, 15 - x), std::min(y, 15 - y));
            const uint8_t* colour = ring < 3 ? kFrame : ring == 3 ? kLine : ((x / 2 + y / 2) % 2 == 0 ? kTeal : kNavy);
            std::memcpy(texels + (y * 16 + x) * 4, colour, 4);
        }
    }
    frame->UpdateImageData();
    return frame;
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
