#pragma once
// Game.BuildStep: the tutorial step that waits for the player to build a structure of one
// product. It unlocks the side's spending, grants resources, points its marker at the first free
// build site of its area and ends when the side registers a structure of that product; with no
// free site it ends at once. At the end spending is locked again when lockAfter says so.
#include <cstdint>
#include "Game/Units/Common/BehaviourBase.h"
#include "Game/Units/Battlefield/ControlArea.h"
#include "Game/Units/Tutorial/TutorialStep.h"

namespace Game
{
struct BuildStep : TutorialStep
{
    OSK_CLASS(TutorialStep);

    int32_t grant;
    osk::Ref<BehaviourBase> marker;
    osk::Ref<ControlArea> area;
    osk::Ref<osk::String> message;
    int32_t productId;
    bool lockAfter;
    osk::Ref<UnitComponentRegistry> listened; // the registry whose BuildingAdded is heard

    void Ctor();
    // Virtual override.
    void Begin();
    void OnBuildingAdded(UnitComponentRegistry* source, TevraEngine::Object* structure);
    void End();
};
} // namespace Game
