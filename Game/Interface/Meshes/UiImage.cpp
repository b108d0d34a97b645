/*
 * Passes transparency and texture requests on to other components of the same object. Alpha goes
 * to the mesh element, which GetPicture finds and caches in picture. Texture goes to the
 * renderer's material, which OwnMaterial looks up afresh on each call. When a part is absent,
 * getters return 0 or null and setters do nothing.
 */
#include "Game/Interface/Meshes/UiImage.h"
#include "Game/Interface/Elements/MissingPart.h"
#include "Game/Units/Common/GameImage.h"
#include "ScriptApi/CoreModule/Component.h"
#include "ScriptApi/CoreModule/Material.h"
#include "ScriptApi/CoreModule/Object.h"
#include "ScriptApi/CoreModule/Renderer.h"

namespace Game
{
namespace te = TevraEngine;

namespace
{
// The image, renderer and material are tested in turn, so callers need just one null check. Unlike
// GetPicture, a missing part here is not logged by this code.
te::Material* OwnMaterial(UiImage* image)
{
    if (!te::Object::op_Implicit(image))
        return nullptr;
    te::Renderer* renderer = te::Component::GetComponent<te::Renderer>(image);
    if (!te::Object::op_Implicit(renderer))
        return nullptr;
    te::Material* material = te::Renderer::GetMaterial(renderer);
    return te::Object::op_Implicit(material) ? material : nullptr;
}
} // namespace

UiMeshElement* UiImage::GetPicture()
{
    return OwnComponent<UiMeshElement>(picture, this, "UiImage", "mesh element on its object to fade");
}

float UiImage::GetAlpha()
{
    UiMeshElement* element = GetPicture();
    // The virtual call lets a mesh element subclass supply its own alpha.
    return element != nullptr ? osk::CallVirtual<&UiMeshElement::GetAlpha>(element) : 0.0f;
}

void UiImage::SetAlpha(float value)
{
    if (UiMeshElement* element = GetPicture())
        osk::CallVirtual<&UiMeshElement::SetAlpha>(element, value);
}

te::Texture* UiImage::GetTexture()
{
    te::Material* material = OwnMaterial(this);
    return material != nullptr ? te::Material::get_mainTexture(material) : nullptr;
}

void UiImage::SetTexture(te::Texture* texture)
{
    if (te::Material* material = OwnMaterial(this))
        te::Material::set_mainTexture(material, texture);
}

OSK_DEFINE_CLASS(UiImage, kGameImageName, kGameNamespace)
{
    OSK_FIELD(picture, osk::kPrivate, osk::kNotSerialized);
    OSK_METHOD(GetPicture);
    OSK_METHOD(GetAlpha);
    OSK_METHOD(SetAlpha, "value");
    OSK_METHOD(GetTexture);
    OSK_METHOD(SetTexture, "texture");
}
} // namespace Game
