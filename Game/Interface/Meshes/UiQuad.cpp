/*
 * Draws one atlas rectangle as a centred quad. The setters store a value through the base's finite
 * check and then reshape the mesh, while Build starts from a unit quad and applies the stored
 * rectangle, size and alpha to it. Both ways end in the same ApplyQuadUvs and ApplyQuadCorners
 * calls, so the order of setting and building does not change the result.
 */
#include "Game/Interface/Meshes/UiQuad.h"
#include "Game/Interface/Meshes/UiMeshFactory.h"
#include "Game/Units/Common/GameImage.h"
#include "ScriptApi/CoreModule/Object.h"

namespace Game
{
namespace te = TevraEngine;

namespace
{
constexpr const char* kKind = "UiQuad";
} // namespace

void UiQuad::Ctor()
{
    UiMeshElement::Ctor();
    size = te::Vector2{64.0f, 64.0f};
    uvRect = te::Rect{0.0f, 0.0f, 1.0f, 1.0f};
}

void UiQuad::SetUvRect(te::Rect rect)
{
    if (!StoreUvRect(kKind, rect))
        return;
    // GetMesh builds a missing mesh from the rectangle just stored, so storing has to come first;
    // applying it once more then changes nothing. Without a mesh filter the value is only stored.
    if (te::Mesh* mesh = GetMesh())
        ApplyQuadUvs(mesh, rect);
}

void UiQuad::SetSize(te::Vector2 value)
{
    if (!StoreSize(kKind, value))
        return;
    if (te::Mesh* mesh = GetMesh())
        ApplyQuadCorners(mesh, -value.x * 0.5f, -value.y * 0.5f, value.x * 0.5f, value.y * 0.5f);
}

void UiQuad::Build()
{
    te::MeshFilter* filter = FilterToBuild(kKind);
    if (filter == nullptr)
        return;
    te::Mesh* mesh = UiMeshFactory::CreateUnitQuad();
    te::MeshFilter::set_sharedMesh(filter, mesh);
    ApplyQuadUvs(mesh, uvRect);
    ApplyQuadCorners(mesh, -size.x * 0.5f, -size.y * 0.5f, size.x * 0.5f, size.y * 0.5f);
    // ApplyAlpha is called rather than SetAlpha, which would do nothing because the value is
    // already the current alpha. It takes no mesh, so the new one must be on the filter by now.
    osk::CallVirtual<&UiMeshElement::ApplyAlpha>(static_cast<UiMeshElement*>(this), alpha);
}

UiQuad* UiQuad::AddTo(te::GameObject* gameObject, te::Rect rect, te::Vector2 value)
{
    if (!te::Object::op_Implicit(gameObject))
        return nullptr;
    UiQuad* quad = te::GameObject::AddComponent<UiQuad>(gameObject);
    if (quad == nullptr)
        return nullptr;
    // The fields are written directly because the setters ask for the mesh and would build it at
    // once.
    quad->uvRect = rect;
    quad->size = value;
    return quad;
}

OSK_DEFINE_CLASS(UiQuad, kGameImageName, kGameNamespace)
{
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_METHOD(SetUvRect, "rect", osk::kVirtual);
    OSK_METHOD(SetSize, "value", osk::kVirtual);
    OSK_METHOD(Build, osk::kVirtual);
    OSK_METHOD(AddTo, "gameObject", "rect", "size");
}
} // namespace Game
