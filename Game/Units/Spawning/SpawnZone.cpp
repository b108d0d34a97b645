/*
 * Answers spawn requests with a random spot around the zone and keeps the zone's tag and marker in
 * step with its owner and the revealed areas. Two paths lead to the marker: OnOwnerChanged
 * refreshes it at once, and Update polls the areas through PollArea and refreshes it when the
 * answer changes. Both end in SetInsideArea, which reads owner and stores insideArea for the next
 * poll. The spawn transform is one reused child, so its pose must be read before the next request.
 */
#include "Game/Units/Spawning/SpawnZone.h"
#include "Game/Battle/Commanders/TaggedLookup.h"
#include "Game/Units/Battlefield/ControlArea.h"
#include "Game/Units/Common/GameImage.h"
#include "Game/Units/Battlefield/IControlAreaListener.h"
#include "ScriptApi/CoreModule/Component.h"
#include "ScriptApi/CoreModule/Gizmos.h"
#include "ScriptApi/CoreModule/Object.h"
#include "ScriptApi/CoreModule/Quaternion.h"
#include "ScriptApi/CoreModule/SceneManager.h"

namespace Game
{
namespace te = TevraEngine;

void SpawnZone::Ctor()
{
    SpawnPoint::Ctor();
}

void SpawnZone::CreateSpawnTransform()
{
    spawnTransform = CreateTransform(kSpawnTransformName);
    // Parented so that it moves with the zone between requests.
    te::Transform::SetParent(spawnTransform, GetTransform(), true);
}

te::Transform* SpawnZone::GetSpawnTransform()
{
    if (!te::Object::op_Implicit(spawnTransform.Get()))
        CreateSpawnTransform();
    const te::Vector3 centre = GetPosition();
    const te::Vector3 offset = RandomOffset(radius);
    // Only the position is set; the rotation stays as the last FaceDirection left it.
    te::Transform::set_position(spawnTransform, te::Vector3{centre.x + offset.x, centre.y, centre.z + offset.z});
    return spawnTransform;
}

te::Transform* SpawnZone::FaceDirection(te::Vector3 direction)
{
    te::Transform* spot = osk::CallVirtual<&SpawnPoint::GetSpawnTransform>(this);
    if (!te::Object::op_Implicit(spot))
        return nullptr;
    // The turn is measured from the current forward, so a rotation left by an earlier call does
    // not add up: facing +x and asked for +z it turns by 90 degrees, and asked for +z again it
    // turns by none.
    const te::Quaternion turn = te::Quaternion::FromToRotation(te::Transform::get_forward(spot), direction);
    te::Transform::Rotate(spot, turn.get_eulerAngles(), 0);
    return spot;
}

void SpawnZone::OnOwnerChanged(ControlArea*, TeamInfo* newOwner)
{
    // The owner is stored first because SetInsideArea reads its material.
    owner = newOwner;
    if (te::Object::op_Implicit(newOwner))
        te::Component::set_tag(this, te::Component::get_tag(newOwner));
    // Called directly and not through PollArea: insideArea may be unchanged while the material
    // must still follow the new owner.
    SetInsideArea(TestInsideArea());
}

void SpawnZone::PollArea()
{
    if (!TickEvery(kAreaPollInterval))
        return;
    const bool inside = TestInsideArea();
    if (inside != insideArea)
        SetInsideArea(inside);
}

void SpawnZone::SetInsideArea(bool inside)
{
    // Stored before the renderer check, so a zone without a marker still gives PollArea a value to
    // compare with.
    insideArea = inside;
    if (!te::Object::op_Implicit(markerRenderer.Get()))
        return;
    const bool owned = te::Object::op_Implicit(owner.Get());
    te::Renderer::set_material(markerRenderer, inside && owned ? owner->material.Get() : neutralMaterial.Get());
}

bool SpawnZone::TestInsideArea()
{
    AreaSet* set = GetAreaSet();
    return set == nullptr || set->IsInsideAny(GetPosition());
}

osk::Class* SpawnZone::ArrayClass()
{
    return osk::GetArrayClass(GetClass(), 1);
}

osk::Array* SpawnZone::FindAll()
{
    return FindAllOfClass(GetClass());
}

AreaSet* SpawnZone::GetAreaSet()
{
    if (te::Object::op_Implicit(areaSet.Get()))
        return areaSet.Get();
    // Searching the scene walks every object: once per active scene, and again only after a set
    // that was found has gone.
    const int32_t scene = te::SceneManager::GetActiveScene().m_Handle;
    // A non-null areaSet here is one that was destroyed, since a live one returned above. When a
    // search in scene 7 finds none, it leaves null, true and 7, so later calls skip the search
    // until the active scene's handle changes.
    if (areaSet != nullptr || !areaSetLookedUp || scene != areaSetScene)
    {
        areaSet = AreaSet::Find();
        areaSetLookedUp = true;
        areaSetScene = scene;
    }
    return te::Object::op_Implicit(areaSet.Get()) ? areaSet.Get() : nullptr;
}

void SpawnZone::DrawGizmo()
{
    te::Gizmos::set_color(te::Color{0.0f, 0.0f, 1.0f, 1.0f});
    te::Gizmos::DrawWireSphere(GetPosition(), radius);
}

void SpawnZone::Start()
{
    if (!te::Object::op_Implicit(spawnTransform.Get()))
        CreateSpawnTransform();
}

void SpawnZone::Update()
{
    PollArea();
}

void SpawnZone::OnDrawGizmos()
{
    DrawGizmo();
}

OSK_DEFINE_CLASS(SpawnZone, kGameImageName, kGameNamespace)
{
    d.Implements<IControlAreaListener>();
    OSK_FIELD(markerRenderer);
    OSK_FIELD(radius);
    OSK_FIELD(neutralMaterial);
    OSK_FIELD(owner, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(insideArea, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(spawnTransform, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(areaSet, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(areaSetLookedUp, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(areaSetScene, osk::kPrivate, osk::kNotSerialized);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_METHOD(GetSpawnTransform, osk::kVirtual);
    OSK_METHOD(CreateSpawnTransform);
    OSK_METHOD(FaceDirection, "direction");
    OSK_METHOD(OnOwnerChanged, osk::kVirtual, "area", "newOwner");
    OSK_METHOD(PollArea);
    OSK_METHOD(SetInsideArea, "inside");
    OSK_METHOD(TestInsideArea);
    // The C++ return type names no element type, so the array class is supplied here.
    OSK_METHOD(FindAll, osk::TypeIs(&SpawnZone::ArrayClass));
    OSK_METHOD(GetAreaSet);
    OSK_METHOD(DrawGizmo);
    OSK_MESSAGE(Start);
    OSK_MESSAGE(Update);
    OSK_MESSAGE(OnDrawGizmos);
}
} // namespace Game
