#pragma once
// Game.ModelCarousel: shows one of a set of models (and a companion behaviour) while the carousel
// is shown, spinning the shown one about its own axes; hidden, every model is inactive.
#include <cstdint>
#include "Platform/ScriptRuntime/ScriptObject.h"
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "ScriptApi/CoreModule/Component.h"
#include "ScriptApi/CoreModule/ScriptBehaviour.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace Game
{
struct ModelCarousel : TevraEngine::ScriptBehaviour
{
    OSK_CLASS(TevraEngine::ScriptBehaviour);

    osk::Ref<osk::Array> models; // GameObject[]
    osk::Ref<TevraEngine::Behaviour> companion;
    int32_t selected;
    TevraEngine::Vector3 spin; // degrees per second about the model's own axes
    bool shown;
    osk::Ref<TevraEngine::Transform> selectedTransform;

    void Ctor();
    void SetShown(bool value);
    // Model index becomes the selected one (active only while shown); an index outside the array
    // deactivates every model and keeps the selected transform.
    void Select(int32_t index);
    void HideAll();
    void Spin();

    // Engine messages.
    void Update();
};
} // namespace Game
