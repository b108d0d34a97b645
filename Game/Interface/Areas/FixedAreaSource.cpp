/*
 * Offers its object's position and a set radius as an area. Start looks for the scene's AreaSet
 * once and registers; from then on the set asks for the values through IAreaSource.
 */
#include "Game/Interface/Areas/FixedAreaSource.h"
#include "Game/Interface/Areas/AreaSet.h"
#include "Game/Units/Common/GameImage.h"
#include "ScriptApi/CoreModule/Gizmos.h"

namespace Game
{
void FixedAreaSource::Ctor()
{
    BehaviourBase::Ctor();
    radius = 1.0f;
}

TevraEngine::Vector3 FixedAreaSource::GetCentre()
{
    // Read from the object on each call, so moving the object moves the area too.
    return GetPosition();
}

float FixedAreaSource::GetRadius()
{
    return radius;
}

void FixedAreaSource::Register()
{
    // The struct does not derive from IAreaSource in C++, hence the cast; the Implements entry in
    // the class definition below declares the interface.
    if (AreaSet* set = AreaSet::Find())
        set->AddSource(reinterpret_cast<IAreaSource*>(this));
}

void FixedAreaSource::DrawGizmos()
{
    TevraEngine::Gizmos::set_color(TevraEngine::Color{1.0f, 0.92156863f, 0.015686275f, 1.0f});
    TevraEngine::Gizmos::DrawWireSphere(GetPosition(), radius);
}

void FixedAreaSource::Start()
{
    Register();
}

void FixedAreaSource::OnDrawGizmos()
{
    DrawGizmos();
}

OSK_DEFINE_CLASS(FixedAreaSource, kGameImageName, kGameNamespace)
{
    d.Implements<IAreaSource>();
    OSK_FIELD(radius);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_METHOD(GetCentre, osk::kVirtual);
    OSK_METHOD(GetRadius, osk::kVirtual);
    OSK_METHOD(Register);
    OSK_METHOD(DrawGizmos);
    OSK_MESSAGE(Start);
    OSK_MESSAGE(OnDrawGizmos);
}
} // namespace Game
