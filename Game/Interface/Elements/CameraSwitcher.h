#pragma once
// Game.CameraSwitcher: a set of camera objects of which at most one is active, and a behaviour
// enabled with the switcher. Selecting stores the index; the selected camera is active only while
// the switcher is.
#include <cstdint>
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "ScriptApi/CoreModule/ScriptBehaviour.h"

namespace Game
{
struct CameraSwitcher : TevraEngine::ScriptBehaviour
{
    OSK_CLASS(TevraEngine::ScriptBehaviour);

    osk::Ref<osk::Array> cameras; // GameObject[], set in the scene; entries may be empty
    osk::Ref<TevraEngine::Behaviour> companion;
    int32_t selected;
    bool active;

    void Ctor();
    // An index outside the set leaves every camera inactive.
    void SelectCamera(int32_t index);
    void SetActive(bool on);
};
} // namespace Game
