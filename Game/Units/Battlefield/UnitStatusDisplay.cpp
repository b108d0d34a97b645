/*
 * Keeps the display around a unit up to date: health bar, rank insignia, a marker and a fixed
 * rotation. Health arrives by event once Prepare has subscribed, LateUpdate restores the rotation,
 * and rank and marker change on request. The parts are optional, and a method whose part is absent
 * does nothing.
 */
#include "Game/Units/Battlefield/UnitStatusDisplay.h"
#include <string>
#include "Game/Units/Common/GameImage.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/Mathf.h"
#include "ScriptApi/CoreModule/Mesh.h"
#include "ScriptApi/CoreModule/Object.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace Game
{
namespace te = TevraEngine;

namespace
{
osk::Class* MeshArrayClass()
{
    return osk::GetArrayClass(te::Mesh::GetClass(), 1);
}

// How long a flashed marker stays on.
constexpr float kFlashSeconds = 1.0f;
// Invoke finds the method by this text, so it must match the name under which HideMarker is
// registered below.
constexpr const char* kHideMarker = "HideMarker";
} // namespace

void UnitStatusDisplay::Ctor()
{
    BehaviourBase::Ctor();
    insigniaMeshes = osk::NewArray(te::Mesh::GetClass(), 0);
    // The identity rotation, a valid value to hold until Prepare replaces it.
    heldRotation = te::Quaternion{0.0f, 0.0f, 0.0f, 1.0f};
}

void UnitStatusDisplay::Start()
{
    Prepare();
}

void UnitStatusDisplay::LateUpdate()
{
    KeepRotation();
}

void UnitStatusDisplay::Prepare()
{
    if (te::Object::op_Inequality(unit, nullptr) && unit->health != nullptr)
    {
        unit->health->Changed.Subscribe<&UnitStatusDisplay::OnHealthChanged>(this);
        // The event reports later changes; this direct call gives the bar its first value.
        OnHealthChanged(unit->health);
    }
    // The angles are converted once here; KeepRotation compares against the result, not against
    // heldAngles.
    if (holdRotation)
        heldRotation = te::Quaternion::EulerVector(heldAngles);
}

void UnitStatusDisplay::OnHealthChanged(UnitHealth* health)
{
    if (health != nullptr && te::Object::op_Inequality(healthBar, nullptr))
        healthBar->SetValue(health->GetFraction());
}

void UnitStatusDisplay::KeepRotation()
{
    // Writing only on a difference leaves the transform untouched while nothing has turned it.
    if (holdRotation && te::Quaternion::op_Inequality(GetRotation(), heldRotation))
        SetRotation(heldRotation);
}

void UnitStatusDisplay::SetRank(int32_t rank)
{
    if (!te::Object::op_Inequality(insigniaFilter, nullptr))
        return;
    // Rank 0 and below mean no insignia, so the mesh is cleared.
    if (rank <= 0)
    {
        te::MeshFilter::set_mesh(insigniaFilter, nullptr);
        return;
    }
    const int32_t count = insigniaMeshes != nullptr ? static_cast<int32_t>(insigniaMeshes->length) : 0;
    if (count == 0)
    {
        te::Debug::LogError(osk::NewString("No insignia to show rank " + std::to_string(rank)));
        return;
    }
    // Ranks count from 1 and meshes from 0, and ranks past the end show the last mesh. With three
    // meshes, rank 1 gives index 0 and rank 5 gives index 2.
    const int32_t index = te::Mathf::ClampInt(rank - 1, 0, count - 1);
    te::MeshFilter::set_mesh(insigniaFilter, osk::ArrayElements<te::Mesh*>(insigniaMeshes)[index]);
}

void UnitStatusDisplay::SetMarkerVisible(bool visible)
{
    if (te::Object::op_Inequality(marker, nullptr))
        te::Renderer::set_enabled(marker, visible);
}

void UnitStatusDisplay::FlashMarker()
{
    if (!te::Object::op_Inequality(marker, nullptr))
        return;
    te::Renderer::set_enabled(marker, true);
    te::ScriptBehaviour::Invoke(this, osk::NewString(kHideMarker), kFlashSeconds);
}

void UnitStatusDisplay::HideMarker()
{
    SetMarkerVisible(false);
}

void UnitStatusDisplay::HideMarkerNow()
{
    SetMarkerVisible(false);
}

OSK_DEFINE_CLASS(UnitStatusDisplay, kGameImageName, kGameNamespace)
{
    OSK_FIELD(healthBar);
    OSK_FIELD(unit);
    OSK_FIELD(marker);
    OSK_FIELD(holdRotation);
    OSK_FIELD(heldAngles);
    OSK_FIELD(insigniaFilter);
    OSK_FIELD(insigniaMeshes, osk::TypeIs(&MeshArrayClass));
    OSK_FIELD(heldRotation, osk::kPrivate);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_MESSAGE(Start);
    OSK_MESSAGE(LateUpdate);
    OSK_METHOD(Prepare);
    OSK_METHOD(OnHealthChanged, "health");
    OSK_METHOD(KeepRotation);
    OSK_METHOD(SetRank, "rank");
    OSK_METHOD(SetMarkerVisible, "visible");
    OSK_METHOD(FlashMarker);
    OSK_METHOD(HideMarker);
    OSK_METHOD(HideMarkerNow);
}
} // namespace Game
