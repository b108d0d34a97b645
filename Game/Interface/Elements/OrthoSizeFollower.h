#pragma once
// Game.OrthoSizeFollower: keeps a second orthographic camera (an overlay or preview camera) at the
// zoom of another camera, every frame. The source is a component on the followed camera's object.
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "ScriptApi/CoreModule/Camera.h"
#include "ScriptApi/CoreModule/Component.h"
#include "ScriptApi/CoreModule/ScriptBehaviour.h"

namespace Game
{
struct OrthoSizeFollower : TevraEngine::ScriptBehaviour
{
    OSK_CLASS(TevraEngine::ScriptBehaviour);

    osk::Ref<TevraEngine::Camera> ownCamera;
    osk::Ref<TevraEngine::Component> source;

    void Ctor();
    void Follow();

    // Engine messages.
    void Update();
};
} // namespace Game
