/*
 * Duplicates an object beside its source and gives the duplicate meshes of its own. The copy takes
 * the source's position and parent, then the mesh filters found under it are handled one by one.
 */
#include "Game/Interface/Elements/CloneSource.h"
#include "Game/Units/Common/GameImage.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/MeshFilter.h"
#include "ScriptApi/CoreModule/Object.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace Game
{
namespace te = TevraEngine;

void CloneSource::Ctor()
{
    te::ScriptBehaviour::Ctor(this);
    copyMeshes = true;
}

CloneSource* CloneSource::Clone()
{
    te::GameObject* copy = te::Object::Instantiate(te::Component::get_gameObject(this));
    te::Transform* source = te::Component::get_transform(this);
    te::Transform* copied = te::GameObject::get_transform(copy);
    te::Transform::set_position(copied, te::Transform::get_position(source));
    te::Transform::SetParent(copied, te::Transform::GetParent(source));
    osk::Array* filters = te::GameObject::GetComponentsInChildren<te::MeshFilter>(copy, false);
    for (int64_t i = 0; filters != nullptr && i < static_cast<int64_t>(filters->length); ++i)
    {
        te::MeshFilter* filter = osk::ArrayElements<te::MeshFilter*>(filters)[i];
        te::Mesh* shared = te::MeshFilter::get_sharedMesh(filter);
        // Instantiating the object alone would leave both filters on one shared mesh, so changing
        // its vertices through the copy would alter the source too. Filters without a mesh are
        // skipped, and two filters sharing a mesh get separate duplicates.
        if (te::Object::op_Inequality(shared, nullptr))
            te::MeshFilter::set_mesh(filter, te::Object::Instantiate(shared));
    }
    // Answers the component on the new object, so the caller can clone again from the copy.
    return te::GameObject::GetComponent<CloneSource>(copy);
}

OSK_DEFINE_CLASS(CloneSource, kGameImageName, kGameNamespace)
{
    OSK_FIELD(copyMeshes);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_METHOD(Clone);
}
} // namespace Game
