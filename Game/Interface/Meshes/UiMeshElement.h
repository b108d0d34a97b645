#pragma once
// Game.UiMeshElement: the base of every picture the interface makes in code. It keeps a uv
// rectangle of the atlas (from the texture's top-left, y downwards), a size in interface units and
// an alpha written into the vertex colours, and builds its mesh lazily: when it starts, or when
// someone asks for the mesh first. Kinds override the accessors to shape their own mesh.
#include <initializer_list>
#include "Game/Units/Common/BehaviourBase.h"
#include "ScriptApi/CoreModule/Mesh.h"
#include "ScriptApi/CoreModule/MeshFilter.h"
#include "ScriptApi/CoreModule/Rect.h"
#include "ScriptApi/CoreModule/Vector2.h"

namespace Game
{
struct UiMeshElement : BehaviourBase
{
    OSK_CLASS(BehaviourBase);

    float alpha;
    osk::Ref<TevraEngine::MeshFilter> meshFilter;
    TevraEngine::Rect uvRect;
    TevraEngine::Vector2 size;

    void Ctor();

    // Virtual, in this order.
    TevraEngine::Rect GetUvRect();
    void SetUvRect(TevraEngine::Rect rect);
    TevraEngine::Vector2 GetSize();
    void SetSize(TevraEngine::Vector2 value);
    float GetAlpha();
    // Nothing when the value is the current alpha; otherwise ApplyAlpha.
    void SetAlpha(float value);
    // Stores the alpha and writes it into the colours of a built mesh.
    void ApplyAlpha(float value);
    void Build();

    // The object's mesh filter, looked up again when the cached one is gone.
    TevraEngine::MeshFilter* GetMeshFilter();
    // The shared mesh, built first when there is none; null without a mesh filter.
    TevraEngine::Mesh* GetMesh();
    void SetMesh(TevraEngine::Mesh* mesh);
    void Rebuild();

    void Start();

protected:
    // The mesh filter a build fills: null when it already has a mesh, or (with an error logged
    // naming the object and kind) when the object has no mesh filter.
    TevraEngine::MeshFilter* FilterToBuild(const char* kind);
    // Store the value when every number in it is finite (else AcceptFinite's refusal); true when
    // stored.
    bool StoreUvRect(const char* kind, TevraEngine::Rect rect);
    bool StoreSize(const char* kind, TevraEngine::Vector2 value);
    // False, with an error naming the object, kind and setting, when a value is not finite: NaN
    // or infinite sizes and rectangles would spread into every vertex they touch.
    bool AcceptFinite(const char* kind, const char* setting, std::initializer_list<float> values);
    // False, with an error of the same form, when a value is below zero.
    bool AcceptNonNegative(const char* kind, const char* setting, std::initializer_list<float> values);
};
} // namespace Game
