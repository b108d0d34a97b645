#pragma once
// Game.TutorialSequence: runs the tutorial's steps one at a time in list order. The first begins
// startDelay seconds after start; each completed step leaves the list and the next begins its
// delayAfter seconds later. With the list empty the sequence idles. The countdown runs only
// while no step is under way, so a step is never begun twice.
#include "Game/Interface/Elements/UiElement.h"
#include "Game/Units/Tutorial/TutorialStep.h"
#include "Platform/ScriptRuntime/Collections.h"
#include "ScriptApi/CoreModule/ScriptBehaviour.h"

namespace Game
{
struct TutorialSequence : TevraEngine::ScriptBehaviour
{
    OSK_CLASS(TevraEngine::ScriptBehaviour);

    float startDelay;
    osk::Ref<osk::ListObject> steps; // List<TutorialStep>, the steps still to come
    osk::Ref<UiElement> panel;
    float timer;
    osk::Ref<TutorialStep> current; // the step under way

    void Ctor();
    void StartNext();
    void OnStepCompleted(TutorialStep* step);
    void SetTimer(float seconds);
    // Engine messages.
    void Awake();
    void Start();
    void Update();
};
} // namespace Game
