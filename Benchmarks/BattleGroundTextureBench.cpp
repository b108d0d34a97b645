#include "Benchmarks/BattleGroundTextureBench.h"
#include <fstream>
#include <iterator>
#include <vector>
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/Graphics/Textures/TextureImageLoading.h"

Texture* LoadBattleGroundTextureBench(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (bytes.empty())
        return nullptr;
    Texture2D* texture = CreateObjectFromCode<Texture2D>(kMemTexture);
    if (!LoadImageIntoTexture(*texture, bytes.data(), bytes.size()))
    {
        DestroySingleObject(texture);
        return nullptr;
    }
    texture->SetFilterMode(kTexFilterBilinear);
    texture->SetWrapMode(kTexWrapRepeat);
    return texture;
}

void DestroyBattleGroundTextureBench(Texture* texture)
{
    if (texture != nullptr)
        DestroySingleObject(texture);
}

uint32_t BattleGroundTextureIDBench(const Texture* texture)
{
    return texture != nullptr ? uint32_t(texture->GetTextureID()) : 0u;
}
