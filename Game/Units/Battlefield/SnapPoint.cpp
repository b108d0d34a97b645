/*
 * Pulls a requested point towards nearby units or control areas and remembers the outcome in
 * point. Start looks up the team and the control areas once; Snap then reads the team's current
 * unit list at each call, so units may come and go while the areas stay those found at start.
 * Before Initialise has run both are null and Snap returns its argument.
 */
#include "Game/Units/Battlefield/SnapPoint.h"
#include "Game/Units/Mechs/CombatUnit.h"
#include "Game/Units/Battlefield/ControlArea.h"
#include "Game/Units/Common/GameImage.h"
#include "Platform/ScriptRuntime/Collections.h"
#include "ScriptApi/CoreModule/Object.h"

namespace Game
{
namespace te = TevraEngine;

namespace
{
osk::Class* AreaArrayClass()
{
    return osk::GetArrayClass(ControlArea::GetClass(), 1);
}

bool Within(te::Vector3 a, te::Vector3 b, float radius)
{
    // Squares are compared, which spares the root, and the limit is exclusive: with radius 50 an
    // offset of (30, 0, 40) gives 2500, which is not below 2500 and so is outside. Height counts
    // too.
    return te::Vector3::op_Subtraction(a, b).get_sqrMagnitude() < radius * radius;
}
} // namespace

void SnapPoint::Ctor()
{
    te::ScriptBehaviour::Ctor(this);
    radius = 50.0f;
}

te::Vector3 SnapPoint::GetPoint()
{
    return point;
}

void SnapPoint::SetPoint(te::Vector3 value)
{
    point = value;
}

void SnapPoint::Initialise()
{
    team = teamTag != nullptr ? TeamInfo::FindByTag(teamTag) : nullptr;
    anchors = ControlArea::FindAll();
}

void SnapPoint::Start()
{
    Initialise();
}

te::Vector3 SnapPoint::Snap(te::Vector3 p)
{
    // Stored first, so the plain return at the end leaves point equal to p.
    point = p;
    if (te::Object::op_Implicit(team) && team->units != nullptr)
    {
        te::Vector3 sum{0.0f, 0.0f, 0.0f};
        int32_t count = 0;
        for (int32_t i = 0; i < team->units->size; ++i)
        {
            CombatUnit* unit = *static_cast<CombatUnit**>(osk::ListElementAddress(team->units, i));
            if (!te::Object::op_Implicit(unit) || unit->kind != 2)
                continue;
            const te::Vector3 position = unit->GetPosition();
            if (!Within(position, p, radius))
                continue;
            sum = te::Vector3::op_Addition(sum, position);
            ++count;
        }
        if (count > 0)
        {
            // Units at x 10 and x 30, both in reach, give x 20.
            point = te::Vector3::op_Division(sum, static_cast<float>(count));
            return point;
        }
    }
    for (int64_t i = 0; anchors != nullptr && i < static_cast<int64_t>(anchors->length); ++i)
    {
        ControlArea* area = osk::ArrayElements<ControlArea*>(anchors)[i];
        if (!te::Object::op_Implicit(area))
            continue;
        const te::Vector3 position = area->GetPosition();
        // Array order decides, not distance: an area 40 away wins over one 10 away that comes
        // later.
        if (Within(position, p, radius))
        {
            point = position;
            return point;
        }
    }
    return p;
}

OSK_DEFINE_CLASS(SnapPoint, kGameImageName, kGameNamespace)
{
    OSK_FIELD(teamTag);
    OSK_FIELD(radius);
    OSK_FIELD(point);
    OSK_FIELD(anchors, osk::kNotSerialized, osk::TypeIs(&AreaArrayClass));
    OSK_FIELD(team, osk::kNotSerialized);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_METHOD(GetPoint);
    OSK_METHOD(SetPoint, "value");
    OSK_METHOD(Initialise);
    OSK_METHOD(Snap, "p");
    OSK_MESSAGE(Start);
}
} // namespace Game
