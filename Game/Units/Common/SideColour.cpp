/*
 * Keeps a renderer's material in the colour of the side whose tag the object carries. OnEnable and
 * Update both run Tint, which leaves early while the remembered side still fits, so the colour is
 * written only after a side has been looked up anew.
 */
#include "Game/Units/Common/SideColour.h"
#include "Game/Units/Common/GameImage.h"
#include "Game/Units/Common/SceneLookups.h"
#include "Game/Units/Common/TintMaterial.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "ScriptApi/CoreModule/Component.h"
#include "ScriptApi/CoreModule/Object.h"

namespace Game
{
namespace te = TevraEngine;

void SideColour::Tint()
{
    if (!te::Object::op_Implicit(targetRenderer.Get()))
        targetRenderer = te::Component::GetComponent<te::Renderer>(this);
    if (!te::Object::op_Implicit(targetRenderer.Get()))
        return;
    osk::String* tag = TagOrNull(this);
    if (tag == nullptr)
        return;
    // A destroyed side fails the first test and is looked up again, even if the tag is unchanged.
    if (te::Object::op_Implicit(side) && osk::StringEquals(te::Component::get_tag(side), tag))
        return;
    // While no side bears the tag this search is repeated on each call, and side and tint stay as
    // they were.
    TeamInfo* found = FindByTag<TeamInfo>(tag);
    if (!te::Object::op_Implicit(found))
        return;
    side = found;
    if (!te::Object::op_Implicit(material.Get()))
        material = OwnMaterial(targetRenderer, this);
    SetTint(material, side->colour);
}

void SideColour::OnEnable()
{
    Tint();
}

void SideColour::Update()
{
    Tint();
}

OSK_DEFINE_CLASS(SideColour, kGameImageName, kGameNamespace)
{
    OSK_FIELD(targetRenderer);
    OSK_FIELD(side, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(material, osk::kPrivate, osk::kNotSerialized);
    OSK_METHOD(Tint);
    OSK_MESSAGE(OnEnable);
    OSK_MESSAGE(Update);
}
} // namespace Game
