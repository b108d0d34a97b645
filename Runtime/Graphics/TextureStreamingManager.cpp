#include "Runtime/Graphics/TextureStreamingManager.h"

void TextureStreamingManager::Update()
{
    // No texture of this build is streamed: every mip level is loaded with its texture.
}

TextureStreamingManager& GetTextureStreamingManager()
{
    static TextureStreamingManager s_Manager;
    return s_Manager;
}
