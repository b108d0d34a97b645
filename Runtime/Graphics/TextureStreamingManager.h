#pragma once
// Mip-map streaming of textures, as the player loop drives it: once per frame the manager
// decides which mip levels of the streamed textures to load or drop. This build streams no
// textures, so the update has nothing to decide; the texture subsystem's manager takes its place
// with the same entry points. Main thread only.
//
//   GetTextureStreamingManager().Update();   // "EarlyUpdate/UpdateTextureStreamingManager"

class TextureStreamingManager
{
public:
    void Update();
};

TextureStreamingManager& GetTextureStreamingManager();
