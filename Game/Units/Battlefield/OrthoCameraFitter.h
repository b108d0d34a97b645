#pragma once
// Game.OrthoCameraFitter: at start, gives a set of orthographic cameras the size that shows the
// screen's height as it would be at the reference width (the screen's own height when it is no
// wider), halved and kept within a range.
#include <cstdint>
#include "Game/Battle/Commanders/FloatRange.h"
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "ScriptApi/CoreModule/ScriptBehaviour.h"

namespace Game
{
struct OrthoCameraFitter : TevraEngine::ScriptBehaviour
{
    OSK_CLASS(TevraEngine::ScriptBehaviour);

    osk::Ref<osk::Array> cameras; // Camera[]
    osk::Ref<FloatRange> sizeRange;
    int32_t referenceWidth; // pixels

    void Ctor();
    void Fit();

    // Engine message.
    void Start();
};
} // namespace Game
