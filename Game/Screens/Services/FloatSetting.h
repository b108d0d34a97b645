#pragma once
// Game.FloatSetting: an achievement's progress, 0..1, stored under its key, which is also the
// achievement's identifier at the reporting service. Setting it through Set raises Changed, from
// which the settings service reports it.
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "Platform/ScriptRuntime/ScriptEvent.h"
#include "ScriptApi/CoreModule/ScriptBehaviour.h"

namespace Game
{
struct FloatSetting : TevraEngine::ScriptBehaviour
{
    OSK_CLASS(TevraEngine::ScriptBehaviour);

    osk::Event<FloatSetting*> Changed;
    osk::Ref<osk::String> key;

    void Ctor();
    // The stored progress; 0 when the key has never been written (the key is not created).
    float Get();
    // Stores the value clamped to 0..1, raising nothing.
    void SetRaw(float value);
    bool IsComplete();
    // Stores as SetRaw, then raises Changed, also when the stored value did not change.
    void Set(float value);
    // Deletes the key; no event.
    void Clear();
};
} // namespace Game
