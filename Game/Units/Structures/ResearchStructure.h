#pragma once
// Game.ResearchStructure: researches one unit component while it is built. Placing it puts the
// subject's record in progress at 0; the record then advances in steps of 10 percent with the
// construction time, is done when construction completes, and falls back to not started when the
// structure leaves play, even after it was done.
#include <cstdint>
#include "Game/Units/Structures/ResearchRecord.h"
#include "Game/Units/Structures/TunedBehaviour.h"
#include "Game/Units/Structures/UnitComponentRegistry.h"

namespace Game
{
struct ResearchStructure : TunedBehaviour
{
    OSK_CLASS(TunedBehaviour);

    osk::Ref<TevraEngine::Object> researchSubject;
    osk::Ref<ResearchRecord> record;
    osk::Ref<UnitComponentRegistry> registry;
    bool researchDone;
    float shownStep;
    float researchSetting; // kept with the prefab; nothing here reads it
    float elapsed;

    void Ctor();
    UnitComponentRegistry* GetRegistry();

    // Virtual overrides.
    void RemoveFromPlay();
    void OnBuilt();
    void Tick(float dt);
    void Place(bool instant);
};
} // namespace Game
