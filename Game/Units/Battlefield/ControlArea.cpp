/*
 * Decides who owns a map area by counting units inside its radius. Start gathers the sides and the
 * child listeners before it announces the first owner; after that, Update runs StepCapture on
 * capture ticks and passes its answer to the ring's visibility. StepCapture is a small state
 * machine over owner, capturer and progress that ends in SetOwner, which tells the listeners. The
 * counting goes through CountUnits, which walks a side's unit list anew each time, so no count is
 * stored.
 */
#include "Game/Units/Battlefield/ControlArea.h"
#include <string>
#include "Game/Battle/Commanders/NavUtility.h"
#include "Game/Battle/Commanders/TaggedLookup.h"
#include "Game/Units/Structures/BuildSite.h"
#include "Game/Units/Common/GameImage.h"
#include "Game/Units/Spawning/SpawnPoint.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/Gizmos.h"
#include "ScriptApi/CoreModule/Object.h"

namespace Game
{
namespace
{
osk::Class* AreaArrayClass()
{
    return osk::GetArrayClass(ControlArea::GetClass(), 1);
}

osk::Class* SideArrayClass()
{
    return osk::GetArrayClass(TeamInfo::GetClass(), 1);
}

osk::Class* SiteArrayClass()
{
    return osk::GetArrayClass(BuildSite::GetClass(), 1);
}

osk::Class* SpawnPointArrayClass()
{
    return osk::GetArrayClass(SpawnPoint::GetClass(), 1);
}

// Gives the constructor, AddListener and the field registration the same list type.
osk::Class* ListenerListClass()
{
    return osk::GetListClass(IControlAreaListener::GetClass());
}

// Treats a null array as empty, so the loops over sides, found listeners and neighbours need no
// null test of their own.
uint64_t LengthOf(osk::Array* array)
{
    return array != nullptr ? array->length : 0;
}
} // namespace

void ControlArea::Ctor()
{
    BehaviourBase::Ctor();
    structureLimit = 2;
    radius = 10.0f;
    capturable = false;
    progress = 0.0f;
    listeners = osk::NewList(ListenerListClass());
}

osk::Array* ControlArea::FindAll()
{
    return FindAllOfClass(GetClass());
}

osk::Array* ControlArea::GetBuildSites()
{
    // The children are searched once; build sites added after the first request do not enter the
    // stored array.
    if (buildSites == nullptr)
        buildSites = TevraEngine::Component::GetComponentsInChildren<BuildSite>(this);
    return buildSites;
}

osk::Array* ControlArea::GetSpawnPoints()
{
    if (spawnPoints == nullptr)
        spawnPoints = TevraEngine::Component::GetComponentsInChildren<SpawnPoint>(this);
    return spawnPoints;
}

// Does not look for duplicates: a listener added twice is told twice of each change. Start already
// adds the listeners among the children.
void ControlArea::AddListener(IControlAreaListener* listener)
{
    if (listeners == nullptr)
        listeners = osk::NewList(ListenerListClass());
    osk::ListAdd(listeners, &listener);
}

// During OnOwnerChanged the area has its new owner but still carries the old tag.
void ControlArea::SetOwner(TeamInfo* side)
{
    owner = side;
    // A listener may add listeners while it is told; those hear the next change.
    const int32_t count = listeners != nullptr ? listeners->size : 0;
    for (int32_t i = 0; i < count; ++i)
    {
        auto* listener = *static_cast<IControlAreaListener**>(osk::ListElementAddress(listeners, i));
        osk::CallVirtual<&IControlAreaListener::OnOwnerChanged>(listener, this, side);
    }
    if (TevraEngine::Object::op_Implicit(side))
        TevraEngine::Component::set_tag(this, TevraEngine::Component::get_tag(side));
}

int32_t ControlArea::CountUnits(TeamInfo* side, int32_t kind)
{
    // A null entry in sides therefore adds nothing to the totals.
    if (!TevraEngine::Object::op_Implicit(side) || side->units == nullptr)
        return 0;
    const TevraEngine::Vector3 centre = GetPosition();
    int32_t count = 0;
    for (int32_t i = 0; i < side->units->size; ++i)
    {
        auto* unit = *static_cast<CombatUnit**>(osk::ListElementAddress(side->units, i));
        if (TevraEngine::Object::op_Implicit(unit) && unit->kind == kind &&
            NavUtility::IsWithinDistance(unit->GetPosition(), centre, radius))
            ++count;
    }
    return count;
}

int32_t ControlArea::CountStructures(TeamInfo* side)
{
    return CountUnits(side, 1);
}

int32_t ControlArea::CountMobileUnits(TeamInfo* side)
{
    return CountUnits(side, 2);
}

int32_t ControlArea::CountAllMobileUnits()
{
    int32_t total = 0;
    for (uint64_t i = 0; i < LengthOf(sides); ++i)
        total += CountMobileUnits(osk::ArrayElements<TeamInfo*>(sides)[i]);
    return total;
}

TeamInfo* ControlArea::FindCapturer(osk::Array* candidates)
{
    TeamInfo* best = nullptr;
    int32_t bestCount = 0;
    for (uint64_t i = 0; i < LengthOf(candidates); ++i)
    {
        TeamInfo* side = osk::ArrayElements<TeamInfo*>(candidates)[i];
        const int32_t count = CountMobileUnits(side);
        // Strictly greater, from a start of 0: counts of 2, 3 and 3 choose the second side, and
        // all zeros leave best null.
        if (count > bestCount)
        {
            best = side;
            bestCount = count;
        }
    }
    return best;
}

// A call either chooses a capturer, drops one that has left, hands the area over or adds progress.
// With 3 of the 4 mobile units inside, the share is 0.75 and a step adds 0.075; after 14 such
// steps progress is 1.05, and the next step hands over.
bool ControlArea::StepCapture()
{
    // A standing structure pauses the capture without clearing it: capturer and progress stay as
    // they are until the last structure is gone.
    if (owner != nullptr && CountStructures(owner) > 0)
        return false;
    // After a hand-over the capturer is the owner, so the next step searches again; while the
    // owner itself has the most units, the search repeats and no progress is made.
    if (capturer == nullptr || capturer.Get() == owner.Get())
    {
        capturer = FindCapturer(sides);
        return false;
    }
    const int32_t present = CountMobileUnits(capturer);
    // The chosen capturer keeps its claim while even one of its units is inside, whatever other
    // sides bring; once none is left, the progress is lost.
    if (present <= 0)
    {
        capturer = nullptr;
        progress = 0.0f;
        return false;
    }
    if (progress >= 1.0f)
    {
        progress = 0.0f;
        SetOwner(capturer);
        return false;
    }
    // The total cannot be 0 here: the capturer was picked from sides and has units present, so it
    // is part of the total.
    const float share = static_cast<float>(present) / static_cast<float>(CountAllMobileUnits());
    // Two units against two give exactly 0.5, which stops the capture but keeps what was gained.
    if (share <= 0.5f)
        return false; // a contested area stands still, and its ring stays hidden
    progress += share * kCaptureRate;
    if (captureDisplay != nullptr)
        captureDisplay->SetProgress(progress, capturer->colour);
    return true;
}

void ControlArea::Start()
{
    sides = TeamInfo::FindAll();
    osk::Array* found = TevraEngine::Component::GetComponentsInChildren<IControlAreaListener>(this);
    for (uint64_t i = 0; i < LengthOf(found); ++i)
        AddListener(osk::ArrayElements<IControlAreaListener*>(found)[i]);
    // Must follow the loop above, or the child listeners would miss the initial owner.
    SetOwner(owner);
    if (captureDisplay != nullptr)
        captureDisplay->SetVisible(false);
}

void ControlArea::Update()
{
    if (!capturable || !TickEvery(kCaptureInterval))
        return;
    const bool shown = StepCapture();
    if (captureDisplay != nullptr)
        captureDisplay->SetVisible(shown);
}

void ControlArea::DrawGizmos()
{
    const TevraEngine::Vector3 centre = GetPosition();
    TevraEngine::Gizmos::set_color(TevraEngine::Color{1.0f, 0.92156863f, 0.015686275f, 1.0f});
    TevraEngine::Gizmos::DrawWireSphere(centre, radius);
    TevraEngine::Gizmos::set_color(TevraEngine::Color{0.0f, 1.0f, 0.0f, 1.0f});
    for (uint64_t i = 0; i < LengthOf(neighbours); ++i)
    {
        ControlArea* neighbour = osk::ArrayElements<ControlArea*>(neighbours)[i];
        if (TevraEngine::Object::op_Implicit(neighbour))
        {
            TevraEngine::Gizmos::DrawLine(centre, neighbour->GetPosition());
            continue;
        }
        // The index tells which slot of the named area's neighbours is empty.
        const std::string line =
            osk::ToUtf8(TevraEngine::Object::get_name(this)) + " has no neighbour at entry " + std::to_string(i);
        TevraEngine::Debug::Log(osk::NewString(line));
    }
}

void ControlArea::OnDrawGizmos()
{
    DrawGizmos();
}

OSK_DEFINE_CLASS(ControlArea, kGameImageName, kGameNamespace)
{
    OSK_FIELD(owner);
    OSK_FIELD(neighbours, osk::TypeIs(&AreaArrayClass));
    OSK_FIELD(structureLimit);
    OSK_FIELD(radius);
    OSK_FIELD(capturable);
    OSK_FIELD(captureDisplay);
    OSK_FIELD(progress, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(capturer, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(sides, osk::kPrivate, osk::kNotSerialized, osk::TypeIs(&SideArrayClass));
    OSK_FIELD(listeners, osk::kPrivate, osk::kNotSerialized, osk::TypeIs(&ListenerListClass));
    OSK_FIELD(buildSites, osk::kPrivate, osk::kNotSerialized, osk::TypeIs(&SiteArrayClass));
    OSK_FIELD(spawnPoints, osk::kPrivate, osk::kNotSerialized, osk::TypeIs(&SpawnPointArrayClass));
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_METHOD(FindAll, osk::TypeIs(&AreaArrayClass));
    OSK_METHOD(GetBuildSites, osk::TypeIs(&SiteArrayClass));
    OSK_METHOD(GetSpawnPoints, osk::TypeIs(&SpawnPointArrayClass));
    OSK_METHOD(AddListener, "listener");
    OSK_METHOD(SetOwner, "side");
    OSK_METHOD(CountStructures, "side");
    OSK_METHOD(CountMobileUnits, "side");
    OSK_METHOD(CountAllMobileUnits);
    OSK_METHOD(FindCapturer, osk::Param("candidates", &SideArrayClass));
    OSK_METHOD(StepCapture);
    OSK_METHOD(DrawGizmos);
    OSK_METHOD(CountUnits, "side", "kind");
    OSK_MESSAGE(Start);
    OSK_MESSAGE(Update);
    OSK_MESSAGE(OnDrawGizmos);
}
} // namespace Game
