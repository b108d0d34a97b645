#pragma once
// Game.UiAnimation: the base of the interface's small animations that a screen plays one after
// another. Play starts one; Finish ends it and tells the Finished subscribers.
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "Platform/ScriptRuntime/ScriptEvent.h"
#include "ScriptApi/CoreModule/ScriptBehaviour.h"

namespace Game
{
struct UiAnimation : TevraEngine::ScriptBehaviour
{
    OSK_CLASS(TevraEngine::ScriptBehaviour);

    osk::Event<UiAnimation*> Finished;
    bool playing;

    void Ctor();
    bool IsPlaying();
    // Virtual: nothing here.
    void Play();
    // Virtual: raises Finished with the animation.
    void Finish();
};
} // namespace Game
