#pragma once
// Game.UiImage: the face a screen sees of a picture: the transparency of the mesh element on its
// own object and the main texture of its renderer's own material.
#include "Game/Interface/Elements/UiElement.h"
#include "Game/Interface/Meshes/UiMeshElement.h"
#include "ScriptApi/CoreModule/Texture.h"

namespace Game
{
struct UiImage : UiElement
{
    OSK_CLASS(UiElement);

    osk::Ref<UiMeshElement> picture;

    // The mesh element of this object, looked up again when the cached one is gone; null, with an
    // error logged, when the object has none.
    UiMeshElement* GetPicture();
    // 0 without a picture.
    float GetAlpha();
    void SetAlpha(float value);
    // None, and nothing set, without a renderer or material.
    TevraEngine::Texture* GetTexture();
    void SetTexture(TevraEngine::Texture* texture);
};
} // namespace Game
