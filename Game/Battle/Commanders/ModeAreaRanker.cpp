/*
 * Compares areas by whichever order mode selects at the time of the call. Construction prepares
 * two lookups, the inherited path table and an index from area to resource deposit; neither is
 * refreshed later, while ownership is asked for again in the comparisons. Since Compare reads mode
 * and mainArea on each call, both must stay unchanged during a sort, or its results would
 * contradict each other.
 */
#include "Game/Battle/Commanders/ModeAreaRanker.h"
#include <sstream>
#include "Game/Units/Common/GameImage.h"
#include "Game/Units/Structures/ResourceDeposit.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/Object.h"

namespace Game
{
namespace te = TevraEngine;

namespace
{
osk::Class* PointArrayClass()
{
    return osk::GetArrayClass(ResourceDeposit::GetClass(), 1);
}

osk::Class* IndexClass()
{
    return osk::GetDictionaryClass(ControlArea::GetClass(), ResourceDeposit::GetClass());
}

std::string NameOf(te::Object* object)
{
    // A missing object must not be asked for its name, so it gets a placeholder.
    return te::Object::op_Implicit(object) ? osk::ToUtf8(te::Object::get_name(object)) : "(none)";
}
} // namespace

void ModeAreaRanker::Ctor(TeamInfo* rankingSide, osk::ListObject* areas, osk::Array* resourcePoints)
{
    PathAreaRanker::Ctor(rankingSide, areas);
    mode = 0;
    resourceIndex = osk::NewDictionary(IndexClass());
    // A null array counts as empty: the index then exists but holds nothing, and mode 2 ranks no
    // area as having a resource.
    for (uint64_t i = 0; resourcePoints != nullptr && i < resourcePoints->length; ++i)
    {
        ResourceDeposit* point = osk::ArrayElements<ResourceDeposit*>(resourcePoints)[i];
        if (!te::Object::op_Implicit(point))
            continue;
        ControlArea* nearest = NearestArea(areas, point->GetPosition());
        // The lookup before the insert keeps the first deposit. If two deposits are both nearest
        // to the same area, the second is dropped rather than credited to the next nearest area.
        if (nearest != nullptr && osk::DictionaryFind(resourceIndex, &nearest) == nullptr)
            osk::DictionarySet(resourceIndex, &nearest, &point, false);
    }
}

ModeAreaRanker* ModeAreaRanker::New(TeamInfo* rankingSide, osk::ListObject* areas, osk::Array* resourcePoints)
{
    auto* ranker = static_cast<ModeAreaRanker*>(osk::AllocateObject(GetClass()));
    ranker->Ctor(rankingSide, areas, resourcePoints);
    return ranker;
}

int32_t ModeAreaRanker::Compare(ControlArea* a, ControlArea* b)
{
    if (mainArea == nullptr)
        return 0;
    // Mode 1 passes false, so enemy areas are ranked by their total number of build sites, not by
    // whether those sites are occupied.
    switch (mode)
    {
        case 1: return AttackOrder(a, b, false);
        case 2: return ResourceOrder(a, b);
        default: return HoldOrder(a, b);
    }
}

bool ModeAreaRanker::HasResource(ControlArea* area)
{
    return resourceIndex != nullptr && osk::DictionaryFind(resourceIndex, &area) != nullptr;
}

int32_t ModeAreaRanker::ResourceOrder(ControlArea* a, ControlArea* b)
{
    // The preferences between pairs of areas go round in circles, so they are kept in one line:
    // non-own areas with a resource point, own areas, then the remaining non-own areas.
    auto group = [this](ControlArea* area) { return Standing(area) == 0 ? 1 : (HasResource(area) ? 0 : 2); };
    const int32_t groupA = group(a);
    const int32_t groupB = group(b);
    // An enemy area with a deposit (0) comes before an own area (1), and that before a neutral
    // area without one (2), whatever their distances.
    if (groupA != groupB)
        return groupA < groupB ? -1 : 1;
    // Own areas tie with each other here, unlike in the hold order, which separates them by
    // occupied sites and distance.
    if (groupA == 1)
        return 0;
    // Neutral (2) before enemy (1).
    const int32_t byOwner = Ascending(static_cast<float>(Standing(b)), static_cast<float>(Standing(a)));
    // Areas without a deposit stop at ownership, so two enemy ones tie however far apart they lie.
    // Only areas with a deposit and the same standing go on to the distance.
    if (byOwner != 0 || groupA == 2)
        return byOwner;
    return Ascending(Distance(a), Distance(b));
}

void ModeAreaRanker::PrintDistances(ControlArea* area)
{
    // The find returns the address of the stored row pointer, hence the double indirection and the
    // two null tests below.
    auto* row =
        pathTable != nullptr ? static_cast<osk::DictionaryObject**>(osk::DictionaryFind(pathTable, &area)) : nullptr;
    if (row == nullptr || *row == nullptr)
    {
        te::Debug::Log(osk::NewString("No distances are measured from " + NameOf(area)));
        return;
    }
    osk::DictionaryObject* distances = *row;
    // The entries in the order they were added (nothing is ever removed from a row).
    for (int32_t i = 0; i < distances->count; ++i)
    {
        auto* to = osk::ArrayElements<ControlArea*>(distances->keys)[i];
        // Keys and values are parallel arrays, so one index serves both. The row also holds the
        // starting area itself, and an area without a complete path carries infinity.
        const float length = osk::ArrayElements<float>(distances->values)[i];
        std::ostringstream line;
        line << NameOf(to) << kDistanceSeparator << length;
        te::Debug::Log(osk::NewString(line.str()));
    }
}

ControlArea* ModeAreaRanker::NearestArea(osk::ListObject* areas, te::Vector3 point)
{
    ControlArea* best = nullptr;
    float bestDistance = 0.0f;
    for (int32_t i = 0; areas != nullptr && i < areas->size; ++i)
    {
        ControlArea* area = *static_cast<ControlArea**>(osk::ListElementAddress(areas, i));
        if (!te::Object::op_Implicit(area))
            continue;
        const float distance = te::Vector3::Distance(area->GetPosition(), point);
        // The null test accepts the first usable area at any distance, so the initial 0 in
        // bestDistance is never compared. The strict comparison then keeps the earlier of two
        // equally near areas.
        if (best == nullptr || distance < bestDistance)
        {
            best = area;
            bestDistance = distance;
        }
    }
    return best;
}

OSK_DEFINE_CLASS(ModeAreaRanker, kGameImageName, kGameNamespace)
{
    OSK_FIELD(mode);
    OSK_FIELD(resourceIndex, osk::kPrivate, osk::TypeIs(&IndexClass));
    OSK_METHOD_NAMED(".ctor", Ctor, "side", osk::Param("areas", &ControlAreaRanker::AreaListClass),
                     osk::Param("resourcePoints", &PointArrayClass));
    OSK_METHOD(New, "side", osk::Param("areas", &ControlAreaRanker::AreaListClass),
               osk::Param("resourcePoints", &PointArrayClass));
    OSK_METHOD(Compare, "a", "b", osk::kVirtual);
    OSK_METHOD(ResourceOrder, "a", "b");
    OSK_METHOD(HasResource, "area");
    OSK_METHOD(PrintDistances, "area");
    OSK_METHOD(NearestArea, osk::Param("areas", &ControlAreaRanker::AreaListClass), "point");
}
} // namespace Game
