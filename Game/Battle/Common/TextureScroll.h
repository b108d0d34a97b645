#pragma once
// Game.TextureScroll: swings the main texture of its renderer's own material back and forth along
// a direction, adding one step per frame (so the swing grows with the frame rate).
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "ScriptApi/CoreModule/Material.h"
#include "ScriptApi/CoreModule/Renderer.h"
#include "ScriptApi/CoreModule/ScriptBehaviour.h"
#include "ScriptApi/CoreModule/Vector2.h"

namespace Game
{
struct TextureScroll : TevraEngine::ScriptBehaviour
{
    OSK_CLASS(TevraEngine::ScriptBehaviour);

    osk::Ref<TevraEngine::Renderer> targetRenderer;
    TevraEngine::Vector2 direction;
    float frequency;
    float amplitude;
    osk::Ref<TevraEngine::Material> material; // the renderer's own instance, made at start

    void Ctor();
    void TakeMaterial();
    void Scroll();

    // Engine messages.
    void Start();
    void Update();
};
} // namespace Game
