#pragma once
// Game.UiQuad: a picture centred on its object: a quad of its size showing its uv rectangle of
// the atlas, faded by its alpha.
#include "Game/Interface/Meshes/UiMeshElement.h"
#include "ScriptApi/CoreModule/GameObject.h"

namespace Game
{
struct UiQuad : UiMeshElement
{
    OSK_CLASS(UiMeshElement);

    void Ctor();

    // Overrides: store, then reshape a built four-vertex quad.
    void SetUvRect(TevraEngine::Rect rect);
    void SetSize(TevraEngine::Vector2 value);
    // Override: a unit quad shaped by the stored rectangle, size and alpha, when there is no mesh.
    void Build();

    // Adds a quad to the object with the rectangle and size stored; nothing is built yet.
    static UiQuad* AddTo(TevraEngine::GameObject* gameObject, TevraEngine::Rect rect, TevraEngine::Vector2 size);
};
} // namespace Game
