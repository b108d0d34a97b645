#include "Game/Battle/Match/UnitCommandInput.h"
#include <algorithm>
#include <vector>
#include "Game/Battle/Match/MatchRules.h"
#include "Game/Battle/Commanders/StableListSort.h"
#include "Game/Screens/Build/BuildingScreen.h"
#include "Game/Screens/Menus/GameFlow.h"
#include "Game/Screens/Build/MechBuildScreen.h"
#include "Game/Units/Orders/AttackMarker.h"
#include "Game/Units/Structures/BuildSite.h"
#include "Game/Units/Mechs/CombatUnit.h"
#include "Game/Units/Common/GameImage.h"
#include "Game/Units/Battlefield/UnitStatusDisplay.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "ScriptApi/CoreModule/BindingFrame.h"
#include "ScriptApi/CoreModule/Component.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Object.h"
#include "ScriptApi/CoreModule/Quaternion.h"

namespace Game
{
namespace te = TevraEngine;

namespace
{
osk::Class* SelectionListClass()
{
    return osk::GetListClass(UnitAI::GetClass());
}

te::Transform* TransformOf(IPickable* target)
{
    return target != nullptr ? osk::CallVirtual<&IPickable::GetPickTransform>(target) : nullptr;
}

te::Transform* TransformOf(te::GameObject* target)
{
    return te::Object::op_Implicit(target) ? te::GameObject::get_transform(target) : nullptr;
}

int32_t LayerOf(IPickable* target)
{
    return osk::CallVirtual<&IPickable::GetPickLayer>(target);
}

int32_t LayerOf(te::GameObject* target)
{
    return te::GameObject::get_layer(target);
}

osk::String* TagOf(IPickable* target)
{
    return osk::CallVirtual<&IPickable::GetPickTag>(target);
}

osk::String* TagOf(te::GameObject* target)
{
    return te::GameObject::get_tag(target);
}

bool IsMissing(IPickable* target)
{
    return target == nullptr;
}

bool IsMissing(te::GameObject* target)
{
    return !te::Object::op_Implicit(target);
}

// The component of type T on the target's game object, or null.
template <class T, class Target>
T* ComponentOf(Target* target)
{
    te::Transform* transform = TransformOf(target);
    return te::Object::op_Implicit(transform) ? te::Component::GetComponent<T>(transform) : nullptr;
}

template <class Target>
te::Vector3 PositionOf(Target* target)
{
    te::Transform* transform = TransformOf(target);
    return te::Object::op_Implicit(transform) ? te::Transform::get_position(transform) : te::Vector3{0.0f, 0.0f, 0.0f};
}

// The unit standing on the build site, or null.
CombatUnit* OccupantOf(BuildSite* site)
{
    if (site == nullptr || !te::Object::op_Implicit(site->occupant))
        return nullptr;
    return te::GameObject::GetComponent<CombatUnit>(site->occupant);
}

bool WithinSquared(te::Vector3 a, te::Vector3 b, float radius)
{
    return te::Vector3::op_Subtraction(a, b).get_sqrMagnitude() < radius * radius;
}
} // namespace

void UnitCommandInput::Ctor()
{
    te::ScriptBehaviour::Ctor(this);
    selection = osk::NewList(SelectionListClass());
    groupRadius = 3.0f;
    spacing = 2.0f;
}

void UnitCommandInput::Initialise()
{
    if (InMatchScreen* screen = InMatchScreen::Find())
    {
        screen->MenuRequested.Subscribe<&UnitCommandInput::OnMenuRequested>(this);
        if (te::Object::op_Implicit(screen->mechBuildButton.Get()))
            screen->mechBuildButton->Clicked.Subscribe<&UnitCommandInput::OnMechBuildClicked>(this);
        if (te::Object::op_Implicit(screen->buildingButton.Get()))
            screen->buildingButton->Clicked.Subscribe<&UnitCommandInput::OnBuildingClicked>(this);
        if (WorldPicker* picker = screen->picker)
        {
            picker->Tapped.Subscribe<&UnitCommandInput::OnTapped>(this);
            picker->DoubleTapped.Subscribe<&UnitCommandInput::OnDoubleTapped>(this);
            picker->DraggedTo.Subscribe<&UnitCommandInput::OnDraggedTo>(this);
            picker->Dropped.Subscribe<&UnitCommandInput::OnDropped>(this);
            picker->PickedAt.Subscribe<&UnitCommandInput::OnPickedAt>(this);
            picker->Canceled.Subscribe<&UnitCommandInput::OnCanceled>(this);
            picker->TouchCountChanged.Subscribe<&UnitCommandInput::OnTouchCountChanged>(this);
        }
    }
    CreateMarker();
}

void UnitCommandInput::CreateMarker()
{
    marker = OrderMarker::Create(markerPrefab, te::Vector3{0.0f, 0.0f, 0.0f}, te::Quaternion::get_identity());
    if (te::Object::op_Implicit(marker))
        marker->Hide(false);
    comparer = DistanceToPointComparer::New(te::Vector3{0.0f, 0.0f, 0.0f});
    pauseScreen = PauseScreen::Find();
    if (te::Object::op_Implicit(pauseScreen))
    {
        pauseScreen->FirstClicked.Subscribe<&UnitCommandInput::OnResumeClicked>(this);
        pauseScreen->SecondClicked.Subscribe<&UnitCommandInput::OnGiveUpClicked>(this);
        pauseScreen->SoundClicked.Subscribe<&UnitCommandInput::OnSoundClicked>(this);
        pauseScreen->SetSoundLabel(GameFlow::IsSoundOn());
    }
}

namespace
{
bool MatchRunning()
{
    MatchRules* rules = MatchRules::FindAny();
    return te::Object::op_Implicit(rules) && rules->IsRunning();
}
} // namespace

void UnitCommandInput::OnMenuRequested(InMatchScreen*)
{
    // Once the match has ended the result page is on its way: pausing then would stop it.
    if (te::Object::op_Implicit(pauseScreen) && MatchRunning())
        pauseScreen->Pause();
}

void UnitCommandInput::OnMechBuildClicked(UiButton*)
{
    if (!MatchRunning())
        return;
    if (MechBuildScreen* screen = te::Object::FindObjectOfType<MechBuildScreen>())
        screen->Open();
}

void UnitCommandInput::OnBuildingClicked(UiButton*)
{
    if (!MatchRunning())
        return;
    if (BuildingScreen* screen = te::Object::FindObjectOfType<BuildingScreen>())
        screen->Open();
}

void UnitCommandInput::OnResumeClicked(PauseScreen* screen)
{
    screen->Resume();
}

void UnitCommandInput::OnGiveUpClicked(PauseScreen* screen)
{
    screen->Resume();
    if (MatchRules* rules = MatchRules::FindAny())
        osk::CallVirtual<&MatchRules::Surrender>(rules);
}

void UnitCommandInput::OnSoundClicked(PauseScreen* screen)
{
    const bool on = !GameFlow::IsSoundOn();
    GameFlow::SetSoundOn(on);
    screen->SetSoundLabel(on);
}

void UnitCommandInput::OnApplicationFocus(bool focused)
{
    if (!focused && te::Object::op_Implicit(pauseScreen) && MatchRunning() && !pauseScreen->IsShown())
        pauseScreen->Pause();
}

void UnitCommandInput::Start()
{
    Initialise();
}

template <class Target>
bool UnitCommandInput::IsOwn(Target* target)
{
    if (IsMissing(target) || !te::Object::op_Implicit(playerSide))
        return false;
    return osk::StringEquals(TagOf(target), te::Component::get_tag(playerSide));
}

template <class Target>
bool UnitCommandInput::IsEnemy(Target* target)
{
    if (IsMissing(target) || !te::Object::op_Implicit(playerSide) || !te::Object::op_Implicit(playerSide->opponent))
        return false;
    return osk::StringEquals(TagOf(target), te::Component::get_tag(playerSide->opponent));
}

int32_t UnitCommandInput::SelectionCount()
{
    return selection != nullptr ? selection->size : 0;
}

UnitAI* UnitCommandInput::SelectedAt(int32_t index)
{
    return *static_cast<UnitAI**>(osk::ListElementAddress(selection, index));
}

bool UnitCommandInput::IsSelected(UnitAI* unit)
{
    for (int32_t i = 0; i < SelectionCount(); ++i)
    {
        if (SelectedAt(i) == unit)
            return true;
    }
    return false;
}

void UnitCommandInput::Select(UnitAI* unit)
{
    if (unit == nullptr)
        return;
    if (selection == nullptr)
        selection = osk::NewList(SelectionListClass());
    unit->Lost.Subscribe<&UnitCommandInput::Deselect>(this);
    osk::ListAdd(selection, &unit);
}

void UnitCommandInput::Deselect(UnitAI* unit)
{
    if (unit == nullptr)
        return;
    unit->Lost.Unsubscribe<&UnitCommandInput::Deselect>(this);
    for (int32_t i = 0; i < SelectionCount(); ++i)
    {
        if (SelectedAt(i) == unit)
        {
            osk::ListRemoveAt(selection, i);
            return;
        }
    }
}

void UnitCommandInput::ClearSelection()
{
    while (SelectionCount() > 0)
    {
        UnitAI* unit = SelectedAt(0);
        if (unit != nullptr)
        {
            unit->Lost.Unsubscribe<&UnitCommandInput::Deselect>(this);
            if (te::Object::op_Implicit(unit))
                unit->ShowMarker(false);
        }
        osk::ListRemoveAt(selection, 0);
    }
}

void UnitCommandInput::SelectWithNeighbours(UnitAI* unit)
{
    if (!te::Object::op_Implicit(unit))
        return;
    unit->ShowMarker(true);
    Select(unit);
    if (!te::Object::op_Implicit(playerSide) || playerSide->units == nullptr)
        return;
    // The walk visits the units it adds too: the selection grows along chains of near neighbours.
    for (int32_t i = 0; i < SelectionCount(); ++i)
    {
        UnitAI* selected = SelectedAt(i);
        if (!te::Object::op_Implicit(selected))
            continue;
        const te::Vector3 from = selected->GetPosition();
        for (int32_t k = 0; k < playerSide->units->size; ++k)
        {
            CombatUnit* own = *static_cast<CombatUnit**>(osk::ListElementAddress(playerSide->units, k));
            if (!te::Object::op_Implicit(own))
                continue;
            UnitAI* ai = te::Component::GetComponent<UnitAI>(own);
            if (ai == nullptr || IsSelected(ai) || !WithinSquared(ai->GetPosition(), from, groupRadius))
                continue;
            ai->ShowMarker(true);
            Select(ai);
        }
    }
}

void UnitCommandInput::FormationMove(te::Vector3 point)
{
    const int32_t count = SelectionCount();
    te::Vector3 centre{0.0f, 0.0f, 0.0f};
    for (int32_t i = 0; i < count; ++i)
        centre = te::Vector3::op_Addition(centre, SelectedAt(i)->GetPosition());
    if (count > 0)
        centre = te::Vector3::op_Division(centre, static_cast<float>(count));
    if (comparer == nullptr)
        comparer = DistanceToPointComparer::New(point);
    comparer->point = point;
    // Nearest first; units at equal distances keep their selection order. The selection is sorted
    // where it lives, in its script list.
    DistanceToPointComparer* byDistance = comparer;
    StableSortList<UnitAI>(selection, [byDistance](UnitAI* a, UnitAI* b) { return byDistance->Compare(a, b); });

    std::vector<te::Vector3> taken;
    for (int32_t j = 0; j < count && j < SelectionCount(); ++j)
    {
        UnitAI* unit = SelectedAt(j);
        const te::Vector3 d = te::Vector3::op_Subtraction(unit->GetPosition(), centre).get_normalized();
        const float step = j == 0 ? 1.0f : spacing;
        te::Vector3 place = te::Vector3::op_Addition(point, te::Vector3::op_Multiply(d, step));
        for (const te::Vector3& t : taken)
        {
            if (WithinSquared(place, t, spacing))
                place = te::Vector3::op_Addition(
                    t, te::Vector3::op_Multiply(te::Vector3::op_Subtraction(place, t).get_normalized(), spacing));
        }
        unit->MoveTo(place);
        taken.push_back(place);
    }
    PlayOrderSound();
}

void UnitCommandInput::MoveSelection(te::Vector3 point)
{
    if (SelectionCount() == 0)
        return;
    FormationMove(point);
    if (te::Object::op_Implicit(marker))
        marker->PingAt(point);
    PlayOrderSound();
}

void UnitCommandInput::OrderAttack(CombatUnit* target)
{
    for (int32_t i = 0; i < SelectionCount(); ++i)
    {
        UnitAI* unit = SelectedAt(i);
        if (te::Object::op_Implicit(unit))
            unit->Attack(target);
    }
}

void UnitCommandInput::AttackWith(CombatUnit* target)
{
    OrderAttack(target);
    if (te::Object::op_Implicit(target))
    {
        if (auto* display = te::Component::GetComponentInChildren<UnitStatusDisplay>(target))
            display->FlashMarker();
    }
    PlayOrderSound();
}

void UnitCommandInput::Play(te::AudioClip* clip)
{
    if (!te::Object::op_Implicit(audioSource))
        return;
    te::AudioSource::set_clip(audioSource, clip);
    te::AudioSource::Play(audioSource);
}

void UnitCommandInput::PlaySiteSound()
{
    Play(siteSound);
}

void UnitCommandInput::PlaySelectSound()
{
    Play(selectSound);
}

void UnitCommandInput::PlayOrderSound()
{
    Play(orderSound);
}

template <class Target>
void UnitCommandInput::Touched(Target* target, te::Vector3 point, bool doubleTap)
{
    if (IsMissing(target))
        return;
    const int32_t layer = LayerOf(target);
    if (layer == kGroundLayer)
    {
        MoveSelection(point);
        return;
    }
    if (layer == kSiteLayer)
    {
        if (IsOwn(target))
        {
            if (BuildSite* site = ComponentOf<BuildSite>(target))
                osk::CallVirtual<&BuildSite::Open>(site);
            PlaySiteSound();
            return;
        }
        CombatUnit* occupant = OccupantOf(ComponentOf<BuildSite>(target));
        if (SelectionCount() > 0 && occupant != nullptr)
        {
            AttackWith(occupant);
            PlayOrderSound();
        }
        return;
    }
    if (IsOwn(target))
    {
        if (doubleTap)
        {
            ClearSelection();
            SelectWithNeighbours(ComponentOf<UnitAI>(target));
        }
        else if (te::Object::op_Implicit(marker))
        {
            // The touch itself has selected the unit already.
            marker->Hide(false);
        }
        return;
    }
    if (IsEnemy(target))
    {
        if (CombatUnit* unit = ComponentOf<CombatUnit>(target))
            AttackWith(unit);
    }
}

void UnitCommandInput::OnDoubleTapped(IPickable* target, te::Vector3 point)
{
    Touched(target, point, true);
}

void UnitCommandInput::OnTapped(IPickable* target, te::Vector3 point)
{
    Touched(target, point, false);
}

void UnitCommandInput::OnPickedAt(IPickable* target, te::Vector3 point)
{
    PickedAt(target, point);
}

template <class Target>
void UnitCommandInput::PickedAt(Target* target, te::Vector3)
{
    if (!IsOwn(target) || LayerOf(target) != kUnitLayer)
        return;
    ClearSelection();
    UnitAI* unit = ComponentOf<UnitAI>(target);
    if (unit == nullptr)
        return;
    unit->ShowMarker(true);
    Select(unit);
    PlaySelectSound();
}

void UnitCommandInput::OnDraggedTo(IPickable* target, te::Vector3 point)
{
    DraggedTo(target, point);
}

template <class Target>
void UnitCommandInput::DraggedTo(Target* target, te::Vector3 point)
{
    if (IsOwn(target) && LayerOf(target) == kUnitLayer && SelectionCount() > 0 && te::Object::op_Implicit(marker))
        marker->ShowDrag(TransformOf(target), point);
}

void UnitCommandInput::OnDropped(IPickable* target, IPickable* releaseTarget, te::Vector3 point)
{
    Dropped(target, releaseTarget, point, true);
}

template <class Target>
void UnitCommandInput::Dropped(Target* target, Target* releaseTarget, te::Vector3 point, bool sitesApart)
{
    const bool hasMarker = te::Object::op_Implicit(marker);
    if (!IsOwn(target) || IsMissing(releaseTarget) || LayerOf(target) != kUnitLayer || SelectionCount() == 0)
    {
        if (hasMarker)
            marker->Hide(false);
        return;
    }
    bool flag = false;
    const int32_t releaseLayer = LayerOf(releaseTarget);
    if (releaseLayer == kGroundLayer || (releaseLayer == kSiteLayer && !sitesApart))
    {
        FormationMove(point);
        flag = true;
    }
    else
    {
        if (releaseLayer == kSiteLayer)
        {
            // An enemy site's marked occupant is attacked; any other site is walked onto.
            CombatUnit* occupant = IsEnemy(releaseTarget) ? OccupantOf(ComponentOf<BuildSite>(releaseTarget)) : nullptr;
            if (AttackMarker::IsMarked(occupant))
            {
                AttackWith(occupant);
                if (hasMarker)
                    marker->Hide(false);
                return;
            }
            FormationMove(point);
            if (hasMarker)
                marker->Hide(true);
        }
        if (IsEnemy(releaseTarget))
        {
            if (CombatUnit* unit = ComponentOf<CombatUnit>(releaseTarget))
                AttackWith(unit);
            flag = false;
        }
        else if (IsOwn(releaseTarget))
        {
            const te::Vector3 at = PositionOf(releaseTarget);
            const te::Vector3 away = te::Vector3::op_Subtraction(PositionOf(target), at).get_normalized();
            FormationMove(te::Vector3::op_Addition(at, te::Vector3::op_Multiply(away, spacing)));
            flag = true;
        }
        else
        {
            return;
        }
    }
    if (hasMarker)
        marker->Hide(flag);
}

void UnitCommandInput::OnCanceled(IPickable* target)
{
    Canceled(target);
}

template <class Target>
void UnitCommandInput::Canceled(Target* target)
{
    if (IsOwn(target) && te::Object::op_Implicit(marker))
        marker->Hide(false);
}

void UnitCommandInput::OnTouchCountChanged(int32_t count)
{
    if (count >= 2)
        ClearSelection();
}

// The game-object form of the controller uses the same handling.
template void UnitCommandInput::Touched(te::GameObject*, te::Vector3, bool);
template void UnitCommandInput::PickedAt(te::GameObject*, te::Vector3);
template void UnitCommandInput::DraggedTo(te::GameObject*, te::Vector3);
template void UnitCommandInput::Dropped(te::GameObject*, te::GameObject*, te::Vector3, bool);
template void UnitCommandInput::Canceled(te::GameObject*);

OSK_DEFINE_CLASS(UnitCommandInput, kGameImageName, kGameNamespace)
{
    OSK_FIELD(playerSide);
    OSK_FIELD(markerPrefab);
    OSK_FIELD(selection, osk::TypeIs(&SelectionListClass));
    OSK_FIELD(groupRadius);
    OSK_FIELD(spacing);
    OSK_FIELD(audioSource);
    OSK_FIELD(siteSound);
    OSK_FIELD(selectSound);
    OSK_FIELD(orderSound);
    OSK_FIELD(marker, osk::kNotSerialized);
    OSK_FIELD(comparer, osk::kNotSerialized);
    OSK_FIELD(pauseScreen, osk::kPrivate, osk::kNotSerialized);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_METHOD(Initialise);
    OSK_METHOD(OnTapped, "target", "point");
    OSK_METHOD(OnDoubleTapped, "target", "point");
    OSK_METHOD(OnDraggedTo, "target", "point");
    OSK_METHOD(OnDropped, "target", "releaseTarget", "point");
    OSK_METHOD(OnPickedAt, "target", "point");
    OSK_METHOD(OnCanceled, "target");
    OSK_METHOD(OnTouchCountChanged, "count");
    OSK_METHOD(OnMenuRequested, "screen");
    OSK_METHOD(OnMechBuildClicked, "button");
    OSK_METHOD(OnBuildingClicked, "button");
    OSK_METHOD(OnResumeClicked, "screen");
    OSK_METHOD(OnGiveUpClicked, "screen");
    OSK_METHOD(OnSoundClicked, "screen");
    OSK_MESSAGE(OnApplicationFocus);
    OSK_METHOD(Select, "unit");
    OSK_METHOD(Deselect, "unit");
    OSK_METHOD(SelectWithNeighbours, "unit");
    OSK_METHOD(ClearSelection);
    OSK_METHOD(MoveSelection, "point");
    OSK_METHOD(FormationMove, "point");
    OSK_METHOD(AttackWith, "target");
    OSK_METHOD(OrderAttack, "target");
    OSK_METHOD(PlaySiteSound);
    OSK_METHOD(PlaySelectSound);
    OSK_METHOD(PlayOrderSound);
    OSK_MESSAGE(Start);
}
} // namespace Game
