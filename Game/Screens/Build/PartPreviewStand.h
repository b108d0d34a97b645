#pragma once
// Game.PartPreviewStand: the build screen's turntable showing the chosen pair of mech parts, one
// model per part id of each catalogue. Only while the stand is enabled does it show the chosen
// models and turn; disabled, every model is hidden.
#include <cstdint>
#include "Game/Screens/Build/PartPreviewModel.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace Game
{
struct PartPreviewStand : TevraEngine::ScriptBehaviour
{
    OSK_CLASS(TevraEngine::ScriptBehaviour);

    osk::Ref<osk::Array> firstModels;  // PartPreviewModel[], by part id
    osk::Ref<osk::Array> secondModels; // PartPreviewModel[], by part id
    osk::Ref<TevraEngine::Behaviour> companion;
    int32_t shownSecond;
    int32_t shownFirst;
    osk::Ref<TevraEngine::Transform> turntable;
    TevraEngine::Vector3 rotationSpeed; // degrees per second about the turntable's own axes
    bool enabled;

    void Ctor();
    void SetEnabled(bool on);
    void ShowFirst(int32_t id);
    void ShowSecond(int32_t id);
    // A missing model is a fault of the scene: it is reported and skipped.
    void SetFirstLocked(int32_t id, bool locked);
    void SetSecondLocked(int32_t id, bool locked);
    void HideAll();
    void Update();
};
} // namespace Game
