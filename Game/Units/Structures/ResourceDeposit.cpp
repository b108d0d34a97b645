/*
 * Counts what has been mined from a deposit and turns the rest into the fill of a row of bars.
 * Mine and Start go through Refresh, which draws at once only when depletion is always visible;
 * otherwise Update leads to UpdateSeen, which draws the true or the full level depending on the
 * revealed areas. Both paths end in ShowFill. NextMiningPoint keeps its own turn counter,
 * independent of the amount mined. A comparer for sorting components by distance is defined here
 * as well.
 */
#include "Game/Units/Structures/ResourceDeposit.h"
#include "Game/Battle/Commanders/TaggedLookup.h"
#include "Game/Interface/Widgets/UiFillBar.h"
#include "Game/Units/Common/GameImage.h"
#include "ScriptApi/CoreModule/Component.h"
#include "ScriptApi/CoreModule/Gizmos.h"
#include "ScriptApi/CoreModule/Mathf.h"
#include "ScriptApi/CoreModule/Object.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace Game
{
namespace te = TevraEngine;

namespace
{
constexpr int32_t kSeenCheckEvery = 10;

osk::Class* FillArrayClass()
{
    return osk::GetArrayClass(UiFillBar::GetClass(), 1);
}

osk::Class* TransformArrayClass()
{
    return osk::GetArrayClass(te::Transform::GetClass(), 1);
}
} // namespace

void ResourceDeposit::Ctor()
{
    BehaviourBase::Ctor();
    hideDepletionWhileUnseen = true;
}

osk::Array* ResourceDeposit::FindAll()
{
    return FindAllOfClass(GetClass());
}

int32_t ResourceDeposit::GetMined()
{
    return mined;
}

void ResourceDeposit::SetMined(int32_t value)
{
    mined = value;
}

int32_t ResourceDeposit::GetRemaining()
{
    return capacity - mined;
}

// With capacity 200 and 50 mined the result is 0.75; with 250 mined the quotient gives -0.25,
// which is clamped to 0. The capacity check also keeps the division away from zero.
float ResourceDeposit::GetFullness()
{
    if (capacity <= 0)
        return 0.0f;
    return te::Mathf::Clamp01(1.0f - static_cast<float>(mined) / static_cast<float>(capacity));
}

// The amount is added without a limit, so mined can pass the capacity; a caller that must not take
// more than is left has to ask GetRemaining first.
void ResourceDeposit::Mine(int32_t amount)
{
    mined += amount;
    Refresh();
}

te::Vector3 ResourceDeposit::NextMiningPoint()
{
    const int64_t count = miningPoints != nullptr ? static_cast<int64_t>(miningPoints->length) : 0;
    if (count == 0)
        return GetPosition();
    // With three points the turns run 0, 1, 2, 0. Reading the counter as unsigned keeps the index
    // inside the array even when the counter is negative.
    const int64_t index = static_cast<int64_t>(static_cast<uint32_t>(nextPoint)) % count;
    // Advanced before the point is checked, so a missing point costs one turn, answered with the
    // deposit's own position, and does not block the ones after it.
    ++nextPoint;
    auto* point = static_cast<te::Transform*>(osk::ArrayElements<osk::Object*>(miningPoints)[index]);
    return te::Object::op_Implicit(point) ? te::Transform::get_position(point) : GetPosition();
}

void ResourceDeposit::DrawGizmos()
{
    te::Gizmos::set_color(te::Color::get_yellow());
    for (uint64_t i = 0; miningPoints != nullptr && i < miningPoints->length; ++i)
    {
        auto* point = static_cast<te::Transform*>(osk::ArrayElements<osk::Object*>(miningPoints)[i]);
        if (te::Object::op_Implicit(point))
            te::Gizmos::DrawSphere(te::Transform::get_position(point), 0.5f);
    }
}

void ResourceDeposit::OnDrawGizmos()
{
    DrawGizmos();
}

// The area set is looked up again whenever the cached one is no longer live.
AreaSet* ResourceDeposit::GetAreas()
{
    if (!te::Object::op_Implicit(areas))
        areas = AreaSet::Find();
    return areas;
}

void ResourceDeposit::Start()
{
    Refresh();
}

void ResourceDeposit::Update()
{
    UpdateSeen();
}

// Does nothing while depletion is hidden, since drawing here would reveal mining in an unseen
// area; the next check in UpdateSeen brings the bars up to date.
void ResourceDeposit::Refresh()
{
    if (!hideDepletionWhileUnseen)
        ShowFill(GetFullness());
}

void ResourceDeposit::UpdateSeen()
{
    if (!TickEvery(kSeenCheckEvery) || !hideDepletionWhileUnseen)
        return;
    AreaSet* set = GetAreas();
    // Without an area set the deposit counts as unseen and shows itself full.
    const bool seen = set != nullptr && set->IsInsideAny(GetPosition());
    ShowFill(seen ? GetFullness() : 1.0f);
}

// Each element covers an equal share of 0..1. With four elements and x = 0.6 the share is 0.25:
// the first two are full, the third gets (0.6 - 0.5) / 0.25 = 0.4 and the last stays empty.
void ResourceDeposit::ShowFill(float x)
{
    for (int64_t i = 0; fillElements != nullptr && i < static_cast<int64_t>(fillElements->length); ++i)
    {
        const float share = 1.0f / static_cast<float>(fillElements->length);
        auto* element = static_cast<UiFillBar*>(osk::ArrayElements<osk::Object*>(fillElements)[i]);
        if (te::Object::op_Implicit(element))
            element->SetFill(te::Mathf::Clamp01((x - static_cast<float>(i) * share) / share));
    }
}

osk::Class* ResourceDeposit::ArrayClass()
{
    return osk::GetArrayClass(GetClass(), 1);
}

DistanceComparer* DistanceComparer::New(te::Vector3 at)
{
    auto* comparer = static_cast<DistanceComparer*>(osk::AllocateObject(GetClass()));
    comparer->point = at;
    return comparer;
}

// Squared distances sort in the same order as real ones and spare the square roots; equal
// distances compare as 0.
int32_t DistanceComparer::Compare(te::Component* a, te::Component* b)
{
    const te::Vector3 pa = te::Transform::get_position(te::Component::get_transform(a));
    const te::Vector3 pb = te::Transform::get_position(te::Component::get_transform(b));
    const float da = te::Vector3::op_Subtraction(pa, point).get_sqrMagnitude();
    const float db = te::Vector3::op_Subtraction(pb, point).get_sqrMagnitude();
    return da < db ? -1 : (da > db ? 1 : 0);
}

OSK_DEFINE_CLASS(ResourceDeposit, kGameImageName, kGameNamespace)
{
    OSK_FIELD(capacity);
    OSK_FIELD(fillElements, osk::TypeIs(&FillArrayClass));
    OSK_FIELD(miningPoints, osk::TypeIs(&TransformArrayClass));
    OSK_FIELD(mined);
    OSK_FIELD(hideDepletionWhileUnseen);
    OSK_FIELD(areas, osk::kNotSerialized);
    OSK_FIELD(nextPoint, osk::kNotSerialized);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_METHOD(FindAll, osk::TypeIs(&ResourceDeposit::ArrayClass));
    OSK_METHOD(GetMined);
    OSK_METHOD(SetMined, "value");
    OSK_METHOD(GetRemaining);
    OSK_METHOD(GetFullness);
    OSK_METHOD(Mine, "amount");
    OSK_METHOD(NextMiningPoint);
    OSK_METHOD(GetAreas);
    OSK_METHOD(DrawGizmos);
    OSK_MESSAGE(OnDrawGizmos);
    OSK_MESSAGE(Start);
    OSK_MESSAGE(Update);
    OSK_METHOD(Refresh);
    OSK_METHOD(UpdateSeen);
    OSK_METHOD(ShowFill, "x");
}

OSK_DEFINE_CLASS(DistanceComparer, kGameImageName, kGameNamespace)
{
    OSK_FIELD(point);
    OSK_METHOD(New, "point");
    OSK_METHOD(Compare, "a", "b");
}
} // namespace Game
