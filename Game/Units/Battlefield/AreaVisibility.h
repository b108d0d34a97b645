#pragma once
// Game.AreaVisibility: scenery that shows only inside the revealed areas. Its objects go to the
// shown layer while its own position is inside some area source and to the hidden layer
// otherwise; the test runs once at start, and every fifth frame afterwards when dynamic.
#include "Game/Interface/Areas/AreaSet.h"
#include "Game/Units/Common/BehaviourBase.h"
#include "Platform/ScriptRuntime/ScriptObject.h"

namespace Game
{
struct AreaVisibility : BehaviourBase
{
    OSK_CLASS(BehaviourBase);

    osk::Ref<osk::Array> objects; // GameObject[]
    bool dynamic;                 // keep testing after start
    bool inside;                  // the last applied state
    osk::Ref<AreaSet> areaSet;

    void Ctor();
    void Apply(bool value);
    // Tests the position and applies the answer.
    void Refresh();
    bool TestInside();

    // Engine messages.
    void Start();
    void Update();
};
} // namespace Game
