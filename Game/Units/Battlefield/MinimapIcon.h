#pragma once
// Game.MinimapIcon: one object's mark on the minimap: a small mesh tinted through its vertex
// colours, drawn at a depth layer. Its scale is always the prefab's own times the minimap's
// scale, however often it is set.
#include <cstdint>
#include "Game/Interface/Elements/UiElement.h"
#include "Platform/ScriptRuntime/Ref.h"
#include "ScriptApi/CoreModule/Color.h"
#include "ScriptApi/CoreModule/Matrix4x4.h"
#include "ScriptApi/CoreModule/Mesh.h"
#include "ScriptApi/CoreModule/MeshFilter.h"

namespace Game
{
struct MinimapIcon : UiElement
{
    OSK_CLASS(UiElement);

    int32_t layerIndex;
    TevraEngine::Color colour;
    bool tintOnStart;
    TevraEngine::Vector3 baseScale;
    osk::Ref<TevraEngine::MeshFilter> meshFilter;

    void Ctor();
    // Tints the icon's mesh when it should be tinted at start.
    void Start();
    void SetScale(float factor);
    // The filter's own mesh, tinted with the colour when first asked; null without a filter.
    TevraEngine::Mesh* GetMesh();
    TevraEngine::Matrix4x4 GetLocalToWorld();
    // Deactivates the icon's object.
    void Hide();
    // Changes the tint; a mesh already tinted takes the new colour at once.
    void SetColour(TevraEngine::Color value);
    static void SetMeshColour(TevraEngine::Mesh* mesh, TevraEngine::Color colour);
    // A copy of the prefab at the owner's pose and with its local scale, for the owner's mark;
    // null, with an error naming the owner, when the prefab is missing or not an icon.
    static MinimapIcon* CloneFor(UiElement* prefab, BehaviourBase* owner);
};
} // namespace Game
