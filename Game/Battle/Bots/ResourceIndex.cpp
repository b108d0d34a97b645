/*
 * Pairs deposits with their closest control areas and answers questions about one side's deposits
 * from that pairing. FillResourceIndex has to write the dictionary before IndexedArea or
 * MeanRemaining can find anything in it; the caller holds the dictionary, as no state is kept
 * here. CanTakeCollector works without the index, from an area, the collectors standing in it and
 * a fullness the caller supplies.
 */
#include "Game/Battle/Bots/ResourceIndex.h"
#include "Game/Battle/Bots/SiteReservations.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "ScriptApi/CoreModule/Component.h"
#include "ScriptApi/CoreModule/Object.h"

namespace Game
{
namespace te = TevraEngine;

osk::Class* ResourceIndexClass()
{
    return osk::GetDictionaryClass(ResourceDeposit::GetClass(), ControlArea::GetClass());
}

osk::DictionaryObject* NewResourceIndex()
{
    return osk::NewDictionary(ResourceIndexClass());
}

void FillResourceIndex(osk::DictionaryObject* index, ObjectSpan<ResourceDeposit> deposits,
                       ObjectSpan<ControlArea> areas)
{
    for (int64_t i = 0; index != nullptr && i < deposits.count; ++i)
    {
        ResourceDeposit* deposit = deposits.items[i];
        if (!te::Object::op_Implicit(deposit))
            continue;
        const te::Vector3 at = deposit->GetPosition();
        ControlArea* nearest = nullptr;
        float best = 0.0f;
        for (int64_t j = 0; j < areas.count; ++j)
        {
            ControlArea* area = areas.items[j];
            if (!te::Object::op_Implicit(area))
                continue;
            const float d = te::Vector3::Distance(area->GetPosition(), at);
            // The null test lets the first present area in whatever its distance, since best means
            // nothing until then. Distances of 12, 8 and 8 pick the second area.
            if (nearest == nullptr || d < best)
            {
                nearest = area;
                best = d;
            }
        }
        if (nearest != nullptr)
            osk::DictionarySet(index, &deposit, &nearest, false);
    }
}

ControlArea* IndexedArea(osk::DictionaryObject* index, ResourceDeposit* deposit)
{
    if (index == nullptr || deposit == nullptr)
        return nullptr;
    void* found = osk::DictionaryFind(index, &deposit);
    return found != nullptr ? *static_cast<ControlArea**>(found) : nullptr;
}

bool IsOwnArea(ControlArea* area, osk::String* tag)
{
    return te::Object::op_Implicit(area) && tag != nullptr && osk::StringEquals(te::Component::get_tag(area), tag);
}

// A deposit without an entry yields a null area, fails IsOwnArea and stays out of both sum and
// count. Own deposits at 0.8 and 0.4 give 0.6.
float MeanRemaining(osk::DictionaryObject* index, ObjectSpan<ResourceDeposit> deposits, osk::String* tag)
{
    float sum = 0.0f;
    int32_t count = 0;
    for (int64_t i = 0; i < deposits.count; ++i)
    {
        ResourceDeposit* deposit = deposits.items[i];
        if (!te::Object::op_Implicit(deposit) || !IsOwnArea(IndexedArea(index, deposit), tag))
            continue;
        sum += deposit->GetFullness();
        ++count;
    }
    return count > 0 ? sum / static_cast<float>(count) : 0.0f;
}

bool CanTakeCollector(ControlArea* area, TunedBehaviour* collector, float fullness, int32_t perPoint)
{
    if (!te::Object::op_Implicit(area))
        return false;
    const int32_t standing = SiteReservations::CountProduct(area, collector);
    // With fullness 0.5 and perPoint 4 the room is 2, so one standing collector allows another and
    // two do not. Purchases still under way are not in the count, which sees occupied sites only.
    const float room = standing < area->structureLimit ? fullness * static_cast<float>(perPoint) : 0.0f;
    return room > static_cast<float>(standing);
}
} // namespace Game
