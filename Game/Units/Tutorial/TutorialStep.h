#pragma once
// Game.TutorialStep: the base of one step of the tutorial. A step begins when the sequence starts
// it, shows its text on the tutorial panel, waits for its game event and then raises Completed;
// the sequence waits delayAfter seconds before the next. The panel, and the registry and
// resources of the side the step's tag names, are looked up on first use and kept.
#include "Game/Screens/Match/SideResources.h"
#include "Game/Units/Mechs/MechPart.h"
#include "Game/Units/Tutorial/TutorialPanel.h"
#include "Game/Units/Structures/UnitComponentRegistry.h"
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "ScriptApi/CoreModule/ScriptBehaviour.h"

namespace Game
{
struct TutorialStep : TevraEngine::ScriptBehaviour
{
    OSK_CLASS(TevraEngine::ScriptBehaviour);

    osk::Event<TutorialStep*> Completed; // (step)
    float delayAfter;
    osk::Ref<TutorialPanel> tutorialPanel;
    osk::Ref<UnitComponentRegistry> registry;
    osk::Ref<SideResources> economy;

    void Ctor();
    // Virtual: nothing in the base.
    void Begin();
    void RaiseCompleted();
    // The first tutorial panel of the scene; null (reported once a step) when there is none.
    TutorialPanel* GetPanel();
    UnitComponentRegistry* GetRegistry();
    SideResources* GetEconomy();
    // The side the step's resources belong to; null without resources or side.
    TeamInfo* GetSide();
    // The panel operations, skipped without a panel.
    void ShowPage(int32_t index);
    void SetMessage(osk::String* text);
    // A copy of the marker prefab (a part that spawns and releases copies of itself) at the
    // object's pose; null without a prefab (reported).
    MechPart* SpawnMarker(MechPart* prefab, BehaviourBase* at);
    // Releases the copy and clears the field.
    static void ReleaseMarker(osk::Ref<MechPart>& instance);
    // Activates or deactivates a marker of the scene; nothing without one.
    static void ShowMarker(BehaviourBase* marker, bool shown);
    // Reports a setting the step cannot do without (an error naming the step).
    void ReportMissing(const char* what);
};
} // namespace Game
