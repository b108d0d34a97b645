#pragma once
// Game.ButtonLook: how a button shows its state. Every operation is virtual and does nothing
// here; looks derived from it choose what to show.
#include <cstdint>
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "ScriptApi/CoreModule/ScriptBehaviour.h"

namespace Game
{
struct ButtonLook : TevraEngine::ScriptBehaviour
{
    OSK_CLASS(TevraEngine::ScriptBehaviour);

    void Ctor();
    void SetPressed(bool pressed);
    void SetDisabled(bool disabled);
    void SetVisible(bool visible);
    void SetSelected(bool selected);
    void SetState(int32_t state);
};

// The look when it is there (set and not destroyed), else null: buttons skip an empty look.
ButtonLook* PresentLook(ButtonLook* look);
} // namespace Game
