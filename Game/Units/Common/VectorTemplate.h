#pragma once
// Game.VectorTemplate: a plain object holding one vector, from which (vector, code) records are made.
#include <cstdint>
#include "Game/Units/Common/TaggedVector.h"
#include "Platform/ScriptRuntime/ClassDeclaration.h"

namespace Game
{
struct VectorTemplate : osk::Object
{
    OSK_CLASS(osk::Object);

    TevraEngine::Vector3 vector;

    TaggedVector GetRecord();
    TaggedVector MakeRecord(int32_t code);
    TaggedVector MakeScaledRecord(int32_t code, float factor);
};
} // namespace Game
