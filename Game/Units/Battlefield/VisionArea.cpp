/*
 * Turns the owner changes of a control area into membership of the scene's AreaSet. The decision
 * rests on comparing the new owner's tag with this object's tag, and there is no per-frame work:
 * the centre is read from the transform when asked for.
 */
#include "Game/Units/Battlefield/VisionArea.h"
#include "Game/Battle/Commanders/TeamInfo.h"
#include "Game/Units/Battlefield/ControlArea.h"
#include "Game/Units/Common/GameImage.h"
#include "Game/Units/Battlefield/RevealedAreaTest.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "ScriptApi/CoreModule/Component.h"
#include "ScriptApi/CoreModule/Gizmos.h"
#include "ScriptApi/CoreModule/Object.h"

namespace Game
{
namespace te = TevraEngine;

void VisionArea::Ctor()
{
    BehaviourBase::Ctor();
}

void VisionArea::OnOwnerChanged(ControlArea*, TeamInfo* newOwner)
{
    AreaSet* set = CachedAreaSet(areaSet);
    if (set == nullptr)
        return;
    IAreaSource* self = reinterpret_cast<IAreaSource*>(this);
    // A null or destroyed owner fails the first test, so its tag is not read and the area leaves
    // the set.
    if (te::Object::op_Implicit(newOwner) &&
        osk::StringEquals(te::Component::get_tag(newOwner), te::Component::get_tag(this)))
    {
        // One entry per area however often its side takes it again.
        set->RemoveSource(self);
        set->AddSource(self);
        set->MarkDirty();
    }
    else
    {
        // This branch also runs when the area passes between two other sides, so the source may
        // not be in the set at this point.
        set->RemoveSource(self);
    }
}

te::Vector3 VisionArea::GetCentre()
{
    return GetPosition();
}

float VisionArea::GetRadius()
{
    return radius;
}

void VisionArea::DrawGizmos()
{
    // Yellow: 235/255 gives the green part and 4/255 the blue.
    te::Gizmos::set_color(te::Color{1.0f, 0.92156863f, 0.015686275f, 1.0f});
    te::Gizmos::DrawWireSphere(GetPosition(), radius);
}

void VisionArea::OnDrawGizmos()
{
    DrawGizmos();
}

OSK_DEFINE_CLASS(VisionArea, kGameImageName, kGameNamespace)
{
    d.Implements<IAreaSource>();
    d.Implements<IControlAreaListener>();
    OSK_FIELD(radius);
    OSK_FIELD(areaSet, osk::kPrivate, osk::kNotSerialized);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_METHOD(OnOwnerChanged, osk::kVirtual, "area", "newOwner");
    OSK_METHOD(GetCentre, osk::kVirtual);
    OSK_METHOD(GetRadius, osk::kVirtual);
    OSK_METHOD(DrawGizmos);
    OSK_MESSAGE(OnDrawGizmos);
}
} // namespace Game
