#pragma once
// The custom render textures (render textures whose contents a material writes), as the player
// loop drives them: once per frame their pending initialisations and updates run. This build has
// no custom render textures, so an update finds none; the texture subsystem's manager takes its
// place with the same entry points. Main thread only.
//
//   GetCustomRenderTextureManager().Update(false);   // "PostLateUpdate/UpdateCustomRenderTextures"

class CustomRenderTextureManager
{
public:
    // forced: update every texture whatever its update mode says.
    void Update(bool forced);
};

CustomRenderTextureManager& GetCustomRenderTextureManager();
