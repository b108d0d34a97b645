#pragma once
// Game.ResearchRecord: one side's research of one unit component: its state, the percent shown
// while it runs, and Changed after every change.
#include <cstdint>
#include "Game/Units/Structures/ResearchState.h"
#include "Platform/ScriptRuntime/ClassDeclaration.h"

namespace Game
{
struct ResearchRecord : osk::Object
{
    OSK_CLASS(osk::Object);

    osk::Event<ResearchRecord*> Changed;
    osk::Ref<osk::String> name; // the component's object name when the record was made
    ResearchState state;
    int32_t progress;

    static ResearchRecord* New(osk::String* componentName);
    void SetInProgress(int32_t percent);
    // Done and Reset keep the last progress.
    void SetDone();
    void Reset();
    void RaiseChanged();
};
} // namespace Game
