/*
 * Gives access to an icon's mesh, matrix, tint and scale, and creates icons from a prefab.
 * CloneFor makes the icon and gives it the owner's scale, which SetScale later multiplies. A
 * colour is kept in the field and painted into the mesh's vertex colours once the mesh filter is
 * known, by Start, SetColour or GetMesh.
 */
#include "Game/Units/Battlefield/MinimapIcon.h"
#include "Game/Units/Common/GameImage.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "ScriptApi/CoreModule/BindingFrame.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Object.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace Game
{
namespace te = TevraEngine;

void MinimapIcon::Ctor()
{
    BehaviourBase::Ctor();
    colour = te::Color{1.0f, 1.0f, 1.0f, 1.0f};
}

void MinimapIcon::Start()
{
    // With tintOnStart off the filter is not looked up here; the first GetMesh finds it and tints
    // the mesh.
    if (!tintOnStart)
        return;
    meshFilter = te::Component::GetComponent<te::MeshFilter>(this);
    if (te::Object::op_Implicit(meshFilter))
        SetMeshColour(te::MeshFilter::get_mesh(meshFilter), colour);
}

void MinimapIcon::SetScale(float factor)
{
    // A zero baseScale means not yet taken. Keeping the first scale stops factors from piling up:
    // from 2, a factor of 1.5 gives 3 and a later 0.5 gives 1, not 1.5.
    if (te::Vector3::op_Equality(baseScale, te::Vector3{0.0f, 0.0f, 0.0f}))
        baseScale = GetLocalScale();
    SetLocalScale(te::Vector3{baseScale.x * factor, baseScale.y * factor, baseScale.z * factor});
}

te::Mesh* MinimapIcon::GetMesh()
{
    if (!te::Object::op_Implicit(meshFilter))
    {
        meshFilter = te::Component::GetComponent<te::MeshFilter>(this);
        // The field stays unset, so the next call searches again.
        if (!te::Object::op_Implicit(meshFilter))
            return nullptr;
        SetMeshColour(te::MeshFilter::get_mesh(meshFilter), colour);
    }
    return te::MeshFilter::get_mesh(meshFilter);
}

te::Matrix4x4 MinimapIcon::GetLocalToWorld()
{
    return te::Transform::get_localToWorldMatrix(GetTransform());
}

void MinimapIcon::Hide()
{
    te::GameObject::SetActive(te::Component::get_gameObject(this), false);
}

void MinimapIcon::SetColour(te::Color value)
{
    colour = value;
    // Before the filter is known only the field changes; GetMesh paints the colour later.
    if (te::Object::op_Implicit(meshFilter))
        SetMeshColour(te::MeshFilter::get_mesh(meshFilter), colour);
}

// The parameter hides the field of the same name. Only as many entries are filled as the mesh
// already has vertex colours.
void MinimapIcon::SetMeshColour(te::Mesh* mesh, te::Color colour)
{
    if (!te::Object::op_Implicit(mesh))
        return;
    osk::Array* colours = te::Mesh::get_colors(mesh);
    for (int64_t i = 0; colours != nullptr && i < static_cast<int64_t>(colours->length); ++i)
        osk::ArrayElements<te::Color>(colours)[i] = colour;
    te::Mesh::set_colors(mesh, colours);
}

// Returns null after logging an error when the prefab is missing or of another type, so callers
// must test the result. The owner must not be null, as its name or position is read straight away.
MinimapIcon* MinimapIcon::CloneFor(UiElement* prefab, BehaviourBase* owner)
{
    if (!te::Object::op_Implicit(prefab))
    {
        te::Debug::LogError(osk::NewString("Minimap: " + osk::ToUtf8(te::Object::get_name(owner)) +
                                           " has no icon prefab; it is not shown on the minimap"));
        return nullptr;
    }
    UiElement* clone = prefab->CloneAt(owner->GetPosition(), owner->GetRotation());
    auto* icon = te::ConditionalCast<MinimapIcon>(clone);
    if (icon == nullptr)
    {
        te::Debug::LogError(osk::NewString("Minimap: the icon prefab of " + osk::ToUtf8(te::Object::get_name(owner)) +
                                           " is not a minimap icon"));
        // The clone already exists when the cast fails; destroying it keeps a stray object out of
        // the scene.
        if (clone != nullptr)
            clone->DestroySelf();
        return nullptr;
    }
    // Set before the icon is returned, so the owner's scale is the base for a later SetScale.
    icon->SetLocalScale(owner->GetLocalScale());
    return icon;
}

OSK_DEFINE_CLASS(MinimapIcon, kGameImageName, kGameNamespace)
{
    OSK_FIELD(layerIndex);
    OSK_FIELD(colour);
    OSK_FIELD(tintOnStart);
    OSK_FIELD(baseScale, osk::kNotSerialized);
    OSK_FIELD(meshFilter, osk::kNotSerialized);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_METHOD(SetScale, "factor");
    OSK_METHOD(GetMesh);
    OSK_METHOD(GetLocalToWorld);
    OSK_METHOD(Hide);
    OSK_METHOD(SetColour, "value");
    OSK_METHOD(SetMeshColour, "mesh", "colour");
    OSK_MESSAGE(Start);
}
} // namespace Game
