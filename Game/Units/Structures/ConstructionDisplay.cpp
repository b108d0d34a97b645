/*
 * Keeps a structure's renderers, scaffold, collider and minimap icon in step with its construction
 * progress and with whether it stands in an allowed area. ShowPreview sets the view up on
 * enabling, PollPlacement notices when the structure crosses an area's edge, and SetProgress takes
 * in new progress. With checkPlacement on, progress holds the last value asked for and
 * shownProgress the last non-zero one let through. A difference between the two means progress is
 * waiting, and SetPlacementValid replays it.
 */
#include "Game/Units/Structures/ConstructionDisplay.h"
#include "Game/Units/Common/GameImage.h"
#include "ScriptApi/CoreModule/Component.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Object.h"
#include "ScriptApi/CoreModule/Renderer.h"

namespace Game
{
namespace te = TevraEngine;

namespace
{
// Null and destroyed elements are passed over, so an array filled at wake-up still works after
// some of its objects are gone.
template <class F>
void ForEachElement(osk::Array* array, F&& f)
{
    if (array == nullptr)
        return;
    for (uint64_t i = 0; i < array->length; ++i)
    {
        osk::Object* element = osk::ArrayElements<osk::Object*>(array)[i];
        if (te::Object::op_Implicit(static_cast<te::Object*>(element)))
            f(element);
    }
}

osk::Class* RendererArrayClass()
{
    return osk::GetArrayClass(te::Renderer::GetClass(), 1);
}

osk::Class* GameObjectArrayClass()
{
    return osk::GetArrayClass(te::GameObject::GetClass(), 1);
}
} // namespace

void ConstructionDisplay::Ctor()
{
    BehaviourBase::Ctor();
}

void ConstructionDisplay::Awake()
{
    CollectRenderers();
}

void ConstructionDisplay::Start()
{
    CreateMinimapIcon();
}

void ConstructionDisplay::OnEnable()
{
    ShowPreview();
}

void ConstructionDisplay::Update()
{
    PollPlacement();
}

void ConstructionDisplay::CollectRenderers()
{
    structureRenderers = te::Component::GetComponentsInChildren<te::Renderer>(this);
}

void ConstructionDisplay::CreateMinimapIcon()
{
    minimap = MinimapWidget::Find();
    if (!te::Object::op_Implicit(minimap))
        return;
    minimapIcon = MinimapIcon::CloneFor(minimapIconPrefab, this);
    if (minimapIcon == nullptr)
        return;
    minimap->AddIcon(minimapIcon, GetPosition(), GetRotation());
    // ShowPreview may have judged the placement before there was an icon to hide, so its result is
    // applied to the new icon here.
    if (checkPlacement)
        SetIconActive(placementValid);
}

void ConstructionDisplay::ShowPreview()
{
    if (te::Object::op_Implicit(minimapIcon))
    {
        if (te::Object::op_Implicit(minimap))
            minimap->AddIcon(minimapIcon, GetPosition(), GetRotation());
        // Switched on before the placement check, because that check may switch it off again for a
        // structure outside the areas.
        SetIconActive(true);
    }
    if (checkPlacement)
    {
        // Zero makes any stored non-zero progress count as waiting, and lets SetPlacementValid
        // hide the structure when it stands outside.
        shownProgress = 0.0f;
        SetPlacementValid(IsInsideArea());
    }
}

void ConstructionDisplay::PollPlacement()
{
    if (!checkPlacement || !TickEvery(5))
        return;
    const bool inside = IsInsideArea();
    if (inside != placementValid)
        SetPlacementValid(inside);
}

AreaSet* ConstructionDisplay::GetAreaSet()
{
    if (!te::Object::op_Implicit(areaSet))
        areaSet = AreaSet::Find();
    return areaSet;
}

bool ConstructionDisplay::IsInsideArea()
{
    AreaSet* set = GetAreaSet();
    return set != nullptr && set->IsInsideAny(GetPosition());
}

void ConstructionDisplay::ShowStructure(bool shown)
{
    ForEachElement(structureRenderers, [shown](osk::Object* renderer)
                   { te::Renderer::set_enabled(static_cast<te::Renderer*>(renderer), shown); });
    if (te::Object::op_Implicit(scaffold))
        osk::CallVirtual<&BehaviourBase::SetActive>(static_cast<BehaviourBase*>(scaffold.Get()), !shown);
}

// Zero is handled before the placement test, so the scaffold view is set up outside the areas too.
// A value in between only moves the scaffold and leaves the renderers on or off as they were; 1 or
// more counts as finished.
void ConstructionDisplay::SetProgress(float value)
{
    if (checkPlacement)
        progress = value;
    if (value == 0.0f)
    {
        ShowStructure(false);
        return;
    }
    if (checkPlacement)
    {
        if (!placementValid)
            return;
        shownProgress = value;
    }
    if (value < 1.0f)
    {
        if (te::Object::op_Implicit(scaffold))
            scaffold->SetProgress(value);
        return;
    }
    ShowStructure(true);
}

void ConstructionDisplay::SetRendererLayer(int32_t layer)
{
    if (te::Object::op_Implicit(scaffold))
        scaffold->SetLayer(layer);
    // The layer belongs to the game object, not to the renderer, so each renderer's object is
    // moved.
    ForEachElement(
        structureRenderers, [layer](osk::Object* renderer)
        { te::GameObject::set_layer(te::Component::get_gameObject(static_cast<te::Renderer*>(renderer)), layer); });
}

void ConstructionDisplay::SetIconActive(bool active)
{
    if (te::Object::op_Implicit(minimapIcon))
        te::GameObject::SetActive(te::Component::get_gameObject(minimapIcon), active);
}

void ConstructionDisplay::SetPlacementValid(bool valid)
{
    // Set before the replay below, because SetProgress turns back while this is false. Example:
    // SetProgress(0.4) outside stores progress 0.4 and leaves shownProgress at 0; once inside, the
    // two differ, so 0.4 goes to the scaffold and shownProgress catches up.
    placementValid = valid;
    if (te::Object::op_Implicit(placementCollider))
        te::Collider::set_enabled(placementCollider, valid);
    const int32_t layer = valid ? kShownLayer : kHiddenLayer;
    if (valid)
    {
        if (shownProgress != progress)
        {
            SetProgress(progress);
            SetIconActive(true);
        }
        SetRendererLayer(layer);
    }
    else if (shownProgress == 0.0f)
    {
        // Only a structure that has shown no progress is hidden. One already under construction
        // keeps its layer and icon outside the areas, while its collider and extra objects still
        // change.
        SetRendererLayer(layer);
        SetIconActive(false);
    }
    ForEachElement(extraObjects, [layer](osk::Object* object)
                   { te::GameObject::set_layer(static_cast<te::GameObject*>(object), layer); });
}

void ConstructionDisplay::OnStructureDestroyed()
{
    if (te::Object::op_Implicit(destructionPart))
        osk::CallVirtual<&AnimatedPart::Activate>(destructionPart.Get());
}

void ConstructionDisplay::HideMinimapIcon()
{
    if (!te::Object::op_Implicit(minimapIcon))
        return;
    // The reference is kept, so ShowPreview can put the same icon back on the minimap.
    minimapIcon->SetParent(nullptr);
    SetIconActive(false);
}

bool ConstructionDisplay::IsPlacementValid()
{
    return placementValid;
}

// Changes the flag alone, not the collider, layers or icon. With checkPlacement on, a flag that
// disagrees with the area test is corrected by the next poll that runs the test, through
// SetPlacementValid.
void ConstructionDisplay::SetPlacementValidFlag(bool value)
{
    placementValid = value;
}

OSK_DEFINE_CLASS(ConstructionDisplay, kGameImageName, kGameNamespace)
{
    OSK_FIELD(scaffold);
    OSK_FIELD(destructionPart);
    OSK_FIELD(structureRenderers, osk::kNotSerialized, osk::TypeIs(&RendererArrayClass));
    OSK_FIELD(extraObjects, osk::TypeIs(&GameObjectArrayClass));
    OSK_FIELD(checkPlacement);
    OSK_FIELD(placementCollider);
    OSK_FIELD(minimapIconPrefab);
    OSK_FIELD(minimap, osk::kNotSerialized);
    OSK_FIELD(minimapIcon, osk::kNotSerialized);
    OSK_FIELD(shownProgress, osk::kNotSerialized);
    OSK_FIELD(progress, osk::kNotSerialized);
    OSK_FIELD(placementValid, osk::kNotSerialized);
    OSK_FIELD(areaSet, osk::kNotSerialized);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_MESSAGE(Awake);
    OSK_MESSAGE(Start);
    OSK_MESSAGE(OnEnable);
    OSK_MESSAGE(Update);
    OSK_METHOD(CollectRenderers);
    OSK_METHOD(CreateMinimapIcon);
    OSK_METHOD(ShowPreview);
    OSK_METHOD(PollPlacement);
    OSK_METHOD(GetAreaSet);
    OSK_METHOD(SetProgress, "progress");
    OSK_METHOD(SetPlacementValid, "valid");
    OSK_METHOD(OnStructureDestroyed);
    OSK_METHOD(HideMinimapIcon);
    OSK_METHOD(IsPlacementValid);
    OSK_METHOD(SetPlacementValidFlag, "value");
}
} // namespace Game
