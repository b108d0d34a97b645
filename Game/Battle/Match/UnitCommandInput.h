#pragma once
// Game.UnitCommandInput: turns the player's touches on the battlefield into orders for the
// player's units. Touching an own unit selects it; double-tapping one selects it with every own
// unit reachable from it in steps shorter than groupRadius; tapping the ground moves the
// selection there in a spread formation; tapping an enemy unit (or an enemy-held build site)
// orders an attack; dragging from a selected unit shows the order marker and gives the order
// where the finger is released (on an enemy build site, an attack on its occupant only when the
// occupant carries the attack mark, a walk onto the site otherwise). A second finger clears the
// selection. It also answers the HUD's
// menu button (pause, only while the match runs), its mech build and building buttons (their
// pages, while the match runs), the pause page's buttons (resume, give up, sound on or off) and
// pauses when the application loses focus during the match.
#include <cstdint>
#include "Game/Battle/Commanders/DistanceToPointComparer.h"
#include "Game/Battle/Commanders/TeamInfo.h"
#include "Game/Interface/Touch/IPickable.h"
#include "Game/Screens/Match/InMatchScreen.h"
#include "Game/Screens/Match/PauseScreen.h"
#include "Game/Units/Orders/OrderMarker.h"
#include "Game/Units/Orders/UnitAI.h"
#include "Platform/ScriptRuntime/Collections.h"
#include "ScriptApi/AudioModule/AudioSource.h"
#include "ScriptApi/CoreModule/ScriptBehaviour.h"

namespace Game
{
struct UnitCommandInput : TevraEngine::ScriptBehaviour
{
    OSK_CLASS(TevraEngine::ScriptBehaviour);

    // Layers the commands tell targets apart by.
    static constexpr int32_t kGroundLayer = 9;
    static constexpr int32_t kSiteLayer = 13;
    static constexpr int32_t kUnitLayer = 18;

    osk::Ref<TeamInfo> playerSide;
    osk::Ref<OrderMarker> markerPrefab;
    osk::Ref<osk::ListObject> selection; // List<UnitAI>, in selection order
    float groupRadius;
    float spacing;
    osk::Ref<TevraEngine::AudioSource> audioSource;
    osk::Ref<TevraEngine::AudioClip> siteSound;
    osk::Ref<TevraEngine::AudioClip> selectSound;
    osk::Ref<TevraEngine::AudioClip> orderSound;
    osk::Ref<OrderMarker> marker;
    osk::Ref<DistanceToPointComparer> comparer;
    osk::Ref<PauseScreen> pauseScreen; // found at start; may be absent

    void Ctor();
    void Initialise();

    // The world picker's events.
    void OnTapped(IPickable* target, TevraEngine::Vector3 point);
    void OnDoubleTapped(IPickable* target, TevraEngine::Vector3 point);
    void OnDraggedTo(IPickable* target, TevraEngine::Vector3 point);
    void OnDropped(IPickable* target, IPickable* releaseTarget, TevraEngine::Vector3 point);
    void OnPickedAt(IPickable* target, TevraEngine::Vector3 point);
    void OnCanceled(IPickable* target);
    void OnTouchCountChanged(int32_t count);

    // The HUD's and the pause page's buttons, and the application's focus.
    void OnMenuRequested(InMatchScreen* screen);
    void OnMechBuildClicked(UiButton* button);
    void OnBuildingClicked(UiButton* button);
    void OnResumeClicked(PauseScreen* screen);
    void OnGiveUpClicked(PauseScreen* screen);
    void OnSoundClicked(PauseScreen* screen);
    void OnApplicationFocus(bool focused);

    void Select(UnitAI* unit);
    void Deselect(UnitAI* unit);
    void SelectWithNeighbours(UnitAI* unit);
    void ClearSelection();
    // Nothing with an empty selection; otherwise a formation move, a ping and the order sound.
    void MoveSelection(TevraEngine::Vector3 point);
    void FormationMove(TevraEngine::Vector3 point);
    void AttackWith(CombatUnit* target);
    void OrderAttack(CombatUnit* target);
    void PlaySiteSound();
    void PlaySelectSound();
    void PlayOrderSound();

    // Engine message.
    void Start();

protected:
    // The handling of the picker's events, over a pickable or a game object (the layer, tag and
    // transform say what was touched). With sitesApart a release on a build site also moves the
    // selection but is told apart from the ground; without it a site counts as ground.
    template <class Target>
    void Touched(Target* target, TevraEngine::Vector3 point, bool doubleTap);
    template <class Target>
    void PickedAt(Target* target, TevraEngine::Vector3 point);
    template <class Target>
    void DraggedTo(Target* target, TevraEngine::Vector3 point);
    template <class Target>
    void Dropped(Target* target, Target* releaseTarget, TevraEngine::Vector3 point, bool sitesApart);
    template <class Target>
    void Canceled(Target* target);
    // The marker and the comparer, made once at start.
    void CreateMarker();

private:
    template <class Target>
    bool IsOwn(Target* target);
    template <class Target>
    bool IsEnemy(Target* target);
    bool IsSelected(UnitAI* unit);
    int32_t SelectionCount();
    UnitAI* SelectedAt(int32_t index);
    void Play(TevraEngine::AudioClip* clip);
};
} // namespace Game
