#pragma once
// Game.ConstructionDisplay: how a structure looks while it is placed and built. At progress 0 the
// structure's own renderers are off and its scaffold shows; in between the scaffold follows the
// progress; at 1 the renderers return and the scaffold goes. It puts the structure's icon on the
// minimap and, when placement is checked, keeps the structure to the revealed areas: outside
// them its collider is off and its looks move to the hidden layer (15), and progress asked for
// meanwhile waits until it stands inside again. A destroyed structure starts its destruction part.
#include <cstdint>
#include "Game/Interface/Areas/AreaSet.h"
#include "Game/Units/Mechs/AnimatedPart.h"
#include "Game/Units/Common/BehaviourBase.h"
#include "Game/Units/Battlefield/MinimapIcon.h"
#include "Game/Units/Battlefield/MinimapWidget.h"
#include "Game/Units/Structures/ScaffoldPart.h"
#include "ScriptApi/PhysicsModule/Collider.h"

namespace Game
{
struct ConstructionDisplay : BehaviourBase
{
    OSK_CLASS(BehaviourBase);

    static constexpr int32_t kShownLayer = 0;
    static constexpr int32_t kHiddenLayer = 15;

    osk::Ref<ScaffoldPart> scaffold;
    osk::Ref<AnimatedPart> destructionPart;  // or null
    osk::Ref<osk::Array> structureRenderers; // Renderer[], collected at wake-up
    osk::Ref<osk::Array> extraObjects;       // GameObject[]
    bool checkPlacement;
    osk::Ref<TevraEngine::Collider> placementCollider;
    osk::Ref<UiElement> minimapIconPrefab;
    osk::Ref<MinimapWidget> minimap;
    osk::Ref<MinimapIcon> minimapIcon;
    float shownProgress;
    float progress;
    bool placementValid;
    osk::Ref<AreaSet> areaSet;

    void Ctor();
    void Awake();
    void Start();
    void OnEnable();
    void Update();

    void CollectRenderers();
    void CreateMinimapIcon();
    void ShowPreview();
    void PollPlacement();
    AreaSet* GetAreaSet();
    void SetProgress(float value);
    void SetPlacementValid(bool valid);
    void OnStructureDestroyed();
    void HideMinimapIcon();
    bool IsPlacementValid();
    void SetPlacementValidFlag(bool value);

private:
    // Whether the structure's position lies inside a revealed area; false without an area set.
    bool IsInsideArea();
    void ShowStructure(bool shown);
    void SetRendererLayer(int32_t layer);
    void SetIconActive(bool active);
};
} // namespace Game
