/*
 * Keeps a group's membership, measures its state and turns both into orders. Add and Remove tie
 * each member to the group through SetGroup and the Lost event, so a lost unit leaves the list by
 * itself. Update first refreshes the stored centre and then calls GiveOrders, which weighs the
 * group's mean health, rating and facing against the enemies near each member. The target set by
 * the commander matters twice: the group's shared enemy is sought around it, and members without
 * an enemy take formation places around it.
 */
#include "Game/Battle/Commanders/BattleGroup.h"
#include <algorithm>
#include "Game/Battle/Commanders/NavUtility.h"
#include "Game/Units/Orders/EnemyList.h"
#include "Game/Units/Common/GameImage.h"
#include "Game/Units/Mechs/Mech.h"

namespace Game
{
namespace te = TevraEngine;
using te::Vector3;

namespace
{
osk::Class* MemberListClass()
{
    return osk::GetListClass(UnitAI::GetClass());
}

osk::Class* FormationClass()
{
    return osk::GetArrayClass(te::Vector3::GetClass(), 1);
}

Vector3 Add3(Vector3 a, Vector3 b)
{
    return Vector3{a.x + b.x, a.y + b.y, a.z + b.z};
}

Vector3 Scale3(Vector3 v, float s)
{
    return Vector3{v.x * s, v.y * s, v.z * s};
}

// Prefers the position of the unit the member controls and uses the member's own only when it has
// no unit. The centre, both fractions and the orders measure from here, so they agree on where a
// member stands.
Vector3 MemberPosition(UnitAI* member)
{
    Mech* unit = member->GetUnit();
    return unit != nullptr ? unit->GetPosition() : member->GetPosition();
}
} // namespace

void BattleGroup::Ctor(TeamInfo* groupSide, int32_t groupCapacity, float near, float search)
{
    side = groupSide;
    capacity = groupCapacity;
    nearRadius = near;
    searchRadius = search;
    formation = osk::NewArray(te::Vector3::GetClass(), kFormationPlaces);
    // The order matters, as GiveOrders picks places by member index: the first four lie straight
    // ahead, right, behind and left, the last four on the diagonals. Scaled by kFormationSpread,
    // the first lie 3 from the target and the diagonal ones about 4.24.
    const Vector3 places[kFormationPlaces] = {
        {0.0f, 0.0f, 1.0f},  {1.0f, 0.0f, 0.0f},  {0.0f, 0.0f, -1.0f}, {-1.0f, 0.0f, 0.0f},
        {-1.0f, 0.0f, 1.0f}, {1.0f, 0.0f, 1.0f},  {1.0f, 0.0f, -1.0f}, {-1.0f, 0.0f, -1.0f},
    };
    std::copy(std::begin(places), std::end(places), osk::ArrayElements<Vector3>(formation.Get()));
    members = osk::NewList(MemberListClass());
    orderTask = TimedTask::New(kOrderPriority, kOrderSeconds);
    target = Vector3{};
    centre = Vector3{};
}

BattleGroup* BattleGroup::New(TeamInfo* groupSide, int32_t groupCapacity, float near, float search)
{
    auto* group = static_cast<BattleGroup*>(osk::AllocateObject(GetClass()));
    group->Ctor(groupSide, groupCapacity, near, search);
    return group;
}

Vector3 BattleGroup::GetTarget()
{
    return target;
}

void BattleGroup::SetTarget(Vector3 value)
{
    target = value;
}

Vector3 BattleGroup::GetCentre()
{
    return centre;
}

void BattleGroup::SetCentre(Vector3 value)
{
    centre = value;
}

osk::ListObject* BattleGroup::GetMembers()
{
    return members;
}

// Swaps the list only: Lost subscriptions and the members' group stay as they were, unlike with
// Add and Remove.
void BattleGroup::SetMembers(osk::ListObject* value)
{
    members = value;
}

int32_t BattleGroup::GetCapacity()
{
    return capacity;
}

void BattleGroup::SetCapacity(int32_t value)
{
    capacity = value;
}

void BattleGroup::AddCapacity(int32_t amount)
{
    capacity += amount;
}

int32_t BattleGroup::Count()
{
    // A null list counts as empty, and Add makes a new one when needed.
    return members != nullptr ? members->size : 0;
}

int32_t BattleGroup::FreeSlots()
{
    return capacity - Count();
}

UnitAI* BattleGroup::MemberAt(int32_t index)
{
    return *static_cast<UnitAI**>(osk::ListElementAddress(members, index));
}

void BattleGroup::Add(UnitAI* member)
{
    if (member == nullptr)
        return;
    // Lost leads to OnMemberRemoved and so to Remove, which is why the list can shrink while
    // orders are being given.
    member->Lost.Subscribe<&BattleGroup::OnMemberRemoved>(this);
    member->SetGroup(this);
    if (members == nullptr)
        members = osk::NewList(MemberListClass());
    osk::ListAdd(members, &member);
}

// Pass only members of this group: the subscription and the unit's group are cleared before the
// list is searched, whether or not the unit is found there. Later members move up one index and so
// change their formation place.
void BattleGroup::Remove(UnitAI* member)
{
    if (member == nullptr)
        return;
    member->Lost.Unsubscribe<&BattleGroup::OnMemberRemoved>(this);
    member->SetGroup(nullptr);
    for (int32_t i = 0; i < Count(); ++i)
    {
        if (MemberAt(i) == member)
        {
            osk::ListRemoveAt(members, i);
            return;
        }
    }
}

void BattleGroup::OnMemberRemoved(UnitAI* member)
{
    Remove(member);
}

void BattleGroup::AddRange(osk::ListObject* list)
{
    // The size is read again on each pass, so the list must not be this group's own members, which
    // Add would lengthen each time.
    for (int32_t i = 0; list != nullptr && i < list->size; ++i)
        Add(*static_cast<UnitAI**>(osk::ListElementAddress(list, i)));
}

void BattleGroup::RemoveAll()
{
    while (Count() > 0)
    {
        const int32_t before = Count();
        Remove(MemberAt(0));
        // A null entry is not found by Remove: drop it so the loop ends.
        if (Count() == before)
            osk::ListRemoveAt(members, 0);
    }
}

void BattleGroup::UpdateCentre()
{
    const int32_t count = Count();
    Vector3 sum{};
    for (int32_t i = 0; i < count; ++i)
        sum = Add3(sum, MemberPosition(MemberAt(i)));
    // An empty group gets the zero point instead of a division by zero.
    centre = count > 0 ? te::Vector3::op_Division(sum, static_cast<float>(count)) : Vector3{};
}

// Measures against capacity, not the present count, so missing members lower the result: three
// near members of a group of four give 0.75 even if the fourth was never added. The centre is the
// one stored by the last UpdateCentre, and capacity has to be above zero.
float BattleGroup::AssembledFraction()
{
    int32_t near = 0;
    for (int32_t i = 0; i < Count(); ++i)
    {
        if (NavUtility::IsWithinDistance(MemberPosition(MemberAt(i)), centre, nearRadius))
            ++near;
    }
    return static_cast<float>(near) / static_cast<float>(capacity);
}

// Measures against the present count, unlike AssembledFraction, so losses do not keep a group from
// arriving. A member standing on a diagonal formation place counts only if nearRadius reaches
// about 4.24.
float BattleGroup::ArrivedFraction()
{
    const int32_t count = Count();
    if (count == 0)
        return 1.0f;
    int32_t arrived = 0;
    for (int32_t i = 0; i < count; ++i)
    {
        if (NavUtility::IsWithinDistance(MemberPosition(MemberAt(i)), target, nearRadius))
            ++arrived;
    }
    return static_cast<float>(arrived) / static_cast<float>(count);
}

Vector3 BattleGroup::MeanFacing()
{
    Vector3 sum{};
    for (int32_t i = 0; i < Count(); ++i)
    {
        UnitAI* member = MemberAt(i);
        Mech* unit = member->GetUnit();
        // Adding up is enough, since only the direction is kept and the length is normalised away.
        sum = Add3(sum, unit != nullptr ? unit->GetForward() : member->GetForward());
    }
    // Normalising a zero vector gives zero: members facing apart cancel out.
    return te::Vector3::Normalize(sum);
}

float BattleGroup::MeanHealth()
{
    const int32_t count = Count();
    if (count == 0)
        return 0.0f;
    float sum = 0.0f;
    for (int32_t i = 0; i < count; ++i)
        sum += MemberAt(i)->HealthFraction();
    return sum / static_cast<float>(count);
}

// A member without a unit adds nothing to the sum but still counts in the divisor: ratings 4 and 2
// plus one such member give 6 / 3 = 2, or 6 with sumOnly.
float BattleGroup::MeanRating(bool sumOnly)
{
    float sum = 0.0f;
    for (int32_t i = 0; i < Count(); ++i)
    {
        UnitAI* member = MemberAt(i);
        if (Mech* unit = member->GetUnit())
            sum += osk::CallVirtual<&CombatUnit::GetRating>(static_cast<CombatUnit*>(unit));
    }
    return sumOnly ? sum : sum / static_cast<float>(std::max(Count(), 1));
}

CombatUnit* BattleGroup::BestTargetNear(Vector3 point, float radius)
{
    CombatUnit* best = nullptr;
    float bestDistance = 0.0f;
    const int32_t count = EnemyCount(side);
    for (int32_t i = 0; i < count; ++i)
    {
        CombatUnit* enemy = EnemyAt(side, i);
        if (enemy == nullptr)
            continue;
        const Vector3 position = enemy->GetPosition();
        if (!NavUtility::IsWithinDistance(position, point, radius))
            continue;
        // Squared distances sort the same way as the distances themselves, so no square root is
        // needed. Distance only settles ties: priority 5 far off beats priority 3 close by.
        const float distance = Vector3::op_Subtraction(position, point).get_sqrMagnitude();
        if (best == nullptr || enemy->targetPriority > best->targetPriority ||
            (enemy->targetPriority == best->targetPriority && distance < bestDistance))
        {
            best = enemy;
            bestDistance = distance;
        }
    }
    return best;
}

float BattleGroup::EnemyRatingNear(Vector3 point, float radius)
{
    float sum = 0.0f;
    int32_t near = 0;
    const int32_t count = EnemyCount(side);
    for (int32_t i = 0; i < count; ++i)
    {
        CombatUnit* enemy = EnemyAt(side, i);
        if (enemy == nullptr || !NavUtility::IsWithinDistance(enemy->GetPosition(), point, radius))
            continue;
        sum += osk::CallVirtual<&CombatUnit::GetRating>(enemy);
        ++near;
    }
    // The divisor is at least 1, which turns the case of no enemy in range into 0 instead of 0 /
    // 0.
    return sum / static_cast<float>(std::max(near, 1));
}

void BattleGroup::Update(TaskManager* manager)
{
    // Has to come first, as the fall-back point is worked out from the centre.
    UpdateCentre();
    GiveOrders(manager);
}

void BattleGroup::GiveOrders(TaskManager* manager)
{
    if (Count() == 0 || orderTask == nullptr || orderTask->state != TimedTask::kIdle)
        return;
    // Sought around the target point, not the centre, so a group on the march already has its eye
    // on enemies at its destination.
    CombatUnit* groupChoice = BestTargetNear(target, searchRadius);
    // Half the mean, the member itself included: healths of 1.0, 1.0 and 0.2 give a mean of 0.73
    // and a limit of about 0.37, so only the third may fall back. A lone member is held against
    // half its own health and does not fall back.
    const float fallBackHealth = MeanHealth() * 0.5f;
    // A mean is compared with a mean, so numbers do not count: three members rated 2 are not
    // stronger than a single enemy rated 3.
    const float strength = MeanRating(false);
    // When the facings cancel out, MeanFacing is zero and this point is the centre itself.
    const Vector3 behind = Add3(centre, Scale3(MeanFacing(), -kFallBackDistance));
    // Squared to match the squared lengths below. A move order is given only when the member's
    // present destination lies further than nearRadius from the wanted one, so a member already on
    // its way is not ordered again at each pass.
    const float nearSquared = nearRadius * nearRadius;
    // Orders may make members leave (a unit out of play raises Lost): walk a snapshot.
    const int32_t count = Count();
    osk::Array* snapshot = osk::NewArray(UnitAI::GetClass(), count);
    for (int32_t i = 0; i < count; ++i)
        osk::SetArrayElement(snapshot, i, MemberAt(i));
    for (int32_t i = 0; i < count; ++i)
    {
        UnitAI* member = osk::ArrayElements<UnitAI*>(snapshot)[i];
        if (!te::Object::op_Implicit(member))
            continue;
        const Vector3 position = MemberPosition(member);
        CombatUnit* enemy = BestTargetNear(position, searchRadius);
        if (enemy == nullptr)
        {
            enemy = groupChoice;
        }
        else if (strength > EnemyRatingNear(position, searchRadius))
        {
            // With no enemy near the target point, the first member to find one it can take on
            // sets the choice for those after it; members earlier in the list have already had
            // their orders.
            if (groupChoice == nullptr)
                groupChoice = enemy;
        }
        else
        {
            // Enemies around this member are as strong as the group or stronger, so it leaves its
            // own find for the shared choice. If that is still null, it heads for its formation
            // place.
            enemy = groupChoice;
        }

        if (enemy != nullptr)
        {
            // Both conditions are needed: a weak member that has taken no recent damage goes on
            // fighting.
            if (member->HealthFraction() < fallBackHealth && member->RecentDamage() > 0.0f)
                member->MoveTo(behind);
            else if (NavUtility::IsWithinDistance(position, enemy->GetPosition(), nearRadius))
            {
                // The order is given only on a change of enemy, not repeated at each pass.
                if (member->GetTarget() != enemy)
                    member->Attack(enemy);
            }
            else if (Vector3::op_Subtraction(member->MovingTo(), enemy->GetPosition()).get_sqrMagnitude() > nearSquared)
                member->MoveTo(enemy->GetPosition());
        }
        else if (Vector3::op_Subtraction(member->MovingTo(), target).get_sqrMagnitude() > nearSquared)
        {
            // Places repeat after eight: member 5 gets {1, 0, 1} and so stands 3 along x and 3
            // along z from the target, while member 8 shares place 0 with the first.
            const Vector3 place = osk::ArrayElements<Vector3>(formation.Get())[i % kFormationPlaces];
            member->MoveTo(Add3(target, Scale3(place, kFormationSpread)));
        }
    }
    orderTask->Queue();
    if (manager != nullptr)
        manager->AddTask(orderTask);
}

OSK_DEFINE_CLASS(BattleGroup, kGameImageName, kGameNamespace)
{
    OSK_FIELD(nearRadius);
    OSK_FIELD(searchRadius);
    // formation and members are untyped in C++, so the helper functions at the top supply their
    // element types.
    OSK_FIELD(formation, osk::TypeIs(&FormationClass));
    OSK_FIELD(side);
    OSK_FIELD(orderTask);
    OSK_FIELD(target);
    OSK_FIELD(centre);
    OSK_FIELD(members, osk::TypeIs(&MemberListClass));
    OSK_FIELD(capacity);
    OSK_METHOD_NAMED(".ctor", Ctor, "side", "capacity", "nearRadius", "searchRadius");
    OSK_METHOD(New, "side", "capacity", "nearRadius", "searchRadius");
    OSK_METHOD(GetTarget);
    OSK_METHOD(SetTarget, "value");
    OSK_METHOD(GetCentre);
    OSK_METHOD(SetCentre, "value");
    OSK_METHOD(GetMembers, osk::TypeIs(&MemberListClass));
    OSK_METHOD(SetMembers, osk::Param("value", &MemberListClass));
    OSK_METHOD(GetCapacity);
    OSK_METHOD(SetCapacity, "value");
    OSK_METHOD(AddCapacity, "amount");
    OSK_METHOD(Count);
    OSK_METHOD(FreeSlots);
    OSK_METHOD(MemberAt, "index");
    OSK_METHOD(Add, "member");
    OSK_METHOD(Remove, "member");
    OSK_METHOD(OnMemberRemoved, "member");
    OSK_METHOD(AddRange, osk::Param("list", &MemberListClass));
    OSK_METHOD(RemoveAll);
    OSK_METHOD(UpdateCentre);
    OSK_METHOD(AssembledFraction);
    OSK_METHOD(ArrivedFraction);
    OSK_METHOD(MeanFacing);
    OSK_METHOD(MeanHealth);
    OSK_METHOD(MeanRating, "sumOnly");
    OSK_METHOD(BestTargetNear, "point", "radius");
    OSK_METHOD(EnemyRatingNear, "point", "radius");
    OSK_METHOD(Update, "manager");
    OSK_METHOD(GiveOrders, "manager");
}
} // namespace Game
